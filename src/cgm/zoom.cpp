#include "cgm/zoom.h"

#include "render/fixed_point.h"

namespace zant {

void resetZoom(ZoomState& zoom, VdcRect extent) {
  zoom = ZoomState{};
  zoom.viewWindow = extent;
  zoom.previousWindow = extent;
}

bool zoomIn(ZoomState& zoom) {
  if (zoom.zoomLevel >= kDeepestZoomLevel) return false;
  const VdcRect& w = zoom.viewWindow;
  const std::int16_t halfWidth = low16((std::int32_t{w.x2} - w.x1) / 2);
  const std::int16_t centreX = low16((std::int32_t{w.x1} + w.x2) / 2);
  const std::int16_t halfHeight = low16((std::int32_t{w.y2} - w.y1) / 2);
  const std::int16_t centreY = low16((std::int32_t{w.y1} + w.y2) / 2);
  const auto size = [](std::int32_t v) { return v < 0 ? -v : v; };
  if (size(halfWidth) < kSmallestHalfWindow || size(halfHeight) < kSmallestHalfWindow) return false;
  zoom.previousWindow = zoom.viewWindow;
  zoom.previousZoomLevel = zoom.zoomLevel;
  zoom.zoomLevel = static_cast<std::int16_t>(zoom.zoomLevel + 1);
  zoom.previousPanStepX = zoom.panStepX;
  zoom.previousPanStepY = zoom.panStepY;
  zoom.panStepX = static_cast<std::int16_t>(halfWidth / 4);
  zoom.panStepY = static_cast<std::int16_t>(halfHeight / 4);
  const std::int16_t quarterWidth = static_cast<std::int16_t>(halfWidth / 2);
  const std::int16_t quarterHeight = static_cast<std::int16_t>(halfHeight / 2);
  zoom.viewWindow = VdcRect{sub16(centreX, quarterWidth), sub16(centreY, quarterHeight),
                            add16(centreX, quarterWidth), add16(centreY, quarterHeight)};
  return true;
}

bool zoomOut(ZoomState& zoom, VdcRect extent) {
  if (zoom.zoomLevel == 1) return false;
  zoom.zoomLevel = zoom.previousZoomLevel;
  zoom.viewWindow = zoom.previousWindow;
  zoom.panStepX = zoom.previousPanStepX;
  zoom.panStepY = zoom.previousPanStepY;
  zoom.previousZoomLevel = 1;
  zoom.previousWindow = extent;
  return true;
}

namespace {

// Moves the edges low and high of one axis by step, leading with `leading`
// (the edge in the direction of the move), unless the new leading edge
// passes the extent's edge `limit`. forward: the move goes towards larger
// values when the step is positive.
bool shiftAxis(std::int16_t& leading, std::int16_t& trailing, std::int32_t step,
               std::int16_t limit, bool forward) {
  const std::int32_t edge = forward ? std::int32_t{leading} + step : std::int32_t{leading} - step;
  // Beyond the extent in the direction of the move; reaching it is allowed.
  const bool towardsLarger = forward == (step > 0);
  if (step != 0 && (towardsLarger ? edge > limit : edge < limit)) return false;
  leading = low16(edge);
  trailing = forward ? add16(trailing, step) : sub16(trailing, step);
  return true;
}

}  // namespace

bool pan(ZoomState& zoom, PanMove move, VdcRect extent) {
  if (zoom.zoomLevel == 1) return false;
  VdcRect& w = zoom.viewWindow;
  switch (move) {
    case PanMove::kUp:
      return shiftAxis(w.y2, w.y1, zoom.panStepY, extent.y2, true);
    case PanMove::kDown:
      return shiftAxis(w.y1, w.y2, zoom.panStepY, extent.y1, false);
    case PanMove::kLeft:
      return shiftAxis(w.x1, w.x2, zoom.panStepX, extent.x1, false);
    case PanMove::kRight:
      return shiftAxis(w.x2, w.x1, zoom.panStepX, extent.x2, true);
  }
  return false;
}

namespace {

// The shift of the edges lo and hi of one axis by d, kept so that both stay
// within the extent's edges limitLo and limitHi (of either orientation).
std::int32_t keptShift(std::int16_t lo, std::int16_t hi, std::int16_t limitLo, std::int16_t limitHi,
                       std::int32_t d) {
  const std::int32_t a = std::int32_t{limitLo} - lo;
  const std::int32_t b = std::int32_t{limitHi} - hi;
  const std::int32_t least = a < b ? a : b;
  const std::int32_t most = a < b ? b : a;
  if (least > 0 || most < 0) return 0;  // the window is not inside the extent
  return d < least ? least : (d > most ? most : d);
}

}  // namespace

bool moveView(ZoomState& zoom, VdcRect extent, std::int32_t dx, std::int32_t dy) {
  if (zoom.zoomLevel == 1) return false;
  VdcRect& w = zoom.viewWindow;
  const std::int32_t sx = keptShift(w.x1, w.x2, extent.x1, extent.x2, dx);
  const std::int32_t sy = keptShift(w.y1, w.y2, extent.y1, extent.y2, dy);
  if (sx == 0 && sy == 0) return false;
  w = VdcRect{low16(w.x1 + sx), low16(w.y1 + sy), low16(w.x2 + sx), low16(w.y2 + sy)};
  return true;
}

bool zoomInAbout(ZoomState& zoom, VdcRect extent, std::int32_t px, std::int32_t py) {
  const VdcRect before = zoom.viewWindow;
  if (!zoomIn(zoom)) return false;
  // The point was (p - c) from the old centre; at twice the scale it stays
  // put when the new centre is half way from c to p.
  const std::int32_t cx = (std::int32_t{before.x1} + before.x2) / 2;
  const std::int32_t cy = (std::int32_t{before.y1} + before.y2) / 2;
  const std::int16_t level = zoom.zoomLevel;
  zoom.zoomLevel = 2;  // moveView refuses only the whole picture
  moveView(zoom, extent, (px - cx) / 2, (py - cy) / 2);
  zoom.zoomLevel = level;
  return true;
}

}  // namespace zant
