#include "cgm/protection_regions.h"

#include "cgm/cell_colours.h"
#include "cgm/element_reader.h"
#include "cgm/interpreter.h"
#include "render/area_fill.h"
#include "render/figure.h"

namespace zant {

void resetProtection(ProtectionState& p) {
  p.defining = -1;
  p.regionCount = 0;
  p.indicator = 1;
  p.maskValid = false;
}

void beginProtectionRegion(ElementReader& reader, ProtectionState& p) {
  const std::int16_t index = readIndex(reader);
  int slot = -1;
  for (int i = 0; i < p.regionCount; ++i) {
    if (p.regions[i].index == index) slot = i;
  }
  if (slot < 0) {
    if (p.regionCount >= kRegionSlots) return;
    slot = p.regionCount++;
  }
  p.regions[slot].index = index;
  p.regions[slot].count = 0;
  p.defining = static_cast<std::int16_t>(slot);
  p.maskValid = false;
}

void endProtectionRegion(ProtectionState& p) {
  p.defining = -1;
  p.maskValid = false;
}

void protectionRegionIndicator(ElementReader& reader, ProtectionState& p) {
  p.activeIndex = readIndex(reader);
  p.indicator = readIndex(reader);
  p.maskValid = false;
}

namespace {

ProtectionRegion* regionBeingDefined(ProtectionState& p) {
  return p.defining >= 0 ? &p.regions[p.defining] : nullptr;
}

// Appends one closed polygon of device points to the region; one that does
// not fit whole is left out, so the region stays a set of closed outlines.
void appendOutline(ProtectionRegion& region, const std::int16_t* xy, int n, int stride) {
  if (n < 3 || region.count + n + 1 > kRegionPointsMax) return;
  std::int16_t* out = region.points + 2 * region.count;
  for (int i = 0; i < n; ++i) {
    out[2 * i] = xy[stride * i];
    out[2 * i + 1] = xy[stride * i + 1];
  }
  out[2 * n] = xy[0];
  out[2 * n + 1] = xy[1];
  region.count = static_cast<std::int16_t>(region.count + n + 1);
}

}  // namespace

bool regionPolygon(Interpreter& in, int count) {
  ProtectionRegion* region = regionBeingDefined(in.protection);
  if (region == nullptr) return false;
  std::int16_t* points = in.pointBuffer.data();
  mapPoints(in.mapping, count, points);
  appendOutline(*region, points, count, 2);
  return true;
}

bool regionPolygonSet(Interpreter& in, int count) {
  ProtectionRegion* region = regionBeingDefined(in.protection);
  if (region == nullptr) return false;
  // Each subpolygon ends at a point whose edge flag closes it, the last one
  // at the last point.
  std::int16_t* triples = in.pointBuffer.data();
  int start = 0;
  for (int i = 0; i < count; ++i) {
    std::int16_t* p = triples + 3 * i;
    const DevicePoint d = mapPoint(in.mapping, p[0], p[1]);
    p[0] = d.x;
    p[1] = d.y;
    if (p[2] == 2 || p[2] == 3 || i == count - 1) {
      appendOutline(*region, triples + 3 * start, i - start + 1, 3);
      start = i + 1;
    }
  }
  return true;
}

bool regionRectangle(Interpreter& in, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                     std::int16_t y2) {
  ProtectionRegion* region = regionBeingDefined(in.protection);
  if (region == nullptr) return false;
  std::int16_t corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
  mapPoints(in.mapping, 4, corners);
  appendOutline(*region, corners, 4, 2);
  return true;
}

bool regionArc(Interpreter& in, const ArcTrace& trace) {
  ProtectionRegion* region = regionBeingDefined(in.protection);
  if (region == nullptr || trace.closure == Closure::kOpen) return false;
  // The chain the shape is filled by: a pie closed through its centre.
  std::int16_t points[2 * kArcListPoints];
  int n = mappedArcChain(in.mapping, trace, points);
  if (n > 1 && points[2 * n - 2] == points[0] && points[2 * n - 1] == points[1]) --n;
  if (trace.closure == Closure::kPie && trace.kind == ArcTrace::Kind::kEllipse) {
    const DevicePoint centre = mapPoint(in.mapping, trace.ellipse.centre.x, trace.ellipse.centre.y);
    points[2 * n] = centre.x;
    points[2 * n + 1] = centre.y;
    ++n;
  }
  appendOutline(*region, points, n, 2);
  return true;
}

bool regionFigure(Interpreter& in) {
  ProtectionRegion* region = regionBeingDefined(in.protection);
  if (region == nullptr) return false;
  FigurePath& f = in.figure;
  // The figure's points are its fill polygon already.
  closeFigureRegion(f);
  if (f.points) appendOutline(*region, f.points.get(), f.count, 2);
  discardFigurePath(f);
  return true;
}

bool protectionInForce(Interpreter& in, bool* inside) {
  ProtectionState& p = in.protection;
  if (p.indicator != 2 && p.indicator != 3) return false;
  if (p.defining >= 0) return false;
  const ProtectionRegion* region = nullptr;
  for (int i = 0; i < p.regionCount; ++i) {
    if (p.regions[i].index == p.activeIndex) region = &p.regions[i];
  }
  // Without an outline there is no region to keep to.
  if (region == nullptr || region->count < 3) return false;
  *inside = p.indicator == 2;
  if (!p.maskValid) {
    // The region's area, filled solid through the filler into the device's
    // mask.
    const FillContext fill{in.colours, in.settings, FillStyle{kInteriorSolid, 0}, 1, fillWindowOf(in.picture, in.mapping)};
    in.surface.beginRegion();
    fillPolygon(in.surface, fill, region->count, region->points);
    in.surface.endRegion();
    p.maskValid = true;
  }
  return true;
}

}  // namespace zant
