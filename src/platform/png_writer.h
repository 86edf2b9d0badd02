// Writing pictures as PNG files (libpng).
//
// Screens are a few flat colours, so they are written with a palette (4 bits
// a pixel up to 16 colours, else 8), which is a fraction of the data RGB
// would be to filter and compress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zant {

enum PngResult : int {
  kPngOk = 0,
  kPngBadImage = -1,      // no pixels, a null buffer or a scale out of range
  kPngCannotOpen = -2,    // the file cannot be created
  kPngWriteFailed = -3,   // libpng or the file system failed while writing
};

inline constexpr int kPngMaxScale = 16;
// The resolutions a PNG may be marked with (pixels per inch; 0: none).
inline constexpr int kPngMaxDpi = 9600;

struct PngColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const PngColour&, const PngColour&) = default;
};

// Writes width x height pixels of 8-bit RGB (rows top first, 3 bytes a
// pixel) to `path`, each pixel as a scale x scale block (1 to kPngMaxScale).
// A picture of more than 256 colours is written as RGB. A file left
// half-written by a failure is removed.
int writePng(const std::string& path, const std::uint8_t* rgb, int width, int height, int scale);

// Writes a picture of palette indices (one byte a pixel, each below
// palette.size(), at most 256 entries) in the same way. With remap (256 entries), each pixel's byte
// is looked up there first, so that a frame of device colours can be
// written as it stands.
int writeIndexedPng(const std::string& path, const std::uint8_t* indices, int width, int height,
                    const std::vector<PngColour>& palette, int scale,
                    const std::uint8_t* remap = nullptr, int dpi = 0);

// Fills one row (`y`, top first) of width pixels as 8-bit red, green, blue
// and alpha.
using PngRowFunction = std::function<void(int y, std::uint8_t* rgba)>;
// Opaque pictures of up to this many pixels are gathered whole to see
// whether a palette holds them (larger ones are written row by row).
inline constexpr std::size_t kPngPaletteTryPixels = std::size_t{4096} * 4096;

// Blocks the writer may use again from one picture to the next (a device
// keeps them), so that they are not asked of the system and faulted in for
// every picture.
struct PngScratch {
  std::vector<std::uint8_t> rgb;      // rows gathered to count the colours
  std::vector<std::uint8_t> indices;  // each pixel's palette entry
};

// Writes an opaque true-colour picture (3 bytes a pixel, rows top first):
// with a palette when it has at most 256 colours, else as RGB.
int writeOpaquePng(const std::string& path, const std::uint8_t* rgb, int width, int height, int dpi = 0,
                   PngScratch* scratch = nullptr);
// The red, green and blue of `width` RGBA pixels.
void rgbaToRgb(const std::uint8_t* rgba, int width, std::uint8_t* rgb);

// Writes a true-colour picture row by row, as `row` gives the rows: RGBA
// when alpha, else RGB (the alpha bytes dropped), or with a palette when an
// opaque picture of up to kPngPaletteTryPixels has at most 256 colours.
// Larger pictures hold only one row at a time.
int writeRowsPng(const std::string& path, int width, int height, bool alpha,
                 const PngRowFunction& row, int dpi = 0, PngScratch* scratch = nullptr);

}  // namespace zant
