// Point lists longer than the point buffer (16000 points): every point is
// drawn, on both screens. A polyline goes on across the buffer's loads as
// the same chain, closed shapes are gathered whole up to their bound, and
// the curves whose control points come in loads go on likewise.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm/point_lists.h"
#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "raster/raster_device.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Point;
using cgmw::PolygonSetPoint;
using cgmw::Real;
using cgmw::Rgb;
using testing::ViewerRun;

constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kBlack{0, 0, 0};

// VDC are screen pixels, y up: VDC (x, y) is pixel (x, 479 - y).
std::vector<std::uint8_t> onePicture(const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0).edgeWidthSpecificationMode(0);
  m.beginPictureBody();
  m.colourTable(2, {Rgb{255, 0, 0}});
  m.lineColour(2).fillColour(2).edgeColour(2).markerColour(2);
  body(m);
  m.endPicture().endMetafile();
  return m.bytes();
}

std::unique_ptr<ViewerRun> runOn(const std::vector<std::uint8_t>& bytes) {
  auto r = std::make_unique<ViewerRun>();
  r->dir().write("t.cgm", bytes);
  EXPECT_EQ(r->run({"t.cgm"}), 0);
  return r;
}

Rgb6 shownAt(ViewerRun& r, int x, int vdcY) { return r.device().shownPixel(x, 479 - vdcY); }

// The 640 x 480 screen's pixels, row by row.
std::vector<Rgb6> screenOf(ViewerRun& r) {
  std::vector<Rgb6> pixels;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) pixels.push_back(r.device().shownPixel(x, y));
  }
  return pixels;
}

// Exports the bytes with the options and reads the first picture back.
testing::Picture exportWith(const std::vector<std::uint8_t>& bytes, std::vector<std::string> args,
                            std::string* errors = nullptr) {
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", bytes);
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
  if (errors != nullptr) {
    std::rewind(err);
    char line[512];
    while (std::fgets(line, sizeof line, err) != nullptr) errors->append(line);
  }
  std::fclose(out);
  std::fclose(err);
  return testing::readPicture(dir.file("out/t-001.png"));
}

// A zigzag of long strokes between y 100 and y 300, going over the same
// strokes again and again: `points` distinct points, each given `copies`
// times. A point given again adds nothing to a line, so the zigzag of twice
// 12000 points (past the point buffer) must draw what the 12000 draw whole.
std::vector<Point> zigzag(int points, int copies) {
  std::vector<Point> list;
  for (int i = 0; i < points; ++i) {
    const Point p{20 + (i * 37) % 600, i % 2 == 0 ? 100 : 300 + i / 1000};
    for (int k = 0; k < copies; ++k) list.push_back(p);
  }
  return list;
}

TEST(LongPointLists, APolylineGoesOnAsOneChain) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> style;
  };
  const Case cases[] = {
      {"solid", [](Metafile&) {}},
      {"dashed", [](Metafile& m) { m.lineType(2); }},
      {"dashed, opaque", [](Metafile& m) { m.lineType(4).transparency(0).auxiliaryColour(1); }},
      {"dash-dot, thick", [](Metafile& m) { m.lineType(4).lineWidthVdc(3); }},
      {"a defined line type",
       [](Metafile& m) {
         m.add(cgmw::Element(kLineAndEdgeTypeDefinition).int16(-1).int16(40).int16(3).int16(1));
         m.lineType(-1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto picture = [&](int copies) {
      return onePicture([&](Metafile& m) {
        c.style(m);
        m.polyline(zigzag(12000, copies));
      });
    };
    auto whole = runOn(picture(1));
    auto parts = runOn(picture(2));
    EXPECT_TRUE(screenOf(*whole) == screenOf(*parts));
    // And on a modern screen, a wide line with round joins.
    const auto wide = [&](int copies) {
      return onePicture([&](Metafile& m) {
        c.style(m);
        m.add(cgmw::Element(kLineJoin).int16(3)).lineWidthVdc(9);
        m.polyline(zigzag(12000, copies));
      });
    };
    const std::vector<std::string> modern = {"--size", "1280x960", "--colour", "true"};
    const testing::Picture a = exportWith(wide(1), modern);
    const testing::Picture b = exportWith(wide(2), modern);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_TRUE(a.rgb == b.rgb);
  }
}

TEST(LongPointLists, EveryPointOfEveryListIsDrawn) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> body;
    int x, vdcY;  // a pixel only a point past the first 16000 draws
  };
  std::vector<Point> far(16000, Point{50, 50});
  const auto plus = [&](std::vector<Point> tail) {
    std::vector<Point> list = far;
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
  };
  std::vector<Case> cases;
  cases.push_back({"markers", [&](Metafile& m) { m.markerSizeVdc(9).polymarker(plus({{400, 400}})); },
                   403, 400});
  cases.push_back({"disjoint lines in whole pairs",
                   [&](Metafile& m) { m.disjointPolyline(plus({{400, 400}, {500, 400}, {600, 100}})); }, 450,
                   400});
  cases.push_back({"a polygon of 50000 points, closed back to its first point",
                   [&](Metafile& m) {
                     // The square (100, 300), (100, 100), (300, 100), (300, 300).
                     std::vector<Point> list = {{100, 300}};
                     while (list.size() < 49998) list.push_back({100, 100});
                     list.push_back({300, 100});
                     list.push_back({300, 300});
                     m.interiorStyle(cgmw::interior::kSolid).polygon(list);
                   },
                   200, 250});
  cases.push_back({"a hollow polygon set",
                   [&](Metafile& m) {
                     std::vector<PolygonSetPoint> list(12000, PolygonSetPoint{100, 100, 1});
                     list.push_back({400, 100, 1});
                     list.push_back({400, 300, 3});
                     m.interiorStyle(cgmw::interior::kHollow).polygonSet(list);
                   },
                   400, 200});
  cases.push_back({"a continuous polybezier",
                   [&](Metafile& m) {
                     // The last curve, a straight one, begins at the last
                     // point of the first load.
                     std::vector<Point> list(16000, Point{300, 300});
                     for (const Point p : {Point{333, 300}, Point{366, 300}, Point{400, 300}}) list.push_back(p);
                     m.polybezier(2, list);
                   },
                   350, 300});
  cases.push_back({"separate Bezier curves",
                   [&](Metafile& m) {
                     std::vector<Point> list(16000, Point{50, 50});
                     for (const Point p : {Point{300, 300}, Point{300, 300}, Point{400, 300}, Point{400, 300}}) {
                       list.push_back(p);
                     }
                     m.polybezier(1, list);
                   },
                   350, 300});
  cases.push_back({"a B-spline of 20000 control points",
                   [&](Metafile& m) {
                     // Order 2: the polyline through its control points.
                     std::vector<Point> list(19998, Point{50, 50});
                     list.push_back({300, 300});
                     list.push_back({400, 300});
                     std::vector<Real> knots;
                     for (int i = 0; i < 20002; ++i) knots.push_back(Real(static_cast<std::int16_t>(i)));
                     m.nonUniformBSpline(2, list, knots, Real(1), Real(20000));
                   },
                   350, 300});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = runOn(onePicture(c.body));
    EXPECT_EQ(shownAt(*r, c.x, c.vdcY), kRed);
  }
}

TEST(LongPointLists, AFilledSetPastNineThousandPointsIsFilledOnAModernScreen) {
  // The 640-wide screen keeps its rule (a filled set of more than 9000
  // points draws nothing); a modern one fills it.
  std::vector<PolygonSetPoint> list = {{100, 100, 1}, {300, 100, 1}, {300, 300, 1}, {100, 300, 3}};
  while (list.size() < 12000) list.push_back({100, 100, 1});
  const auto bytes = onePicture([&](Metafile& m) { m.interiorStyle(cgmw::interior::kSolid).polygonSet(list); });
  auto r = runOn(bytes);
  EXPECT_EQ(shownAt(*r, 200, 200), kBlack);
  const testing::Picture modern = exportWith(bytes, {"--size", "640x480", "--colour", "true"});
  ASSERT_TRUE(modern.ok);
  const std::uint8_t* c = modern.at(200, 479 - 200);
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{255, 0, 0}));
}

TEST(LongPointLists, AClosedShapePastItsBoundDrawsWhatFitsWithOneWarning) {
  // Two polygons of more than a million points: each drawn up to its bound
  // (the points past it would draw the square at the top), one warning
  // for the file.
  std::vector<Point> list;
  for (int i = 0; i < kLongPointListMax; ++i) list.push_back(i % 3 == 0 ? Point{100, 100} : Point{200, 100 + i % 2});
  list.push_back({500, 400});
  list.push_back({600, 450});
  const auto bytes = onePicture([&](Metafile& m) {
    m.interiorStyle(cgmw::interior::kSolid);
    m.polygon(list).polygon(list);
    m.polyline({{0, 10}, {639, 10}});  // the element after them is read in step
  });
  auto r = runOn(bytes);
  EXPECT_EQ(shownAt(*r, 550, 420), kBlack);
  EXPECT_EQ(shownAt(*r, 320, 10), kRed);
  const std::string warning = " t.cgm: warning: a polygon or polygon set has more than 1000000 points; only "
                              "its first 1000000 are drawn\n";
  EXPECT_EQ(r->errorOutput(), "\n" + warning);
  std::string errors;
  ASSERT_TRUE(exportWith(bytes, {}, &errors).ok);  // not a failure of the export
  EXPECT_NE(errors.find("zant-export: "), std::string::npos);
  EXPECT_NE(errors.find(": warning: a polygon or polygon set has more than 1000000 points"), std::string::npos);
  EXPECT_EQ(errors.find("warning", errors.find("warning") + 1), std::string::npos);
}

}  // namespace
}  // namespace zant
