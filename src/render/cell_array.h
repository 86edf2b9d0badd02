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
// and arrays that share an edge neither overlap nor leave a gap.
//
// Integer arithmetic throughout (64-bit products); each row of the clip
// window that the parallelogram crosses costs a constant amount of work and
// then one step per covered pixel, and consecutive pixels of one colour go
// to the device as one fillSpan.
#pragma once

#include <cstdint>
#include <span>

#include "platform/device.h"
#include "render/mapping.h"

namespace zant {

// A cell's colour: a device colour 0-15, or on a true-colour screen a
// colour with its own red, green and blue (see DeviceColour).
using CellColour = std::uint32_t;
// A cell colour that draws nothing: the cell's pixels keep what was there.
inline constexpr CellColour kNoCellColour = 0xFFFFFFFFu;

// The largest column or row count (and step) drawCellArray takes; larger
// grids draw nothing.
inline constexpr int kCellGridMax = 1 << 24;

// The cells of the array and the ones whose colours are kept. With steps
// above 1 only every columnStep-th column of every rowStep-th row is kept:
// the colours hold ceil(columns / columnStep) x ceil(rows / rowStep) cells,
// row-major, and kept cell (i, j) stands for the columns i x columnStep up
// to the next kept one and the rows j x rowStep likewise.
struct CellGrid {
  int columns = 0;
  int rows = 0;
  int columnStep = 1;
  int rowStep = 1;
};

// The kept columns and rows of a grid.
int keptColumns(const CellGrid& grid);
int keptRows(const CellGrid& grid);

// Draws the array clipped to `clip` (inclusive, absolute screen pixels).
// colours: one per kept cell, a device colour 0-15 (or a true colour on a
// true-colour screen), or kNoCellColour (draws nothing). Nothing is drawn
// when the corners are collinear, the grid is empty or beyond kCellGridMax,
// or colours holds fewer than the kept cells.
void drawCellArray(Device& device, DevicePoint p, DevicePoint q, DevicePoint r,
                   const CellGrid& grid, std::span<const CellColour> colours, ScreenRect clip);

}  // namespace zant
