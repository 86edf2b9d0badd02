#include "render/defined_dashes.h"

#include <algorithm>
#include <bit>

#include "render/fixed_point.h"
#include "render/line_style.h"

namespace zant {
namespace {

// Where a line stands in the dash cycle: the element and what is left of it.
struct CyclePosition {
  int element = 0;
  std::int64_t left = 0;
};

CyclePosition startOfCycle(const DashLengths& d, std::int64_t cycle) {
  std::int64_t into = d.offset % cycle;
  if (into < 0) into += cycle;
  CyclePosition at;
  for (int i = 0; i < d.count; ++i) {
    if (into < d.lengths[i] || i == d.count - 1) {
      at.element = i;
      at.left = d.lengths[i] - into;
      break;
    }
    into -= d.lengths[i];
  }
  return at;
}

// 24.8 pixels.
constexpr int kSubBits = 8;

struct Segment {
  std::int32_t x0, y0, dx, dy;
  std::int64_t length;  // 24.8 pixels, above 0
  // The point at a distance along the segment, rounded to a pixel.
  std::int32_t xAt(std::int64_t at) const { return x0 + rounded(dx * at); }
  std::int32_t yAt(std::int64_t at) const { return y0 + rounded(dy * at); }
  std::int32_t rounded(std::int64_t n) const {
    const std::int64_t twice = 2 * n;
    const std::int64_t q = twice >= 0 ? (twice + length) / (2 * length) : -((-twice + length) / (2 * length));
    return static_cast<std::int32_t>(q);
  }
};

// Segment i of the chain (from point i to point i + 1), its length 0 when
// its ends are equal.
Segment segmentOf(const std::int16_t* points, int i) {
  Segment s{points[2 * i], points[2 * i + 1], points[2 * i + 2] - points[2 * i],
            points[2 * i + 3] - points[2 * i + 1], 0};
  const std::int64_t fx = std::int64_t{s.dx} << kSubBits;
  const std::int64_t fy = std::int64_t{s.dy} << kSubBits;
  s.length = static_cast<std::int64_t>(isqrt64(static_cast<std::uint64_t>(fx * fx + fy * fy)));
  return s;
}

// The length of one pattern bit on a modern screen, 16.16 pixels: the
// screen's dash scale, or half the line's width when that is more.
std::int64_t bitLength(const LineStyle& style) {
  return std::max<std::int64_t>({style.dashScale, std::int64_t{style.thickness} * kScaleOne / 2, 1});
}

// The registered dash cycles, in pattern bits, dash first.
struct TypeCycle {
  std::int16_t type;
  std::int16_t count;
  std::int16_t bits[6];
};
constexpr TypeCycle kRegisteredCycles[] = {
    {9, 2, {3, 3}},                   // stitch line: short dashes, gaps as long
    {10, 4, {9, 3, 5, 3}},            // chain line: long and short dashes
    {11, 4, {18, 3, 3, 3}},           // centre line: a long dash and a short one
    {12, 2, {6, 3}},                  // hidden line: dashes, short gaps
    {13, 6, {18, 3, 3, 3, 3, 3}},     // phantom line: a long dash and two short ones
};

// The dash cycle of a type on a modern screen, in 24.8 pixels; count 0 for
// a solid line.
DashLengths cycleOfType(const LineStyle& style) {
  DashLengths d;
  const std::int64_t bit = bitLength(style);
  const auto pixels = [bit](int bits) {
    return static_cast<std::int32_t>(std::min<std::int64_t>((bits * bit) >> (kFixedFractionBits - kSubBits), 1 << 28));
  };
  for (const TypeCycle& c : kRegisteredCycles) {
    if (c.type != style.type) continue;
    d.count = c.count;
    for (int i = 0; i < c.count; ++i) d.lengths[i] = pixels(c.bits[i]);
    return d;
  }
  const std::uint16_t a = style.patterns.a;
  if (style.type > 15 || a == kSolidPattern || a == 0) return d;
  // The runs of the 16-bit pattern over its shortest repeat, from its first
  // set bit on (so that an offset is a fraction of that repeat).
  int repeat = 1;
  while (repeat < 16 && std::rotr(a, repeat) != a) repeat *= 2;
  int first = 0;
  while (((a >> first) & 1) == 0) ++first;
  int run = 0;
  bool on = true;
  for (int k = 0; k < repeat; ++k) {
    const bool bitOn = ((a >> ((first + k) % 16)) & 1) != 0;
    if (bitOn != on) {
      d.lengths[d.count++] = pixels(run);
      run = 0;
      on = bitOn;
    }
    ++run;
  }
  d.lengths[d.count++] = pixels(run);
  if (d.count % 2 != 0) {  // ends on: the last dash runs into the first
    d.lengths[0] += d.lengths[d.count - 1];
    --d.count;
  }
  return d;
}

// A point in 24.8 pixels and the device pixel it rounds to.
struct SubPoint {
  std::int64_t x;
  std::int64_t y;
  int pixelX() const { return static_cast<int>((x + (1 << (kSubBits - 1))) >> kSubBits); }
  int pixelY() const { return static_cast<int>((y + (1 << (kSubBits - 1))) >> kSubBits); }
};

// Along segment s, `along` 24.8 pixels from its start and `across` to its
// left (24.8).
SubPoint pointOn(const Segment& s, std::int64_t along, std::int64_t across) {
  const std::int64_t ux = (std::int64_t{s.dx} << (2 * kSubBits)) / s.length;  // 24.8 unit
  const std::int64_t uy = (std::int64_t{s.dy} << (2 * kSubBits)) / s.length;
  return {(std::int64_t{s.x0} << kSubBits) + ((ux * along - uy * across) >> kSubBits),
          (std::int64_t{s.y0} << kSubBits) + ((uy * along + ux * across) >> kSubBits)};
}

// An arrowhead whose tip is the end of segment s (reversed: its start),
// `length` long and `half` wide on either side (24.8 pixels), filled.
void arrowhead(Pen& pen, DeviceColour colour, const Segment& s, bool atStart, std::int64_t length,
               std::int64_t half) {
  const std::int64_t tip = atStart ? 0 : s.length;
  const std::int64_t base = atStart ? length : s.length - length;
  const SubPoint p = pointOn(s, tip, 0);
  const SubPoint a = pointOn(s, base, half);
  const SubPoint b = pointOn(s, base, -half);
  const std::int16_t triangle[6] = {
      static_cast<std::int16_t>(p.pixelX()), static_cast<std::int16_t>(p.pixelY()),
      static_cast<std::int16_t>(a.pixelX()), static_cast<std::int16_t>(a.pixelY()),
      static_cast<std::int16_t>(b.pixelX()), static_cast<std::int16_t>(b.pixelY())};
  // Filled in the line's colour with its edge, one pixel wide.
  pen.flush();
  StrokeStyle edge = pen.stroke();
  edge.pattern = 0xFFFF;
  edge.width = 1;
  edge.gapColour = -1;
  SurfacePoint corners[3];
  for (int i = 0; i < 3; ++i) corners[i] = pen.at(triangle[2 * i], triangle[2 * i + 1]);
  const std::int32_t counts[1] = {3};
  pen.surface().fillArea(Rings{corners, counts}, FillRule::kEvenOdd, solidPaint(colour), &edge);
}

// The single arrow (6), single dot (7) and double arrow (8): the chain
// solid, ending short of an arrowhead's base so that its end does not show
// beside the tip, then the arrowheads or the dot. A closed chain has no
// ends to mark.
void drawMarkedChain(Pen& pen, const LineStyle& style, DeviceColour colour, int n,
                     const std::int16_t* points) {
  int first = 0;
  while (first + 1 < n && segmentOf(points, first).length == 0) ++first;
  int last = n - 2;
  while (last > first && segmentOf(points, last).length == 0) --last;
  const bool closed = points[0] == points[2 * n - 2] && points[1] == points[2 * n - 1];
  if (first + 1 >= n || closed) {
    pen.setPattern(kSolidPattern, style.thickness);
    if (n >= 2) pen.drawPath(n, points);
    return;
  }
  const std::int64_t bit = bitLength(style) >> (kFixedFractionBits - kSubBits);  // 24.8
  const std::int64_t length = 8 * bit;
  const std::int64_t half = 3 * bit;
  const Segment head = segmentOf(points, first);
  const Segment tail = segmentOf(points, last);
  // The line stops at an arrowhead's base where the segment is long enough.
  const std::int64_t room = style.type == 8 && first == last ? 2 * length : length;
  const bool shortenStart = style.type == 8 && head.length > room;
  const bool shortenEnd = style.type != 7 && tail.length > room;
  pen.setPattern(kSolidPattern, style.thickness);
  const SubPoint start = pointOn(head, shortenStart ? length : 0, 0);
  pen.moveTo(static_cast<std::int32_t>(start.pixelX()), static_cast<std::int32_t>(start.pixelY()));
  for (int i = first; i < last; ++i) pen.lineTo(points[2 * i + 2], points[2 * i + 3]);
  const SubPoint end = pointOn(tail, shortenEnd ? tail.length - length : tail.length, 0);
  pen.lineTo(static_cast<std::int32_t>(end.pixelX()), static_cast<std::int32_t>(end.pixelY()));
  pen.endPath();
  pen.setPattern(kSolidPattern, kNormWidth);
  if (style.type == 7) {
    // The end dot: a dot marker of the radius, its edge one pixel wide.
    const int radius = static_cast<int>((5 * bit / 2 + (1 << (kSubBits - 1))) >> kSubBits);
    MarkerShape dot;
    dot.type = 1;
    dot.halfWidth = radius;
    dot.halfHeight = radius;
    dot.stroke = pen.stroke();
    dot.stroke.colour = colour;
    const SurfacePoint centre = pen.at(points[2 * last + 2], points[2 * last + 3]);
    pen.surface().drawMarkers(std::span<const SurfacePoint>(&centre, 1), dot);
  } else {
    arrowhead(pen, colour, tail, false, length, half);
  }
  if (style.type == 8) arrowhead(pen, colour, head, true, length, half);
  pen.moveTo(points[2 * n - 2], points[2 * n - 1]);
}

// The freehand (14) and zigzag (15) break lines: the chain with points set
// off to either side of it along its length, drawn as one chain. The
// freehand line is a wave 12 bits long, 2 bits to either side; the zigzag
// line is straight, with a zigzag 4 bits to either side every 32 bits.
void drawBentChain(Pen& pen, const LineStyle& style, int n, const std::int16_t* points) {
  const std::int64_t bit = bitLength(style) >> (kFixedFractionBits - kSubBits);  // 24.8
  const bool wave = style.type == 14;
  // The wave's offsets at eighths of its length, in 1/256 of its height.
  constexpr int kWave[8] = {0, 181, 256, 181, 0, -181, -256, -181};
  constexpr int kZigzag[4] = {0, 256, -256, 0};
  const std::int64_t step = wave ? 12 * bit / 8 : 3 * bit / 2;
  const std::int64_t height = wave ? 2 * bit : 4 * bit;
  const std::int64_t period = 32 * bit;
  // The offset points in order along the chain: where the j-th lies and
  // how far to the side.
  const auto along = [&](std::int64_t j) {
    return wave ? j * step : (j / 4) * period + period / 2 + (j % 4) * step;
  };
  const auto across = [&](std::int64_t j) {
    return height * (wave ? kWave[j % 8] : kZigzag[j % 4]) / 256;
  };
  pen.setPattern(kSolidPattern, style.thickness);
  pen.moveTo(points[0], points[1]);
  std::int64_t done = 0;  // the chain's length before this segment, 24.8
  std::int64_t j = wave ? 1 : 0;
  for (int i = 0; i + 1 < n; ++i) {
    const Segment s = segmentOf(points, i);
    if (s.length == 0) continue;
    // Never more points than pixels along the segment (bit is at least a
    // 256th of a pixel, so each step moves on).
    while (step > 0 && along(j) < done + s.length) {
      const SubPoint p = pointOn(s, along(j) - done, across(j));
      pen.lineTo(static_cast<std::int32_t>(p.pixelX()), static_cast<std::int32_t>(p.pixelY()));
      ++j;
    }
    pen.lineTo(points[2 * i + 2], points[2 * i + 3]);
    done += s.length;
  }
}

}  // namespace

void drawDefinedChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                      const LineBackdrop& backdrop, int n, const std::int16_t* points,
                      DefinedDashCursor* cursor) {
  if (n < 1 || points == nullptr) return;
  const DashLengths& d = style.dashes;
  std::int64_t cycle = 0;
  for (int i = 0; i < d.count && i < kDashElementsMax; ++i) cycle += d.lengths[i];
  pen.setLineEnds(style.cap, style.join);
  pen.setPattern(kSolidPattern, style.thickness);
  pen.setColour(colour);
  if (d.count <= 0 || d.count > kDashElementsMax || cycle <= 0) {
    if (n >= 2) pen.drawPath(n, points);
  } else {
    CyclePosition at = startOfCycle(d, cycle);
    bool running = false;  // a dash runs on from the segment (or the part) before
    if (cursor != nullptr && cursor->started) {
      at = {cursor->element % d.count, cursor->left};
      running = cursor->running;
    }
    for (int i = 0; i + 1 < n; ++i) {
      const Segment seg = segmentOf(points, i);
      if (seg.length <= 0) continue;
      if (d.restartAtVertices != 0) {
        at = startOfCycle(d, cycle);
        running = false;
      }
      std::int64_t pos = 0;
      // Every element is passed at least once per cycle, and the cycle has a
      // length, so each round of count elements moves on.
      while (pos < seg.length) {
        const bool dash = at.element % 2 == 0;
        const std::int64_t step = at.left < seg.length - pos ? at.left : seg.length - pos;
        if (dash) {
          // Drawn as a chain from its start, so that it joins where it runs
          // on into the next segment.
          if (!running || pos > 0) {
            pen.endPath();
            pen.moveTo(seg.xAt(pos), seg.yAt(pos));
          }
          pen.lineTo(seg.xAt(pos + step), seg.yAt(pos + step));
          running = pos + step >= seg.length;
        } else {
          running = false;
          if (backdrop.transparency == 0 && step > 0) {
            // The gap from where the dash ended to where the next begins, so
            // that no background shows between them.
            pen.setColour(backdrop.auxColour);
            pen.segment(seg.xAt(pos), seg.yAt(pos), seg.xAt(pos + step), seg.yAt(pos + step));
            pen.setColour(colour);
          }
        }
        pos += step;
        at.left -= step;
        if (at.left <= 0 && pos < seg.length) {
          at.element = (at.element + 1) % d.count;
          at.left = d.lengths[at.element];
        }
      }
      if (at.left <= 0) {
        at.element = (at.element + 1) % d.count;
        at.left = d.lengths[at.element];
        running = false;
      }
    }
    if (cursor != nullptr) *cursor = {true, at.element, at.left, running};
  }
  pen.moveTo(points[2 * n - 2], points[2 * n - 1]);
}

bool registeredDecoration(std::int16_t type) { return registeredEnds(type) || type == 14 || type == 15; }

bool registeredEnds(std::int16_t type) { return type >= 6 && type <= 8; }

void drawTypedChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                    const LineBackdrop& backdrop, int n, const std::int16_t* points,
                    DefinedDashCursor* cursor) {
  if (n < 1 || points == nullptr) return;
  if (n < 2 && cursor == nullptr) return;
  pen.setLineEnds(style.cap, style.join);
  pen.setColour(colour);
  if (style.type >= 6 && style.type <= 8) return drawMarkedChain(pen, style, colour, n, points);
  if (style.type == 14 || style.type == 15) {
    drawBentChain(pen, style, n, points);
    pen.endPath();
    return;
  }
  bool point = cursor == nullptr;  // every point the same: the line is a dot of its width
  for (int i = 1; i < n && point; ++i) point = points[2 * i] == points[0] && points[2 * i + 1] == points[1];
  if (point) {
    pen.setPattern(kSolidPattern, style.thickness);
    pen.segment(points[0], points[1], points[0], points[1]);
    pen.endPath();
    return;
  }
  LineStyle typed = style;
  typed.dashes = cycleOfType(style);
  std::int64_t cycle = 0;
  for (int i = 0; i < typed.dashes.count; ++i) cycle += typed.dashes.lengths[i];
  typed.dashes.offset = static_cast<std::int32_t>((cycle * (style.typeOffset & 0xFFFF)) >> kFixedFractionBits);
  drawDefinedChain(pen, typed, colour, backdrop, n, points, cursor);
}

}  // namespace zant
