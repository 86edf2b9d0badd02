// The VDC extent, its offsets, and the fitting of a window onto the screen.
#include "render/mapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless_device.h"

namespace zant {
namespace {

class Screen : public HeadlessDevice {
 public:
  explicit Screen(AdapterCode adapter = kAdapterVgaColour)
      : HeadlessDevice(HeadlessOptions{"", {}, adapter, 1}) {
    if (adapter == kAdapterEga) {
      initgraph(kDriverEga, kModeEgaHigh);
    } else {
      initgraph(kDriverVga, kModeVgaHigh);
    }
  }
};

DeviceMapping mappingFor(VdcRect window, AdapterCode adapter = kAdapterVgaColour) {
  Screen screen(adapter);
  DeviceMapping mapping;
  computeMapping(mapping, screen, window);
  return mapping;
}

TEST(ComputeMapping, TheDefaultExtentOnAVgaScreen) {
  VdcExtentState state;
  resetVdcExtent(state);
  EXPECT_EQ(state.extent, (VdcRect{-16383, -16383, 16384, 16384}));
  const DeviceMapping m = mappingFor(state.extent);
  EXPECT_EQ(m.screenMaxX, 639);
  EXPECT_EQ(m.screenMaxY, 479);
  EXPECT_EQ(m.aspectX, 1250);
  EXPECT_EQ(m.aspectY, 1250);
  EXPECT_EQ(m.sizeScaleX, 958);
  EXPECT_EQ(m.sizeScaleY, 958);
  EXPECT_EQ(m.scaleX, 958);
  EXPECT_EQ(m.scaleY, -958);
  EXPECT_EQ(m.originX, 319);
  EXPECT_EQ(m.originY, 240);
  EXPECT_EQ(mapPoint(m, -16383, -16383), (DevicePoint{79, 479}));
  EXPECT_EQ(mapPoint(m, 16384, 16384), (DevicePoint{558, 0}));
  EXPECT_EQ(mapPoint(m, 0, 0), (DevicePoint{319, 240}));
}

TEST(ComputeMapping, WindowsOfEveryShapeAndOrientation) {
  struct Case {
    const char* label;
    VdcRect window;
    // Where the window's corners land: first corner, second corner.
    DevicePoint first, second;
    Fixed16 scaleX, scaleY;
  };
  const Case cases[] = {
      // 640 x 480 VDC units, y up: one VDC unit is one pixel.
      {"one to one", {0, 0, 639, 479}, {0, 479}, {639, 0}, 65536, -65536},
      // y down: the first corner is still the bottom left of the picture.
      {"first corner at the top", {0, 32767, 32767, 0}, {80, 478}, {558, 0}, 958, 958},
      // x2 < x1 mirrors left to right; the first corner stays on the left.
      {"mirrored", {1000, 0, 0, 1000}, {80, 479}, {559, 0}, -31391, -31391},
      // Twice as wide as high: fitted to the width, centred vertically.
      {"wide", {0, 0, 2000, 1000}, {0, 399}, {638, 79}, 20938, -20938},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DeviceMapping m = mappingFor(c.window);
    EXPECT_EQ(m.scaleX, c.scaleX);
    EXPECT_EQ(m.scaleY, c.scaleY);
    EXPECT_EQ(m.sizeScaleX, c.scaleX < 0 ? -c.scaleX : c.scaleX);
    EXPECT_EQ(mapPoint(m, c.window.x1, c.window.y1), c.first);
    EXPECT_EQ(mapPoint(m, c.window.x2, c.window.y2), c.second);
  }
}

TEST(ComputeMapping, EgaKeepsTheScreensProportions) {
  // The pixels of 640 x 350 are 0.775 times as wide as high, so a square
  // window is 349 pixels high and 349 / 0.775 = 450 pixels wide.
  const DeviceMapping m = mappingFor(VdcRect{0, 0, 1000, 1000}, kAdapterEga);
  EXPECT_EQ(m.aspectX, 969);
  EXPECT_EQ(m.aspectY, 1250);
  const DevicePoint low = mapPoint(m, 0, 0);
  const DevicePoint high = mapPoint(m, 1000, 1000);
  EXPECT_EQ(low.y, 349);
  EXPECT_EQ(high.y, 0);
  EXPECT_NEAR(high.x - low.x, 450, 1);
  EXPECT_NEAR(low.x + high.x, 639, 1);  // centred
}

TEST(ComputeMapping, DegenerateWindowsMapOntoTheScreenWithoutDividingByZero) {
  struct Case {
    const char* label;
    VdcRect window;
  };
  const Case cases[] = {
      {"height 0", {0, 50, 1000, 50}},   {"height 1", {0, 50, 1000, 51}},
      {"width 0", {50, 0, 50, 1000}},    {"a point", {7, 7, 7, 7}},
      {"a point, height 1", {7, 7, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DeviceMapping m = mappingFor(c.window);
    const DevicePoint a = mapPoint(m, c.window.x1, c.window.y1);
    const DevicePoint b = mapPoint(m, c.window.x2, c.window.y2);
    for (const DevicePoint& p : {a, b}) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 639);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 479);
    }
  }
  // A flat window is as wide as the screen, on its centre line.
  const DeviceMapping flat = mappingFor(VdcRect{0, 50, 1000, 50});
  EXPECT_EQ(mapPoint(flat, 0, 50), (DevicePoint{0, 239}));
  EXPECT_EQ(mapPoint(flat, 1000, 50), (DevicePoint{638, 239}));
}

TEST(MapPoint, FarAwayPointsClampInsteadOfWrapping) {
  // A window of 40 units: 12 pixels per unit. A point 30000 units away lies
  // 360000 pixels off, which 16 bits cannot hold.
  const DeviceMapping m = mappingFor(VdcRect{0, 0, 40, 40});
  EXPECT_EQ(mapPoint(m, 30000, 20), (DevicePoint{32767, 239}));
  EXPECT_EQ(mapPoint(m, -30000, 20), (DevicePoint{-32768, 239}));
  EXPECT_EQ(mapPointOnScreen(m, 20, 30000).y, -32768);
}

TEST(ComputeMapping, SmallWindowsFarFromZeroStayRight) {
  // A 20-unit window near the top of the VDC range, whose 32-bit origin
  // arithmetic would overflow, maps like the same window at 0, to within the
  // pixel that the rounding of its larger origin may move it.
  const DeviceMapping far = mappingFor(VdcRect{14998, 14998, 15018, 15018});
  const DeviceMapping near = mappingFor(VdcRect{0, 0, 20, 20});
  for (const std::int16_t v : {0, 5, 10, 20}) {
    SCOPED_TRACE(v);
    const DevicePoint a = mapPoint(far, static_cast<std::int16_t>(14998 + v), static_cast<std::int16_t>(14998 + v));
    const DevicePoint b = mapPoint(near, v, v);
    EXPECT_NEAR(a.x, b.x, 1);
    EXPECT_NEAR(a.y, b.y, 1);
  }
  EXPECT_EQ(mapPoint(near, 0, 0), (DevicePoint{80, 479}));
  EXPECT_EQ(mapPoint(near, 20, 20), (DevicePoint{558, 0}));
}

TEST(MapPoints, EveryPointOfAListAsMapPointMapsIt) {
  // mapPoints maps whole lists in 32-bit lanes where the scales and origins
  // allow and in 64 bits where they do not; either way each point must be
  // what mapPoint makes of it, bit for bit, clamped where mapPoint clamps
  // (nothing wraps).
  DeviceMapping zoomed = mappingFor(VdcRect{0, 0, 40, 40});
  DeviceMapping clipped = mappingFor(VdcRect{-16383, -16383, 16384, 16384});
  clipped.drawOriginX -= 79;
  clipped.drawOriginY -= 17;
  const auto made = [](Fixed16 scaleX, Fixed16 scaleY, std::int32_t originX, std::int32_t originY) {
    DeviceMapping m;
    m.scaleX = scaleX;
    m.scaleY = scaleY;
    m.drawOriginX = originX;
    m.drawOriginY = originY;
    return m;
  };
  const struct {
    const char* what;
    DeviceMapping mapping;
  } cases[] = {
      {"the default extent", mappingFor(VdcRect{-16383, -16383, 16384, 16384})},
      {"mirrored on both axes", mappingFor(VdcRect{16384, -16383, -16383, 16384})},
      {"EGA", mappingFor(VdcRect{-16383, -16383, 16384, 16384}, kAdapterEga)},
      {"a 40-unit window", zoomed},
      {"a 20-unit window far from zero", mappingFor(VdcRect{14998, 14998, 15018, 15018})},
      {"the whole 16-bit range", mappingFor(VdcRect{-32768, -32768, 32767, 32767})},
      {"a clipping origin", clipped},
      {"scale parts with the low half negative", made(0x0001C000, -0x0003A001, 5, -7)},
      {"the largest scales and origins of 16-bit results", made(32767, -32768, 16383, -16383)},
      {"just past them", made(32768, -32769, 16384, -16384)},
      {"the largest scales the lanes take", made(1 << 30, -(1 << 30), 0, 0)},
      {"just past them", made((1 << 30) + 65536, -(1 << 30) - 65536, 0, 0)},
      {"origins at the lanes' limit", made(958, -958, 1 << 30, -(1 << 30))},
      {"origins past it", made(958, -958, (1 << 30) + 1, -(1 << 30) - 1)},
      {"the extreme 32-bit scales", made(INT32_MAX, INT32_MIN, 0, 0)},
      {"extreme origins", made(65536, 65536, INT32_MAX, INT32_MIN)},
      {"extreme scales with origins at the lanes' limit", made(INT32_MIN, INT32_MIN, 1 << 30, -(1 << 30))},
      {"no scale", made(0, 0, 320, 240)},
  };
  // Every sign and size, the ends of the 16-bit range, and an odd count so
  // that the list does not end at a block of values.
  std::vector<std::int16_t> values = {0, 1, -1, 2, -2, 20, 40, 32767, -32768, 32766, -32767,
                                      16384, -16384, 12345, -12345, 255, -256, 7};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 101; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(static_cast<std::int16_t>(seed >> 16));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int count : {1, 7, 8, 9, static_cast<int>(values.size() / 2)}) {
      SCOPED_TRACE(count);
      std::vector<std::int16_t> points(values.begin(), values.begin() + 2 * count);
      mapPoints(c.mapping, count, points.data());
      for (int i = 0; i < count; ++i) {
        const DevicePoint expected = mapPoint(c.mapping, values[2 * i], values[2 * i + 1]);
        ASSERT_EQ((DevicePoint{points[2 * i], points[2 * i + 1]}), expected) << "point " << i;
      }
    }
  }
}

TEST(MapPointOnScreen, MapsLikeMapPointFromTheFullScreenOrigin) {
  DeviceMapping m = mappingFor(VdcRect{-16383, -16383, 16384, 16384});
  // As if clipping to a viewport whose corner is at (79, 0).
  m.drawOriginX = m.originX - 79;
  // The corners of the default extent are the pixels its points are drawn
  // at: 79 to 558 across, 0 to 479 down.
  EXPECT_EQ(mapPointOnScreen(m, -16383, -16383), (DevicePoint{79, 479}));
  EXPECT_EQ(mapPointOnScreen(m, 16384, 16384), (DevicePoint{558, 0}));
  EXPECT_EQ(mapPoint(m, -16383, -16383), (DevicePoint{0, 479}));
}

TEST(MapWidth, ANegativeLengthIsItsSize) {
  const DeviceMapping m = mappingFor(VdcRect{-16383, -16383, 16384, 16384});
  EXPECT_EQ(mapWidth(m, -100), mapWidth(m, 100));
  EXPECT_EQ(mapWidth(m, 100), (DeviceSize{1, 1}));   // 1.46 pixels
  EXPECT_EQ(mapWidth(m, 103), (DeviceSize{2, 2}));   // 1.506
  EXPECT_EQ(mapWidth(m, -32768), (DeviceSize{479, 479}));
}

TEST(SetVdcExtent, OffsetsAndTheUsersExtents) {
  struct Case {
    const char* label;
    VdcRect values;
    std::int16_t hgCompat, setPictureExtent, fullVdcExtent;
    VdcRect extent;
    std::int16_t offsetX, offsetY;
  };
  const Case cases[] = {
      {"a quarter of the sum", {0, 0, 1000, 2000}, 0, 0, 0, {-250, -500, 750, 1500}, 250, 500},
      {"the full range keeps offset 0", {-32768, -32768, 32767, 32767}, 0, 0, 0,
       {-32768, -32768, 32767, 32767}, 0, 0},
      {"the full range inverted too", {32767, 32767, -32768, -32768}, 0, 0, 0,
       {32767, 32767, -32768, -32768}, 0, 0},
      {"Harvard replaces the full range", {-32768, -32768, 32767, 32767}, 1, 0, 0,
       {-8191, -8191, 24576, 24576}, 8191, 8191},
      {"Harvard keeps any other extent, even with a picture extent", {0, 0, 100, 100}, 1, 1, 0,
       {-25, -25, 75, 75}, 25, 25},
      {"the picture extent replaces any extent", {0, 0, 100, 100}, 0, 1, 0,
       {-8191, -8191, 24576, 24576}, 8191, 8191},
      {"the full extent ignores the values", {0, 0, 100, 100}, 0, 0, 1,
       {-32767, -32767, 32767, 32767}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ViewerSettings settings;
    settings.hgCompat = c.hgCompat;
    settings.setPictureExtent = c.setPictureExtent;
    settings.fullVdcExtent = c.fullVdcExtent;
    VdcExtentState state;
    setVdcExtent(state, settings, c.values);
    EXPECT_EQ(state.extent, c.extent);
    EXPECT_EQ(state.offsetX, c.offsetX);
    EXPECT_EQ(state.offsetY, c.offsetY);
  }
}

}  // namespace
}  // namespace zant
