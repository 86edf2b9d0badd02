// Drawing a cell array: a parallelogram of the screen divided into columns
// and rows of cells, each cell one device colour.
//
// The corners are device pixels in absolute screen coordinates, measured at
// pixel edges: p is the outer corner of the first cell of the first row, r
// the outer corner of the last cell of the first row, q the corner
// diagonally opposite p. Columns run from p towards r, rows from r towards
// q; the fourth corner is p + q - r, and any parallelogram (rotated,
// sheared, mirrored) is drawn. A pixel is drawn when its centre lies inside
// the parallelogram, in the colour of the cell its centre falls in (nearest
// neighbour): with the parameters u along the columns and v along the rows
// of the centre, 0 <= u < 1 and 0 <= v < 1, cell column floor(u x columns),
// cell row floor(v x rows). So an axis-aligned array from (10, 10) to
// (20, 20) covers pixels 10 to 19 on both axes, as a filled rectangle does,
// and arrays that share an edge neither overlap nor leave a gap. The
// surface draws it (Surface::drawCells) within its clip rectangle.
#pragma once

#include <cstdint>
#include <span>

#include "render/mapping.h"
#include "surface/surface.h"

namespace zant {

// colours: one per kept cell, a device colour 0-15 (or a true colour on a
// true-colour screen), or kNoCellColour (draws nothing). Nothing is drawn
// when the corners are collinear, the grid is empty or beyond kCellGridMax,
// or colours holds fewer than the kept cells.
inline void drawCellArray(Surface& surface, DevicePoint p, DevicePoint q, DevicePoint r,
                          const CellGrid& grid, std::span<const CellColour> colours) {
  surface.drawCells(CellArray{pixelPoint(p.x, p.y), pixelPoint(q.x, q.y), pixelPoint(r.x, r.y), grid, colours});
}

}  // namespace zant
