#include "render/polygons.h"

#include <memory>
#include <new>

namespace zant {
namespace {

bool filled(std::int16_t interiorStyle) {
  return interiorStyle != kInteriorHollow && interiorStyle != kInteriorEmpty;
}

// Sets the device up for an outline drawn with plain lineto calls: the edge
// set when the edges are visible, else the one-pixel outline in the fill
// colour of a hollow shape.
void setOutlineStyle(const ShapeContext& shape) {
  shape.device.setLineEnds(shape.edge.line.cap, shape.edge.line.join);
  if (shape.edge.visibility == 1) {
    shape.device.setlinestyle(kUserBitLine, shape.edge.line.patterns.a, shape.edge.line.thickness);
    shape.device.setcolor(shape.edgeColour);
  } else {
    shape.device.setlinestyle(kUserBitLine, kSolidPattern, shape.mapping.screen.minWidth);
    shape.device.setcolor(hollowOutlineColour(shape));
  }
}

// A polygon set's visible edges on a screen that draws wide lines with
// joins: each subpolygon is gone round from the vertex after an invisible
// edge, so that its visible edges make as few chains as they can and every
// corner between two visible edges is joined (also where the subpolygon
// starts). The last subpolygon without a closing flag is not closed.
void drawSetOutlineInChains(Device& device, int n, const std::int16_t* triples) {
  const auto flagOf = [triples](int i) { return triples[3 * i + 2]; };
  const auto isClose = [](std::int16_t flag) { return flag == 2 || flag == 3; };
  int first = 0;
  while (first < n) {
    int last = first;
    while (last < n - 1 && !isClose(flagOf(last))) ++last;
    const bool closed = isClose(flagOf(last));
    const int count = last - first + 1;
    // Edge j runs from vertex first + j to the next one round the subpolygon.
    const auto visible = [&](int j) {
      if (j == count - 1 && !closed) return false;
      return (flagOf(first + j) & 1) != 0;
    };
    const auto point = [&](int j) { return triples + 3 * (first + j % count); };
    int start = 0;
    for (int j = 0; j < count; ++j) {
      if (!visible(j)) {
        start = (j + 1) % count;
        break;
      }
    }
    bool drawing = false;
    for (int t = 0; t < count; ++t) {
      const int j = (start + t) % count;
      if (!visible(j)) {
        drawing = false;
        continue;
      }
      if (!drawing) {
        device.moveto(point(j)[0], point(j)[1]);
        drawing = true;
      }
      device.lineto(point(j + 1)[0], point(j + 1)[1]);
    }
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
  fillPolygon(shape.device, shape.pool, shape.fill, n, points);
  if (!edges && interior != kInteriorHollow) return;
  points[2 * n] = points[0];
  points[2 * n + 1] = points[1];
  if (edges && shape.edge.line.patterns.a != kSolidPattern) {
    drawStyledChain(shape.device, shape.edge.line, shape.edgeColour, shape.backdrop, n + 1, points);
    return;
  }
  setOutlineStyle(shape);
  shape.device.moveto(points[0], points[1]);
  for (int i = 1; i <= n; ++i) shape.device.lineto(points[2 * i], points[2 * i + 1]);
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
    if (n > kPolygonSetFillLimit) return;
    // One fill polygon for the whole set: each subpolygon after the first is
    // joined to the set's first point by an edge in and the same edge back,
    // whose crossings cancel. A point can append three (itself, its
    // subpolygon's start, the set's first point), so the block is sized for
    // that, whatever the subpolygons' lengths.
    const std::size_t capacity = 3 * static_cast<std::size_t>(n) + 1;
    std::unique_ptr<std::int16_t[]> block(new (std::nothrow) std::int16_t[2 * capacity]);
    if (!block) return;
    int built = 0;
    const auto append = [&](std::int16_t x, std::int16_t y) {
      block[static_cast<std::size_t>(2 * built)] = x;
      block[static_cast<std::size_t>(2 * built + 1)] = y;
      ++built;
    };
    const std::int16_t firstX = triples[0];
    const std::int16_t firstY = triples[1];
    std::int16_t startX = firstX;
    std::int16_t startY = firstY;
    bool newSubpolygon = false;
    bool firstCloseSeen = false;
    for (int i = 0; i < n; ++i) {
      const std::int16_t x = triples[3 * i];
      const std::int16_t y = triples[3 * i + 1];
      append(x, y);
      if (newSubpolygon) {
        startX = x;
        startY = y;
        newSubpolygon = false;
      }
      if (isClose(flagOf(i))) {
        append(startX, startY);
        if (firstCloseSeen) {
          append(firstX, firstY);
        } else {
          firstCloseSeen = true;
        }
        newSubpolygon = true;
      }
    }
    if (isClose(flagOf(n - 1))) {
      --built;  // the last point appended
    } else {
      append(startX, startY);
    }
    fillPolygon(shape.device, shape.pool, shape.fill, built, block.get());
  }

  if (!edges && interior != kInteriorHollow) return;
  setOutlineStyle(shape);
  Device& device = shape.device;
  if (shape.mapping.screen.mappedWidths) {
    drawSetOutlineInChains(device, n, triples);
    return;
  }
  device.moveto(triples[0], triples[1]);
  std::int16_t startX = triples[0];
  std::int16_t startY = triples[1];
  bool pending = false;
  std::int16_t previousFlag = flagOf(0);
  // The first point may close a subpolygon of its own.
  if (isClose(previousFlag)) {
    if ((previousFlag & 1) != 0) {
      device.lineto(startX, startY);
    } else {
      device.moveto(startX, startY);
    }
    pending = true;
  }
  for (int i = 1; i < n; ++i) {
    const std::int16_t x = triples[3 * i];
    const std::int16_t y = triples[3 * i + 1];
    const std::int16_t flag = flagOf(i);
    if (pending) {
      startX = x;
      startY = y;
      device.moveto(x, y);
      pending = false;
    } else if ((previousFlag & 1) != 0) {
      device.lineto(x, y);
    } else {
      device.moveto(x, y);
    }
    if (isClose(flag)) {
      if ((flag & 1) != 0) {
        device.lineto(startX, startY);
      } else {
        device.moveto(startX, startY);
      }
      pending = true;
    }
    previousFlag = flag;
  }
}

}  // namespace zant
