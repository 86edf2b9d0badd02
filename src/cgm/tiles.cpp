#include "cgm/tiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "cgm/cell_colours.h"
#include "cgm/descriptors.h"
#include "cgm/element_reader.h"
#include "cgm/interpreter.h"
#include "cgm/parameters.h"
#include "platform/image_decoders.h"
#include "render/cell_array.h"

namespace zant {
namespace {

__extension__ using Int128 = __int128;

// The compressed bytes of one tile that are kept; a tile with more draws
// what these decode to. The working memory a JPEG decoder may take.
constexpr std::size_t kTileDataMax = std::size_t{64} << 20;
constexpr std::size_t kJpegMemoryMax = std::size_t{64} << 20;
// The bytes of the method-specific parameters that are kept.
constexpr std::size_t kRecordMax = 4096;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Fixed32x32 saturate(Int128 value) {
  return static_cast<Fixed32x32>(
      std::clamp<Int128>(value, std::numeric_limits<Fixed32x32>::min(), std::numeric_limits<Fixed32x32>::max()));
}

// An integer parameter at the metafile's integer precision, unclamped.
std::int32_t readCount(ElementReader& r) {
  const Fixed32x32 value = readIntegerWide(r) >> 32;
  return static_cast<std::int32_t>(std::clamp<Fixed32x32>(value, INT32_MIN, INT32_MAX));
}

// The length of one cell in 16-bit VDC units (32.32) for a cell size
// parameter. The files give the cells per VDC unit (IsoDraw writes 11.81
// for 300 cells an inch in millimetre VDC, and the references draw the
// tiles that size), so a cell is 1 / size units long.
Fixed32x32 cellLength(const ElementReader& r, Fixed32x32 size) {
  if (size <= 0) return 0;
  const Fixed32x32 fileLength = saturate((Int128{1} << 64) / size);
  return plainVdc(r.precisions) ? fileLength : scaleVdcSizeWide(r.scaling, fileLength);
}

// The offset VDC point at the outer corner of a cell of the array.
VdcPoint cornerOf(const TileArrayState& t, std::int64_t column, std::int64_t row) {
  const auto round = [](Int128 value) {
    const Int128 whole = (value + (Int128{1} << 31)) >> 32;
    return static_cast<std::int16_t>(std::clamp<Int128>(whole, INT16_MIN, INT16_MAX));
  };
  return {round(Int128{t.originX} + Int128{column} * t.pathStepX + Int128{row} * t.lineStepX),
          round(Int128{t.originY} + Int128{column} * t.pathStepY + Int128{row} * t.lineStepY)};
}

// Where the next tile goes: the part of it inside the image, in the tile's
// own cells, and the corners of that part.
struct TilePlace {
  std::int32_t firstColumn = 0;  // of the tile's cells
  std::int32_t firstRow = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  VdcPoint p;  // the outer corner of the part's first cell
  VdcPoint q;  // the corner opposite p
  VdcPoint r;  // the outer corner of the last cell of the first row
};

bool placeNextTile(TileArrayState& t, TilePlace* place) {
  if (t.open == 0) return false;
  const std::int64_t k = t.nextTile;
  if (t.nextTile < INT32_MAX) ++t.nextTile;
  const std::int64_t tileColumn = k % t.tilesAlongPath;
  const std::int64_t tileRow = k / t.tilesAlongPath;
  if (tileRow >= t.tilesAlongLine) return false;
  const std::int64_t startColumn = tileColumn * t.tileColumns;
  const std::int64_t startRow = tileRow * t.tileRows;
  const std::int64_t c0 = std::max<std::int64_t>(startColumn, t.firstColumn);
  const std::int64_t c1 =
      std::min<std::int64_t>(startColumn + t.tileColumns, std::int64_t{t.firstColumn} + t.imageColumns);
  const std::int64_t r0 = std::max<std::int64_t>(startRow, t.firstRow);
  const std::int64_t r1 = std::min<std::int64_t>(startRow + t.tileRows, std::int64_t{t.firstRow} + t.imageRows);
  if (c0 >= c1 || r0 >= r1) return false;
  place->firstColumn = static_cast<std::int32_t>(c0 - startColumn);
  place->firstRow = static_cast<std::int32_t>(r0 - startRow);
  place->columns = static_cast<std::int32_t>(c1 - c0);
  place->rows = static_cast<std::int32_t>(r1 - r0);
  place->p = cornerOf(t, c0, r0);
  place->r = cornerOf(t, c1, r0);
  place->q = cornerOf(t, c1, r1);
  return true;
}

// The kept cells of the drawn part of one tile, addressed by the tile's own
// cell coordinates.
struct TileCells {
  CellGrid grid;
  std::int32_t firstColumn = 0;
  std::int32_t firstRow = 0;
  std::int32_t columnsKept = 0;
  std::int32_t rowsKept = 0;
  std::span<CellColour> cells;

  // The kept cells of tile row y, or nullptr when the row is not kept.
  CellColour* row(std::int64_t y) const {
    const std::int64_t j = y - firstRow;
    if (j < 0 || j >= grid.rows || j % grid.rowStep != 0) return nullptr;
    return cells.data() + static_cast<std::size_t>(j / grid.rowStep) * static_cast<std::size_t>(columnsKept);
  }
  // The tile column of kept cell k of a row.
  std::int64_t column(std::int32_t k) const { return firstColumn + std::int64_t{k} * grid.columnStep; }
  // The rows of the tile up to the last drawn one.
  std::int32_t rowsNeeded() const { return firstRow + grid.rows; }
};

bool prepareCells(Interpreter& in, const TilePlace& place, TileCells* cells) {
  if (in.cellBuffer.empty() || place.columns > kCellGridMax || place.rows > kCellGridMax) return false;
  cells->grid = keptGrid(place.columns, place.rows, in.cellBuffer.size());
  cells->firstColumn = place.firstColumn;
  cells->firstRow = place.firstRow;
  cells->columnsKept = keptColumns(cells->grid);
  cells->rowsKept = keptRows(cells->grid);
  cells->cells = in.cellBuffer.first(static_cast<std::size_t>(cells->columnsKept) *
                                     static_cast<std::size_t>(cells->rowsKept));
  std::fill(cells->cells.begin(), cells->cells.end(), kNoCellColour);
  return true;
}

void drawTile(Interpreter& in, const TilePlace& place, const TileCells& cells) {
  const ScreenRect window = fillWindowOf(in.picture, in.mapping);
  drawCellArray(in.surface, onScreen(in.mapping, place.p, window), onScreen(in.mapping, place.q, window),
                onScreen(in.mapping, place.r, window), cells.grid, cells.cells);
}

// The method-specific parameters: a structured data record, written as a
// string is (a length byte, or 255 and 15-bit lengths with a continuation
// bit). Up to kRecordMax bytes are kept, the rest passed over.
std::vector<std::uint8_t> readRecord(ElementReader& r) {
  std::vector<std::uint8_t> record;
  const auto take = [&](std::size_t length) {
    std::uint8_t scratch[256];
    while (length > 0) {
      const std::size_t n = std::min(length, sizeof scratch);
      const std::size_t got = readParameterBytes(r, scratch, n);
      const std::size_t keep = std::min(got, kRecordMax - std::min(kRecordMax, record.size()));
      record.insert(record.end(), scratch, scratch + keep);
      if (got < n) return false;
      length -= n;
    }
    return true;
  };
  if (r.remaining <= 0 && r.morePartitions != 1) return record;
  const std::uint8_t first = readByte(r);
  if (first < 255) {
    take(first);
    return record;
  }
  for (;;) {
    const auto word = static_cast<std::uint16_t>(readInt16(r));
    if (streamFailed(r) || !take(word & 0x7FFFu) || (word & 0x8000u) == 0) break;
  }
  return record;
}

// The rest of the element, the compressed cells, after `room` bytes left
// free at the front.
std::vector<std::uint8_t> readBitstream(ElementReader& r, std::size_t room) {
  std::vector<std::uint8_t> data(room);
  constexpr std::size_t kChunk = 1 << 16;
  while (data.size() - room < kTileDataMax) {
    const std::size_t before = data.size();
    const std::size_t n = std::min(kChunk, kTileDataMax - (before - room));
    data.resize(before + n);
    const std::size_t got = readParameterBytes(r, data.data() + before, n);
    data.resize(before + got);
    if (got < n) break;
  }
  return data;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The members of a structured data record: each a data type (an index), a
// count (an integer) and that many values of the type, at the metafile's
// precisions.
struct RecordMembers {
  static constexpr std::int64_t kTypeEnum = 5;
  static constexpr std::int64_t kTypeInteger = 6;
  static constexpr std::int64_t kTypeIndex = 11;
  static constexpr std::int64_t kTypeBitStream = 20;

  std::span<const std::uint8_t> record;
  const Precisions& precisions;
  std::size_t at = 0;

  // A big-endian value of `bytes` bytes; signed when asked.
  bool value(int bytes, bool isSigned, std::int64_t* out) {
    if (record.size() - at < static_cast<std::size_t>(bytes)) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | record[at++];
    const int unused = 64 - 8 * bytes;
    *out = isSigned ? static_cast<std::int64_t>(v << unused) >> unused : static_cast<std::int64_t>(v);
    return true;
  }
  // The next member's type and count; false at the record's end.
  bool next(std::int64_t* type, std::int64_t* count) {
    return at < record.size() && value(precisions.indexBytes, false, type) &&
           value(precisions.integerBytes, false, count);
  }
  // Passes over the member's values; false when the record holds fewer or
  // their size is not known (a bit stream runs to the record's end).
  bool skip(std::int64_t type, std::int64_t count) {
    int size = 0;
    if (type == kTypeEnum) size = 2;
    if (type == kTypeInteger) size = precisions.integerBytes;
    if (type == kTypeIndex) size = precisions.indexBytes;
    if (size == 0 || count < 0 ||
        static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(size) > record.size() - at) {
      return false;
    }
    at += static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    return true;
  }
};

// The PNG chunks a tile carries in its method-specific parameters (files
// give the IHDR chunk there, and the further chunks as the bitstream): the
// bit stream member's whole chunks.
std::vector<std::uint8_t> pngChunksOfRecord(std::span<const std::uint8_t> record, const Precisions& precisions) {
  std::vector<std::uint8_t> chunks;
  RecordMembers members{record, precisions};
  std::int64_t type = 0;
  std::int64_t count = 0;
  while (members.next(&type, &count)) {
    if (type == RecordMembers::kTypeBitStream) {
      std::span<const std::uint8_t> bits = record.subspan(members.at);
      if (bits.size() >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), bits.begin())) {
        bits = bits.subspan(8);
      }
      while (bits.size() >= 12) {
        const std::uint64_t length = std::uint64_t{bigEndian32(bits.data())} + 12;
        if (length > bits.size()) break;
        chunks.insert(chunks.end(), bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(length));
        bits = bits.subspan(static_cast<std::size_t>(length));
      }
      break;
    }
    if (!members.skip(type, count)) break;
  }
  return chunks;
}

// The bits of a run's count in the run-length form: the run-count
// precision, the one integer the method-specific parameters hold for it
// (BITONAL TILE and TILE alike), or the integer precision when the record
// gives none (or none from 1 to 32).
int runCountBits(std::span<const std::uint8_t> record, const Precisions& precisions) {
  RecordMembers members{record, precisions};
  std::int64_t type = 0;
  std::int64_t count = 0;
  std::int64_t bits = 0;
  if (members.next(&type, &count) && type == RecordMembers::kTypeInteger && count >= 1 &&
      members.value(precisions.integerBytes, true, &bits) && bits >= 1 && bits <= 32) {
    return static_cast<int>(bits);
  }
  return 8 * precisions.integerBytes;
}

// The bits of a packed stream, most significant first.
struct PackedBits {
  std::span<const std::uint8_t> data;
  std::uint64_t position = 0;  // in bits

  // n bits (1 to 32) at bit `at`; false past the end.
  bool at(std::uint64_t bit, int n, std::uint32_t* value) const {
    if (bit + static_cast<std::uint64_t>(n) > std::uint64_t{data.size()} * 8) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((data[static_cast<std::size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1u);
    *value = static_cast<std::uint32_t>(v);
    return true;
  }
  bool take(int n, std::uint32_t* value) {
    if (!at(position, n, value)) return false;
    position += static_cast<std::uint64_t>(n);
    return true;
  }
  void alignTo(std::int32_t padding) {
    if (padding > 1) position = (position + static_cast<std::uint64_t>(padding) - 1) / static_cast<std::uint64_t>(padding) *
                                static_cast<std::uint64_t>(padding);
  }
};

// The bits of one row in the bitmap form: rows follow each other, each
// starting on a multiple of `padding` bits when the row padding indicator
// is above 1.
std::uint64_t rowStride(std::int64_t columns, int bitsPerCell, std::int32_t padding) {
  std::uint64_t bits = static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(bitsPerCell);
  if (padding > 1) {
    const auto p = static_cast<std::uint64_t>(padding);
    bits = (bits + p - 1) / p * p;
  }
  return bits;
}

// A cell colour as read becomes a device colour, or kNoCellColour when it
// is the transparent cell colour.
CellColour cellColour(const RasterState& raster, CellColours& colours, const CellValue& value) {
  if (transparentCell(raster, colours.direct, value)) return kNoCellColour;
  return deviceColourOfCell(colours, value);
}

CellValue cellValueOf(const ColourParameter& colour) {
  CellValue value;
  if (colour.direct) {
    value.red = colour.value.red;
    value.green = colour.value.green;
    value.blue = colour.value.blue;
  } else {
    value.index = static_cast<std::uint16_t>(colour.index);
  }
  return value;
}

// Fax rows into the kept cells.
struct BitonalSink final : BitRowSink {
  const TileCells& cells;
  CellColour background;
  CellColour foreground;
  BitonalSink(const TileCells& c, CellColour bg, CellColour fg) : cells(c), background(bg), foreground(fg) {}
  void bitRow(int y, std::span<const std::uint8_t> bits) override {
    CellColour* row = cells.row(y);
    if (row == nullptr) return;
    for (std::int32_t k = 0; k < cells.columnsKept; ++k) {
      const std::int64_t x = cells.column(k);
      if ((x >> 3) >= static_cast<std::int64_t>(bits.size())) break;
      const bool set = ((bits[static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7))) & 1) != 0;
      row[k] = set ? foreground : background;
    }
  }
};

// The packed and run-length forms, bitonal (one bit a cell, 1 the
// foreground) or in colour (an index or three components a cell, at the
// cell colour precision). A run is a count at the run-count precision and
// the cell colour after it, and never continues into the next row.
struct CellReader {
  const TileCells& cells;
  std::int32_t tileColumns;
  std::int32_t padding;
  int countBits;
  // One cell's colour: for a bitonal tile the bit decides.
  bool bitonal = false;
  CellColour background = kNoCellColour;
  CellColour foreground = kNoCellColour;
  int precision = 1;
  bool direct = false;
  const RasterState* raster = nullptr;
  CellColours* colours = nullptr;

  int bitsPerCell() const { return bitonal ? 1 : (direct ? 3 * precision : precision); }

  bool valueAt(const PackedBits& bits, std::uint64_t at, CellValue* value) const {
    if (bitonal) return bits.at(at, 1, &value->index);
    if (!direct) return bits.at(at, precision, &value->index);
    const auto p = static_cast<std::uint64_t>(precision);
    return bits.at(at, precision, &value->red) && bits.at(at + p, precision, &value->green) &&
           bits.at(at + 2 * p, precision, &value->blue);
  }

  CellColour colourOf(const CellValue& value) const {
    if (bitonal) return value.index != 0 ? foreground : background;
    return cellColour(*raster, *colours, value);
  }

  void packed(std::span<const std::uint8_t> data) const {
    const PackedBits bits{data, 0};
    const int cellBits = bitsPerCell();
    const std::uint64_t stride = rowStride(tileColumns, cellBits, padding);
    for (std::int32_t y = 0; y < cells.rowsNeeded(); ++y) {
      CellColour* row = cells.row(y);
      if (row == nullptr) continue;
      for (std::int32_t k = 0; k < cells.columnsKept; ++k) {
        CellValue value;
        const std::uint64_t at = static_cast<std::uint64_t>(y) * stride +
                                 static_cast<std::uint64_t>(cells.column(k)) * static_cast<std::uint64_t>(cellBits);
        if (!valueAt(bits, at, &value)) return;
        row[k] = colourOf(value);
      }
    }
  }

  void runLength(std::span<const std::uint8_t> data) const {
    PackedBits bits{data, 0};
    const int cellBits = bitsPerCell();
    for (std::int32_t y = 0; y < cells.rowsNeeded(); ++y) {
      bits.alignTo(padding);
      CellColour* row = cells.row(y);
      std::int64_t x = 0;
      while (x < tileColumns) {
        std::uint32_t count = 0;
        CellValue value;
        if (!bits.take(countBits, &count) || !valueAt(bits, bits.position, &value)) return;
        bits.position += static_cast<std::uint64_t>(cellBits);
        const std::int64_t end = std::min<std::int64_t>(x + count, tileColumns);
        if (row != nullptr && end > x) {
          // The kept cells whose column lies in x .. end - 1.
          const std::int64_t first = std::max<std::int64_t>(0, (x - cells.firstColumn + cells.grid.columnStep - 1) /
                                                                   cells.grid.columnStep);
          const std::int64_t last = std::min<std::int64_t>(cells.columnsKept - 1,
                                                           (end - 1 - cells.firstColumn) >= 0
                                                               ? (end - 1 - cells.firstColumn) / cells.grid.columnStep
                                                               : -1);
          if (first <= last) {
            const CellColour colour = colourOf(value);
            std::fill(row + first, row + last + 1, colour);
          }
        }
        x = end;
      }
    }
  }
};

// JPEG and PNG pixels into the kept cells: eight-bit components brought to
// the colour value extent and matched as direct colours; a pixel less than
// half opaque draws nothing.
struct PixelSink final : PixelRowSink {
  const TileCells& cells;
  const RasterState& raster;
  CellColours& colours;
  Rgb16 minimum;
  Rgb16 maximum;
  PixelSink(const TileCells& c, const RasterState& rs, CellColours& cc, const ColourValueExtent& extent)
      : cells(c), raster(rs), colours(cc), minimum(extent.minimum), maximum(extent.maximum) {}

  bool imageSize(int, int) override { return true; }

  static std::uint32_t scaled(std::uint8_t v, std::uint16_t low, std::uint16_t high) {
    return static_cast<std::uint32_t>(std::max<std::int64_t>(
        0, low + (std::int64_t{high} - low) * v / 255));
  }

  void pixels(int y, int firstX, int stepX, std::span<const std::uint8_t> rgba) override {
    CellColour* row = cells.row(y);
    if (row == nullptr || stepX <= 0) return;
    const std::int64_t count = static_cast<std::int64_t>(rgba.size() / 4);
    for (std::int32_t k = 0; k < cells.columnsKept; ++k) {
      const std::int64_t offset = cells.column(k) - firstX;
      if (offset < 0 || offset % stepX != 0) continue;
      const std::int64_t i = offset / stepX;
      if (i >= count) break;
      const std::uint8_t* p = rgba.data() + i * 4;
      if (p[3] < 128) continue;
      CellValue value;
      value.red = scaled(p[0], minimum.red, maximum.red);
      value.green = scaled(p[1], minimum.green, maximum.green);
      value.blue = scaled(p[2], minimum.blue, maximum.blue);
      row[k] = cellColour(raster, colours, value);
    }
  }
};

bool faxCoding(std::int16_t compression, FaxCoding* coding) {
  switch (compression) {
    case kTileT6:
      *coding = FaxCoding::kT6;
      return true;
    case kTileT4OneDimensional:
      *coding = FaxCoding::kT4OneDimensional;
      return true;
    case kTileT4TwoDimensional:
      *coding = FaxCoding::kT4TwoDimensional;
      return true;
    default:
      return false;
  }
}

}  // namespace

void resetRasterState(RasterState& raster) { raster = RasterState{}; }

bool transparentCell(const RasterState& raster, bool direct, const CellValue& value) {
  if (raster.transparentCellColour != 1) return false;
  if (!direct) return value.index == raster.transparentIndex;
  return value.red == raster.transparentRed && value.green == raster.transparentGreen &&
         value.blue == raster.transparentBlue;
}

void beginTileArray(Interpreter& in) {
  ElementReader& r = in.reader;
  TileArrayState& t = in.raster.tiles;
  t = TileArrayState{};
  VdcPoint position;
  readPoint(in, &position.x, &position.y);
  const std::int16_t pathDirection = readEnum(r);
  const std::int16_t lineDirection = readEnum(r);
  t.tilesAlongPath = readCount(r);
  t.tilesAlongLine = readCount(r);
  t.tileColumns = readCount(r);
  t.tileRows = readCount(r);
  const Fixed32x32 pathLength = cellLength(r, readRealWide(r));
  const Fixed32x32 lineLength = cellLength(r, readRealWide(r));
  t.firstColumn = readCount(r);
  t.firstRow = readCount(r);
  t.imageColumns = readCount(r);
  t.imageRows = readCount(r);
  if (t.tilesAlongPath <= 0 || t.tilesAlongLine <= 0 || t.tileColumns <= 0 || t.tileRows <= 0 ||
      t.firstColumn < 0 || t.firstRow < 0 || t.imageColumns <= 0 || t.imageRows <= 0 ||
      pathLength <= 0 || lineLength <= 0 || pathDirection < 0 || pathDirection > 3 ||
      lineDirection < 0 || lineDirection > 1) {
    return;  // nothing of this array is drawn
  }
  // The cell path at 0, 90, 180 or 270 degrees; the lines follow at 90
  // degrees to it (0) or at 270 (1).
  constexpr int kPath[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const int px = kPath[pathDirection][0];
  const int py = kPath[pathDirection][1];
  const int turn = lineDirection == 0 ? 1 : -1;
  t.originX = Fixed32x32{position.x} * kFixed32x32One;
  t.originY = Fixed32x32{position.y} * kFixed32x32One;
  t.pathStepX = px * pathLength;
  t.pathStepY = py * pathLength;
  t.lineStepX = -py * turn * lineLength;
  t.lineStepY = px * turn * lineLength;
  t.open = 1;
}

void endTileArray(RasterState& raster) { raster.tiles.open = 0; }

void bitonalTile(Interpreter& in) {
  ElementReader& r = in.reader;
  const std::int16_t compression = readIndex(r);
  const std::int32_t padding = readCount(r);
  ColourParameter background;
  ColourParameter foreground;
  if (!readColourParameter(in.reader, in.metafile, &background) || !readColourParameter(in.reader, in.metafile, &foreground)) return;
  TilePlace place;
  if (!placeNextTile(in.raster.tiles, &place)) return;
  TileCells cells;
  if (!prepareCells(in, place, &cells)) return;

  const bool direct = directColour(in.metafile);
  CellColours colours{in.colours, in.device, in.colourContext(), direct, CellValue{}, kNoCellColour};
  const CellColour bg = cellColour(in.raster, colours, cellValueOf(background));
  const CellColour fg = cellColour(in.raster, colours, cellValueOf(foreground));
  const TileArrayState& t = in.raster.tiles;

  if (compression == kTileNullBackground || compression == kTileNullForeground) {
    std::fill(cells.cells.begin(), cells.cells.end(), compression == kTileNullBackground ? bg : fg);
    drawTile(in, place, cells);
    return;
  }
  const std::vector<std::uint8_t> record = readRecord(r);
  const std::vector<std::uint8_t> data = readBitstream(r, 0);
  FaxCoding coding{};
  if (faxCoding(compression, &coding)) {
    BitonalSink sink(cells, bg, fg);
    // A tile of no decoded row draws nothing, and is not walked over.
    if (decodeFax(data, coding, t.tileColumns, cells.rowsNeeded(), sink) == 0) return;
  } else if (compression == kTileBitmap || compression == kTileRunLength) {
    CellReader reader{cells, t.tileColumns, padding, runCountBits(record, r.precisions)};
    reader.bitonal = true;
    reader.background = bg;
    reader.foreground = fg;
    if (compression == kTileBitmap) {
      reader.packed(data);
    } else {
      reader.runLength(data);
    }
  } else {
    return;  // LZW and unknown types draw nothing
  }
  drawTile(in, place, cells);
}

void colourTile(Interpreter& in) {
  ElementReader& r = in.reader;
  const std::int16_t compression = readIndex(r);
  const std::int32_t padding = readCount(r);
  const std::int32_t localPrecision = readCount(r);
  TilePlace place;
  if (!placeNextTile(in.raster.tiles, &place)) return;
  if (compression != kTileBitmap && compression != kTileRunLength && compression != kTileBaselineJpeg &&
      compression != kTilePng) {
    return;  // the null forms have no colours; LZW and unknown types draw nothing
  }
  const bool direct = directColour(in.metafile);
  int precision = localPrecision;
  if (precision == 0) {
    precision = direct ? in.metafile.colourPrecision : in.metafile.colourIndexPrecision;
    if (!validCellPrecision(precision)) precision = 16;
  }
  const bool packedForm = compression == kTileBitmap || compression == kTileRunLength;
  if (packedForm && !validCellPrecision(precision)) return;
  TileCells cells;
  if (!prepareCells(in, place, &cells)) return;

  const std::vector<std::uint8_t> record = readRecord(r);
  const TileArrayState& t = in.raster.tiles;
  if (packedForm) {
    CellColours colours{in.colours, in.device, in.colourContext(), direct, CellValue{}, kNoCellColour};
    CellReader reader{cells, t.tileColumns, padding, runCountBits(record, r.precisions)};
    reader.precision = precision;
    reader.direct = direct;
    reader.raster = &in.raster;
    reader.colours = &colours;
    const std::vector<std::uint8_t> data = readBitstream(r, 0);
    if (compression == kTileBitmap) {
      reader.packed(data);
    } else {
      reader.runLength(data);
    }
  } else {
    // JPEG and PNG give direct colours whatever the colour selection mode;
    // the transparent cell colour applies only when it is one.
    CellColours colours{in.colours, in.device, in.colourContext(), true, CellValue{}, kNoCellColour};
    RasterState matching = in.raster;
    if (!direct) matching.transparentCellColour = 0;
    PixelSink sink(cells, matching, colours, in.metafile.colourValueExtent);
    if (compression == kTileBaselineJpeg) {
      const std::vector<std::uint8_t> data = readBitstream(r, 0);
      if (decodeJpeg(data, cells.rowsNeeded(), kJpegMemoryMax, sink) == 0) return;
    } else {
      // A PNG stream as the file gives it, or, when it lacks the signature,
      // the signature and the record's chunks put before it.
      const std::vector<std::uint8_t> chunks = pngChunksOfRecord(record, r.precisions);
      const std::size_t room = kPngSignature.size() + chunks.size();
      std::vector<std::uint8_t> data = readBitstream(r, room);
      std::span<const std::uint8_t> stream(data);
      const std::span<const std::uint8_t> given = stream.subspan(room);
      if (given.size() >= kPngSignature.size() &&
          std::equal(kPngSignature.begin(), kPngSignature.end(), given.begin())) {
        stream = given;
      } else {
        std::copy(kPngSignature.begin(), kPngSignature.end(), data.begin());
        std::copy(chunks.begin(), chunks.end(), data.begin() + static_cast<std::ptrdiff_t>(kPngSignature.size()));
      }
      if (decodePng(stream, cells.rowsNeeded(), sink) == 0) return;
    }
  }
  drawTile(in, place, cells);
}

void transparentCellColour(Interpreter& in) {
  RasterState& raster = in.raster;
  const std::int16_t indicator = readEnum(in.reader);
  ColourParameter colour;
  if (!readColourParameter(in.reader, in.metafile, &colour)) return;
  const CellValue value = cellValueOf(colour);
  raster.transparentCellColour = indicator == 1 ? 1 : 0;
  raster.transparentIndex = value.index;
  raster.transparentRed = value.red;
  raster.transparentGreen = value.green;
  raster.transparentBlue = value.blue;
}

}  // namespace zant
