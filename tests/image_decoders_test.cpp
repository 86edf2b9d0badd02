// The image decoders on their own: they hand over the rows asked for and
// stop after the last of them, and an image past the bounds decodes
// nothing at all (small bounds here, so that small images show where they
// lie).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/image_decoders.h"
#include "tile_encoders.h"

namespace zant {
namespace {

using cgmw::Bytes;
using cgmw::FaxEncoding;
using cgmw::RgbImage;

// Which pixels of which rows arrived, and whether the size came first.
struct Seen {
  bool sized = false;
  int columns = 0;
  std::vector<std::vector<bool>> pixels;  // [row][column], grown as rows come
  int rowsAfterLast = 0;                  // rows at or past the rows wanted

  void mark(int y, int x, int wanted) {
    if (y >= wanted) ++rowsAfterLast;
    if (y < 0 || x < 0) return;
    if (pixels.size() <= static_cast<std::size_t>(y)) pixels.resize(static_cast<std::size_t>(y) + 1);
    auto& row = pixels[static_cast<std::size_t>(y)];
    if (row.size() <= static_cast<std::size_t>(x)) row.resize(static_cast<std::size_t>(x) + 1);
    row[static_cast<std::size_t>(x)] = true;
  }
  // Every pixel of rows 0 to rows - 1 of a columns-wide image arrived.
  bool whole(int rows, int width) const {
    if (pixels.size() < static_cast<std::size_t>(rows)) return false;
    for (int y = 0; y < rows; ++y) {
      const auto& row = pixels[static_cast<std::size_t>(y)];
      for (int x = 0; x < width; ++x) {
        if (row.size() <= static_cast<std::size_t>(x) || !row[static_cast<std::size_t>(x)]) return false;
      }
    }
    return true;
  }
};

struct PixelRecorder final : PixelRowSink {
  Seen& seen;
  int wanted;
  PixelRecorder(Seen& s, int w) : seen(s), wanted(w) {}
  bool imageSize(int columns, int) override {
    seen.sized = true;
    seen.columns = columns;
    return true;
  }
  void pixels(int y, int firstX, int stepX, std::span<const std::uint8_t> rgba) override {
    const int count = static_cast<int>(rgba.size() / 4);
    if (count == 0) seen.mark(y, -1, wanted);
    for (int i = 0; i < count; ++i) seen.mark(y, firstX + i * stepX, wanted);
  }
};

struct BitRecorder final : BitRowSink {
  Seen& seen;
  int columns;
  int wanted;
  BitRecorder(Seen& s, int c, int w) : seen(s), columns(c), wanted(w) {}
  void bitRow(int y, std::span<const std::uint8_t> bits) override {
    seen.sized = true;
    for (int x = 0; x < columns && static_cast<std::size_t>(x / 8) < bits.size(); ++x) seen.mark(y, x, wanted);
  }
};

RgbImage gradient(int width, int height) {
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.set(x, y, static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                static_cast<std::uint8_t>((x + y) * 3));
    }
  }
  return image;
}

bool stripes(int x, int y) { return (x + 2 * y) % 5 < 2; }

enum class Kind { kPng, kInterlacedPng, kJpeg, kProgressiveJpeg, kT6, kT4 };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::kPng:
      return "PNG";
    case Kind::kInterlacedPng:
      return "interlaced PNG";
    case Kind::kJpeg:
      return "JPEG";
    case Kind::kProgressiveJpeg:
      return "progressive JPEG";
    case Kind::kT6:
      return "T.6";
    case Kind::kT4:
      return "T.4";
  }
  return "";
}

// Decodes a width x height image of the kind, wanting `wanted` rows;
// returns what the decoder returned.
int decode(Kind kind, int width, int height, int wanted, const ImageBounds& bounds, Seen& seen) {
  switch (kind) {
    case Kind::kPng:
    case Kind::kInterlacedPng: {
      PixelRecorder sink(seen, wanted);
      return decodePng(cgmw::pngEncode(gradient(width, height), kind == Kind::kInterlacedPng), wanted, sink,
                       bounds);
    }
    case Kind::kJpeg:
    case Kind::kProgressiveJpeg: {
      PixelRecorder sink(seen, wanted);
      return decodeJpeg(cgmw::jpegEncode(gradient(width, height), kind == Kind::kProgressiveJpeg), wanted,
                        std::size_t{1} << 24, sink, bounds);
    }
    case Kind::kT6:
    case Kind::kT4: {
      // A fax image is as long as its reader says: the rows wanted.
      BitRecorder sink(seen, width, wanted);
      const bool t6 = kind == Kind::kT6;
      const Bytes data = cgmw::faxEncode(width, height, stripes, t6 ? FaxEncoding::kT6 : FaxEncoding::kT4OneDimensional);
      return decodeFax(data, t6 ? FaxCoding::kT6 : FaxCoding::kT4OneDimensional, width, wanted, sink, bounds);
    }
  }
  return -1;
}

constexpr Kind kKinds[] = {Kind::kPng, Kind::kInterlacedPng, Kind::kJpeg, Kind::kProgressiveJpeg, Kind::kT6, Kind::kT4};

// The kinds decoded whole whatever is wanted of them.
bool decodedWhole(Kind kind) { return kind == Kind::kInterlacedPng || kind == Kind::kProgressiveJpeg; }

TEST(ImageDecoders, RowsAreDeliveredUpToTheLastWantedAndNoFurther) {
  // 37 x 29: the interlaced passes have rows and columns of every kind.
  const int width = 37;
  const int height = 29;
  for (const Kind kind : kKinds) {
    for (const int wanted : {1, 2, 5, 12, height}) {
      SCOPED_TRACE(::testing::Message() << nameOf(kind) << ", " << wanted << " rows wanted");
      Seen seen;
      const int delivered = decode(kind, width, height, wanted, ImageBounds{}, seen);
      EXPECT_TRUE(seen.whole(wanted, width));
      EXPECT_EQ(seen.rowsAfterLast, 0);
      EXPECT_EQ(seen.pixels.size(), static_cast<std::size_t>(wanted));
      if (kind != Kind::kInterlacedPng) {
        EXPECT_EQ(delivered, wanted);
      }
    }
  }
  // More rows wanted than a PNG or a JPEG has: the image's rows.
  for (const Kind kind : {Kind::kPng, Kind::kInterlacedPng, Kind::kJpeg, Kind::kProgressiveJpeg}) {
    SCOPED_TRACE(nameOf(kind));
    Seen seen;
    decode(kind, width, height, 1000, ImageBounds{}, seen);
    EXPECT_TRUE(seen.whole(height, width));
    EXPECT_EQ(seen.pixels.size(), static_cast<std::size_t>(height));
  }
}

TEST(ImageDecoders, ImagesPastTheBoundsDecodeNothing) {
  // At most 32 columns, 24 rows and 8 rows of 32 pixels.
  const ImageBounds bounds{32, 24, 32 * 8};
  // An interlaced PNG or a progressive JPEG is decoded over its whole
  // height whatever is wanted of it: all its rows count.
  struct Case {
    const char* name;
    int width;
    int height;
    int wanted;
    bool decoded;
    bool wholeDecoded;  // when decoded whole
  };
  const Case cases[] = {
      {"as many pixels as the bound", 32, 8, 8, true, true},
      {"one row more", 32, 9, 9, false, false},
      {"one row more in the image than is wanted", 32, 9, 8, true, false},
      {"one column more", 33, 8, 1, false, false},
      {"as many rows as the bound", 8, 24, 24, true, true},
      {"one row more than the rows' bound", 8, 25, 25, false, false},
      {"fewer rows wanted than a long image has", 8, 25, 24, true, false},
  };
  for (const Kind kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << nameOf(kind) << ": " << c.name);
      Seen seen;
      const int delivered = decode(kind, c.width, c.height, c.wanted, bounds, seen);
      if (decodedWhole(kind) ? c.wholeDecoded : c.decoded) {
        EXPECT_TRUE(seen.whole(c.wanted, c.width));
      } else {
        EXPECT_FALSE(seen.sized);
        EXPECT_EQ(delivered, 0);
        EXPECT_TRUE(seen.pixels.empty());
      }
    }
  }
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// The decoders' libraries are opened when first needed; a library or a
// function that is not there must leave nothing half looked up, so that
// its tiles decode nothing rather than call through a null pointer.
TEST(RuntimeLibraries, AMissingLibraryOrFunctionOpensNothing) {
  const struct {
    const char* what;
    const char* soname;
    std::vector<const char*> names;
    bool opens;
  } cases[] = {
      {"zlib's own functions", "libz.so.1", {"zlibVersion", "crc32"}, true},
      {"no such library", "libzant-none.so.0", {"zlibVersion"}, false},
      {"a function the library lacks", "libz.so.1", {"zlibVersion", "zant_none"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<void*> functions(c.names.size(), reinterpret_cast<void*>(1));
    EXPECT_EQ(openRuntimeLibrary(c.soname, c.names, functions.data()), c.opens);
    for (void* f : functions) EXPECT_EQ(f != nullptr, c.opens);
  }
}

}  // namespace
}  // namespace zant
