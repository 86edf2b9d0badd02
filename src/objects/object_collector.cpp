/*
 * Stands between the code that draws a picture and the real surface: a drawing call goes on to
 * inner_ first, and its geometry is then filed under the innermost object being kept. beginObject
 * and endObject maintain open_, a stack of places in objects_, which current reads to find that
 * object. The drawing calls bring their shapes to keep, which widens the boxes and applies the
 * limit on points. A child's extent reaches its parent only in endObject, so extents are complete
 * only once the objects have ended.
 */
#include "objects/object_collector.h"

#include <algorithm>

namespace zant {

void ShapeBounds::add(std::int64_t x, std::int64_t y) {
  // The first point sets all four sides; otherwise the zero defaults would stretch the box to the
  // origin.
  if (empty) {
    left = right = x;
    top = bottom = y;
    empty = false;
    return;
  }
  left = std::min(left, x);
  right = std::max(right, x);
  top = std::min(top, y);
  bottom = std::max(bottom, y);
}

void ShapeBounds::add(const ShapeBounds& other) {
  // An empty box still holds zeros, which would count as a point at the origin.
  if (other.empty) return;
  add(other.left, other.top);
  add(other.right, other.bottom);
}

// `defining_` is left alone, so it stays in step with the region calls. An endObject arriving
// after this finds open_ empty and changes nothing.
void ObjectCollector::forget() {
  objects_.clear();
  open_.clear();
  points_ = 0;
  shapesCut_ = false;
  objectsCut_ = false;
}

void ObjectCollector::clear() {
  forget();
  inner_.clear();
}

// The pointer leads into objects_ and holds only until the next beginObject, which may move the
// vector. Places of -1 are skipped, so drawing in an object that is not kept goes to the nearest
// one around it that is.
CollectedObject* ObjectCollector::current() {
  if (defining_ > 0) return nullptr;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (*it >= 0) return &objects_[static_cast<std::size_t>(*it)];
  }
  return nullptr;
}

void ObjectCollector::keep(ObjectShape&& shape) {
  CollectedObject* object = current();
  if (object == nullptr) return;
  // A stroke's box reaches half its width past its points.
  const std::int64_t reach = shape.kind == ObjectShape::Kind::kStroke
                                 ? std::int64_t{std::max(shape.width, 1)} * kSubpixel / 2
                                 : 0;
  ShapeBounds box;
  for (const SurfacePoint& p : shape.points) {
    box.add(std::int64_t{p.x} - reach, std::int64_t{p.y} - reach);
    box.add(std::int64_t{p.x} + reach, std::int64_t{p.y} + reach);
  }
  // The boxes grow before the limit is tested, so extents stay right for shapes whose points are
  // dropped.
  object->own.add(box);
  object->extent.add(box);
  // Once set, the flag also turns away later shapes small enough to fit, until forget resets it.
  if (shapesCut_ || points_ + shape.points.size() > kCollectedPointsMax) {
    shapesCut_ = true;
    return;
  }
  points_ += shape.points.size();
  object->shapes.push_back(std::move(shape));
}

void ObjectCollector::keepBox(const ShapeBounds& box) {
  if (box.empty) return;
  const auto point = [](std::int64_t x, std::int64_t y) {
    return SurfacePoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  };
  ObjectShape shape;
  shape.points = {point(box.left, box.top), point(box.right, box.top), point(box.right, box.bottom),
                  point(box.left, box.bottom)};
  shape.counts = {4};
  keep(std::move(shape));
}

void ObjectCollector::fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) {
  inner_.fillArea(rings, rule, paint, edge);
  if (current() == nullptr) return;
  ObjectShape fill;
  fill.rule = rule;
  fill.points.assign(rings.points.begin(), rings.points.end());
  fill.counts.assign(rings.counts.begin(), rings.counts.end());
  if (edge != nullptr) {
    ObjectShape outline;
    outline.kind = ObjectShape::Kind::kStroke;
    // Copied while `fill` still has its points; the move into keep below takes them away.
    outline.points = fill.points;
    outline.counts = {static_cast<std::int32_t>(outline.points.size())};
    outline.closed = true;
    outline.width = edge->width;
    keep(std::move(fill));
    keep(std::move(outline));
    return;
  }
  keep(std::move(fill));
}

void ObjectCollector::strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) {
  inner_.strokePath(points, stroke, link);
  if (current() == nullptr || points.empty()) return;
  ObjectShape shape;
  shape.kind = ObjectShape::Kind::kStroke;
  shape.points.assign(points.begin(), points.end());
  shape.counts = {static_cast<std::int32_t>(points.size())};
  shape.width = stroke.width;
  keep(std::move(shape));
}

void ObjectCollector::drawCells(const CellArray& cells) {
  inner_.drawCells(cells);
  if (current() == nullptr) return;
  ObjectShape shape;
  // The corner opposite r is p + q - r: with p (0, 0), r (10, 0) and q (10, 5) it is (0, 5). The
  // order p, r, q, fourth goes round the edge without crossing.
  const SurfacePoint fourth{cells.p.x + cells.q.x - cells.r.x, cells.p.y + cells.q.y - cells.r.y};
  shape.points = {cells.p, cells.r, cells.q, fourth};
  shape.counts = {4};
  keep(std::move(shape));
}

void ObjectCollector::drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) {
  inner_.drawMarkers(centres, marker);
  if (current() == nullptr) return;
  // At least one pixel each way, so even the smallest marker gets a box with some area.
  const std::int64_t w = std::int64_t{std::max(marker.halfWidth, 1)} * kSubpixel;
  const std::int64_t h = std::int64_t{std::max(marker.halfHeight, 1)} * kSubpixel;
  for (const SurfacePoint& c : centres) {
    ShapeBounds box;
    box.add(std::int64_t{c.x} - w, std::int64_t{c.y} - h);
    box.add(std::int64_t{c.x} + w, std::int64_t{c.y} + h);
    keepBox(box);
  }
}

void ObjectCollector::drawText(const TextStrokes& text) {
  inner_.drawText(text);
  if (current() == nullptr) return;
  ShapeBounds box;
  // Text without points leaves the box empty, and keepBox then adds nothing.
  for (const SurfacePoint& p : text.strokes.points) box.add(p.x, p.y);
  keepBox(box);
}

void ObjectCollector::drawOutlineText(const OutlineText& text) {
  inner_.drawOutlineText(text);
  if (current() == nullptr) return;
  ShapeBounds box;
  for (const SurfacePoint& p : text.glyphs.points) box.add(p.x, p.y);
  keepBox(box);
}

void ObjectCollector::beginRegion() {
  // A count and not a flag, so that the end of an inner region does not resume collecting inside
  // an outer one.
  ++defining_;
  inner_.beginRegion();
}

void ObjectCollector::endRegion() {
  if (defining_ > 0) --defining_;
  inner_.endRegion();
}

void ObjectCollector::beginObject(std::string_view id, std::string_view type) {
  inner_.beginObject(id, type);
  std::int32_t parent = -1;
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (*it >= 0) {
      parent = *it;
      break;
    }
  }
  // A refused object still pushes -1, so that its endObject removes this entry and not its
  // parent's. Only the limit on the number of objects sets objectsCut_; nesting too deep does not.
  if (open_.size() >= static_cast<std::size_t>(kStructureDepthMax) || objects_.size() >= kCollectedObjectsMax) {
    if (objects_.size() >= kCollectedObjectsMax) objectsCut_ = true;
    open_.push_back(-1);
    return;
  }
  CollectedObject object;
  object.id = std::string(id);  // bounded by the interpreter
  object.type = std::string(type);
  object.parent = parent;
  // The size before the push is the place the new object is about to take.
  open_.push_back(static_cast<std::int32_t>(objects_.size()));
  objects_.push_back(std::move(object));
}

void ObjectCollector::endObject() {
  inner_.endObject();
  if (open_.empty()) return;
  const std::int32_t index = open_.back();
  open_.pop_back();
  // A refused object has no box to hand on; its drawing already went to a kept one through
  // current.
  if (index < 0) return;
  const CollectedObject& ended = objects_[static_cast<std::size_t>(index)];
  // Inner objects end first, so an extent climbs one level at a time until it reaches the
  // outermost object.
  if (ended.parent >= 0) objects_[static_cast<std::size_t>(ended.parent)].extent.add(ended.extent);
}

}  // namespace zant
