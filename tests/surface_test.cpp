// What the interpreter hands the drawing surface: shapes, not spans. A
// viewer draws a picture onto a surface that records its calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cgm/dispatcher.h"
#include "cgm_writer.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "support/temp_files.h"
#include "surface/recording_surface.h"

namespace zant {
namespace {

using cgmw::Metafile;
using Kind = SurfaceCall::Kind;

// The headless console with a recording surface to draw on.
class RecordingDevice : public HeadlessDevice {
 public:
  RecordingDevice() : HeadlessDevice(HeadlessOptions{}) {}
  Surface& surface() override { return recorder; }
  RecordingSurface recorder;
};

// Picture 1 of the file the writer makes, drawn onto the recording surface.
class Recorded {
 public:
  explicit Recorded(const std::function<void(Metafile&)>& body) : viewer_(device_, console_) {
    Metafile m;
    m.beginMetafile("SURFACE");
    m.metafileVersion(1);
    m.beginPicture("P1");
    m.vdcExtent(0, 0, 639, 479);
    m.beginPictureBody();
    body(m);
    m.endPicture();
    m.endMetafile();
    const std::string path = dir_.write("t.cgm", m.bytes());
    HostEnvironment host;
    host.programPath = dir_.file("bin/zant-export");
    open_ = openPictureFile(viewer_, host, {}, path) == PictureFile::kOpen;
    if (open_) {
      device_.recorder.forget();
      drawPicture(viewer_.interpreter, 1);
    }
  }
  ~Recorded() {
    if (open_) closePictureFile(viewer_);
  }
  bool open() const { return open_; }
  const RecordingSurface& surface() const { return device_.recorder; }

 private:
  testing::TempDir dir_;
  StringConsole console_;
  RecordingDevice device_;
  Viewer viewer_;
  bool open_ = false;
};

// The whole pixel of a surface point, x then y.
std::pair<std::int64_t, std::int64_t> pixelOf(const SurfacePoint& p) { return {wholePixel(p.x), wholePixel(p.y)}; }

TEST(Surface, APolygonSetIsOneFillOfItsRings) {
  // Two squares, the second inside the first (a hole), then a third apart.
  Recorded r([](Metafile& m) {
    m.interiorStyle(1);
    m.fillColour(2);
    m.polygonSet({{100, 100, 1}, {300, 100, 1}, {300, 300, 1}, {100, 300, 3},
                  {150, 150, 1}, {250, 150, 1}, {250, 250, 1}, {150, 250, 3},
                  {400, 100, 1}, {500, 100, 1}, {450, 200, 3}});
  });
  ASSERT_TRUE(r.open());
  const std::vector<SurfaceCall> fills = r.surface().callsOf(Kind::kFill);
  ASSERT_EQ(fills.size(), 1u);
  const SurfaceCall& fill = fills[0];
  EXPECT_EQ(fill.counts, (std::vector<std::int32_t>{4, 4, 3}));
  EXPECT_EQ(fill.rule, FillRule::kEvenOdd);
  EXPECT_EQ(fill.paint, Paint::Kind::kSolid);
  EXPECT_FALSE(fill.edged);
  ASSERT_EQ(fill.points.size(), 11u);
  // Whole pixels, y down the screen: VDC y 100 is row 379.
  EXPECT_EQ(pixelOf(fill.points[0]), std::make_pair(std::int64_t{100}, std::int64_t{379}));
  EXPECT_EQ(pixelOf(fill.points[4]), std::make_pair(std::int64_t{150}, std::int64_t{329}));
  EXPECT_EQ(pixelOf(fill.points[10]), std::make_pair(std::int64_t{450}, std::int64_t{279}));
  for (const SurfacePoint& p : fill.points) {
    EXPECT_EQ(p.x % kSubpixel, 0);
    EXPECT_EQ(p.y % kSubpixel, 0);
  }
}

TEST(Surface, EachPrimitiveFamilyReachesTheSurfaceAsItsShape) {
  struct Case {
    const char* name;
    std::function<void(Metafile&)> body;
    Kind kind;
    std::size_t points;
  };
  const std::vector<Case> cases = {
      {"polyline", [](Metafile& m) { m.polyline({{10, 10}, {100, 10}, {100, 100}}); }, Kind::kStroke, 3},
      {"polygon", [](Metafile& m) {
         m.interiorStyle(1);
         m.polygon({{10, 10}, {100, 10}, {100, 100}});
       }, Kind::kFill, 3},
      {"polymarker", [](Metafile& m) { m.polymarker({{10, 10}, {50, 50}, {90, 90}}); }, Kind::kMarkers, 3},
      {"cell array", [](Metafile& m) {
         m.cellArray({10, 10}, {110, 60}, {110, 10}, 2, 2, 8, 1, {1, 2, 3, 4});
       }, Kind::kCells, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded r(c.body);
    ASSERT_TRUE(r.open());
    // (A path of one point only lifts the pen.)
    std::vector<SurfaceCall> calls;
    for (const SurfaceCall& call : r.surface().callsOf(c.kind)) {
      if (call.points.size() > 1) calls.push_back(call);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].points.size(), c.points);
  }
}

// Each application structure is an object around what it draws, nested as
// the file nests them; one the picture's end cuts short is ended there.
TEST(Surface, ApplicationStructuresAreObjectsAroundTheirDrawing) {
  const auto begin = [](const char* id, const char* type) {
    return cgmw::Element(kBeginApplicationStructure).string(id).string(type).int16(0);
  };
  Recorded r([&](Metafile& m) {
    m.add(begin("outer", "layer")).add(cgmw::Element(kBeginApplicationStructureBody));
    m.add(begin("inner", "grobject")).add(cgmw::Element(kBeginApplicationStructureBody));
    m.interiorStyle(1);
    m.rectangle({10, 10}, {50, 50});
    m.add(cgmw::Element(kEndApplicationStructure));
    m.add(begin("cut", "grobject")).add(cgmw::Element(kBeginApplicationStructureBody));
    m.polyline({{10, 10}, {100, 10}});
  });
  ASSERT_TRUE(r.open());
  std::vector<std::string> seen;
  for (const SurfaceCall& c : r.surface().calls()) {
    switch (c.kind) {
      case Kind::kBeginObject: seen.push_back("begin " + c.text + " " + c.type); break;
      case Kind::kEndObject: seen.push_back("end"); break;
      case Kind::kFill: seen.push_back("fill"); break;
      case Kind::kStroke: seen.push_back("stroke"); break;
      default: break;
    }
    // A shape drawn in several calls counts once.
    if (seen.size() > 1 && seen.back() == seen[seen.size() - 2] && seen.back() != "end") seen.pop_back();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"begin outer layer", "begin inner grobject", "fill", "end",
                                            "begin cut grobject", "stroke", "end", "end"}));
}


TEST(Surface, TextKeepsItsCharactersWithItsStrokes) {
  Recorded r([](Metafile& m) { m.text({100, 100}, "Hi!"); });
  ASSERT_TRUE(r.open());
  const std::vector<SurfaceCall> runs = r.surface().callsOf(Kind::kText);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "Hi!");
  EXPECT_FALSE(runs[0].counts.empty());
  EXPECT_EQ(runs[0].stroke.cap, kCapRound);
  // No path of its own: the strokes are the run's.
  EXPECT_TRUE(r.surface().callsOf(Kind::kStroke).empty());
}

}  // namespace
}  // namespace zant
