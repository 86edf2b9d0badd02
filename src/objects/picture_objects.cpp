#include "objects/picture_objects.h"

#include <algorithm>
#include <cmath>

#include "cgm/interpreter.h"

namespace zant {

double vdcValue(Fixed32x32 v) { return static_cast<double>(v) / static_cast<double>(kFixed32x32One); }

PictureFrame pictureFrameOf(const Interpreter& in) {
  // VDC to the 16-bit VDC the interpreter draws with (about the extent's
  // centre, 2 x kHalfSpan across its longer side), less the picture's
  // offsets, then by the mapping's 16.16 scale from its full-screen origin.
  // 16-bit integer VDC are drawn as they are.
  const VdcScaling& s = in.reader.scaling;
  const bool plain = plainVdc(in.reader.precisions);
  const double toScaled = plain ? 1.0 : 2.0 * VdcScaling::kHalfSpan / vdcValue(s.span);
  const double centreX = plain ? 0.0 : vdcValue(s.centreX);
  const double centreY = plain ? 0.0 : vdcValue(s.centreY);
  const DeviceMapping& m = in.mapping;
  const double sx = static_cast<double>(m.scaleX) / 65536.0;
  const double sy = static_cast<double>(m.scaleY) / 65536.0;
  PictureFrame f;
  f.xScale = toScaled * sx;
  f.xOffset = (-centreX * toScaled - in.vdc.offsetX) * sx + m.originX;
  f.yScale = toScaled * sy;
  f.yOffset = (-centreY * toScaled - in.vdc.offsetY) * sy + m.originY;
  f.width = in.surface.surfaceWidth();
  f.height = in.surface.surfaceHeight();
  return f;
}

PictureObjects pictureObjectsOf(const PictureStructures& model, const ObjectCollector& collected,
                                const PictureFrame& frame) {
  PictureObjects p;
  p.frame = frame;
  p.cut = model.cut || collected.shapesCut() || collected.objectsCut();
  const std::vector<CollectedObject>& drawn = collected.objects();
  p.objects.reserve(model.objects.size());
  for (std::size_t i = 0; i < model.objects.size(); ++i) {
    PictureObject o;
    o.structure = model.objects[i];
    // Parents come before their children, so theirs are settled.
    const std::int32_t parent = o.structure.parent;
    const PictureObject* up = parent >= 0 && static_cast<std::size_t>(parent) < p.objects.size()
                                  ? &p.objects[static_cast<std::size_t>(parent)]
                                  : nullptr;
    o.visible = o.structure.visibility != ApsSwitch::kUnset ? o.structure.visibility == ApsSwitch::kOn
                                                            : (up == nullptr || up->visible);
    o.interactive = o.structure.interactivity != ApsSwitch::kUnset
                        ? o.structure.interactivity == ApsSwitch::kOn
                        : (up == nullptr || up->interactive);
    if (o.structure.type == "layer") {
      o.layer = o.structure.layername.empty() ? o.structure.id : o.structure.layername;
    } else if (up != nullptr) {
      o.layer = up->layer;
    }
    // The collector counts the same structures in the same order.
    if (i < drawn.size() && drawn[i].id == o.structure.id) {
      o.shapes = drawn[i].shapes;
      o.own = drawn[i].own;
      o.extent = drawn[i].extent;
    }
    if (up != nullptr) p.objects[static_cast<std::size_t>(parent)].children.push_back(static_cast<std::int32_t>(i));
    p.objects.push_back(std::move(o));
  }
  return p;
}

bool extentInVdc(const PictureObjects& objects, std::size_t index, VdcBox* box) {
  if (index >= objects.objects.size()) return false;
  const ShapeBounds& e = objects.objects[index].extent;
  if (e.empty) return false;
  const PictureFrame& f = objects.frame;
  const double x1 = f.vdcX(static_cast<double>(e.left) / kSubpixel);
  const double x2 = f.vdcX(static_cast<double>(e.right) / kSubpixel);
  const double y1 = f.vdcY(static_cast<double>(e.bottom) / kSubpixel);
  const double y2 = f.vdcY(static_cast<double>(e.top) / kSubpixel);
  *box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return true;
}

// --- picking ----------------------------------------------------------------------

namespace {

struct Pt {
  double x;
  double y;
};

// Even-odd or non-zero over rings of points.
bool insideRings(const std::vector<Pt>& points, const std::vector<std::int32_t>& counts, FillRule rule, Pt q) {
  int crossings = 0;
  int winding = 0;
  std::size_t start = 0;
  for (std::int32_t count : counts) {
    if (count <= 0 || start + static_cast<std::size_t>(count) > points.size()) break;
    const std::size_t n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
      const Pt a = points[start + i];
      const Pt b = points[start + (i + 1) % n];
      if ((a.y <= q.y) != (b.y <= q.y)) {
        const double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > q.x) {
          ++crossings;
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
    start += n;
  }
  return rule == FillRule::kNonZero ? winding != 0 : (crossings & 1) != 0;
}

double distanceToSegment(Pt a, Pt b, Pt q) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

bool onShape(const ObjectShape& s, Pt q, const PickOptions& options) {
  std::vector<Pt> points;
  points.reserve(s.points.size());
  for (const SurfacePoint& p : s.points) {
    points.push_back({static_cast<double>(p.x) / kSubpixel, static_cast<double>(p.y) / kSubpixel});
  }
  if (s.kind == ObjectShape::Kind::kFill) return insideRings(points, s.counts, s.rule, q);
  const double reach = std::max(s.width, 1) / 2.0 + options.tolerance;
  if (points.size() == 1) return std::hypot(points[0].x - q.x, points[0].y - q.y) <= reach;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (distanceToSegment(points[i], points[i + 1], q) <= reach) return true;
  }
  return s.closed && points.size() > 2 && distanceToSegment(points.back(), points.front(), q) <= reach;
}

bool inBounds(const ShapeBounds& b, Pt q, double reach) {
  if (b.empty) return false;
  return q.x >= static_cast<double>(b.left) / kSubpixel - reach && q.x <= static_cast<double>(b.right) / kSubpixel + reach &&
         q.y >= static_cast<double>(b.top) / kSubpixel - reach && q.y <= static_cast<double>(b.bottom) / kSubpixel + reach;
}

bool onDrawing(const PictureObjects& objects, std::size_t index, Pt q, const PickOptions& options, int depth) {
  const PictureObject& o = objects.objects[index];
  if (!inBounds(o.extent, q, options.tolerance)) return false;
  if (inBounds(o.own, q, options.tolerance)) {
    for (const ObjectShape& s : o.shapes) {
      if (onShape(s, q, options)) return true;
    }
  }
  if (depth >= kStructureDepthMax) return false;
  for (std::int32_t child : o.children) {
    if (onDrawing(objects, static_cast<std::size_t>(child), q, options, depth + 1)) return true;
  }
  return false;
}

// A cubic Bezier's points, flattened.
void addBezier(std::vector<Pt>& out, Pt p0, Pt p1, Pt p2, Pt p3) {
  constexpr int kSteps = 16;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

bool inRegion(const ApsRegion& r, const PictureFrame& f, Pt q) {
  std::vector<Pt> points;
  for (std::size_t i = 0; i + 1 < r.vdc.size(); i += 2) {
    points.push_back({f.pixelX(vdcValue(r.vdc[i])), f.pixelY(vdcValue(r.vdc[i + 1]))});
  }
  switch (r.kind) {
    case 1: {  // a rectangle by two corners
      if (points.size() < 2) return false;
      return q.x >= std::min(points[0].x, points[1].x) && q.x <= std::max(points[0].x, points[1].x) &&
             q.y >= std::min(points[0].y, points[1].y) && q.y <= std::max(points[0].y, points[1].y);
    }
    case 2: {  // an ellipse by its centre and two conjugate diameter ends
      if (points.size() < 3) return false;
      const Pt c = points[0];
      const double ux = points[1].x - c.x, uy = points[1].y - c.y;
      const double vx = points[2].x - c.x, vy = points[2].y - c.y;
      const double det = ux * vy - uy * vx;
      if (det == 0) return false;
      const double dx = q.x - c.x, dy = q.y - c.y;
      const double a = (dx * vy - dy * vx) / det;
      const double b = (ux * dy - uy * dx) / det;
      return a * a + b * b <= 1;
    }
    case 3:  // a polygon
      return points.size() >= 3 &&
             insideRings(points, {static_cast<std::int32_t>(points.size())}, FillRule::kEvenOdd, q);
    case 4: {  // a closed continuous polybezier: a start, then three points a curve
      if (points.size() < 4) return false;
      std::vector<Pt> flat{points[0]};
      for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        addBezier(flat, flat.back(), points[i], points[i + 1], points[i + 2]);
      }
      return insideRings(flat, {static_cast<std::int32_t>(flat.size())}, FillRule::kEvenOdd, q);
    }
    default:
      return false;
  }
}

}  // namespace

bool objectContains(const PictureObjects& objects, std::size_t index, double x, double y,
                    const PickOptions& options) {
  if (index >= objects.objects.size()) return false;
  const PictureObject& o = objects.objects[index];
  const Pt q{x, y};
  if (!o.structure.regions.empty()) {
    for (const ApsRegion& r : o.structure.regions) {
      if (inRegion(r, objects.frame, q)) return true;
    }
    return false;
  }
  return onDrawing(objects, index, q, options, 0);
}

std::int32_t pickObject(const PictureObjects& objects, double x, double y, const PickOptions& options) {
  std::int32_t best = -1;
  for (std::size_t i = 0; i < objects.objects.size(); ++i) {
    const PictureObject& o = objects.objects[i];
    if (o.structure.links.empty() && o.structure.screentip.empty()) continue;
    if (!o.visible || !o.interactive) continue;
    if (best >= 0 && o.structure.depth < objects.objects[static_cast<std::size_t>(best)].structure.depth) continue;
    if (objectContains(objects, i, x, y, options)) best = static_cast<std::int32_t>(i);
  }
  return best;
}

}  // namespace zant
