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
#include "raster/span_runs.h"
#include "platform/worker_threads.h"
#include "raster/raster_device.h"

namespace zant {

class HeadlessDevice;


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

// The most the drawing calls kept for a modern screen drawn when it is
// written (in bands, or by threads at once) may take for one picture. Past
// it, a screen that fits the frame budget whole is drawn from then on as the
// calls come; a screen drawn in bands keeps nothing more, and the picture
// is drawn only as far as its calls were kept (keptInPart).
inline constexpr std::size_t kKeptDrawingBudget = std::size_t{128} << 20;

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
};

// The threads zant-export draws a large modern screen with: the machine's,
// at most kMostDrawingThreads.
inline constexpr int kMostDrawingThreads = 16;
// Screens of fewer drawing pixels are not worth the threads.
inline constexpr std::int64_t kBandsAtOnceFromPixels = std::int64_t{1} << 20;
int machineDrawingThreads();

class HeadlessDevice : public RasterDevice {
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

  // The drawing calls, kept when the modern screen is drawn in bands.
  void initgraph(int driver, int mode) override;
  void cleardevice() override;
  void setviewport(int left, int top, int right, int bottom, int clip) override;
  void setcolor(int colour) override;
  void setlinestyle(int style, std::uint16_t pattern, int thickness) override;
  void moveto(int x, int y) override;
  void lineto(int x, int y) override;
  void line(int x1, int y1, int x2, int y2) override;
  void drawpoly(int n, const std::int16_t* points) override;
  void setfillstyle(int pattern, int colour) override;
  void fillpoly(int n, const std::int16_t* points) override;
  void bar(int left, int top, int right, int bottom) override;
  void fillellipse(int x, int y, int xRadius, int yRadius) override;
  void circle(int x, int y, int radius) override;
  void settextjustify(int horizontal, int vertical) override;
  void outtext(const char* text) override;
  void fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) override;
  void fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp) override;
  void beginRegionMask() override;
  void endRegionMask() override;
  void beginMaskedDrawing(bool inside) override;
  void endMaskedDrawing() override;
  void beginTranslucent(int alpha) override;
  void endTranslucent() override;
  void setLineEnds(int cap, int join) override;
  void endLines() override;
  void setTrueBackground(DeviceColour colour) override;
  void defineCellColour(int value, DeviceColour colour) override;

  // Gives the modern screen another size between pictures (the next
  // picture's own shape), its bands laid out again for it; what was drawn
  // is gone. Nothing on the 16-colour screen.
  void resizeScreen(int width, int height);

  // Writes the screen as the palette shows it to `path` (scale and aspect
  // as the options say); a PngResult. A banded modern screen is drawn
  // again, one band at a time, as its rows are written.
  int writeScreen(const std::string& path);
  // The rows of each band of a modern screen drawn in bands (drawing rows,
  // supersampling included); 0 when it is held whole.
  int bandRows() const { return bandRows_; }
  // The threads that draw the bands at once (1: one band after another).
  // A screen held whole is drawn by them in bands of its own; one drawn in
  // bands, that many bands at a time.
  int bandThreads() const { return bandThreads_; }
  // Draws the kept calls of a screen drawn in bands again, as writing it
  // would, and writes nothing (for the fuzz target).
  void drawKeptCalls();
  // Whether the picture on the screen kept more drawing than keptBudget
  // allows and is drawn only in part; and the pictures written so.
  bool keptInPart() const { return keptInPart_; }
  int picturesKeptInPart() const { return picturesKeptInPart_; }
  // The bytes the kept calls of the picture take now.
  std::size_t keptBytes() const;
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
  void writePicture();
  // Bands for the modern screen's size (none when its frame fits the
  // budget and is not worth drawing by several threads).
  void layOutBands();

  // One kept drawing call: what it is and its arguments (points and text
  // are in keptPoints_ and keptText_, at a[0] with a[1] of them; a ramp
  // span's ramp is keptRamps_[a[3]]).
  enum class Call : std::uint8_t {
    kViewport, kColour, kLineStyle, kMoveTo, kLineTo, kLine, kDrawPoly, kThinLater, kDrawThinned,
    kFillStyle,
    kFillPoly, kBar, kFillEllipse, kCircle, kJustify, kText, kSpans, kRampSpan, kBeginMask, kEndMask,
    kBeginMasked, kEndMasked, kBeginTranslucent, kEndTranslucent, kLineEnds, kEndLines, kTrueBackground,
    kCellColour
  };
  // A run of spans (kSpans): its bytes in keptSpans_ from a[0], a[1]
  // spans, on rows a[2] to a[3].
  struct KeptCall {
    Call call;
    std::int32_t a[5];
  };
  // Whether a call from the viewer is kept now (not one the raster makes
  // of itself, nor one drawn again).
  bool keeping() const { return bandRows_ > 0 && depth_ == 0 && !redrawing_; }
  // Keeps a call; false when the kept calls have outgrown their budget and
  // the screen is drawn as the calls come from now on (the call is to be
  // drawn now). Past the budget of a screen drawn in bands the call is
  // dropped (true).
  bool keep(Call call, std::int32_t a0 = 0, std::int32_t a1 = 0, std::int32_t a2 = 0,
            std::int32_t a3 = 0, std::int32_t a4 = 0);
  bool keepSpan(const KeptSpan& span);
  bool roomToKeep();
  std::int32_t keepPoints(int n, const std::int16_t* points);
  // The kept calls have outgrown their budget on a screen that fits the
  // frame budget: it is drawn whole from the kept calls and, from now on,
  // as the calls come.
  void drawFromNowOn();
  // Draws the kept calls of `source` into the rows top to top + rows - 1.
  void drawKept(const HeadlessDevice& source, int top, int rows);
  // The kept calls start again from the screen as it is now.
  void startKeeping();
  // Draws the kept calls again into the band of rows from `top`; those of
  // `source` into this device's band of `rows` rows.
  void drawBand(int top) { drawBandFrom(*this, top, bandRows_); }
  void drawBandFrom(const HeadlessDevice& source, int top, int rows);
  // Writes the modern screen drawn at once: bandCount_ bands shared by
  // bandThreads_ threads (with no path, draws them and writes nothing).
  int writeBandsAtOnce(const std::string* path);
  // Writes a modern screen too large for its frame budget: its bands drawn
  // by bandThreads_ threads, bandsHeld_ at most at a time, and written in
  // order (with no path, draws them and writes nothing).
  int writeBandsInTurns(const std::string* path);
  // Devices to draw `count` bands of this one's kept calls.
  std::vector<std::unique_ptr<HeadlessDevice>> bandDevices(int count) const;
  // Runs `draw` as one call of the viewer's.
  template <typename Draw>
  void called(Draw draw) {
    ++depth_;
    draw();
    --depth_;
  }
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
  int bandRows_ = 0;
  int bandThreads_ = 1;
  std::unique_ptr<WorkerThreads> workers_;  // when bands are drawn or chains thinned by threads
  int bandCount_ = 0;  // the bands drawn at once, bandRows_ rows each
  int bandsHeld_ = 1;  // of a screen drawn in bands, the bands held at once
  int driver_ = 0;  // as initgraph was last called, for the bands' devices
  int mode_ = 0;
  int depth_ = 0;
  bool redrawing_ = false;
  std::vector<KeptCall> kept_;
  std::vector<std::int16_t> keptPoints_;
  std::string keptText_;
  std::vector<ColourRamp> keptRamps_;  // each once for its run of spans
  std::vector<std::uint8_t> keptSpans_;  // the runs of spans
  SpanRunWriter spanWriter_;
  bool spanRunOpen_ = false;  // the last kept call is a run that goes on
  bool keptFull_ = false;     // nothing more is kept of this picture
  bool keptInPart_ = false;
  int picturesKeptInPart_ = 0;
  // The bands of a screen drawn as its calls come since they outgrew their
  // budget (0: none), taken up again when the screen is next cleared.
  int setAsideBandRows_ = 0;
  int setAsideBandCount_ = 0;
  int setAsideBandThreads_ = 1;
  DrawingState keptFrom_{};  // the state where the kept calls start
  // Thins the chains kept as kThinLater (by the worker threads) and keeps
  // them as kDrawThinned, before the kept calls are drawn again.
  void thinKeptChains();
  mutable std::vector<PngColour> palette_;  // the screen's, for the PNG writer
  mutable std::vector<std::uint8_t> stretched_;  // the 4:3 rows of an EGA screen
};

}  // namespace zant
