#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zant {

FileStream::~FileStream() { close(); }

bool FileStream::open(const std::string& path) {
  close();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // Only ordinary files are read; a directory opens on Linux but is no file.
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  buffer_ = ownBuffer_;
  capacity_ = sizeof ownBuffer_;
  position_ = length_ = 0;
  bufferStart_ = 0;
  eof_ = error_ = false;
  return true;
}

void FileStream::openMemory(std::uint8_t* data, std::size_t size) {
  close();
  memory_ = true;
  buffer_ = data;
  capacity_ = length_ = data == nullptr ? 0 : size;
  position_ = 0;
  bufferStart_ = 0;
  eof_ = error_ = false;
}

void FileStream::openSource(ByteSource& source) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = false;
  if (buffer_ == nullptr) {
    buffer_ = ownBuffer_;
    capacity_ = sizeof ownBuffer_;
  }
  source_ = &source;
  position_ = length_ = 0;
  bufferStart_ = 0;
  eof_ = error_ = false;
}

void FileStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = false;
  source_ = nullptr;
  buffer_ = nullptr;
  capacity_ = position_ = length_ = 0;
}

int FileStream::setBuffer(std::uint8_t* buffer, std::size_t size) {
  // Like setvbuf: only before the first read.
  if (fd_ < 0 || buffer == nullptr || size == 0 || length_ != 0) return -1;
  buffer_ = buffer;
  capacity_ = size;
  return 0;
}

bool FileStream::refill() {
  if (memory_) {
    eof_ = true;
    return false;
  }
  if (source_ != nullptr) {
    if (error_) return false;
    bufferStart_ += static_cast<std::int64_t>(length_);
    position_ = length_ = 0;
    const std::ptrdiff_t made = source_->produce(buffer_, capacity_);
    if (made < 0) {
      error_ = true;
      return false;
    }
    if (made == 0) {
      eof_ = true;
      return false;
    }
    length_ = static_cast<std::size_t>(made);
    return true;
  }
  if (fd_ < 0 || error_) return false;
  bufferStart_ += static_cast<std::int64_t>(length_);
  position_ = length_ = 0;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_, capacity_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  length_ = static_cast<std::size_t>(got);
  return true;
}

std::size_t FileStream::skipUntil(std::uint8_t c) {
  std::size_t skipped = 0;
  for (;;) {
    if (position_ == length_ && !refill()) return skipped;
    const std::uint8_t* from = buffer_ + position_;
    const void* found = std::memchr(from, c, length_ - position_);
    if (found != nullptr) {
      const auto n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - from);
      position_ += n;
      return skipped + n;
    }
    skipped += length_ - position_;
    position_ = length_;
  }
}

int FileStream::nextNonZeroWord() {
  for (;;) {
    // Eight zero bytes at a time, then word by word.
    while (length_ - position_ >= 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, buffer_ + position_, sizeof eight);
      if (eight != 0) break;
      position_ += 8;
    }
    if (length_ - position_ >= 2) {
      const int word = (buffer_[position_] << 8) | buffer_[position_ + 1];
      position_ += 2;
      if (word != 0) return word;
      continue;
    }
    if (position_ == length_) jumpOverHole();
    const int word = getWord();  // across the buffer's end
    if (word != 0) return word;
  }
}

void FileStream::jumpOverHole() {
  if (fd_ < 0 || memory_ || error_ || eof_) return;
  const std::int64_t here = bufferStart_ + static_cast<std::int64_t>(length_);
  off_t data = lseek(fd_, static_cast<off_t>(here), SEEK_DATA);
  if (data < 0) {
    // No data after here (ENXIO): the rest is a hole up to the end; or no
    // holes can be asked about: read on from here.
    data = errno == ENXIO ? lseek(fd_, 0, SEEK_END) : static_cast<off_t>(here);
  }
  if (data <= here) {
    lseek(fd_, static_cast<off_t>(here), SEEK_SET);
    return;
  }
  // Zero bytes up to data; the words keep their alignment.
  const std::int64_t target = here + ((static_cast<std::int64_t>(data) - here) & ~std::int64_t{1});
  if (lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) {
    lseek(fd_, static_cast<off_t>(here), SEEK_SET);
    return;
  }
  bufferStart_ = target;
  position_ = length_ = 0;
}

std::size_t FileStream::seekForward(std::size_t count) {
  if (fd_ < 0 || memory_ || source_ != nullptr || error_ || eof_) return 0;
  struct stat info {};
  const std::int64_t here = bufferStart_ + static_cast<std::int64_t>(length_);
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= here) return 0;
  const std::int64_t target = here + static_cast<std::int64_t>(std::min<std::uint64_t>(
                                         count, static_cast<std::uint64_t>(info.st_size - here)));
  if (lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) {
    lseek(fd_, static_cast<off_t>(here), SEEK_SET);
    return 0;
  }
  bufferStart_ = target;
  position_ = length_ = 0;
  return static_cast<std::size_t>(target - here);
}

int FileStream::refillAndGet() {
  if (!refill()) return -1;
  return buffer_[position_++];
}

std::size_t FileStream::readAcrossBuffers(std::uint8_t* destination, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (position_ == length_ && !refill()) break;
    std::size_t portion = std::min(count - done, length_ - position_);
    std::memcpy(destination + done, buffer_ + position_, portion);
    position_ += portion;
    done += portion;
  }
  return done;
}

std::size_t FileStream::skipAcrossBuffers(std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (position_ == length_ && count - done > capacity_) {
      // More than a buffer to pass over: the file's position moves instead
      // of the bytes being read (up to its end, where the reading stops).
      done += seekForward(count - done);
    }
    if (position_ == length_ && !refill()) break;
    std::size_t portion = std::min(count - done, length_ - position_);
    position_ += portion;
    done += portion;
  }
  return done;
}

int FileStream::seek(std::int64_t offset) {
  if (source_ != nullptr) {
    if (offset < 0 || !source_->seekTo(offset)) return -1;
    bufferStart_ = offset;
    position_ = length_ = 0;
    eof_ = false;
    return 0;
  }
  if (fd_ < 0 || offset < 0) return -1;
  if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return -1;
  bufferStart_ = offset;
  position_ = length_ = 0;
  eof_ = false;
  return 0;
}

std::int64_t FileStream::tell() const {
  return bufferStart_ + static_cast<std::int64_t>(position_);
}

PathParts splitPath(const std::string& path) {
  PathParts parts;
  std::size_t slash = path.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.directory = path.substr(0, nameStart);
  std::string file = path.substr(nameStart);
  // The extension starts at the last dot; a leading dot belongs to the name.
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.extension = file.substr(dot);
  }
  parts.wildcards = file.find_first_of("*?") != std::string::npos;
  return parts;
}

std::string mergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension) {
  return drive + directory + name + extension;
}

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

namespace {

char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
  // Iterative glob with one backtrack point: linear in practice, never
  // exponential.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

const DirectoryCache::Listing& listingOf(DirectoryCache& cache, const std::string& directory) {
  auto found = cache.listings.find(directory);
  if (found != cache.listings.end()) return found->second;
  DirectoryCache::Listing& listing = cache.listings[directory];
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return listing;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.byFoldedName.emplace(upperCase(name), listing.names.size());
    listing.names.push_back(std::move(name));
  }
  closedir(dir);
  return listing;
}

bool hasWildcards(const std::string& pattern) {
  return pattern.find_first_of("*?") != std::string::npos;
}

}  // namespace

std::vector<std::string> findFiles(DirectoryCache& cache, const std::string& directory,
                                   const std::string& pattern) {
  std::vector<std::string> found;
  if (pattern.empty()) return found;
  const std::string where = directory.empty() ? "." : directory;
  const DirectoryCache::Listing& listing = listingOf(cache, directory);
  const bool showHidden = pattern[0] == '.';
  auto consider = [&](const std::string& name) {
    if (name[0] == '.' && !showHidden) return;
    struct stat info {};
    const std::string full = where + "/" + name;
    if (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    found.push_back(name);
  };
  if (hasWildcards(pattern)) {
    for (const std::string& name : listing.names) {
      if (matchesPattern(pattern, name)) consider(name);
    }
  } else {
    // A plain name: its spellings in any case, looked up, not searched for.
    const auto range = listing.byFoldedName.equal_range(upperCase(pattern));
    for (auto it = range.first; it != range.second; ++it) consider(listing.names[it->second]);
  }
  std::sort(found.begin(), found.end());
  // For a plain name, the spelling the user typed comes first.
  auto exact = std::find(found.begin(), found.end(), pattern);
  if (exact != found.end()) std::rotate(found.begin(), exact, exact + 1);
  return found;
}

std::vector<std::string> findFiles(const std::string& directory, const std::string& pattern) {
  DirectoryCache cache;
  return findFiles(cache, directory, pattern);
}

void ensureStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor: this one.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor && opened >= 0) close(opened);
  }
}

}  // namespace zant
