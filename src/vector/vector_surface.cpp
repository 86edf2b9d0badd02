#include "vector/vector_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/utf8.h"

namespace zant {
namespace {

// Points within a quarter drawing pixel of the segment that replaces them.
constexpr std::int32_t kThinningTolerance = kSubpixel / 4;
// A run of points thinned into one segment is looked at this far at most,
// so that thinning stays linear in the points.
constexpr std::size_t kThinningWindow = 256;

constexpr Rgb kDefaultPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

bool solid(const StrokeStyle& s) { return s.pattern == 0xFFFF; }

double distanceToSegment(SurfacePoint a, SurfacePoint b, SurfacePoint p) {
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  const double px = double(p.x) - a.x;
  const double py = double(p.y) - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? (px * dx + py * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx;
  const double ey = py - t * dy;
  return std::sqrt(ex * ex + ey * ey);
}

bool allowedInXml(std::uint32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  if (c < 0x20) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

}  // namespace

double cellSide(SurfacePoint a, SurfacePoint b, int count) {
  if (count <= 0) return 1;
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y) / kSubpixel / count;
}

Rgb deviceColourRgb(int colour) { return kDefaultPalette[colour & 15]; }

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t c = 0xFFFD;
    std::size_t length = 1;
    int extra = 0;
    std::uint32_t least = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      least = 0x80;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      least = 0x800;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      least = 0x10000;
      c = b & 0x07;
    } else {
      c = 0xFFFD;
    }
    if (extra > 0) {
      bool good = i + static_cast<std::size_t>(extra) < text.size();
      for (int k = 1; good && k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) {
          good = false;
        } else {
          c = (c << 6) | (n & 0x3F);
        }
      }
      if (good && c >= least) {
        length = static_cast<std::size_t>(extra) + 1;
      } else {
        c = 0xFFFD;
      }
    }
    appendUtf8(out, allowedInXml(c) ? c : 0xFFFD);
    i += length;
  }
  return out;
}

std::vector<SurfacePoint> thinnedChain(std::span<const SurfacePoint> points, std::int32_t tolerance) {
  std::vector<SurfacePoint> kept;
  kept.reserve(points.size());
  for (const SurfacePoint& p : points) {
    if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
  }
  if (kept.size() < 3) {
    if (kept.size() == 1 && !points.empty()) kept.push_back(kept.front());
    return kept;
  }
  std::vector<SurfacePoint> out;
  out.reserve(kept.size());
  std::size_t anchor = 0;
  out.push_back(kept[0]);
  while (anchor + 1 < kept.size()) {
    std::size_t end = anchor + 1;
    // Extend the segment from the anchor while every point it passes over
    // stays within the tolerance.
    while (end + 1 < kept.size() && end + 1 - anchor <= kThinningWindow) {
      bool fits = true;
      for (std::size_t k = anchor + 1; k <= end && fits; ++k) {
        fits = distanceToSegment(kept[anchor], kept[end + 1], kept[k]) <= tolerance;
      }
      if (!fits) break;
      ++end;
    }
    out.push_back(kept[end]);
    anchor = end;
  }
  return out;
}

std::vector<double> dashLengths(std::uint16_t pattern, std::int32_t scale) {
  std::vector<double> lengths;
  if (pattern == 0xFFFF) return lengths;
  const double bit = std::max(scale, 1) / double(kScaleOne);
  if (pattern == 0) return {0.0, 16 * bit};
  bool on = true;
  int run = 0;
  for (int k = 0; k < 16; ++k) {
    const bool set = ((pattern >> k) & 1) != 0;
    if (set != on) {
      lengths.push_back(run * bit);
      run = 0;
      on = set;
    }
    ++run;
  }
  lengths.push_back(run * bit);
  // Ending on a dash: a gap of nothing joins it to the next cycle's first.
  if (lengths.size() % 2 != 0) lengths.push_back(0);
  return lengths;
}

HatchTile hatchTile(const Paint& paint, int repeats) {
  HatchTile tile;
  repeats = std::clamp(repeats, 1, 64);
  const double s = double(paint.hatchSpacing) / kScaleOne;
  if (!(s > 0)) return tile;
  tile.size = s * repeats;
  const double t = tile.size;
  const double w = std::max<double>(paint.hatchWidth, 1);
  for (int k = 0; k < repeats; ++k) {
    const double c = k * s;
    if ((paint.hatchLines & kHatchHorizontal) != 0) tile.quads.push_back({0, c, t, c, t, c + w, 0, c + w});
    if ((paint.hatchLines & kHatchVertical) != 0) tile.quads.push_back({c, 0, c + w, 0, c + w, t, c, t});
  }
  for (int k = 0; k <= 2 * repeats; ++k) {
    const double c = k * s;
    if ((paint.hatchLines & kHatchRising) != 0) tile.quads.push_back({c, 0, c + w, 0, c + w - t, t, c - t, t});
    const double f = -c;
    if ((paint.hatchLines & kHatchFalling) != 0) tile.quads.push_back({f, 0, f + w, 0, f + w + t, t, f + t, t});
  }
  return tile;
}

GradientForm VectorSurface::gradientOf(const ColourRamp& ramp) const {
  GradientForm form;
  const int count = std::clamp(ramp.colourCount, 0, kRampStagesMax);
  if (count <= 0) return form;
  const double v = 1 << kVectorFractionBits;
  form.elliptical = ramp.shape == RampShape::kElliptical;
  double first = ramp.stages[0] / double(kScaleOne);
  double last = first;
  for (int i = 0; i < count; ++i) last = std::max(last, ramp.stages[i] / double(kScaleOne));
  first = std::min(first, 0.0);
  if (form.elliptical) first = 0;
  const double span = last - first > 0 ? last - first : 1;
  // The gradient runs over [first, last] of the ramp's parameter.
  const double fx = ramp.firstX / v;
  const double fy = ramp.firstY / v;
  if (form.elliptical) {
    form.matrix[0] = fx * span;
    form.matrix[1] = fy * span;
    form.matrix[2] = ramp.secondX / v * span;
    form.matrix[3] = ramp.secondY / v * span;
    form.matrix[4] = ramp.originX;
    form.matrix[5] = ramp.originY;
  } else {
    // Along the first vector, the parameter being the projection on it.
    form.matrix[0] = fx * span;
    form.matrix[1] = fy * span;
    form.matrix[2] = -fy;
    form.matrix[3] = fx;
    form.matrix[4] = ramp.originX + fx * first;
    form.matrix[5] = ramp.originY + fy * first;
  }
  const double det = form.matrix[0] * form.matrix[3] - form.matrix[1] * form.matrix[2];
  if (det == 0 || !std::isfinite(det)) {
    form.stops.emplace_back(0.0, rgbOf(ramp.colours[0]));
    form.matrix[0] = 1;
    form.matrix[1] = 0;
    form.matrix[2] = 0;
    form.matrix[3] = 1;
    form.valid = true;
    return form;
  }
  for (int i = 0; i < count; ++i) {
    const double at = std::clamp((ramp.stages[i] / double(kScaleOne) - first) / span, 0.0, 1.0);
    const Rgb colour = rgbOf(ramp.colours[i]);
    if (!ramp.smooth && !form.stops.empty()) form.stops.emplace_back(at, form.stops.back().second);
    form.stops.emplace_back(at, colour);
  }
  form.valid = true;
  return form;
}

Rgb VectorSurface::rgbOf(DeviceColour colour) const {
  if (isTrueColour(colour)) return static_cast<Rgb>(colour & 0xFFFFFF);
  return deviceColourRgb(colour);
}

bool VectorSurface::cellRgb(CellColour colour, Rgb* rgb) const {
  if (colour == kNoCellColour) return false;
  *rgb = rgbOf(static_cast<DeviceColour>(colour & 0x1FFFFFF));
  return true;
}

bool VectorSurface::patternByteRgb(std::uint8_t value, Rgb* rgb) const {
  if (value == 255) return false;
  *rgb = value < 16 ? deviceColourRgb(value) : rgbOf(cellColours_[value]);
  return true;
}

bool VectorSurface::clipped(SurfaceRect* clip) const {
  if (!clipSet_) return false;
  const SurfaceRect whole{0, 0, surfaceWidth() - 1, surfaceHeight() - 1};
  if (clip_ == whole) return false;
  *clip = clip_;
  return true;
}

void VectorSurface::clear() {
  open_.clear();
  groups_.clear();
  definingRegion_ = false;
  regionAreas_.clear();
  regionRules_.clear();
  clipSet_ = false;
  startPicture(background());
}

void VectorSurface::setBackground(DeviceColour colour) { background_ = colour; }

void VectorSurface::defineCellColour(int value, DeviceColour colour) {
  if (value >= 0 && value < 256) cellColours_[value] = colour;
}

void VectorSurface::setClip(const SurfaceRect& clip) {
  flushPath();
  clip_ = clip;
  clipSet_ = true;
}

void VectorSurface::fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) {
  flushPath();
  if (rings.counts.empty()) return;
  if (definingRegion_) {
    Polylines area;
    std::size_t at = 0;
    for (const std::int32_t count : rings.counts) {
      if (count < 0 || at + static_cast<std::size_t>(count) > rings.points.size()) break;
      area.points.insert(area.points.end(), rings.points.begin() + static_cast<std::ptrdiff_t>(at),
                         rings.points.begin() + static_cast<std::ptrdiff_t>(at) + count);
      area.counts.push_back(count);
      area.closed.push_back(true);
      at += static_cast<std::size_t>(count);
    }
    regionAreas_.push_back(std::move(area));
    regionRules_.push_back(rule);
    return;
  }
  drawArea(rings, rule, paint);
  if (edge != nullptr) {
    Polylines outline;
    const std::int32_t count = rings.counts[0];
    if (count >= 2 && static_cast<std::size_t>(count) <= rings.points.size()) {
      outline.points.assign(rings.points.begin(), rings.points.begin() + count);
      outline.counts.push_back(count);
      outline.closed.push_back(true);
      drawLines(outline, *edge);
    }
  }
}

void VectorSurface::strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) {
  if (points.size() < 2 || definingRegion_) return;
  const bool goesOn = link == PathLink::kChained && !open_.empty() && open_.back() == points.front() &&
                      openStyle_.width == stroke.width && openStyle_.colour == stroke.colour &&
                      solid(openStyle_) && solid(stroke) && openStyle_.cap == stroke.cap &&
                      openStyle_.join == stroke.join;
  if (goesOn) {
    open_.insert(open_.end(), points.begin() + 1, points.end());
    return;
  }
  flushPath();
  open_.assign(points.begin(), points.end());
  openStyle_ = stroke;
  if (link == PathLink::kAlone) flushPath();
}

void VectorSurface::endPath() { flushPath(); }

void VectorSurface::flushPath() {
  if (open_.size() < 2) {
    open_.clear();
    return;
  }
  Polylines line;
  const bool closed = open_.size() > 2 && open_.front() == open_.back();
  if (solid(openStyle_)) {
    line.points = thinnedChain(open_, kThinningTolerance);
  } else {
    line.points = open_;
  }
  if (closed && line.points.size() > 2 && line.points.front() == line.points.back()) line.points.pop_back();
  line.counts.push_back(static_cast<std::int32_t>(line.points.size()));
  line.closed.push_back(closed);
  open_.clear();
  if (!solid(openStyle_) && openStyle_.gapColour >= 0) {
    StrokeStyle gap = openStyle_;
    gap.colour = openStyle_.gapColour;
    gap.pattern = 0xFFFF;
    drawLines(line, gap);
  }
  drawLines(line, openStyle_);
}

RgbaImage VectorSurface::cellImage(const CellArray& cells) const {
  RgbaImage image;
  const int columns = keptColumns(cells.grid);
  const int rows = keptRows(cells.grid);
  if (columns <= 0 || rows <= 0 || cells.grid.columns > kCellGridMax || cells.grid.rows > kCellGridMax) return image;
  const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (cells.colours.size() < count) return image;
  image.width = columns;
  image.height = rows;
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Rgb rgb = 0;
    image.pixels[i] = cellRgb(cells.colours[i], &rgb) ? (0xFF000000u | rgb) : 0;
  }
  return image;
}

RgbaImage VectorSurface::patternImage(const PatternFill& pattern) const {
  RgbaImage image;
  if (pattern.cells == nullptr || pattern.columns <= 0 || pattern.rows <= 0) return image;
  image.width = pattern.columns;
  image.height = pattern.rows;
  const std::size_t count = static_cast<std::size_t>(pattern.columns) * static_cast<std::size_t>(pattern.rows);
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Rgb rgb = 0;
    image.pixels[i] = patternByteRgb(pattern.cells[i], &rgb) ? (0xFF000000u | rgb) : 0;
  }
  return image;
}

RgbaImage VectorSurface::bitImage(const Paint& paint) const {
  RgbaImage image;
  if (paint.bits == nullptr) return image;
  image.width = 8;
  image.height = 8;
  image.pixels.resize(64);
  const std::uint32_t on = 0xFF000000u | rgbOf(paint.colour);
  const std::uint32_t off = paint.gapColour >= 0 ? (0xFF000000u | rgbOf(paint.gapColour)) : 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      image.pixels[static_cast<std::size_t>(y * 8 + x)] = ((paint.bits[y] >> (7 - x)) & 1) != 0 ? on : off;
    }
  }
  return image;
}

void VectorSurface::drawCells(const CellArray& cells) {
  flushPath();
  if (definingRegion_) return;
  const RgbaImage image = cellImage(cells);
  if (image.width == 0) return;
  const std::int64_t cross = (std::int64_t{cells.r.x} - cells.p.x) * (std::int64_t{cells.q.y} - cells.r.y) -
                             (std::int64_t{cells.r.y} - cells.p.y) * (std::int64_t{cells.q.x} - cells.r.x);
  if (cross == 0) return;
  drawImage(cells, image);
}

void VectorSurface::drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) {
  flushPath();
  if (centres.empty() || definingRegion_) return;
  const std::int32_t hx = marker.halfWidth * kSubpixel;
  const std::int32_t hy = marker.halfHeight * kSubpixel;
  StrokeStyle stroke = marker.stroke;
  stroke.cap = kCapButt;
  stroke.pattern = 0xFFFF;
  Polylines lines;
  std::vector<SurfacePoint> areaPoints;
  std::vector<std::int32_t> areaCounts;
  const auto chain = [&lines](std::initializer_list<SurfacePoint> points, bool closed) {
    lines.points.insert(lines.points.end(), points.begin(), points.end());
    if (closed) lines.points.pop_back();
    lines.counts.push_back(static_cast<std::int32_t>(points.size()) - (closed ? 1 : 0));
    lines.closed.push_back(closed);
  };
  const auto area = [&](std::initializer_list<SurfacePoint> points) {
    areaPoints.insert(areaPoints.end(), points.begin(), points.end());
    areaCounts.push_back(static_cast<std::int32_t>(points.size()));
  };
  for (const SurfacePoint& c : centres) {
    const SurfacePoint tl{c.x - hx, c.y - hy};
    const SurfacePoint tr{c.x + hx, c.y - hy};
    const SurfacePoint bl{c.x - hx, c.y + hy};
    const SurfacePoint br{c.x + hx, c.y + hy};
    const SurfacePoint top{c.x, c.y - hy};
    const SurfacePoint bottom{c.x, c.y + hy};
    const SurfacePoint left{c.x - hx, c.y};
    const SurfacePoint right{c.x + hx, c.y};
    switch (marker.type) {
      case 1: drawCircle(c, hx, hy, true, stroke); break;
      case 2: chain({bottom, top}, false); chain({right, left}, false); break;
      case 3: chain({tl, br}, false); chain({bl, tr}, false); chain({left, right}, false); break;
      case 4: {
        int xa = 1;
        int ya = 1;
        pixelAspect(&xa, &ya);
        const std::int32_t ry = ya > 0 ? static_cast<std::int32_t>(std::int64_t{hx} * xa / ya) : hx;
        drawCircle(c, hx, ry, false, stroke);
        break;
      }
      case 5: chain({tl, br}, false); chain({bl, tr}, false); break;
      case 6: chain({tl, bl, br, tr, tl}, true); break;
      case 7: chain({top, bl, br, top}, true); break;
      case 8: {
        Polylines bar;
        bar.points = {left, right};
        bar.counts = {2};
        bar.closed = {false};
        StrokeStyle thick = stroke;
        thick.width = marker.barWidth;
        drawLines(bar, thick);
        break;
      }
      case 9: area({tl, tr, br, bl}); break;
      case 10: area({top, bl, br}); break;
      case 11: chain({bottom, tl, tr, bottom}, true); break;
      case 12: chain({top, left, bottom, right, top}, true); break;
      case 13: chain({tl, tr, bl, br, tl}, true); break;
      case 14: chain({tl, bl, br, tr, tl, br}, false); chain({tr, bl}, false); break;
      default: break;
    }
  }
  if (!areaCounts.empty()) {
    drawArea(Rings{areaPoints, areaCounts}, FillRule::kNonZero, solidPaint(stroke.colour));
  }
  if (!lines.empty()) drawLines(lines, stroke);
}

void VectorSurface::drawText(const TextStrokes& text) {
  flushPath();
  if (definingRegion_) return;
  Polylines lines;
  std::size_t at = 0;
  bool penDown = false;
  for (const std::int32_t count : text.strokes.counts) {
    if (count < 0 || at + static_cast<std::size_t>(count) > text.strokes.points.size()) break;
    const auto stroke = text.strokes.points.subspan(at, static_cast<std::size_t>(count));
    at += static_cast<std::size_t>(count);
    if (count < 2) {
      penDown = false;
      continue;
    }
    if (penDown && !lines.points.empty() && lines.points.back() == stroke.front()) {
      lines.points.insert(lines.points.end(), stroke.begin() + 1, stroke.end());
      lines.counts.back() += count - 1;
    } else {
      lines.points.insert(lines.points.end(), stroke.begin(), stroke.end());
      lines.counts.push_back(count);
      lines.closed.push_back(false);
    }
    penDown = true;
  }
  if (!lines.empty()) {
    StrokeStyle style = text.stroke;
    style.pattern = 0xFFFF;
    drawLines(lines, style);
  }
  if (!text.characters.empty()) keepText(text, validUtf8(text.characters));
}

void VectorSurface::drawOutlineText(const OutlineText& text) {
  flushPath();
  if (definingRegion_) {
    fillArea(text.glyphs, FillRule::kNonZero, text.paint, nullptr);
    return;
  }
  writeOutlineText(text, validUtf8(text.characters));
}

void VectorSurface::writeOutlineText(const OutlineText& text, const std::string& characters) {
  if (!text.glyphs.counts.empty()) drawArea(text.glyphs, FillRule::kNonZero, text.paint);
  if (characters.empty()) return;
  TextStrokes kept;
  kept.origin = text.origin;
  kept.across = text.across;
  kept.up = text.up;
  keepText(kept, characters);
}

void VectorSurface::beginRegion() {
  flushPath();
  definingRegion_ = true;
  regionAreas_.clear();
  regionRules_.clear();
}

void VectorSurface::endRegion() {
  if (!definingRegion_) return;
  definingRegion_ = false;
  defineRegion(regionAreas_, regionRules_);
  regionAreas_.clear();
  regionRules_.clear();
}

void VectorSurface::beginLimit(bool inside) {
  flushPath();
  groups_.push_back(GroupKind::kLimit);
  openGroup(GroupKind::kLimit, 255, inside, {});
}

void VectorSurface::endLimit() {
  flushPath();
  closeGroupsTo(GroupKind::kLimit);
}

void VectorSurface::beginLayer(int opacity) {
  flushPath();
  groups_.push_back(GroupKind::kLayer);
  openGroup(GroupKind::kLayer, std::clamp(opacity, 0, 255), false, {});
}

void VectorSurface::endLayer() {
  flushPath();
  closeGroupsTo(GroupKind::kLayer);
}

void VectorSurface::beginObject(std::string_view id, std::string_view type) {
  (void)type;
  flushPath();
  groups_.push_back(GroupKind::kObject);
  openGroup(GroupKind::kObject, 255, false, id);
}

void VectorSurface::endObject() {
  flushPath();
  closeGroupsTo(GroupKind::kObject);
}

void VectorSurface::closeGroupsTo(GroupKind kind) {
  if (std::find(groups_.begin(), groups_.end(), kind) == groups_.end()) return;
  while (!groups_.empty()) {
    const GroupKind last = groups_.back();
    groups_.pop_back();
    closeGroup(last);
    if (last == kind) break;
  }
}

void VectorSurface::finishPicture() {
  flushPath();
  if (definingRegion_) endRegion();
  while (!groups_.empty()) {
    const GroupKind last = groups_.back();
    groups_.pop_back();
    closeGroup(last);
  }
}

}  // namespace zant
