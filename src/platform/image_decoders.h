// Compressed raster images decoded with the system's libraries: CCITT T.4
// and T.6 through libtiff, JPEG through libjpeg(-turbo), PNG through libpng
// (and zlib).
//
// libtiff and libjpeg (with the libraries libtiff itself loads) are opened
// by their sonames when a tile first needs them, not at start: most runs
// never decode a fax or JPEG tile. Where one cannot be opened, its tiles
// decode nothing, as damaged data would.
//
// Every decoder works on a complete byte stream in memory and hands the
// image to a sink row by row, as it decodes: no decoder holds more than a
// row or two of pixels (and what its library needs for one row), so the
// size of an image is never the size of an allocation. The caller says how
// many rows it wants; decoding stops after the last of them. A damaged or
// truncated stream delivers the rows decoded before the damage and then
// stops; nothing is printed.
//
// None of the libraries can pass over a row or part of one (each row is
// decoded whole, and from the rows before it), so the work of an image is
// its width times the rows wanted, whatever the caller keeps of them. That
// work is bounded before anything is decoded (ImageBounds); an image beyond
// the bounds decodes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zant {

// Receives the rows of a bitonal image: packed bits, most significant first,
// 1 for a black (foreground) pixel.
class BitRowSink {
 public:
  virtual ~BitRowSink() = default;
  virtual void bitRow(int y, std::span<const std::uint8_t> bits) = 0;
};

// Receives the pixels of a colour image as red, green, blue, alpha bytes.
class PixelRowSink {
 public:
  virtual ~PixelRowSink() = default;
  // The image's size before any pixel; false stops the decoding.
  virtual bool imageSize(int columns, int rows) = 0;
  // Pixels of row y at columns firstX, firstX + stepX, ...: four bytes each.
  // An interlaced image gives each row in several such calls.
  virtual void pixels(int y, int firstX, int stepX, std::span<const std::uint8_t> rgba) = 0;
};

enum class FaxCoding { kT4OneDimensional, kT4TwoDimensional, kT6 };

// The most an image may ask of a decoder: its width, the rows decoded (the
// image's, up to the last one wanted; all of them for an interlaced PNG or
// a JPEG of several scans, which are decoded whole) and the pixels of
// those rows. The defaults follow the largest screen, 16384 pixels a side:
// a tile shown over all of it at a cell a pixel is 16384 x 16384 cells,
// every row of which is decoded even when the cell buffer keeps only every
// 16th (the pixels); a narrow or flat tile may be four times as long on
// one side (a row of 65536 pixels is at most 512 KiB, 16-bit RGBA).
struct ImageBounds {
  int columns = 1 << 16;
  int rows = 1 << 16;
  std::int64_t pixels = std::int64_t{1} << 28;
};

// Decodes rows 0 to rows - 1 of a columns-wide fax image; returns the rows
// delivered.
int decodeFax(std::span<const std::uint8_t> data, FaxCoding coding, int columns, int rows,
              BitRowSink& sink, const ImageBounds& bounds = {});

// Decodes rows 0 to rows - 1 (or fewer, as the image has) of a JPEG stream
// (baseline or not) or a PNG stream (with its signature); returns the rows
// delivered (for an interlaced PNG, counted pass by pass: the passes up to
// the last that holds a wanted row). A JPEG whose decoding needs more
// working memory than memoryLimit bytes (progressive images keep their
// coefficients) decodes nothing.
int decodeJpeg(std::span<const std::uint8_t> data, int rows, std::size_t memoryLimit, PixelRowSink& sink,
               const ImageBounds& bounds = {});
int decodePng(std::span<const std::uint8_t> data, int rows, PixelRowSink& sink, const ImageBounds& bounds = {});

// Opens the shared library `soname` and looks up each of `names` into
// functions[0 ...]; false (and every function null) when the library or
// any of the names is missing. The library stays open.
bool openRuntimeLibrary(const char* soname, std::span<const char* const> names, void** functions);

}  // namespace zant
