#include "raster/banded_raster.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/memory.h"
#include "platform/png_writer.h"
#include "raster/chain_thinning.h"

namespace zant {

namespace {

// A band's raster: it only draws, so the console's calls do nothing.
class BandScreen final : public BandedRaster {
 public:
  using BandedRaster::BandedRaster;
  int detectAdapter() override { return adapter(); }
  int bioskey(int command) override {
    (void)command;
    return 0;
  }
  void waitForKey() override {}
  void delay(int milliseconds) override { (void)milliseconds; }
  void sound(int hertz) override { (void)hertz; }
  void nosound() override {}
};

}  // namespace

BandedRaster::BandedRaster(AdapterCode adapter, BandOptions options)
    : RasterDevice(adapter), options_(options) {
  if (options_.modern.width > 0) {
    useModernScreen(options_.modern);
    layOutBands();
  }
}

void BandedRaster::layOutBands() {
  const TrueColourRaster* modern = modernScreen();
  bandRows_ = 0;
  bandCount_ = 0;
  bandThreads_ = 1;
  bandsHeld_ = 1;
  const std::size_t rowBytes = static_cast<std::size_t>(modern->width()) * 4;
  const std::size_t budget = std::max(options_.frameBudget, rowBytes);
  if (rowBytes * static_cast<std::size_t>(modern->height()) > budget) {
    // Whole blocks of the supersampling factor in each band; with
    // threads, twice as many bands held at once as there are threads
    // (drawn, or written), the budget shared between them.
    const int factor = modern->factor();
    const int rowsInAll = static_cast<int>(budget / rowBytes);
    const int threads = std::max(1, options_.drawingThreads);
    const int held = std::clamp(threads > 1 ? 2 * threads : 1, 1, std::max(1, rowsInAll / factor));
    bandRows_ = std::max(factor, rowsInAll / held / factor * factor);
    const int bands = (modern->height() + bandRows_ - 1) / bandRows_;
    bandsHeld_ = std::min(held, bands);
    bandThreads_ = std::min(threads, bandsHeld_);
    setModernLiveRows(0);
  } else if (options_.drawingThreads > 1 &&
             std::int64_t{modern->width()} * modern->height() >= kBandsAtOnceFromPixels) {
    // A large screen that fits: drawn when it is written, by several
    // threads at once, each a band of its rows (whole pixel rows each).
    const int factor = modern->factor();
    const int pixelRows = modern->height() / factor;
    // Four bands a thread, taken in turn, so that the threads share the
    // work however it lies in the picture.
    const int threads = std::clamp(options_.drawingThreads, 1, std::max(1, pixelRows));
    const int bands = std::clamp(4 * threads, 1, std::max(1, pixelRows));
    bandRows_ = (pixelRows + bands - 1) / bands * factor;
    bandCount_ = (modern->height() + bandRows_ - 1) / bandRows_;
    bandThreads_ = std::min(threads, bandCount_);
    setModernLiveRows(0);
  } else {
    setModernLiveRows(-1);
  }
  // Threads for the bands (and for thinning what is kept), started now
  // while the file is read.
  if (bandRows_ > 0 && options_.drawingThreads > 1) {
    const int wanted = bandThreads_ > 1 ? bandThreads_ : options_.drawingThreads;
    if (!workers_ || workers_->size() != wanted) workers_ = std::make_unique<WorkerThreads>(wanted);
  }
}

void BandedRaster::resizeScreen(int width, int height) {
  TrueColourRaster* modern = modernScreen();
  if (modern == nullptr || width <= 0 || height <= 0) return;
  if (modern->screen().width == width && modern->screen().height == height) return;
  options_.modern.width = width;
  options_.modern.height = height;
  // No rows held while the frame changes; the layout then says how many.
  setModernLiveRows(0);
  resizeModernScreen(width, height);
  layOutBands();
  modern = modernScreen();
  if (graphicsActive()) modern->setBand(0, bandRows_ > 0 ? 0 : modern->height());
  kept_.clear();
  keptPoints_.clear();
  keptText_.clear();
  keptRamps_.clear();
  startKeeping();
}

int machineDrawingThreads() {
  return std::clamp(processorsToUse(), 1, kMostDrawingThreads);
}

// --- drawing in bands -----------------------------------------------------

bool BandedRaster::roomToKeep() {
  if (keptFull_) return false;
  if (keptBytes() < options_.keptBudget) return true;
  if (bandCount_ > 0) {
    drawFromNowOn();
  } else {
    keptFull_ = true;
    keptInPart_ = true;
  }
  return false;
}

bool BandedRaster::keep(Call call, std::int32_t a0, std::int32_t a1, std::int32_t a2,
                          std::int32_t a3, std::int32_t a4) {
  spanRunOpen_ = false;
  if (!roomToKeep()) return keptFull_;
  kept_.push_back(KeptCall{call, {a0, a1, a2, a3, a4}});
  return true;
}

bool BandedRaster::keepSpan(const KeptSpan& span) {
  // A run goes down the rows (so that a band can stop reading it below its
  // last row): a span above the one before starts a new run.
  if (spanRunOpen_ && !keptFull_ && span.y >= kept_.back().a[3]) {
    KeptCall& run = kept_.back();
    ++run.a[1];
    run.a[2] = std::min(run.a[2], span.y);
    run.a[3] = std::max(run.a[3], span.y);
    const std::size_t before = keptSpans_.size();
    spanWriter_.add(keptSpans_, span);
    // A run that outgrows the budget ends where it stands.
    if (keptSpans_.size() != before && keptBytes() >= options_.keptBudget) spanRunOpen_ = false;
    return true;
  }
  const auto at = static_cast<std::int32_t>(keptSpans_.size());
  if (!keep(Call::kSpans, at, 1, span.y, span.y)) return false;
  if (keptFull_) return true;
  spanWriter_.start(keptSpans_, span);
  spanRunOpen_ = true;
  return true;
}

std::int32_t BandedRaster::keepPoints(int n, const std::int16_t* points) {
  const auto at = static_cast<std::int32_t>(keptPoints_.size());
  if (n > 0 && points != nullptr && !keptFull_) keptPoints_.insert(keptPoints_.end(), points, points + 2 * n);
  return at;
}

std::size_t BandedRaster::keptBytes() const {
  return kept_.size() * sizeof(KeptCall) + keptPoints_.size() * sizeof(std::int16_t) +
         keptText_.size() + keptSpans_.size() + keptRamps_.size() * sizeof(ColourRamp);
}

void BandedRaster::startKeeping() {
  if (setAsideBandRows_ > 0) {
    // Drawn as its calls came since they outgrew their budget: the next
    // picture is kept again.
    bandRows_ = setAsideBandRows_;
    bandCount_ = setAsideBandCount_;
    bandThreads_ = setAsideBandThreads_;
    setAsideBandRows_ = 0;
    if (TrueColourRaster* modern = modernScreen(); modern != nullptr) modern->setBand(0, 0);
  }
  if (bandRows_ == 0) return;
  kept_.clear();
  keptPoints_.clear();
  keptText_.clear();
  keptRamps_.clear();
  keptSpans_.clear();
  spanRunOpen_ = false;
  keptFull_ = false;
  keptInPart_ = false;
  keptFrom_ = drawingState();
}

void BandedRaster::drawFromNowOn() {
  TrueColourRaster* modern = modernScreen();
  if (modern == nullptr) return;
  // The state after the kept calls is the state now, but for the chain of
  // wide lines they leave open, which goes on.
  modern->setBand(0, modern->height());
  restoreDrawingState(keptFrom_);
  drawKept(*this, 0, modern->height());
  setAsideBandRows_ = bandRows_;
  setAsideBandCount_ = bandCount_;
  setAsideBandThreads_ = bandThreads_;
  bandRows_ = 0;
  bandCount_ = 0;
  bandThreads_ = 1;
  kept_ = {};
  keptPoints_ = {};
  keptText_ = {};
  keptRamps_ = {};
  keptSpans_ = {};
  spanRunOpen_ = false;
}

void BandedRaster::initgraph(int driver, int mode) {
  driver_ = driver;
  mode_ = mode;
  called([&] { RasterDevice::initgraph(driver, mode); });
  startKeeping();
}

void BandedRaster::cleardevice() {
  called([&] { RasterDevice::cleardevice(); });
  // What was drawn before is gone: the kept calls start from here.
  if (depth_ == 0 && !redrawing_) startKeeping();
}

void BandedRaster::setviewport(int left, int top, int right, int bottom, int clip) {
  if (keeping()) keep(Call::kViewport, left, top, right, bottom, clip);
  called([&] { RasterDevice::setviewport(left, top, right, bottom, clip); });
}

void BandedRaster::setcolor(int colour) {
  if (keeping()) keep(Call::kColour, colour);
  called([&] { RasterDevice::setcolor(colour); });
}

void BandedRaster::setlinestyle(int style, std::uint16_t pattern, int thickness) {
  if (keeping()) keep(Call::kLineStyle, style, pattern, thickness);
  called([&] { RasterDevice::setlinestyle(style, pattern, thickness); });
}

void BandedRaster::moveto(int x, int y) {
  if (keeping()) keep(Call::kMoveTo, x, y);
  called([&] { RasterDevice::moveto(x, y); });
}

// While calls are kept the live screen holds no rows: a drawing call is
// only kept (a lineto still moves the current position).
void BandedRaster::lineto(int x, int y) {
  if (keeping() && keep(Call::kLineTo, x, y)) {
    called([&] { RasterDevice::moveto(x, y); });
    return;
  }
  called([&] { RasterDevice::lineto(x, y); });
}

void BandedRaster::line(int x1, int y1, int x2, int y2) {
  if (keeping() && keep(Call::kLine, x1, y1, x2, y2)) return;
  called([&] { RasterDevice::line(x1, y1, x2, y2); });
}

void BandedRaster::drawpoly(int n, const std::int16_t* points) {
  if (keeping()) {
    // Thinned once before the bands are drawn (by several threads), not
    // again for every band.
    if (const int tolerance = chainThinning(); tolerance > 0 && points != nullptr && n >= 2) {
      if (keep(Call::kThinLater, keepPoints(n, points), n, tolerance)) return;
    } else if (keep(Call::kDrawPoly, keepPoints(n, points), n)) {
      return;
    }
  }
  called([&] { RasterDevice::drawpoly(n, points); });
}

void BandedRaster::setfillstyle(int pattern, int colour) {
  if (keeping()) keep(Call::kFillStyle, pattern, colour);
  called([&] { RasterDevice::setfillstyle(pattern, colour); });
}

void BandedRaster::fillpoly(int n, const std::int16_t* points) {
  if (keeping() && keep(Call::kFillPoly, keepPoints(n, points), n)) return;
  called([&] { RasterDevice::fillpoly(n, points); });
}

void BandedRaster::bar(int left, int top, int right, int bottom) {
  if (keeping() && keep(Call::kBar, left, top, right, bottom)) return;
  called([&] { RasterDevice::bar(left, top, right, bottom); });
}

void BandedRaster::fillellipse(int x, int y, int xRadius, int yRadius) {
  if (keeping() && keep(Call::kFillEllipse, x, y, xRadius, yRadius)) return;
  called([&] { RasterDevice::fillellipse(x, y, xRadius, yRadius); });
}

void BandedRaster::circle(int x, int y, int radius) {
  if (keeping() && keep(Call::kCircle, x, y, radius)) return;
  called([&] { RasterDevice::circle(x, y, radius); });
}

void BandedRaster::settextjustify(int horizontal, int vertical) {
  if (keeping()) keep(Call::kJustify, horizontal, vertical);
  called([&] { RasterDevice::settextjustify(horizontal, vertical); });
}

// Text is kept and also drawn on the live screen (of no rows), which moves
// the current position past it.
void BandedRaster::outtext(const char* text) {
  if (keeping() && text != nullptr) {
    const auto at = static_cast<std::int32_t>(keptText_.size());
    const std::size_t length = std::strlen(text);
    if (keep(Call::kText, at, static_cast<std::int32_t>(length)) && !keptFull_) {
      keptText_.append(text, length);
    }
  }
  called([&] { RasterDevice::outtext(text); });
}

void BandedRaster::fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) {
  if (keeping()) {
    // A span off the screen's rows, or with no bit set, does nothing at all.
    if (mask == 0 || y < 0 || y >= height() || !graphicsActive()) return;
    if (keepSpan(KeptSpan{y, xl, xr, colour, mask})) return;
  }
  called([&] { RasterDevice::fillSpan(xl, y, xr, colour, mask); });
}

void BandedRaster::fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp) {
  if (keeping()) {
    // A shape's spans share its ramp, kept once.
    const bool known = !keptRamps_.empty() && keptRamps_.back() == ramp;
    const auto index = static_cast<std::int32_t>(keptRamps_.size()) - (known ? 1 : 0);
    if (keep(Call::kRampSpan, xl, y, xr, index)) {
      if (!known && !keptFull_) keptRamps_.push_back(ramp);
      return;
    }
  }
  called([&] { RasterDevice::fillRampSpan(xl, y, xr, ramp); });
}

void BandedRaster::beginRegionMask() {
  if (keeping()) keep(Call::kBeginMask);
  called([&] { RasterDevice::beginRegionMask(); });
}

void BandedRaster::endRegionMask() {
  if (keeping()) keep(Call::kEndMask);
  called([&] { RasterDevice::endRegionMask(); });
}

void BandedRaster::beginMaskedDrawing(bool inside) {
  if (keeping()) keep(Call::kBeginMasked, inside ? 1 : 0);
  called([&] { RasterDevice::beginMaskedDrawing(inside); });
}

void BandedRaster::endMaskedDrawing() {
  if (keeping()) keep(Call::kEndMasked);
  called([&] { RasterDevice::endMaskedDrawing(); });
}

void BandedRaster::beginTranslucent(int alpha) {
  if (keeping()) keep(Call::kBeginTranslucent, alpha);
  called([&] { RasterDevice::beginTranslucent(alpha); });
}

void BandedRaster::endTranslucent() {
  if (keeping()) keep(Call::kEndTranslucent);
  called([&] { RasterDevice::endTranslucent(); });
}

void BandedRaster::setLineEnds(int cap, int join) {
  if (keeping()) keep(Call::kLineEnds, cap, join);
  called([&] { RasterDevice::setLineEnds(cap, join); });
}

void BandedRaster::endLines() {
  if (keeping()) keep(Call::kEndLines);
  called([&] { RasterDevice::endLines(); });
}

void BandedRaster::setTrueBackground(DeviceColour colour) {
  if (keeping()) keep(Call::kTrueBackground, colour);
  called([&] { RasterDevice::setTrueBackground(colour); });
}

void BandedRaster::defineCellColour(int value, DeviceColour colour) {
  if (keeping()) keep(Call::kCellColour, value, colour);
  called([&] { RasterDevice::defineCellColour(value, colour); });
}

void BandedRaster::drawKeptCalls() {
  TrueColourRaster* modern = modernScreen();
  if (modern == nullptr || bandRows_ == 0) return;
  if (bandCount_ > 0) {
    writeBandsAtOnce(nullptr);
    return;
  }
  if (bandThreads_ > 1) {
    writeBandsInTurns(nullptr);
    return;
  }
  thinKeptChains();
  for (int top = 0; top < modern->height(); top += bandRows_) drawBand(top);
  modern->setBand(0, 0);
}

void BandedRaster::thinKeptChains() {
  std::vector<std::size_t> chains;
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (kept_[i].call == Call::kThinLater) chains.push_back(i);
  }
  if (chains.empty()) return;
  std::vector<std::vector<std::int16_t>> thinned(chains.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next++; k < chains.size(); k = next++) {
      const std::int32_t* a = kept_[chains[k]].a;
      thinChain(keptPoints_.data() + a[0], a[1], a[2], thinned[k]);
    }
  };
  if (workers_) {
    workers_->run(work);
  } else {
    work();
  }
  for (std::size_t k = 0; k < chains.size(); ++k) {
    KeptCall& c = kept_[chains[k]];
    const auto n = static_cast<int>(thinned[k].size() / 2);
    const auto at = static_cast<std::int32_t>(keptPoints_.size());
    keptPoints_.insert(keptPoints_.end(), thinned[k].begin(), thinned[k].end());
    c = KeptCall{Call::kDrawThinned, {at, n, 0, 0, 0}};
  }
}

void BandedRaster::drawBandFrom(const BandedRaster& source, int top, int rows) {
  TrueColourRaster* modern = modernScreen();
  if (modern == nullptr) return;
  const DrawingState now = drawingState();
  modern->setBand(top, rows);
  restoreDrawingState(source.keptFrom_);
  drawKept(source, top, rows);
  restoreDrawingState(now);
}

void BandedRaster::drawKept(const BandedRaster& source, int top, int rows) {
  redrawing_ = true;
  const std::vector<std::int16_t>& keptPoints = source.keptPoints_;
  const std::string& keptText = source.keptText_;
  const std::vector<std::uint8_t>& keptSpans = source.keptSpans_;
  for (const KeptCall& c : source.kept_) {
    const std::int32_t* a = c.a;
    switch (c.call) {
      case Call::kViewport: setviewport(a[0], a[1], a[2], a[3], a[4]); break;
      case Call::kColour: setcolor(a[0]); break;
      case Call::kLineStyle: setlinestyle(a[0], static_cast<std::uint16_t>(a[1]), a[2]); break;
      case Call::kMoveTo: moveto(a[0], a[1]); break;
      case Call::kLineTo: lineto(a[0], a[1]); break;
      case Call::kLine: line(a[0], a[1], a[2], a[3]); break;
      case Call::kDrawPoly: drawpoly(a[1], keptPoints.data() + a[0]); break;
      case Call::kThinLater: drawpoly(a[1], keptPoints.data() + a[0]); break;
      case Call::kDrawThinned: drawThinnedPoly(a[1], keptPoints.data() + a[0]); break;
      case Call::kFillStyle: setfillstyle(a[0], a[1]); break;
      case Call::kFillPoly: fillpoly(a[1], keptPoints.data() + a[0]); break;
      case Call::kBar: bar(a[0], a[1], a[2], a[3]); break;
      case Call::kFillEllipse: fillellipse(a[0], a[1], a[2], a[3]); break;
      case Call::kCircle: circle(a[0], a[1], a[2]); break;
      case Call::kJustify: settextjustify(a[0], a[1]); break;
      case Call::kText: {
        const std::string text = keptText.substr(static_cast<std::size_t>(a[0]),
                                                 static_cast<std::size_t>(a[1]));
        outtext(text.c_str());
        break;
      }
      case Call::kRampSpan:
        fillRampSpan(a[0], a[1], a[2], source.keptRamps_[static_cast<std::size_t>(a[3])]);
        break;
      case Call::kSpans: {
        // The first span ends the chain of wide lines, as every span does;
        // the others draw only on the band's rows, so the spans above them
        // are passed over as fast as they repeat, and the run is left at
        // the first below them.
        const bool meets = a[3] >= top && a[2] < top + rows;
        SpanRunReader reader(keptSpans.data() + a[0], keptSpans.size() - static_cast<std::size_t>(a[0]));
        KeptSpan span;
        for (std::int32_t i = 0; i < a[1] && reader.next(&span); ++i) {
          if (i > 0 && span.y >= top + rows) break;
          if (i == 0 || span.y >= top) fillSpan(span.left, span.y, span.right, span.colour, span.mask);
          if (!meets) break;
          if (span.y < top) i += reader.passAbove(top);
        }
        break;
      }
      case Call::kBeginMask: beginRegionMask(); break;
      case Call::kEndMask: endRegionMask(); break;
      case Call::kBeginMasked: beginMaskedDrawing(a[0] != 0); break;
      case Call::kEndMasked: endMaskedDrawing(); break;
      case Call::kBeginTranslucent: beginTranslucent(a[0]); break;
      case Call::kEndTranslucent: endTranslucent(); break;
      case Call::kLineEnds: setLineEnds(a[0], a[1]); break;
      case Call::kEndLines: endLines(); break;
      case Call::kTrueBackground: setTrueBackground(a[0]); break;
      case Call::kCellColour: defineCellColour(a[0], a[1]); break;
    }
  }
  redrawing_ = false;
}

std::vector<std::unique_ptr<BandedRaster>>& BandedRaster::bandDevices(int count) {
  // Each set up as this one was, to draw this one's kept calls into a band;
  // this device's own state is only read meanwhile. Drawing a band starts
  // from the kept calls' own state, so a device that drew a band of the
  // picture before (or of the file before) serves as a new one would.
  std::vector<std::unique_ptr<BandedRaster>>& store =
      options_.bandStore != nullptr ? options_.bandStore->devices : bandStore_;
  const ModernScreen& screen = modernScreen()->screen();
  const auto alike = [&](const BandedRaster& band) {
    const ModernScreen& its = band.modernScreen()->screen();
    return band.driver_ == driver_ && band.mode_ == mode_ && band.adapter() == adapter() &&
           its.width == screen.width && its.height == screen.height && its.trueColour == screen.trueColour &&
           its.smooth == screen.smooth && its.transparent == screen.transparent &&
           its.strokedText == screen.strokedText;
  };
  if (static_cast<int>(store.size()) == count && (count == 0 || alike(*store[0]))) return store;
  store.clear();
  BandOptions bandOptions;
  bandOptions.modern = options_.modern;
  bandOptions.frameBudget = static_cast<std::size_t>(-1);
  for (int k = 0; k < count; ++k) {
    std::unique_ptr<BandedRaster> band = std::make_unique<BandScreen>(adapter(), bandOptions);
    band->setModernLiveRows(0);
    band->initgraph(driver_, mode_);
    store.push_back(std::move(band));
  }
  return store;
}

// The threads take the bands in order as they come free, at most
// bandsHeld_ of them drawn and not yet written (each into a device of its
// own), while one thread writes the rows of each band in turn as soon
// as it is drawn, and gives its device to the band that many after it. The
// writing thread draws a band itself when no other has taken it, so that
// the work ends however many threads there are.
int BandedRaster::writeBandsInTurns(const std::string* path) {
  TrueColourRaster* modern = modernScreen();
  thinKeptChains();
  const int total = (modern->height() + bandRows_ - 1) / bandRows_;
  const int window = bandsHeld_;
  std::vector<std::unique_ptr<BandedRaster>>& devices = bandDevices(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(total), 0);
  int written = 0;   // the bands before it are written: their devices are free
  bool stop = false;  // the writing ended early
  std::atomic<int> next{0};
  const auto drawBand = [&](int k) {
    devices[static_cast<std::size_t>(k % window)]->drawBandFrom(*this, k * bandRows_, bandRows_);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      drawn[static_cast<std::size_t>(k)] = 1;
    }
    changed.notify_all();
  };
  const auto drawBands = [&] {
    for (int k = next++; k < total; k = next++) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || k < written + window; });
        if (stop) return;
      }
      drawBand(k);
    }
  };
  // Band k drawn, by the writing thread itself when it is nobody's yet.
  const auto waitFor = [&](int k) {
    for (;;) {
      int claim = next.load();
      if (claim <= k && next.compare_exchange_strong(claim, claim + 1)) {
        drawBand(claim);
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex);
      if (drawn[static_cast<std::size_t>(k)] != 0) return;
      if (next.load() <= k) continue;
      changed.wait(lock, [&] { return drawn[static_cast<std::size_t>(k)] != 0; });
      return;
    }
  };
  const auto release = [&](int k) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      written = k + 1;
    }
    changed.notify_all();
  };
  int result = kPngOk;
  const auto write = [&] {
    if (path == nullptr) {
      for (int k = 0; k < total; ++k) {
        waitFor(k);
        release(k);
      }
      return;
    }
    const ShownColours shown = shownColours();
    const int factor = modern->factor();
    int current = -1;
    result = writeRowsPng(
        *path, modern->screen().width, modern->screen().height, shown.transparent,
        [&](int y, std::uint8_t* rgba) {
          const int k = y * factor / bandRows_;
          if (k != current) {
            if (current >= 0) release(current);
            waitFor(k);
            current = k;
          }
          devices[static_cast<std::size_t>(k % window)]->modernScreen()->writeRows(y, 1, shown, rgba);
        },
        options_.dpi);
  };
  std::atomic<bool> writerTaken{false};
  const auto job = [&] {
    if (writerTaken.exchange(true)) {
      drawBands();
      return;
    }
    write();
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
  };
  if (workers_) {
    workers_->run(job);
  } else {
    job();
  }
  return result;
}

int BandedRaster::writeBandsAtOnce(const std::string* path) {
  TrueColourRaster* modern = modernScreen();
  thinKeptChains();
  std::vector<std::unique_ptr<BandedRaster>>& bands = bandDevices(bandCount_);
  const ShownColours shown = shownColours();
  const int factor = modern->factor();
  const int width = modern->screen().width;
  const int height = modern->screen().height;
  // An opaque picture is gathered whole (as the writer would gather it),
  // each band's rows by the thread that drew it.
  const bool gather = path != nullptr && !shown.transparent &&
                      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kPngPaletteTryPixels;
  // Kept for the next picture; every byte is written before it is read.
  const std::size_t rgbBytes = gather ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 : 0;
  if (rgbBytes > gatheredBytes_) {
    gathered_.reset();
    gathered_.reset(new std::uint8_t[rgbBytes]);
    gatheredBytes_ = rgbBytes;
    adviseHugePages(gathered_.get(), rgbBytes);
  }
  std::uint8_t* const rgb = gathered_.get();
  {
    std::atomic<int> next{0};
    const auto work = [&] {
      std::vector<std::uint8_t> rgba(gather ? static_cast<std::size_t>(width) * 4 : 0);
      for (int k = next++; k < bandCount_; k = next++) {
        BandedRaster& band = *bands[static_cast<std::size_t>(k)];
        band.drawBandFrom(*this, k * bandRows_, bandRows_);
        if (!gather) continue;
        const int last = std::min(height, (k + 1) * bandRows_ / factor);
        for (int y = k * bandRows_ / factor; y < last; ++y) {
          band.modernScreen()->writeRows(y, 1, shown, rgba.data());
          rgbaToRgb(rgba.data(), width, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
        }
      }
    };
    if (workers_ && keptBytes() >= options_.threadsFromKeptBytes) {
      workers_->run(work);
    } else {
      work();
    }
  }
  if (path == nullptr) return kPngOk;
  if (gather) return writeOpaquePng(*path, rgb, width, height, options_.dpi, &pngScratch_);
  return writeRowsPng(
      *path, modern->screen().width, modern->screen().height, shown.transparent,
      [this, &bands, factor, &shown](int y, std::uint8_t* rgba) {
        const auto k = static_cast<std::size_t>(y * factor / bandRows_);
        bands[k]->modernScreen()->writeRows(y, 1, shown, rgba);
      },
      options_.dpi);
}

int BandedRaster::writeModernScreen(const std::string& path) {
  if (keptInPart_) ++picturesKeptInPart_;
  if (bandCount_ > 0 && modernScreen() != nullptr) return writeBandsAtOnce(&path);
  if (bandThreads_ > 1 && modernScreen() != nullptr) return writeBandsInTurns(&path);
  {
    TrueColourRaster* modern = modernScreen();
    // The modern screen row by row, at its own size (no scale or aspect);
    // in bands, each band drawn again when its first row is due.
    const ShownColours shown = shownColours();
    const int factor = modern->factor();
    const int result = writeRowsPng(
        path, modern->screen().width, modern->screen().height, shown.transparent,
        [this, modern, factor, &shown](int y, std::uint8_t* rgba) {
          const int row = y * factor;
          if (bandRows_ > 0 &&
              (row < modern->bandTop() || row + factor > modern->bandTop() + modern->bandRows())) {
            thinKeptChains();
            drawBand(row / bandRows_ * bandRows_);
          }
          modern->writeRows(y, 1, shown, rgba);
        },
        options_.dpi, &pngScratch_);
    // The live drawing goes on into no rows at all.
    if (bandRows_ > 0) modern->setBand(0, 0);
    return result;
  }
  return kPngOk;
}

}  // namespace zant
