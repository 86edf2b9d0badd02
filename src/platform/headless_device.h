// The headless front end: the raster device with scripted keys, writing the
// screen to numbered PNG files instead of showing it.
//
// Every key wait (waitForKey, or bioskey(0) with no key queued) first writes
// the screen as the palette shows it to DIR/0001.png, DIR/0002.png, ... (the
// screen only, each pixel scale x scale), then queues the next key of the
// script unless a key is queued already. After the script, and without one,
// every wait is answered with Space. Without graphics (the text modes) no
// picture is written but the script is still used. delay does not sleep and
// the speaker only counts its tones.
//
// The script is played by a KeyScriptPlayer (key_script.h), keys typed ahead
// (KEY@N) counting bioskey(1) calls: all those that directly follow a plain
// item are armed when a wait has taken it (or at the start), and KEY is
// queued just before the N+1-th peek looks. A wait drops the armed keys that
// are not due yet: the drawing they were typed into is over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/png_writer.h"
#include "raster/banded_raster.h"

namespace zant {

class HeadlessDevice;

// A copy of the 16-colour screen: its device colours a byte a pixel, rows
// top first (already at 4:3 when the options ask for it), the palette the
// colours show through, and how it is written.
struct ScreenCopy {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  std::vector<PngColour> palette;
  std::uint8_t entryOf[256] = {};  // each device colour's palette entry
  int scale = 1;
  int dpi = 0;
};

// Writes a copied screen to `path` as writeScreen writes it; a PngResult.
int writeScreenCopy(const std::string& path, const ScreenCopy& copy);

// DIR/NNNN.png: the name of screen `number` (1 first) with `digits` digits
// at least ("NNNN.png" alone when dir is empty).
std::string screenPath(const std::string& dir, int number, int digits = 4);
// Renames the screens this run wrote (`written`, numbers below 10000) from
// 4 digits to as many as `count` has, when that is more than 4, so that they
// sort by name. A name that exists already is kept, and its screen left under
// its 4-digit name, unless `replace`. Returns the screens not renamed.
int widenScreenNumbers(const std::string& dir, const std::vector<int>& written, int count,
                       bool replace);

// Takes the pictures of a file as the viewer shows them, instead of the
// numbered screens of every key wait.
class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // Picture `number` is on the screen, complete, or (complete false) as far
  // as the file went before it ended.
  // Writing it may draw it again (band by band), hence not const.
  virtual void picture(int number, bool complete, HeadlessDevice& screen) = 0;
  // The file ended before its END METAFILE.
  virtual void cutShort() = 0;
};

struct HeadlessOptions {
  std::string outputDirectory;     // where the pictures go; empty: none written
  std::vector<ScriptedKey> keys;  // the answers to the key waits and keys typed ahead, in order
  AdapterCode adapter = kAdapterVgaColour;
  int scale = 1;  // 1 to kPngMaxScale
  // EGA's 640 x 350 screen written at the 4:3 shape a monitor shows it,
  // 640 x 480 (rows repeated).
  bool aspect = false;
  // When set, pictures go here and the key waits write nothing.
  PictureSink* sink = nullptr;
  // A numbered screen replaces a file of its name; without it that file is
  // kept and the screen is not written.
  bool replace = false;
  // Wait at a picture the file ends in as the window does, instead of
  // going on at once.
  bool waitAtCutPicture = false;
  // A modern screen (width above 0) instead of the 16-colour one; scale and
  // aspect do not apply to it.
  ModernScreen modern{};
  // The resolution written into each picture (pixels per inch; 0: none).
  int dpi = 0;
  // The most the modern screen's frame may take at once (tests make it
  // small to draw in bands).
  std::size_t frameBudget = kModernFrameBudget;
  // Threads that may draw a large modern screen, each a band of its rows,
  // when a picture is written (1: the picture is drawn as it comes).
  int drawingThreads = 1;
  // The most a picture's kept drawing calls may take (bytes; tests make it
  // small).
  std::size_t keptBudget = kKeptDrawingBudget;
  // A screen drawn at once is drawn by the threads only when its picture
  // kept at least this much drawing (tests make it 0).
  std::size_t threadsFromKeptBytes = kThreadsFromKeptBytes;
  // Where the bands' devices are kept for the next file of a run (null:
  // by the device itself, for its own pictures).
  BandStore* bandStore = nullptr;
};

class HeadlessDevice : public BandedRaster {
 public:
  explicit HeadlessDevice(HeadlessOptions options);

  int detectAdapter() override { return options_.adapter; }
  int bioskey(int command) override;
  void waitForKey() override;
  void delay(int milliseconds) override;
  void sound(int hertz) override;
  void nosound() override {}
  void pictureShown(int number) override;
  void fileCutShort(int number) override;
  bool waitsAtCutPicture() const override { return options_.waitAtCutPicture; }

  // Writes the screen as the palette shows it to `path` (scale and aspect
  // as the options say); a PngResult. A banded modern screen is drawn
  // again, one band at a time, as its rows are written.
  int writeScreen(const std::string& path);
  // The 16-colour screen as writeScreen would write it, copied, so that it
  // can be written (writeScreenCopy) while the next picture is drawn; false
  // for a modern screen, which is written at once.
  bool copyScreen(ScreenCopy& copy) const;
  // After the run: when more than 9999 screens were numbered, renames those
  // written to as many digits as the count has, so that they sort. Returns
  // the screens left under their 4-digit names (their new name existed).
  int finishNumbering();

  // Queues a keystroke as if it had been typed (bioskey(1) then sees it).
  void injectKey(std::uint16_t key) { keys_.queue.push_back(key); }

  int keyWaits() const { return keyWaits_; }
  int picturesWritten() const { return picturesWritten_; }
  // Pictures that could not be written, and the first of them with its
  // writePng result.
  int pictureFailures() const { return pictureFailures_; }
  const std::string& firstFailedPicture() const { return firstFailedPicture_; }
  int firstFailureResult() const { return firstFailureResult_; }
  // Screens not written because a file of their name exists (no replace),
  // and the first such name.
  int screensKept() const { return screensKept_; }
  const std::string& firstKeptScreen() const { return firstKeptScreen_; }
  int beeps() const { return beeps_; }            // sound() calls with a tone
  long long delayedMs() const { return delayedMs_; }  // what delay() was asked for
  // Script items not yet taken or armed.
  std::size_t scriptKeysLeft() const { return zant::scriptKeysLeft(keys_); }
  // Typed-ahead keys armed and not yet queued.
  std::size_t armedKeys() const { return zant::armedKeys(keys_); }
  // DIR/NNNN.png for picture number `number` (1 first), with `digits`
  // digits at least.
  std::string picturePath(int number, int digits = 4) const;

 private:
  // The rows the screen is written from: the frame itself, or stretched to
  // 4:3 into `stretched` when the options ask for it; their count in rows.
  const std::uint8_t* shownRows(std::vector<std::uint8_t>& stretched, int& rows) const;
  void writePicture();
  HeadlessOptions options_;
  KeyScriptPlayer keys_;  // the script (moved out of options_) and the keys queued
  int keyWaits_ = 0;
  int picturesWritten_ = 0;
  int pictureFailures_ = 0;
  std::string firstFailedPicture_;
  int firstFailureResult_ = 0;
  int screensKept_ = 0;
  std::string firstKeptScreen_;
  std::vector<int> writtenNumbers_;  // numbered screens this run wrote, in order
  int beeps_ = 0;
  long long delayedMs_ = 0;
  mutable std::vector<PngColour> palette_;  // the screen's, for the PNG writer
  mutable std::vector<std::uint8_t> stretched_;  // the 4:3 rows of an EGA screen
};

}  // namespace zant
