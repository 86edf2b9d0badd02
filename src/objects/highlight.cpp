/*
 * Draws outlines over a picture already on the surface, using the extents and shapes kept for its
 * objects. highlightStyleFor suits colour and width to the surface; drawHighlights then strokes
 * either one rectangle round an object's extent or the shapes of the object and its descendants.
 * Positions are in 1/16 pixels, while widths and margins are in drawing pixels.
 */
#include "objects/highlight.h"

#include <algorithm>
#include <vector>

namespace zant {
namespace {

SurfacePoint at(std::int64_t x, std::int64_t y) {
  // Limits the value before narrowing it; half the 32-bit range means the difference of two such
  // coordinates still fits in 32 bits.
  const auto fit = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return {fit(x), fit(y)};
}

void strokeClosed(Surface& surface, std::vector<SurfacePoint> points, const StrokeStyle& stroke) {
  if (points.size() < 2) return;
  // `points` is taken by value, so the closing point is added to a private copy.
  points.push_back(points.front());
  surface.strokePath(points, stroke, PathLink::kAlone);
  surface.endPath();
}

}  // namespace

HighlightStyle highlightStyleFor(const Surface& surface) {
  HighlightStyle style;
  const ScreenMetrics m = surface.metrics();
  style.colour = m.trueColour ? trueColour(255, 0, 0) : 12;
  if (m.modern && m.scale > kScaleOne) {
    // Adding half a unit rounds to the nearest pixel; twice the normal scale gives a width of 6.
    const std::int64_t scaled = (std::int64_t{3} * m.scale + kScaleOne / 2) / kScaleOne;
    style.width = static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 3, 64));
    style.margin = style.width;
  }
  return style;
}

void drawHighlights(Surface& surface, const PictureObjects& objects, std::span<const std::int32_t> indices,
                    const HighlightStyle& style) {
  const int width = surface.surfaceWidth();
  const int height = surface.surfaceHeight();
  if (width <= 0 || height <= 0) return;
  surface.setClip({0, 0, width - 1, height - 1});
  StrokeStyle stroke;
  stroke.colour = style.colour;
  stroke.width = std::max(style.width, 1);
  stroke.join = kJoinMitre;
  for (std::int32_t index : indices) {
    // The sign is tested first, since a negative index would turn into a huge one when cast.
    if (index < 0 || static_cast<std::size_t>(index) >= objects.objects.size()) continue;
    const PictureObject& o = objects.objects[static_cast<std::size_t>(index)];
    if (o.extent.empty) continue;
    if (style.outline == HighlightOutline::kExtent) {
      const std::int64_t m = std::int64_t{style.margin} * kSubpixel;
      const ShapeBounds& e = o.extent;
      strokeClosed(surface,
                   {at(e.left - m, e.top - m), at(e.right + m, e.top - m), at(e.right + m, e.bottom + m),
                    at(e.left - m, e.bottom + m)},
                   stroke);
      continue;
    }
    // Its own shapes and its descendants', each outlined.
    std::vector<std::int32_t> pending{index};
    // `pending` grows while it is walked, so it is read by position; iterators would be
    // invalidated by the insert below.
    for (std::size_t k = 0; k < pending.size(); ++k) {
      const PictureObject& p = objects.objects[static_cast<std::size_t>(pending[k])];
      for (const ObjectShape& s : p.shapes) {
        std::size_t start = 0;
        for (std::int32_t count : s.counts) {
          // A count that is not positive or runs past the points ends this shape, because the
          // start of the next ring would be unknown.
          if (count <= 0 || start + static_cast<std::size_t>(count) > s.points.size()) break;
          std::vector<SurfacePoint> ring(s.points.begin() + static_cast<std::ptrdiff_t>(start),
                                         s.points.begin() + static_cast<std::ptrdiff_t>(start + static_cast<std::size_t>(count)));
          if (s.kind == ObjectShape::Kind::kFill || s.closed) {
            strokeClosed(surface, std::move(ring), stroke);
          } else if (ring.size() >= 2) {
            surface.strokePath(ring, stroke, PathLink::kAlone);
            surface.endPath();
          }
          start += static_cast<std::size_t>(count);
        }
      }
      pending.insert(pending.end(), p.children.begin(), p.children.end());
    }
  }
}

}  // namespace zant
