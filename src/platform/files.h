// File services: a buffered input stream over a caller's buffer, DOS-style
// path splitting, and a directory search for names and wildcard patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zant {

// Bytes made on demand instead of read from a file: the stream asks for them
// when its buffer runs dry. Offsets are counted in the bytes made.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to capacity bytes into destination; 0 at the end, -1 on an error.
  virtual std::ptrdiff_t produce(std::uint8_t* destination, std::size_t capacity) = 0;
  // The next produce() starts at this offset; false when it cannot.
  virtual bool seekTo(std::int64_t offset) = 0;
};

// A read-only, fully buffered file stream. The buffer is the caller's (the
// viewer gives every file the same one); single-byte reads cost no system
// call. End of file and read errors are sticky indications, as with stdio.
class FileStream {
 public:
  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool open(const std::string& path);  // binary, for reading
  // Reads the bytes of a block of memory instead of a file (the block stays
  // the caller's and must outlive the reading); seek is refused.
  void openMemory(std::uint8_t* data, std::size_t size);
  // From here on the stream reads what source makes, in the buffer it has
  // (the file, if one was open, is closed); seek and tell count the bytes
  // made. close() lets the source go.
  void openSource(ByteSource& source);
  void close();
  bool isOpen() const { return fd_ >= 0 || source_ != nullptr; }
  // Gives the stream its buffer; 0 on success, -1 when it cannot be used.
  int setBuffer(std::uint8_t* buffer, std::size_t size);

  // One byte 0-255, or -1 at end of file or on an error.
  int getByte() {
    if (position_ < length_) return buffer_[position_++];
    return refillAndGet();
  }
  // A big-endian 16-bit word, or -1 when the stream cannot deliver both
  // bytes (the end-of-file or error indication is then set).
  int getWord() {
    if (length_ - position_ >= 2) {
      const int word = (buffer_[position_] << 8) | buffer_[position_ + 1];
      position_ += 2;
      return word;
    }
    const int high = getByte();
    if (high < 0) return -1;
    const int low = getByte();
    if (low < 0) return -1;
    return (high << 8) | low;
  }
  // Reads up to count bytes; returns how many arrived.
  std::size_t read(std::uint8_t* destination, std::size_t count) {
    if (count <= length_ - position_) {
      std::memcpy(destination, buffer_ + position_, count);
      position_ += count;
      return count;
    }
    return readAcrossBuffers(destination, count);
  }
  // Discards up to count bytes; returns how many were there. Within the
  // buffer this is a step of the position (most elements are short).
  std::size_t skip(std::size_t count) {
    if (count <= length_ - position_) {
      position_ += count;
      return count;
    }
    return skipAcrossBuffers(count);
  }

  // The byte getByte gave last and the buffered bytes after it, for a
  // reader that looks at many in bulk (skip then takes those it used);
  // empty when the buffer does not hold that byte.
  std::span<const std::uint8_t> fromLastByte() const {
    if (position_ == 0) return {};
    return {buffer_ + position_ - 1, length_ - position_ + 1};
  }

  // Discards bytes up to the next byte equal to `c`, which stays to be read;
  // returns how many were discarded (all that were left when none is c).
  std::size_t skipUntil(std::uint8_t c);
  // Steps over 16-bit words that are 0 (runs of empty NO-OP elements) in
  // bulk and returns the first word that is not, as getWord would have; -1
  // when the stream ends first. The holes of a sparse file are jumped over
  // without reading them.
  int nextNonZeroWord();

  bool eof() const { return eof_; }
  bool error() const { return error_; }
  // Repositions to an absolute offset and clears the end-of-file indication.
  int seek(std::int64_t offset);
  std::int64_t tell() const;

 private:
  int refillAndGet();
  bool refill();
  // With the buffer used up: moves past a hole of the file at the current
  // offset, keeping the offset's parity.
  void jumpOverHole();
  std::size_t skipAcrossBuffers(std::size_t count);
  // Moves a regular file's position on by up to count bytes (not past its
  // end) with the buffer used up; returns how far.
  std::size_t seekForward(std::size_t count);
  std::size_t readAcrossBuffers(std::uint8_t* destination, std::size_t count);

  int fd_ = -1;
  std::uint8_t* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::int64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::uint8_t ownBuffer_[512];   // used until setBuffer is called
  bool eof_ = false;
  bool error_ = false;
  bool memory_ = false;
  ByteSource* source_ = nullptr;
};

// A path split the DOS way: directory (with its final "/"), name, and
// extension with its leading dot. There are no drive letters on this system.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;
  bool wildcards = false;  // "*" or "?" in the name or the extension
};

PathParts splitPath(const std::string& path);
std::string mergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension);
std::string upperCase(std::string text);

// Matches a file name against a pattern with "*" and "?", without regard to
// case (ASCII letters).
bool matchesPattern(const std::string& pattern, const std::string& name);

// The ordinary files (regular files, also through links; no directories, no
// devices, and no hidden dot files unless the pattern itself starts with a
// dot) of a directory whose names match a pattern, sorted by name so that
// runs are repeatable. A name without wildcards is found in any case; the
// exact spelling comes first when several spellings exist.
std::vector<std::string> findFiles(const std::string& directory, const std::string& pattern);

// The names in directories read so far, so that a long list of file names
// reads each directory once.
struct DirectoryCache {
  struct Listing {
    std::vector<std::string> names;  // without "." and ".."
    std::unordered_multimap<std::string, std::size_t> byFoldedName;  // upper case -> index
  };
  std::map<std::string, Listing> listings;  // by directory as given ("" the current one)
};

// findFiles through the cache: the directory is read the first time only.
std::vector<std::string> findFiles(DirectoryCache& cache, const std::string& directory,
                                   const std::string& pattern);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later becomes standard input or output.
void ensureStandardDescriptors();

}  // namespace zant
