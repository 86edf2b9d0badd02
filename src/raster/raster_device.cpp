// RasterDevice's core: construction and the adapter names, starting and
// stopping graphics, the viewport, the colour and line-style state, the
// current position, and the clip rectangle every drawing call works in.
// Lines, fills and text are drawn in raster_lines.cpp, raster_fills.cpp and
// raster_text.cpp; the palette and what the screen shows live in
// raster_palette.cpp.
#include "raster/raster_device.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "raster/raster_internal.h"

namespace zant {

using raster::as16;

// Holds the state the drawing calls work from and resets, saves and restores it. A successful
// initgraph sets the size and the default styles and turns active_ on; while active_ is off,
// drawingClip hands out an empty rectangle. Pixels live in one of two places: in modern_ when it
// is set, otherwise in frame_ with one byte per pixel, so the methods that touch pixels branch on
// modern_. Protection regions take two passes: beginRegionMask and endRegionMask record a mask,
// then beginMaskedDrawing and endMaskedDrawing confine a primitive to one side of it.
bool parseAdapterName(std::string_view name, AdapterCode* adapter) {
  struct Named {
    std::string_view name;
    AdapterCode code;
  };
  constexpr Named kNames[] = {{"vga", kAdapterVgaColour},
                              {"ega", kAdapterEga},
                              {"vga-mono", kAdapterVgaMono},
                              {"none", kAdapterNone}};
  for (const Named& entry : kNames) {
    // Equal lengths are needed before the loop below may index entry.name with name's positions.
    if (entry.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      const char c = name[i];
      // Only the caller's letters are lowered, so the entries of kNames must stay in lower case:
      // "VGA-Mono" matches "vga-mono".
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == entry.name[i];
    }
    if (same) {
      *adapter = entry.code;
      return true;
    }
  }
  return false;
}

RasterDevice::RasterDevice(AdapterCode adapter) : adapter_(adapter) { resetPalette(); }

RasterDevice::~RasterDevice() = default;

// width_, height_ and the frame are left alone here; initgraph takes up the new screen's size.
void RasterDevice::useModernScreen(const ModernScreen& screen) {
  if (screen.width <= 0 || screen.height <= 0) {
    modern_.reset();
    return;
  }
  modern_.emplace(screen);
}

void RasterDevice::resizeModernScreen(int width, int height) {
  if (!modern_ || width <= 0 || height <= 0) return;
  ModernScreen screen = modern_->screen();
  if (screen.width == width && screen.height == height) return;
  screen.width = width;
  screen.height = height;
  // The emplace below destroys the old raster, so its line ends and background have to be read
  // first and handed to the new one.
  const int cap = modern_->cap();
  const int join = modern_->join();
  const DeviceColour background = modern_->trueBackground();
  modern_.emplace(screen);
  modern_->setLineEnds(cap, join);
  modern_->setTrueBackground(background);
  // With graphics off, the new size waits in modern_ until initgraph copies it.
  if (!active_) return;
  width_ = modern_->width();
  height_ = modern_->height();
  modern_->setBand(0, modernLiveRows_ < 0 ? height_ : modernLiveRows_);
  chainGoesOn_ = false;
  viewLeft_ = 0;
  viewTop_ = 0;
  viewRight_ = width_ - 1;
  viewBottom_ = height_ - 1;
  clipsAll_ = false;
  currentX_ = 0;
  currentY_ = 0;
  screenChanged();
}

ScreenMetrics RasterDevice::screenMetrics() const {
  return modern_ ? modern_->metrics() : kProfileScreen;
}

void RasterDevice::setLineEnds(int cap, int join) {
  if (!modern_) return;
  // The pending chain ends first, so that it is finished with the line ends it was drawn with.
  endChain();
  modern_->setLineEnds(cap, join);
}

void RasterDevice::setTrueBackground(DeviceColour colour) {
  if (modern_ && isTrueColour(colour)) modern_->setTrueBackground(colour);
}

void RasterDevice::defineCellColour(int value, DeviceColour colour) {
  // Values 0 to 15 stay plain device colours, and modernValue reads a stored 0 as no definition.
  if (value >= 16 && value < 255 && isTrueColour(colour)) cellColours_[value] = colour;
}

void RasterDevice::endLines() {
  if (modern_) endChain();
}

void RasterDevice::endChain() {
  chainGoesOn_ = false;
  // The chain is finished under the clip in force at this moment, not the one its segments were
  // drawn with.
  if (modern_) modern_->endChain(modernClip(drawingClip()));
}

RasterDevice::DrawingState RasterDevice::drawingState() const {
  DrawingState state;
  state.viewLeft = viewLeft_;
  state.viewTop = viewTop_;
  state.viewRight = viewRight_;
  state.viewBottom = viewBottom_;
  state.clip = clip_;
  state.clipsAll = clipsAll_;
  state.colour = colour_;
  state.fillPattern = fillPattern_;
  state.fillColour = fillColour_;
  state.pattern = pattern_;
  state.lineStyle = lineStyle_;
  state.thickness = thickness_;
  state.currentX = currentX_;
  state.currentY = currentY_;
  state.textHorizontal = textHorizontal_;
  state.textVertical = textVertical_;
  state.chainGoesOn = chainGoesOn_;
  std::copy(std::begin(cellColours_), std::end(cellColours_), std::begin(state.cellColours));
  state.buildingMask = buildingMask_;
  state.maskedDrawing = maskedDrawing_;
  // On the 16-colour screen the line ends and background keep the defaults of DrawingState.
  if (modern_) {
    state.cap = modern_->cap();
    state.join = modern_->join();
    state.trueBackground = modern_->trueBackground();
  }
  return state;
}

// Pixels, palette and mask contents are not part of the state; buildingMask_ and maskedDrawing_
// come back as flags only.
void RasterDevice::restoreDrawingState(const DrawingState& state) {
  viewLeft_ = state.viewLeft;
  viewTop_ = state.viewTop;
  viewRight_ = state.viewRight;
  viewBottom_ = state.viewBottom;
  clip_ = state.clip;
  clipsAll_ = state.clipsAll;
  colour_ = state.colour;
  fillPattern_ = state.fillPattern;
  fillColour_ = state.fillColour;
  pattern_ = state.pattern;
  lineStyle_ = state.lineStyle;
  thickness_ = state.thickness;
  currentX_ = state.currentX;
  currentY_ = state.currentY;
  textHorizontal_ = state.textHorizontal;
  textVertical_ = state.textVertical;
  chainGoesOn_ = state.chainGoesOn;
  std::copy(std::begin(state.cellColours), std::end(state.cellColours), std::begin(cellColours_));
  buildingMask_ = state.buildingMask;
  maskedDrawing_ = state.maskedDrawing;
  if (modern_) {
    // This goes straight to the raster, because the device's own setLineEnds would call endChain
    // and clear the chainGoesOn_ just restored.
    modern_->setLineEnds(state.cap, state.join);
    modern_->setTrueBackground(state.trueBackground);
  }
}

// --- graphics library -----------------------------------------------------

void RasterDevice::initgraph(int driver, int mode) {
  int height = 0;
  int result = kGrOk;
  const bool vga = adapter_ == kAdapterVgaColour || adapter_ == kAdapterVgaMono;
  if (driver == kDriverVga) {
    if (!vga) {
      result = kGrNotDetected;
    } else if (mode != kModeVgaHigh) {
      result = kGrInvalidMode;
    } else {
      height = 480;
    }
  } else if (driver == kDriverEga) {
    // A VGA adapter also accepts the EGA driver and then gets 350 rows, while an EGA adapter
    // asking for the VGA driver fails above.
    if (!vga && adapter_ != kAdapterEga) {
      result = kGrNotDetected;
    } else if (mode != kModeEgaHigh) {
      result = kGrInvalidMode;
    } else {
      height = 350;
    }
  } else {
    result = kGrNotDetected;
  }
  graphResult_ = result;
  // A failed start also switches off graphics that were running, but keeps the old size and frame.
  if (result != kGrOk) {
    active_ = false;
    return;
  }

  // Setting the mode clears the screen and reloads the palette hardware.
  active_ = true;
  // Driver and mode are checked for the modern screen too, though its own size replaces the mode's
  // height.
  if (modern_) {
    width_ = modern_->width();
    height_ = modern_->height();
    frame_.clear();
    // A negative modernLiveRows_ keeps all rows in memory; 0 or more limits the band to that many
    // from row 0.
    modern_->setBand(0, modernLiveRows_ < 0 ? height_ : modernLiveRows_);
    chainGoesOn_ = false;
  } else {
    width_ = 640;
    height_ = height;
    frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  viewLeft_ = 0;
  viewTop_ = 0;
  viewRight_ = width_ - 1;
  viewBottom_ = height_ - 1;
  clip_ = true;
  clipsAll_ = false;
  colour_ = getmaxcolor();
  fillPattern_ = 1;
  fillColour_ = getmaxcolor();
  lineStyle_ = kSolidLine;
  pattern_ = 0xFFFF;
  thickness_ = kNormWidth;
  currentX_ = 0;
  currentY_ = 0;
  textHorizontal_ = 0;
  textVertical_ = 2;
  resetPalette();
  screenChanged();
}

// Reading the result resets it, so a second call in a row returns kGrOk.
int RasterDevice::graphresult() {
  const int result = graphResult_;
  graphResult_ = kGrOk;
  return result;
}

void RasterDevice::closegraph() { active_ = false; }

void RasterDevice::abandonGraphics(int result) {
  active_ = false;
  graphResult_ = result;
}

void RasterDevice::cleardevice() {
  if (!active_) return;
  // The chain is dropped without endChain, since its remaining caps would be wiped by the clear
  // anyway.
  chainGoesOn_ = false;
  if (modern_) {
    modern_->clear();
  } else {
    std::fill(frame_.begin(), frame_.end(), std::uint8_t{0});
  }
  currentX_ = 0;
  currentY_ = 0;
  screenChanged();
}

void RasterDevice::setviewport(int left, int top, int right, int bottom, int clip) {
  const std::int64_t l = as16(left);
  const std::int64_t t = as16(top);
  const std::int64_t r = as16(right);
  const std::int64_t b = as16(bottom);
  // A refused call changes nothing but graphResult_. Before the first initgraph width_ is 0, so
  // every rectangle is refused.
  if (l < 0 || t < 0 || r >= width_ || b >= height_ || l > r || t > b) {
    graphResult_ = kGrError;
    return;
  }
  viewLeft_ = static_cast<int>(l);
  viewTop_ = static_cast<int>(t);
  viewRight_ = static_cast<int>(r);
  viewBottom_ = static_cast<int>(b);
  clip_ = clip != 0;
  clipsAll_ = false;
  currentX_ = 0;
  currentY_ = 0;
}

void RasterDevice::getaspectratio(int* xasp, int* yasp) const {
  // Only the 16-colour screen with 350 rows has non-square pixels; a modern screen that happens to
  // be 350 high reports 10000 to 10000.
  const bool ega = height_ == 350 && !modern_;
  if (xasp != nullptr) *xasp = ega ? 7750 : 10000;
  if (yasp != nullptr) *yasp = 10000;
}

void RasterDevice::setcolor(int colour) {
  // Colours of their own are kept whole on the modern screen.
  colour_ = modern_ ? static_cast<int>(modernValue(colour)) : colour & 15;
}

void RasterDevice::setlinestyle(int style, std::uint16_t pattern, int thickness) {
  if (style == kSolidLine) {
    pattern_ = 0xFFFF;
  } else if (style == kUserBitLine) {
    pattern_ = pattern;
  } else {
    return;  // the predefined dotted and dashed styles are not used
  }
  lineStyle_ = style;
  if (modern_) {
    // Any width on the modern screen.
    thickness_ = thickness < kNormWidth ? kNormWidth : (thickness > 32767 ? 32767 : thickness);
  } else {
    // Two widths exist here: anything other than kThickWidth becomes kNormWidth.
    thickness_ = thickness == kThickWidth ? kThickWidth : kNormWidth;
  }
}

void RasterDevice::moveto(int x, int y) {
  const auto toX = static_cast<std::int16_t>(x);
  const auto toY = static_cast<std::int16_t>(y);
  // Moving elsewhere ends the chain of wide lines.
  if (modern_ && (toX != currentX_ || toY != currentY_)) endChain();
  currentX_ = toX;
  currentY_ = toY;
}

// --- protection regions ---------------------------------------------------

namespace {
// No device colour: what a region's drawing did not touch.
constexpr std::uint8_t kUntouched = 0xFF;
}  // namespace

void RasterDevice::beginRegionMask() {
  // Both passes share keptFrame_, so neither may start while the other is open; a nested begin is
  // ignored.
  if (buildingMask_ || maskedDrawing_) return;
  if (modern_) {
    endChain();
    modern_->beginRegionMask();
    // The flag follows the raster's own answer, so if it did not start a mask, endRegionMask does
    // nothing.
    buildingMask_ = modern_->buildingMask();
    return;
  }
  keptFrame_ = frame_;
  // Device colours are 0 to 15, so any pixel still holding kUntouched afterwards was not drawn by
  // the region.
  std::fill(frame_.begin(), frame_.end(), kUntouched);
  buildingMask_ = true;
}

void RasterDevice::endRegionMask() {
  if (!buildingMask_) return;
  if (modern_) {
    endChain();
    modern_->endRegionMask();
    buildingMask_ = false;
    return;
  }
  // The mask is the frame as the region's drawing left it: kUntouched
  // where the region is not. The frame before comes back.
  regionMask_.swap(frame_);
  frame_.swap(keptFrame_);
  buildingMask_ = false;
}

void RasterDevice::beginMaskedDrawing(bool inside) {
  if (buildingMask_ || maskedDrawing_) return;
  if (modern_) {
    endChain();
    modern_->beginMaskedDrawing(inside);
    maskedDrawing_ = true;
    return;
  }
  // The primitive is drawn unrestricted over the frame; endMaskedDrawing later puts back the
  // pixels on the wrong side from this copy.
  keptFrame_ = frame_;
  maskInside_ = inside;
  maskedDrawing_ = true;
}

void RasterDevice::endMaskedDrawing() {
  if (!maskedDrawing_) return;
  maskedDrawing_ = false;
  if (modern_) {
    endChain();
    modern_->endMaskedDrawing();
    screenChanged();
    return;
  }
  // A frame of another size (the mode changed meanwhile) keeps what was drawn.
  if (keptFrame_.size() != frame_.size()) return;
  // Without a mask of the frame's size no pixel counts as in the region: drawing inside is then
  // undone entirely, and drawing outside is kept entirely.
  const bool sized = regionMask_.size() == frame_.size();
  // Only the rows the primitive changed can need a pixel put back.
  const std::size_t row = frameRowLength();
  for (std::size_t at = 0; at < frame_.size(); at += row) {
    if (std::memcmp(frame_.data() + at, keptFrame_.data() + at, row) == 0) continue;
    for (std::size_t i = at; i < at + row; ++i) {
      const bool inRegion = sized && regionMask_[i] != kUntouched;
      // With maskInside_ true, a pixel whose mask is kUntouched gives false != true and gets its
      // old value back; a pixel in the region keeps the new one.
      if (inRegion != maskInside_) frame_[i] = keptFrame_[i];
    }
  }
  screenChanged();
}

std::size_t RasterDevice::frameRowLength() const {
  const auto w = static_cast<std::size_t>(width_);
  // The result divides the frame size exactly, so the row loop in endMaskedDrawing stays in
  // bounds, and it is at least 1, so that loop advances.
  return w > 0 && frame_.size() % w == 0 ? w : std::max<std::size_t>(frame_.size(), 1);
}

// --- the drawing clip -----------------------------------------------------

RasterDevice::Rect RasterDevice::drawingClip() const {
  // Right and bottom of -1 make the rectangle empty. clipsAll_ is tested before clip_, so an empty
  // clip wins over the viewport.
  if (!active_ || clipsAll_) return {0, 0, -1, -1};
  if (clip_) return {viewLeft_, viewTop_, viewRight_, viewBottom_};
  // With clipping off, drawing may leave the viewport but still stops at the screen's edges.
  return {0, 0, width_ - 1, height_ - 1};
}

}  // namespace zant
