// The scan-line area fill on the headless raster, pixel by pixel: which
// pixels a shape covers, how shapes meet, the even-odd rule, clipping to the
// fill window, the patterns and their colours, and the node pool.
#include "render/area_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless_device.h"
#include "raster/fill_pool.h"

namespace zant {
namespace {

constexpr ScreenRect kScreen{0, 0, 639, 479};
constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Points = std::vector<std::int16_t>;

// A run of equal pixels on one row, x0 to x1 inclusive.
struct PixelRun {
  int x0 = 0;
  int x1 = 0;
  int colour = 0;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

std::ostream& operator<<(std::ostream& out, const PixelRun& run) {
  return out << "[" << run.x0 << ".." << run.x1 << " colour " << run.colour << "]";
}

// The headless raster, counting the spans it is asked to write.
class CountingDevice : public HeadlessDevice {
 public:
  CountingDevice() : HeadlessDevice(HeadlessOptions{}) {}
  void fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) override {
    ++spans;
    HeadlessDevice::fillSpan(xl, y, xr, colour, mask);
  }
  void fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp) override {
    ++spans;
    HeadlessDevice::fillRampSpan(xl, y, xr, ramp);
  }
  int spans = 0;
};

// The points moved by (dx, dy): the same shape relative to another corner.
Points shifted(Points points, int dx, int dy) {
  for (std::size_t i = 0; i < points.size(); i += 2) {
    points[i] = static_cast<std::int16_t>(points[i] + dx);
    points[i + 1] = static_cast<std::int16_t>(points[i + 1] + dy);
  }
  return points;
}

bool patternBit(int row, int x, int y) { return ((kFillPatterns[row][y & 7] >> (7 - (x & 7))) & 1) != 0; }

class AreaFill : public ::testing::Test {
 protected:
  void SetUp() override {
    device.initgraph(kDriverVga, kModeVgaHigh);
    ASSERT_NE(allocateFillPool(pool, memory, 16000), 0);
    device.attachFillPool(&pool);
    colours.fillRow = 2;  // device colour 2
  }

  // Fills the polygon and checks that the pool is whole again afterwards.
  void fill(const Points& points, FillStyle style = {kInteriorSolid, 0},
            ScreenRect window = kScreen, std::int16_t transparency = 1) {
    fillWith(pool, points, style, window, transparency);
  }
  // The surface fills within its clip rectangle: the fill window.
  void fillWith(FillNodePool& nodes, const Points& points, FillStyle style,
                ScreenRect window = kScreen, std::int16_t transparency = 1) {
    const FillContext context{colours, settings, style, transparency, window};
    useWindow(window);
    device.attachFillPool(&nodes);
    fillPolygon(device, context, static_cast<int>(points.size() / 2), points.data());
    device.attachFillPool(&pool);
    expectPoolWhole(nodes);
  }
  void useWindow(ScreenRect window) {
    if (window == clip) return;
    device.setClip(SurfaceRect{window.left, window.top, window.right, window.bottom});
    clip = window;
  }
  static void expectPoolWhole(const FillNodePool& nodes) {
    EXPECT_EQ(nodes.top, nodes.size - 1) << "nodes not given back";
    for (int y = 0; y < kFillRowHeads; ++y) {
      ASSERT_EQ(nodes.rowHeads[y], 0) << "row " << y;
      for (const std::uint64_t word : nodes.present[y]) ASSERT_EQ(word, 0u) << "row " << y;
    }
  }

  void paintScreen(int colour) {
    for (int y = 0; y < kHeight; ++y) device.fillSpan(0, y, kWidth - 1, colour, 0xFF);
    device.spans = 0;
  }

  // The runs of non-zero pixels on row y.
  std::vector<PixelRun> runs(int y) {
    std::vector<PixelRun> found;
    for (int x = 0; x < kWidth; ++x) {
      const int c = device.pixel(x, y);
      if (c == 0) continue;
      if (!found.empty() && found.back().x1 == x - 1 && found.back().colour == c) {
        found.back().x1 = x;
      } else {
        found.push_back({x, x, c});
      }
    }
    return found;
  }

  // The screen as one colour per pixel.
  std::vector<int> screen() {
    std::vector<int> pixels(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[static_cast<std::size_t>(y * kWidth + x)] = device.pixel(x, y);
    }
    return pixels;
  }

  int written() {
    int count = 0;
    for (int c : screen()) count += c != 0 ? 1 : 0;
    return count;
  }

  // Every pixel is `inside` colour within [x0, x1] x [y0, y1] and 0 elsewhere.
  void expectOnlyRectangle(int x0, int y0, int x1, int y1, int inside) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        ASSERT_EQ(device.pixel(x, y), in ? inside : 0) << "at " << x << ", " << y;
      }
    }
  }

  CountingDevice device;
  MemorySource memory;
  FillNodePool pool;
  ScreenRect clip = kScreen;  // the surface's clip rectangle
  ColourTable colours;
  ViewerSettings settings;
};

// --- what a shape covers ------------------------------------------------

TEST_F(AreaFill, ARectangleCoversTheColumnsAndRowsBeforeItsFarCorner) {
  // Corners (10, 10) and (20, 20), whichever way round and from whichever
  // corner: x 10 to 19 on rows 10 to 19; row 20 and column 20 stay empty.
  const Points orders[] = {
      {10, 10, 20, 10, 20, 20, 10, 20},
      {10, 10, 10, 20, 20, 20, 20, 10},
      {20, 20, 10, 20, 10, 10, 20, 10},
      {20, 10, 20, 20, 10, 20, 10, 10},
      {10, 10, 15, 10, 20, 10, 20, 20, 10, 20},  // a point in the middle of an edge
  };
  for (const Points& points : orders) {
    SCOPED_TRACE(::testing::PrintToString(points));
    device.cleardevice();
    fill(points);
    expectOnlyRectangle(10, 10, 19, 19, 2);
  }
}

struct RowCase {
  const char* name;
  Points points;
  int row;
  std::vector<PixelRun> expected;
};

TEST_F(AreaFill, EachRowTakesTheFirstPixelOfTheEdgeWalkOnIt) {
  const RowCase cases[] = {
      // A shallow edge (10, 10) - (30, 14): the walk reaches rows 11, 12, 13
      // at x 13, 18, 23. On row 10 it starts where the vertical edge is, and
      // the two crossings cancel.
      {"shallow, top row", {10, 10, 30, 14, 10, 14}, 10, {}},
      {"shallow, row 11", {10, 10, 30, 14, 10, 14}, 11, {{10, 12, 2}}},
      {"shallow, row 12", {10, 10, 30, 14, 10, 14}, 12, {{10, 17, 2}}},
      {"shallow, row 13", {10, 10, 30, 14, 10, 14}, 13, {{10, 22, 2}}},
      {"shallow, bottom row", {10, 10, 30, 14, 10, 14}, 14, {}},
      // A steep edge (10, 10) - (14, 30): x 10 on rows 10-12 (cancelled by
      // the vertical edge), then 11 on 13-17, 12 on 18-22, 13 on 23-27 and
      // 14 on 28-29.
      {"steep, row 12", {10, 10, 14, 30, 10, 30}, 12, {}},
      {"steep, row 13", {10, 10, 14, 30, 10, 30}, 13, {{10, 10, 2}}},
      {"steep, row 17", {10, 10, 14, 30, 10, 30}, 17, {{10, 10, 2}}},
      {"steep, row 18", {10, 10, 14, 30, 10, 30}, 18, {{10, 11, 2}}},
      {"steep, row 27", {10, 10, 14, 30, 10, 30}, 27, {{10, 12, 2}}},
      {"steep, row 29", {10, 10, 14, 30, 10, 30}, 29, {{10, 13, 2}}},
      {"steep, bottom row", {10, 10, 14, 30, 10, 30}, 30, {}},
      // Walked leftwards, the first pixel of a row is its rightmost.
      {"shallow leftwards", {50, 10, 30, 14, 50, 14}, 11, {{47, 49, 2}}},
      // An edge clipped at the window's top is walked from where it enters:
      // (54, -3) - (53, 2) enters at x 54 and goes on as (54, 0) - (53, 2).
      {"clipped at the top, row 0", {54, -3, 53, 2, 40, 2, 40, -3}, 0, {{40, 53, 2}}},
      {"clipped at the top, row 1", {54, -3, 53, 2, 40, 2, 40, -3}, 1, {{40, 52, 2}}},
      // Two edges meeting from above end before their common row: the
      // bottom vertex of a triangle adds nothing to row 50 ...
      {"bottom vertex", {10, 10, 90, 10, 50, 50}, 50, {}},
      {"above the bottom vertex", {10, 10, 90, 10, 50, 50}, 49, {{49, 50, 2}}},
      // ... and a notch from the top leaves its row to the outer edges.
      {"notch vertex", {10, 10, 50, 30, 90, 10, 90, 60, 10, 60}, 30, {{10, 89, 2}}},
      {"above the notch vertex", {10, 10, 50, 30, 90, 10, 90, 60, 10, 60}, 29,
       {{10, 46, 2}, {53, 89, 2}}},
      // Two edges leaving a vertex downwards cancel on its row.
      {"top vertex", {50, 10, 90, 50, 10, 50}, 10, {}},
      {"below the top vertex", {50, 10, 90, 50, 10, 50}, 11, {{49, 50, 2}}},
      // An edge passing through a vertex on its way down counts once.
      {"side vertex", {10, 10, 30, 30, 10, 50, 60, 50, 60, 10}, 30, {{30, 59, 2}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    device.cleardevice();
    fill(c.points);
    EXPECT_EQ(runs(c.row), c.expected);
  }
}

// --- shapes that meet ---------------------------------------------------

TEST_F(AreaFill, TrianglesSharingAnEdgeMeetWithoutGapOrOverlap) {
  // A left of the shared edge (150, 60) - (70, 180), B right of it.
  const Points a{50, 50, 150, 60, 70, 180};
  const Points b{150, 60, 170, 200, 70, 180};
  fill(a);
  colours.fillRow = 4;
  fill(b);
  const std::vector<int> aFirst = screen();
  // Row 60 is A's alone: B's two edges leave its top vertex there and cancel.
  EXPECT_EQ(runs(60).size(), 1u);
  for (int y = 61; y < 180; ++y) {
    const std::vector<PixelRun> row = runs(y);
    ASSERT_EQ(row.size(), 2u) << "row " << y;
    EXPECT_EQ(row[0].colour, 2) << "row " << y;
    EXPECT_EQ(row[1].colour, 4) << "row " << y;
    EXPECT_EQ(row[0].x1 + 1, row[1].x0) << "gap on row " << y;
  }
  // A pixel written by both would change colour with the order.
  device.cleardevice();
  fill(b);
  colours.fillRow = 2;
  fill(a);
  EXPECT_EQ(screen(), aFirst);
}

TEST_F(AreaFill, AFanOfTrianglesCoversItsOutlineExactlyOnce) {
  struct FanCase {
    const char* name;
    int cx, cy;
    Points rim;  // the outline, around the centre
  };
  const FanCase cases[] = {
      {"on the screen", 300, 240, {300, 40, 470, 90, 520, 260, 430, 420, 250, 450, 110, 330, 120, 120}},
      // Partly off the screen on the left, top and bottom: the shared edges
      // are clipped the same way in both triangles.
      {"across the border", 40, 240, {60, -100, 300, 200, 200, 600, -200, 500, -300, 100}},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t corners = c.rim.size() / 2;
    std::vector<int> covered(static_cast<std::size_t>(kWidth * kHeight), 0);
    for (std::size_t i = 0; i < corners; ++i) {
      const std::size_t j = (i + 1) % corners;
      device.cleardevice();
      fill({static_cast<std::int16_t>(c.cx), static_cast<std::int16_t>(c.cy), c.rim[2 * i],
            c.rim[2 * i + 1], c.rim[2 * j], c.rim[2 * j + 1]});
      const std::vector<int> pixels = screen();
      for (std::size_t p = 0; p < pixels.size(); ++p) covered[p] += pixels[p] != 0 ? 1 : 0;
    }
    device.cleardevice();
    fill(c.rim);
    const std::vector<int> whole = screen();
    int area = 0;
    for (std::size_t p = 0; p < whole.size(); ++p) {
      const int expected = whole[p] != 0 ? 1 : 0;
      area += expected;
      ASSERT_EQ(covered[p], expected) << "at " << p % kWidth << ", " << p / kWidth;
    }
    EXPECT_GT(area, 10000);
  }
}

// --- the even-odd rule --------------------------------------------------

TEST_F(AreaFill, ABowTieIsFilledByTheEvenOddRule) {
  // Diagonals (50, 10) - (10, 50) and (10, 10) - (50, 50) cross on pixel
  // (30, 30): their crossings there cancel and row 30 stays empty; above it
  // the upper triangle, below it the lower one.
  fill({10, 10, 50, 10, 10, 50, 50, 50});
  for (int y = 10; y < 50; ++y) {
    const int t = y - 10;
    const int left = t < 20 ? 10 + t : 50 - t;
    const int right = t < 20 ? 49 - t : 9 + t;
    const std::vector<PixelRun> expected =
        t == 20 ? std::vector<PixelRun>{} : std::vector<PixelRun>{{left, right, 2}};
    EXPECT_EQ(runs(y), expected) << "row " << y;
  }
  EXPECT_EQ(runs(50), std::vector<PixelRun>{});
}

TEST_F(AreaFill, ThePentagonInsideAFivePointedStarStaysEmpty) {
  // A star drawn in one stroke: the points are covered once, the middle
  // twice, so it is left empty.
  fill({200, 40, 290, 320, 50, 140, 350, 140, 110, 320});
  EXPECT_EQ(device.pixel(200, 190), 0);  // the middle
  EXPECT_EQ(device.pixel(200, 80), 2);   // top point
  EXPECT_EQ(device.pixel(80, 145), 2);   // left point
  EXPECT_EQ(device.pixel(320, 145), 2);  // right point
  EXPECT_EQ(device.pixel(130, 300), 2);  // lower left point
  EXPECT_EQ(device.pixel(270, 300), 2);  // lower right point
}

// --- nothing to fill ----------------------------------------------------

TEST_F(AreaFill, ShapesOutsideTheWindowAndUnfilledStylesWriteNothing) {
  constexpr ScreenRect kWindow{100, 100, 300, 300};  // 200 x 200; points relative to it
  struct NothingCase {
    const char* name;
    Points points;
    std::int16_t style;
  };
  const NothingCase cases[] = {
      {"wholly left", {-90, 10, -10, 10, -50, 150, -95, 120}, kInteriorSolid},
      {"wholly right", {210, 10, 290, 10, 250, 150, 205, 120}, kInteriorSolid},
      {"touching the right edge from outside", {200, 10, 290, 10, 250, 150}, kInteriorSolid},
      {"wholly above", {10, -90, 150, -10, 50, -50}, kInteriorSolid},
      {"wholly below", {10, 200, 150, 290, 50, 250}, kInteriorSolid},
      {"far off, huge", {-32768, -32768, -20000, 32767, -30000, 0}, kInteriorSolid},
      {"a line segment", {20, 20, 150, 120}, kInteriorSolid},
      {"all on one row", {20, 20, 150, 20, 80, 20}, kInteriorSolid},
      {"one point", {20, 20}, kInteriorSolid},
      {"no points", {}, kInteriorSolid},
      {"hollow", {20, 20, 150, 20, 80, 120}, kInteriorHollow},
      {"empty", {20, 20, 150, 20, 80, 120}, kInteriorEmpty},
      {"hatch outside", {-90, 10, -10, 10, -50, 150}, kInteriorHatch},
  };
  for (const NothingCase& c : cases) {
    SCOPED_TRACE(c.name);
    device.cleardevice();
    device.spans = 0;
    fill(c.points, {c.style, 4}, kWindow, 0);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(device.spans, 0);
  }
}

// --- clipping -----------------------------------------------------------

TEST_F(AreaFill, ClippingKeepsToTheWindowLeavingItsRightColumnAndBottomRow) {
  constexpr ScreenRect kWindow{100, 50, 200, 150};
  // Covering the window and more: exactly x 100-199 on rows 50-149.
  fill({-50, -50, 300, -50, 300, 300, -50, 300}, {kInteriorSolid, 0}, kWindow);
  expectOnlyRectangle(100, 50, 199, 149, 2);
  // The same with points from -32768 to 32767.
  device.cleardevice();
  fill({-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767}, {kInteriorSolid, 0}, kWindow);
  expectOnlyRectangle(100, 50, 199, 149, 2);
  // Half outside on the left: from the window's left column on.
  device.cleardevice();
  fill({-50, 10, 30, 10, 30, 40, -50, 40}, {kInteriorSolid, 0}, kWindow);
  expectOnlyRectangle(100, 60, 129, 89, 2);
}

TEST_F(AreaFill, AClippedDiamondIsTheWholeDiamondCutToTheWindow) {
  // Edges at 45 degrees are clipped without rounding, so inside the window
  // the clipped fill is the unclipped one.
  constexpr ScreenRect kWindow{100, 50, 200, 150};
  const Points diamond{150, 20, 230, 100, 150, 180, 70, 100};  // absolute
  fill(diamond);
  const std::vector<int> whole = screen();
  device.cleardevice();
  fill(shifted(diamond, -kWindow.left, -kWindow.top), {kInteriorSolid, 0}, kWindow);
  int inside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool in = x >= kWindow.left && x < kWindow.right && y >= kWindow.top && y < kWindow.bottom;
      const int expected = in ? whole[static_cast<std::size_t>(y * kWidth + x)] : 0;
      inside += expected != 0 ? 1 : 0;
      ASSERT_EQ(device.pixel(x, y), expected) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(inside, 5000);
}

TEST_F(AreaFill, NothingIsWrittenOutsideTheWindow) {
  constexpr ScreenRect kWindow{101, 53, 333, 277};  // points relative to it
  const Points shapes[] = {
      {-40, -30, 260, 20, 100, 300},                   // crosses every side
      {-500, 100, 700, 90, 100, 110},                  // a long sliver across
      {10, -400, 30, 600, 200, 590, 180, -380},        // tall, crossing top and bottom
      {-32768, -32768, 32767, 100, -32768, 32767},     // huge
      {32767, -32768, -32768, 113, 32767, 32767},      // huge, mirrored
      {-32768, 0, 32767, -32768, 32767, 32767, -32768, 32767, 0, -32768},
  };
  for (const Points& points : shapes) {
    SCOPED_TRACE(::testing::PrintToString(points));
    device.cleardevice();
    fill(points, {kInteriorSolid, 0}, kWindow);
    int inside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= kWindow.left && x < kWindow.right && y >= kWindow.top && y < kWindow.bottom;
        if (!in) {
          ASSERT_EQ(device.pixel(x, y), 0) << "at " << x << ", " << y;
        }
        inside += device.pixel(x, y) != 0 ? 1 : 0;
      }
    }
    EXPECT_GT(inside, 100);
  }
}

TEST_F(AreaFill, HugeCoordinatesCostOnlyTheVisibleRows) {
  // The diagonal from (-32768, -32768) to (32767, 32767) with the region
  // right of it: row y is filled from x = y to the window's last column but
  // one. One span per visible row, whatever the length of the edges.
  struct HugeCase {
    const char* name;
    ScreenRect window;
  };
  const HugeCase cases[] = {{"whole screen", kScreen}, {"clip window", {100, 50, 400, 300}}};
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    device.cleardevice();
    device.spans = 0;
    fill({-32768, -32768, 32767, 32767, 32767, -32768}, {kInteriorSolid, 0}, c.window);
    const ScreenRect& w = c.window;
    EXPECT_EQ(device.spans, w.bottom - w.top);
    for (int y = 0; y < kHeight; ++y) {
      const int start = w.left + (y - w.top);
      const std::vector<PixelRun> expected = y >= w.top && y < w.bottom
                                            ? std::vector<PixelRun>{{start, w.right - 1, 2}}
                                            : std::vector<PixelRun>{};
      ASSERT_EQ(runs(y), expected) << "row " << y;
    }
  }
}

TEST_F(AreaFill, AWindowTallerThanTheRowTableFillsOnlyTheRowsItHas) {
  // A screen of 2000 rows with the row table of 480: rows from 480 on are
  // never filled and never looked up; those above still are, down to the
  // last one.
  HeadlessOptions options;
  options.modern = ModernScreen{640, 2000, false, false, false};
  HeadlessDevice tall(options);
  tall.initgraph(kDriverVga, kModeVgaHigh);
  tall.attachFillPool(&pool);
  const Points points{-10, -10, 700, -10, 700, 2000, -10, 2000};
  const FillContext context{colours, settings, {kInteriorSolid, 0}, 1, ScreenRect{0, 0, 639, 1999}};
  fillPolygon(tall, context, 4, points.data());
  expectPoolWhole(pool);
  TrueColourRaster& frame = *tall.modernScreen();
  for (int y = 0; y < 2000; y += 7) {
    for (int x = 0; x < 640; x += 3) {
      ASSERT_EQ(frame.at(x, y), x <= 638 && y <= 479 ? 2u : kClearedPixel) << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(frame.at(638, 479), 2u);
  EXPECT_EQ(frame.at(639, 479), kClearedPixel);
  EXPECT_EQ(frame.at(638, 480), kClearedPixel);
}

// --- patterns and colours -----------------------------------------------

TEST_F(AreaFill, HatchesAreAnchoredToTheScreenAndOpaqueWithoutTransparency) {
  struct HatchCase {
    std::int16_t hatchRow;
    std::int16_t transparency;
    ScreenRect window;
  };
  const HatchCase cases[] = {
      {0, 0, kScreen},         {0, 1, kScreen},         {1, 0, kScreen},
      {2, 1, kScreen},         {3, 0, kScreen},         {4, 0, kScreen},
      {4, 1, kScreen},         {5, 0, kScreen},         {9, 0, kScreen},
      {25, 1, kScreen},        {4, 0, {5, 3, 600, 400}}, {5, 1, {7, 1, 600, 400}},
  };
  colours.auxColour = 3;
  for (const HatchCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hatch row " << c.hatchRow << ", transparency "
                                      << c.transparency << ", window at " << c.window.left
                                      << ", " << c.window.top);
    paintScreen(9);
    // Absolute x 13 to 76 on rows 7 to 60, an odd place for the pattern.
    const Points rectangle = shifted({13, 7, 77, 7, 77, 61, 13, 61}, -c.window.left, -c.window.top);
    fill(rectangle, {kInteriorHatch, c.hatchRow}, c.window, c.transparency);
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 100; ++x) {
        const bool in = x >= 13 && x <= 76 && y >= 7 && y <= 60;
        const int expected = !in ? 9 : patternBit(c.hatchRow, x, y) ? 2 : c.transparency == 0 ? 3 : 9;
        ASSERT_EQ(device.pixel(x, y), expected) << "at " << x << ", " << y;
      }
    }
  }
}

// A ramp's span goes to the device whole, with the ramp, and costs one call
// as a solid span does, however many colours it runs through.
TEST_F(AreaFill, ARampCostsTheDeviceCallsOfASolidFill) {
  ColourRamp ramp;
  ramp.originX = 13;
  ramp.originY = 7;
  ramp.colourCount = 3;
  ramp.colours[0] = 1;
  ramp.colours[1] = 4;
  ramp.colours[2] = 14;
  ramp.stages[1] = 0x8000;
  ramp.stages[2] = 0x10000;
  const Points triangle = {13, 7, 400, 30, 60, 300};
  struct Case {
    RampShape shape;
    std::int32_t vectors[4];
  };
  const Case cases[] = {{RampShape::kParallel, {300 << 8, 200 << 8, 0, 0}},
                        {RampShape::kElliptical, {150 << 8, 0, 40 << 8, 120 << 8}}};
  fill(triangle);
  const int solid = device.spans;
  for (const Case& c : cases) {
    ramp.shape = c.shape;
    ramp.firstX = c.vectors[0];
    ramp.firstY = c.vectors[1];
    ramp.secondX = c.vectors[2];
    ramp.secondY = c.vectors[3];
    paintScreen(0);
    FillContext context{colours, settings, {kInteriorSolid, 0}, 1, kScreen};
    context.ramp = &ramp;
    useWindow(kScreen);
    fillPolygon(device, context, 3, triangle.data());
    expectPoolWhole(pool);
    EXPECT_EQ(device.spans, solid) << static_cast<int>(c.shape);
    // And it does run through its colours.
    std::vector<int> seen(16);
    for (const int colour : screen()) ++seen[static_cast<std::size_t>(colour)];
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[4], 0);
    EXPECT_GT(seen[14], 0);
  }
}

TEST_F(AreaFill, DitheredFillsFollowTheLevelAndContinueAcrossShapes) {
  // EGA dither mode; row 20 is standard colour 9 over 1 at 50 per cent,
  // shown by device colours 9 and 15. Its level picks the pattern.
  settings.egaColor = 1;
  settings.egaDither = 1;
  colours.fillRow = 20;
  ASSERT_EQ(colours.colourRows[20].fore, 9);
  ASSERT_EQ(colours.colourRows[20].back, 1);
  struct LevelCase {
    std::int16_t level;
    int patternRow;
  };
  const LevelCase cases[] = {{0, 26}, {1, 26}, {2, 21}, {3, 22}, {4, 23}, {5, 24}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    colours.colourRows[20].level = c.level;
    paintScreen(7);
    // Two rectangles side by side, x 10-29 and 30-56: one pattern across both.
    fill({10, 10, 30, 10, 30, 40, 10, 40});
    fill({30, 10, 57, 10, 57, 40, 30, 40});
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 70; ++x) {
        const bool in = x >= 10 && x <= 56 && y >= 10 && y <= 39;
        const int expected = !in ? 7 : patternBit(c.patternRow, x, y) ? 9 : 15;
        ASSERT_EQ(device.pixel(x, y), expected) << "at " << x << ", " << y;
      }
    }
  }
}

TEST_F(AreaFill, OnlySolidFillsOfDitherRowsAreDithered) {
  settings.egaColor = 1;
  settings.egaDither = 1;
  colours.fillRow = 20;  // 9 over 1, level 3
  // The checkerboard of level 3: colour 9 where x + y is odd.
  fill({0, 0, 8, 0, 8, 2, 0, 2});
  EXPECT_EQ(runs(0), (std::vector<PixelRun>{{0, 0, 15}, {1, 1, 9}, {2, 2, 15}, {3, 3, 9},
                                       {4, 4, 15}, {5, 5, 9}, {6, 6, 15}, {7, 7, 9}}));
  EXPECT_EQ(device.pixel(0, 1), 9);
  // A hatch of a dither row draws its pattern in the fore colour alone.
  device.cleardevice();
  fill({0, 0, 8, 0, 8, 8, 0, 8}, {kInteriorHatch, 0}, kScreen, 1);
  EXPECT_EQ(runs(0), (std::vector<PixelRun>{{0, 7, 9}}));
  EXPECT_EQ(runs(1), std::vector<PixelRun>{});
  // Row 16, the first dither row: 1 over 0 at 25 per cent (device colours
  // 15 and 0).
  paintScreen(7);
  colours.fillRow = 16;
  fill({0, 0, 8, 0, 8, 1, 0, 1});
  EXPECT_EQ(runs(0), (std::vector<PixelRun>{{1, 1, 15}, {5, 5, 15}, {8, 639, 7}}));
  // Rows 0-15 fill solid, through deviceOf.
  device.cleardevice();
  colours.fillRow = 1;  // standard colour 15, shown by device colour 1
  fill({0, 0, 8, 0, 8, 2, 0, 2});
  EXPECT_EQ(runs(0), (std::vector<PixelRun>{{0, 7, 1}}));
}

TEST_F(AreaFill, TheSolidFillColourIsTheFillRowsForeThroughDeviceOfWhenDithering) {
  struct ColourCase {
    std::int16_t egaColor, egaDither, fillRow;
    int expected;
  };
  const ColourCase cases[] = {
      {0, 0, 1, 15},   // VGA: row 1 holds 15
      {1, 0, 1, 15},   // EGA palette
      {1, 1, 1, 1},    // EGA dither: standard 15 is device colour 1
      {1, 1, 4, 4},
      {1, 1, 20, 9},   // a dither row: its fore
      {0, 1, 1, 15},   // dither without EGA colour: no deviceOf
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.egaColor << c.egaDither << " row " << c.fillRow);
    settings.egaColor = c.egaColor;
    settings.egaDither = c.egaDither;
    colours.fillRow = c.fillRow;
    EXPECT_EQ(solidFillColour(colours, settings), c.expected);
    if (c.fillRow <= 15) {
      device.cleardevice();
      fill({0, 0, 4, 0, 4, 1, 0, 1});
      EXPECT_EQ(runs(0), (std::vector<PixelRun>{{0, 3, c.expected}}));
    }
  }
}

TEST_F(AreaFill, TheDevicesDrawingStateIsLeftAlone) {
  device.moveto(33, 44);
  device.setcolor(7);
  device.setlinestyle(kUserBitLine, 0x1234, kThickWidth);
  device.setfillstyle(1, 5);
  colours.auxColour = 3;
  fill({0, 0, 100, 0, 100, 100}, {kInteriorHatch, 4}, kScreen, 0);
  EXPECT_EQ(device.getx(), 33);
  EXPECT_EQ(device.gety(), 44);
  EXPECT_EQ(device.getcolor(), 7);
  EXPECT_EQ(device.linePattern(), 0x1234);
  EXPECT_EQ(device.lineThickness(), kThickWidth);
  EXPECT_EQ(device.fillColour(), 5);
  EXPECT_EQ(device.pixel(99, 0), 2);
}

// --- the node pool ------------------------------------------------------

TEST_F(AreaFill, ARunOutPoolDropsCrossingsAndGetsEveryNodeBack) {
  FillNodePool small;
  MemorySource smallMemory;
  ASSERT_NE(allocateFillPool(small, smallMemory, 100), 0);
  // A comb of 60 teeth over 400 rows: 2400 crossings at once, and rows
  // made only of the window's border columns.
  Points comb{-100, 0, 500, 0};
  for (int tooth = 59; tooth >= 0; --tooth) {
    comb.push_back(static_cast<std::int16_t>(10 * tooth + 5));
    comb.push_back(400);
    comb.push_back(static_cast<std::int16_t>(10 * tooth));
    comb.push_back(0);
  }
  fillWith(small, comb, {kInteriorSolid, 0});
  // With a window too: the crossings at its border compete for nodes.
  fillWith(small, comb, {kInteriorSolid, 0}, {100, 100, 300, 300});
  fillWith(small, {-32768, -32768, 32767, 32767, 32767, -32768}, {kInteriorHatch, 2});
  // Wrong rows, but nothing below the comb.
  for (int y = 400; y < kHeight; ++y) ASSERT_EQ(runs(y), std::vector<PixelRun>{}) << "row " << y;
  // The pool still works for a shape it can hold.
  device.cleardevice();
  fillWith(small, {10, 10, 20, 10, 20, 20, 10, 20}, {kInteriorSolid, 0});
  expectOnlyRectangle(10, 10, 19, 19, 2);
}

TEST_F(AreaFill, WithoutAPoolNothingIsFilled) {
  FillNodePool none;
  fillWith(none, {10, 10, 20, 10, 20, 20, 10, 20}, {kInteriorSolid, 0});
  EXPECT_EQ(written(), 0);
}

TEST(FillPatterns, TheDitherLevelsCoverAQuarterHalfAndThreeQuartersOfThePixels) {
  const int rows[] = {26, 21, 22, 23, 24};
  const int expected[] = {0, 16, 32, 48, 64};
  for (int i = 0; i < 5; ++i) {
    int bits = 0;
    for (std::uint8_t byte : kFillPatterns[rows[i]]) {
      for (int b = 0; b < 8; ++b) bits += (byte >> b) & 1;
    }
    EXPECT_EQ(bits, expected[i]) << "pattern row " << rows[i];
  }
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// Rings of whole pixels (x, y pairs), one after another.
struct PixelRings {
  std::vector<SurfacePoint> points;
  std::vector<std::int32_t> counts;
  PixelRings& ring(std::initializer_list<int> xy) {
    std::vector<int> v(xy);
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.push_back(pixelPoint(v[i], v[i + 1]));
    counts.push_back(static_cast<std::int32_t>(v.size() / 2));
    return *this;
  }
  Rings rings() const { return Rings{points, counts}; }
};

// The non-zero rule fills what the rings wind round, however often: a ring
// round its square twice, two squares wound the same way (their overlap
// too), a star that crosses itself (its middle too); a square inside one
// wound the other way stays a hole. The even-odd rule keeps its picture.
TEST_F(AreaFill, TheNonZeroRuleFillsWhatTheRingsWindRound) {
  struct Case {
    const char* label;
    PixelRings rings;
    std::pair<int, int> probe;  // a pixel inside the overlap
    bool nonZero;               // filled by the non-zero rule
    bool evenOdd;               // and by the even-odd rule
  };
  const Case cases[] = {
      {"a square wound twice", PixelRings{}.ring({100, 100, 200, 100, 200, 200, 100, 200,
                                                  100, 100, 200, 100, 200, 200, 100, 200}),
       {150, 150}, true, false},
      {"two squares wound alike",
       PixelRings{}.ring({100, 100, 200, 100, 200, 200, 100, 200}).ring({150, 150, 250, 150, 250, 250, 150, 250}),
       {175, 175}, true, false},
      {"a star", PixelRings{}.ring({300, 100, 360, 280, 200, 170, 400, 170, 240, 280}), {300, 200}, true, false},
      {"a hole wound the other way",
       PixelRings{}.ring({100, 100, 200, 100, 200, 200, 100, 200}).ring({120, 120, 120, 180, 180, 180, 180, 120}),
       {150, 150}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const FillRule rule : {FillRule::kNonZero, FillRule::kEvenOdd}) {
      paintScreen(0);
      device.fillArea(c.rings.rings(), rule, solidPaint(2), nullptr);
      expectPoolWhole(pool);
      const bool expected = rule == FillRule::kNonZero ? c.nonZero : c.evenOdd;
      EXPECT_EQ(device.pixel(c.probe.first, c.probe.second) == 2, expected)
          << (rule == FillRule::kNonZero ? "non-zero" : "even-odd");
    }
  }
  // Where no ring overlaps another the rules agree, pixel for pixel.
  const PixelRings apart =
      PixelRings{}.ring({10, 10, 90, 20, 60, 95}).ring({300, 300, 400, 310, 380, 420, 290, 400});
  paintScreen(0);
  device.fillArea(apart.rings(), FillRule::kEvenOdd, solidPaint(2), nullptr);
  const std::vector<int> evenOdd = screen();
  paintScreen(0);
  device.fillArea(apart.rings(), FillRule::kNonZero, solidPaint(2), nullptr);
  EXPECT_TRUE(screen() == evenOdd);
  EXPECT_GT(written(), 0);
}

}  // namespace
}  // namespace zant
