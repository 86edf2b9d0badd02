// The raster device that keeps the drawing calls of a large modern screen
// and draws them again band by band, or by several threads at once, when
// the screen is written: the call recorder, the bands and the threads.
//
// A modern screen whose frame would take more than the frame budget is
// drawn in bands: the calls are kept (up to the kept budget) and drawn
// again for each band of rows as the rows are written; one that fits but
// is large is drawn by the drawing threads, each a band of its rows, when
// it is written. Other screens are drawn as the calls come.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "platform/worker_threads.h"
#include "raster/raster_device.h"
#include "raster/span_runs.h"

namespace zant {

struct BandStore;

// The most the drawing calls kept for a modern screen drawn when it is
// written (in bands, or by threads at once) may take for one picture. Past
// it, a screen that fits the frame budget whole is drawn from then on as the
// calls come; a screen drawn in bands keeps nothing more, and the picture
// is drawn only as far as its calls were kept (keptInPart).
inline constexpr std::size_t kKeptDrawingBudget = std::size_t{128} << 20;
// A picture whose kept drawing takes fewer bytes is drawn by one thread:
// waking the others would cost more than its drawing.
inline constexpr std::size_t kThreadsFromKeptBytes = std::size_t{64} << 10;

// The threads zant-export draws a large modern screen with: those of the
// processors the run may use, at most kMostDrawingThreads.
inline constexpr int kMostDrawingThreads = 16;
// Screens of fewer drawing pixels are not worth the threads.
inline constexpr std::int64_t kBandsAtOnceFromPixels = std::int64_t{1} << 20;
int machineDrawingThreads();

// What the bands are laid out by.
struct BandOptions {
  // A modern screen (width above 0) instead of the 16-colour one.
  ModernScreen modern{};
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
  // The resolution written into each picture (pixels per inch; 0: none).
  int dpi = 0;
  // Where the bands' devices are kept for the next file of a run (null:
  // by the raster itself, for its own pictures).
  BandStore* bandStore = nullptr;
};

class BandedRaster : public RasterDevice {
 public:
  BandedRaster(AdapterCode adapter, BandOptions options);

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

 protected:
  // Writes the modern screen to `path` as a PNG (its own size); a banded
  // screen is drawn again, one band at a time, as its rows are written.
  int writeModernScreen(const std::string& path);

 private:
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
  void drawKept(const BandedRaster& source, int top, int rows);
  // The kept calls start again from the screen as it is now.
  void startKeeping();
  // Draws the kept calls again into the band of rows from `top`; those of
  // `source` into this device's band of `rows` rows.
  void drawBand(int top) { drawBandFrom(*this, top, bandRows_); }
  void drawBandFrom(const BandedRaster& source, int top, int rows);
  // Writes the modern screen drawn at once: bandCount_ bands shared by
  // bandThreads_ threads (with no path, draws them and writes nothing).
  int writeBandsAtOnce(const std::string* path);
  // Writes a modern screen too large for its frame budget: its bands drawn
  // by bandThreads_ threads, bandsHeld_ at most at a time, and written in
  // order (with no path, draws them and writes nothing).
  int writeBandsInTurns(const std::string* path);
  // Devices to draw `count` bands of this one's kept calls: those of the
  // picture before when they fit, so that their frames are not asked of
  // the system (and faulted in) again for every picture.
  std::vector<std::unique_ptr<BandedRaster>>& bandDevices(int count);

  // Runs `draw` as one call of the viewer's.
  template <typename Draw>
  void called(Draw draw) {
    ++depth_;
    draw();
    --depth_;
  }

  BandOptions options_;
  int bandRows_ = 0;
  int bandThreads_ = 1;
  std::unique_ptr<WorkerThreads> workers_;  // when bands are drawn or chains thinned by threads
  int bandCount_ = 0;  // the bands drawn at once, bandRows_ rows each
  int bandsHeld_ = 1;  // of a screen drawn in bands, the bands held at once
  std::vector<std::unique_ptr<BandedRaster>> bandStore_;  // the bands' devices, kept between pictures
  std::unique_ptr<std::uint8_t[]> gathered_;  // an opaque picture's RGB rows, gathered to be written
  std::size_t gatheredBytes_ = 0;
  PngScratch pngScratch_;  // the PNG writer's blocks, kept between pictures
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
};

// The devices that draw a modern screen's bands, kept by a run for the
// pictures of its next file (used by one raster at a time).
struct BandStore {
  std::vector<std::unique_ptr<BandedRaster>> devices;
};

}  // namespace zant
