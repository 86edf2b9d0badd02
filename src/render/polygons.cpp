#include "render/polygons.h"

#include <memory>
#include <new>

#include "render/pen.h"
#include "render/surface_points.h"

namespace zant {
namespace {

bool filled(std::int16_t interiorStyle) {
  return interiorStyle != kInteriorHollow && interiorStyle != kInteriorEmpty;
}

// Sets the device up for an outline drawn with plain lineto calls: the edge
// set when the edges are visible, else the one-pixel outline in the fill
// colour of a hollow shape.
void setOutlineStyle(Pen& pen, const ShapeContext& shape) {
  pen.setLineEnds(shape.edge.line.cap, shape.edge.line.join);
  if (shape.edge.visibility == 1) {
    pen.setPattern(shape.edge.line.patterns.a, shape.edge.line.thickness);
    pen.setColour(shape.edgeColour);
  } else {
    pen.setPattern(kSolidPattern, shape.mapping.screen.minWidth);
    pen.setColour(hollowOutlineColour(shape));
  }
}

// Draws the chain of n points with lineto calls after a moveto to its first,
// passing over points that repeat the one before: an edge of no length
// would show as a square where the line is wide. A chain of one point
// repeated is its one pixel.
void lineThrough(Pen& pen, int n, const std::int16_t* points, int stride) {
  pen.moveTo(points[0], points[1]);
  bool drawn = false;
  for (int i = 1; i < n; ++i) {
    const std::int16_t* p = points + stride * i;
    const std::int16_t* before = p - stride;
    if (p[0] == before[0] && p[1] == before[1]) continue;
    pen.lineTo(p[0], p[1]);
    drawn = true;
  }
  if (!drawn && n > 1) pen.lineTo(points[0], points[1]);
}

// A polygon set's edges. Every subpolygon is closed, the last one too
// (its last point's flag says whether that closing edge is visible), and
// edges of no length are passed over.
//
// Where wide lines are joined (the modern screen) or the file defined the
// edge type's dashes, each subpolygon is gone round from the vertex after
// an invisible edge, so that its visible edges make as few chains as they
// can: every corner between two visible edges is joined, also where the
// subpolygon starts, and dashes run on along each chain. The 640-wide
// screen otherwise draws the edges one by one in order, each with the
// device's pattern from its start.
void drawSetOutline(Pen& pen, const ShapeContext& shape, int n, const std::int16_t* triples) {
  const bool edges = shape.edge.visibility == 1;
  const bool dashed = edges && isDashed(shape.edge.line);
  const bool chains = shape.mapping.screen.mappedWidths || (edges && shape.edge.line.dashes.count > 0);
  std::unique_ptr<std::int16_t[]> chain;
  if (chains) {
    chain.reset(new (std::nothrow) std::int16_t[2 * (static_cast<std::size_t>(n) + 1)]);
    if (!chain) return;
  }
  const auto flagOf = [triples](int i) { return triples[3 * i + 2]; };
  const auto isClose = [](std::int16_t flag) { return flag == 2 || flag == 3; };
  int first = 0;
  while (first < n) {
    int last = first;
    while (last < n - 1 && !isClose(flagOf(last))) ++last;
    const int count = last - first + 1;
    const auto point = [&](int j) { return triples + 3 * (first + j % count); };
    // Edge j runs from vertex first + j to the next one round the subpolygon.
    const auto visible = [&](int j) { return (flagOf(first + j) & 1) != 0; };
    const auto empty = [&](int j) {
      return point(j)[0] == point(j + 1)[0] && point(j)[1] == point(j + 1)[1];
    };
    // A subpolygon whose visible edges all have no length is its one point.
    bool anyVisible = false;
    bool anyDrawn = false;
    for (int j = 0; j < count; ++j) {
      anyVisible = anyVisible || visible(j);
      anyDrawn = anyDrawn || (visible(j) && !empty(j));
    }
    if (anyVisible && !anyDrawn) {
      pen.moveTo(point(0)[0], point(0)[1]);
      pen.lineTo(point(0)[0], point(0)[1]);
      first = last + 1;
      continue;
    }
    if (!chains) {
      pen.moveTo(point(0)[0], point(0)[1]);
      for (int j = 0; j < count; ++j) {
        if (visible(j) && !empty(j)) {
          pen.lineTo(point(j + 1)[0], point(j + 1)[1]);
        } else {
          pen.moveTo(point(j + 1)[0], point(j + 1)[1]);
        }
      }
      first = last + 1;
      continue;
    }
    int start = 0;
    for (int j = 0; j < count; ++j) {
      if (!visible(j)) {
        start = (j + 1) % count;
        break;
      }
    }
    int length = 0;  // points of the chain being gathered
    const auto flush = [&]() {
      if (length >= 2) {
        if (dashed) {
          drawStyledChain(pen, shape.edge.line, shape.edgeColour, shape.backdrop, length, chain.get());
        } else {
          lineThrough(pen, length, chain.get(), 2);
        }
      }
      length = 0;
    };
    const auto add = [&](const std::int16_t* p) {
      chain[static_cast<std::size_t>(2 * length)] = p[0];
      chain[static_cast<std::size_t>(2 * length + 1)] = p[1];
      ++length;
    };
    for (int t = 0; t < count; ++t) {
      const int j = (start + t) % count;
      if (!visible(j)) {
        flush();
        continue;
      }
      if (empty(j)) continue;  // the chain goes on through the vertex
      if (length == 0) add(point(j));
      add(point(j + 1));
    }
    flush();
    first = last + 1;
  }
}

}  // namespace

void drawPolygon(const ShapeContext& shape, int n, std::int16_t* points) {
  if (n < 1 || points == nullptr) return;
  const std::int16_t interior = shape.fill.style.interiorStyle;
  const bool edges = shape.edge.visibility == 1;
  if (!edges && interior == kInteriorEmpty) return;
  mapPoints(shape.mapping, n, points);
  fillPolygon(shape.surface, shape.fill, n, points);
  if (!edges && interior != kInteriorHollow) return;
  Pen pen(shape.surface, shape.mapping);
  // Closed back to the first point; a last point that repeats the first
  // already closes it.
  int last = n;
  if (n > 1 && points[2 * n - 2] == points[0] && points[2 * n - 1] == points[1]) --last;
  points[2 * last] = points[0];
  points[2 * last + 1] = points[1];
  if (edges && isDashed(shape.edge.line)) {
    drawStyledChain(pen, shape.edge.line, shape.edgeColour, shape.backdrop, last + 1, points);
    return;
  }
  setOutlineStyle(pen, shape);
  lineThrough(pen, last + 1, points, 2);
}

void drawRectangle(const ShapeContext& shape, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                   std::int16_t y2) {
  std::int16_t corners[10] = {x1, y1, x1, y2, x2, y2, x2, y1, 0, 0};
  drawPolygon(shape, 4, corners);
}

void drawPolygonSet(const ShapeContext& shape, int n, std::int16_t* triples) {
  if (n < 1 || triples == nullptr) return;
  const std::int16_t interior = shape.fill.style.interiorStyle;
  const bool edges = shape.edge.visibility == 1;
  if (interior == kInteriorEmpty && !edges) return;
  for (int i = 0; i < n; ++i) {
    std::int16_t* p = triples + 3 * i;
    const DevicePoint d = mapPoint(shape.mapping, p[0], p[1]);
    p[0] = d.x;
    p[1] = d.y;
  }
  const auto flagOf = [triples](int i) { return triples[3 * i + 2]; };
  const auto isClose = [](std::int16_t flag) { return flag == 2 || flag == 3; };

  if (filled(interior)) {
    // The 640-wide screen fills no set of more than 9000 points (nor draws
    // its edges); a modern screen fills every one.
    if (n > kPolygonSetFillLimit && !shape.mapping.screen.mappedWidths) return;
    // The subpolygons as the area's rings, filled together. The last one,
    // when no close flag ends it, ends with its first point again (closed
    // by that edge, before the edge back to the ring's start).
    SurfacePoints ring(n + 1);
    std::unique_ptr<std::int32_t[]> counts(new (std::nothrow) std::int32_t[static_cast<std::size_t>(n)]);
    if (!ring.valid() || !counts) return;
    const std::int32_t dx = shape.mapping.originX - shape.mapping.drawOriginX;
    const std::int32_t dy = shape.mapping.originY - shape.mapping.drawOriginY;
    const auto at = [&](int i) { return pixelPoint(dx + triples[3 * i], dy + triples[3 * i + 1]); };
    std::size_t rings = 0;
    int first = 0;  // the triple the ring starts with
    int start = 0;  // where it starts in `ring`
    int stored = 0;
    for (int i = 0; i < n; ++i) {
      ring[stored++] = at(i);
      if (isClose(flagOf(i)) || i == n - 1) {
        if (!isClose(flagOf(i))) ring[stored++] = at(first);
        counts[rings++] = stored - start;
        first = i + 1;
        start = stored;
      }
    }
    fillRings(shape.surface, shape.fill, Rings{ring.first(static_cast<std::size_t>(stored)),
                                             std::span<const std::int32_t>(counts.get(), rings)});
  }

  if (!edges && interior != kInteriorHollow) return;
  Pen pen(shape.surface, shape.mapping);
  setOutlineStyle(pen, shape);
  drawSetOutline(pen, shape, n, triples);
}

}  // namespace zant
