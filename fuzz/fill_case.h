// One input of the area fill fuzz target: a polygon, a fill style and a fill
// window from the bytes, filled by fillPolygon on the headless device and
// checked. Shared with the regression test, which runs saved inputs through
// the same code.
//
// Every fill is checked for what must hold whatever the polygon: each span
// lies inside the fill window and left of its right column and above its
// bottom row, the pool is full again afterwards (every node on the free
// stack once, every row head 0), and the device's drawing state is left
// alone. A polygon wholly inside the window is also filled by a plain
// reference here, and the pixels written (and the colour each was written
// with) must be the same, unless the pool was too small to hold every
// crossing at once.
//
// Layout of the bytes (fields past the end read as 0):
//   flags     bits 0-1: the points (0 inside the window, 1 inside the window
//             as a walk of small steps, 2 any 16-bit values, 3 around the
//             window, up to 64 pixels beyond it); bit 2: the EGA screen;
//             bit 3: the whole screen as the window; bits 4-5: the pool
//             (3: a small one of 1 to 256 nodes, 2: the largest, else the
//             viewer's 16000 nodes); bit 6: egaColor; bit 7: egaDither
//   style     interior (a byte, mostly solid or hatch), hatch row, transparency
//   colours   fill row (0-114), its fore and back (a byte: low, high nibble),
//             its level, the auxiliary colour, a rotation of deviceOf
//   window    left, right, top, bottom (16 bits each, modulo the screen)
//   pool      a byte for the small pool's size
//   points    a count (16 bits, up to 4000), then x y pairs
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_bytes.h"
#include "platform/headless_device.h"
#include "platform/memory.h"
#include "render/area_fill.h"
#include "render/colour_table.h"
#include "raster/fill_pool.h"
#include "settings/viewer_settings.h"

// The checks are not what is being fuzzed: kept out of the coverage the
// fuzzer steers by, and fast.
#if defined(__clang__)
#define ZANT_FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define ZANT_FUZZ_NO_COVERAGE
#endif

namespace zant::fuzz {

inline constexpr int kFillFuzzMaxPoints = 4000;
inline constexpr int kFillFuzzWidth = 640;
inline constexpr int kFillFuzzHeight = 480;

// The headless device with every fillSpan call kept: which colour each
// pixel was last written with, and the first call that broke the window.
class SpanRecorder : public HeadlessDevice {
 public:
  explicit SpanRecorder(HeadlessOptions options) : HeadlessDevice(std::move(options)) {}

  ZANT_FUZZ_NO_COVERAGE void fillSpan(int xl, int y, int xr, int colour,
                                      std::uint8_t mask) override {
    ++spans;
    if (failure.empty()) {
      if (xl > xr || mask == 0 || y < window.top || y >= window.bottom || xl < window.left ||
          xr >= window.right) {
        failure = "fillSpan(" + std::to_string(xl) + ", " + std::to_string(y) + ", " +
                  std::to_string(xr) + ", mask " + std::to_string(mask) +
                  ") outside the window's rows " + std::to_string(window.top) + "-" +
                  std::to_string(window.bottom - 1) + " and columns " +
                  std::to_string(window.left) + "-" + std::to_string(window.right - 1);
      }
    }
    if (y >= 0 && y < kFillFuzzHeight) {
      std::int16_t* pixels = written.get();
      for (int x = std::max(xl, 0); x <= std::min(xr, kFillFuzzWidth - 1); ++x) {
        if (((mask >> (7 - (x & 7))) & 1) != 0) {
          pixels[y * kFillFuzzWidth + x] = static_cast<std::int16_t>(colour);
        }
      }
    }
    HeadlessDevice::fillSpan(xl, y, xr, colour, mask);
    // What was written shows in the device's colour.
    if (y >= 0 && y < height() && pixelFailure.empty()) {
      for (int x = std::max(xl, 0); x <= std::min(xr, width() - 1); ++x) {
        if (((mask >> (7 - (x & 7))) & 1) != 0 && pixel(x, y) != (colour & 15)) {
          pixelFailure = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                         std::to_string(pixel(x, y)) + " after a write of " +
                         std::to_string(colour);
          break;
        }
      }
    }
  }

  ScreenRect window;
  // -1 (all bits set): not written.
  std::unique_ptr<std::int16_t[]> written = [] {
    std::unique_ptr<std::int16_t[]> pixels(new std::int16_t[kFillFuzzWidth * kFillFuzzHeight]);
    std::memset(pixels.get(), 0xFF, sizeof(std::int16_t) * kFillFuzzWidth * kFillFuzzHeight);
    return pixels;
  }();
  long spans = 0;
  std::string failure;
  std::string pixelFailure;
};

// The crossing of the edge from (xa, ya) down to (xb, yb), ya < yb, on row
// y (ya <= y < yb): the x of the first pixel on that row of the edge's
// integer walk, which steps its minor axis whenever the true line has moved
// half a pixel or more along it.
ZANT_FUZZ_NO_COVERAGE inline std::int64_t referenceCrossing(std::int64_t xa, std::int64_t ya, std::int64_t xb,
                                      std::int64_t yb, std::int64_t y) {
  const std::int64_t dx = xb - xa;
  const std::int64_t dy = yb - ya;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t sx = dx < 0 ? -1 : 1;
  const std::int64_t j = y - ya;
  if (dy > adx) {
    // One pixel per row: x after j rows, rounded half up.
    return xa + sx * ((2 * adx * j + dy) / (2 * dy));
  }
  // Several pixels per row: the first column whose rounded y reaches row j.
  if (j == 0) return xa;
  const std::int64_t k = (adx * (2 * j - 1) + 2 * dy - 1) / (2 * dy);
  return xa + sx * k;
}

// The pattern row of each dither level.
inline constexpr int kReferenceLevelRow[6] = {26, 26, 21, 22, 23, 24};

// The checks after the fill; "" when every one held.
ZANT_FUZZ_NO_COVERAGE inline std::string checkFill(const SpanRecorder& device,
                                                   const FillNodePool& pool,
                                                   const FillContext& context, int n,
                                                   const std::int16_t* points) {
  if (!device.failure.empty()) return device.failure;
  if (!device.pixelFailure.empty()) return device.pixelFailure;
  if (device.getx() != 13 || device.gety() != 17 || device.getcolor() != 7 ||
      device.fillColour() != 9 || device.lineThickness() != kThickWidth ||
      device.linePattern() != 0x5A5A) {
    return "fillPolygon changed the device's drawing state";
  }

  // The pool is full again: every node once on the free stack, no row head
  // left.
  if (pool.top != pool.size - 1) {
    return "pool not full after the fill: top " + std::to_string(pool.top) + " of " +
           std::to_string(pool.size);
  }
  std::uint8_t seen[kFillPoolLargest] = {};
  for (int k = 0; k < pool.size; ++k) {
    const std::uint32_t reference = pool.freeStack.get()[k];
    const int index = (reference - 4) / 4;
    if (reference < 4 || reference % 4 != 0 || index >= pool.size ||
        seen[static_cast<std::size_t>(index)]) {
      return "free stack entry " + std::to_string(k) + " is " + std::to_string(reference) +
             ": not a node, or a node twice";
    }
    seen[static_cast<std::size_t>(index)] = true;
  }
  for (int y = 0; y < kFillRowHeads; ++y) {
    if (pool.rowHeads[y] != 0) return "row head " + std::to_string(y) + " left set";
    for (const std::uint64_t word : pool.present[y]) {
      if (word != 0) return "row " + std::to_string(y) + " keeps a crossing bit";
    }
  }

  // The reference fill, for a polygon wholly inside the window.
  const ScreenRect& w = context.window;
  const int width = w.right - w.left;
  const int height = w.bottom - w.top;
  for (int i = 0; i < n; ++i) {
    const int x = points[2 * i];
    const int y = points[2 * i + 1];
    if (x < 0 || x > width || y < 0 || y > height) return "";
  }
  const FillStyle& style = context.style;
  if (style.interiorStyle == kInteriorHollow || style.interiorStyle == kInteriorEmpty) {
    return device.spans == 0 ? "" : "a hollow or empty interior was filled";
  }

  // Crossings toggled edge by edge in the filler's order, counting how many
  // are alive at once: beyond the pool's size some were dropped, and the
  // fill is not compared.
  static std::uint8_t parity[kFillFuzzWidth * kFillFuzzHeight];
  std::memset(parity, 0, sizeof parity);
  std::int64_t alive = 0;
  std::int64_t peak = 0;
  const auto absX = [&](int i) { return std::int64_t{w.left} + points[2 * i]; };
  const auto absY = [&](int i) { return std::int64_t{w.top} + points[2 * i + 1]; };
  for (int i = 0; i < n; ++i) {
    const int p = i == 0 ? n - 1 : i - 1;
    std::int64_t xa = absX(p);
    std::int64_t ya = absY(p);
    std::int64_t xb = absX(i);
    std::int64_t yb = absY(i);
    if (ya == yb) continue;
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    for (std::int64_t y = ya; y < yb; ++y) {
      const std::int64_t x = referenceCrossing(xa, ya, xb, yb, y);
      if (x < w.left || x > w.right) return "reference crossing outside the window";
      std::uint8_t& bit = parity[static_cast<std::size_t>(y * kFillFuzzWidth + x)];
      bit ^= 1;
      alive += bit != 0 ? 1 : -1;
      peak = std::max(peak, alive);
    }
  }
  if (peak > pool.size) return "";

  const ColourTable& colours = context.colours;
  const ColourRow& row = colours.colourRows[colours.fillRow];
  const bool dither = context.settings.egaColor != 0 && context.settings.egaDither != 0;
  const std::int16_t fore = dither ? colours.deviceOf[row.fore] : row.fore;
  const std::uint8_t* pattern = nullptr;
  std::int16_t gap = -1;
  if (style.interiorStyle == kInteriorHatch) {
    pattern = kFillPatterns[style.hatchRow];
    if (context.transparency == 0) gap = colours.auxColour;
  } else if (colours.fillRow >= kDeviceColours) {
    pattern = kFillPatterns[kReferenceLevelRow[row.level]];
    gap = colours.deviceOf[row.back];
  }
  // Row by row: the crossings paired left to right, each pair's span from
  // the left crossing to the pixel before the right one. Only the window
  // can differ: writes outside it failed above.
  std::int16_t expected[kFillFuzzWidth];
  for (int y = w.top; y < w.bottom; ++y) {
    std::memset(expected, 0xFF, sizeof expected);
    const std::size_t rowStart = static_cast<std::size_t>(y * kFillFuzzWidth);
    int start = -1;  // the left crossing of the span being paired
    for (int x = w.left; x <= w.right; ++x) {
      if (parity[rowStart + static_cast<std::size_t>(x)] == 0) continue;
      if (start < 0) {
        start = x;
        continue;
      }
      for (int px = start; px < x; ++px) {
        const bool first = pattern == nullptr || ((pattern[y & 7] >> (7 - (px & 7))) & 1) != 0;
        expected[px] = first ? fore : gap;
      }
      start = -1;
    }
    const std::int16_t* got = device.written.get() + rowStart;
    if (std::memcmp(expected, got, sizeof expected) == 0) continue;
    for (int x = 0; x < kFillFuzzWidth; ++x) {
      if (expected[x] != got[x]) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") written with " +
               std::to_string(got[x]) + ", the reference fill writes " +
               std::to_string(expected[x]) + " (-1: nothing)";
      }
    }
  }
  return "";
}

// Returns "" when every check held, else what went wrong.
inline std::string runFillCase(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint8_t flags = in.u8();
  const int pointMode = flags & 3;
  const bool ega = (flags & 4) != 0;
  const bool wholeScreen = (flags & 8) != 0;
  const int poolChoice = (flags >> 4) & 3;

  ViewerSettings settings;
  settings.egaColor = (flags & 64) != 0 ? 1 : 0;
  settings.egaDither = (flags & 128) != 0 ? 1 : 0;

  constexpr std::int16_t kInteriors[8] = {kInteriorSolid, kInteriorHatch, kInteriorSolid,
                                          kInteriorHatch, kInteriorSolid, kInteriorHatch,
                                          kInteriorHollow, kInteriorEmpty};
  FillStyle style;
  style.interiorStyle = kInteriors[in.u8() & 7];
  style.hatchRow = static_cast<std::int16_t>(in.u8() % 27);
  const auto transparency = static_cast<std::int16_t>(in.u8() & 1);

  ColourTable colours;
  colours.fillRow = static_cast<std::int16_t>(in.u8() % kColourRows);
  ColourRow& row = colours.colourRows[colours.fillRow];
  const std::uint8_t foreBack = in.u8();
  row.fore = static_cast<std::int16_t>(foreBack & 15);
  row.back = static_cast<std::int16_t>(foreBack >> 4);
  row.level = static_cast<std::int16_t>(in.u8() % 6);
  colours.auxColour = static_cast<std::int16_t>(in.u8() & 15);
  const std::uint8_t rotation = in.u8();
  for (int i = 0; i < kDeviceColours; ++i) {
    colours.deviceOf[i] = static_cast<std::int16_t>((i + rotation) & 15);
  }

  HeadlessOptions options;
  if (ega) options.adapter = kAdapterEga;
  SpanRecorder device(options);
  if (ega) {
    device.initgraph(kDriverEga, kModeEgaHigh);
  } else {
    device.initgraph(kDriverVga, kModeVgaHigh);
  }
  const int maxX = device.getmaxx();
  const int maxY = device.getmaxy();

  // The window as CLIP RECTANGLE makes it: on the screen, at least 2 x 2.
  int left = in.u16() % (maxX + 1);
  int right = in.u16() % (maxX + 1);
  int top = in.u16() % (maxY + 1);
  int bottom = in.u16() % (maxY + 1);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left >= right || top >= bottom) {
    left = maxX - 1;
    top = maxY - 1;
    right = maxX;
    bottom = maxY;
  }
  if (wholeScreen) {
    left = 0;
    top = 0;
    right = maxX;
    bottom = maxY;
  }
  const ScreenRect window{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                          static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
  device.window = window;

  MemorySource memory;
  FillNodePool pool;
  const std::uint8_t smallPool = in.u8();
  const int poolSize =
      poolChoice == 3 ? 1 + smallPool : (poolChoice == 2 ? kFillPoolLargest : 16000);
  if (allocateFillPool(pool, memory, poolSize) == 0) return "allocateFillPool failed";

  // The points, relative to the window's top-left corner.
  const int n = in.u16() % (kFillFuzzMaxPoints + 1);
  const int width = right - left;
  const int height = bottom - top;
  std::vector<std::int16_t> points(static_cast<std::size_t>(2 * n));
  int walkX = in.u16() % (width + 1);
  int walkY = in.u16() % (height + 1);
  for (int i = 0; i < n; ++i) {
    int x = 0;
    int y = 0;
    switch (pointMode) {
      case 0:
        x = in.u16() % (width + 1);
        y = in.u16() % (height + 1);
        break;
      case 1:
        walkX = std::clamp(walkX + static_cast<std::int8_t>(in.u8()), 0, width);
        walkY = std::clamp(walkY + static_cast<std::int8_t>(in.u8()), 0, height);
        x = walkX;
        y = walkY;
        break;
      case 2:
        x = in.i16();
        y = in.i16();
        break;
      default:
        x = in.u16() % (width + 129) - 64;
        y = in.u16() % (height + 129) - 64;
        break;
    }
    points[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(x);
    points[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(y);
  }

  // The surface fills within its clip rectangle: the window.
  device.setClip(SurfaceRect{window.left, window.top, window.right, window.bottom});
  device.attachFillPool(&pool);
  device.setcolor(7);
  device.setlinestyle(kUserBitLine, 0x5A5A, kThickWidth);
  device.setfillstyle(1, 9);
  device.moveto(13, 17);
  const FillContext context{colours, settings, style, transparency, window};
  fillPolygon(device, context, n, points.data());
  return checkFill(device, pool, context, n, points.data());
}

}  // namespace zant::fuzz
