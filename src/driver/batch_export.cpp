#include "driver/batch_export.h"
#include "driver/vector_pictures.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "cgm/dispatcher.h"
#include "cgm/element_codes.h"
#include "cgm/element_reader.h"
#include "driver/export_manifest.h"
#include "driver/options.h"
#include "driver/screen_options.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "objects/object_collector.h"
#include "objects/object_json.h"
#include "objects/picture_objects.h"
#include "platform/file_kind.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/headless_device.h"
#include "platform/png_writer.h"

namespace zant {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A name as a message on standard error shows it: no control character of
// a name (a glob over a downloaded folder) reaches the terminal.
std::string shownName(const std::string& name) { return standardErrorName(name); }

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// What the first look at an input found.
struct InputCheck {
  std::string problem;  // empty when the file can be shown
  int pictures = 0;     // its pictures, as the viewer counts them
  std::vector<std::string> names;  // their names (BEGIN PICTURE), when asked for
};

// Opens the input without blocking on a FIFO, requires a regular file that
// starts as a CGM (one NO-OP may come first) and counts its pictures over
// every metafile that follows the first, as the viewer shows them.
InputCheck checkInput(const std::string& path, bool names) {
  InputCheck check;
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    check.problem = std::strerror(errno);
    return check;
  }
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  const bool directory = S_ISDIR(status.st_mode);
  close(descriptor);
  if (!regular) {
    check.problem = directory ? std::strerror(EISDIR) : "not a regular file";
    return check;
  }
  FileStream stream;
  if (!stream.open(path)) {
    check.problem = std::strerror(errno);
    return check;
  }
  // A small buffer: the count reads headers, and passes over long elements
  // by moving the file's position.
  std::vector<std::uint8_t> buffer(4096);
  stream.setBuffer(buffer.data(), buffer.size());
  ClearTextSource clearText;
  const bool isClearText = openClearText(stream, clearText, path);
  ElementReader reader;
  reader.stream = &stream;
  readElementHeader(reader);
  if (elementCode(reader.elementClass, reader.elementId) == kNoOp && !streamFailed(reader)) {
    skipElement(reader);
    readElementHeader(reader);
  }
  if (streamFailed(reader) ||
      elementCode(reader.elementClass, reader.elementId) != kBeginMetafile) {
    check.problem = isClearText && clearTextWithoutTerminators(path)
                        ? "looks like a clear-text CGM file without element terminators"
                        : "is not a CGM file" + fileKindNote(fileKindAt(path));
    return check;
  }
  if (isClearText && !names) {
    // Counted without translating the text a first time (the names of the
    // pictures come from the translation).
    check.pictures = countClearTextPictures(path);
    return check;
  }
  for (;;) {
    const int code = elementCode(reader.elementClass, reader.elementId);
    if (code == kEndMetafile) {
      // Another metafile may follow in the same file.
      if (skipElement(reader) == 0) break;
      readElementHeader(reader);
      if (streamFailed(reader) ||
          elementCode(reader.elementClass, reader.elementId) != kBeginMetafile) {
        break;
      }
      continue;
    }
    if (code == kBeginPicture) {
      ++check.pictures;
      if (names) {
        reader.lastStringLength = 0;
        if (reader.remaining > 0) readString(reader);
        check.names.emplace_back(reader.lastString, static_cast<std::size_t>(reader.lastStringLength));
      }
    }
    if (skipElement(reader) == 0) break;
    readNextElementHeader(reader);
    if (streamFailed(reader)) break;
  }
  return check;
}

// The viewer's text: kept, so that a start-up failure can go to standard
// error and a listing (-?) to standard output; the screen is never cleared.
class BatchConsole final : public Console {
 public:
  void clrscr() override {}
  std::string take() {
    std::string text;
    text.swap(text_);
    return text;
  }
  std::string takeErrors() {
    std::string text;
    text.swap(errors_);
    return text;
  }
  std::string takeWarnings() {
    std::string text;
    text.swap(warnings_);
    return text;
  }

 protected:
  void write(std::string_view text) override { text_.append(text); }
  void writeError(std::string_view text) override { errors_.append(text); }
  void writeWarning(std::string_view text) override { warnings_.append(text); }

 private:
  std::string text_;
  std::string errors_;
  std::string warnings_;
};

// Why a picture drawn in bands may be drawn only in part.
constexpr const char* kKeptInPartWhy =
    "a screen drawn in bands keeps at most 128 MiB of a picture's drawing";
static_assert(kKeptDrawingBudget == std::size_t{128} << 20);


// While it lives (when active), the signals that end a run from outside
// (Ctrl-C, kill, a closed terminal or pipe) are taken by a thread of its
// own instead of ending the run at once: then no new write of a file
// begins, the writes begun are finished (so that no temporary file is
// left), the files the run keeps aside are removed, and the signal ends the
// run as it would have. Needed where a signal would otherwise find a write
// under way in another thread, or a picture kept aside for standard output.
class EndSignals {
 public:
  explicit EndSignals(bool active) {
    if (!active) return;
    sigemptyset(&signals_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals_, signal);
    // And the signal that wakes the watcher at the end, at once.
    sigaddset(&signals_, SIGRTMIN);
    if (pthread_sigmask(SIG_BLOCK, &signals_, &previous_) != 0) return;
    active_ = true;
    watcher_ = std::thread([this] { watch(); });
  }
  ~EndSignals() {
    if (!active_) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    pthread_kill(watcher_.native_handle(), SIGRTMIN);
    watcher_.join();
    // A signal that came meanwhile ends the run now.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Around each write: after an end signal none begins (the thread waits
  // for the end), and the end waits for those begun.
  void beginWrite() {
    if (!active_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ending_; });
    ++writing_;
  }
  void endWrite() {
    if (!active_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    --writing_;
    changed_.notify_all();
  }
  // A file, or an empty directory, removed if a signal ends the run.
  void removeAtEnd(const std::string& path) {
    if (!active_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(path);
  }
  void forget(const std::string& path) {
    if (!active_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_.erase(std::remove(kept_.begin(), kept_.end(), path), kept_.end());
  }

 private:
  void watch() {
    const timespec wait{0, 100 * 1000 * 1000};
    for (;;) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (done_) return;
      }
      siginfo_t info{};
      const int signal = sigtimedwait(&signals_, &info, &wait);
      if (signal <= 0 || signal == SIGRTMIN) continue;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ending_ = true;
        changed_.wait(lock, [this] { return writing_ == 0; });
        for (const std::string& path : kept_) {
          if (unlink(path.c_str()) != 0) rmdir(path.c_str());
        }
      }
      // The signal's own ending, from this thread.
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      sigemptyset(&action.sa_mask);
      sigaction(signal, &action, nullptr);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(signal);
      _exit(128 + signal);
    }
  }

  bool active_ = false;
  sigset_t signals_{};
  sigset_t previous_{};
  std::thread watcher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool ending_ = false;
  int writing_ = 0;
  std::vector<std::string> kept_;
};

// Text a FILE collects in memory, for the messages of a file converted
// alongside others, given out in the files' order.
class MemoryText {
 public:
  MemoryText() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryText() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(data_);
  }
  MemoryText(const MemoryText&) = delete;
  MemoryText& operator=(const MemoryText&) = delete;
  std::FILE* file() const { return file_; }
  // Everything written, to `to`.
  void copyTo(std::FILE* to) {
    if (file_ == nullptr) return;
    std::fflush(file_);
    if (size_ > 0) std::fwrite(data_, 1, size_, to);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

// Where the messages, the listing and the manifest lines of a file go.
struct FileStreams {
  std::FILE* out;
  std::FILE* err;
  std::FILE* manifest;  // null: none
};

// One input through the run: what the first look and the plan found, and
// what its conversion gave.
struct FileWork {
  std::size_t index = 0;
  std::string given;       // as on the command line
  std::string shown;       // as messages name it
  std::string path;        // where it is read
  std::string nameSource;  // what its pictures' names are made from
  bool fromStandardInput = false;
  bool readsStandardInput = false;  // the first "-": standard input is read for it
  StandardInput standardInput;
  InputCheck check;
  bool convert = false;  // the plan: the file is converted
  // What the conversion gave.
  int status = 0;
  bool startFailed = false;  // the viewer could not start: the run ends
  std::string startMessage;
  int written = 0;
  int kept = 0;  // pictures not written because their files exist (no --force)
  std::string firstKept;
};



// Who a PNG path belongs to in this file's conversion.
struct NameOwner {
  int picture = 0;
  bool refused = false;  // it was not written (or kept), and that was said
};

// Writes each picture of a file as the viewer shows it; the last view of a
// picture (after zooming, panning or a restart) is what remains. Only the
// pictures picked are written; a file that exists is kept unless --force.
class PictureWriter final : public PictureSink {
 public:
  // target: the file -o names (for standard output, the file it is kept
  // in meanwhile); empty: the pictures' names in the output directory.
  PictureWriter(const ExportOptions& options, const FileWork& work, FileStreams streams,
                EndSignals& signals, std::string target)
      : options_(options), work_(work), streams_(streams), signals_(signals),
        target_(std::move(target)) {}
  ~PictureWriter() override { finishWrites(); }

  // Writes the pictures of the 16-colour screen of a file of several from
  // now on with `threads` threads of their own, while the next are drawn
  // (0: each as it comes). What is said of them (the --verbose listing,
  // failures) still comes in the order of the pictures.
  void writeInBackground(int threads) {
    backgroundThreads_ = work_.check.pictures > 1 && target_.empty() ? threads : 0;
  }
  // Waits for the writes in the background and says what there is to say
  // of them; then the counts below are whole.
  void finishWrites() {
    if (jobs_) jobs_->waitAll();
    drain(true);
  }

  bool failed() const { return failed_; }
  bool cut() const { return cut_; }
  int cutPicture() const { return cutPicture_; }  // the picture the file ended in, or 0
  int written() const { return written_; }
  int seen() const { return seen_; }  // pictures the file gave, or kept before they were drawn
  int lastSeen() const { return lastSeen_; }
  int kept() const { return kept_; }  // not written because their files exist
  int skipped() const { return skipped_; }  // the same, taken as done (--skip-existing)
  const std::string& firstKept() const { return firstKept_; }

  // The picture -o writes.
  int onlyPicture() const {
    return options_.pictures.single() ? options_.pictures.ranges[0].first : 1;
  }
  bool picked(int number) const {
    if (!options_.outputFile.empty()) return number == onlyPicture();
    return options_.pictures.contains(number);
  }
  // The first picture at or after `number` that is to be drawn: picked, and
  // not kept because its file exists (which is said and counted); 0 when
  // none is.
  int nextToDraw(int number) {
    for (;;) {
      int next = 0;
      if (!options_.outputFile.empty()) {
        next = number <= onlyPicture() ? onlyPicture() : 0;
      } else {
        next = options_.pictures.firstFrom(number);
      }
      if (next == 0 || next > work_.check.pictures || !keptBeforeDrawing(next)) return next;
      number = next + 1;
    }
  }

  void picture(int number, bool complete, HeadlessDevice& screen) override {
    ++seen_;
    lastSeen_ = std::max(lastSeen_, number);
    if (!complete) cutPicture_ = number;
    if (!picked(number)) return;
    const std::string path = pathOf(number);
    auto found = owners_.find(path);
    if (found != owners_.end()) {
      // Written before: that write ends first.
      finishWrites();
      NameOwner& owner = found->second;
      if (owner.refused) return;
      if (options_.format == PictureFormat::kPdf) {
        // The next page of the file's document.
        auto* vector = dynamic_cast<VectorScreen*>(&screen);
        if (vector != nullptr && writeVector(number, path, *vector)) ++written_;
        return;
      }
      if (owner.picture != number) {
        refuse(number, path, "the name is already taken by another picture of this run");
        return;
      }
      write(number, path, screen, false);  // a later view of the same picture
      return;
    }
    owners_[path].picture = number;
    if (existingKept(number, path)) return;
    write(number, path, screen, true);
  }

  void cutShort() override { cut_ = true; }

  // The manifest's lines of the file's pictures, in their order.
  void writeManifest() const {
    if (streams_.manifest == nullptr) return;
    for (const auto& [number, record] : records_) {
      const std::string line = manifestLine(record);
      std::fputs(line.c_str(), streams_.manifest);
    }
  }

 private:
  std::string pathOf(int number) const {
    if (!target_.empty()) return target_;
    return joinPath(options_.outputDirectory,
                    pictureFileName(options_.namePattern, work_.nameSource, number, work_.check.pictures));
  }
  // How the manifest names the output.
  std::string outputName(const std::string& path) const {
    return options_.outputFile == "-" ? std::string("-") : path;
  }

  void record(int number, const std::string& path, ManifestStatus status) {
    ManifestRecord& r = records_[number];
    r.input = work_.given;
    r.picture = number;
    const auto index = static_cast<std::size_t>(number - 1);
    r.named = index < work_.check.names.size();
    r.name = r.named ? work_.check.names[index] : std::string();
    r.output = outputName(path);
    r.status = status;
    r.width = 0;
    r.height = 0;
    if (status != ManifestStatus::kFailed) pngSize(path, &r.width, &r.height);
  }

  // Before picture `number` is drawn: true when its file exists and is kept.
  bool keptBeforeDrawing(int number) {
    if (!options_.skipExisting && options_.force) return false;
    const std::string path = pathOf(number);
    if (owners_.count(path) != 0) {
      // A PDF kept whole keeps every page.
      if (options_.format != PictureFormat::kPdf || !owners_[path].refused) return false;
      ++seen_;
      lastSeen_ = std::max(lastSeen_, number);
      return true;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return false;
    owners_[path].picture = number;
    ++seen_;
    lastSeen_ = std::max(lastSeen_, number);
    return existingKept(number, path);
  }

  // A picture's file that exists: kept with --skip-existing (done) or
  // without --force (not written, counted for the run's one message).
  // False when it is to be replaced.
  bool existingKept(int number, const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return false;
    if (options_.skipExisting || !options_.force) {
      owners_[path].refused = true;
      record(number, path, ManifestStatus::kKept);
      if (options_.skipExisting) {
        ++skipped_;
      } else {
        if (kept_++ == 0) firstKept_ = path;
        failed_ = true;
      }
      return true;
    }
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      refuse(number, path, "exists and is not a regular file");
      return true;
    }
    return false;
  }

  void refuse(int number, const std::string& path, const char* why) {
    finishWrites();  // what the writes before say comes first
    owners_[path].refused = true;
    std::fprintf(streams_.err, "zant-export: %s: picture not written: %s %s\n",
                 shownName(work_.shown).c_str(), shownName(outputName(path)).c_str(), why);
    record(number, path, ManifestStatus::kFailed);
    failed_ = true;
  }

  // How a write ended: its PngResult, and errno after it.
  struct WriteOutcome {
    int result = kPngOk;
    int error = 0;
  };
  // A write in the background, in the pictures' order.
  struct Pending {
    int number = 0;
    std::string path;
    bool counts = false;  // the path's first write: counted and listed
    std::future<WriteOutcome> outcome;
    std::shared_ptr<ScreenCopy> copy;  // taken again for a later picture
  };

  // Writes the picture, in the background when it can be copied; counts
  // says whether a good write counts and is listed.
  void write(int number, const std::string& path, HeadlessDevice& screen, bool counts) {
    if (auto* vector = dynamic_cast<VectorScreen*>(&screen)) {
      finishWrites();
      if (writeVector(number, path, *vector) && counts) {
        ++written_;
        if (options_.verbose) std::fprintf(streams_.out, "%s\n", path.c_str());
      }
      return;
    }
    if (backgroundThreads_ > 0) {
      // A copy a write before was done with, so that its memory is not asked
      // of the system (and faulted in) for every picture.
      std::shared_ptr<ScreenCopy> copy;
      if (spareCopies_.empty()) {
        copy = std::make_shared<ScreenCopy>();
      } else {
        copy = std::move(spareCopies_.back());
        spareCopies_.pop_back();
      }
      if (screen.copyScreen(*copy)) {
        if (!jobs_) jobs_ = std::make_unique<BackgroundJobs>(backgroundThreads_, 2 * backgroundThreads_);
        auto promise = std::make_shared<std::promise<WriteOutcome>>();
        Pending p;
        p.number = number;
        p.path = path;
        p.counts = counts;
        p.outcome = promise->get_future();
        p.copy = copy;
        pending_.push_back(std::move(p));
        EndSignals& signals = signals_;
        jobs_->submit([path, copy, promise, &signals] {
          WriteOutcome outcome;
          signals.beginWrite();
          errno = 0;
          try {
            outcome.result = writeScreenCopy(path, *copy);
            outcome.error = errno;
          } catch (const std::bad_alloc&) {
            outcome = WriteOutcome{kPngWriteFailed, ENOMEM};
          }
          signals.endWrite();
          promise->set_value(outcome);
        });
        drain(false);
        return;
      }
    }
    finishWrites();
    signals_.beginWrite();
    errno = 0;
    WriteOutcome outcome;
    outcome.result = screen.writeScreen(path);
    if (screen.keptInPart()) {
      std::fprintf(streams_.err, "zant-export: %s: warning: %s is drawn only in part: %s\n",
                   shownName(work_.shown).c_str(), shownName(path).c_str(), kKeptInPartWhy);
    }
    outcome.error = errno;
    signals_.endWrite();
    finished(number, path, counts, outcome);
  }

  // What a finished write says and counts.
  void finished(int number, const std::string& path, bool counts, const WriteOutcome& outcome) {
    if (outcome.result == kPngOk) {
      record(number, path, ManifestStatus::kWritten);
      if (counts) {
        ++written_;
        if (options_.verbose) std::fprintf(streams_.out, "%s\n", path.c_str());
      }
      return;
    }
    std::fprintf(streams_.err, "zant-export: cannot write %s: %s\n", shownName(path).c_str(),
                 outcome.error != 0 ? std::strerror(outcome.error) : "the PNG writer failed");
    owners_[path].refused = true;
    record(number, path, ManifestStatus::kFailed);
    failed_ = true;
  }

  // Says what the writes done so far have to say, in their order; with
  // all, waits for each of them.
  void drain(bool all) {
    while (!pending_.empty()) {
      Pending& p = pending_.front();
      if (!all && p.outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      finished(p.number, p.path, p.counts, p.outcome.get());
      spareCopies_.push_back(std::move(p.copy));
      pending_.pop_front();
    }
  }

  // A picture as SVG or EPS, or as the next page of the file's PDF.
  bool writeVector(int number, const std::string& path, VectorScreen& screen) {
    signals_.beginWrite();
    errno = 0;
    const auto index = static_cast<std::size_t>(number - 1);
    const std::string name = index < work_.check.names.size() && !work_.check.names[index].empty()
                                 ? work_.check.names[index]
                                 : "Picture " + std::to_string(number);
    const bool written = screen.writePicture(path, name);
    const int reason = errno;
    signals_.endWrite();
    if (written) {
      record(number, path, ManifestStatus::kWritten);
      records_[number].width = screen.pictureWidth();
      records_[number].height = screen.pictureHeight();
      return true;
    }
    std::fprintf(streams_.err, "zant-export: cannot write %s: %s\n", shownName(path).c_str(),
                 reason != 0 ? std::strerror(reason) : "the vector writer failed");
    owners_[path].refused = true;
    record(number, path, ManifestStatus::kFailed);
    failed_ = true;
    return false;
  }

 public:
  // The file's PDF (all its pages) written out; false when it failed.
  bool finishDocument(VectorScreen& screen) {
    signals_.beginWrite();
    const bool good = screen.finishDocument();
    signals_.endWrite();
    if (!good) {
      std::fprintf(streams_.err, "zant-export: cannot write %s: the PDF writer failed\n",
                   shownName(pathOf(1)).c_str());
      failed_ = true;
    }
    return good;
  }

 private:
  const ExportOptions& options_;
  const FileWork& work_;
  FileStreams streams_;
  EndSignals& signals_;
  std::string target_;
  std::map<std::string, NameOwner> owners_;
  std::map<int, ManifestRecord> records_;
  int seen_ = 0;
  int lastSeen_ = 0;
  bool failed_ = false;
  bool cut_ = false;
  int cutPicture_ = 0;
  int written_ = 0;
  int kept_ = 0;
  int skipped_ = 0;
  std::string firstKept_;
  int backgroundThreads_ = 0;
  std::deque<Pending> pending_;
  std::vector<std::shared_ptr<ScreenCopy>> spareCopies_;
  std::unique_ptr<BackgroundJobs> jobs_;  // destroyed first: every write has ended
};

HeadlessOptions deviceOptions(const ExportOptions& options) {
  HeadlessOptions device;
  device.keys = options.keys;
  device.adapter = options.adapter;
  device.scale = options.scale;
  device.aspect = options.aspect;
  if (options.modern.width > 0) device.modern = options.modern;
  device.dpi = options.dpi;
  device.frameBudget = options.frameBudget;
  device.drawingThreads = options.drawingThreads;
  device.keptBudget = options.keptBudget;
  device.threadsFromKeptBytes = options.threadsFromKeptBytes;
  return device;
}

// The vector outputs draw the modern true-colour smooth screen's picture
// (640 x 480 without --size).
HeadlessOptions vectorDeviceOptions(const ExportOptions& options) {
  HeadlessOptions device = deviceOptions(options);
  if (device.modern.width <= 0) {
    device.modern.width = 640;
    device.modern.height = 480;
  }
  device.modern.trueColour = true;
  device.modern.smooth = true;
  device.drawingThreads = 1;
  return device;
}

VectorFormat vectorFormatOf(PictureFormat format) {
  if (format == PictureFormat::kPdf) return VectorFormat::kPdf;
  if (format == PictureFormat::kEps) return VectorFormat::kEps;
  return VectorFormat::kSvg;
}

// The recording mode: one viewer run over the arguments as the viewer takes
// them, every key wait's screen written to DIR/NNNN.png.
int recordScreens(const ExportOptions& options, const HostEnvironment& host, std::FILE* err,
                  int* written) {
  HeadlessOptions settings = deviceOptions(options);
  settings.outputDirectory = options.outputDirectory;
  settings.replace = options.force;
  HeadlessDevice device(settings);
  StdoutConsole console;
  int status = runZant(device, console, host, options.viewerArguments);
  console.flush();
  const int notRenamed = device.finishNumbering();
  *written = device.picturesWritten();
  if (device.screensKept() > 0) {
    std::fprintf(err, "zant-export: screen not written: %s exists (--force replaces it)",
                 shownName(device.firstKeptScreen()).c_str());
    if (device.screensKept() > 1) std::fprintf(err, " (and %d more)", device.screensKept() - 1);
    std::fprintf(err, "\n");
    if (status == 0) status = 1;
  }
  if (notRenamed > 0) {
    std::fprintf(err,
                 "zant-export: %d screens keep their 4-digit names: their longer names exist "
                 "(--force replaces them)\n",
                 notRenamed);
    if (status == 0) status = 1;
  }
  if (device.picturesKeptInPart() > 0) {
    std::fprintf(err, "zant-export: warning: %d screen%s drawn only in part: %s\n",
                 device.picturesKeptInPart(), device.picturesKeptInPart() == 1 ? "" : "s",
                 kKeptInPartWhy);
  }
  if (device.pictureFailures() > 0) {
    std::fprintf(err, "zant-export: cannot write %s",
                 shownName(device.firstFailedPicture()).c_str());
    if (device.pictureFailures() > 1) std::fprintf(err, " (and %d more)", device.pictureFailures() - 1);
    std::fprintf(err, "\n");
    if (status == 0) status = 1;
  }
  return status;
}

// Drops the leading line feed and blank of the viewer's messages.
std::string messageText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '\n' || text[start] == ' ')) ++start;
  std::size_t end = text.size();
  while (end > start && (text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
  return text.substr(start, end - start);
}


// --size W or xH: each picture's own shape, which its view window gives
// only once it is read. A second viewer on the file, drawing on a screen of
// a few pixels, reads each picture just ahead of the one that draws it.
class ShapeProbe {
 public:
  ShapeProbe(const ExportOptions& options, const HostEnvironment& host, const std::string& path)
      : options_(options), device_(probeOptions(options)), viewer_(device_, console_) {
    open_ = openPictureFile(viewer_, host, options.viewerOptions, path, options.forcedBackground,
                            options.backgroundRgb) == PictureFile::kOpen;
  }
  ~ShapeProbe() {
    if (open_) closePictureFile(viewer_);
  }
  ShapeProbe(const ShapeProbe&) = delete;
  ShapeProbe& operator=(const ShapeProbe&) = delete;

  // The screen that shows picture `number` (or the one the viewer shows
  // for it) at its own shape; false when the file has none.
  bool shapeOf(int number, int* width, int* height) {
    if (!open_) return false;
    const DrawnPicture drawn = number == last_ + 1 ? drawNextPicture(viewer_.interpreter)
                                                   : drawPicture(viewer_.interpreter, number);
    if (drawn.outcome == PictureOutcome::kNone) return false;
    last_ = drawn.number;
    const VdcRect window = viewer_.interpreter.zoom.viewWindow;
    const int side = options_.fit == ScreenFit::kHeight ? options_.modern.height : options_.modern.width;
    pictureShape(options_.fit, side, std::int64_t{window.x2} - window.x1,
                 std::int64_t{window.y2} - window.y1, width, height);
    return true;
  }

 private:
  static HeadlessOptions probeOptions(const ExportOptions& options) {
    HeadlessOptions probe;
    probe.adapter = options.adapter;
    probe.modern.width = 8;
    probe.modern.height = 6;
    probe.modern.strokedText = true;  // its text draws nothing that is kept
    probe.drawingThreads = 1;
    return probe;
  }

  const ExportOptions& options_;
  HeadlessDevice device_;
  BatchConsole console_;
  Viewer viewer_;
  bool open_ = false;
  int last_ = 0;
};

// The pictures of one file handed to the writer as the viewer shows them,
// each drawn by number, without a key wait; the pictures not picked, and
// those whose files are kept, are read past without drawing them. False
// when the start failed.
bool writePictures(const ExportOptions& options, const HostEnvironment& host,
                   const std::string& path, PictureWriter& writer, Console& console, BandStore* bands) {
  std::unique_ptr<HeadlessDevice> screen;
  VectorScreen* vector = nullptr;
  if (options.format == PictureFormat::kPng) {
    HeadlessOptions settings = deviceOptions(options);
    settings.bandStore = bands;
    screen = std::make_unique<HeadlessDevice>(settings);
  } else {
    auto made = std::make_unique<VectorScreen>(vectorDeviceOptions(options), vectorFormatOf(options.format),
                                               options.dpi > 0 ? options.dpi : options.paper >= 0 ? 300 : 0);
    vector = made.get();
    screen = std::move(made);
  }
  HeadlessDevice& device = *screen;
  Viewer viewer(device, console);
  const PictureFile file = openPictureFile(viewer, host, options.viewerOptions, path,
                                           options.forcedBackground, options.backgroundRgb);
  if (file != PictureFile::kOpen) return file != PictureFile::kStartFailed;
  std::unique_ptr<ShapeProbe> probe;
  if (options.fit != ScreenFit::kLetterbox) probe = std::make_unique<ShapeProbe>(options, host, path);
  writer.writeInBackground(options.backgroundWriters);
  int last = 0;
  for (int next = writer.nextToDraw(1); next != 0; next = writer.nextToDraw(last + 1)) {
    int width = 0;
    int height = 0;
    if (probe && probe->shapeOf(next, &width, &height)) device.resizeScreen(width, height);
    const DrawnPicture drawn = next == last + 1 ? drawNextPicture(viewer.interpreter)
                                                : drawPicture(viewer.interpreter, next);
    if (drawn.outcome == PictureOutcome::kComplete) {
      last = drawn.number;
      writer.picture(drawn.number, true, device);
      continue;
    }
    if (drawn.outcome == PictureOutcome::kCutShort && drawn.number > 0) {
      writer.picture(drawn.number, false, device);
    }
    if (drawn.fileCutShort) writer.cutShort();
    break;
  }
  writer.finishWrites();
  closePictureFile(viewer);
  if (vector != nullptr) writer.finishDocument(*vector);
  return true;
}

// One viewer run on one file with the key script answering its waits (or
// the listing of the file): each picture's last view goes to the writer.
// False when the start failed.
bool playKeys(const ExportOptions& options, const HostEnvironment& host, const std::string& path,
              PictureWriter& writer, Console& console, BandStore* bands) {
  HeadlessOptions settings = deviceOptions(options);
  settings.sink = &writer;
  settings.bandStore = bands;
  HeadlessDevice device(settings);
  Viewer viewer(device, console);
  return runViewerOnFile(viewer, host, options.viewerOptions, path, options.forcedBackground,
                         options.backgroundRgb) != FileRun::kStartFailed;
}


// The picture -o - writes, kept in a directory of its own until it is
// whole and then copied to standard output.
class PictureAside {
 public:
  explicit PictureAside(EndSignals& signals) : signals_(signals) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zant-export-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      problem_ = std::strerror(errno);
      return;
    }
    directory_ = pattern;
    path_ = directory_ + "/picture.png";
    signals_.removeAtEnd(path_);
    signals_.removeAtEnd(directory_);
  }
  ~PictureAside() {
    if (directory_.empty()) return;
    unlink(path_.c_str());
    rmdir(directory_.c_str());
    signals_.forget(path_);
    signals_.forget(directory_);
  }
  PictureAside(const PictureAside&) = delete;
  PictureAside& operator=(const PictureAside&) = delete;

  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }  // empty when there is a place

  // Copies the picture to `to`; false, with errno, when that failed.
  bool copyTo(std::FILE* to) const {
    const int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    std::vector<char> buffer(65536);
    bool good = true;
    for (;;) {
      const ssize_t got = read(descriptor, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        good = got == 0;
        break;
      }
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), to) != static_cast<std::size_t>(got)) {
        good = false;
        break;
      }
    }
    const int reason = errno;
    close(descriptor);
    if (std::fflush(to) != 0) good = false;
    if (!good && errno == 0) errno = reason;
    return good;
  }

 private:
  EndSignals& signals_;
  std::string directory_;
  std::string path_;
  std::string problem_;
};

// Converts one file the plan let through: its pictures written, its
// messages, listing and manifest lines to `streams`; bands: where the
// bands' devices are kept for the next file (null: none kept).
void convertFile(const ExportOptions& options, const HostEnvironment& host, FileWork& work,
                 FileStreams streams, EndSignals& signals, BandStore* bands) {
  const bool listing = exportLists(options);
  std::unique_ptr<PictureAside> aside;
  std::string target = options.outputFile;
  if (options.outputFile == "-") {
    aside = std::make_unique<PictureAside>(signals);
    if (!aside->problem().empty()) {
      std::fprintf(streams.err, "zant-export: cannot keep the picture for standard output: %s\n",
                   aside->problem().c_str());
      work.status = 1;
      return;
    }
    target = aside->path();
  }
  PictureWriter writer(options, work, streams, signals, target);
  BatchConsole console;
  const bool started = listing || !options.keys.empty()
                           ? playKeys(options, host, work.path, writer, console, bands)
                           : writePictures(options, host, work.path, writer, console, bands);
  const std::string text = console.take();
  const std::string errors = console.takeErrors();
  if (!started) {
    work.startFailed = true;
    work.startMessage = messageText(errors.empty() ? text : errors);
    return;
  }
  const std::string& shown = work.shown;
  std::fputs(text.c_str(), streams.out);
  if (!errors.empty()) {
    std::fprintf(streams.err, "zant-export: %s\n", messageText(errors).c_str());
    work.status = 1;
  }
  const std::string warnings = console.takeWarnings();
  if (!warnings.empty()) std::fprintf(streams.err, "zant-export: %s\n", messageText(warnings).c_str());
  if (writer.failed()) work.status = 1;
  const bool toFile = !options.outputFile.empty();
  const int count = std::max(work.check.pictures, writer.lastSeen());
  if (writer.cut()) {
    const int written = writer.written();
    std::fprintf(streams.err, "zant-export: %s: warning: the file ends ", shownName(shown).c_str());
    if (writer.cutPicture() > 0) {
      std::fprintf(streams.err, "inside picture %d (written as far as it goes)", writer.cutPicture());
    } else {
      std::fprintf(streams.err, "before its END METAFILE");
    }
    std::fprintf(streams.err, "; %d picture%s written\n", written, written == 1 ? "" : "s");
  } else if (!listing && writer.seen() == 0 &&
             (count == 0 || (options.pictures.all() && !toFile))) {
    std::fprintf(streams.err, "zant-export: %s: no picture in the file\n", shownName(shown).c_str());
  }
  // A file that gave no picture at all is a failure; one cut short after
  // some keeps its warning.
  if (!listing && writer.seen() == 0 && (count == 0 || (options.pictures.all() && !toFile))) {
    work.status = 1;
  } else if (!listing && toFile && writer.written() == 0 && writer.kept() == 0 && writer.skipped() == 0 &&
             !writer.failed()) {
    // The one picture -o asked for is not there.
    const int wanted = writer.onlyPicture();
    if (wanted > count) {
      std::fprintf(streams.err, "zant-export: %s: no picture %d in the file (it has %d)\n",
                   shownName(shown).c_str(), wanted, count);
    } else {
      std::fprintf(streams.err, "zant-export: %s: picture %d is not shown (it has no END PICTURE)\n",
                   shownName(shown).c_str(), wanted);
    }
    work.status = 1;
  } else if (!listing && !toFile && !options.pictures.all()) {
    // Numbers past the file's pictures are only a warning.
    const std::string past = picturesPast(options.pictures, count);
    if (!past.empty()) {
      std::fprintf(streams.err, "zant-export: %s: warning: --pictures %s: the file has %d picture%s\n",
                   shownName(shown).c_str(), past.c_str(), count, count == 1 ? "" : "s");
    }
  }
  if (aside && writer.written() > 0) {
    signals.beginWrite();
    const bool copied = aside->copyTo(streams.out);
    const int reason = errno;
    signals.endWrite();
    if (!copied) {
      std::fprintf(streams.err, "zant-export: cannot write the picture to standard output: %s\n",
                   std::strerror(reason));
      work.status = 1;
    }
  }
  writer.writeManifest();
  work.written = writer.written();
  work.kept = writer.kept();
  work.firstKept = writer.firstKept();
}

// The manifest's line for a file that gave no picture to write.
void failedFileLine(const FileWork& work, FileStreams streams) {
  if (streams.manifest == nullptr) return;
  ManifestRecord record;
  record.input = work.given;
  record.status = ManifestStatus::kFailed;
  std::fputs(manifestLine(record).c_str(), streams.manifest);
}

// The first look at a file (may run beside others): standard input read in
// for the first "-", the file checked and its pictures counted.
void lookAt(FileWork& work, bool names) {
  if (work.fromStandardInput) {
    if (!work.readsStandardInput) return;
    work.standardInput = readStandardInput(STDIN_FILENO, kMaxStandardInputBytes);
    if (!work.standardInput.problem.empty()) return;
    work.path = work.standardInput.path;
  }
  work.check = checkInput(work.path, names);
}

// What the run has planned so far (in the files' order).
struct RunPlan {
  // The names each input's pictures will have, to find two inputs that
  // would write the same PNG before anything is written.
  std::map<std::string, std::size_t> nameOwners;
};

// The plan for a file, after those before it: whether it is converted;
// when not, why (said on its streams).
void planFile(const ExportOptions& options, const std::vector<std::string>& files, FileWork& work,
              RunPlan& plan, FileStreams streams) {
  if (work.fromStandardInput && !work.readsStandardInput) {
    std::fprintf(streams.err, "zant-export: -: standard input can be read only once\n");
    work.status = 1;
    return;
  }
  if (work.fromStandardInput && !work.standardInput.problem.empty()) {
    std::fprintf(streams.err, "zant-export: standard input: %s\n", work.standardInput.problem.c_str());
    work.status = 1;
    failedFileLine(work, streams);
    return;
  }
  const InputCheck& check = work.check;
  if (!check.problem.empty()) {
    const bool phrase = startsWith(check.problem, "is ") || startsWith(check.problem, "looks ");
    std::fprintf(streams.err, "zant-export: %s%s%s\n", shownName(work.shown).c_str(), phrase ? " " : ": ",
                 check.problem.c_str());
    work.status = 1;
    failedFileLine(work, streams);
    return;
  }
  if (!exportLists(options) && options.outputFile.empty()) {
    const auto nameOf = [&](int n) {
      return joinPath(options.outputDirectory,
                      pictureFileName(options.namePattern, work.nameSource, n, check.pictures));
    };
    std::string clash;
    std::size_t owner = 0;
    for (int n = 1; n <= check.pictures && clash.empty(); ++n) {
      const auto found = plan.nameOwners.find(nameOf(n));
      if (found != plan.nameOwners.end()) {
        clash = found->first;
        owner = found->second;
      }
    }
    if (!clash.empty()) {
      const std::string& first = files[owner];
      std::fprintf(streams.err,
                   "zant-export: %s: not converted: its pictures would have the names of those "
                   "of %s (%s)%s\n",
                   shownName(work.shown).c_str(),
                   shownName(first == "-" ? "standard input" : first).c_str(), shownName(clash).c_str(),
                   options.namePattern.find("%d") == std::string::npos
                       ? "; --name '%d-%f-%p.png' names them apart by their directories"
                       : "");
      work.status = 1;
      failedFileLine(work, streams);
      return;
    }
    for (int n = 1; n <= check.pictures; ++n) plan.nameOwners.emplace(nameOf(n), work.index);
  }
  work.convert = true;
}

// What the whole run gave.
struct RunTotals {
  int status = 0;
  int written = 0;
  int kept = 0;
  std::string firstKept;
  std::string firstKeptInput;
};

// Adds a file's outcome; false when it ends the run (the viewer could not
// start), which is then said.
bool addUp(const FileWork& work, RunTotals& totals, std::FILE* err) {
  if (work.startFailed) {
    std::fprintf(err, "zant-export: %s\n", work.startMessage.c_str());
    totals.status = 1;
    return false;
  }
  if (work.status != 0) totals.status = 1;
  totals.written += work.written;
  if (work.kept > 0 && totals.kept == 0) {
    totals.firstKept = work.firstKept;
    totals.firstKeptInput = work.shown;
  }
  totals.kept += work.kept;
  return true;
}

std::vector<FileWork> filesOf(const ExportOptions& options) {
  std::vector<FileWork> works(options.files.size());
  bool standardInputTaken = false;
  for (std::size_t i = 0; i < works.size(); ++i) {
    FileWork& work = works[i];
    work.index = i;
    work.given = options.files[i];
    work.fromStandardInput = work.given == "-";
    work.shown = work.fromStandardInput ? "standard input" : work.given;
    work.path = work.given;
    // Picture names come from the name as given; standard input's are
    // those of a file "stdin".
    work.nameSource = work.fromStandardInput ? "stdin" : work.given;
    if (work.fromStandardInput && !standardInputTaken) {
      work.readsStandardInput = true;
      standardInputTaken = true;
    }
  }
  return works;
}

void closeStandardInput(FileWork& work) {
  if (work.standardInput.descriptor >= 0) close(work.standardInput.descriptor);
  work.standardInput.descriptor = -1;
}

// One file after another, each message as it comes.
RunTotals convertInTurn(const ExportOptions& options, const HostEnvironment& host, FileStreams streams,
                        EndSignals& signals) {
  std::vector<FileWork> works = filesOf(options);
  RunPlan plan;
  RunTotals totals;
  // The names go into the manifest and the PDF's outline.
  const bool names = streams.manifest != nullptr || options.format == PictureFormat::kPdf;
  BandStore bands;  // the frames of one file's bands drawn again into for the next
  for (FileWork& work : works) {
    lookAt(work, names);
    planFile(options, options.files, work, plan, streams);
    if (work.convert) convertFile(options, host, work, streams, signals, &bands);
    if (streams.manifest != nullptr) std::fflush(streams.manifest);
    closeStandardInput(work);
    if (!addUp(work, totals, streams.err)) break;
    work.check.names.clear();
  }
  return totals;
}

// --jobs: several files at once, each by a thread with a viewer of its own.
// The first looks run side by side, the plans one after another in the
// files' order (a plan needs the names of the files before), the
// conversions side by side again; each file's messages are kept and given
// out in the files' order, so that they read as one job's.
RunTotals convertAtOnce(const ExportOptions& given, const HostEnvironment& host, FileStreams streams,
                        EndSignals& signals) {
  std::vector<FileWork> works = filesOf(given);
  const std::size_t count = works.size();
  const int jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(given.jobs), count));
  // The machine's drawing threads and the frame budget shared out.
  ExportOptions options = given;
  options.drawingThreads = std::max(1, given.drawingThreads / jobs);
  options.frameBudget = std::max<std::size_t>(given.frameBudget / static_cast<std::size_t>(jobs), 1);
  options.backgroundWriters = 0;  // the files themselves are converted at once
  // The names go into the manifest and the PDF's outline.
  const bool names = streams.manifest != nullptr || options.format == PictureFormat::kPdf;

  struct Slot {
    std::unique_ptr<MemoryText> out, err, manifest;
    bool done = false;
  };
  std::vector<Slot> slots(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextFile = 0;     // the next file a thread takes
  std::size_t nextPlanned = 0;  // the next file whose plan is made
  bool stopping = false;        // the run ends: no file is started
  RunPlan plan;

  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (stopping || nextFile >= count) return;
        i = nextFile++;
      }
      Slot& slot = slots[i];
      slot.out = std::make_unique<MemoryText>();
      slot.err = std::make_unique<MemoryText>();
      if (names) slot.manifest = std::make_unique<MemoryText>();
      const FileStreams own{slot.out->file(), slot.err->file(), names ? slot.manifest->file() : nullptr};
      FileWork& file = works[i];
      lookAt(file, names);
      bool go = false;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return nextPlanned == i || stopping; });
        if (!stopping) {
          planFile(options, options.files, file, plan, own);
          ++nextPlanned;
          go = file.convert;
          changed.notify_all();
        }
      }
      if (go) convertFile(options, host, file, own, signals, nullptr);
      closeStandardInput(file);
      file.check.names.clear();
      {
        const std::lock_guard<std::mutex> lock(mutex);
        slot.done = true;
        changed.notify_all();
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(work);

  RunTotals totals;
  for (std::size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return slots[i].done; });
    }
    Slot& slot = slots[i];
    slot.out->copyTo(streams.out);
    slot.err->copyTo(streams.err);
    if (slot.manifest) {
      slot.manifest->copyTo(streams.manifest);
      std::fflush(streams.manifest);
    }
    slot = Slot{};
    if (!addUp(works[i], totals, streams.err)) {
      const std::lock_guard<std::mutex> lock(mutex);
      // The files after it are not given out; their threads only finish.
      stopping = true;
      changed.notify_all();
      break;
    }
  }
  for (std::thread& thread : threads) thread.join();
  return totals;
}

// The directories of `path` that do not exist yet, the deepest last.
std::vector<std::string> missingDirectories(const std::string& path) {
  std::vector<std::string> missing;
  std::error_code error;
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  while (!p.empty() && p != p.root_path() && !std::filesystem::exists(std::filesystem::symlink_status(p, error))) {
    missing.insert(missing.begin(), p.string());
    if (!p.has_parent_path() || p.parent_path() == p) break;
    p = p.parent_path();
  }
  return missing;
}

// Removes the directories this run made, the deepest first, as long as
// they are empty.
void removeEmptyDirectories(const std::vector<std::string>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (rmdir(it->c_str()) != 0) break;
  }
}


// --objects: the pictures of each file drawn through an object collector,
// the objects of each written as JSON; no picture is written.
class CollectingDevice final : public HeadlessDevice {
 public:
  explicit CollectingDevice(const HeadlessOptions& options)
      : HeadlessDevice(options), collector_(HeadlessDevice::surface()) {}
  Surface& surface() override { return collector_; }
  const ObjectCollector& collector() const { return collector_; }

 private:
  ObjectCollector collector_;
};

// The objects of one file's pictures, each entry handed to `entry`; false
// when the file could not be drawn.
bool listFileObjects(const ExportOptions& options, const HostEnvironment& host, const FileWork& work,
                     const std::function<void(const std::string&)>& entry) {
  CollectingDevice device(deviceOptions(options));
  BatchConsole console;
  Viewer viewer(device, console);
  if (openPictureFile(viewer, host, options.viewerOptions, work.path, options.forcedBackground,
                      options.backgroundRgb) != PictureFile::kOpen) {
    return false;
  }
  std::unique_ptr<ShapeProbe> probe;
  if (options.fit != ScreenFit::kLetterbox) probe = std::make_unique<ShapeProbe>(options, host, work.path);
  for (int n = 1;; ++n) {
    int width = options.modern.width;
    int height = 0;
    if (probe && probe->shapeOf(n, &width, &height)) device.resizeScreen(width, height);
    const DrawnPicture drawn = drawNextPicture(viewer.interpreter);
    if (drawn.outcome == PictureOutcome::kNone) break;
    n = drawn.number;
    if (options.pictures.contains(drawn.number)) {
      PictureObjects objects = pictureObjectsOf(viewer.interpreter.structures.picture, device.collector(),
                                                pictureFrameOf(viewer.interpreter));
      objects.picture = drawn.number;
      const std::vector<std::string>& names = work.check.names;
      if (drawn.number >= 1 && static_cast<std::size_t>(drawn.number) <= names.size()) {
        objects.pictureId = names[static_cast<std::size_t>(drawn.number) - 1];
      }
      ObjectJsonOptions json;
      json.input = work.given;
      if (width > 0 && objects.frame.width > 0) {
        json.pixelsPerDrawingPixel = static_cast<double>(width) / objects.frame.width;
      }
      for (const std::string& e : objectEntries(objects, json)) entry(e);
    }
    if (drawn.outcome != PictureOutcome::kComplete) break;
  }
  closePictureFile(viewer);
  return true;
}

int listObjects(const ExportOptions& options, const HostEnvironment& host, std::FILE* out, std::FILE* err) {
  std::FILE* to = options.objects == "-" ? out : std::fopen(options.objects.c_str(), "we");
  if (to == nullptr) {
    std::fprintf(err, "zant-export: cannot write the object listing %s: %s\n", shownName(options.objects).c_str(),
                 std::strerror(errno));
    return 1;
  }
  int status = 0;
  bool first = true;
  std::fputs("[", to);
  const auto entry = [&](const std::string& e) {
    std::fputs(first ? "\n" : ",\n", to);
    std::fputs(e.c_str(), to);
    first = false;
  };
  std::vector<FileWork> works = filesOf(options);
  for (FileWork& work : works) {
    lookAt(work, true);
    if (work.fromStandardInput && !work.readsStandardInput) {
      std::fprintf(err, "zant-export: -: standard input can be read only once\n");
      status = 1;
    } else if (work.fromStandardInput && !work.standardInput.problem.empty()) {
      std::fprintf(err, "zant-export: standard input: %s\n", work.standardInput.problem.c_str());
      status = 1;
    } else if (!work.check.problem.empty()) {
      const bool phrase = startsWith(work.check.problem, "is ") || startsWith(work.check.problem, "looks ");
      std::fprintf(err, "zant-export: %s%s%s\n", shownName(work.shown).c_str(), phrase ? " " : ": ",
                   work.check.problem.c_str());
      status = 1;
    } else if (!listFileObjects(options, host, work, entry)) {
      status = 1;
    }
    closeStandardInput(work);
  }
  std::fputs(first ? "]\n" : "\n]\n", to);
  const bool failed = std::fflush(to) != 0 || std::ferror(to) != 0;
  if (to != out && std::fclose(to) != 0) status = 1;
  if (failed) {
    std::fprintf(err, "zant-export: cannot write the object listing %s\n", shownName(options.objects).c_str());
    status = 1;
  }
  return status;
}

}  // namespace


StandardInput readStandardInput(int from, std::size_t limit) {
  StandardInput input;
  input.descriptor = memfd_create("zant-export-stdin", MFD_CLOEXEC);
  if (input.descriptor < 0) {
    input.problem = std::string("cannot keep it in memory: ") + std::strerror(errno);
    return input;
  }
  std::vector<char> buffer(65536);
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      input.problem = std::strerror(errno);
      break;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (total > limit) {
      const bool mebibytes = limit >= (std::size_t{1} << 20) && limit % (std::size_t{1} << 20) == 0;
      input.problem = "longer than " +
                      (mebibytes ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes") +
                      ", the most read from standard input (give it as a file)";
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(input.descriptor, buffer.data() + done,
                                static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        input.problem = std::string("cannot keep it in memory: ") + std::strerror(errno);
        break;
      }
      done += put;
    }
    if (!input.problem.empty()) break;
  }
  if (!input.problem.empty()) {
    close(input.descriptor);
    input.descriptor = -1;
    return input;
  }
  input.path = "/proc/self/fd/" + std::to_string(input.descriptor);
  return input;
}


int runExport(const ExportOptions& options, const HostEnvironment& host, std::FILE* out,
              std::FILE* err) {
  if (options.outputFile == "-" && isatty(fileno(out)) != 0) {
    std::fprintf(err, "zant-export: -o -: standard output is a terminal (redirect it to a file or "
                      "a pipe)\n");
    return 1;
  }
  if (!options.objects.empty()) return listObjects(options, host, out, err);
  std::FILE* manifest = nullptr;
  if (!options.manifest.empty()) {
    manifest = options.manifest == "-" ? out : std::fopen(options.manifest.c_str(), "we");
    if (manifest == nullptr) {
      std::fprintf(err, "zant-export: cannot write the manifest %s: %s\n",
                   shownName(options.manifest).c_str(), std::strerror(errno));
      return 1;
    }
  }
  const auto closeManifest = [&] {
    if (manifest != nullptr && manifest != out) std::fclose(manifest);
  };
  // The output directory, made now and removed again at the end if
  // nothing was written into it.
  std::vector<std::string> made;
  if (options.outputFile.empty()) {
    made = missingDirectories(options.outputDirectory);
    std::error_code error;
    std::filesystem::create_directories(options.outputDirectory, error);
    if (!std::filesystem::is_directory(options.outputDirectory, error)) {
      std::fprintf(err, "zant-export: cannot create the directory %s\n",
                   shownName(options.outputDirectory).c_str());
      removeEmptyDirectories(made);
      closeManifest();
      return 1;
    }
  }
  if (options.screens) {
    int written = 0;
    const int status = recordScreens(options, host, err, &written);
    if (written == 0) removeEmptyDirectories(made);
    closeManifest();
    return status;
  }
  for (const std::string& option : options.viewerOptions) {
    const std::string warning = optionWarning(option);
    if (!warning.empty()) std::fprintf(err, "zant-export: warning: %s\n", warning.c_str());
  }
  std::fflush(err);

  const FileStreams streams{out, err, manifest};
  RunTotals totals;
  {
    // Taken by a thread of their own where a write may be under way in
    // another thread, or a picture is kept aside for standard output.
    EndSignals signals(options.jobs > 1 || options.outputFile == "-" || options.backgroundWriters > 0);
    totals = options.jobs > 1 && options.files.size() > 1 ? convertAtOnce(options, host, streams, signals)
                                                          : convertInTurn(options, host, streams, signals);
  }
  if (totals.kept == 1) {
    std::fprintf(err, "zant-export: %s: picture not written: %s exists (--force replaces it)\n",
                 shownName(totals.firstKeptInput).c_str(),
                 shownName(options.outputFile == "-" ? "-" : totals.firstKept).c_str());
  } else if (totals.kept > 1) {
    std::fprintf(err, "zant-export: %d pictures not written: %s and %d more exist (--force replaces them)\n",
                 totals.kept, shownName(totals.firstKept).c_str(), totals.kept - 1);
  }
  if (totals.written == 0) removeEmptyDirectories(made);
  closeManifest();
  std::fflush(out);
  return totals.status;
}

}  // namespace zant
