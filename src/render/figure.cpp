#include "render/figure.h"

#include <new>

#include "render/pen.h"

namespace zant {
namespace {

bool regionOpen(const FigurePath& f) { return f.regionStart < f.count; }

void append(FigurePath& f, std::int16_t x, std::int16_t y, bool edge) {
  f.points[static_cast<std::size_t>(2 * f.count)] = x;
  f.points[static_cast<std::size_t>(2 * f.count + 1)] = y;
  f.edges[static_cast<std::size_t>(f.count)] = edge ? 1 : 0;
  ++f.count;
}

// Draws the edge runs: each longest stretch of segments that are edges as
// one chain, so that a dash pattern runs on along it.
void drawEdges(const FigurePath& f, const ShapeContext& shape) {
  const bool edges = shape.edge.visibility == 1;
  if (!edges && shape.fill.style.interiorStyle != kInteriorHollow) return;
  LineStyle style = edges ? shape.edge.line : LineStyle{};
  if (!edges) style.thickness = shape.mapping.screen.minWidth;
  const DeviceColour colour = edges ? shape.edgeColour : hollowOutlineColour(shape);
  Pen pen(shape.surface, shape.mapping);
  int i = 1;
  while (i < f.count) {
    if (f.edges[static_cast<std::size_t>(i)] == 0) {
      ++i;
      continue;
    }
    const int first = i - 1;
    while (i < f.count && f.edges[static_cast<std::size_t>(i)] != 0) ++i;
    const int n = i - first;
    const std::int16_t* chain = f.points.get() + 2 * first;
    if (isDashed(style)) {
      drawStyledChain(pen, style, colour, shape.backdrop, n, chain);
    } else {
      pen.setLineEnds(style.cap, style.join);
      pen.setColour(colour);
      pen.setPattern(kSolidPattern, style.thickness);
      pen.drawPath(n, chain);
    }
  }
}

}  // namespace

void beginFigurePath(FigurePath& f) {
  if (f.open) {
    closeFigureRegion(f);
    return;
  }
  discardFigurePath(f);
  f.points.reset(new (std::nothrow) std::int16_t[2 * static_cast<std::size_t>(kFigurePointsMax)]);
  f.edges.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(kFigurePointsMax)]);
  if (!f.points || !f.edges) {
    f.points.reset();
    f.edges.reset();
  }
  f.open = true;
}

void discardFigurePath(FigurePath& f) {
  f.points.reset();
  f.edges.reset();
  f.open = false;
  f.count = 0;
  f.regionStart = 0;
  f.regions = false;
  f.connect = false;
}

void addFigurePoint(FigurePath& f, std::int16_t x, std::int16_t y, bool edge) {
  if (!f.points) return;
  if (!regionOpen(f)) {
    // A new region: entered from the figure's first point, and room kept
    // for that point, the new one and the region's closing point.
    const int join = f.regions ? 1 : 0;
    f.connect = false;
    if (f.count + join + 2 > kFigurePointsMax) return;
    if (join != 0) append(f, f.points[0], f.points[1], false);
    f.regionStart = f.count;
    append(f, x, y, false);
    return;
  }
  const int last = f.count - 1;
  if (f.points[static_cast<std::size_t>(2 * last)] == x &&
      f.points[static_cast<std::size_t>(2 * last + 1)] == y) {
    return;
  }
  // Room kept for the closing point.
  if (f.count + 2 > kFigurePointsMax) return;
  append(f, x, y, edge || f.connect);
  f.connect = false;
}

void addFigureChain(FigurePath& f, int n, const std::int16_t* points) {
  if (n < 1 || points == nullptr) return;
  addFigurePoint(f, points[0], points[1], false);
  for (int i = 1; i < n; ++i) addFigurePoint(f, points[2 * i], points[2 * i + 1], true);
}

void addFigureLoop(FigurePath& f, int n, const std::int16_t* points) {
  closeFigureRegion(f);
  addFigureChain(f, n, points);
  closeFigureRegion(f, true);
}

void closeFigureRegion(FigurePath& f, bool edge) {
  if (!f.points || !regionOpen(f)) {
    f.connect = false;
    return;
  }
  const std::int16_t x = f.points[static_cast<std::size_t>(2 * f.regionStart)];
  const std::int16_t y = f.points[static_cast<std::size_t>(2 * f.regionStart + 1)];
  const int last = f.count - 1;
  if (last > f.regionStart && (f.points[static_cast<std::size_t>(2 * last)] != x ||
                               f.points[static_cast<std::size_t>(2 * last + 1)] != y)) {
    // The room was kept by every point appended.
    append(f, x, y, edge || f.connect);
  }
  f.regionStart = f.count;
  f.regions = true;
  f.connect = false;
}

void endFigurePath(FigurePath& f, const ShapeContext& shape) {
  closeFigureRegion(f);
  const bool edges = shape.edge.visibility == 1;
  const std::int16_t interior = shape.fill.style.interiorStyle;
  if (f.points && f.count > 0 && (edges || interior != kInteriorEmpty)) {
    fillPolygon(shape.surface, shape.fill, f.count, f.points.get());
    drawEdges(f, shape);
  }
  discardFigurePath(f);
}

}  // namespace zant
