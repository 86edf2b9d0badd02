// What a filled area is painted with, as the drawing surface receives it: a
// solid colour, an 8 x 8 hatch or dither pattern, the modern screen's hatch
// lines, a pattern of cells the file defined, or an interpolated interior
// (a ramp); and the cells of cell arrays and tiles.
//
// Colours are device colours (screen_metrics.h): 0-15 shown through the
// palette, or on a true-colour screen colours of their own
// (kTrueColourFlag); bytes 16 to 254 of patterns are colours a true-colour
// surface was told of (Surface::defineCellColour).
#pragma once

#include <cstdint>

#include "surface/screen_metrics.h"

namespace zant {

// --- interpolated interiors --------------------------------------------------
//
// A ramp runs through up to kRampStagesMax colours along a parameter: the
// projection on a vector (parallel), or the distance in the ellipse spanned
// by two conjugate radii (elliptical), both 1 at the vector's end. Between
// two stages a smooth ramp takes the colour interpolated between their
// colours at the pixel's parameter (true colour); otherwise the pixel takes
// one stage colour or the other in a 4 x 4 ordered dither whose share
// follows the parameter, so that a ramp still reads as a ramp in 16 colours.
//
// Vectors are drawing pixels in 24.8 fixed point, at most kRampVectorMax in
// each component; the origin is an absolute drawing pixel within 16 bits.
// The parameter is 16.16, worked out at each pixel's centre.

inline constexpr int kVectorFractionBits = 8;
inline constexpr std::int32_t kRampVectorMax = 1 << 20;
inline constexpr int kRampStagesMax = 16;

enum class RampShape : std::int16_t { kParallel = 1, kElliptical = 2 };

struct ColourRamp {
  RampShape shape = RampShape::kParallel;
  // Colours interpolated between the stages, instead of the dither of the
  // two around the pixel's parameter (true colours only).
  bool smooth = false;
  std::int32_t originX = 0;  // the fill reference point, absolute drawing pixels
  std::int32_t originY = 0;
  // Parallel: the first vector runs from the first colour's stage 0 to the
  // parameter 1. Elliptical: two conjugate radii; parameter 1 on the ellipse.
  std::int32_t firstX = 0;
  std::int32_t firstY = 0;
  std::int32_t secondX = 0;
  std::int32_t secondY = 0;
  int colourCount = 0;                           // 1 to kRampStagesMax
  DeviceColour colours[kRampStagesMax] = {};     // device colours, or true colours
  // The parameter (16.16) at which colour i is reached; colour 0 at stages[0].
  std::int32_t stages[kRampStagesMax] = {};
  friend bool operator==(const ColourRamp&, const ColourRamp&) = default;
};

// --- patterns the file defined -------------------------------------------------
//
// A grid of cell colours laid over the plane as a lattice: the reference
// point is the outer corner of the first cell of the first row, the whole
// grid spans the across vector along its rows and the down vector from its
// first row past its last, and the grid repeats in both directions. A pixel
// takes the colour of the cell its centre falls in. Vectors are drawing
// pixels in 24.8 fixed point, at most kPatternVectorMax in each component;
// the reference point is an absolute drawing pixel within 16 bits.

inline constexpr std::int32_t kPatternVectorMax = 1 << 22;

struct PatternFill {
  const std::uint8_t* cells = nullptr;  // columns x rows device colours, row-major
  int columns = 0;
  int rows = 0;
  std::int32_t originX = 0;  // the reference point, absolute pixels
  std::int32_t originY = 0;
  std::int32_t acrossX = 0;  // the grid along its rows, 24.8 pixels
  std::int32_t acrossY = 0;
  std::int32_t downX = 0;    // the grid from its first row past its last
  std::int32_t downY = 0;
};

// --- paint --------------------------------------------------------------------------

// The lines of the modern screen's standard hatches (Paint::hatchLines).
enum HatchLine : int { kHatchHorizontal = 1, kHatchVertical = 2, kHatchRising = 4, kHatchFalling = 8 };

struct Paint {
  enum class Kind : std::uint8_t {
    kSolid,    // every pixel in `colour`
    kPattern,  // an 8 x 8 pattern of bits: 1 bits in `colour`, 0 bits in `gapColour`
    kHatch,    // lines in `colour` (hatchLines), between them `gapColour`
    kCells,    // the pattern of cells `cells`
    kRamp,     // the ramp `ramp`
  };
  Kind kind = Kind::kSolid;
  DeviceColour colour = 0;
  // The colour of a pattern's 0 bits or between hatch lines; -1: those
  // pixels keep what was there.
  DeviceColour gapColour = -1;
  // kPattern: 8 bytes, byte y mod 8 for row y, bit 7 for the column x mod 8
  // = 0, the pattern laid from the screen's corner, each bit cellScale
  // pixels square (16.16).
  const std::uint8_t* bits = nullptr;
  std::int32_t cellScale = kScaleOne;
  // kHatch: lines of HatchLine, hatchSpacing apart along the axes (16.16
  // pixels) and hatchWidth pixels wide: a line is the hatchWidth pixels from
  // floor(k spacing) on of the coordinate y (horizontal lines), x
  // (vertical), x + y (rising) or x - y (falling).
  std::int64_t hatchSpacing = 0;
  std::int16_t hatchWidth = 1;
  int hatchLines = 0;
  const PatternFill* cells = nullptr;
  const ColourRamp* ramp = nullptr;
};

inline Paint solidPaint(DeviceColour colour) {
  Paint paint;
  paint.colour = colour;
  return paint;
}

// --- cells ----------------------------------------------------------------------------

// A cell's colour: a device colour 0-15, or on a true-colour screen a
// colour with its own red, green and blue (see DeviceColour).
using CellColour = std::uint32_t;
// A cell colour that draws nothing: the cell's pixels keep what was there.
inline constexpr CellColour kNoCellColour = 0xFFFFFFFFu;

// The largest column or row count (and step) a cell array may have; larger
// grids draw nothing.
inline constexpr int kCellGridMax = 1 << 24;

// The cells of an array and the ones whose colours are kept. With steps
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
constexpr int keptColumns(const CellGrid& grid) {
  if (grid.columns <= 0 || grid.columnStep <= 0) return 0;
  return (grid.columns - 1) / grid.columnStep + 1;
}
constexpr int keptRows(const CellGrid& grid) {
  if (grid.rows <= 0 || grid.rowStep <= 0) return 0;
  return (grid.rows - 1) / grid.rowStep + 1;
}

}  // namespace zant
