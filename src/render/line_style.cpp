#include "render/line_style.h"

#include <algorithm>
#include <bit>

namespace zant {
namespace {

// The dash pattern table: pattern A of each row; B is A reversed.
constexpr std::uint16_t kDashRows[7] = {
    0xFFFF,  // 0: solid (types 0, 7, ...)
    0xFFFF,  // 1: solid
    0x00FF,  // 2: dash, 8 drawn, 8 gap
    0x3333,  // 3: dot, 2 drawn, 2 gap
    0x0E3F,  // 4: dash-dot, 6 drawn, 3 gap, 3 drawn, 4 gap
    0x333F,  // 5: dash-dot-dot, 6 drawn, then 2 gap, 2 drawn three times
    0x0F0F,  // 6: 4 drawn, 4 gap (type 6, private type -1)
};

constexpr std::uint16_t reversed16(std::uint16_t value) {
  std::uint16_t result = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if ((value >> bit) & 1) result = static_cast<std::uint16_t>(result | (1u << (15 - bit)));
  }
  return result;
}

std::int32_t absolute(std::int32_t v) { return v < 0 ? -v : v; }

}  // namespace

DashPatterns dashPatternsForType(std::int16_t type) {
  std::int32_t t = type;
  if (t < 0) t = 5 - t;
  const std::uint16_t a = kDashRows[t % 7];
  return {a, reversed16(a)};
}

namespace {

// Replaces each run of more than four consecutive points that share their
// coordinate `axis` (0 x, 1 y) by its first point, the two points where the
// other coordinate is least and greatest, and its last point. Returns the
// new count; works in place.
int compressRuns(std::int16_t* points, int n, int axis) {
  const int other = 1 - axis;
  int out = 0;
  int i = 0;
  const auto emit = [&](std::int16_t a, std::int16_t b) {
    points[2 * out + axis] = a;
    points[2 * out + other] = b;
    ++out;
  };
  while (i < n) {
    const std::int16_t line = points[2 * i + axis];
    int j = i;
    std::int16_t low = points[2 * i + other];
    std::int16_t high = low;
    while (j + 1 < n && points[2 * (j + 1) + axis] == line) {
      ++j;
      low = std::min(low, points[2 * j + other]);
      high = std::max(high, points[2 * j + other]);
    }
    const std::int16_t first = points[2 * i + other];
    const std::int16_t last = points[2 * j + other];
    if (j - i + 1 > 4) {
      emit(line, first);
      emit(line, low);
      emit(line, high);
      emit(line, last);
    } else {
      for (int k = i; k <= j; ++k) emit(line, points[2 * k + other]);
    }
    i = j + 1;
  }
  return out;
}

// Drops points equal to the one before, but for the second point.
int dropRepeats(std::int16_t* points, int n) {
  if (n <= 2) return n;
  int kept = 2;
  for (int i = 2; i < n; ++i) {
    const std::int16_t x = points[2 * i];
    const std::int16_t y = points[2 * i + 1];
    if (x == points[2 * kept - 2] && y == points[2 * kept - 1]) continue;
    points[2 * kept] = x;
    points[2 * kept + 1] = y;
    ++kept;
  }
  return kept;
}

// The chain drawer of the 640-wide screen: patterns rotated per segment.
// phase: the pixels of the pattern laid down before the chain, modulo 16;
// left at those laid down by its end.
void drawPatternedChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                        const LineBackdrop& backdrop, int n, const std::int16_t* points, int& phase) {
  pen.setColour(colour);
  std::int16_t x0 = points[0];
  std::int16_t y0 = points[1];
  pen.moveTo(x0, y0);
  for (int i = 1; i < n; ++i) {
    const std::int16_t x1 = points[2 * i];
    const std::int16_t y1 = points[2 * i + 1];
    if (x1 == x0 && y1 == y0) continue;  // the phase runs on unchanged
    const std::int32_t length = std::max(absolute(x1 - x0), absolute(y1 - y0));
    std::uint16_t pattern = 0;
    if (y1 > y0) {
      // The device starts this segment at its first point: A, moved on by
      // the pixels already laid down.
      pattern = std::rotr(style.patterns.a, phase);
      phase = static_cast<int>((phase + length) % 16);
    } else {
      // Started at its second point: B, counted back from the far end.
      phase = static_cast<int>((phase + length) % 16);
      pattern = std::rotl(style.patterns.b, (phase + 1) % 16);
    }
    // With opaque gaps, the gaps in the auxiliary colour, so that no
    // background shows.
    StrokeStyle stroke = pen.stroke();
    stroke.pattern = pattern;
    stroke.width = style.thickness;
    stroke.gapColour = backdrop.transparency == 0 ? backdrop.auxColour : -1;
    pen.setStroke(stroke);
    pen.lineTo(x1, y1);
    x0 = x1;
    y0 = y1;
  }
}

}  // namespace

void drawStyledChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                     const LineBackdrop& backdrop, int n, const std::int16_t* points) {
  if (n < 2 || points == nullptr) return;
  if (style.dashes.count > 0) return drawDefinedChain(pen, style, colour, backdrop, n, points);
  if (style.modern) return drawTypedChain(pen, style, colour, backdrop, n, points);
  pen.setLineEnds(style.cap, style.join);
  int phase = 0;
  drawPatternedChain(pen, style, colour, backdrop, n, points, phase);
}

namespace {

void drawChainPartWith(Pen& pen, const LineStyle& style, DeviceColour colour,
                       const LineBackdrop& backdrop, int n, const std::int16_t* points, ChainCursor& cursor) {
  const bool first = !cursor.started;
  cursor.started = true;
  if (style.dashes.count > 0) {
    drawDefinedChain(pen, style, colour, backdrop, n, points, &cursor.dashes);
    return;
  }
  if (style.modern && isDashed(style) && !registeredEnds(style.type)) {
    drawTypedChain(pen, style, colour, backdrop, n, points, &cursor.dashes);
    return;
  }
  // The line ends are set once: setting them ends the surface's open path.
  if (first) pen.setLineEnds(style.cap, style.join);
  // (A modern screen's arrowheads and end dot are not drawn on a line in
  // parts: it is drawn solid.)
  if (style.patterns.a == kSolidPattern || style.modern) {
    if (first) {
      pen.setPattern(kSolidPattern, style.thickness);
      pen.setColour(colour);
      pen.moveTo(points[0], points[1]);
    }
    // A point equal to the one before adds nothing.
    std::int16_t x = points[0];
    std::int16_t y = points[1];
    for (int i = 1; i < n; ++i) {
      const std::int16_t x1 = points[2 * i];
      const std::int16_t y1 = points[2 * i + 1];
      if (x1 == x && y1 == y) continue;
      pen.lineTo(x1, y1);
      cursor.drawn = true;
      x = x1;
      y = y1;
    }
    return;
  }
  int phase = static_cast<int>(cursor.phase);
  drawPatternedChain(pen, style, colour, backdrop, n, points, phase);
  cursor.phase = phase;
}

}  // namespace

void drawChainPart(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                   DeviceColour colour, const LineBackdrop& backdrop, int n, const std::int16_t* points,
                   ChainCursor& cursor) {
  if (n < 1 || points == nullptr) return;
  Pen pen(surface, mapping);
  // A later part goes on from where the one before left the pen.
  if (cursor.started) {
    pen.setStroke(cursor.stroke);
    pen.startAt(cursor.x, cursor.y);
  }
  drawChainPartWith(pen, style, colour, backdrop, n, points, cursor);
  pen.flush();
  cursor.stroke = pen.stroke();
  cursor.x = pen.x();
  cursor.y = pen.y();
}

void endChainParts(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                   ChainCursor& cursor) {
  // A solid line of equal points shows its pixel, as drawPolyline's does.
  const bool solid = style.dashes.count == 0 && style.patterns.a == kSolidPattern;
  if (cursor.started && solid && !cursor.drawn) {
    Pen pen(surface, mapping);
    pen.setStroke(cursor.stroke);
    pen.startAt(cursor.x, cursor.y);
    pen.lineTo(cursor.x, cursor.y);
  }
  cursor = ChainCursor{};
}

void drawPolylinePart(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                      DeviceColour colour, const LineBackdrop& backdrop, int n, std::int16_t* points,
                      ChainCursor& cursor) {
  if (n < 1 || points == nullptr) return;
  mapPoints(mapping, n, points);
  drawChainPart(surface, mapping, style, colour, backdrop, n, points, cursor);
}

void drawPolyline(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                  DeviceColour colour, const LineBackdrop& backdrop, int n, std::int16_t* points) {
  if (n < 1 || points == nullptr) return;
  Pen pen(surface, mapping);
  pen.setLineEnds(style.cap, style.join);
  pen.setPattern(style.patterns.a, style.thickness);
  pen.setColour(colour);
  mapPoints(mapping, n, points);
  if (isDashed(style)) {
    drawStyledChain(pen, style, colour, backdrop, n, points);
    return;
  }
  // Dense curves map many points onto each pixel. For a one-pixel solid
  // line the chain is shortened in place first, drawing the same pixels:
  // a run of points in one column (or one row) covers just the span from its
  // lowest to its highest point, so its inner points are replaced by those
  // two; and a point equal to the one before adds nothing (the first
  // segment is kept, so that a line of equal points still shows its pixel).
  // The device then draws the chain in one call.
  int kept = n;
  if (style.thickness == kNormWidth && n > 2) {
    kept = compressRuns(points, n, 0);
    kept = compressRuns(points, kept, 1);
    kept = dropRepeats(points, kept);
  }
  if (kept >= 2) pen.drawPath(kept, points);
  // The pen ends at the last point, as a line to it would leave it.
  pen.moveTo(points[2 * kept - 2], points[2 * kept - 1]);
}

void drawDisjointPolyline(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                          DeviceColour colour, int n, std::int16_t* points) {
  if (n < 1 || points == nullptr) return;
  Pen pen(surface, mapping);
  pen.setLineEnds(style.cap, style.join);
  pen.setPattern(style.patterns.a, style.thickness);
  pen.setColour(colour);
  mapPoints(mapping, n, points);
  for (int i = 0; i < n / 2; ++i) {
    const std::int16_t* p = points + 4 * i;
    if (style.dashes.count > 0 || (style.modern && isDashed(style))) {
      // Each pair is a line of its own, starting the dash cycle afresh.
      drawStyledChain(pen, style, colour, LineBackdrop{}, 2, p);
      continue;
    }
    pen.segment(p[0], p[1], p[2], p[3]);
  }
}

}  // namespace zant
