// Cell arrays and tiles on the raster: each row of the clip rectangle that
// the parallelogram crosses costs a constant amount of work and then one
// step per covered pixel, and consecutive pixels of one colour are written
// as one fillSpan. Integer arithmetic throughout (64-bit products).
#include <algorithm>

#include "raster/raster_device.h"

namespace zant {
namespace {

// Quotients rounded towards minus and plus infinity, for either sign of the
// divisor (never 0).
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) --q;
  return q;
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && ((n < 0) == (d < 0))) ++q;
  return q;
}

// The x range of a row where a x + b lies in 0..limit - 1; empty (first
// above last) when there is none.
struct Range {
  std::int64_t first;
  std::int64_t last;
};

Range rangeWhereInside(std::int64_t a, std::int64_t b, std::int64_t limit, Range bounds) {
  if (a == 0) {
    if (b >= 0 && b < limit) return bounds;
    return {1, 0};
  }
  if (a > 0) {
    return {std::max(bounds.first, ceilDiv(-b, a)), std::min(bounds.last, floorDiv(limit - 1 - b, a))};
  }
  return {std::max(bounds.first, ceilDiv(limit - 1 - b, a)), std::min(bounds.last, floorDiv(-b, a))};
}

// A cell index along one axis, stepped pixel by pixel along a row: the
// index is floor(numerator / denominator), the numerator growing by a fixed
// step per pixel. The remainder stays in 0..denominator - 1.
struct AxisWalk {
  std::int64_t index;
  std::int64_t remainder;
  std::int64_t stepIndex;
  std::int64_t stepRemainder;
  std::int64_t denominator;

  AxisWalk(std::int64_t numerator, std::int64_t step, std::int64_t d)
      : index(floorDiv(numerator, d)),
        remainder(numerator - index * d),
        stepIndex(floorDiv(step, d)),
        stepRemainder(step - stepIndex * d),
        denominator(d) {}

  void next() {
    index += stepIndex;
    remainder += stepRemainder;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++index;
    }
  }
};

}  // namespace

void RasterDevice::drawCells(const CellArray& cells) {
  const CellGrid& grid = cells.grid;
  const std::span<const CellColour> colours = cells.colours;
  struct Corner {
    std::int64_t x;
    std::int64_t y;
  };
  const Corner p{wholePixel(cells.p.x), wholePixel(cells.p.y)};
  const Corner q{wholePixel(cells.q.x), wholePixel(cells.q.y)};
  const Corner r{wholePixel(cells.r.x), wholePixel(cells.r.y)};
  const Rect clip = drawingClip();
  if (grid.columns <= 0 || grid.rows <= 0 || grid.columnStep <= 0 || grid.rowStep <= 0) return;
  if (grid.columns > kCellGridMax || grid.rows > kCellGridMax || grid.columnStep > kCellGridMax ||
      grid.rowStep > kCellGridMax) {
    return;
  }
  const std::int64_t columnsKept = keptColumns(grid);
  const std::int64_t rowsKept = keptRows(grid);
  if (static_cast<std::uint64_t>(columnsKept * rowsKept) > colours.size()) return;
  if (clip.left > clip.right || clip.top > clip.bottom) return;

  // The column axis a = r - p and the row axis b = q - r. A point x is
  // p + u a + v b with u = cross(x - p, b) / D and v = cross(a, x - p) / D,
  // D = cross(a, b). Pixel centres are (x + 1/2, y + 1/2), so everything is
  // worked in doubled coordinates: U = 2 u |D| and V = 2 v |D| are integers
  // and a centre is inside when 0 <= U, V < 2 |D|.
  const std::int64_t ax = std::int64_t{r.x} - p.x;
  const std::int64_t ay = std::int64_t{r.y} - p.y;
  const std::int64_t bx = std::int64_t{q.x} - r.x;
  const std::int64_t by = std::int64_t{q.y} - r.y;
  const std::int64_t det = ax * by - ay * bx;
  if (det == 0) return;
  const std::int64_t sign = det < 0 ? -1 : 1;
  const std::int64_t limit = 2 * det * sign;

  // Rows: those of the clip window between the lowest and highest corner.
  const std::int64_t sy = std::int64_t{p.y} + q.y - r.y;  // the fourth corner
  const std::int64_t top = std::max<std::int64_t>({clip.top, std::min<std::int64_t>({p.y, q.y, r.y, sy})});
  const std::int64_t bottom =
      std::min<std::int64_t>({clip.bottom, std::max<std::int64_t>({p.y, q.y, r.y, sy})});
  const Range columnsOnScreen{clip.left, clip.right};

  // U and V along a row: U = uStep x + uBase(y), V = vStep x + vBase(y).
  const std::int64_t uStep = sign * 2 * by;
  const std::int64_t vStep = -sign * 2 * ay;
  const std::int64_t px1 = 1 - 2 * std::int64_t{p.x};
  // Cell indices: column floor(U columns / (limit columnStep)), row
  // floor(V rows / (limit rowStep)), which is the kept cell of the cell the
  // centre falls in.
  const std::int64_t columnDenominator = limit * grid.columnStep;
  const std::int64_t rowDenominator = limit * grid.rowStep;

  for (std::int64_t y = top; y <= bottom; ++y) {
    const std::int64_t py1 = 2 * y + 1 - 2 * std::int64_t{p.y};
    const std::int64_t uBase = sign * (px1 * by - py1 * bx);
    const std::int64_t vBase = sign * (py1 * ax - px1 * ay);
    Range span = rangeWhereInside(uStep, uBase, limit, columnsOnScreen);
    span = rangeWhereInside(vStep, vBase, limit, span);
    if (span.first > span.last) continue;

    AxisWalk column((uStep * span.first + uBase) * grid.columns, uStep * grid.columns,
                    columnDenominator);
    AxisWalk row((vStep * span.first + vBase) * grid.rows, vStep * grid.rows, rowDenominator);
    std::int64_t runStart = span.first;
    CellColour runColour = kNoCellColour;
    const int screenY = static_cast<int>(y);
    for (std::int64_t x = span.first; x <= span.last; ++x) {
      // The walk stays inside the grid; the clamp only guards the lookup.
      const std::int64_t i = std::clamp<std::int64_t>(column.index, 0, columnsKept - 1);
      const std::int64_t j = std::clamp<std::int64_t>(row.index, 0, rowsKept - 1);
      const CellColour colour = colours[static_cast<std::size_t>(j * columnsKept + i)];
      if (colour != runColour) {
        if (runColour != kNoCellColour && x > runStart) {
          fillSpan(static_cast<int>(runStart), screenY, static_cast<int>(x - 1),
                          static_cast<int>(runColour), 0xFF);
        }
        runStart = x;
        runColour = colour;
      }
      column.next();
      row.next();
    }
    if (runColour != kNoCellColour) {
      fillSpan(static_cast<int>(runStart), screenY, static_cast<int>(span.last),
                      static_cast<int>(runColour), 0xFF);
    }
  }
}

}  // namespace zant
