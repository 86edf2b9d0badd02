// Dash patterns and the styled line drawer, pixel by pixel on the raster.
#include "render/line_style.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "platform/headless_device.h"

namespace zant {
namespace {

// A VGA screen that counts the line styles it is given.
class Screen : public HeadlessDevice {
 public:
  Screen() : HeadlessDevice(HeadlessOptions{}) { initgraph(kDriverVga, kModeVgaHigh); }
  void setlinestyle(int style, std::uint16_t pattern, int thickness) override {
    ++styleChanges;
    HeadlessDevice::setlinestyle(style, pattern, thickness);
  }
  int styleChanges = 0;
};

int countNonZero(RasterDevice& device) {
  int count = 0;
  for (int y = 0; y < device.height(); ++y) {
    for (int x = 0; x < device.width(); ++x) count += device.pixel(x, y) != 0;
  }
  return count;
}

std::uint16_t reversed(std::uint16_t v) {
  std::uint16_t r = 0;
  for (int i = 0; i < 16; ++i) r = static_cast<std::uint16_t>(r | (((v >> i) & 1) << (15 - i)));
  return r;
}

LineStyle styleOf(std::uint16_t a, int thickness = kNormWidth) {
  return LineStyle{DashPatterns{a, reversed(a)}, static_cast<std::int16_t>(thickness)};
}

std::vector<std::int16_t> flat(const std::vector<std::pair<int, int>>& points) {
  std::vector<std::int16_t> out;
  for (const auto& [x, y] : points) {
    out.push_back(static_cast<std::int16_t>(x));
    out.push_back(static_cast<std::int16_t>(y));
  }
  return out;
}

// Drawn with a pen on the device, positions relative to the screen's corner.
void drawChain(RasterDevice& device, const std::vector<std::pair<int, int>>& points, const LineStyle& style,
               std::int16_t colour, LineBackdrop backdrop = {}) {
  const std::vector<std::int16_t> list = flat(points);
  DeviceMapping screen;
  Pen pen(device, screen);
  drawStyledChain(pen, style, colour, backdrop, static_cast<int>(points.size()), list.data());
}

TEST(DashPatterns, TypesFoldIntoSevenRows) {
  struct Case {
    std::int16_t type;
    std::uint16_t a, b;
  };
  const Case cases[] = {
      {1, 0xFFFF, 0xFFFF},  {2, 0x00FF, 0xFF00},  {3, 0x3333, 0xCCCC},  {4, 0x0E3F, 0xFC70},
      {5, 0x333F, 0xFCCC},  {6, 0x0F0F, 0xF0F0},  {7, 0xFFFF, 0xFFFF},  {0, 0xFFFF, 0xFFFF},
      {-1, 0x0F0F, 0xF0F0}, {-2, 0xFFFF, 0xFFFF}, {-3, 0xFFFF, 0xFFFF}, {-4, 0x00FF, 0xFF00},
      {9, 0x00FF, 0xFF00},  {32767, 0xFFFF, 0xFFFF},  // 32767 = 7 x 4681
      {-32768, 0x0F0F, 0xF0F0},                      // 5 + 32768, in 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(dashPatternsForType(c.type), (DashPatterns{c.a, c.b}));
  }
}

TEST(StyledChain, DashRunsOnAcrossTwoHorizontalSegments) {
  // Two segments of 5 pixels: the first (y1 <= y0) takes B rotated left by
  // 6 (phase 5), the second B rotated left by 11 (phase 10); pixels at
  // distance 0 to 7 along the chain are drawn, 8 to 10 are gaps.
  Screen device;
  drawChain(device, {{10, 20}, {15, 20}, {20, 20}}, styleOf(0x00FF), 4);
  EXPECT_EQ(device.linePattern(), 0x07F8);  // 0xFF00 rotated left by 11
  for (int distance = 0; distance <= 10; ++distance) {
    EXPECT_EQ(device.pixel(10 + distance, 20), distance <= 7 ? 4 : 0) << "distance " << distance;
  }
  EXPECT_EQ(countNonZero(device), 8);
}

// A chain of horizontal, vertical and 45-degree segments in every direction,
// so that each of its pixels has one distance along the chain. Returns the
// pixel -> distance pairs.
std::vector<std::pair<std::pair<int, int>, int>> chainPixels(
    const std::vector<std::pair<int, int>>& points) {
  std::vector<std::pair<std::pair<int, int>, int>> result;
  int distance = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = points[i - 1];
    const auto [x1, y1] = points[i];
    const int length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const int sx = (x1 > x0) - (x1 < x0);
    const int sy = (y1 > y0) - (y1 < y0);
    for (int t = i == 1 ? 0 : 1; t <= length; ++t) {
      result.push_back({{x0 + sx * t, y0 + sy * t}, distance + t});
    }
    distance += length;
  }
  return result;
}

const std::vector<std::pair<int, int>> kMixedChain = {
    {100, 100}, {100, 110}, {107, 103}, {107, 90}, {95, 90}, {88, 97}, {88, 100}, {94, 100}};

TEST(StyledChain, PatternFollowsTheDistanceAlongAMixedChain) {
  const std::uint16_t patterns[] = {0x00FF, 0x0F3B, 0xA5C3, 0x1111, 0x7FFE};
  for (const std::uint16_t a : patterns) {
    SCOPED_TRACE(testing::Message() << "pattern 0x" << std::hex << a);
    Screen device;
    drawChain(device, kMixedChain, styleOf(a), 2);
    int expectedCount = 0;
    for (const auto& [pixel, distance] : chainPixels(kMixedChain)) {
      const bool drawn = (a >> (distance % 16)) & 1;
      expectedCount += drawn;
      EXPECT_EQ(device.pixel(pixel.first, pixel.second), drawn ? 2 : 0)
          << pixel.first << "," << pixel.second << " at distance " << distance;
    }
    EXPECT_EQ(countNonZero(device), expectedCount);
  }
}

TEST(StyledChain, OpaqueGapsAreTheExactComplementInTheAuxiliaryColour) {
  Screen device;
  const std::uint16_t a = 0x0F3B;
  drawChain(device, kMixedChain, styleOf(a), 2, LineBackdrop{0, 9});
  const auto pixels = chainPixels(kMixedChain);
  for (const auto& [pixel, distance] : pixels) {
    const bool drawn = (a >> (distance % 16)) & 1;
    EXPECT_EQ(device.pixel(pixel.first, pixel.second), drawn ? 2 : 9)
        << pixel.first << "," << pixel.second << " at distance " << distance;
  }
  EXPECT_EQ(countNonZero(device), static_cast<int>(pixels.size()));
  EXPECT_EQ(device.getcolor(), 2);  // the line colour again after each gap pass
}

TEST(StyledChain, RepeatedPointsLeaveThePhaseAlone) {
  Screen plain;
  drawChain(plain, kMixedChain, styleOf(0x0F3B), 5);
  std::vector<std::pair<int, int>> repeated = kMixedChain;
  repeated.insert(repeated.begin() + 3, repeated[3]);
  repeated.insert(repeated.begin() + 3, repeated[3]);
  Screen withRepeats;
  drawChain(withRepeats, repeated, styleOf(0x0F3B), 5);
  EXPECT_EQ(withRepeats.renderRgb(), plain.renderRgb());
}

TEST(StyledChain, FewerThanTwoPointsDrawNothing) {
  Screen device;
  drawChain(device, {{5, 5}}, styleOf(0x00FF), 3);
  EXPECT_EQ(countNonZero(device), 0);
}

// A mapping that leaves device points where they are: VDC = pixels, y down.
DeviceMapping identity(const Surface& device) {
  DeviceMapping mapping;
  computeMapping(mapping, device, VdcRect{0, 479, 639, 0});
  return mapping;
}

TEST(Polyline, SolidLinesSkipThePatternWorkAndTheGapPass) {
  Screen device;
  const DeviceMapping mapping = identity(device);
  ASSERT_EQ(mapPoint(mapping, 10, 20), (DevicePoint{10, 20}));
  std::vector<std::int16_t> points = flat({{10, 10}, {30, 10}, {30, 40}});
  drawPolyline(device, mapping, styleOf(0xFFFF), 3, LineBackdrop{0, 9}, 3, points.data());
  EXPECT_EQ(device.styleChanges, 1);
  EXPECT_EQ(countNonZero(device), 21 + 30);
  EXPECT_EQ(device.pixel(30, 40), 3);
}

TEST(Polyline, DashedLinesAreMappedThenDrawnWithTheirGaps) {
  Screen device;
  const DeviceMapping mapping = identity(device);
  std::vector<std::int16_t> points = flat({{10, 10}, {40, 10}});
  drawPolyline(device, mapping, styleOf(0x00FF), 3, LineBackdrop{0, 9}, 2, points.data());
  // One style for the element, then the dash and its gaps.
  EXPECT_EQ(device.styleChanges, 3);
  int lineColour = 0;
  int auxColour = 0;
  for (int x = 10; x <= 40; ++x) {
    lineColour += device.pixel(x, 10) == 3;
    auxColour += device.pixel(x, 10) == 9;
  }
  EXPECT_EQ(lineColour + auxColour, 31);
  EXPECT_EQ(lineColour, 16);  // 8 drawn, 8 gap, 8 drawn, 7 gap
}

TEST(Polyline, ThickDashesAreThreePixelsAcross) {
  Screen device;
  std::vector<std::int16_t> points = flat({{10, 50}, {10, 80}});
  drawPolyline(device, identity(device), styleOf(0x00FF, kThickWidth), 6, LineBackdrop{}, 2,
               points.data());
  for (int x = 9; x <= 11; ++x) EXPECT_EQ(device.pixel(x, 50), 6) << x;
  EXPECT_EQ(device.pixel(12, 50), 0);
  EXPECT_EQ(countNonZero(device), 3 * 16);
}

TEST(Polyline, ShortenedDenseChainsDrawTheSamePixelsAsEverySegment) {
  // Dense curves are shortened before drawing (runs in one column or row,
  // repeated points): the pixels must be those of drawing every segment.
  std::mt19937 random(5);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::int16_t> points;
    int x = 300;
    int y = 240;
    const int n = 2 + trial * 50;
    for (int i = 0; i < n; ++i) {
      // Mostly small steps, often none on one axis, sometimes jumps.
      const int kind = static_cast<int>(random() % 10);
      if (kind < 4) {
        y += static_cast<int>(random() % 7) - 3;
      } else if (kind < 7) {
        x += static_cast<int>(random() % 7) - 3;
      } else if (kind < 9) {
        x += static_cast<int>(random() % 5) - 2;
        y += static_cast<int>(random() % 5) - 2;
      } else {
        x = static_cast<int>(random() % 700) - 30;
        y = static_cast<int>(random() % 540) - 30;
      }
      points.push_back(static_cast<std::int16_t>(x));
      points.push_back(static_cast<std::int16_t>(y));
    }
    Screen shortened;
    std::vector<std::int16_t> copy = points;
    drawPolyline(shortened, identity(shortened), styleOf(0xFFFF), 7, LineBackdrop{}, n, copy.data());
    Screen everySegment;
    everySegment.setlinestyle(kUserBitLine, 0xFFFF, kNormWidth);
    everySegment.setcolor(7);
    everySegment.moveto(points[0], points[1]);
    for (int i = 1; i < n; ++i) everySegment.lineto(points[2 * i], points[2 * i + 1]);
    ASSERT_EQ(shortened.renderRgb(), everySegment.renderRgb());
  }
}

TEST(DisjointPolyline, PairsOfPointsAndNoLastUnpairedPoint) {
  Screen device;
  std::vector<std::int16_t> points = flat({{10, 10}, {20, 10}, {10, 30}, {20, 30}, {100, 100}});
  drawDisjointPolyline(device, identity(device), styleOf(0xFFFF), 5, 5, points.data());
  EXPECT_EQ(countNonZero(device), 22);
  EXPECT_EQ(device.pixel(20, 30), 5);
  EXPECT_EQ(device.pixel(100, 100), 0);
  // Each segment takes pattern A as the device applies it, from bit 0.
  Screen dashed;
  std::vector<std::int16_t> two = flat({{10, 10}, {30, 10}, {10, 20}, {30, 20}});
  drawDisjointPolyline(dashed, identity(dashed), styleOf(0x00FF), 5, 4, two.data());
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(dashed.pixel(x, 10), dashed.pixel(x, 20)) << x;
}

}  // namespace
}  // namespace zant
