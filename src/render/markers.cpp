#include "render/markers.h"

#include <algorithm>

#include "render/line_style.h"
#include "render/surface_points.h"

namespace zant {
namespace {

std::int16_t halfSize(Fixed16 scale, std::int16_t size) {
  // In 64 bits: a large marker in a strongly zoomed window overflows 32.
  const std::int64_t half = (std::int64_t{scale} * size) / 2 + kFixedHalf;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(half >> kFixedFractionBits, 0, 32767));
}

// The half sizes of a marker of fineSize / 256 VDC units, rounded.
DeviceSize fineHalfSize(const DeviceMapping& mapping, std::int32_t fineSize) {
  const auto half = [fineSize](Fixed16 scale) {
    const std::int64_t h = (std::int64_t{scale} * fineSize / 512 + kFixedHalf) >> kFixedFractionBits;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(h, 0, 32767));
  };
  return {half(mapping.sizeScaleX), half(mapping.sizeScaleY)};
}

}  // namespace

DeviceSize markerHalfSize(const DeviceMapping& mapping, std::int16_t size) {
  return {halfSize(mapping.sizeScaleX, size), halfSize(mapping.sizeScaleY, size)};
}

void drawPolymarker(Surface& surface, const DeviceMapping& mapping, const MarkerStyle& marker,
                    DeviceColour colour, int n, std::int16_t* points) {
  if (n < 1 || points == nullptr) return;
  mapPoints(mapping, n, points);
  // One pixel (and the bar three) on the 640-wide screen, in proportion on
  // a larger one.
  const ScreenMetrics& screen = mapping.screen;
  const DeviceSize half = screen.modern ? fineHalfSize(mapping, marker.fineSize)
                                        : markerHalfSize(mapping, marker.size);
  // A modern screen strokes a small marker thinner, down to one pixel of
  // the picture, so that its strokes stay a sixth of it at most and its
  // shape shows.
  std::int16_t stroke = screen.thinWidth;
  if (screen.modern) {
    const int side = 2 * std::max(half.x, half.y);
    stroke = static_cast<std::int16_t>(std::clamp<int>(side / 6, screen.minWidth, screen.thinWidth));
  }
  MarkerShape shape;
  shape.type = marker.type;
  shape.halfWidth = half.x;
  shape.halfHeight = half.y;
  shape.stroke = StrokeStyle{colour, stroke, kCapButt, kJoinMitre, kSolidPattern, -1};
  shape.barWidth = screen.thickWidth;
  SurfacePoints centres(n);
  if (!centres.valid()) return;
  toSurface(mapping, n, points, centres.data());
  surface.drawMarkers(centres.span(), shape);
}

}  // namespace zant
