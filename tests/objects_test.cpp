// The objects of a drawn picture: what each application structure drew,
// which object a point picks, what a fragment names and shows, the
// highlight's outline on the raster, and the objects' JSON.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm/dispatcher.h"
#include "cgm_writer.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "objects/fragments.h"
#include "objects/highlight.h"
#include "objects/object_collector.h"
#include "objects/object_json.h"
#include "objects/picture_objects.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "support/temp_files.h"
#include "surface/recording_surface.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Sdr;

// The headless device drawing through an object collector.
class CollectingDevice : public HeadlessDevice {
 public:
  // The base is built first, and the qualified HeadlessDevice::surface() fetches its own raster
  // for the collector to wrap. An unqualified call here would reach the override below and hand
  // the collector a reference to itself before it is built.
  explicit CollectingDevice(const HeadlessOptions& options = {})
      : HeadlessDevice(options), collector(HeadlessDevice::surface()) {}
  // A viewer built on this device draws into the collector, while pixel() still belongs to the
  // headless base. So a test can ask both for the objects and for the raster of one drawing.
  Surface& surface() override { return collector; }
  ObjectCollector collector;
};

// A file of pictures, each with a VDC extent that is the 640 x 480 screen
// (VDC (x, y) is pixel (x, 479 - y)), a red solid fill and `body`.
std::vector<std::uint8_t> fileOf(const std::vector<std::function<void(Metafile&)>>& pictures,
                                 const std::function<void(Metafile&)>& descriptor = {}) {
  // The order of the calls below is the order of the elements in the file: the descriptor's
  // additions must come after the version and before the first picture, and each body runs once
  // the extent, colour and fill are set.
  Metafile m;
  m.beginMetafile("OBJECTS");
  m.metafileVersion(4);
  // Calling an empty std::function throws, so the default descriptor has to be tested for first.
  if (descriptor) descriptor(m);
  int n = 0;
  for (const auto& body : pictures) {
    // Pictures are called "picture 1", "picture 2" and so on. DrawnFile::pictureId() builds the
    // same strings, so the two must change together.
    m.beginPicture("picture " + std::to_string(++n));
    m.vdcExtent(0, 0, 639, 479);
    m.beginPictureBody();
    // Index 2 is made red and chosen as the fill, so a rectangle or polygon in a body is a filled
    // area without further attributes.
    m.colourTable(2, {cgmw::Rgb{255, 0, 0}});
    m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
    body(m);
    m.endPicture();
  }
  m.endMetafile();
  return m.bytes();
}

// Picture `number` of a file drawn through the collector, and its objects.
class Drawn {
 public:
  // Opens the file, draws the one picture and gathers its objects, all in the constructor. If the
  // file does not open, the objects stay empty and open() is false, which is why the tests assert
  // open() before they look at anything.
  explicit Drawn(const std::vector<std::uint8_t>& bytes, int number = 1, const HeadlessOptions& options = {})
      : device_(options), viewer_(device_, console_) {
    const std::string path = dir_.write("t.cgm", bytes);
    HostEnvironment host;
    host.programPath = dir_.file("bin/zant-export");
    open_ = openPictureFile(viewer_, host, {}, path) == PictureFile::kOpen;
    if (!open_) return;
    drawPicture(viewer_.interpreter, number);
    // Must come after drawPicture(): the structures, the collector's shapes and the picture's
    // frame are all taken as the drawing left them.
    objects_ = pictureObjectsOf(viewer_.interpreter.structures.picture, device_.collector,
                                pictureFrameOf(viewer_.interpreter));
  }
  ~Drawn() {
    // Only a file that was opened is closed. The destructor's body runs before the members go, so
    // the viewer, its device and the temporary directory are all still there.
    if (open_) closePictureFile(viewer_);
  }
  bool open() const { return open_; }
  const PictureObjects& objects() const { return objects_; }
  CollectingDevice& device() { return device_; }
  // The place of the object `id`; -1 none.
  std::int32_t indexOf(const std::string& id) const {
    // A linear search by the decoded identifier. Where two objects share an id, the first in the
    // list is returned.
    for (std::size_t i = 0; i < objects_.objects.size(); ++i) {
      if (objects_.objects[i].structure.id == id) return static_cast<std::int32_t>(i);
    }
    return -1;
  }
  // What a point picks, in VDC (y up), as an id; "" for nothing.
  std::string pickedAt(int x, int vdcY) const {
    // The picker is given pixels with y down, so y is turned over: VDC (150, 150) becomes pixel
    // (150, 329). An object with an empty id would look the same as no object here, so the
    // pictures that are picked from give every object an id.
    const std::int32_t i = pickObject(objects_, x, 479 - vdcY);
    return i < 0 ? std::string() : objects_.objects[static_cast<std::size_t>(i)].structure.id;
  }

 private:
  // The order of these members matters. The viewer is built from the device and the console, so
  // both must be declared before it; destruction runs the other way, so the viewer goes before
  // them and the temporary directory goes last.
  testing::TempDir dir_;
  StringConsole console_;
  CollectingDevice device_;
  Viewer viewer_;
  PictureObjects objects_;
  bool open_ = false;
};

// The attribute's three strings are the URI, the title and the behaviour, in that order; the last
// two are left empty. Returning the metafile lets calls be chained.
Metafile& link(Metafile& m, std::string_view uri) {
  return m.applicationStructureAttribute("linkuri", Sdr().strings({uri, "", ""}));
}

// Drawn by number, a picture's objects are all the surface sees: those of
// the pictures read past on the way (one left open among them) are not.
TEST(PictureObjects, PicturesReadPastBeginNoObjects) {
  // Hands out a recorder in place of the raster, so the test sees the bare sequence of surface
  // calls and no pixels are involved.
  class RecordingDevice : public HeadlessDevice {
   public:
    RecordingDevice() : HeadlessDevice(HeadlessOptions{}) {}
    Surface& surface() override { return recorder; }
    RecordingSurface recorder;
  };
  testing::TempDir dir;
  const std::string path = dir.write("t.cgm", fileOf({[](Metafile& m) {
                                                         m.beginApplicationStructure("first", "grobject");
                                                         // Two structures are begun and one is ended, so one
                                                         // is still open when the first picture ends.
                                                         m.beginApplicationStructure("left open", "grobject");
                                                         m.endApplicationStructure();
                                                       },
                                                       [](Metafile& m) {
                                                         m.beginApplicationStructure("second", "grobject");
                                                         m.rectangle({10, 10}, {20, 20}).endApplicationStructure();
                                                       }}));
  RecordingDevice device;
  StringConsole console;
  Viewer viewer(device, console);
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");
  ASSERT_EQ(openPictureFile(viewer, host, {}, path), PictureFile::kOpen);
  // Drops whatever opening the file recorded, so that the calls looked at below come from
  // drawPicture() alone.
  device.recorder.forget();
  // Asking for picture 2 straight away makes the interpreter read past picture 1 and its
  // unfinished structure.
  drawPicture(viewer.interpreter, 2);
  std::vector<std::string> seen;
  for (const SurfaceCall& c : device.recorder.calls()) {
    if (c.kind == SurfaceCall::Kind::kBeginObject) seen.push_back("begin " + c.text);
    if (c.kind == SurfaceCall::Kind::kEndObject) seen.push_back("end");
  }
  // The whole list is compared, so a begin from the first picture would fail the test, and so
  // would a stray end that closes its open structure.
  EXPECT_EQ(seen, (std::vector<std::string>{"begin second", "end"}));
  // There is no Drawn here to close the file, so the test does it while the viewer and device are
  // still alive.
  closePictureFile(viewer);
}

// A structure begun after the last picture and never ended is ended when
// the file is over, so that a surface's objects pair up.
TEST(PictureObjects, AStructureLeftOpenAtTheFilesEndIsEnded) {
  class RecordingDevice : public HeadlessDevice {
   public:
    RecordingDevice() : HeadlessDevice(HeadlessOptions{}) {}
    Surface& surface() override { return recorder; }
    RecordingSurface recorder;
  };
  Metafile m;
  m.beginMetafile("OBJECTS").metafileVersion(4);
  // The file's one picture is empty, so a begin or end counted below can come only from the
  // structure that follows it.
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody().endPicture();
  m.beginApplicationStructure("after", "grobject");
  m.endMetafile();
  testing::TempDir dir;
  const std::string path = dir.write("t.cgm", m.bytes());
  RecordingDevice device;
  StringConsole console;
  Viewer viewer(device, console);
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");
  ASSERT_EQ(openPictureFile(viewer, host, {}, path), PictureFile::kOpen);
  // Goes on until there is no picture left. The structure lies beyond the last picture, so
  // stopping after the first would leave it unread.
  while (drawNextPicture(viewer.interpreter).outcome != PictureOutcome::kNone) {
  }
  // One begin and one end are wanted: no end would leave the surface's objects unpaired, and a
  // second would close something that was not begun.
  EXPECT_EQ(device.recorder.callsOf(SurfaceCall::Kind::kBeginObject).size(), 1u);
  EXPECT_EQ(device.recorder.callsOf(SurfaceCall::Kind::kEndObject).size(), 1u);
  closePictureFile(viewer);
}

// --- what the objects drew ------------------------------------------------------------

TEST(PictureObjects, EachObjectKeepsWhatItDrewAndItsExtentHoldsItsChildren) {
  // Objects are listed in the order in which they begin, children included: outer is 0, line is 1,
  // marks is 2 and empty is 3. The indexes below rest on this.
  Drawn d(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("outer", "grobject").beginApplicationStructureBody();
    m.rectangle({100, 100}, {200, 200});
    m.beginApplicationStructure("line", "grobject").beginApplicationStructureBody();
    m.polyline({{300, 50}, {400, 50}});
    m.endApplicationStructure();
    m.endApplicationStructure();
    m.beginApplicationStructure("marks", "grobject").beginApplicationStructureBody();
    m.polymarker({{500, 400}});
    m.endApplicationStructure();
    m.beginApplicationStructure("empty", "grobject").endApplicationStructure();
  }}));
  ASSERT_TRUE(d.open());
  const PictureObjects& p = d.objects();
  ASSERT_EQ(p.objects.size(), 4u);
  const PictureObject& outer = p.objects[0];
  // Exactly one shape: the child's line belongs to the child and is not repeated in the parent's
  // shapes.
  ASSERT_EQ(outer.shapes.size(), 1u);
  EXPECT_EQ(outer.shapes[0].kind, ObjectShape::Kind::kFill);
  // Children are held as places in the same flat list, so 1 is the line.
  EXPECT_EQ(outer.children, (std::vector<std::int32_t>{1}));
  const PictureObject& line = p.objects[1];
  // Checked with an ASSERT because the next line reads the first element. The number of shapes a
  // line is kept as is left open.
  ASSERT_FALSE(line.shapes.empty());
  EXPECT_EQ(line.shapes[0].kind, ObjectShape::Kind::kStroke);
  EXPECT_EQ(p.objects[2].shapes.size(), 1u);  // the marker's box
  // A structure that draws nothing is still an object. Its extent is marked empty, and
  // extentInVdc() then returns false, as the last check shows.
  EXPECT_TRUE(p.objects[3].extent.empty);
  // The outer object's extent in VDC reaches over its child's line.
  VdcBox box;
  // The rectangle spans 100 to 200 both ways and the child's line runs from (300, 50) to (400,
  // 50). Together they give 100, 50, 400, 200. The line widens the box to the right and downwards;
  // the rectangle alone sets its top.
  ASSERT_TRUE(extentInVdc(p, 0, &box));
  // One unit of slack allows for the rounding between VDC and pixels.
  EXPECT_NEAR(box.x1, 100, 1);
  EXPECT_NEAR(box.y1, 50, 1);
  EXPECT_NEAR(box.x2, 400, 1);
  EXPECT_NEAR(box.y2, 200, 1);
  EXPECT_FALSE(extentInVdc(p, 3, &box));
}

// Text in an outline font on a modern screen is kept as its box, as
// stroked text is, not as its glyphs' outlines.
TEST(PictureObjects, OutlineTextIsKeptAsItsBox) {
  // At 640 x 480 a VDC unit is still one pixel on this screen, so the box can be checked against
  // the numbers in the file.
  HeadlessOptions modern;
  modern.modern.width = 640;
  modern.modern.height = 480;
  modern.modern.trueColour = true;
  Drawn d(fileOf({[](Metafile& m) {
            m.beginApplicationStructure("label", "grobject").beginApplicationStructureBody();
            m.characterHeight(30).text({100, 200}, "Outline");
            m.endApplicationStructure();
          }},
          [](Metafile& m) { m.fontList({"Helvetica"}); }),
          1, modern);
  ASSERT_TRUE(d.open());
  const PictureObjects& p = d.objects();
  ASSERT_EQ(p.objects.size(), 1u);
  // Seven letters give one shape; text kept glyph by glyph would give more. The four points
  // checked next are the corners of the box.
  ASSERT_EQ(p.objects[0].shapes.size(), 1u);
  EXPECT_EQ(p.objects[0].shapes[0].points.size(), 4u);
  VdcBox box;
  ASSERT_TRUE(extentInVdc(p, 0, &box));
  EXPECT_NEAR(box.x1, 100, 4);
  EXPECT_NEAR(box.y1, 200, 2);  // on the baseline: "Outline" has no descender
  // The baseline at 200 plus the character height of 30 gives 230, with some slack for the font's
  // own capital height.
  EXPECT_NEAR(box.y2, 230, 3);
}

// A setting is taken from the nearest object around that has one, the object itself included. The
// layer's "off" reaches "inherits", while "own" replaces it with "on", and "inside hidden" then
// takes both its invisibility and its interactivity from "own".
TEST(PictureObjects, VisibilityInteractivityAndLayerComeFromTheObjectsAround) {
  Drawn d(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("L", "layer");
    m.applicationStructureAttribute("layername", Sdr().strings({"Callouts"}));
    m.applicationStructureAttribute("interactivity", Sdr().strings({"off"}));
    m.beginApplicationStructureBody();
    m.beginApplicationStructure("inherits", "grobject").endApplicationStructure();
    m.beginApplicationStructure("own", "grobject");
    m.applicationStructureAttribute("interactivity", Sdr().strings({"on"}));
    // Visibility is written here as an enumerated 0, while the picking file writes it as the
    // string "off". Both have to be read as hidden.
    m.applicationStructureAttribute("visibility", Sdr().enumerated({0}));
    m.beginApplicationStructureBody();
    m.beginApplicationStructure("inside hidden", "grobject").endApplicationStructure();
    m.endApplicationStructure();
    m.endApplicationStructure();
    // Begun after the layer has ended, so it shows the defaults: visible, interactive and in no
    // layer.
    m.beginApplicationStructure("outside", "grobject").endApplicationStructure();
  }}));
  ASSERT_TRUE(d.open());
  struct Case {
    const char* id;
    bool visible;
    bool interactive;
    const char* layer;
  };
  const Case cases[] = {
      {"L", true, false, "Callouts"},
      {"inherits", true, false, "Callouts"},
      {"own", false, true, "Callouts"},
      {"inside hidden", false, true, "Callouts"},
      {"outside", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::int32_t i = d.indexOf(c.id);
    // A missing id gives -1, which the cast below would turn into a huge index, so the test has to
    // stop here.
    ASSERT_GE(i, 0);
    const PictureObject& o = d.objects().objects[static_cast<std::size_t>(i)];
    EXPECT_EQ(o.visible, c.visible);
    EXPECT_EQ(o.interactive, c.interactive);
    EXPECT_EQ(o.layer, c.layer);
  }
}

// Identifiers and strings in UTF-16 (by the character set, or by a byte
// order mark in either byte order), UTF-8 by its mark, and ISO 8859-1.
TEST(PictureObjects, StringsAndIdsAreReadInEveryEncoding) {
  // The byte strings are std::string because UTF-16 text holds zero bytes. The cases give an
  // explicit length for these, since a plain literal would be cut at its first zero.
  struct Case {
    const char* label;
    bool utf16Set;  // the character set list's first entry is UTF-16
    std::string id;
    std::string name;
    std::string wantId;
    std::string wantName;
  };
  // The character U+4E2D is the bytes 4E 2D in big-endian UTF-16, 2D 4E in little-endian and E4 B8
  // AD in UTF-8, so every encoding of it must arrive as the same three bytes. In the little-endian
  // name the literal is split after \xFE because the letter a is a hexadecimal digit and would be
  // taken into the escape.
  const Case cases[] = {
      {"Latin-1", false, "caf\xE9", "\xE9t\xE9", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"UTF-16 by the character set", true, std::string("\x4E\x2D", 2), std::string("\0a\0b", 4), "\xE4\xB8\xAD",
       "ab"},
      {"UTF-16 with its mark", false, std::string("\xFE\xFF\x4E\x2D", 4), std::string("\xFE\xFF\0a\0\xE9", 6),
       "\xE4\xB8\xAD", "a\xC3\xA9"},
      {"UTF-16 with its mark, in a UTF-16 set", true, std::string("\xFE\xFF\x4E\x2D", 4),
       std::string("\xFE\xFF\0a", 4), "\xE4\xB8\xAD", "a"},
      {"UTF-16 little-endian by its mark", false, std::string("\xFF\xFE\x2D\x4E", 4),
       std::string("\xFF\xFE" "a\0", 4), "\xE4\xB8\xAD", "a"},
      {"UTF-8 by its mark", false, "\xEF\xBB\xBF\xE4\xB8\xAD", "\xEF\xBB\xBFk\xC3\xB6", "\xE4\xB8\xAD",
       "k\xC3\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Drawn d(fileOf({[&](Metafile& m) {
                     // With a UTF-16 character set the structure's type and the attribute's name
                     // are encoded too, not just the values. The name attribute must still be
                     // recognised from its eight bytes.
                     m.beginApplicationStructure(c.id, c.utf16Set ? std::string("\0g", 2) : "g");
                     m.applicationStructureAttribute(c.utf16Set ? std::string("\0n\0a\0m\0e", 8) : "name",
                                                     Sdr().strings({c.name}));
                     m.endApplicationStructure();
                   }},
                   [&](Metafile& m) {
                     // This goes into the metafile descriptor, so it is in force before the first
                     // identifier is read. In the cases with a byte order mark and no such list,
                     // the mark alone has to decide.
                     if (c.utf16Set) m.characterSetList({{cgmw::charset_type::kCompleteCode, "%/L"}});
                   }));
    ASSERT_TRUE(d.open());
    ASSERT_EQ(d.objects().objects.size(), 1u);
    EXPECT_EQ(d.objects().objects[0].structure.id, c.wantId);
    EXPECT_EQ(d.objects().objects[0].structure.name, c.wantName);
  }
}

// --- picking ----------------------------------------------------------------------------

// One picture of objects side by side (VDC y up).
std::vector<std::uint8_t> pickingFile() {
  // One picture serves every picking case. The objects lie apart, except that the child lies on
  // its parent, so each test point has one possible answer.
  return fileOf({[](Metafile& m) {
    // A filled square with a link.
    m.beginApplicationStructure("square", "grobject");
    link(m, "a.cgm");
    m.beginApplicationStructureBody().rectangle({100, 100}, {200, 200}).endApplicationStructure();
    // A line with a screentip.
    m.beginApplicationStructure("line", "grobject");
    m.applicationStructureAttribute("screentip", Sdr().strings({"a line"}));
    m.beginApplicationStructureBody().polyline({{300, 300}, {500, 300}}).endApplicationStructure();
    // A wide line.
    m.beginApplicationStructure("wide", "grobject");
    link(m, "w.html");
    // Mode 0 makes line widths absolute, so the 21 on the next line is in VDC units.
    m.beginApplicationStructureBody().lineWidthSpecificationMode(0);
    // A width of 21 reaches 10.5 to either side of y = 400, so a point at 409 is on the line and
    // one at 416 is off it. The width is put back to 0 afterwards so that it does not carry over
    // to later lines.
    m.lineWidthVdc(21).polyline({{300, 400}, {500, 400}}).lineWidthVdc(0);
    m.endApplicationStructure();
    // A region that draws nothing, a region beside what it draws.
    m.beginApplicationStructure("hotspot", "grobject");
    link(m, "h.html");
    // A region starts with its kind: 1 is a rectangle given by two opposite corners.
    m.applicationStructureAttribute("region", Sdr().index({1}).vdc({400, 100, 500, 200}));
    m.beginApplicationStructureBody().endApplicationStructure();
    m.beginApplicationStructure("region first", "grobject");
    link(m, "r.html");
    m.applicationStructureAttribute("region", Sdr().index({1}).vdc({550, 100, 600, 150}));
    // The drawn rectangle lies well above the region, so a pick at (575, 225) shows that an object
    // with a region is picked by that region and not by its shapes.
    m.beginApplicationStructureBody().rectangle({550, 200}, {600, 250}).endApplicationStructure();
    // An ellipse and a polygon region (a triangle).
    m.beginApplicationStructure("ellipse", "grobject");
    link(m, "e.html");
    // Kind 2 is an ellipse: centre (100, 400), then two axis ends, giving half axes of 50 and 30.
    // For the point (140, 405) the sum of squares is 0.64 + 0.03, which is inside; for (145, 428)
    // it is 0.81 + 0.87, which is outside though still within the box.
    m.applicationStructureAttribute("region", Sdr().index({2}).vdc({100, 400, 150, 400, 100, 430}));
    m.endApplicationStructure();
    m.beginApplicationStructure("triangle", "grobject");
    link(m, "t.html");
    // Kind 3 is a polygon. The slanted side runs along x + y = 640, so (210, 390) with a sum of
    // 600 is inside and (255, 435) with 690 is outside.
    m.applicationStructureAttribute("region", Sdr().index({3}).vdc({200, 380, 260, 380, 200, 440}));
    m.endApplicationStructure();
    // Switched off: not picked.
    m.beginApplicationStructure("inert", "grobject");
    link(m, "i.html");
    // This object has both a link and a filled area, so the interactivity is all that keeps it
    // from being picked.
    m.applicationStructureAttribute("interactivity", Sdr().strings({"off"}));
    m.beginApplicationStructureBody().rectangle({20, 20}, {60, 60}).endApplicationStructure();
    m.beginApplicationStructure("hidden", "grobject");
    link(m, "x.html");
    m.applicationStructureAttribute("visibility", Sdr().strings({"off"}));
    m.applicationStructureAttribute("region", Sdr().index({1}).vdc({20, 300, 60, 340}));
    m.endApplicationStructure();
    // Nesting: a linked child inside a linked parent; a plain child inside
    // a linked parent; a plain object.
    m.beginApplicationStructure("parent", "grobject");
    link(m, "p.html");
    m.beginApplicationStructureBody().rectangle({100, 250}, {250, 350});
    m.beginApplicationStructure("child", "grobject");
    link(m, "c.html");
    m.beginApplicationStructureBody().rectangle({120, 270}, {150, 300}).endApplicationStructure();
    m.beginApplicationStructure("plain child", "grobject").beginApplicationStructureBody();
    // Drawn outside the parent's own rectangle, so a pick here must go through the child and then
    // up to the linked parent; it cannot hit the parent's shape directly.
    m.rectangle({400, 230}, {420, 250}).endApplicationStructure();
    m.endApplicationStructure();
    m.beginApplicationStructure("plain", "grobject").beginApplicationStructureBody();
    m.rectangle({20, 150}, {60, 190}).endApplicationStructure();
  }});
}

// On a modern screen of the same size, where a wide line is as wide as
// the file says.
HeadlessOptions modernScreen() {
  HeadlessOptions options;
  // The size matches the file's extent, so the flip of y in pickedAt() holds on this screen as
  // well.
  options.modern = {640, 480, true, false, false};
  return options;
}

TEST(Picking, APointPicksTheInnermostLinkedObjectByRegionThenByItsShapes) {
  Drawn d(pickingFile(), 1, modernScreen());
  ASSERT_TRUE(d.open());
  struct Case {
    const char* label;
    int x;
    int y;
    const char* picked;
  };
  // The two points beside the thin line fix its tolerance between bounds: 2 pixels away still
  // picks it, 6 pixels away does not.
  const Case cases[] = {
      {"inside a fill", 150, 150, "square"},
      {"outside it", 250, 150, ""},
      {"on a line", 400, 300, "line"},
      {"within the tolerance of a line", 400, 302, "line"},
      {"past it", 400, 306, ""},
      {"within a wide line's half width", 400, 409, "wide"},
      {"past its half width", 400, 416, ""},
      {"in a region that draws nothing", 450, 150, "hotspot"},
      {"in a region", 575, 125, "region first"},
      {"on what an object with a region drew, outside the region", 575, 225, ""},
      {"in an ellipse region", 140, 405, "ellipse"},
      {"outside the ellipse, inside its box", 145, 428, ""},
      {"in a polygon region", 210, 390, "triangle"},
      {"outside the polygon, inside its box", 255, 435, ""},
      {"interactivity off", 40, 40, ""},
      {"visibility off", 40, 320, ""},
      {"a linked child inside a linked parent", 135, 285, "child"},
      {"the parent beside its child", 200, 330, "parent"},
      {"a plain child gives its parent", 410, 240, "parent"},
      {"an object with neither link nor screentip", 40, 170, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(d.pickedAt(c.x, c.y), c.picked);
  }
}

// --- fragments ----------------------------------------------------------------------------

TEST(Fragments, EveryFormIsRead) {
  using B = FragmentBehaviour;
  using P = Fragment::PictureBy;
  using O = Fragment::ObjectBy;
  struct Case {
    const char* text;
    P pictureBy;
    std::string picture;  // its id, or its number as digits
    O objectBy;
    std::string object;
    std::vector<B> behaviours;
  };
  // A bare name is an object's id, and two joined by a dot are a picture's id and an object's id.
  // A space after the comma is allowed, percent escapes are decoded to bytes, and $$new_window is
  // accepted without being listed as a behaviour.
  const Case cases[] = {
      {"id(part1)", P::kNone, "", O::kId, "part1", {}},
      {"part1", P::kNone, "", O::kId, "part1", {}},
      {"name(wheel)", P::kNone, "", O::kName, "wheel", {}},
      {"id(part1,highlight)", P::kNone, "", O::kId, "part1", {B::kHighlight}},
      {"name(wheel, highlight_all)", P::kNone, "", O::kName, "wheel", {B::kHighlightAll}},
      {"id(part1,view_context)", P::kNone, "", O::kId, "part1", {B::kViewContext}},
      {"id(part1,zoom)", P::kNone, "", O::kId, "part1", {B::kZoom}},
      {"id(part1,full+newHighlight)", P::kNone, "", O::kId, "part1", {B::kFull, B::kNewHighlight}},
      {"id(part1,zoom+newHighlight)", P::kNone, "", O::kId, "part1", {B::kZoom, B::kNewHighlight}},
      {"id(part1,move+addHighlight)", P::kNone, "", O::kId, "part1", {B::kMove, B::kAddHighlight}},
      {"pictid(p2)", P::kId, "p2", O::kNone, "", {}},
      {"pictseqno(3)", P::kNumber, "3", O::kNone, "", {}},
      {"pictid(p2,$$new_window)", P::kId, "p2", O::kNone, "", {}},
      {"pictid(p2).id(part1,highlight)", P::kId, "p2", O::kId, "part1", {B::kHighlight}},
      {"pictseqno(2).name(wheel)", P::kNumber, "2", O::kName, "wheel", {}},
      {"p2.part1", P::kId, "p2", O::kId, "part1", {}},
      {"id(%E4%B8%AD)", P::kNone, "", O::kId, "\xE4\xB8\xAD", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fragment f;
    std::string error;
    ASSERT_TRUE(parseFragment(c.text, &f, &error)) << error;
    EXPECT_EQ(f.pictureBy, c.pictureBy);
    // The picture's id and number are separate fields, so each is compared only when the fragment
    // names its picture that way.
    if (c.pictureBy == P::kId) {
      EXPECT_EQ(f.pictureId, c.picture);
    }
    if (c.pictureBy == P::kNumber) {
      EXPECT_EQ(std::to_string(f.pictureNumber), c.picture);
    }
    EXPECT_EQ(f.objectBy, c.objectBy);
    EXPECT_EQ(f.object, c.object);
    EXPECT_EQ(f.behaviours, c.behaviours);
  }
}

TEST(Fragments, WhatIsNoFragmentIsRefused) {
  // Each text breaks one rule. Among them, highlight and zoom are both known but may not be
  // joined, picture numbers start at 1, and the bracketed and bare forms may not be mixed around a
  // dot. Anything left over after the last bracket is refused as well.
  for (const char* text : {"", "id()", "id(a", "id(a,blink)", "id(a,highlight+zoom)", "name(a,)",
                           "pictseqno(0)", "pictseqno(x)", "pictid(p)id(a)", "pictid(p).part", "a,b",
                           "pictid(p).id(a)junk"}) {
    SCOPED_TRACE(text);
    Fragment f;
    // The error text may be left out, as here; the return value alone says whether the fragment
    // was read.
    EXPECT_FALSE(parseFragment(text, &f));
  }
}

// Later hashes stay in the fragment, so "#a#b" gives "a#b" with an empty target. Without a hash
// the fragment is empty.
TEST(Fragments, ALinkIsSplitAtItsFirstHash) {
  EXPECT_EQ(splitLink("file.cgm#id(a)").target, "file.cgm");
  EXPECT_EQ(splitLink("file.cgm#id(a)").fragment, "id(a)");
  EXPECT_EQ(splitLink("#a#b").fragment, "a#b");
  EXPECT_EQ(splitLink("page.html").fragment, "");
}

TEST(Fragments, ALinkSaysWhereItLeadsAndHowItOpens) {
  struct Case {
    const char* uri;
    const char* behaviour;
    LinkKind kind;
    const char* target;
    const char* fragment;
    bool newWindow;
  };
  // The kind is found from the target without its query and without regard to case: wheel.CGM and
  // x.cgm?v=2 are both metafiles. An empty target means this file, and _blank and _new_window are
  // the two behaviours here that open a new window.
  const Case cases[] = {
      {"#id(a,zoom)", "", LinkKind::kThisFile, "", "id(a,zoom)", false},
      {"parts/wheel.CGM#name(hub)", "_self", LinkKind::kMetafile, "parts/wheel.CGM", "name(hub)", false},
      {"http://example.org/x.cgm?v=2", "_blank", LinkKind::kMetafile, "http://example.org/x.cgm?v=2", "", true},
      {"https://example.org/", "_blank", LinkKind::kPage, "https://example.org/", "", true},
      {"manual.html#s2", "_replace", LinkKind::kPage, "manual.html", "s2", false},
      {"mailto:someone@example.org", "", LinkKind::kOther, "mailto:someone@example.org", "", false},
      {"drawing.pdf", "_new_window", LinkKind::kOther, "drawing.pdf", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // The three strings are in the same order as in the linkuri attribute: URI, title, behaviour.
    const LinkPlan plan = planLink({c.uri, "", c.behaviour});
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.fragment, c.fragment);
    EXPECT_EQ(plan.newWindow, c.newWindow);
  }
}

// The pictures of a file drawn on demand, for resolving.
class DrawnFile : public FragmentFile {
 public:
  // The number of pictures is taken on trust, so it must equal the number of bodies given to
  // fileOf().
  DrawnFile(const std::vector<std::uint8_t>& bytes, int pictures) : bytes_(bytes), pictures_(pictures) {}
  std::int32_t pictureCount() const override { return pictures_; }
  std::string pictureId(std::int32_t n) const override { return "picture " + std::to_string(n); }
  // Draws the picture anew on each call and keeps only the latest. The pointer returned points
  // into that drawing, so the next call makes it invalid. It is null if the file does not open.
  const PictureObjects* objectsOf(std::int32_t n) override {
    drawn_ = std::make_unique<Drawn>(bytes_, n);
    return drawn_->open() ? &drawn_->objects() : nullptr;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  int pictures_;
  std::unique_ptr<Drawn> drawn_;
};

TEST(Fragments, AFragmentResolvesToAPictureObjectsAndAView) {
  // Draws a square of side 50 with its lower left corner at (x, 100), so an object at x = 200 has
  // the extent 200, 100, 250, 150.
  const auto object = [](Metafile& m, const char* id, const char* name, int x) {
    m.beginApplicationStructure(id, "grobject");
    m.applicationStructureAttribute("name", Sdr().strings({name}));
    m.beginApplicationStructureBody().rectangle({x, 100}, {x + 50, 150}).endApplicationStructure();
  };
  // In the second picture the objects are numbered a 0, b 1, c 2 and with.dot 3. Two of them are
  // called "wheel", so a name can match more than one.
  DrawnFile file(fileOf({[&](Metafile& m) { object(m, "one", "wheel", 100); },
                         [&](Metafile& m) {
                           object(m, "a", "wheel", 100);
                           object(m, "b", "axle", 200);
                           object(m, "c", "wheel", 300);
                           m.beginApplicationStructure("with.dot", "grobject");
                           // The object draws nothing, so a view of it can come only from this
                           // attribute.
                           m.applicationStructureAttribute("viewcontext", Sdr().vdc({10, 20, 110, 120}));
                           m.endApplicationStructure();
                         }}),
                 2);
  struct Case {
    const char* fragment;
    bool found;
    int picture;
    std::vector<std::int32_t> objects;
    std::vector<std::int32_t> highlighted;
    bool hasView;
    bool fullView;
    VdcBox view;
  };
  // With no behaviour the object is both highlighted and zoomed to. A name with plain highlight
  // takes the first match, while highlight_all and zoom take them all: wheels at 100 to 150 and
  // 300 to 350 give the view 100, 100, 350, 150. Zoom alone highlights nothing, and an object that
  // is not found still leaves the picture chosen.
  const Case cases[] = {
      {"pictseqno(2)", true, 2, {}, {}, false, false, {}},
      {"pictid(picture 2)", true, 2, {}, {}, false, false, {}},
      {"pictseqno(3)", true, 2, {}, {}, false, false, {}},   // past the last: the last
      {"pictid(nowhere)", true, 1, {}, {}, false, false, {}},  // no such id: the first
      {"id(one)", true, 1, {0}, {0}, true, false, {100, 100, 150, 150}},
      {"pictseqno(2).id(b,highlight)", true, 2, {1}, {1}, false, false, {}},
      {"pictseqno(2).name(wheel,highlight)", true, 2, {0}, {0}, false, false, {}},
      {"pictseqno(2).name(wheel,highlight_all)", true, 2, {0, 2}, {0, 2}, false, false, {}},
      {"pictseqno(2).name(wheel,zoom+newHighlight)", true, 2, {0, 2}, {0, 2}, true, false, {100, 100, 350, 150}},
      {"pictseqno(2).name(wheel,zoom)", true, 2, {0, 2}, {}, true, false, {100, 100, 350, 150}},
      {"pictseqno(2).id(b,full)", true, 2, {1}, {}, true, true, {}},
      {"pictseqno(2).id(with.dot,view_context)", true, 2, {3}, {3}, true, false, {10, 20, 110, 120}},
      {"picture 2.b", true, 2, {1}, {1}, true, false, {200, 100, 250, 150}},
      {"pictseqno(2).id(nothing)", false, 2, {}, {}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    Fragment f;
    ASSERT_TRUE(parseFragment(c.fragment, &f));
    const FragmentTarget t = resolveFragment(f, file);
    EXPECT_EQ(t.found, c.found);
    EXPECT_EQ(t.picture, c.picture);
    EXPECT_EQ(t.objects, c.objects);
    EXPECT_EQ(t.highlighted, c.highlighted);
    EXPECT_EQ(t.hasView, c.hasView);
    EXPECT_EQ(t.fullView, c.fullView);
    // A full view has no box of its own to compare, so the coordinates are checked only for the
    // other views.
    if (c.hasView && !c.fullView) {
      EXPECT_NEAR(t.view.x1, c.view.x1, 1);
      EXPECT_NEAR(t.view.y1, c.view.y1, 1);
      EXPECT_NEAR(t.view.x2, c.view.x2, 1);
      EXPECT_NEAR(t.view.y2, c.view.y2, 1);
    }
  }
  // An identifier with a dot where no picture is called by its first part.
  Fragment dotted;
  ASSERT_TRUE(parseFragment("with.dot", &dotted));
  // The text parses like a picture "with" and an object "dot". No picture has that id, so the
  // whole text is looked up as an object's id in the picture given by the last argument, here 2.
  const FragmentTarget t = resolveFragment(dotted, file, 2);
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.objects, (std::vector<std::int32_t>{3}));
  // addHighlight adds to what is highlighted.
  ASSERT_TRUE(parseFragment("pictseqno(2).id(a,addHighlight)", &dotted));
  // Highlights are normally replaced by the new ones; this flag tells the caller to keep the old
  // ones too.
  EXPECT_FALSE(resolveFragment(dotted, file).replaceHighlight);
}

// --- highlighting -------------------------------------------------------------------------

TEST(Highlight, AnOutlineInAContrastingColourGoesRoundTheObject) {
  // The second object is there to show that only the one asked for gets an outline.
  Drawn d(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("square", "grobject").beginApplicationStructureBody();
    m.rectangle({100, 100}, {200, 200}).endApplicationStructure();
    m.beginApplicationStructure("other", "grobject").beginApplicationStructureBody();
    m.rectangle({300, 100}, {400, 200}).endApplicationStructure();
  }}));
  ASSERT_TRUE(d.open());
  HeadlessDevice& raster = d.device();
  const HighlightStyle style = highlightStyleFor(raster.surface());
  EXPECT_EQ(style.colour, 12);
  // A named variable, because the span below is made from its address and a length of one.
  const std::int32_t square = d.indexOf("square");
  // Before: the fill's red and the background; no light red anywhere.
  EXPECT_NE(raster.pixel(100 - style.margin, 279), 12);
  // Drawn through the collector, which passes it on to the raster that the pixel checks read.
  drawHighlights(d.device().surface(), d.objects(), std::span<const std::int32_t>(&square, 1), style);
  struct Case {
    const char* label;
    int x;
    int y;
    bool outlined;
  };
  // These are pixels with y down. The square covers 100 to 200 across and 479 - 200 = 279 to 479 -
  // 100 = 379 down, and the outline runs the style's margin outside each side. The point at (150,
  // 330) is inside, so the outline must not fill the object.
  const Case cases[] = {
      {"left of the square", 100 - style.margin, 330, true},
      {"right of it", 200 + style.margin, 330, true},
      {"above it", 150, 279 - style.margin, true},
      {"below it", 150, 379 + style.margin, true},
      {"inside it", 150, 330, false},
      {"round the other object", 300 - style.margin, 330, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(raster.pixel(c.x, c.y) == 12, c.outlined);
  }
}

TEST(Highlight, TheShapesOutlineFollowsWhatTheObjectDrew) {
  Drawn d(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("triangle", "grobject").beginApplicationStructureBody();
    // The slanted edge runs from (300, 100) to (100, 300), along x + y = 400. The point (200, 200)
    // lies on it, while (295, 295) is far outside the triangle, close to the corner of its extent.
    m.polygon({{100, 100}, {300, 100}, {100, 300}}).endApplicationStructure();
  }}));
  ASSERT_TRUE(d.open());
  HighlightStyle style = highlightStyleFor(d.device().surface());
  // Only the kind of outline is changed; the colour and the rest stay as chosen for the surface.
  style.outline = HighlightOutline::kShapes;
  const std::int32_t i = 0;
  drawHighlights(d.device().surface(), d.objects(), std::span<const std::int32_t>(&i, 1), style);
  EXPECT_EQ(d.device().pixel(200, 479 - 200), 12);  // on the slanted edge
  EXPECT_NE(d.device().pixel(295, 479 - 295), 12);  // where the extent's corner is
}

// --- JSON -----------------------------------------------------------------------------------

TEST(ObjectJson, StringsAreEscapedAndBrokenBytesKept) {
  struct Case {
    std::string bytes;
    const char* json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"quoted\" \\ word", "\"a \\\"quoted\\\" \\\\ word\""},
      {"tab\tline\n", "\"tab\\u0009line\\u000a\""},
      {"\xE4\xB8\xAD", "\"\xE4\xB8\xAD\""},
      {"broken \xE4\xB8", "\"broken \\u00e4\\u00b8\""},
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate is no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(objectJsonString(c.bytes), c.json);
  }
}

TEST(ObjectJson, AnEntryHoldsTheObjectsAttributesAndExtents) {
  Drawn d(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("L", "layer");
    m.applicationStructureAttribute("layername", Sdr().strings({"Parts"}));
    m.beginApplicationStructureBody();
    m.beginApplicationStructure("p1", "grobject");
    m.applicationStructureAttribute("name", Sdr().strings({"wheel"}));
    m.applicationStructureAttribute("linkuri", Sdr().strings({"b.cgm#id(x)", "Wheel", "_blank"}));
    // The region lies away from the drawn square and must show up on its own; the extent expected
    // below is still that of the square.
    m.applicationStructureAttribute("region", Sdr().index({1}).vdc({0, 0, 10, 20}));
    m.beginApplicationStructureBody().rectangle({100, 100}, {200, 200}).endApplicationStructure();
    m.endApplicationStructure();
  }}));
  ASSERT_TRUE(d.open());
  ObjectJsonOptions options;
  options.input = "t.cgm";
  // Doubles the pixel box: x from 100 to 200 becomes 200 to 400, and y, turned over to 279 to 379,
  // becomes 558 to 758.
  options.pixelsPerDrawingPixel = 2;
  const std::vector<std::string> entries = objectEntries(d.objects(), options);
  ASSERT_EQ(entries.size(), 2u);
  // The layer is entry 0, so p1 is entry 1 with parent 0. Its depth of 2 shows that depth counts
  // from 1 at the outermost object.
  const std::string& e = entries[1];
  // The entry is searched for pieces and not compared whole, so the order of its members may
  // change without breaking the test.
  for (const char* part : {"\"input\":\"t.cgm\"", "\"picture\":0", "\"id\":\"p1\"", "\"type\":\"grobject\"",
                           "\"parent\":0", "\"depth\":2", "\"name\":\"wheel\"",
                           "\"links\":[{\"uri\":\"b.cgm#id(x)\",\"title\":\"Wheel\",\"behaviour\":\"_blank\"}]",
                           "\"layer\":\"Parts\"", "\"visible\":true", "\"screentip\":null",
                           "\"regions\":[{\"kind\":\"rectangle\",\"vdc\":[0,0,10,20]}]",
                           "\"extent\":[100,100,200,200]", "\"pixels\":[200,558,400,758]"}) {
    EXPECT_NE(e.find(part), std::string::npos) << part << " in " << e;
  }
}

// The screen beneath the collector draws the picture as it would alone:
// the run's filler reaches it, so the areas passed on are filled.
TEST(Objects, TheScreenBeneathTheCollectorFillsTheAreasPassedOn) {
  // The polygon belongs to no application structure, so this also covers drawing outside any
  // object.
  Drawn d(fileOf({[](Metafile& m) { m.polygon({{100, 100}, {300, 100}, {300, 300}, {100, 300}}); }}));
  ASSERT_TRUE(d.open());
  // (200, 200) is inside the polygon and must have been filled with something; (400, 200) is to
  // the right of it and must still be background, index 0.
  EXPECT_NE(d.device().pixel(200, 479 - 200), 0);
  EXPECT_EQ(d.device().pixel(400, 479 - 200), 0);
}

}  // namespace
}  // namespace zant
