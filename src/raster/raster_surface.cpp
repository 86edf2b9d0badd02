// The raster as a drawing surface: the clip, paths and text strokes, drawn
// with the raster's line drawer (raster_lines.cpp). Areas are filled in
// raster_area_fill.cpp, cells drawn in raster_cells.cpp, markers in
// raster_markers.cpp.
//
// Surface points are absolute; the drawing calls beneath take positions
// relative to the viewport, which setClip makes the clip rectangle, so a
// point's whole pixel less the viewport's corner is the position they have
// always been given.
#include <algorithm>

#include "raster/raster_device.h"

namespace zant {

void RasterDevice::setClip(const SurfaceRect& clip) {
  // Within the surface; an empty rectangle clips everything away.
  const SurfaceRect r{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width_ - 1),
                      std::min(clip.bottom, height_ - 1)};
  if (r.left > r.right || r.top > r.bottom) {
    clipsAll_ = true;
    return;
  }
  setviewport(r.left, r.top, r.right, r.bottom, 1);
}

void RasterDevice::useStroke(const StrokeStyle& stroke) {
  if (modern_ && (stroke.cap != modern_->cap() || stroke.join != modern_->join())) {
    setLineEnds(stroke.cap, stroke.join);
  }
  const int thickness = modern_ ? std::clamp(stroke.width, kNormWidth, 32767)
                                : (stroke.width == kThickWidth ? kThickWidth : kNormWidth);
  if (lineStyle_ != kUserBitLine || pattern_ != stroke.pattern || thickness_ != thickness) {
    setlinestyle(kUserBitLine, stroke.pattern, stroke.width);
  }
  const int colour = modern_ ? static_cast<int>(modernValue(stroke.colour)) : stroke.colour & 15;
  if (colour_ != colour) setcolor(stroke.colour);
}

void RasterDevice::moveIfElsewhere(int x, int y) {
  if (static_cast<std::int16_t>(x) != currentX_ || static_cast<std::int16_t>(y) != currentY_) moveto(x, y);
}

const std::int16_t* RasterDevice::relativePoints(std::span<const SurfacePoint> points) {
  scratch_.resize(2 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    scratch_[2 * i] = static_cast<std::int16_t>(relativeX(points[i]));
    scratch_[2 * i + 1] = static_cast<std::int16_t>(relativeY(points[i]));
  }
  return scratch_.data();
}

void RasterDevice::strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) {
  if (points.empty()) return;
  useStroke(stroke);
  const auto n = static_cast<int>(points.size());
  if (link == PathLink::kAlone) {
    if (n < 2) return;
    drawpoly(n, relativePoints(points));
    if (stroke.gapColour >= 0) {
      setcolor(stroke.gapColour);
      setlinestyle(kUserBitLine, static_cast<std::uint16_t>(~stroke.pattern), stroke.width);
      drawpoly(n, relativePoints(points));
      setcolor(stroke.colour);
    }
    return;
  }
  int x0 = relativeX(points[0]);
  int y0 = relativeY(points[0]);
  moveIfElsewhere(x0, y0);
  for (int i = 1; i < n; ++i) {
    const int x1 = relativeX(points[static_cast<std::size_t>(i)]);
    const int y1 = relativeY(points[static_cast<std::size_t>(i)]);
    lineto(x1, y1);
    if (stroke.gapColour >= 0) {
      // The segment's gaps in their colour, so that no background shows.
      setcolor(stroke.gapColour);
      setlinestyle(kUserBitLine, static_cast<std::uint16_t>(~stroke.pattern), stroke.width);
      moveto(x0, y0);
      lineto(x1, y1);
      setcolor(stroke.colour);
    }
    x0 = x1;
    y0 = y1;
  }
}

void RasterDevice::drawText(const TextStrokes& text) {
  // A run's strokes as a pen draws them: each polyline from a move to its
  // first point, one that starts where the last ended going on from it.
  endLines();
  useStroke(text.stroke);
  std::size_t at = 0;
  for (const std::int32_t count : text.strokes.counts) {
    if (count <= 0 || at + static_cast<std::size_t>(count) > text.strokes.points.size()) break;
    const SurfacePoint* p = text.strokes.points.data() + at;
    moveIfElsewhere(relativeX(p[0]), relativeY(p[0]));
    for (std::int32_t i = 1; i < count; ++i) lineto(relativeX(p[i]), relativeY(p[i]));
    at += static_cast<std::size_t>(count);
  }
}

}  // namespace zant
