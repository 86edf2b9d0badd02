#include "cgm/primitives.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

#include "cgm/cell_colours.h"
#include "cgm/element_reader.h"
#include "cgm/figure_elements.h"
#include "render/cell_array.h"
#include "render/curves.h"
#include "render/line_style.h"
#include "render/markers.h"
#include "render/polygons.h"
#include "text/stroked_text.h"
#include "text/text_elements.h"

namespace zant {
namespace {

LineBackdrop backdropOf(const Interpreter& in) {
  return {in.picture.transparency, in.colours.auxColour};
}

constexpr std::int16_t kInteriorValuePattern = 2;
constexpr std::int16_t kInteriorValueInterpolated = 6;

// The pattern or ramp of the shape about to be filled, when the file defined
// the interior in force.
void applyFileInterior(Interpreter& in, FillContext& fill) {
  const std::int16_t style = in.picture.interiorStyle;
  if (style == kInteriorValuePattern) {
    applyPattern(in.patterns, in.mapping, fill);
  } else if (style == kInteriorValueInterpolated) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    fillReferenceOnScreen(in.patterns, in.mapping, fill.window, &x, &y);
    // In true colour every pixel takes the colour at its parameter.
    applyRamp(in.ramp, in.mapping, in.colours.trueColour, x, y, fill);
  }
}

ShapeContext shapeOf(Interpreter& in) {
  const PictureState& p = in.picture;
  FillContext fill{in.colours, in.settings, p.fill, p.transparency, fillWindowOf(in.picture, in.mapping)};
  fill.patternScale = in.mapping.screen.scale;
  if (in.mapping.screen.modern) {
    // Hatch lines a 44th of the picture's larger side apart (11 pixels of a
    // picture 488 wide, as the test suites' references draw them), in
    // proportion to their spacing wide: so in proportion at any size and
    // zoom, with no moire on small screens.
    const VdcRect& e = in.vdc.extent;
    const std::int64_t side = std::max(std::abs(std::int64_t{e.x2} - e.x1), std::abs(std::int64_t{e.y2} - e.y1));
    const std::int64_t perUnit = std::max(in.mapping.sizeScaleX, in.mapping.sizeScaleY);
    fill.hatchSpacing = side * perUnit / 44;
    fill.hatchWidth = static_cast<std::int16_t>(std::clamp<std::int64_t>(
        (fill.hatchSpacing / 11 + kFixedHalf) >> kFixedFractionBits, in.mapping.screen.minWidth, 1024));
  }
  applyFileInterior(in, fill);
  return ShapeContext{
      in.surface,
      in.mapping,
      fill,
      p.line,
      in.colours.lineColour,
      p.edge,
      in.colours.edgeColour,
      backdropOf(in),
  };
}

Vector16 vectorOf(VdcPoint p) { return {p.x, p.y}; }

// Whether a shape goes to an open figure, a compound text path or a region
// being defined instead of the screen.
bool shapeSetAside(const Interpreter& in) {
  return gatheringPieces(in) || definingRegion(in.protection);
}

}  // namespace

ShapeContext primitiveShape(Interpreter& in) { return shapeOf(in); }

namespace {

// A closed shape's points as a protection region takes them, from the point
// buffer: those of a list of its own are copied there first, as many as
// the buffer holds (a region holds far fewer).
int inPointBuffer(Interpreter& in, int count, const std::int16_t* points, int valuesPerPoint) {
  if (points == in.pointBuffer.data()) return count;
  const int kept = std::min(count, static_cast<int>(in.pointBuffer.size()) / valuesPerPoint - 1);
  std::copy(points, points + static_cast<std::ptrdiff_t>(valuesPerPoint) * kept, in.pointBuffer.data());
  return kept;
}

}  // namespace

void polylinePrimitive(Interpreter& in, int count) {
  if (figurePolyline(in, count)) return;
  drawPolyline(in.surface, in.mapping, in.picture.line, in.colours.lineColour, backdropOf(in),
               count, in.pointBuffer.data());
}

void disjointPolylinePrimitive(Interpreter& in, int count) {
  if (figureDisjointPolyline(in, count)) return;
  drawDisjointPolyline(in.surface, in.mapping, in.picture.line, in.colours.lineColour, count,
                       in.pointBuffer.data());
}

void polymarkerPrimitive(Interpreter& in, int count) {
  drawPolymarker(in.surface, in.mapping, in.picture.marker, in.colours.markerColour, count,
                 in.pointBuffer.data());
}

void polygonPrimitive(Interpreter& in, int count, std::int16_t* points) {
  if (figurePolygon(in, count, points) || regionPolygon(in, inPointBuffer(in, count, points, 2))) return;
  drawPolygon(shapeOf(in), count, points);
}

void polygonSetPrimitive(Interpreter& in, int count, std::int16_t* triples) {
  if (figurePolygonSet(in, count, triples) || regionPolygonSet(in, inPointBuffer(in, count, triples, 3))) {
    return;
  }
  drawPolygonSet(shapeOf(in), count, triples);
}

// The point buffer has room for the closing point after 16000 points.
void polygonPrimitive(Interpreter& in, int count) { polygonPrimitive(in, count, in.pointBuffer.data()); }

void polygonSetPrimitive(Interpreter& in, int count) {
  polygonSetPrimitive(in, count, in.pointBuffer.data());
}

void rectanglePrimitive(Interpreter& in, VdcPoint corner1, VdcPoint corner2) {
  if (figureRectangle(in, corner1, corner2) ||
      regionRectangle(in, corner1.x, corner1.y, corner2.x, corner2.y)) {
    return;
  }
  drawRectangle(shapeOf(in), corner1.x, corner1.y, corner2.x, corner2.y);
}

void circlePrimitive(Interpreter& in, VdcPoint centre, std::int16_t radius) {
  if (shapeSetAside(in)) {
    const ArcTrace trace = circleTrace(vectorOf(centre), radius);
    if (figureArc(in, trace) || regionArc(in, trace)) return;
  }
  drawCircle(shapeOf(in), vectorOf(centre), radius);
}

void arc3PointPrimitive(Interpreter& in, VdcPoint start, VdcPoint middle, VdcPoint end,
                        Closure closure) {
  if (shapeSetAside(in)) {
    const ArcTrace trace = arc3PointTrace(vectorOf(start), vectorOf(middle), vectorOf(end), closure);
    if (figureArc(in, trace) || regionArc(in, trace)) return;
  }
  drawArc3Point(shapeOf(in), vectorOf(start), vectorOf(middle), vectorOf(end), closure);
}

void arcCentrePrimitive(Interpreter& in, VdcPoint centre, VdcPoint startVector,
                        VdcPoint endVector, std::int16_t radius, Closure closure) {
  if (shapeSetAside(in)) {
    const ArcTrace trace =
        arcCentreTrace(vectorOf(centre), vectorOf(startVector), vectorOf(endVector), radius, closure);
    if (figureArc(in, trace) || regionArc(in, trace)) return;
  }
  drawArcCentre(shapeOf(in), vectorOf(centre), vectorOf(startVector), vectorOf(endVector), radius,
                closure);
}

void ellipsePrimitive(Interpreter& in, VdcPoint centre, VdcPoint end1, VdcPoint end2) {
  if (shapeSetAside(in)) {
    const ArcTrace trace = ellipseTrace(vectorOf(centre), vectorOf(end1), vectorOf(end2));
    if (figureArc(in, trace) || regionArc(in, trace)) return;
  }
  drawEllipse(shapeOf(in), vectorOf(centre), vectorOf(end1), vectorOf(end2));
}

void ellipticalArcPrimitive(Interpreter& in, VdcPoint centre, VdcPoint end1, VdcPoint end2,
                            VdcPoint startVector, VdcPoint endVector, Closure closure) {
  if (shapeSetAside(in)) {
    const ArcTrace trace = ellipticalArcTrace(vectorOf(centre), vectorOf(end1), vectorOf(end2),
                                              vectorOf(startVector), vectorOf(endVector), closure);
    if (figureArc(in, trace) || regionArc(in, trace)) return;
  }
  drawEllipticalArc(shapeOf(in), vectorOf(centre), vectorOf(end1), vectorOf(end2),
                    vectorOf(startVector), vectorOf(endVector), closure);
}

namespace {

// The colour list of a cell array as a stream of bits, most significant bit
// first, fed from the element (across partitions) a chunk at a time through
// the point buffer, which a cell array does not otherwise use.
struct ColourListBits {
  Interpreter& in;
  std::size_t size = 0;      // bytes of the chunk in the point buffer
  std::size_t position = 0;  // the next of them
  bool lastChunk = false;    // the element has nothing after this chunk
  std::uint64_t held = 0;    // bits read from the chunk and not yet taken
  int heldCount = 0;
  std::uint64_t taken = 0;   // bits taken since the list began
};

bool nextListByte(ColourListBits& bits, std::uint8_t* byte) {
  if (bits.position == bits.size) {
    if (bits.lastChunk) return false;
    std::span<std::int16_t> buffer = bits.in.pointBuffer;
    const int maxPoints = std::min(kPointListMax, static_cast<int>(buffer.size() / 2));
    const int values = readPointRunBytes(bits.in.reader, maxPoints, buffer);
    bits.size = static_cast<std::size_t>(values) * 2;
    bits.position = 0;
    // A chunk short of the maximum ends the element (or the stream failed).
    bits.lastChunk = bits.size < static_cast<std::size_t>(maxPoints) * 4;
    if (bits.size == 0) {
      bits.lastChunk = true;
      return false;
    }
  }
  *byte = reinterpret_cast<const std::uint8_t*>(bits.in.pointBuffer.data())[bits.position++];
  return true;
}

// The next n bits (1 to 32) as an unsigned value; false when the element
// ends first.
bool takeBits(ColourListBits& bits, int n, std::uint32_t* value) {
  while (bits.heldCount < n) {
    std::uint8_t byte = 0;
    if (!nextListByte(bits, &byte)) return false;
    bits.held = (bits.held << 8) | byte;
    bits.heldCount += 8;
  }
  bits.heldCount -= n;
  *value = static_cast<std::uint32_t>(bits.held >> bits.heldCount);
  bits.held &= (std::uint64_t{1} << bits.heldCount) - 1;
  bits.taken += static_cast<std::uint64_t>(n);
  return true;
}

// Every row of the list starts on a 16-bit boundary.
void alignToWord(ColourListBits& bits) {
  const int pad = static_cast<int>((16 - bits.taken % 16) % 16);
  std::uint32_t ignored = 0;
  if (pad > 0) takeBits(bits, pad, &ignored);
}

bool takeCellValue(ColourListBits& bits, bool direct, int precision, CellValue* value) {
  if (!direct) return takeBits(bits, precision, &value->index);
  return takeBits(bits, precision, &value->red) && takeBits(bits, precision, &value->green) &&
         takeBits(bits, precision, &value->blue);
}

// Reads the colour list into the kept cells; stops where the list ends.
void readCellColours(ColourListBits& bits, CellColours& colours, const CellGrid& grid,
                     int precision, bool runLength, int countBits, std::span<CellColour> cells) {
  const int columnsKept = keptColumns(grid);
  for (int j = 0; j < grid.rows; ++j) {
    alignToWord(bits);
    const bool keepRow = j % grid.rowStep == 0;
    CellColour* row =
        cells.data() + static_cast<std::size_t>(j / grid.rowStep) * static_cast<std::size_t>(columnsKept);
    CellValue value;
    if (!runLength) {
      for (int i = 0; i < grid.columns; ++i) {
        if (!takeCellValue(bits, colours.direct, precision, &value)) return;
        if (keepRow && i % grid.columnStep == 0) {
          row[i / grid.columnStep] = deviceColourOfCell(colours, value);
        }
      }
      continue;
    }
    // Runs: a count at the integer precision, then the colour, packed back
    // to back; a run longer than what is left of the row ends at the row's
    // end.
    int i = 0;
    while (i < grid.columns) {
      std::uint32_t count = 0;
      if (!takeBits(bits, countBits, &count) || !takeCellValue(bits, colours.direct, precision, &value)) {
        return;
      }
      const int end = static_cast<int>(std::min<std::int64_t>(std::int64_t{i} + count, grid.columns));
      if (keepRow && end > i) {
        const int first = (i + grid.columnStep - 1) / grid.columnStep;
        const int last = (end - 1) / grid.columnStep;
        if (first <= last) {
          const CellColour colour = deviceColourOfCell(colours, value);
          std::fill(row + first, row + last + 1, colour);
        }
      }
      i = end;
    }
  }
}

}  // namespace

void cellArrayPrimitive(Interpreter& in, VdcPoint p, VdcPoint q, VdcPoint r, std::int16_t nx,
                        std::int16_t ny, std::int16_t localPrecision, std::int16_t mode) {
  if (nx <= 0 || ny <= 0 || in.cellBuffer.empty() || in.pointBuffer.size() < 2) return;
  const bool direct = directColour(in.metafile);
  int precision = localPrecision;
  if (precision == 0) {
    // The metafile's precision; one the element reader would not take as 8
    // bits is 16, as it reads it.
    precision = direct ? in.metafile.colourPrecision : in.metafile.colourIndexPrecision;
    if (!validCellPrecision(precision)) precision = 16;
  }
  if (!validCellPrecision(precision)) return;

  const CellGrid grid = keptGrid(nx, ny, in.cellBuffer.size());
  const std::size_t keptCells =
      static_cast<std::size_t>(keptColumns(grid)) * static_cast<std::size_t>(keptRows(grid));
  std::span<CellColour> cells = in.cellBuffer.first(keptCells);
  std::fill(cells.begin(), cells.end(), kNoCellColour);

  ColourListBits bits{in};
  CellColours colours{in.colours, in.device, in.colourContext(), direct, CellValue{}, kNoCellColour};
  readCellColours(bits, colours, grid, precision, mode == 0, 8 * in.reader.precisions.integerBytes,
                  cells);

  const ScreenRect window = fillWindowOf(in.picture, in.mapping);
  drawCellArray(in.surface, onScreen(in.mapping, p, window), onScreen(in.mapping, q, window), onScreen(in.mapping, r, window),
                grid, cells);
}

namespace {

RunAttributes runAttributesOf(const Interpreter& in) {
  const MetafileState& m = in.metafile;
  return {in.picture.text, in.colours.textColour, in.characterTables,
          currentEncoding(in.characterTables, m.characterSets, m.characterSetCount)};
}

// Draws a completed text with the orientation and alignment in force, and
// the path it follows: the compound text path in force, else the bottom
// edge of the picture's VDC extent.
auto textDrawer(Interpreter& in) {
  return [&in](PendingText& pending) {
    if (in.fonts == nullptr) return;
    OutlineTextFonts outline{*in.outlineFonts, in.fontList};
    OutlineTextFonts* outlineFonts = in.outlineFonts != nullptr ? &outline : nullptr;
    if (in.picture.text.generalizedTextPathMode == kTextPathOff) {
      drawText(in.surface, in.mapping, *in.fonts, pending, in.picture.text, {}, outlineFonts);
      return;
    }
    const VdcRect& e = in.vdc.extent;
    constexpr int kBits = kTextPathFractionBits;
    const std::int32_t bottom = std::int32_t{std::min(e.y1, e.y2)} * (1 << kBits);
    const std::int32_t edge[4] = {std::int32_t{std::min(e.x1, e.x2)} * (1 << kBits), bottom,
                                  std::int32_t{std::max(e.x1, e.x2)} * (1 << kBits), bottom};
    const std::span<const std::int32_t> path =
        in.textPath.defined ? std::span<const std::int32_t>(in.textPath.points)
                            : std::span<const std::int32_t>(edge);
    drawText(in.surface, in.mapping, *in.fonts, pending, in.picture.text, path, outlineFonts);
  };
}

}  // namespace

std::string readTextString(Interpreter& in) {
  const MetafileState& m = in.metafile;
  if (currentEncoding(in.characterTables, m.characterSets, m.characterSetCount) ==
      TextEncoding::kBytes) {
    const int length = readString(in.reader);
    return std::string(in.reader.lastString, static_cast<std::size_t>(length));
  }
  std::string text(kLongTextBytes, '\0');
  const int length =
      readStringBytes(in.reader, reinterpret_cast<std::uint8_t*>(text.data()), kLongTextBytes);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void textPrimitive(Interpreter& in, VdcPoint at, std::int16_t final, std::string text) {
  startText(in.text, runAttributesOf(in), at.x, at.y, final, std::move(text), textDrawer(in));
}

void restrictedTextPrimitive(Interpreter& in, std::int16_t deltaWidth, std::int16_t deltaHeight,
                             VdcPoint at, std::int16_t final, std::string text) {
  startRestrictedText(in.text, runAttributesOf(in), deltaWidth, deltaHeight, at.x, at.y, final,
                      std::move(text), textDrawer(in));
}

void appendTextPrimitive(Interpreter& in, std::int16_t final, std::string text) {
  appendText(in.text, runAttributesOf(in), final, std::move(text), textDrawer(in));
}

}  // namespace zant
