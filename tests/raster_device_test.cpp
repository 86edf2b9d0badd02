#include "raster/raster_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc_font.h"

namespace zant {
namespace {

// The raster on its own: the keyboard and timing half does nothing here.
class Raster : public RasterDevice {
 public:
  explicit Raster(AdapterCode adapter = kAdapterVgaColour) : RasterDevice(adapter) {}
  int detectAdapter() override { return adapter(); }
  int bioskey(int) override { return 0; }
  void waitForKey() override {}
  void delay(int) override {}
  void sound(int) override {}
  void nosound() override {}
};

Raster vgaScreen() {
  Raster device(kAdapterVgaColour);
  device.initgraph(kDriverVga, kModeVgaHigh);
  return device;
}

// All pixels of a colour, as (x, y) pairs.
std::set<std::pair<int, int>> pixelsOf(RasterDevice& device, int colour) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < device.height(); ++y) {
    for (int x = 0; x < device.width(); ++x) {
      if (device.pixel(x, y) == colour) found.insert({x, y});
    }
  }
  return found;
}

int countNonZero(RasterDevice& device) {
  int count = 0;
  for (int y = 0; y < device.height(); ++y) {
    for (int x = 0; x < device.width(); ++x) count += device.pixel(x, y) != 0;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Starting graphics

struct InitCase {
  AdapterCode adapter;
  int driver;
  int mode;
  int result;
  int height;  // 0 when graphics do not start
};

TEST(RasterDeviceInit, AdapterDriverAndModeDecideTheResult) {
  const InitCase cases[] = {
      {kAdapterVgaColour, kDriverVga, kModeVgaHigh, kGrOk, 480},
      {kAdapterVgaMono, kDriverVga, kModeVgaHigh, kGrOk, 480},
      {kAdapterVgaColour, kDriverEga, kModeEgaHigh, kGrOk, 350},
      {kAdapterEga, kDriverEga, kModeEgaHigh, kGrOk, 350},
      {kAdapterEga, kDriverVga, kModeVgaHigh, kGrNotDetected, 0},
      {kAdapterNone, kDriverVga, kModeVgaHigh, kGrNotDetected, 0},
      {kAdapterNone, kDriverEga, kModeEgaHigh, kGrNotDetected, 0},
      {kAdapterVgaColour, kDriverVga, 0, kGrInvalidMode, 0},
      {kAdapterEga, kDriverEga, 0, kGrInvalidMode, 0},
      {kAdapterVgaColour, 7, 0, kGrNotDetected, 0},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << c.adapter << " driver " << c.driver
                                    << " mode " << c.mode);
    Raster device(c.adapter);
    device.initgraph(c.driver, c.mode);
    EXPECT_EQ(device.graphresult(), c.result);
    EXPECT_EQ(device.graphresult(), kGrOk) << "graphresult resets after it is read";
    EXPECT_EQ(device.graphicsActive(), c.height != 0);
    if (c.height != 0) {
      EXPECT_EQ(device.getmaxx(), 639);
      EXPECT_EQ(device.getmaxy(), c.height - 1);
    }
  }
}

TEST(RasterDeviceInit, ModeSetLeavesTheLibraryAndPaletteDefaults) {
  Raster device(kAdapterVgaColour);
  // Disturb everything first: a mode set puts it back.
  device.initgraph(kDriverVga, kModeVgaHigh);
  device.setcolor(3);
  device.moveto(40, 50);
  device.setlinestyle(kUserBitLine, 0x0F0F, kThickWidth);
  device.setviewport(10, 10, 100, 100, 1);
  device.setPaletteRegister(6, 33);
  device.setBorder(9);
  device.selectColourPage(2);
  device.setrgbpalette(5, 1, 2, 3);
  device.fillSpan(0, 0, 639, 7, 0xFF);
  device.initgraph(kDriverVga, kModeVgaHigh);

  EXPECT_EQ(device.getcolor(), 15);
  EXPECT_EQ(device.getmaxcolor(), 15);
  EXPECT_EQ(device.getx(), 0);
  EXPECT_EQ(device.gety(), 0);
  EXPECT_EQ(device.linePattern(), 0xFFFF);
  EXPECT_EQ(device.lineThickness(), kNormWidth);
  EXPECT_EQ(countNonZero(device), 0);
  const int expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(device.paletteRegister(i), expected[i]) << i;
  EXPECT_EQ(device.borderValue(), 0);
  EXPECT_EQ(device.colourPage(), 0);
  EXPECT_EQ(device.colourRegister(5), egaColour(5));
  // Whole-screen viewport: (639, 479) is reachable through relative coordinates.
  device.line(639, 479, 639, 479);
  EXPECT_EQ(device.pixel(639, 479), 15);
}

TEST(RasterDeviceInit, AspectRatioFollowsTheMode) {
  Raster ega(kAdapterEga);
  ega.initgraph(kDriverEga, kModeEgaHigh);
  int xasp = 0;
  int yasp = 0;
  ega.getaspectratio(&xasp, &yasp);
  EXPECT_EQ(xasp, 7750);
  EXPECT_EQ(yasp, 10000);
  Raster vga = vgaScreen();
  vga.getaspectratio(&xasp, &yasp);
  EXPECT_EQ(xasp, 10000);
  EXPECT_EQ(yasp, 10000);
}

TEST(RasterDeviceInit, NothingIsDrawnWithoutGraphics) {
  Raster device(kAdapterVgaColour);
  device.line(0, 0, 100, 100);
  device.bar(0, 0, 10, 10);
  device.fillSpan(0, 0, 639, 5, 0xFF);
  EXPECT_EQ(device.width(), 0);
  EXPECT_EQ(device.pixel(0, 0), -1);
  device.initgraph(kDriverVga, kModeVgaHigh);
  device.closegraph();
  EXPECT_FALSE(device.graphicsActive());
  device.line(0, 0, 100, 100);
  EXPECT_EQ(countNonZero(device), 0);
}

// ---------------------------------------------------------------------------
// Line patterns

TEST(RasterDeviceLinePattern, SegmentStartsAtTheSecondPointUnlessItLiesLower) {
  struct Case {
    int x1, y1, x2, y2;
    int startX, startY;  // where bit 0 falls
  };
  const Case cases[] = {
      {10, 10, 20, 10, 20, 10},  // equal y: the second point
      {20, 10, 10, 10, 10, 10},
      {10, 10, 10, 20, 10, 10},  // second point lower: the first point
      {10, 20, 10, 10, 10, 10},  // second point higher: the second point
      {10, 10, 20, 15, 10, 10},
      {20, 15, 10, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Raster device = vgaScreen();
    device.setlinestyle(kUserBitLine, 0x0001, kNormWidth);  // only bit 0
    device.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(pixelsOf(device, 15), (std::set<std::pair<int, int>>{{c.startX, c.startY}}));
  }
}

TEST(RasterDeviceLinePattern, SolidStyleIgnoresThePattern) {
  Raster device = vgaScreen();
  device.setlinestyle(kSolidLine, 0x0000, kNormWidth);
  device.line(10, 10, 30, 10);
  EXPECT_EQ(countNonZero(device), 21);
}

TEST(RasterDeviceLinePattern, EveryLineCallStartsAtBitZero) {
  Raster device = vgaScreen();
  device.setlinestyle(kUserBitLine, 0x0007, kNormWidth);
  device.moveto(10, 10);
  device.lineto(10, 20);  // down: starts at (10, 10)
  device.lineto(10, 30);  // down again: starts at (10, 20), not continuing
  for (int y = 10; y <= 30; ++y) {
    const int k = y < 20 ? y - 10 : y - 20;
    const bool drawn = k < 3;
    EXPECT_EQ(device.pixel(10, y), drawn ? 15 : 0) << y;
  }
}

TEST(RasterDeviceLinePattern, ThickLinesRepeatThePatternAcrossTheMajorAxis) {
  const std::uint16_t a = 0x3A5F;
  struct Case {
    int x1, y1, x2, y2;
    int stepX, stepY;    // one pixel along the line from its start
    int acrossX, acrossY;  // the offset of the side copies
    int startX, startY;
    int length;
  };
  const Case cases[] = {
      {50, 50, 90, 50, -1, 0, 0, 1, 90, 50, 40},   // x-major: copies above and below
      {50, 50, 50, 90, 0, 1, 1, 0, 50, 50, 40},    // y-major: copies left and right
      {50, 90, 90, 50, -1, 1, 0, 1, 90, 50, 40},   // 45 degrees counts as x-major
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Raster device = vgaScreen();
    device.setlinestyle(kUserBitLine, a, kThickWidth);
    device.line(c.x1, c.y1, c.x2, c.y2);
    int expected = 0;
    for (int k = 0; k <= c.length; ++k) {
      const bool drawn = (a >> (k % 16)) & 1;
      for (int side = -1; side <= 1; ++side) {
        const int x = c.startX + c.stepX * k + c.acrossX * side;
        const int y = c.startY + c.stepY * k + c.acrossY * side;
        EXPECT_EQ(device.pixel(x, y), drawn ? 15 : 0) << "k " << k << " side " << side;
        expected += drawn;
      }
    }
    EXPECT_EQ(countNonZero(device), expected);
  }
}

TEST(RasterDeviceLinePattern, PhaseCountsFromAStartOffTheScreen) {
  const std::uint16_t a = 0x0F3B;
  Raster device = vgaScreen();
  device.setlinestyle(kUserBitLine, a, kNormWidth);
  device.line(50, 30, -100, 30);  // equal y: starts at (-100, 30)
  for (int x = 0; x <= 50; ++x) {
    EXPECT_EQ(device.pixel(x, 30), ((a >> ((x + 100) % 16)) & 1) ? 15 : 0) << x;
  }
  device.cleardevice();
  device.line(7, -32768, 7, 32767);  // starts at the top
  for (int y = 0; y < 480; ++y) {
    EXPECT_EQ(device.pixel(7, y), ((a >> ((y + 32768) % 16)) & 1) ? 15 : 0) << y;
  }
  device.cleardevice();
  device.line(32767, 32767, -32768, -32768);  // 45 degrees, from the top left
  for (int t = 0; t < 480; ++t) {
    EXPECT_EQ(device.pixel(t, t), ((a >> ((t + 32768) % 16)) & 1) ? 15 : 0) << t;
  }
  EXPECT_LT(countNonZero(device), 480);
}

TEST(RasterDeviceLinePattern, ViewportClippingKeepsThePhase) {
  const std::uint16_t a = 0x0F3B;
  Raster whole = vgaScreen();
  Raster clipped = vgaScreen();
  for (Raster* device : {&whole, &clipped}) device->setlinestyle(kUserBitLine, a, kNormWidth);
  clipped.setviewport(100, 60, 300, 200, 1);
  const int lines[][4] = {
      {3, 7, 600, 300},    {600, 10, 20, 400},   {150, 0, 170, 470},  {500, 450, 5, 40},
      {0, 130, 639, 131},  {250, 470, 240, 2},
      // Slopes of 1/2 and 2 step the minor axis half-way between two pixels:
      // these cross each edge of the viewport at such a tie.
      {90, 190, 130, 210}, {130, 190, 90, 210}, {90, 70, 130, 50},   {130, 70, 90, 50},
      {290, 150, 310, 190}, {310, 150, 290, 190}, {110, 150, 90, 190}, {90, 150, 110, 190},
      {280, 190, 320, 210}, {95, 55, 105, 65},   {102, 40, 98, 80},   {298, 180, 302, 220},
      {301, 49, 299, 53},  {99, 201, 101, 197}};
  for (const auto& l : lines) {
    whole.line(l[0], l[1], l[2], l[3]);
    clipped.line(l[0] - 100, l[1] - 60, l[2] - 100, l[3] - 60);
  }
  int inside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inViewport = x >= 100 && x <= 300 && y >= 60 && y <= 200;
      const int expected = inViewport ? whole.pixel(x, y) : 0;
      ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
      inside += expected != 0;
    }
  }
  EXPECT_GT(inside, 300);
}

TEST(RasterDeviceLine, HugeEndPointsStayOnTheIdealLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{-32768, -20000, 32767, 20000},
                        {32767, -20000, -32768, 20000},
                        {-30000, 479, 30000, 0},
                        {100, -32768, 300, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Raster device = vgaScreen();
    device.line(c.x1, c.y1, c.x2, c.y2);
    const long long dx = c.x2 - c.x1;
    const long long dy = c.y2 - c.y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const auto drawn = pixelsOf(device, 15);
    ASSERT_FALSE(drawn.empty());
    std::set<int> majors;
    for (const auto& [x, y] : drawn) {
      // Within half a pixel of the ideal line on the minor axis.
      if (xMajor) {
        const long long twice = 2 * ((y - c.y1) * dx - (x - c.x1) * dy);
        EXPECT_LE(std::llabs(twice), std::llabs(dx)) << x << "," << y;
        EXPECT_TRUE(majors.insert(x).second) << "one pixel per column";
      } else {
        const long long twice = 2 * ((x - c.x1) * dy - (y - c.y1) * dx);
        EXPECT_LE(std::llabs(twice), std::llabs(dy)) << x << "," << y;
        EXPECT_TRUE(majors.insert(y).second) << "one pixel per row";
      }
    }
    // No gaps between the first and the last visible pixel.
    EXPECT_EQ(static_cast<int>(majors.size()), *majors.rbegin() - *majors.begin() + 1);
  }
}

TEST(RasterDeviceLine, CoordinatesAreSixteenBit) {
  Raster device = vgaScreen();
  device.line(65536 + 10, 20, 65536 + 12, 20);  // the same as 10 to 12
  EXPECT_EQ(pixelsOf(device, 15), (std::set<std::pair<int, int>>{{10, 20}, {11, 20}, {12, 20}}));
  device.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  device.moveto(INT_MAX, INT_MIN);
  device.lineto(INT_MIN, INT_MAX);
}

TEST(RasterDeviceLine, CurrentPosition) {
  Raster device = vgaScreen();
  device.moveto(5, 6);
  device.line(100, 100, 110, 100);
  EXPECT_EQ(device.getx(), 5);
  EXPECT_EQ(device.gety(), 6);
  device.lineto(20, 30);
  EXPECT_EQ(device.getx(), 20);
  EXPECT_EQ(device.gety(), 30);
  const std::int16_t points[] = {1, 1, 50, 1, 50, 50};
  device.drawpoly(3, points);
  EXPECT_EQ(device.getx(), 20);
  EXPECT_EQ(device.gety(), 30);
  device.setviewport(10, 10, 200, 200, 1);
  EXPECT_EQ(device.getx(), 0);
  EXPECT_EQ(device.gety(), 0);
  device.moveto(7, 7);
  device.cleardevice();
  EXPECT_EQ(device.getx(), 0);
  EXPECT_EQ(device.gety(), 0);
  device.line(0, 0, 0, 0);
  EXPECT_EQ(device.pixel(10, 10), 15) << "cleardevice keeps the viewport";
}

TEST(RasterDeviceLine, DrawpolyDrawsNMinusOneSegments) {
  Raster device = vgaScreen();
  const std::int16_t points[] = {10, 10, 20, 10, 20, 20};
  device.drawpoly(3, points);
  EXPECT_EQ(device.pixel(15, 10), 15);
  EXPECT_EQ(device.pixel(20, 15), 15);
  EXPECT_EQ(device.pixel(15, 15), 0) << "no closing segment";
  EXPECT_EQ(countNonZero(device), 21);
  device.drawpoly(1, points);
  device.drawpoly(0, nullptr);
  EXPECT_EQ(countNonZero(device), 21);
}

// ---------------------------------------------------------------------------
// Clipping

TEST(RasterDeviceClip, NothingOutsideTheViewportAndItsEdgesInside) {
  Raster device = vgaScreen();
  device.setviewport(100, 50, 300, 200, 1);
  device.setfillstyle(1, 4);
  device.bar(-1000, -1000, 1000, 1000);
  // The whole viewport, right column and bottom row included.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 100 && x <= 300 && y >= 50 && y <= 200;
      ASSERT_EQ(device.pixel(x, y), inside ? 4 : 0) << x << "," << y;
    }
  }
  device.cleardevice();
  device.setcolor(2);
  device.line(-50, 75, 400, 75);
  device.line(200, -300, 200, 1000);
  const std::int16_t triangle[] = {-40, -40, 260, 20, 60, 400};
  device.fillpoly(3, triangle);
  device.circle(200, 150, 120);
  device.fillellipse(0, 0, 50, 50);
  device.moveto(200, 100);
  device.settextjustify(1, 2);
  device.outtext("a long line of text that runs out of the viewport on both sides");
  device.moveto(200, -4);
  device.outtext("cut at the top");
  int inside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool in = x >= 100 && x <= 300 && y >= 50 && y <= 200;
      if (!in) {
        ASSERT_EQ(device.pixel(x, y), 0) << x << "," << y;
      }
      inside += in && device.pixel(x, y) != 0;
    }
  }
  EXPECT_GT(inside, 1000);

  // Lines reach the right column and the bottom row and stop there.
  device.cleardevice();
  device.line(-50, 25, 400, 25);
  device.line(200, -300, 200, 1000);
  device.line(-10, 150, 1000, 150);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(device.pixel(x, 75), x >= 100 && x <= 300 ? 2 : 0) << x;
  for (int y = 0; y < 480; ++y) EXPECT_EQ(device.pixel(300, y), y >= 50 && y <= 200 ? 2 : 0) << y;
  for (int x = 0; x < 640; ++x) EXPECT_EQ(device.pixel(x, 200), x >= 100 && x <= 300 ? 2 : 0) << x;
}

TEST(RasterDeviceClip, ClipOffStillStaysOnTheScreen) {
  Raster device = vgaScreen();
  device.setviewport(100, 50, 300, 200, 0);
  device.line(-200, 10, 700, 10);  // absolute y 60, across the whole screen
  EXPECT_EQ(device.pixel(0, 60), 15);
  EXPECT_EQ(device.pixel(639, 60), 15);
  device.setfillstyle(1, 4);
  device.bar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(device.pixel(0, 0), 4);
  EXPECT_EQ(device.pixel(639, 479), 4);
}

TEST(RasterDeviceClip, BadViewportIsRefused) {
  Raster device = vgaScreen();
  device.setviewport(100, 50, 300, 200, 1);
  EXPECT_EQ(device.graphresult(), kGrOk);
  const int bad[][4] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}};
  for (const auto& v : bad) {
    device.setviewport(v[0], v[1], v[2], v[3], 1);
    EXPECT_EQ(device.graphresult(), kGrError);
  }
  device.line(0, 0, 0, 0);
  EXPECT_EQ(device.pixel(100, 50), 15) << "the old viewport is kept";
}

// ---------------------------------------------------------------------------
// Filled shapes

TEST(RasterDeviceFill, BarIsFilledWithInclusiveCornersAndNoOutline) {
  Raster device = vgaScreen();
  device.setcolor(2);
  device.setfillstyle(1, 5);
  device.bar(20, 20, 10, 10);  // corners in either order
  EXPECT_EQ(pixelsOf(device, 5).size(), 121u);
  EXPECT_EQ(device.pixel(10, 10), 5);
  EXPECT_EQ(device.pixel(20, 20), 5);
  EXPECT_EQ(device.pixel(21, 20), 0);
  EXPECT_TRUE(pixelsOf(device, 2).empty());
}

TEST(RasterDeviceFill, FillpolyFillsThenOutlines) {
  Raster device = vgaScreen();
  device.setcolor(2);
  device.setfillstyle(1, 5);
  const std::int16_t square[] = {10, 10, 20, 10, 20, 20, 10, 20};
  device.fillpoly(4, square);
  for (int y = 10; y <= 20; ++y) {
    for (int x = 10; x <= 20; ++x) {
      const bool edge = x == 10 || x == 20 || y == 10 || y == 20;
      EXPECT_EQ(device.pixel(x, y), edge ? 2 : 5) << x << "," << y;
    }
  }
  EXPECT_EQ(countNonZero(device), 121);

  device.cleardevice();
  const std::int16_t triangle[] = {100, 100, 140, 180, 60, 180};
  device.fillpoly(3, triangle);
  EXPECT_EQ(device.pixel(100, 150), 5);
  EXPECT_EQ(device.pixel(100, 100), 2);
  EXPECT_EQ(device.pixel(100, 180), 2);
  EXPECT_EQ(device.pixel(100, 99), 0);
  EXPECT_EQ(device.pixel(70, 120), 0);
  // Every row between the apex and the base is one run: outline, fill, outline.
  for (int y = 101; y < 180; ++y) {
    int x = 0;
    while (device.pixel(x, y) == 0) ++x;
    while (device.pixel(x, y) == 2) ++x;
    while (device.pixel(x, y) == 5) ++x;
    while (device.pixel(x, y) == 2) ++x;
    while (x < 640 && device.pixel(x, y) == 0) ++x;
    EXPECT_EQ(x, 640) << "row " << y;
  }
}

TEST(RasterDeviceFill, FillpolyOutlineUsesTheLineStyle) {
  Raster device = vgaScreen();
  device.setcolor(2);
  device.setfillstyle(1, 5);
  device.setlinestyle(kUserBitLine, 0x0000, kNormWidth);
  const std::int16_t square[] = {10, 10, 20, 10, 20, 20, 10, 20};
  device.fillpoly(4, square);
  EXPECT_TRUE(pixelsOf(device, 2).empty());
  EXPECT_EQ(device.pixel(15, 15), 5);
}

TEST(RasterDeviceFill, CircleLooksRoundOnEga) {
  struct Case {
    AdapterCode adapter;
    int driver, mode;
    int top;
  };
  // Vertical radius = radius x xasp / yasp: 100 x 0.775 rounds to 78.
  const Case cases[] = {{kAdapterEga, kDriverEga, kModeEgaHigh, 175 - 78},
                        {kAdapterVgaColour, kDriverVga, kModeVgaHigh, 175 - 100}};
  for (const Case& c : cases) {
    Raster device(c.adapter);
    device.initgraph(c.driver, c.mode);
    device.circle(320, 175, 100);
    const auto outline = pixelsOf(device, 15);
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (const auto& [x, y] : outline) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, 350 - c.top);
    EXPECT_EQ(left, 220);
    EXPECT_EQ(right, 420);
    EXPECT_EQ(device.pixel(320, 175), 0) << "an outline only";
    // Each outline pixel touches another one (no breaks).
    for (const auto& [x, y] : outline) {
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && outline.count({x + dx, y + dy});
      }
      EXPECT_GE(neighbours, 2) << x << "," << y;
    }
  }
}

TEST(RasterDeviceFill, FillellipseTakesBothRadiiAsGiven) {
  Raster device(kAdapterEga);
  device.initgraph(kDriverEga, kModeEgaHigh);
  device.setcolor(2);
  device.setfillstyle(1, 5);
  device.fillellipse(320, 175, 50, 20);
  EXPECT_EQ(device.pixel(320, 175), 5);
  EXPECT_EQ(device.pixel(270, 175), 2);
  EXPECT_EQ(device.pixel(370, 175), 2);
  EXPECT_EQ(device.pixel(320, 155), 2);
  EXPECT_EQ(device.pixel(320, 195), 2);
  EXPECT_EQ(device.pixel(269, 175), 0);
  EXPECT_EQ(device.pixel(320, 154), 0);
  EXPECT_EQ(device.pixel(320, 196), 0);
}

TEST(RasterDeviceFill, ZeroRadiiCollapseOntoThePoint) {
  Raster device = vgaScreen();
  device.circle(30, 40, 0);
  EXPECT_EQ(pixelsOf(device, 15), (std::set<std::pair<int, int>>{{30, 40}}));
  device.cleardevice();
  device.setfillstyle(1, 5);
  device.fillellipse(30, 40, 0, 0);
  EXPECT_EQ(countNonZero(device), 1);
  EXPECT_EQ(device.pixel(30, 40), 15) << "outlined over the fill";
}

struct SpanCase {
  int xl, y, xr;
  std::uint8_t mask;
};

TEST(RasterDeviceFill, FillSpanWritesTheMaskedPixelsOnly) {
  const SpanCase cases[] = {
      {0, 0, 639, 0xFF}, {3, 10, 20, 0xFF}, {3, 10, 20, 0x81}, {5, 7, 5, 0x04},
      {5, 7, 5, 0xFB},   {630, 479, 700, 0x55}, {-100, 3, 9, 0xAA}, {8, 1, 15, 0x0F},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xl << ".." << c.xr << " row " << c.y << " mask "
                                    << static_cast<int>(c.mask));
    Raster device = vgaScreen();
    device.setviewport(100, 100, 200, 200, 1);  // the span ignores the viewport
    device.fillSpan(c.xl, c.y, c.xr, 9, c.mask);
    for (int x = 0; x < 640; ++x) {
      const bool set = x >= c.xl && x <= c.xr && ((c.mask >> (7 - x % 8)) & 1);
      ASSERT_EQ(device.pixel(x, c.y), set ? 9 : 0) << x;
    }
  }
}

TEST(RasterDeviceFill, FillSpanKeepsOtherPixelsAndSurvivesAnyCoordinates) {
  Raster device = vgaScreen();
  device.fillSpan(0, 5, 15, 3, 0xFF);
  device.fillSpan(0, 5, 15, 7, 0x0F);
  EXPECT_EQ(device.pixel(0, 5), 3);
  EXPECT_EQ(device.pixel(4, 5), 7);
  EXPECT_EQ(device.pixel(8, 5), 3);
  EXPECT_EQ(device.pixel(12, 5), 7);
  device.fillSpan(INT_MIN, -1, INT_MAX, 1, 0xFF);
  device.fillSpan(INT_MIN, 480, INT_MAX, 1, 0xFF);
  device.fillSpan(INT_MIN, INT_MIN, INT_MAX, 1, 0xFF);
  device.fillSpan(INT_MAX, 0, INT_MIN, 1, 0xFF);
  device.fillSpan(INT_MIN, 479, INT_MAX, 20, 0xFF);
  EXPECT_EQ(device.pixel(0, 479), 4) << "colour taken modulo 16";
  EXPECT_EQ(device.pixel(639, 479), 4);
}

// ---------------------------------------------------------------------------
// Text

TEST(RasterDeviceText, CentredPromptHasItsLeftEdgeHalfItsWidthLeft) {
  const std::string prompt = "Press Space Bar to Display, Enter to skip or ESC to exit.";
  Raster device = vgaScreen();
  device.settextjustify(1, 2);
  device.setcolor(1);
  device.moveto(307, 159);
  device.outtext(prompt.c_str());
  EXPECT_EQ(device.getx(), 307) << "centred text leaves the position";
  EXPECT_EQ(device.gety(), 159);
  const int left = 307 - 4 * static_cast<int>(prompt.size());
  EXPECT_EQ(left, 79);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool set = false;
      const int i = (x - left) / 8;
      if (x >= left && y >= 159 && y < 167 && i < static_cast<int>(prompt.size())) {
        const std::uint8_t* glyph = pcGlyph8x8(static_cast<unsigned char>(prompt[i]));
        set = (glyph[y - 159] >> (7 - (x - left) % 8)) & 1;
      }
      ASSERT_EQ(device.pixel(x, y), set ? 1 : 0) << x << "," << y;
    }
  }
  EXPECT_GT(countNonZero(device), 100) << "the font draws something";
}

TEST(RasterDeviceText, LeftJustifiedTextMovesThePosition) {
  Raster device = vgaScreen();
  device.settextjustify(0, 2);
  device.moveto(10, 20);
  device.outtext("ABC");
  EXPECT_EQ(device.getx(), 34);
  EXPECT_EQ(device.gety(), 20);
  const std::uint8_t* a = pcGlyph8x8('A');
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(device.pixel(10 + column, 20 + row), ((a[row] >> (7 - column)) & 1) ? 15 : 0);
    }
  }
  device.outtext("");
  EXPECT_EQ(device.getx(), 34);
  device.outtext(nullptr);
}

// ---------------------------------------------------------------------------
// Palette

TEST(RasterDevicePalette, VgaPageOneShowsTheColourRegistersSetLater) {
  Raster device = vgaScreen();
  device.fillSpan(0, 0, 7, 3, 0xFF);
  EXPECT_EQ(device.shownPixel(0, 0), egaColour(3));
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{0, 42, 42}));
  // What the colour set-up does in VGA mode: registers 0-15 hold 0-15, page 1,
  // border on colour register 64.
  std::uint8_t bytes[17];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  bytes[16] = 64;
  device.setAllPalette(bytes);
  device.selectColourPage(1);
  device.setrgbpalette(64 + 3, 10, 20, 30);
  device.setrgbpalette(64, 5, 6, 7);
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{10, 20, 30})) << "already drawn pixels change";
  EXPECT_EQ(device.shownPixel(8, 0), (Rgb6{5, 6, 7}));
  EXPECT_EQ(device.borderColour(), (Rgb6{5, 6, 7}));
  device.selectColourPage(0);
  EXPECT_EQ(device.shownPixel(0, 0), egaColour(3));
  EXPECT_EQ(device.borderColour(), (Rgb6{5, 6, 7})) << "the border names a colour register";
}

TEST(RasterDevicePalette, PagesSelectBlocksOfSixtyFourRegisters) {
  Raster device = vgaScreen();
  device.fillSpan(0, 0, 0, 1, 0x80);
  for (int page = 0; page < 4; ++page) {
    device.setrgbpalette(page * 64 + 1, page, 2 * page, 3 * page);
  }
  for (int page = 0; page < 4; ++page) {
    device.selectColourPage(page);
    EXPECT_EQ(device.shownPixel(0, 0),
              (Rgb6{static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(2 * page),
                    static_cast<std::uint8_t>(3 * page)}));
  }
  device.selectColourPage(4);
  device.selectColourPage(-1);
  EXPECT_EQ(device.colourPage(), 3) << "pages beyond 0-3 are ignored";
}

TEST(RasterDevicePalette, ColourRegistersStartWithTheEgaColours) {
  Raster device = vgaScreen();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(device.colourRegister(i), egaColour(i % 64)) << i;
  EXPECT_EQ(egaColour(20), (Rgb6{42, 21, 0}));
  EXPECT_EQ(egaColour(56), (Rgb6{21, 21, 21}));
  EXPECT_EQ(egaColour(63), (Rgb6{63, 63, 63}));
  EXPECT_EQ(egaColour(38), (Rgb6{63, 42, 0}));
}

TEST(RasterDevicePalette, EgaShowsThePaletteCodesThemselves) {
  Raster device(kAdapterEga);
  device.initgraph(kDriverEga, kModeEgaHigh);
  device.fillSpan(0, 0, 7, 6, 0xFF);
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{42, 21, 0})) << "brown";
  device.setPaletteRegister(6, 38);
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{63, 42, 0}));
  device.setrgbpalette(38, 1, 2, 3);
  device.setrgbpalette(6, 1, 2, 3);
  device.selectColourPage(1);
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{63, 42, 0})) << "no colour registers on EGA";
  device.setBorder(57);
  EXPECT_EQ(device.borderColour(), egaColour(57));
}

TEST(RasterDevicePalette, MonochromeVgaShowsGreys) {
  Raster device(kAdapterVgaMono);
  device.initgraph(kDriverVga, kModeVgaHigh);
  device.fillSpan(0, 0, 7, 4, 0xFF);
  // Red (42, 0, 0): (30 x 42) / 100 = 12.
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{12, 12, 12}));
  device.setrgbpalette(4, 10, 20, 63);
  EXPECT_EQ(device.shownPixel(0, 0), (Rgb6{21, 21, 21}));  // (300 + 1180 + 693) / 100
  EXPECT_EQ(device.shownColour(15), (Rgb6{63, 63, 63}));
}

TEST(RasterDevicePalette, SetAllPaletteAndOutOfRangeValues) {
  Raster device = vgaScreen();
  std::uint8_t bytes[17];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(0xC0 | (63 - i));
  bytes[16] = 0x2A;
  device.setAllPalette(bytes);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(device.paletteRegister(i), 63 - i);
  EXPECT_EQ(device.borderValue(), 0x2A);
  device.setPaletteRegister(16, 5);
  device.setPaletteRegister(-1, 5);
  device.setPaletteRegister(1000, 5);
  device.setPaletteRegister(2, 200);
  EXPECT_EQ(device.paletteRegister(2), 200 & 63);
  device.setrgbpalette(256, 1, 1, 1);
  device.setrgbpalette(-1, 1, 1, 1);
  device.setrgbpalette(7, 64 + 5, -1, 1000);
  EXPECT_EQ(device.colourRegister(7), (Rgb6{5, 63, 1000 & 63}));
  device.setAllPalette(nullptr);
}

TEST(RasterDevicePalette, RenderedScreenUsesEightBitComponents) {
  Raster device = vgaScreen();
  device.fillSpan(0, 0, 0, 6, 0x80);   // brown 42, 21, 0
  device.fillSpan(1, 0, 1, 15, 0x40);  // white
  const std::vector<std::uint8_t> rgb = device.renderRgb();
  ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
  EXPECT_EQ(rgb[0], 170);  // (42 x 255 + 31) / 63
  EXPECT_EQ(rgb[1], 85);   // (21 x 255 + 31) / 63
  EXPECT_EQ(rgb[2], 0);
  EXPECT_EQ(rgb[3], 255);
  EXPECT_EQ(rgb[6], 0);
  for (int v = 0; v < 64; ++v) EXPECT_EQ(eightBit(v), (v * 255 + 31) / 63);
}

TEST(RasterDevicePalette, AdapterNames) {
  struct Case {
    const char* name;
    bool known;
    AdapterCode code;
  };
  const Case cases[] = {{"vga", true, kAdapterVgaColour},  {"EGA", true, kAdapterEga},
                        {"vga-mono", true, kAdapterVgaMono}, {"None", true, kAdapterNone},
                        {"cga", false, kAdapterVgaColour},   {"", false, kAdapterVgaColour},
                        {"vga ", false, kAdapterVgaColour}};
  for (const Case& c : cases) {
    AdapterCode code = kAdapterVgaColour;
    EXPECT_EQ(parseAdapterName(c.name, &code), c.known) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace zant
