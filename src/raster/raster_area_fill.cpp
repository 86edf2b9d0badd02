// The raster's scan-line area filler: fillArea's rings become sorted lists
// of crossing positions, one list per row (nodes and row table from the
// run's FillNodePool), paired by the even-odd rule, and each span is
// written through fillSpan (or fillRampSpan) in the area's paint: solid, an
// 8 x 8 pattern anchored to the screen (hatches and the EGA dither), the
// modern screen's hatch lines, a pattern of cells, or a ramp. The edges are
// clipped to the clip rectangle before anything is written; spans end one
// pixel before their right crossing and edges one row before their lower
// end, so a shape covers the pixels left of and above its right and bottom
// boundary, and the clip's right column and bottom row are never filled.
//
// Several rings are filled as one polygon: each ring after the first is
// joined to the first ring's first point by an edge in and the same edge
// back, whose crossings cancel.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "raster/fill_pool.h"
#include "raster/raster_device.h"
#include "render/fixed_point.h"

namespace zant {
namespace {

// The fill window in absolute screen coordinates. Positions are 32-bit so
// that a point relative to the window, moved by its corner, never wraps.
struct Window {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// a x b / c with the product in 64 bits, truncated towards zero. The
// callers' quotients are never larger than a or b, so they fit in 32 bits.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  return static_cast<std::int32_t>(std::int64_t{a} * b / c);
}

std::uint32_t takeNode(FillNodePool& pool) {
  if (pool.top < 0) return 0;
  const std::uint32_t reference = pool.freeStack[static_cast<std::size_t>(pool.top)];
  pool.top = pool.top - 1;
  return reference;
}

void giveBack(FillNodePool& pool, std::uint32_t reference) {
  pool.top = pool.top + 1;
  pool.freeStack[static_cast<std::size_t>(pool.top)] = reference;
}

FillNode& nodeOf(FillNodePool& pool, std::uint32_t reference) {
  return pool.nodes[static_cast<std::size_t>(nodeIndex(reference))];
}

// The bit that mirrors a crossing at x on row y (x within the bits' range).
bool tracked(std::int16_t x) { return x >= 0 && x < kFillPresentLimit; }
std::uint64_t& presentWord(FillNodePool& pool, std::int32_t y, std::int16_t x) {
  return pool.present[static_cast<std::size_t>(y)][static_cast<std::size_t>(x >> 6)];
}
std::uint64_t presentBit(std::int16_t x) { return std::uint64_t{1} << (x & 63); }
void clearPresent(FillNodePool& pool, std::int32_t y, std::int16_t x) {
  if (tracked(x)) presentWord(pool, y, x) &= ~presentBit(x);
}

// A crossing at x on row y: two at the same place cancel, so a new one
// either removes its twin or is linked in at its sorted place. Without a
// free node the crossing is dropped. Rows outside the row table are never
// filled, and their crossings are dropped too.
void toggleCrossing(FillNodePool& pool, std::int32_t y, std::int32_t x) {
  if (y < 0 || y >= pool.rows) return;
  const std::int16_t at = low16(x);
  // No twin and no free node: dropped, as the walk would find (the bits
  // let a full pool skip the walk; they change nothing that is kept).
  if (pool.top < 0 && tracked(at) && (presentWord(pool, y, at) & presentBit(at)) == 0) return;
  std::uint32_t* link = &pool.rowHeads[static_cast<std::size_t>(y)];
  while (*link != 0 && nodeOf(pool, *link).x < at) link = &nodeOf(pool, *link).next;
  if (*link != 0 && nodeOf(pool, *link).x == at) {
    const std::uint32_t twin = *link;
    *link = nodeOf(pool, twin).next;
    giveBack(pool, twin);
    clearPresent(pool, y, at);
    return;
  }
  const std::uint32_t reference = takeNode(pool);
  if (reference == 0) return;
  FillNode& node = nodeOf(pool, reference);
  node.x = at;
  node.next = *link;
  *link = reference;
  if (tracked(at)) presentWord(pool, y, at) |= presentBit(at);
}

// Where an edge's crossings go: toggled into the pool's rows (even-odd), or
// kept with the edge's direction (non-zero). Called as sink(y, x).
struct ToggleSink {
  FillNodePool& pool;
  void operator()(std::int32_t y, std::int32_t x) const { toggleCrossing(pool, y, x); }
};

// A vertical run of crossings at x on rows y0 to y1 - 1.
template <typename Sink>
void addColumn(Sink& pool, std::int32_t x, std::int32_t y0, std::int32_t y1) {
  for (std::int32_t y = y0; y < y1; ++y) pool(y, x);
}

// Walks the edge from (xa, ya) by whole pixels and toggles one crossing on
// each of its rows before yb: the x of the walk's first pixel on the row.
template <typename Sink>
void walkEdge(Sink& pool, std::int32_t xa, std::int32_t ya, std::int32_t dx,
              std::int32_t dy, std::int32_t yb) {
  const std::int32_t sx = dx > 0 ? 1 : -1;
  const std::int32_t adx = dx > 0 ? dx : -dx;
  const bool yMajor = dy > adx;
  const std::int32_t major = yMajor ? dy : adx;
  const std::int32_t minor = yMajor ? adx : dy;
  std::int32_t err = 2 * minor - major;
  std::int32_t x = xa;
  std::int32_t y = ya;
  std::int32_t lastRow = -32767;
  for (std::int32_t step = 0; step < major; ++step) {
    if (y >= yb) return;
    if (y != lastRow) {
      pool(y, x);
      lastRow = y;
    }
    while (err >= 0) {
      if (yMajor) {
        x += sx;
      } else {
        ++y;
      }
      err -= 2 * major;
    }
    if (yMajor) {
      ++y;
    } else {
      x += sx;
    }
    err += 2 * minor;
  }
}

// The crossings of the edge from (xa, ya) down to (xb, yb), ya < yb, on the
// rows ya to yb - 1 inside the window. The part of the edge left or right of
// the window becomes a column of crossings on its border, so that the rows
// it spans still pair up.
template <typename Sink>
void addEdge(Sink& pool, const Window& w, std::int32_t xa, std::int32_t ya,
             std::int32_t xb, std::int32_t yb) {
  if (yb <= w.top || ya >= w.bottom) return;
  std::int32_t dx = xb - xa;
  std::int32_t dy = yb - ya;
  if (ya < w.top) {
    if (dx != 0) xa += mulDiv(dx, w.top - ya, dy);
    ya = w.top;
    dy = yb - ya;
    if (dy <= 0) return;
    dx = xb - xa;
  }
  if (yb > w.bottom) {
    if (dx != 0) xb += mulDiv(dx, w.bottom - yb, dy);
    yb = w.bottom;
    dy = yb - ya;
    if (dy <= 0) return;
    dx = xb - xa;
  }
  if (dx == 0) {
    addColumn(pool, xa < w.left ? w.left : (xa > w.right ? w.right : xa), ya, yb);
    return;
  }
  if (dx > 0) {
    if (xb <= w.left) return addColumn(pool, w.left, ya, yb);
    if (xa >= w.right) return addColumn(pool, w.right, ya, yb);
    if (xa < w.left) {
      const std::int32_t h = ya + mulDiv(dy, w.left - xa, dx);
      if (h > ya) addColumn(pool, w.left, ya, h);
      ya = h;
      xa = w.left;
      dy = yb - ya;
      if (dy <= 0) return;
      dx = xb - xa;
      if (dx == 0) return addColumn(pool, xa, ya, yb);
    }
    if (xb > w.right) {
      const std::int32_t h = yb + mulDiv(dy, w.right - xb, dx);
      if (h < yb) addColumn(pool, w.right, h, yb);
      yb = h;
      xb = w.right;
      dy = yb - ya;
      if (dy <= 0) return;
      dx = xb - xa;
      if (dx == 0) return addColumn(pool, xa, ya, yb);
    }
  } else {
    if (xa <= w.left) return addColumn(pool, w.left, ya, yb);
    if (xb >= w.right) return addColumn(pool, w.right, ya, yb);
    if (xb < w.left) {
      const std::int32_t h = yb + mulDiv(dy, w.left - xb, dx);
      if (h < yb) addColumn(pool, w.left, h, yb);
      yb = h;
      xb = w.left;
      dy = yb - ya;
      if (dy <= 0) return;
      dx = xb - xa;
      if (dx == 0) return addColumn(pool, xa, ya, yb);
    }
    if (xa > w.right) {
      const std::int32_t h = ya + mulDiv(dy, w.right - xa, dx);
      if (h > ya) addColumn(pool, w.right, ya, h);
      ya = h;
      xa = w.right;
      dy = yb - ya;
      if (dy <= 0) return;
      dx = xb - xa;
      if (dx == 0) return addColumn(pool, xa, ya, yb);
    }
  }
  walkEdge(pool, xa, ya, dx, dy, yb);
}

constexpr std::int64_t floorDiv64(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Writes the pixels xl to xr of row y that lie on a hatch line: a line is
// the `width` pixels from floor(k spacing) on of the coordinate u, which is
// y (horizontal lines), x (vertical), x + y (rising) or x - y (falling).
void writeHatchSpan(RasterDevice& device, const Paint& span, std::int32_t xl, std::int32_t y,
                    std::int32_t xr) {
  if (span.gapColour >= 0) device.fillSpan(xl, y, xr, span.gapColour, 0xFF);
  const std::int64_t spacing = span.hatchSpacing;
  const std::int64_t width = span.hatchWidth;
  const auto lineStart = [spacing](std::int64_t k) { return floorDiv64(k * spacing, kScaleOne); };
  if ((span.hatchLines & kHatchHorizontal) != 0) {
    // The last line that starts at y or above: k spacing < y + 1.
    const std::int64_t k = floorDiv64((std::int64_t{y} + 1) * kScaleOne - 1, spacing);
    if (y < lineStart(k) + width) {
      device.fillSpan(xl, y, xr, span.colour, 0xFF);
      return;
    }
  }
  for (const int line : {kHatchVertical, kHatchRising, kHatchFalling}) {
    if ((span.hatchLines & line) == 0) continue;
    const std::int64_t shift = line == kHatchVertical ? 0 : line == kHatchRising ? y : -std::int64_t{y};
    const std::int64_t low = xl + shift;
    const std::int64_t high = xr + shift;
    for (std::int64_t k = floorDiv64((low - width + 1) * kScaleOne, spacing); lineStart(k) <= high; ++k) {
      const std::int64_t from = std::max(lineStart(k), low);
      const std::int64_t to = std::min(lineStart(k) + width - 1, high);
      if (from <= to) {
        device.fillSpan(static_cast<int>(from - shift), y, static_cast<int>(to - shift), span.colour, 0xFF);
      }
    }
  }
}

// floor(n / d) for d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

std::int64_t positiveModulo(std::int64_t n, std::int64_t m) {
  const std::int64_t r = n % m;
  return r < 0 ? r + m : r;
}

// A pixel centre relative to a point, in 24.8 pixels.
std::int64_t centreOffset(std::int32_t pixel, std::int32_t origin) {
  return (2 * (std::int64_t{pixel} - origin) + 1) << (kVectorFractionBits - 1);
}

// Writes a span as runs of one colour.
class RunWriter {
 public:
  RunWriter(RasterDevice& device, std::int32_t y) : device_(device), y_(y) {}
  void put(std::int32_t x, int colour) {
    if (colour != colour_) {
      flush(x - 1);
      start_ = x;
      colour_ = colour;
    }
  }
  void flush(std::int32_t last) {
    if (colour_ >= 0 && colour_ < 255 && last >= start_) {
      device_.fillSpan(start_, y_, last, colour_, 0xFF);
    }
  }

 private:
  RasterDevice& device_;
  std::int32_t y_;
  std::int32_t start_ = 0;
  int colour_ = -1;
};


void writePatternSpan(RasterDevice& device, const PatternFill& p, std::int32_t xl, std::int32_t y,
                      std::int32_t xr) {
  if (p.cells == nullptr || p.columns <= 0 || p.rows <= 0 || xl > xr) return;
  std::int64_t det = std::int64_t{p.acrossX} * p.downY - std::int64_t{p.acrossY} * p.downX;
  if (det == 0) {
    device.fillSpan(xl, y, xr, p.cells[0], 0xFF);
    return;
  }
  const std::int64_t sign = det < 0 ? -1 : 1;
  det *= sign;
  const std::int64_t dy = centreOffset(y, p.originY);
  RunWriter run(device, y);
  for (std::int32_t x = xl; x <= xr; ++x) {
    const std::int64_t dx = centreOffset(x, p.originX);
    // The centre as u across + v down: u = cross(d, down) / det, v = cross(across, d) / det.
    const std::int64_t u = sign * (dx * p.downY - dy * p.downX);
    const std::int64_t v = sign * (std::int64_t{p.acrossX} * dy - std::int64_t{p.acrossY} * dx);
    const std::int64_t column = positiveModulo(floorDiv(u * p.columns, det), p.columns);
    const std::int64_t row = positiveModulo(floorDiv(v * p.rows, det), p.rows);
    run.put(x, p.cells[static_cast<std::size_t>(row * p.columns + column)]);
  }
  run.flush(xr);
}


void writeSpan(RasterDevice& device, const Paint& paint, std::int32_t xl, std::int32_t y,
               std::int32_t xr) {
  switch (paint.kind) {
    case Paint::Kind::kCells:
      if (paint.cells != nullptr) writePatternSpan(device, *paint.cells, xl, y, xr);
      return;
    case Paint::Kind::kRamp:
      if (paint.ramp != nullptr) device.fillRampSpan(xl, y, xr, *paint.ramp);
      return;
    case Paint::Kind::kHatch:
      writeHatchSpan(device, paint, xl, y, xr);
      return;
    case Paint::Kind::kSolid:
      device.fillSpan(xl, y, xr, paint.colour, 0xFF);
      return;
    case Paint::Kind::kPattern:
      break;
  }
  // The pattern's row: one a pixel on the 640-wide screen, one every
  // cellScale pixels on a larger one.
  const std::int64_t cellRow =
      paint.cellScale == kScaleOne ? y : (std::int64_t{y} * kScaleOne) / paint.cellScale;
  const std::uint8_t mask = paint.bits[cellRow & 7];
  const auto gaps = static_cast<std::uint8_t>(~mask);
  if (mask != 0) device.fillSpan(xl, y, xr, paint.colour, mask);
  if (paint.gapColour >= 0 && gaps != 0) device.fillSpan(xl, y, xr, paint.gapColour, gaps);
}

// Pairs each row's crossings and writes the spans between them, giving every
// node back; an odd last crossing is dropped. Leaves every row head 0.
void fillRows(RasterDevice& device, FillNodePool& pool, const Paint& span, const Window& w) {
  const std::int32_t first = std::max<std::int32_t>(w.top, 0);
  const std::int32_t last = std::min<std::int32_t>(w.bottom, pool.rows - 1);
  for (std::int32_t y = first; y <= last; ++y) {
    std::uint32_t reference = pool.rowHeads[static_cast<std::size_t>(y)];
    pool.rowHeads[static_cast<std::size_t>(y)] = 0;
    while (reference != 0) {
      const FillNode left = nodeOf(pool, reference);
      giveBack(pool, reference);
      clearPresent(pool, y, left.x);
      if (left.next == 0) break;
      const FillNode right = nodeOf(pool, left.next);
      giveBack(pool, left.next);
      clearPresent(pool, y, right.x);
      writeSpan(device, span, left.x, y, right.x - 1);
      reference = right.next;
    }
  }
}


// The crossings of a non-zero fill: each with the direction of its edge
// (+1 down, -1 up), sorted by row and position and summed along each row;
// a span runs from where the sum leaves 0 to where it comes back. At most
// kWindingCrossingsMax are kept (past them, as past a full pool, the rest
// are dropped).
struct WindingCrossing {
  std::int32_t y;
  std::int32_t x;
  std::int32_t direction;
};
inline constexpr std::size_t kWindingCrossingsMax = std::size_t{1} << 21;

struct WindingSink {
  std::vector<WindingCrossing>& crossings;
  std::int32_t rows;
  std::int32_t direction;
  void operator()(std::int32_t y, std::int32_t x) const {
    if (y < 0 || y >= rows || crossings.size() >= kWindingCrossingsMax) return;
    crossings.push_back({y, x, direction});
  }
};

void fillWinding(RasterDevice& device, std::vector<WindingCrossing>& crossings, const Paint& paint) {
  std::sort(crossings.begin(), crossings.end(), [](const WindingCrossing& a, const WindingCrossing& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  std::size_t i = 0;
  while (i < crossings.size()) {
    const std::int32_t y = crossings[i].y;
    std::int32_t winding = 0;
    std::int32_t left = 0;
    for (; i < crossings.size() && crossings[i].y == y; ++i) {
      const WindingCrossing& c = crossings[i];
      const std::int32_t before = winding;
      winding += c.direction;
      if (before == 0 && winding != 0) {
        left = c.x;
      } else if (before != 0 && winding == 0 && c.x > left) {
        writeSpan(device, paint, left, y, c.x - 1);
      }
    }
  }
}

// The filler's polygon: the rings' points as whole pixels, several rings
// made one by the edges in and back (the block has room for that).
std::int32_t pixelOf(std::int32_t v) { return static_cast<std::int32_t>(wholePixel(v)); }

}  // namespace

void RasterDevice::fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) {
  if (edge != nullptr) return fillOutlined(rings, paint, *edge);
  if (pool_ == nullptr || rings.counts.empty() || rings.points.empty()) return;
  std::size_t total = 0;
  for (const std::int32_t count : rings.counts) total += static_cast<std::size_t>(std::max(count, 0));
  if (total == 0 || total > rings.points.size()) return;
  const Rect clip = drawingClip();
  const Window w{static_cast<std::int32_t>(clip.left), static_cast<std::int32_t>(clip.top),
                 static_cast<std::int32_t>(clip.right), static_cast<std::int32_t>(clip.bottom)};
  FillNodePool& pool = *pool_;
  if (rule == FillRule::kNonZero) {
    // Each ring on its own: the crossings of all of them are summed.
    std::vector<WindingCrossing> crossings;
    WindingSink down{crossings, pool.rows, 1};
    WindingSink up{crossings, pool.rows, -1};
    std::size_t at = 0;
    for (const std::int32_t count : rings.counts) {
      const auto n = static_cast<std::size_t>(std::max(count, 0));
      const SurfacePoint* p = rings.points.data() + at;
      at += n;
      if (n < 2) continue;
      std::int32_t prevX = pixelOf(p[n - 1].x);
      std::int32_t prevY = pixelOf(p[n - 1].y);
      for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t x = pixelOf(p[k].x);
        const std::int32_t y = pixelOf(p[k].y);
        if (y < prevY) {
          addEdge(up, w, x, y, prevX, prevY);
        } else if (y > prevY) {
          addEdge(down, w, prevX, prevY, x, y);
        }
        prevX = x;
        prevY = y;
      }
    }
    fillWinding(*this, crossings, paint);
    return;
  }
  ToggleSink toggle{pool};
  const auto addPolygon = [&](int n, auto pointX, auto pointY) {
    std::int32_t prevX = pointX(n - 1);
    std::int32_t prevY = pointY(n - 1);
    for (int i = 0; i < n; ++i) {
      const std::int32_t x = pointX(i);
      const std::int32_t y = pointY(i);
      if (y < prevY) {
        addEdge(toggle, w, x, y, prevX, prevY);
      } else if (y > prevY) {
        addEdge(toggle, w, prevX, prevY, x, y);
      }
      prevX = x;
      prevY = y;
    }
  };
  if (rings.counts.size() == 1) {
    const SurfacePoint* p = rings.points.data();
    addPolygon(static_cast<int>(total), [p](int i) { return pixelOf(p[i].x); },
               [p](int i) { return pixelOf(p[i].y); });
  } else {
    // Ring 1, its first point, then each later ring, its first point and the
    // first ring's first point: ring 1, R1[0], R2, R2[0], F, ..., Rm, Rm[0],
    // the closing edge going back to F.
    const std::size_t capacity = total + 2 * rings.counts.size();
    std::unique_ptr<std::int32_t[]> block(new (std::nothrow) std::int32_t[2 * capacity]);
    if (!block) return;
    int built = 0;
    const auto append = [&](const SurfacePoint& q) {
      block[static_cast<std::size_t>(2 * built)] = pixelOf(q.x);
      block[static_cast<std::size_t>(2 * built + 1)] = pixelOf(q.y);
      ++built;
    };
    const SurfacePoint first = rings.points[0];
    std::size_t at = 0;
    for (std::size_t r = 0; r < rings.counts.size(); ++r) {
      const auto count = static_cast<std::size_t>(std::max(rings.counts[r], 0));
      if (count == 0) continue;
      for (std::size_t i = 0; i < count; ++i) append(rings.points[at + i]);
      append(rings.points[at]);
      if (at > 0 && r + 1 < rings.counts.size()) append(first);
      at += count;
    }
    const std::int32_t* b = block.get();
    addPolygon(built, [b](int i) { return b[2 * i]; }, [b](int i) { return b[2 * i + 1]; });
  }
  fillRows(*this, pool, paint, w);
}

void RasterDevice::fillOutlined(const Rings& rings, const Paint& paint, const StrokeStyle& edge) {
  if (rings.counts.empty() || rings.counts[0] < 1) return;
  const auto n = static_cast<std::size_t>(rings.counts[0]);
  if (n > rings.points.size()) return;
  useStroke(edge);
  setfillstyle(1, paint.colour);
  fillpoly(static_cast<int>(n), relativePoints(rings.points.first(n)));
}

}  // namespace zant
