// The modern screen through zant-export: pictures at another size drawn in
// proportion, line widths at their mapped width, true colour, smoothing,
// the background options, and the screen's constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cgm/element_codes.h"
#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "platform/headless_device.h"
#include "surface/screen_metrics.h"
#include "raster/true_colour_raster.h"
#include "support/png_read.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Rgb;
using testing::Picture;

// A picture whose VDC are the pixels of a 640 x 480 screen, y up, on a
// black background (the 640-wide screen's default, so that both screens
// start alike).
std::vector<std::uint8_t> onePicture(const std::function<void(Metafile&)>& body,
                                     std::int16_t width = 639, std::int16_t height = 479) {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, width, height).lineWidthSpecificationMode(0);
  m.backgroundColour(Rgb{0, 0, 0});
  m.beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  return m.bytes();
}

// Exports t.cgm with the options (and a configuration file beside the
// program when one is given) and reads the first picture back (its name
// given for a file whose picture has no number).
Picture exportWith(const std::vector<std::uint8_t>& bytes, std::vector<std::string> args,
                   const std::string& configuration = "", const std::string& picture = "t-001.png") {
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", bytes);
  if (!configuration.empty()) {
    std::filesystem::create_directories(dir.file("bin"));
    dir.writeText("bin/zant.cfg", configuration);
  }
  ExportOptions options;
  std::string error;
  args.insert(args.begin(), {"--out", dir.file("out")});
  args.push_back(input);
  EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");  // no configuration file
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runExport(options, host, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  return testing::readPicture(dir.file("out/" + picture));
}

std::uint32_t rgbAt(const Picture& p, int x, int y) {
  const std::uint8_t* c = p.at(x, y);
  return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
}

// Whether the picture shows `colour` anywhere within `reach` pixels of (x, y).
bool nearby(const Picture& p, int x, int y, int reach, std::uint32_t colour) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = x + dx;
      const int py = y + dy;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height && rgbAt(p, px, py) == colour) {
        return true;
      }
    }
  }
  return false;
}

TEST(ModernScreen, TwiceTheSizeDrawsWhatThe640WideScreenDrawsScaled) {
  const auto bytes = onePicture([](Metafile& m) {
    m.lineColour(2).polyline({{20, 20}, {300, 200}, {320, 40}});
    m.interiorStyle(1).fillColour(4).polygon({{350, 50}, {600, 80}, {480, 220}});
    m.edgeVisibility(0).interiorStyle(0).fillColour(3).circle({160, 330}, 90);
    m.textColour(5).characterHeight(30).text({330, 330}, "Zant");
  });
  const Picture small = exportWith(bytes, {});
  // The stroked text scaled too (the modern screen's own text is in the
  // file's outline fonts).
  const Picture large = exportWith(bytes, {"--size", "1280x960", "--fonts", "stroke"});
  ASSERT_TRUE(small.ok && large.ok);
  ASSERT_EQ(large.width, 1280);
  ASSERT_EQ(large.height, 960);
  const std::uint32_t background = rgbAt(small, 0, 0);
  int drawn = 0;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      const std::uint32_t c = rgbAt(small, x, y);
      if (c == background) continue;
      ++drawn;
      // The 2 x 2 block of the pixel, or a pixel next to it, has its colour.
      ASSERT_TRUE(nearby(large, 2 * x, 2 * y, 2, c)) << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 1000);
  // And nothing is drawn where the small picture has nothing near.
  for (int y = 0; y < large.height; y += 3) {
    for (int x = 0; x < large.width; x += 3) {
      const std::uint32_t c = rgbAt(large, x, y);
      if (c == background) continue;
      ASSERT_TRUE(nearby(small, x / 2, y / 2, 1, c)) << x << "," << y;
    }
  }
}

// The rows of column x whose pixel is `colour`.
int rowsOf(const Picture& p, int x, std::uint32_t colour) {
  int rows = 0;
  for (int y = 0; y < p.height; ++y) rows += rgbAt(p, x, y) == colour ? 1 : 0;
  return rows;
}

TEST(ModernScreen, ALineIsAsWideAsItsWidthMaps) {
  // VDC are the pixels of a 1280 x 960 screen; the width is 10 of them.
  const auto bytes = onePicture(
      [](Metafile& m) {
        m.colourTable(2, {Rgb{255, 0, 0}});
        m.lineColour(2).lineWidthVdc(10).polyline({{100, 480}, {1180, 480}});
      },
      1279, 959);
  const std::uint32_t red = 0xFF0000;
  struct Case {
    const char* size;
    int rows;
  };
  for (const Case& c : {Case{"1280x960", 10}, Case{"2560x1920", 20}}) {
    const Picture p = exportWith(bytes, {"--size", c.size, "--colour", "true"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(rowsOf(p, p.width / 2, red), c.rows) << c.size;
  }
  // The 640-wide screen draws it 3 pixels wide, as it always has.
  const Picture profile = exportWith(bytes, {});
  EXPECT_EQ(rowsOf(profile, 320, rgbAt(profile, 320, 240)), 3);
}

TEST(ModernScreen, WidthsAndSizesAreKeptFinerThanWholeVdcUnits) {
  // A horizontal line (or a rectangle's lower edge) across the middle of a
  // square extent of `side` units, in the scaled or the absolute mode, at
  // the width given (a factor, 0 for none) or by default. Scaled, the
  // nominal width is one pixel of the 640 x 480 screen in proportion (2 at
  // 1280 x 960), whatever the extent: on a small one, where a thousandth is
  // less than a unit, every width drew one pixel. Absolute by default, a
  // thousandth of the extent, not of whole units.
  const struct {
    std::int16_t side;
    bool scaled;
    bool edge;
    std::int16_t factor;  // 0: the default width
    const char* size;
    int rows;
  } cases[] = {
      {100, true, false, 5, "1280x960", 10},   {100, true, false, 1, "1280x960", 2},
      {100, true, true, 10, "1280x960", 20},   {100, true, false, 0, "1280x960", 2},
      {32767, true, false, 5, "1280x960", 10}, {1999, false, false, 0, "4000x3000", 3},
  };
  for (const auto& c : cases) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, c.side, c.side)
        .lineWidthSpecificationMode(c.scaled ? 1 : 0).edgeWidthSpecificationMode(c.scaled ? 1 : 0);
    m.beginPictureBody();
    m.colourTable(2, {Rgb{255, 0, 0}});
    const std::int16_t middle = static_cast<std::int16_t>(c.side / 2);
    if (c.edge) {
      if (c.factor != 0) m.edgeWidth(cgmw::Real(c.factor));
      m.edgeVisibility(1).edgeColour(2).interiorStyle(4)
          .rectangle({static_cast<std::int16_t>(c.side / 10), middle}, {static_cast<std::int16_t>(c.side - c.side / 10), static_cast<std::int16_t>(c.side - c.side / 10)});
    } else {
      if (c.factor != 0) m.lineWidth(cgmw::Real(c.factor));
      m.lineColour(2).polyline({{0, middle}, {c.side, middle}});
    }
    m.endPicture().endMetafile();
    const Picture p = exportWith(m.bytes(), {"--size", c.size, "--colour", "true"});
    ASSERT_TRUE(p.ok);
    int rows = 0;  // around the middle row only (not a rectangle's upper edge)
    for (int y = p.height / 2 - 30; y < p.height / 2 + 30; ++y) rows += rgbAt(p, p.width / 2, y) == 0xFF0000 ? 1 : 0;
    EXPECT_EQ(rows, c.rows) << c.side << " " << c.factor << " " << c.size;
  }
}

TEST(ModernScreen, MarkersOfASmallExtentKeepTheirSizeAndShape) {
  // A plus of the default size (a hundredth of the extent: half a unit of
  // an extent 50 wide, 9.6 pixels at 960) is as wide as that, where whole
  // units made it a dot; and a plus a few pixels wide is stroked one pixel
  // wide, not two.
  const struct {
    std::int16_t side;
    std::int16_t factor;  // MARKER SIZE, 0: the default
    int across;           // the plus's pixels along its bar
    int thick;            // and across it
  } cases[] = {{50, 0, 11, 1}, {1000, 0, 11, 1}, {1000, 5, 49, 2}};
  for (const auto& c : cases) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, c.side, c.side).markerSizeSpecificationMode(1);
    m.beginPictureBody();
    m.colourTable(2, {Rgb{255, 0, 0}});
    if (c.factor != 0) m.markerSize(cgmw::Real(c.factor));
    const std::int16_t middle = static_cast<std::int16_t>(c.side / 2);
    m.markerType(2).markerColour(2).polymarker({{middle, middle}});
    m.endPicture().endMetafile();
    const Picture p = exportWith(m.bytes(), {"--size", "1280x960", "--colour", "true"});
    ASSERT_TRUE(p.ok);
    // The bar: the row with the most red pixels; near its end, the rows of
    // the bar alone.
    int across = 0;
    int right = 0;
    for (int y = 400; y < 560; ++y) {
      int n = 0;
      for (int x = 0; x < p.width; ++x) {
        if (rgbAt(p, x, y) != 0xFF0000) continue;
        ++n;
        right = std::max(right, x);
      }
      across = std::max(across, n);
    }
    EXPECT_NEAR(across, c.across, 1) << c.side << " " << c.factor;
    EXPECT_EQ(rowsOf(p, right - 1, 0xFF0000), c.thick) << c.side << " " << c.factor;
  }
}

// A picture whose VDC are the pixels of a 1280 x 960 screen (a pattern bit
// is 2 pixels there), with a red line from (100, 480) to (1100, 480).
std::vector<std::uint8_t> typedLine(std::int16_t type, std::int16_t width, std::int32_t offset = 0,
                                    bool opaque = false) {
  Metafile m;
  m.beginMetafile("T").metafileVersion(3);
  m.beginPicture("P").vdcExtent(0, 0, 1279, 959).lineWidthSpecificationMode(0);
  m.beginPictureBody();
  m.colourTable(2, {Rgb{255, 0, 0}, Rgb{0, 0, 255}});
  if (opaque) m.transparency(0).auxiliaryColour(3);
  if (offset != 0) m.add(cgmw::Element(kLineTypeInitialOffset).real(cgmw::Real::fromFixed(offset)));
  m.lineType(type).lineWidthVdc(width).lineColour(2).polyline({{100, 480}, {1100, 480}});
  m.endPicture().endMetafile();
  return m.bytes();
}

// The runs of `colour` (positive) and of anything else (negative) along row
// y from x0 to x1.
std::vector<int> runsAlong(const Picture& p, int y, int x0, int x1, std::uint32_t colour) {
  std::vector<int> runs;
  for (int x = x0; x <= x1; ++x) {
    const int sign = rgbAt(p, x, y) == colour ? 1 : -1;
    if (!runs.empty() && (runs.back() > 0) == (sign > 0)) {
      runs.back() += sign;
    } else {
      runs.push_back(sign);
    }
  }
  return runs;
}

TEST(ModernScreen, LineTypesAreLaidOutInPatternBits) {
  // The first dashes (positive) and gaps (negative) in pixels: the standard
  // types' patterns and the registered cycles (stitch, chain, centre,
  // hidden, phantom line), one bit 2 pixels (the screen's scale) or half
  // the width; from the initial offset; an unregistered type solid.
  const struct {
    std::int16_t type;
    std::int16_t width;
    std::int32_t offset;  // 16.16 of the cycle
    std::vector<int> runs;
  } cases[] = {
      {2, 1, 0, {17, -15, 17, -15}},
      {2, 1, 0x8000, {-16, 17, -15, 17}},
      {3, 1, 0x4000, {3, -3, 5, -3}},
      {3, 20, 0, {20, -20, 20, -20}},
      {4, 1, 0, {13, -5, 7, -7, 13}},
      {9, 1, 0, {7, -5, 7, -5}},
      {10, 1, 0, {19, -5, 11, -5, 19}},
      {11, 1, 0, {37, -5, 7, -5, 37}},
      {12, 1, 0, {13, -5, 13, -5}},
      {13, 1, 0, {37, -5, 7, -5, 7, -5, 37}},
      {20, 1, 0, {1001}},
  };
  for (const auto& c : cases) {
    const Picture p = exportWith(typedLine(c.type, c.width, c.offset), {"--size", "1280x960", "--colour", "true"});
    ASSERT_TRUE(p.ok);
    std::vector<int> runs = runsAlong(p, 959 - 480, 100, 1100, 0xFF0000);
    runs.resize(std::min(runs.size(), c.runs.size()));
    ASSERT_EQ(runs.size(), c.runs.size()) << c.type;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_NEAR(runs[i], c.runs[i], 1) << "type " << c.type << " width " << c.width << " run " << i;
    }
  }
}

TEST(ModernScreen, RegisteredLineTypesMarkAndBendTheLine) {
  // Arrowheads (8 bits long, 3 to either side: 16 and 6 pixels) at the end
  // of a single arrow and at both ends of a double arrow, a dot 5 bits
  // across at the end of the single dot, the freehand break line's wave (2
  // bits to either side) and the zigzag break line's zigzags (4 bits): each
  // off the line by 3 pixels near where it belongs, and only there.
  const struct {
    std::int16_t type;
    int from, to;  // where along the line something lies 3 pixels off it
    bool bothEnds;
  } cases[] = {{6, 1083, 1093, false}, {7, 1095, 1105, false}, {8, 1083, 1093, true},
               {14, 100, 1100, false}, {15, 100, 1100, false}};
  for (const auto& c : cases) {
    const Picture p = exportWith(typedLine(c.type, 1), {"--size", "1280x960", "--colour", "true"});
    ASSERT_TRUE(p.ok);
    std::set<int> off;  // the columns with a red pixel 3 rows above or below the line
    for (int x = 80; x <= 1120; ++x) {
      if (rgbAt(p, x, 959 - 483) == 0xFF0000 || rgbAt(p, x, 959 - 477) == 0xFF0000) off.insert(x);
    }
    std::set<int> expected;
    for (const int x : off) {
      if (c.bothEnds && x < 600) {
        expected.insert(1200 - x);  // the arrowhead at the start, mirrored
      } else {
        expected.insert(x);
      }
    }
    ASSERT_FALSE(off.empty()) << c.type;
    EXPECT_GE(*expected.begin(), c.from) << c.type;
    EXPECT_LE(*expected.rbegin(), c.to) << c.type;
    if (c.bothEnds) {
      EXPECT_LT(*off.begin(), 600) << c.type;
    }
    if (c.type >= 14) {
      EXPECT_GT(off.size(), 20u) << c.type;  // along the whole line
    }
  }
}

TEST(ModernScreen, OpaqueGapsMeetTheirDashes) {
  // A dashed line 20 pixels wide with TRANSPARENCY off: along its middle
  // every pixel is a red dash or a blue gap (the auxiliary colour),
  // none the background between them.
  const Picture p = exportWith(typedLine(2, 20, 0, true), {"--size", "1280x960", "--colour", "true"});
  ASSERT_TRUE(p.ok);
  int red = 0;
  int blue = 0;
  for (int x = 101; x < 1100; ++x) {  // inside its butt ends
    const std::uint32_t c = rgbAt(p, x, 959 - 480);
    red += c == 0xFF0000 ? 1 : 0;
    blue += c == 0x0000FF ? 1 : 0;
    EXPECT_TRUE(c == 0xFF0000 || c == 0x0000FF) << x;
  }
  EXPECT_GT(red, 400);
  EXPECT_GT(blue, 400);
}

TEST(ModernScreen, HatchesAreInProportionToThePicture) {
  // A square extent hatched whole: about 44 lines across it at every size
  // (11 pixels apart in a picture 488 wide, as the references draw them),
  // one pixel wide in proportion; the 8 x 8 patterns gave 4 pixels apart
  // times the screen's scale, which is never below 1 (so a small screen
  // showed a dense moire).
  const struct {
    const char* size;
    std::int16_t index;  // 1 horizontal, 2 vertical, 3 and 4 diagonal
    int width;           // of a line, in pixels
  } cases[] = {
      {"1280x960", 1, 2}, {"1280x960", 2, 2}, {"1280x960", 3, 2}, {"1280x960", 4, 2},
      {"320x240", 1, 1},  {"320x240", 3, 1},  {"2560x1920", 2, 4},
  };
  for (const auto& c : cases) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 1000, 1000).backgroundColour(Rgb{255, 255, 255});
    m.beginPictureBody();
    m.colourTable(2, {Rgb{255, 0, 0}});
    m.interiorStyle(3).hatchIndex(c.index).fillColour(2).rectangle({0, 0}, {1000, 1000});
    m.endPicture().endMetafile();
    const Picture p = exportWith(m.bytes(), {"--size", c.size, "--colour", "true"});
    ASSERT_TRUE(p.ok);
    // Across the lines: down the middle column for horizontal lines, else
    // along the middle row, within the picture's square.
    const int side = p.height;
    const int left = (p.width - side) / 2;
    std::vector<int> runs;
    if (c.index == 1) {
      for (int y = 0; y < side; ++y) {
        const bool on = rgbAt(p, p.width / 2, y) == 0xFF0000;
        if (on && (runs.empty() || runs.back() < 0)) runs.push_back(0);
        if (!on && (runs.empty() || runs.back() > 0)) runs.push_back(-1);
        if (on) ++runs.back();
      }
    } else {
      runs = runsAlong(p, side / 2, left, left + side - 1, 0xFF0000);
    }
    int lines = 0;
    for (const int run : runs) {
      if (run <= 0) continue;
      ++lines;
      EXPECT_NEAR(run, c.width, c.index >= 3 ? 1 : 0) << c.size << " " << c.index;
    }
    EXPECT_NEAR(lines, 44, 2) << c.size << " " << c.index;
  }
}

// 96 rectangles, each its own colour index, 12 by 8.
std::vector<std::uint8_t> ninetySixColours() {
  Metafile m;
  m.beginMetafile("T").maximumColourIndex(127);
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  std::vector<Rgb> colours;
  for (int i = 0; i < 96; ++i) {
    colours.push_back(Rgb{static_cast<std::uint8_t>(40 + (i % 12) * 18),
                          static_cast<std::uint8_t>(30 + (i / 12) * 25),
                          static_cast<std::uint8_t>(200 - i)});
  }
  m.colourTable(16, colours);
  m.interiorStyle(1);
  for (int i = 0; i < 96; ++i) {
    const auto x = static_cast<std::int16_t>(20 + (i % 12) * 50);
    const auto y = static_cast<std::int16_t>(20 + (i / 12) * 55);
    m.fillColour(16 + i).rectangle({x, y}, {static_cast<std::int16_t>(x + 40), static_cast<std::int16_t>(y + 45)});
  }
  return m.endPicture().endMetafile().bytes();
}

std::set<std::uint32_t> coloursOf(const Picture& p) {
  std::set<std::uint32_t> seen;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) seen.insert(rgbAt(p, x, y));
  }
  return seen;
}

TEST(ModernScreen, APolygonSetsEdgesJoinWhereItsSubpolygonStarts) {
  // The visible edges D-A, A-B and B-C of a square whose edge C-D is
  // invisible and whose first point is A: drawn as one chain from D, as
  // the polyline D A B C draws them (a mitre at A, not two butt ends).
  const auto picture = [](bool asSet) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0)
        .edgeWidthSpecificationMode(0).backgroundColour(Rgb{0, 0, 0});
    m.beginPictureBody();
    if (asSet) {
      m.edgeVisibility(1).edgeWidthVdc(24).edgeColour(1).interiorStyle(4);
      m.polygonSet({{100, 100, 1}, {400, 100, 1}, {400, 400, 0}, {100, 400, 3}});
    } else {
      m.lineWidthVdc(24).lineColour(1).polyline({{100, 400}, {100, 100}, {400, 100}, {400, 400}});
    }
    m.endPicture().endMetafile();
    return m.bytes();
  };
  const Picture set = exportWith(picture(true), {"--size", "1280x960", "--colour", "true"});
  const Picture line = exportWith(picture(false), {"--size", "1280x960", "--colour", "true"});
  ASSERT_TRUE(set.ok && line.ok);
  int differ = 0;
  for (int y = 0; y < set.height; ++y) {
    for (int x = 0; x < set.width; ++x) differ += rgbAt(set, x, y) != rgbAt(line, x, y) ? 1 : 0;
  }
  EXPECT_EQ(differ, 0);
  // The mitre's outer corner at A (VDC 88, 88: pixels 176, 958 - 176).
  EXPECT_EQ(rgbAt(set, 180, 959 - 180), 0xFFFFFFu);
}

// The pixels in which two pictures of one size differ.
int differingPixels(const Picture& a, const Picture& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) differ += rgbAt(a, x, y) != rgbAt(b, x, y) ? 1 : 0;
  }
  return differ;
}

TEST(ModernScreen, ClosingEdgesOfPolygonSetsAndRepeatedPoints) {
  // Each shape is drawn as the plain polygon A B C D is, wide, on the
  // 640-wide screen and on a modern one: a polygon or a polygon set whose
  // last point repeats its first (an edge of no length, no square drawn
  // there), and a polygon set whose last point's flag is visible but not
  // closing (its subpolygon is closed all the same).
  using Set = std::vector<cgmw::PolygonSetPoint>;
  const auto picture = [](const std::function<void(Metafile&)>& shape) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).edgeWidthSpecificationMode(0);
    m.beginPictureBody();
    m.edgeVisibility(1).edgeWidthVdc(24).edgeColour(1).interiorStyle(4);
    shape(m);
    m.endPicture().endMetafile();
    return m.bytes();
  };
  const auto plain = picture([](Metafile& m) { m.polygon({{100, 300}, {250, 400}, {350, 320}, {220, 100}}); });
  const struct {
    const char* name;
    std::function<void(Metafile&)> shape;
  } cases[] = {
      {"polygon A B C D A",
       [](Metafile& m) { m.polygon({{100, 300}, {250, 400}, {350, 320}, {220, 100}, {100, 300}}); }},
      {"polygon set A B C D A, closing",
       [](Metafile& m) { m.polygonSet(Set{{100, 300, 1}, {250, 400, 1}, {350, 320, 1}, {220, 100, 1}, {100, 300, 3}}); }},
      {"polygon set A B C D, last flag visible",
       [](Metafile& m) { m.polygonSet(Set{{100, 300, 1}, {250, 400, 1}, {350, 320, 1}, {220, 100, 1}}); }},
  };
  for (const std::vector<std::string>& screen :
       {std::vector<std::string>{}, std::vector<std::string>{"--size", "1280x960", "--colour", "true"}}) {
    const Picture want = exportWith(plain, screen);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (screen.empty() ? "" : ", modern"));
      const Picture got = exportWith(picture(c.shape), screen);
      ASSERT_TRUE(want.ok && got.ok);
      EXPECT_EQ(differingPixels(got, want), 0);
    }
  }
}

TEST(ModernScreen, AClosedEdgeGetsItsJoinWhereItStarts) {
  // A square with 40 pixels wide edges starting at its lower left corner
  // (100, 100), the picture's last primitive: that corner is joined like
  // the others, mitred or round.
  for (const std::int16_t join : {2, 3}) {  // EDGE JOIN: 2 mitre, 3 round
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).edgeWidthSpecificationMode(0)
        .backgroundColour(Rgb{0, 0, 0});
    m.beginPictureBody();
    m.add(cgmw::Element(kEdgeJoin).int16(join));
    m.edgeVisibility(1).edgeWidthVdc(40).edgeColour(1).interiorStyle(4);
    m.polygon({{100, 100}, {400, 100}, {400, 400}, {100, 400}});
    m.endPicture().endMetafile();
    const Picture shown = exportWith(m.bytes(), {"--colour", "true"});
    ASSERT_TRUE(shown.ok);
    // Outside the corner, 10 pixels out each way: inside the round join's
    // disc and the mitre alike; the same outside the opposite corner.
    EXPECT_EQ(rgbAt(shown, 90, 479 - 90), 0xFFFFFFu) << join;
    EXPECT_EQ(rgbAt(shown, 410, 479 - 410), 0xFFFFFFu) << join;
  }
}

TEST(ModernScreen, TrueColourShowsEveryColourOfTheTable) {
  const auto bytes = ninetySixColours();
  const Picture shared = exportWith(bytes, {});
  const Picture own = exportWith(bytes, {"--colour", "true"});
  ASSERT_TRUE(shared.ok && own.ok);
  EXPECT_LE(coloursOf(shared).size(), 16u);
  EXPECT_GE(coloursOf(own).size(), 96u);
  // The colour of index 16 exactly, inside its rectangle (VDC (40, 42)).
  EXPECT_EQ(rgbAt(own, 40, 479 - 42), (std::uint32_t{40} << 16) | (30 << 8) | 200);
}

TEST(ModernScreen, TrueColourShowsEveryColourOfACellArray) {
  // 400 cells of 400 direct colours: each is shown as it is, not among a
  // few hundred shared ones.
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").colourSelectionMode(1).vdcExtent(0, 0, 639, 479);
  m.beginPictureBody();
  std::vector<std::uint8_t> cells;
  for (int j = 0; j < 20; ++j) {
    for (int i = 0; i < 20; ++i) {
      cells.push_back(static_cast<std::uint8_t>(10 + i * 12));
      cells.push_back(static_cast<std::uint8_t>(10 + j * 12));
      cells.push_back(static_cast<std::uint8_t>((i * 7 + j * 13) % 256));
    }
  }
  m.cellArray({100, 400}, {500, 100}, {500, 400}, 20, 20, 8, 1, cells);
  m.endPicture().endMetafile();
  const Picture own = exportWith(m.bytes(), {"--colour", "true"});
  ASSERT_TRUE(own.ok);
  EXPECT_GE(coloursOf(own).size(), 400u);
  // Cell (3, 5): 20 pixels wide, 15 high from the top left corner.
  EXPECT_EQ(rgbAt(own, 100 + 3 * 20 + 10, 479 - 400 + 5 * 15 + 7),
            (std::uint32_t{10 + 3 * 12} << 16) | ((10 + 5 * 12) << 8) | ((3 * 7 + 5 * 13) % 256));
}

TEST(ModernScreen, SmoothEdgesHaveIntermediateColoursAndFillsNone) {
  const auto bytes = onePicture([](Metafile& m) {
    m.colourTable(2, {Rgb{0, 0, 255}});
    m.backgroundColour(Rgb{255, 255, 255});
    m.interiorStyle(1).fillColour(2).polygon({{100, 100}, {500, 140}, {300, 420}});
  });
  const Picture sharp = exportWith(bytes, {"--colour", "true"});
  const Picture smooth = exportWith(bytes, {"--colour", "true", "--smooth"});
  ASSERT_TRUE(sharp.ok && smooth.ok);
  const auto intermediate = [](const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const std::uint32_t c = rgbAt(p, x, y);
        if (c != 0xFFFFFF && c != 0x0000FF && c != 0) ++n;
      }
    }
    return n;
  };
  EXPECT_EQ(intermediate(sharp), 0);
  EXPECT_GT(intermediate(smooth), 200);  // along the diagonal edges
  // Deep inside the triangle every pixel is the fill colour.
  for (int y = 479 - 220; y <= 479 - 180; ++y) {
    for (int x = 280; x <= 320; ++x) ASSERT_EQ(rgbAt(smooth, x, y), 0x0000FFu) << x << "," << y;
  }
}

TEST(ModernScreen, ASmoothFrameKeepsSamplesOnlyWhereEdgesCross) {
  // A rectangle whose sides fall inside picture pixels: only the pixels on
  // its outline hold samples; inside it and outside they are one value.
  // Smoothed 4 x 4, and 3 x 3 on a screen too wide for 4.
  for (const int width : {400, 9000}) {
    TrueColourRaster raster(ModernScreen{width, 300, true, true, false});
    const int f = raster.factor();
    ASSERT_EQ(f, width == 400 ? 4 : 3);
    raster.setBand(0, raster.height());
    const TrueColourRaster::Clip all{0, 0, raster.width() - 1, raster.height() - 1};
    const std::uint32_t blue = static_cast<std::uint32_t>(trueColour(0, 0, 255));
    for (int y = f * 50 + 1; y <= f * 250 + 1; ++y) raster.fillRow(y, f * 40 + 2, f * 300 + 1, blue, all);
    const std::size_t outline = 2 * (261 + 201);
    EXPECT_GT(raster.blocksInUse(), 0u) << f;
    EXPECT_LE(raster.blocksInUse(), outline) << f;
    EXPECT_EQ(raster.at(f * 100, f * 100), blue);
    EXPECT_EQ(raster.at(f * 40 + 1, f * 100), kClearedPixel);
    EXPECT_EQ(raster.at(f * 40 + 2, f * 100), blue);
    EXPECT_EQ(raster.at(f * 300 + 1, f * 250 + 1), blue);
    EXPECT_EQ(raster.at(f * 300 + 2, f * 250 + 1), kClearedPixel);
    EXPECT_EQ(raster.at(f * 100, f * 250 + 2), kClearedPixel);
    ShownColours shown;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
    // The left column is partly blue: blue between none and all.
    raster.writeRows(150, 1, shown, rgba.data());
    EXPECT_GT(rgba[4 * 40 + 2], 0) << f;
    EXPECT_LT(rgba[4 * 40 + 2], 255) << f;
    // Covered whole once more, the outline's pixels go back to one value.
    for (int y = f * 50; y < f * 251; ++y) raster.fillRow(y, f * 40, f * 301 - 1, blue, all);
    EXPECT_EQ(raster.blocksInUse(), 0u) << f;
    raster.writeRows(150, 1, shown, rgba.data());
    EXPECT_EQ(rgba[4 * 40 + 2], 255);
    EXPECT_EQ(rgba[4 * 39 + 2], 0);
  }
}

TEST(ModernScreen, TheCornerOfTheWidestLineIsMitredBevelledOrRounded) {
  // A right-angled corner of a line 30000 pixels wide, at (-14960, 15020)
  // of a 64 x 64 frame, the line arriving going right and leaving going
  // down: the mitre's square corner is at (40, 20), and (30, 30) lies in the
  // mitre but beyond the bevel and the round join.
  const struct {
    int join;
    bool mitred;
  } cases[] = {{kJoinMitre, true}, {kJoinBevel, false}, {kJoinRound, false}};
  for (const auto& c : cases) {
    TrueColourRaster raster(ModernScreen{64, 64, true, false, false});
    raster.setBand(0, raster.height());
    raster.setLineEnds(kCapButt, c.join);
    const TrueColourRaster::Clip all{0, 0, 63, 63};
    const auto red = static_cast<std::uint32_t>(trueColour(255, 0, 0));
    const std::int64_t vx = -14960;
    const std::int64_t vy = 15020;
    raster.wideSegment(vx - 20000, vy, vx, vy, 30000, 0xFFFF, red, all, false);
    raster.wideSegment(vx, vy, vx, vy + 20000, 30000, 0xFFFF, red, all, true);
    raster.endChain(all);
    EXPECT_EQ(raster.at(30, 30), c.mitred ? red : kClearedPixel) << c.join;
    EXPECT_EQ(raster.at(39, 21), c.mitred ? red : kClearedPixel) << c.join;
    EXPECT_EQ(raster.at(50, 30), kClearedPixel) << c.join;
    EXPECT_EQ(raster.at(30, 10), kClearedPixel) << c.join;
  }
}

TEST(ModernScreen, ACurveZoomedToTheWidestLinesIsDrawn) {
  // A curve with no VDC EXTENT (the whole 16-bit range), zoomed in once:
  // its line is wider than the screen and its corners' mitres are worked
  // out at the largest widths (the sanitizer build watches the arithmetic).
  Metafile m;
  // Its picture has no BEGIN PICTURE, and the file no END METAFILE.
  m.beginMetafile("W");
  m.polybezier(579, {{59, 11822}, {17152, -23506}, {11776, 17152}, {15150, 11843}});
  m.endPicture();
  const Picture p = exportWith(m.bytes(), {"--size", "1280x960", "--keys", "KP+"}, "", "t-000.png");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 1280);
  // The outside test campaign's file it comes from.
  const Picture q = exportWith(
      testing::readFileBytes(std::string(ZANT_SOURCE_DIR) + "/tests/hostile/ub-mitre-overflow-zoom.cgm"),
      {"--size", "1280x960", "--keys", "KP+"}, "", "t-000.png");
  EXPECT_TRUE(q.ok);
}

TEST(ModernScreen, ProtectionRegionsLimitASmoothPicture) {
  // A region's outline (a rectangle or an ellipse), then a red bar across
  // it: shown only inside the region (indicator 2) or only outside it (3),
  // smooth or sharp.
  const struct {
    int indicator;
    bool ellipse;
    std::uint32_t inside, outside;
  } cases[] = {{2, false, 0xFF0000, 0x000000}, {3, false, 0x000000, 0xFF0000},
               {2, true, 0xFF0000, 0x000000}, {3, true, 0x000000, 0xFF0000}};
  for (const auto& c : cases) {
    const auto bytes = onePicture([&](Metafile& m) {
      m.colourTable(2, {Rgb{255, 0, 0}});
      m.interiorStyle(1).fillColour(2);
      m.add(cgmw::Element(kBeginProtectionRegion).int16(1));
      if (c.ellipse) {
        m.ellipse({320, 240}, {440, 240}, {320, 280});
      } else {
        m.rectangle({200, 200}, {440, 280});
      }
      m.add(cgmw::Element(kEndProtectionRegion));
      m.add(cgmw::Element(kProtectionRegionIndicator).int16(1).int16(static_cast<std::int16_t>(c.indicator)));
      m.rectangle({100, 220}, {540, 260});
    });
    for (const bool smooth : {false, true}) {
      std::vector<std::string> args = {"--colour", "true"};
      if (smooth) args.emplace_back("--smooth");
      const Picture p = exportWith(bytes, args);
      ASSERT_TRUE(p.ok);
      EXPECT_EQ(rgbAt(p, 320, 479 - 240), c.inside) << c.indicator << c.ellipse << smooth;
      EXPECT_EQ(rgbAt(p, 170, 479 - 240), c.outside) << c.indicator << c.ellipse << smooth;
      EXPECT_EQ(rgbAt(p, 320, 479 - 300), 0u) << "the region's own rectangle is not drawn";
    }
  }
}

TEST(ModernScreen, WithoutABackgroundColourThePictureIsBlackOnWhite) {
  // No BACKGROUND COLOUR: the modern screen's background is white (WebCGM's
  // default) and what is drawn in index 1, or in direct colour in the
  // default drawing colour, is black; a COLOUR TABLE still sets index 1;
  // the flip turns it round. The 640-wide screen keeps white on black.
  const auto picture = [](bool direct, bool redTable) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0);
    if (direct) m.colourSelectionMode(1);
    m.beginPictureBody();
    if (redTable) m.colourTable(1, {Rgb{255, 0, 0}});
    m.lineWidthVdc(9).polyline({{10, 240}, {630, 240}});
    m.endPicture().endMetafile();
    return m.bytes();
  };
  const struct {
    bool direct, redTable;
    std::vector<std::string> args;
    std::uint32_t background, line;
    const char* configuration = "";
  } cases[] = {
      {false, false, {"--colour", "true"}, 0xFFFFFF, 0x000000},
      {true, false, {"--colour", "true"}, 0xFFFFFF, 0x000000},
      {false, true, {"--colour", "true"}, 0xFFFFFF, 0xFF0000},
      {false, false, {"--size", "640x480"}, 0xFFFFFF, 0x000000},
      {false, false, {"--colour", "true", "-f"}, 0x000000, 0xFFFFFF},
      {false, false, {"--colour", "true", "--background", "black"}, 0x000000, 0xFFFFFF},
      {false, false, {"--colour", "true"}, 0x000000, 0xFFFFFF, "BGCOLOR BLACK;\n"},
      {false, false, {"--colour", "true", "-f"}, 0xFFFFFF, 0x000000, "BGCOLOR BLACK;\n"},
      {false, false, {}, 0x000000, 0xFFFFFF},
      {true, false, {}, 0x000000, 0xFFFFFF},
      {false, false, {}, 0xFFFFFF, 0x000000, "BGCOLOR WHITE;\n"},
  };
  for (const auto& c : cases) {
    const Picture p = exportWith(picture(c.direct, c.redTable), c.args, c.configuration);
    ASSERT_TRUE(p.ok);
    const std::string name = c.args.empty() ? "default" : c.args.back();
    EXPECT_EQ(rgbAt(p, 320, 100), c.background) << name << c.direct;
    EXPECT_EQ(rgbAt(p, 320, 239), c.line) << name << c.direct;
  }
}

TEST(ModernScreen, AnIndexPastTheColourTableIsDrawnInIndexOne) {
  // Index 1 red, index 2 green: an index the table does not hold (65534 of
  // a 16-bit index, 200 past a table of 64) draws red, not the entry it
  // would wrap to (65534 read as -2 gave green); one inside draws its own.
  const struct {
    std::int16_t precision;
    std::int32_t index;
    std::uint32_t shown;
  } cases[] = {{16, 65534, 0xFF0000}, {8, 200, 0xFF0000}, {8, 2, 0x00FF00}, {16, 2, 0x00FF00}};
  for (const auto& c : cases) {
    for (const char* colour : {"true", "16"}) {
      Metafile m;
      m.beginMetafile("T").colourIndexPrecision(c.precision);
      m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0);
      m.beginPictureBody();
      m.colourTable(1, {Rgb{255, 0, 0}, Rgb{0, 255, 0}});
      m.lineWidthVdc(9).lineColour(c.index).polyline({{10, 240}, {630, 240}});
      m.endPicture().endMetafile();
      const Picture p = exportWith(m.bytes(), {"--size", "640x480", "--colour", colour});
      ASSERT_TRUE(p.ok);
      EXPECT_EQ(rgbAt(p, 320, 239), c.shown) << c.index << " " << colour;
    }
  }
}

TEST(ModernScreen, TheBackgroundOptionReplacesTheFilesBackground) {
  // A black BACKGROUND COLOUR (onePicture's).
  const auto bytes = onePicture([](Metafile& m) { m.lineColour(1).polyline({{10, 10}, {600, 400}}); });
  EXPECT_EQ(rgbAt(exportWith(bytes, {"--background", "white"}), 320, 10), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(exportWith(bytes, {"--colour", "true", "--background", "white"}), 320, 10),
            0xFFFFFFu);
  EXPECT_EQ(rgbAt(exportWith(bytes, {"--colour", "true"}), 320, 10), 0u);
}

// --background COLOUR draws what the file draws with a BACKGROUND COLOUR of
// that colour, on either screen: the background and the default drawing
// colour that contrasts with it; white and black stay as they were.
TEST(ModernScreen, ABackgroundOfAnyColourIsDrawnAsTheFilesOwnWouldBe) {
  const auto picture = [](const Rgb* background) {
    Metafile m;
    m.beginMetafile("T");
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0);
    if (background != nullptr) m.backgroundColour(*background);
    m.beginPictureBody();
    m.lineWidthVdc(9).polyline({{10, 240}, {630, 240}});
    m.endPicture().endMetafile();
    return m.bytes();
  };
  const Rgb black{0, 0, 0};
  const struct {
    const char* option;
    Rgb same;
  } cases[] = {
      {"#336699", Rgb{0x33, 0x66, 0x99}}, {"#fa0", Rgb{0xFF, 0xAA, 0x00}},
      {"Navy", Rgb{0, 0, 0x80}},          {"yellow", Rgb{0xFF, 0xFF, 0}},
      {"white", Rgb{255, 255, 255}},      {"#000000", black},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& screen :
         {std::vector<std::string>{}, std::vector<std::string>{"--colour", "true"}}) {
      SCOPED_TRACE(std::string(c.option) + (screen.empty() ? " 16 colours" : " true colour"));
      std::vector<std::string> args = screen;
      args.insert(args.end(), {"--background", c.option});
      const Picture forced = exportWith(picture(&black), args);
      const Picture own = exportWith(picture(&c.same), screen);
      ASSERT_TRUE(forced.ok && own.ok);
      EXPECT_EQ(forced.rgb, own.rgb);
      // Forced, it also replaces a file without a BACKGROUND COLOUR.
      EXPECT_EQ(exportWith(picture(nullptr), args).rgb, own.rgb);
    }
  }
}

// Exports t.cgm with the options (and the frame budget) and returns each
// PNG written, by name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> exportFiles(
    const std::vector<std::uint8_t>& bytes, std::vector<std::string> args, std::size_t budget,
    int pictures, int threads = 1, std::size_t keptBudget = kKeptDrawingBudget,
    std::string* errors = nullptr) {
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", bytes);
  ExportOptions options;
  std::string error;
  args.insert(args.begin(), {"--out", dir.file("out")});
  args.push_back(input);
  EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
  options.frameBudget = budget;
  options.drawingThreads = threads;
  options.threadsFromKeptBytes = 0;  // small pictures drawn by the threads too
  options.keptBudget = keptBudget;
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runExport(options, host, out, err), 0);
  if (errors != nullptr) {
    errors->clear();
    std::rewind(err);
    for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) errors->push_back(static_cast<char>(c));
  }
  std::fclose(out);
  std::fclose(err);
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (int n = 1; n <= pictures; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "out/t-%03d.png", n);
    files.emplace_back(name, testing::readFileBytes(dir.file(name)));
  }
  return files;
}

TEST(ModernScreen, TransparentBackgroundIsWrittenWithAlpha) {
  const auto bytes = onePicture([](Metafile& m) { m.lineColour(1).polyline({{10, 10}, {600, 400}}); });
  const std::vector<std::uint8_t> png =
      exportFiles(bytes, {"--background", "transparent"}, kModernFrameBudget, 1)[0].second;
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[25], 6);  // colour type: RGB with alpha
}

TEST(ModernScreen, APictureDrawnInBandsIsThePictureDrawnWhole) {
  // Two tall pictures with wide lines, fills, hatches, a circle, text, a
  // cell array, a clip rectangle and a colour of the background's own.
  Metafile m;
  m.beginMetafile("T");
  for (int picture = 0; picture < 2; ++picture) {
    m.beginPicture("P").vdcExtent(0, 0, 300, 900).lineWidthSpecificationMode(0).edgeWidthSpecificationMode(0);
    m.beginPictureBody();
    m.backgroundColour(Rgb{240, 230, 200});
    m.lineWidthVdc(6).lineColour(2).polyline({{10, 10}, {290, 450}, {20, 890}, {280, 880}});
    m.interiorStyle(1).fillColour(4).polygon({{30, 100}, {270, 300}, {40, 700}});
    m.interiorStyle(3).hatchIndex(static_cast<std::int16_t>(2 + picture)).fillColour(1)
        .polygon({{150, 20}, {290, 20}, {290, 890}, {150, 600}});
    m.clipRectangle({0, 0}, {300, 500});
    m.edgeVisibility(0).interiorStyle(1).fillColour(3).circle({150, 450}, 120);
    m.clipRectangle({0, 0}, {300, 900});
    m.textColour(5).characterHeight(40).text({20, 820}, "Bands");
    // A closed wide outline across every band: a band between its top and
    // bottom edges still gets the corner where the outline closes.
    m.edgeVisibility(1).edgeWidthVdc(10).edgeColour(2).interiorStyle(4)
        .rectangle({40, 60}, {260, 860});
    m.edgeVisibility(0);
    m.cellArray({20, 600}, {120, 500}, {120, 600}, 3, 2, 8, 1,
                {0, 1, 2, 3, 4, 5});
    m.endPicture();
  }
  m.endMetafile();
  const auto bytes = m.bytes();
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "300x900", "--colour", "true"},
      {"--size", "200x600", "--colour", "true", "--smooth"},
      {"--size", "9000x60", "--colour", "true", "--smooth"},  // smoothed 3 x 3
      {"--size", "1200x3600", "--colour", "true"},
      {"--size", "300x900"},
      {"--size", "300x900", "--colour", "true", "--keys", "KP+,Up"},
  };
  for (const auto& args : cases) {
    const auto whole = exportFiles(bytes, args, kModernFrameBudget, 2);
    // Bands of a few rows each, the last one shorter.
    const auto banded = exportFiles(bytes, args, 300 * 4 * 4 * 4 * 13, 2);
    // Bands drawn at once by three threads (where the screen is large
    // enough for them).
    const auto atOnce = exportFiles(bytes, args, kModernFrameBudget, 2, 3);
    // Small bands drawn by three threads, six held at a time.
    const auto inTurns = exportFiles(bytes, args, 300 * 4 * 4 * 4 * 13, 2, 3);
    ASSERT_EQ(whole.size(), banded.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      ASSERT_GT(whole[i].second.size(), 100u) << args[1] << " " << whole[i].first;
      EXPECT_TRUE(whole[i].second == banded[i].second) << args[1] << " " << whole[i].first;
      EXPECT_TRUE(whole[i].second == atOnce[i].second) << args[1] << " " << whole[i].first;
      EXPECT_TRUE(whole[i].second == inTurns[i].second) << args[1] << " " << whole[i].first;
    }
  }
}

// Two tall pictures under protection regions: a star (its arms and its
// middle one polygon, filled by the even-odd rule) and two overlapping
// rectangles; the left half filled inside them and the right half outside
// them, and with `more`, a hatch, a wide line and text drawn inside and
// outside them.
std::vector<std::uint8_t> regionPictures(bool more) {
  Metafile m;
  m.beginMetafile("T");
  const std::vector<cgmw::Point> star = {{150, 880}, {185, 610}, {290, 610}, {205, 420}, {240, 60},
                                         {150, 280}, {60, 60},   {95, 420},  {10, 610},  {115, 610}};
  for (int picture = 0; picture < 2; ++picture) {
    m.beginPicture("P").vdcExtent(0, 0, 300, 900).lineWidthSpecificationMode(0);
    m.beginPictureBody();
    m.colourTable(1, {Rgb{255, 0, 0}, Rgb{0, 160, 0}, Rgb{0, 0, 255}, Rgb{250, 200, 0}});
    m.add(cgmw::Element(kBeginProtectionRegion).int16(1));
    if (picture == 0) {
      m.polygon(star);
    } else {
      m.rectangle({20, 40}, {200, 600}).rectangle({100, 300}, {280, 860});
    }
    m.add(cgmw::Element(kEndProtectionRegion));
    for (const std::int16_t indicator : {2, 3}) {
      m.add(cgmw::Element(kProtectionRegionIndicator).int16(1).int16(indicator));
      const std::int16_t x = indicator == 2 ? 0 : 150;
      m.interiorStyle(1).fillColour(2).rectangle({x, 0}, {static_cast<std::int16_t>(x + 150), 900});
      if (!more) continue;
      m.interiorStyle(3).hatchIndex(2).fillColour(3).polygon({{0, 100}, {300, 300}, {280, 800}, {10, 700}});
      m.lineWidthVdc(8).lineColour(4).polyline({{5, 5}, {295, 450}, {5, 895}, {250, 20}});
      m.textColour(1).characterHeight(40).text({20, static_cast<std::int16_t>(300 + 300 * (indicator - 2))}, "Region");
    }
    m.add(cgmw::Element(kProtectionRegionIndicator).int16(1).int16(1));
    m.endPicture();
  }
  m.endMetafile();
  return m.bytes();
}

TEST(ModernScreen, ProtectionRegionsOfAnyShapeLimitDrawing) {
  // The first picture's left half is filled green only inside the star, its
  // right half only outside it: the middle of the star, an arm, the notches
  // between arms.
  const struct {
    int x, y;  // VDC
    bool green;
  } cases[] = {
      {120, 450, true},   // left half: the star's middle
      {80, 150, true},    // the lower left arm
      {130, 150, false},  // the notch between the lower arms
      {60, 700, false},   // beside the upper arm
      {180, 450, false},  // right half: the star's middle
      {215, 150, false},  // the lower right arm
      {270, 150, true},   // beside it
      {250, 800, true},
  };
  for (const bool smooth : {false, true}) {
    std::vector<std::string> args = {"--size", "300x900", "--colour", "true"};
    if (smooth) args.emplace_back("--smooth");
    const Picture p = exportWith(regionPictures(false), args);
    ASSERT_TRUE(p.ok);
    for (const auto& c : cases) {
      EXPECT_EQ(rgbAt(p, c.x, 899 - c.y) == 0x00A000u, c.green) << c.x << "," << c.y << " " << smooth;
    }
  }
}

TEST(ModernScreen, ARegionLimitsDrawingToTheAreaItsOutlineFills) {
  // Orange (or a ramp from orange to blue) drawn over everything inside a
  // region and green outside it is the picture of the green ground with
  // the region's outline filled so, sample for sample, on the modern
  // screens and the 640-wide one: a star (rows of one to three spans) and
  // a shape with a hole (two polygons, one in the other).
  const std::vector<std::vector<cgmw::Point>> outlines = {
      {{150, 880}, {185, 610}, {290, 610}, {205, 420}, {240, 60},
       {150, 280}, {60, 60},   {95, 420},  {10, 610},  {115, 610}},
      {{20, 20}, {280, 40}, {260, 870}, {30, 840}, {20, 20},
       {100, 300}, {200, 310}, {170, 600}, {90, 580}, {100, 300}},
  };
  for (const auto& outline : outlines) {
   for (const bool ramp : {false, true}) {
    const auto inside = [&](Metafile& m) {
      if (!ramp) {
        m.interiorStyle(1).fillColour(1);
        return;
      }
      m.add(cgmw::Element(kFillReferencePoint).int16(0).int16(0));
      m.add(cgmw::Element(kInterpolatedInterior).int16(1).int16(300).int16(900).int16(1)
                .real(cgmw::Real::fromDouble(1.0)).byte(1).byte(3));
      m.interiorStyle(6);
    };
    // Limited: inside the region first, or (so that what strays from
    // either shows) outside it first.
    const auto picture = [&](bool limited, bool insideFirst = true) {
      Metafile m;
      m.beginMetafile("T");
      m.beginPicture("P").vdcExtent(0, 0, 300, 900);
      m.beginPictureBody();
      // An orange that the 16-colour screen dithers (the mask then comes
      // from the pattern's two colours, row by row).
      m.colourTable(1, {Rgb{230, 120, 30}, Rgb{0, 160, 0}, Rgb{40, 60, 220}});
      if (limited) {
        m.add(cgmw::Element(kBeginProtectionRegion).int16(1));
        m.polygon(outline);
        m.add(cgmw::Element(kEndProtectionRegion));
        for (const bool in : {insideFirst, !insideFirst}) {
          m.add(cgmw::Element(kProtectionRegionIndicator).int16(1).int16(in ? 2 : 3));
          if (in) {
            inside(m);
          } else {
            m.interiorStyle(1).fillColour(2);
          }
          m.rectangle({0, 0}, {300, 900});
        }
      } else {
        m.interiorStyle(1).fillColour(2).rectangle({0, 0}, {300, 900});
        inside(m);
        m.polygon(outline);
      }
      m.endPicture().endMetafile();
      return m.bytes();
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--size", "300x900", "--colour", "true"},
          std::vector<std::string>{"--size", "301x899", "--colour", "true", "--smooth"},
          std::vector<std::string>{"--size", "300x900"},
          std::vector<std::string>{"--size", "300x900", "--adapter", "ega", "-d"},
          std::vector<std::string>{},  // the 640-wide screen
          std::vector<std::string>{"--adapter", "ega", "-d"}}) {
      const auto filled = exportFiles(picture(false), args, kModernFrameBudget, 1);
      ASSERT_GT(filled[0].second.size(), 100u);
      for (const bool insideFirst : {true, false}) {
        const auto limited = exportFiles(picture(true, insideFirst), args, kModernFrameBudget, 1);
        EXPECT_TRUE(limited[0].second == filled[0].second)
            << args.size() << " " << outline.size() << " " << ramp << insideFirst;
      }
    }
   }
  }
}

TEST(ModernScreen, ProtectionRegionsDrawnInBandsAreThePictureDrawnWhole) {
  // The pictures above, and 1000 regions each redefined and drawn under
  // (an outside test campaign's file).
  const struct {
    std::vector<std::uint8_t> bytes;
    int pictures;
    std::size_t cases;  // the first of those below
  } files[] = {
      {regionPictures(true), 2, 4},
      {testing::readFileBytes(std::string(ZANT_SOURCE_DIR) + "/tests/hostile/protection-redefine-1000.cgm"), 1, 2},
  };
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "300x900", "--colour", "true"},
      {"--size", "200x600", "--colour", "true", "--smooth"},
      {"--size", "300x900"},
      {"--size", "1200x3600", "--colour", "true", "--keys", "KP+,Up"},
  };
  for (const auto& file : files) {
    ASSERT_GT(file.bytes.size(), 100u);
    for (std::size_t c = 0; c < file.cases; ++c) {
      const std::vector<std::string>& args = cases[c];
      const auto whole = exportFiles(file.bytes, args, kModernFrameBudget, file.pictures);
      const auto banded = exportFiles(file.bytes, args, 300 * 4 * 4 * 4 * 13, file.pictures);
      const auto inTurns = exportFiles(file.bytes, args, 300 * 4 * 4 * 4 * 13, file.pictures, 3);
      const auto atOnce = exportFiles(file.bytes, args, kModernFrameBudget, file.pictures, 3);
      for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_GT(whole[i].second.size(), 100u) << args[1] << " " << whole[i].first;
        EXPECT_TRUE(whole[i].second == banded[i].second) << args[1] << " " << whole[i].first;
        EXPECT_TRUE(whole[i].second == inTurns[i].second) << args[1] << " " << whole[i].first;
        EXPECT_TRUE(whole[i].second == atOnce[i].second) << args[1] << " " << whole[i].first;
      }
    }
  }
}

TEST(ModernScreen, TheFilesOfARunAreDrawnAsEachAlone) {
  // The bands' devices of one file draw the next file's pictures: each as
  // its file alone gives it, on a screen drawn by threads at once.
  const std::vector<std::uint8_t> files[] = {regionPictures(true), regionPictures(false)};
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "600x1800", "--colour", "true"},
      {"--size", "300x900", "--colour", "true", "--smooth"},
  };
  for (const auto& args : cases) {
    testing::TempDir dir;
    std::vector<std::string> run = args;
    run.insert(run.begin(), {"--out", dir.file("out")});
    for (const char* name : {"a.cgm", "b.cgm"}) {
      run.push_back(dir.write(name, files[name[0] - 'a']));
    }
    ExportOptions options;
    std::string error;
    ASSERT_EQ(parseExportArguments(run, &options, &error), ExportCommand::kRun) << error;
    options.drawingThreads = 3;
    options.threadsFromKeptBytes = 0;
    options.jobs = 1;
    HostEnvironment host;
    host.programPath = dir.file("bin/zant-export");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(runExport(options, host, out, err), 0);
    std::fclose(out);
    std::fclose(err);
    for (int f = 0; f < 2; ++f) {
      const auto alone = exportFiles(files[f], args, kModernFrameBudget, 2, 3);
      for (int n = 1; n <= 2; ++n) {
        const std::string name = std::string(1, static_cast<char>('a' + f)) + "-00" + std::to_string(n) + ".png";
        const std::vector<std::uint8_t> png = testing::readFileBytes(dir.file("out/" + name));
        ASSERT_GT(png.size(), 100u) << args[1] << " " << name;
        EXPECT_TRUE(png == alone[static_cast<std::size_t>(n - 1)].second) << args[1] << " " << name;
      }
    }
  }
}

TEST(ModernScreen, APictureThatKeepsTooMuchIsDrawnWholeOrInPart) {
  // Two pictures of 60 rows of bars each, more than a budget of 4 KB of
  // kept calls holds. A screen that fits its frame is drawn whole all the
  // same (from the kept calls, then as the calls come); one drawn in bands
  // keeps what fits and says so. The second picture is kept afresh.
  Metafile m;
  m.beginMetafile("T");
  for (int picture = 0; picture < 2; ++picture) {
    m.beginPicture("P").vdcExtent(0, 0, 400, 600);
    m.beginPictureBody();
    m.colourTable(1, {Rgb{255, 0, 0}});
    m.interiorStyle(1).fillColour(1);
    m.lineWidthVdc(3).lineColour(1);
    for (std::int16_t row = 0; row < 60; ++row) {
      const auto y = static_cast<std::int16_t>(10 * row);
      m.rectangle({10, y}, {static_cast<std::int16_t>(200 + row), static_cast<std::int16_t>(y + 5)});
      m.polyline({{220, y}, {390, static_cast<std::int16_t>(y + 5)}});
    }
    m.endPicture();
  }
  m.endMetafile();
  const auto bytes = m.bytes();
  const std::vector<std::string> args = {"--size", "1200x1800", "--colour", "true"};
  const auto whole = exportFiles(bytes, args, kModernFrameBudget, 2);
  std::string errors;
  const auto atOnce = exportFiles(bytes, args, kModernFrameBudget, 2, 3, 4096, &errors);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_TRUE(whole[i].second == atOnce[i].second) << whole[i].first;
  }
  EXPECT_EQ(errors, "");
  const auto inPart = exportFiles(bytes, args, 1200 * 4 * 200, 2, 1, 4096, &errors);
  EXPECT_NE(errors.find("t-001.png is drawn only in part"), std::string::npos) << errors;
  EXPECT_NE(errors.find("t-002.png is drawn only in part"), std::string::npos) << errors;
  testing::TempDir dir;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const Picture full = testing::readPicture(dir.write("full.png", whole[i].second));
    const Picture part = testing::readPicture(dir.write("part.png", inPart[i].second));
    ASSERT_TRUE(full.ok && part.ok);
    // The first bar is there, the last is not.
    EXPECT_EQ(rgbAt(part, 100, 1800 - 1 - 6), 0xFF0000u);
    EXPECT_EQ(rgbAt(full, 100, 1800 - 1 - 1776), 0xFF0000u);
    EXPECT_NE(rgbAt(part, 100, 1800 - 1 - 1776), 0xFF0000u);
  }
}

TEST(ModernScreen, WhichScreensAreDrawnByThreadsAtOnce) {
  const struct {
    ModernScreen screen;
    int threads;
    std::size_t budget;
    int bandThreads;
  } cases[] = {
      {{1200, 3600, true, false, false}, 3, kModernFrameBudget, 3},
      {{1200, 3600, true, false, false}, 1, kModernFrameBudget, 1},
      {{600, 400, true, false, false}, 8, kModernFrameBudget, 1},   // too small to share
      {{600, 400, true, true, false}, 8, kModernFrameBudget, 8},    // smoothed, large enough
      {{1200, 3600, true, false, false}, 3, 1 << 20, 3},            // in bands, three at a time
      {{1200, 3600, true, false, false}, 1, 1 << 20, 1},            // in bands one by one
      {{1100, 1001, true, false, false}, 3, kModernFrameBudget, 3},  // the last band shorter
  };
  for (const auto& c : cases) {
    HeadlessOptions options;
    options.modern = c.screen;
    options.drawingThreads = c.threads;
    options.frameBudget = c.budget;
    const HeadlessDevice device(options);
    EXPECT_EQ(device.bandThreads(), c.bandThreads) << c.screen.width << "x" << c.screen.height;
  }
}

TEST(ExportArguments, ModernScreenOptions) {
  struct Case {
    std::vector<std::string> args;
    bool good;
    int width;
    int height;
    int dpi = 0;
  };
  const Case cases[] = {
      {{"--size", "a4"}, true, 3508, 2480, 300},
      {{"--size", "A4", "--dpi", "150"}, true, 1754, 1240, 150},
      {{"--dpi", "72", "--size", "letter"}, true, 792, 612, 72},
      {{"--size", "legal", "--dpi=100"}, true, 1400, 850, 100},
      {{"--size", "a3", "--dpi", "990"}, true, 16370, 11576, 990},
      {{"--dpi", "96"}, true, 0, 0, 96},
      {{"--size", "a3", "--dpi", "1000"}, false, 0, 0},
      {{"--size", "b5"}, false, 0, 0},
      {{"--dpi", "0"}, false, 0, 0},
      {{"--dpi", "9601"}, false, 0, 0},
      {{"--dpi", "3.5"}, false, 0, 0},
      {{"--size", "1920x1440"}, true, 1920, 1440},
      {{"--size=16384x1"}, true, 16384, 1},
      {{"--colour", "true"}, true, 640, 480},
      {{"--smooth"}, true, 640, 480},
      {{"--size", "16385x100"}, false, 0, 0},
      {{"--size", "0x100"}, false, 0, 0},
      // One side: the other follows each picture, 4:3 until the first.
      {{"--size", "100"}, true, 100, 75},
      {{"--size", "x600"}, true, 800, 600},
      {{"--size", "X16384"}, true, 16384, 16384},
      {{"--size", "100x"}, false, 0, 0},
      {{"--size", "x"}, false, 0, 0},
      {{"--size", "x0"}, false, 0, 0},
      {{"--size", "16385"}, false, 0, 0},
      {{"--colour", "256"}, false, 0, 0},
      {{"--background", "grey"}, true, 0, 0},
      {{"--background", "greyish"}, false, 0, 0},
      {{"--smooth=1"}, false, 0, 0},
  };
  for (const Case& c : cases) {
    ExportOptions options;
    std::string error;
    std::vector<std::string> args = c.args;
    args.push_back("a.cgm");
    const ExportCommand command = parseExportArguments(args, &options, &error);
    EXPECT_EQ(command == ExportCommand::kRun, c.good) << c.args[0] << " " << error;
    if (c.good) {
      EXPECT_EQ(options.modern.width, c.width) << c.args[0];
      EXPECT_EQ(options.modern.height, c.height) << c.args[0];
      EXPECT_EQ(options.dpi, c.dpi) << c.args[0];
    }
  }
}

TEST(ModernScreen, TheResolutionIsWrittenIntoThePng) {
  // pHYs: 300 dpi is 11811 pixels a metre, on both screens; none without --dpi.
  const auto bytes = onePicture([](Metafile& m) { m.lineColour(1).polyline({{10, 10}, {600, 400}}); });
  const auto resolution = [&](const std::vector<std::string>& extra) -> long {
    const std::vector<std::uint8_t> png = exportFiles(bytes, extra, kModernFrameBudget, 1)[0].second;
    for (std::size_t i = 8; i + 12 <= png.size();) {
      const std::size_t length = (std::size_t{png[i]} << 24) | (std::size_t{png[i + 1]} << 16) |
                                 (std::size_t{png[i + 2]} << 8) | png[i + 3];
      if (std::string(png.begin() + static_cast<long>(i) + 4, png.begin() + static_cast<long>(i) + 8) == "pHYs") {
        const std::uint8_t* d = png.data() + i + 8;
        const long x = (long{d[0]} << 24) | (long{d[1]} << 16) | (long{d[2]} << 8) | d[3];
        const long y = (long{d[4]} << 24) | (long{d[5]} << 16) | (long{d[6]} << 8) | d[7];
        EXPECT_EQ(x, y);
        EXPECT_EQ(d[8], 1);  // per metre
        return x;
      }
      i += length + 12;
    }
    return 0;
  };
  EXPECT_EQ(resolution({"--dpi", "300"}), 11811);
  EXPECT_EQ(resolution({"--dpi", "300", "--colour", "true"}), 11811);
  EXPECT_EQ(resolution({"--dpi", "300", "--colour", "true", "--background", "transparent"}), 11811);
  EXPECT_EQ(resolution({"--size", "a5", "--dpi", "50", "--smooth"}), 1969);
  EXPECT_EQ(resolution({}), 0);
  EXPECT_EQ(resolution({"--colour", "true"}), 0);
}

TEST(ScreenMetrics, TheDefaultScreenKeepsItsFixedValues) {
  const ScreenMetrics profile = kProfileScreen;
  EXPECT_FALSE(profile.mappedWidths);
  EXPECT_EQ(profile.scale, kScaleOne);
  EXPECT_EQ(lineThickness(profile, 1), 1);
  EXPECT_EQ(lineThickness(profile, 2), 3);
  EXPECT_EQ(lineThickness(profile, 40), 3);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(dashBitAt(profile, 0, k), k % 16);

  const ScreenMetrics big = modernScreenMetrics(1920, 1440, true);
  EXPECT_EQ(big.scale, 3 * kScaleOne);
  EXPECT_EQ(lineThickness(big, 0), 1);
  EXPECT_EQ(lineThickness(big, 7), 7);
  EXPECT_EQ(big.thinWidth, 3);
  EXPECT_EQ(big.thickWidth, 9);
  EXPECT_EQ(dashBitAt(big, 0, 2), 0);
  EXPECT_EQ(dashBitAt(big, 0, 3), 1);
  // A wide screen grows by its height's share.
  EXPECT_EQ(modernScreenMetrics(3200, 480, false).scale, kScaleOne);
}

}  // namespace
}  // namespace zant
