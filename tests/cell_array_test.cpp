// Cell arrays: the renderer on its own, pixel by pixel, and CELL ARRAY
// elements through the whole viewer (packed and run-length lists, index and
// direct colours, local precisions, partitions, clipping, short lists).
#include "render/cell_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cgm_writer.h"
#include "platform/headless_device.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

// ---------------------------------------------------------------------------
// The renderer on the headless device

// A VGA screen that also records every span written to it.
class Screen : public HeadlessDevice {
 public:
  Screen() : HeadlessDevice(HeadlessOptions{}) { initgraph(kDriverVga, kModeVgaHigh); }

  struct Span {
    int xl, y, xr, colour;
  };
  void fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) override {
    spans.push_back({xl, y, xr, colour});
    for (int x = xl; x <= xr; ++x) ++writes[{x, y}];
    HeadlessDevice::fillSpan(xl, y, xr, colour, mask);
  }

  std::vector<Span> spans;
  std::map<std::pair<int, int>, int> writes;  // times each pixel was written
};

constexpr ScreenRect kWholeScreen{0, 0, 639, 479};

// Drawn within the surface's clip rectangle.
void draw(Screen& screen, DevicePoint p, DevicePoint q, DevicePoint r, CellGrid grid,
          const std::vector<CellColour>& colours, ScreenRect clip = kWholeScreen) {
  screen.setClip(SurfaceRect{clip.left, clip.top, clip.right, clip.bottom});
  drawCellArray(screen, p, q, r, grid, colours);
}

// Colours 1..n for the cells of a grid, row-major.
std::vector<CellColour> numbered(int cells) {
  std::vector<CellColour> colours;
  for (int i = 0; i < cells; ++i) colours.push_back(static_cast<CellColour>(1 + i % 15));
  return colours;
}

// An axis-aligned 4 x 3 array over pixels 10..49 and 20..49 in each of its
// four orientations: every pixel of the screen is the cell it belongs to, or
// untouched.
TEST(CellArrayRenderer, AxisAlignedArraysColourEveryPixelByItsCell) {
  struct Case {
    const char* name;
    DevicePoint p, q, r;
    // The cell (column, row) of a pixel inside the array.
    std::function<std::pair<int, int>(int x, int y)> cellOf;
  };
  const Case cases[] = {
      {"columns right, rows down", {10, 20}, {50, 50}, {50, 20},
       [](int x, int y) { return std::pair{(x - 10) / 10, (y - 20) / 10}; }},
      {"columns left, rows down", {50, 20}, {10, 50}, {10, 20},
       [](int x, int y) { return std::pair{(49 - x) / 10, (y - 20) / 10}; }},
      {"columns right, rows up", {10, 50}, {50, 20}, {50, 50},
       [](int x, int y) { return std::pair{(x - 10) / 10, (49 - y) / 10}; }},
      {"columns down, rows right", {10, 20}, {40, 60}, {10, 60},
       [](int x, int y) { return std::pair{(y - 20) / 10, (x - 10) / 10}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // The last case is 4 columns down (20..59) and 3 rows right (10..39).
    const bool transposed = c.r.x == c.p.x;
    draw(screen, c.p, c.q, c.r, {4, 3, 1, 1}, numbered(12));
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const bool inside = transposed ? (x >= 10 && x < 40 && y >= 20 && y < 60)
                                       : (x >= 10 && x < 50 && y >= 20 && y < 50);
        int expected = 0;
        if (inside) {
          const auto [column, row] = c.cellOf(x, y);
          expected = 1 + row * 4 + column;
        }
        ASSERT_EQ(screen.pixel(x, y), expected) << "pixel " << x << ", " << y;
      }
    }
  }
}

// A square turned by 45 degrees, 2 x 2 cells: the pixels whose centres are
// inside the diamond are drawn, each in the cell of its quarter.
TEST(CellArrayRenderer, RotatedArrayCoversTheParallelogram) {
  Screen screen;
  // P top, R right, Q bottom, the fourth corner left; centre (100, 100).
  draw(screen, {100, 50}, {100, 150}, {150, 100}, {2, 2, 1, 1}, {1, 2, 3, 4});
  for (int y = 40; y < 160; ++y) {
    for (int x = 40; x < 160; ++x) {
      // Doubled distances from the centre, so that pixel centres are whole.
      const int dx = 2 * x + 1 - 200;
      const int dy = 2 * y + 1 - 200;
      const int distance = std::abs(dx) + std::abs(dy);
      if (distance == 100) continue;  // centre on the boundary
      if (distance > 100) {
        ASSERT_EQ(screen.pixel(x, y), 0) << x << ", " << y;
        continue;
      }
      // Along the columns (P to R) is down and right, along the rows (R to
      // Q) down and left.
      const int u = dx + dy;  // > 0 past the middle column
      const int v = dy - dx;  // > 0 past the middle row
      if (u == 0 || v == 0) continue;
      const int expected = 1 + (u > 0 ? 1 : 0) + (v > 0 ? 2 : 0);
      ASSERT_EQ(screen.pixel(x, y), expected) << x << ", " << y;
    }
  }
}

// Cutting one sheared array into its two columns gives the same pixels,
// each written once: arrays that share an edge neither overlap nor leave a
// gap.
TEST(CellArrayRenderer, NeighbouringArraysShareTheirEdgeExactly) {
  const DevicePoint p{20, 20};
  const DevicePoint middle{80, 43};  // the shared edge runs from here to (71, 97)
  const DevicePoint r{140, 66};
  const DevicePoint q{131, 120};
  const DevicePoint middleBottom{71, 97};
  Screen whole;
  draw(whole, p, q, r, {2, 1, 1, 1}, {5, 6});
  Screen halves;
  draw(halves, p, middleBottom, middle, {1, 1, 1, 1}, {5});
  draw(halves, middle, q, r, {1, 1, 1, 1}, {6});
  int drawn = 0;
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 150; ++x) {
      ASSERT_EQ(halves.pixel(x, y), whole.pixel(x, y)) << x << ", " << y;
      drawn += whole.pixel(x, y) != 0;
    }
  }
  EXPECT_GT(drawn, 5000);
  for (const auto& [pixel, times] : halves.writes) {
    ASSERT_EQ(times, 1) << pixel.first << ", " << pixel.second;
  }
}

// Consecutive pixels of one cell colour are one span; a cell that has no
// colour is a gap.
TEST(CellArrayRenderer, RunsOfOneColourAreOneSpan) {
  Screen screen;
  draw(screen, {0, 0}, {40, 2}, {40, 0}, {4, 1, 1, 1}, {3, 3, kNoCellColour, 7});
  ASSERT_EQ(screen.spans.size(), 4u);  // two rows, two runs each
  EXPECT_EQ(screen.spans[0].xl, 0);
  EXPECT_EQ(screen.spans[0].xr, 19);
  EXPECT_EQ(screen.spans[0].colour, 3);
  EXPECT_EQ(screen.spans[1].xl, 30);
  EXPECT_EQ(screen.spans[1].xr, 39);
  EXPECT_EQ(screen.spans[1].colour, 7);
  EXPECT_EQ(screen.pixel(25, 1), 0);
}

// A thinned grid: kept cell (i, j) stands for columns 3i..3i+2 and rows
// 2j..2j+1 of the 10 x 5 array.
TEST(CellArrayRenderer, ThinnedGridUsesTheKeptCellOfEachCell) {
  Screen screen;
  const CellGrid grid{10, 5, 3, 2};
  ASSERT_EQ(keptColumns(grid), 4);
  ASSERT_EQ(keptRows(grid), 3);
  draw(screen, {0, 0}, {100, 50}, {100, 0}, grid, numbered(12));
  for (int column = 0; column < 10; ++column) {
    for (int row = 0; row < 5; ++row) {
      const int x = column * 10 + 5;
      const int y = row * 10 + 5;
      EXPECT_EQ(screen.pixel(x, y), 1 + (row / 2) * 4 + column / 3) << column << ", " << row;
    }
  }
}

TEST(CellArrayRenderer, NothingIsWrittenOutsideTheClipWindow) {
  struct Case {
    const char* name;
    DevicePoint p, q, r;
  };
  const Case cases[] = {
      {"overlapping the window", {50, 40}, {300, 300}, {300, 40}},
      {"rotated around it", {150, -200}, {150, 450}, {475, 125}},
      {"corners far off the screen", {-32768, -32768}, {32767, 32767}, {32767, -32768}},
      {"sheared, far off", {-30000, 100}, {30000, 140}, {-20000, 120}},
  };
  const ScreenRect clip{100, 100, 200, 150};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    draw(screen, c.p, c.q, c.r, {2, 2, 1, 1}, {1, 2, 3, 4}, clip);
    ASSERT_FALSE(screen.spans.empty());
    for (const Screen::Span& s : screen.spans) {
      ASSERT_GE(s.xl, clip.left);
      ASSERT_LE(s.xr, clip.right);
      ASSERT_GE(s.y, clip.top);
      ASSERT_LE(s.y, clip.bottom);
      ASSERT_LE(s.xl, s.xr);
    }
    // Each row of the window holds at most one run per cell.
    EXPECT_LE(screen.spans.size(), 51u * 4u);
  }
  // The window's own edges are inside it.
  Screen screen;
  draw(screen, {0, 0}, {639, 479}, {639, 0}, {1, 1, 1, 1}, {9}, clip);
  EXPECT_EQ(screen.pixel(100, 100), 9);
  EXPECT_EQ(screen.pixel(200, 150), 9);
  EXPECT_EQ(screen.pixel(99, 120), 0);
  EXPECT_EQ(screen.pixel(201, 120), 0);
  EXPECT_EQ(screen.pixel(150, 151), 0);
  EXPECT_EQ(screen.writes.size(), 101u * 51u);
}

TEST(CellArrayRenderer, DegenerateArraysDrawNothing) {
  struct Case {
    const char* name;
    DevicePoint p, q, r;
    CellGrid grid;
    std::size_t colours;
  };
  const Case cases[] = {
      {"collinear corners", {10, 10}, {50, 50}, {30, 30}, {2, 2, 1, 1}, 4},
      {"all corners one point", {10, 10}, {10, 10}, {10, 10}, {2, 2, 1, 1}, 4},
      {"no width", {10, 10}, {10, 50}, {10, 10}, {2, 2, 1, 1}, 4},
      {"no columns", {10, 10}, {50, 50}, {50, 10}, {0, 2, 1, 1}, 4},
      {"negative rows", {10, 10}, {50, 50}, {50, 10}, {2, -1, 1, 1}, 4},
      {"no step", {10, 10}, {50, 50}, {50, 10}, {2, 2, 0, 1}, 4},
      {"too few colours", {10, 10}, {50, 50}, {50, 10}, {2, 2, 1, 1}, 3},
      {"grid too large", {10, 10}, {50, 50}, {50, 10}, {kCellGridMax + 1, 1, kCellGridMax + 1, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    draw(screen, c.p, c.q, c.r, c.grid, std::vector<CellColour>(c.colours, 5));
    EXPECT_TRUE(screen.spans.empty());
  }
  // An empty clip window.
  Screen screen;
  draw(screen, {10, 10}, {50, 50}, {50, 10}, {1, 1, 1, 1}, {5}, ScreenRect{30, 30, 29, 40});
  EXPECT_TRUE(screen.spans.empty());
}

// ---------------------------------------------------------------------------
// CELL ARRAY through the viewer

using cgmw::Metafile;
using cgmw::Point;
using cgmw::Rgb;
using testing::ViewerRun;

// The colour of one cell as the list gives it.
struct Cell {
  Cell(std::uint32_t colourIndex) : index(colourIndex) {}
  Cell(Rgb colour) : rgb(colour) {}
  std::uint32_t index = 0;
  Rgb rgb;
};
using Rows = std::vector<std::vector<Cell>>;

// Bits packed most significant first; rows start on 16-bit boundaries.
struct BitWriter {
  std::vector<std::uint8_t> bytes;
  int bitsInLast = 8;
  void put(std::uint32_t value, int bits) {
    for (int b = bits - 1; b >= 0; --b) {
      if (bitsInLast == 8) {
        bytes.push_back(0);
        bitsInLast = 0;
      }
      if (((value >> b) & 1) != 0) bytes.back() |= static_cast<std::uint8_t>(0x80 >> bitsInLast);
      ++bitsInLast;
    }
  }
  void alignWord() {
    bitsInLast = 8;
    if (bytes.size() % 2 != 0) bytes.push_back(0);
  }
};

void putCell(BitWriter& w, const Cell& cell, bool direct, int precision) {
  if (!direct) {
    w.put(cell.index, precision);
    return;
  }
  w.put(cell.rgb.red, precision);
  w.put(cell.rgb.green, precision);
  w.put(cell.rgb.blue, precision);
}

std::vector<std::uint8_t> packedList(const Rows& rows, bool direct, int precision) {
  BitWriter w;
  for (const auto& row : rows) {
    for (const Cell& cell : row) putCell(w, cell, direct, precision);
    w.alignWord();
  }
  return w.bytes;
}

bool sameCell(const Cell& a, const Cell& b) {
  return a.index == b.index && a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green &&
         a.rgb.blue == b.rgb.blue;
}

// Each run: a 16-bit count and the colour straight after it.
std::vector<std::uint8_t> runLengthList(const Rows& rows, bool direct, int precision) {
  BitWriter w;
  for (const auto& row : rows) {
    std::size_t i = 0;
    while (i < row.size()) {
      std::size_t end = i + 1;
      while (end < row.size() && sameCell(row[end], row[i])) ++end;
      w.put(static_cast<std::uint32_t>(end - i), 16);
      putCell(w, row[i], direct, precision);
      i = end;
    }
    w.alignWord();
  }
  return w.bytes;
}

constexpr Rgb6 kBlack{0, 0, 0};
constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kGreen{0, 63, 0};
constexpr Rgb6 kBlue{0, 0, 63};

// Index 2 red, 3 green, 4 blue; 0 black and 1 white as always.
constexpr std::uint32_t kRedIndex = 2;
constexpr std::uint32_t kGreenIndex = 3;
constexpr std::uint32_t kBlueIndex = 4;

// A picture whose VDC units are the screen's pixels, y down.
std::unique_ptr<ViewerRun> show(const std::function<void(Metafile&)>& body, bool direct = false,
                                int failRequest = 0) {
  Metafile m;
  m.beginMetafile("A");
  m.beginPicture("P");
  if (direct) m.colourSelectionMode(1);
  m.vdcExtent(0, 479, 639, 0).beginPictureBody();
  if (!direct) m.colourTable(kRedIndex, {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}});
  body(m);
  m.endPicture().endMetafile();
  auto r = std::make_unique<ViewerRun>();
  r->dir().write("a.cgm", m.bytes());
  r->viewer().memory.failRequest = failRequest;
  EXPECT_EQ(r->run({"a.cgm"}), 0);
  return r;
}

// The 3 x 2 test pattern: red, green, blue over white, black, red.
Rows indexedPattern() {
  return {{kRedIndex, kGreenIndex, kBlueIndex}, {1u, 0u, kRedIndex}};
}
Rows directPattern() {
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{};
  return {{red, green, blue}, {white, black, red}};
}
const Rgb6 kPatternShown[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};

// The pattern drawn over pixels 100..159 x 200..239 (cells 20 x 20).
void expectPattern(ViewerRun& r, int left = 100, int top = 200) {
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      for (const auto& [dx, dy] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {10, 10}}) {
        const int x = left + 20 * column + dx;
        const int y = top + 20 * row + dy;
        ASSERT_EQ(r.device().shownPixel(x, y), kPatternShown[row][column])
            << "cell " << column << ", " << row << " pixel " << x << ", " << y;
      }
    }
  }
}

const Point kP{100, 200};
const Point kQ{160, 240};
const Point kR{160, 200};

TEST(CellArrayElement, PackedAndRunLengthListsAtEveryPrecision) {
  struct Case {
    bool direct;
    std::int16_t mode;  // 0 run-length, 1 packed
    int precision;      // of the list
    std::int16_t local;  // as written: 0 means the metafile's
  };
  const Case cases[] = {
      {false, 1, 8, 8},  {false, 1, 8, 0},  {false, 1, 4, 4},   {false, 1, 2, 2},
      {false, 1, 1, 1},  {false, 1, 16, 16}, {false, 1, 24, 24}, {false, 1, 32, 32},
      {false, 0, 8, 8},  {false, 0, 8, 0},  {false, 0, 4, 4},   {false, 0, 1, 1},
      {false, 0, 16, 16}, {false, 0, 32, 32},
      {true, 1, 8, 8},   {true, 1, 8, 0},   {true, 1, 16, 16},  {true, 1, 32, 32},
      {true, 0, 8, 8},   {true, 0, 8, 0},   {true, 0, 16, 16},  {true, 0, 24, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.direct ? "direct" : "indexed") << " mode " << c.mode
                                    << " precision " << c.precision << " local " << c.local);
    Rows rows = c.direct ? directPattern() : indexedPattern();
    if (c.precision <= 2) {
      // Too narrow for index 4: black and white only.
      for (auto& row : rows) {
        for (Cell& cell : row) cell.index = cell.index == 1 ? 1 : 0;
      }
    }
    const auto list = c.mode == 1 ? packedList(rows, c.direct, c.precision)
                                  : runLengthList(rows, c.direct, c.precision);
    auto r = show([&](Metafile& m) { m.cellArray(kP, kQ, kR, 3, 2, c.local, c.mode, list); },
                  c.direct);
    if (c.precision <= 2) {
      EXPECT_EQ(r->device().shownPixel(100, 230), kWhite);
      EXPECT_EQ(r->device().shownPixel(110, 205), kBlack);
      continue;
    }
    expectPattern(*r);
    EXPECT_EQ(r->device().shownPixel(99, 200), kBlack);
    EXPECT_EQ(r->device().shownPixel(160, 239), kBlack);
    EXPECT_EQ(r->device().shownPixel(159, 240), kBlack);
  }
}

// A run-length list whose 4-bit colours leave the counts off the 16-bit
// boundaries, and a run that covers more than the row.
TEST(CellArrayElement, RunLengthCountsFollowTheirColoursDirectly) {
  BitWriter w;
  // Row 0: 1 x red, 2 x blue. Row 1: a run of 9 greens (cut at 3).
  w.put(1, 16);
  w.put(kRedIndex, 4);
  w.put(2, 16);
  w.put(kBlueIndex, 4);
  w.alignWord();
  w.put(9, 16);
  w.put(kGreenIndex, 4);
  w.alignWord();
  auto r = show([&](Metafile& m) { m.cellArray(kP, kQ, kR, 3, 2, 4, 0, w.bytes); });
  EXPECT_EQ(r->device().shownPixel(110, 210), kRed);
  EXPECT_EQ(r->device().shownPixel(130, 210), kBlue);
  EXPECT_EQ(r->device().shownPixel(150, 210), kBlue);
  EXPECT_EQ(r->device().shownPixel(110, 230), kGreen);
  EXPECT_EQ(r->device().shownPixel(150, 230), kGreen);
}

// With 32-bit integers declared, nx, ny, the local precision and every run
// count of the list are 32 bits wide.
TEST(CellArrayElement, ThirtyTwoBitIntegersWidenItsCountsAndRuns) {
  BitWriter w;
  w.put(1, 32);  // row 0: 1 x red, 2 x blue
  w.put(kRedIndex, 8);
  w.put(2, 32);
  w.put(kBlueIndex, 8);
  w.alignWord();
  w.put(3, 32);  // row 1: 3 x green
  w.put(kGreenIndex, 8);
  w.alignWord();
  Metafile m;
  m.beginMetafile("A").integerPrecision(32);
  m.beginPicture("P").vdcExtent(0, 479, 639, 0).beginPictureBody();
  m.colourTable(kRedIndex, {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}});
  m.add(cgmw::Element(kCellArray)
            .point(kP).point(kQ).point(kR)
            .integerOf(3, 32).integerOf(2, 32).integerOf(8, 32).int16(0)
            .raw(w.bytes));
  m.endPicture().endMetafile();
  ViewerRun r;
  r.dir().write("a.cgm", m.bytes());
  ASSERT_EQ(r.run({"a.cgm"}), 0);
  EXPECT_EQ(r.device().shownPixel(110, 210), kRed);
  EXPECT_EQ(r.device().shownPixel(150, 210), kBlue);
  EXPECT_EQ(r.device().shownPixel(110, 230), kGreen);
  EXPECT_EQ(r.device().shownPixel(150, 230), kGreen);
}

TEST(CellArrayElement, ColourListAcrossPartitions) {
  Rows rows = indexedPattern();
  const auto list = packedList(rows, false, 8);  // 4 bytes a row
  auto r = show([&](Metafile& m) {
    // The fixed parameters (20 bytes) and one byte of the list, then the
    // rest split unevenly.
    m.withLayout(cgmw::Layout::partitioned({21, 3, 4}));
    m.cellArray(kP, kQ, kR, 3, 2, 8, 1, list);
    m.cellArray({300, 200}, {360, 240}, {360, 200}, 3, 2, 0, 0, runLengthList(rows, false, 8));
  });
  expectPattern(*r);
  expectPattern(*r, 300, 200);  // the element after them is read in step
}

// A list that ends early: the cells it did not reach keep what was there.
TEST(CellArrayElement, ShortListDrawsWhatArrived) {
  auto r = show([&](Metafile& m) {
    m.fillColour(static_cast<int>(kGreenIndex)).interiorStyle(cgmw::interior::kSolid);
    m.rectangle({90, 190}, {170, 250});
    m.cellArray(kP, kQ, kR, 3, 2, 8, 1, {static_cast<std::uint8_t>(kRedIndex), 0});
    m.rectangle({400, 400}, {410, 410});  // still read and drawn
  });
  EXPECT_EQ(r->device().shownPixel(110, 210), kRed);
  EXPECT_EQ(r->device().shownPixel(130, 210), kBlack);
  EXPECT_EQ(r->device().shownPixel(150, 210), kGreen);
  EXPECT_EQ(r->device().shownPixel(110, 230), kGreen);
  EXPECT_EQ(r->device().shownPixel(405, 405), kGreen);
}

TEST(CellArrayElement, RotatedArrayAndClipRectangle) {
  // A 2 x 2 diamond around (320, 240): P top, R right, Q bottom.
  const std::vector<std::uint8_t> list = {2, 3, 4, 1};  // 8-bit, rows of 2 bytes
  auto r = show([&](Metafile& m) { m.cellArray({320, 140}, {320, 340}, {420, 240}, 2, 2, 8, 1, list); });
  EXPECT_EQ(r->device().shownPixel(320, 160), kRed);     // near P
  EXPECT_EQ(r->device().shownPixel(400, 240), kGreen);   // near R
  EXPECT_EQ(r->device().shownPixel(240, 240), kBlue);    // near the fourth corner
  EXPECT_EQ(r->device().shownPixel(320, 320), kWhite);   // near Q
  EXPECT_EQ(r->device().shownPixel(250, 170), kBlack);   // outside the diamond

  auto clipped = show([&](Metafile& m) {
    m.clipRectangle({320, 0}, {639, 479}).clipIndicator(1);
    m.cellArray({320, 140}, {320, 340}, {420, 240}, 2, 2, 8, 1, list);
  });
  EXPECT_EQ(clipped->device().shownPixel(400, 240), kGreen);
  EXPECT_EQ(clipped->device().shownPixel(240, 240), kBlack);  // left of the clip rectangle
}

// More cells than the cell buffer holds: every k-th column and row is kept,
// which at screen resolution shows the same picture.
TEST(CellArrayElement, LargeArrayIsThinnedToFit) {
  const int nx = 1600, ny = 700;  // 1 120 000 cells
  Rows rows(static_cast<std::size_t>(ny));
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      // Left half red, right half green; the lowest quarter blue.
      const std::uint32_t index = j >= 3 * ny / 4 ? kBlueIndex : i < nx / 2 ? kRedIndex : kGreenIndex;
      rows[static_cast<std::size_t>(j)].push_back(Cell(index));
    }
  }
  auto r = show([&](Metafile& m) {
    m.cellArray({0, 0}, {640, 480}, {640, 0}, static_cast<std::int16_t>(nx),
                static_cast<std::int16_t>(ny), 8, 1, packedList(rows, false, 8));
  });
  EXPECT_EQ(r->device().shownPixel(10, 10), kRed);
  EXPECT_EQ(r->device().shownPixel(318, 300), kRed);
  EXPECT_EQ(r->device().shownPixel(322, 300), kGreen);
  EXPECT_EQ(r->device().shownPixel(600, 10), kGreen);
  EXPECT_EQ(r->device().shownPixel(10, 470), kBlue);
  EXPECT_EQ(r->device().shownPixel(600, 470), kBlue);
}

TEST(CellArrayElement, ElementsThatDrawNothing) {
  struct Case {
    const char* name;
    std::int16_t nx, ny, local;
  };
  const Case cases[] = {
      {"no columns", 0, 2, 8},
      {"negative rows", 3, -2, 8},
      {"precision 3", 3, 2, 3},
      {"precision 64", 3, 2, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = show([&](Metafile& m) {
      m.cellArray(kP, kQ, kR, c.nx, c.ny, c.local, 1, packedList(indexedPattern(), false, 8));
      m.fillColour(static_cast<int>(kGreenIndex)).interiorStyle(cgmw::interior::kSolid);
      m.rectangle({400, 400}, {410, 410});
    });
    EXPECT_EQ(r->device().shownPixel(110, 210), kBlack);
    EXPECT_EQ(r->device().shownPixel(405, 405), kGreen);
  }
  // Too short for its fixed parameters: ignored whole.
  auto r = show([&](Metafile& m) {
    m.element(4, 9, {0, 100, 0, 200, 0, 160, 0, 240, 0, 160, 0, 200, 0, 3, 0, 2, 0, 8});
    m.fillColour(static_cast<int>(kGreenIndex)).interiorStyle(cgmw::interior::kSolid);
    m.rectangle({400, 400}, {410, 410});
  });
  EXPECT_EQ(r->device().shownPixel(405, 405), kGreen);
}

// Without a cell buffer (its request failed at start-up) the viewer runs on
// and passes cell arrays over.
TEST(CellArrayElement, NoCellBufferPassesCellArraysOver) {
  const int cellBufferRequest = 6;  // after stream, points, font table and fill pool
  auto r = show(
      [&](Metafile& m) {
        m.cellArray(kP, kQ, kR, 3, 2, 8, 1, packedList(indexedPattern(), false, 8));
        m.fillColour(static_cast<int>(kGreenIndex)).interiorStyle(cgmw::interior::kSolid);
        m.rectangle({400, 400}, {410, 410});
      },
      false, cellBufferRequest);
  EXPECT_EQ(r->device().shownPixel(110, 210), kBlack);
  EXPECT_EQ(r->device().shownPixel(405, 405), kGreen);
}

}  // namespace
}  // namespace zant
