// The viewer's side of linked objects: what a point finds, where a link
// leads, what a fragment shows, layers hidden and shown, and the search.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "driver/linked_objects.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "objects/object_collector.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Sdr;

class CollectingDevice : public HeadlessDevice {
 public:
  CollectingDevice() : HeadlessDevice(HeadlessOptions{}), collector(HeadlessDevice::surface()) {}
  Surface& surface() override { return collector; }
  ObjectCollector collector;
};

// Pictures on a VDC extent that is the 640 x 480 screen (VDC (x, y) is
// pixel (x, 479 - y)), filled in a red of their own.
std::vector<std::uint8_t> fileOf(const std::vector<std::function<void(Metafile&)>>& pictures) {
  Metafile m;
  m.beginMetafile("LINKS");
  m.metafileVersion(4);
  int n = 0;
  for (const auto& body : pictures) {
    m.beginPicture("pic" + std::to_string(++n));
    m.vdcExtent(0, 0, 639, 479);
    m.beginPictureBody();
    m.colourTable(2, {cgmw::Rgb{255, 0, 0}});
    m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
    body(m);
    m.endPicture();
  }
  m.endMetafile();
  return m.bytes();
}

Metafile& attribute(Metafile& m, std::string_view type, std::string_view value) {
  return m.applicationStructureAttribute(type, Sdr().strings({value}));
}

Metafile& linkTo(Metafile& m, std::string_view uri, std::string_view title = "", std::string_view behaviour = "") {
  return m.applicationStructureAttribute("linkuri", Sdr().strings({uri, title, behaviour}));
}

// An object `id` filling the VDC square from (x, y) of side 100.
Metafile& square(Metafile& m, std::string_view id, int x, int y, const std::function<void(Metafile&)>& attributes) {
  m.beginApplicationStructure(id, "grobject");
  attributes(m);
  m.beginApplicationStructureBody();
  m.rectangle({x, y}, {x + 100, y + 100});
  return m.endApplicationStructure();
}

// Two pictures: the first a part linking to the second's callout, a part
// linking elsewhere and a layer of wiring; the second the callout.
std::vector<std::uint8_t> twoPictures() {
  return fileOf({
      [](Metafile& m) {
        square(m, "part", 100, 100, [](Metafile& a) {
          attribute(a, "screentip", "Part A");
          linkTo(a, "#pictseqno(2).id(callout,zoom)", "The callout");
          linkTo(a, "https://example.org/part", "Its page", "_blank");
        });
        m.beginApplicationStructure("wires", "layer");
        attribute(m, "layername", "Wiring");
        m.beginApplicationStructureBody();
        square(m, "wire", 400, 300, [](Metafile& a) { attribute(a, "name", "Red wire"); });
        m.endApplicationStructure();
      },
      [](Metafile& m) {
        square(m, "callout", 450, 50, [](Metafile& a) {
          attribute(a, "name", "Callout");
          attribute(a, "content", "M6 bolt");
          linkTo(a, "other.cgm#id(x)", "Elsewhere");
        });
      },
  });
}

class Shown {
 public:
  explicit Shown(const std::vector<std::uint8_t>& bytes) : viewer_(device_, console_) {
    path_ = dir_.write("dir/t.cgm", bytes);
    HostEnvironment host;
    host.programPath = dir_.file("bin/zant");
    open_ = openPictureFile(viewer_, host, {}, path_) == PictureFile::kOpen;
    if (open_) objects_ = std::make_unique<LinkedObjects>(viewer_, device_.collector, path_);
  }
  ~Shown() {
    objects_.reset();
    if (open_) closePictureFile(viewer_);
  }
  bool open() const { return open_; }
  LinkedObjects& objects() { return *objects_; }
  CollectingDevice& device() { return device_; }
  const std::string& path() const { return path_; }
  std::string idOf(std::int32_t index) const {
    if (index < 0) return std::string();
    return objects_->objects().objects[static_cast<std::size_t>(index)].structure.id;
  }

 private:
  testing::TempDir dir_;
  StringConsole console_;
  CollectingDevice device_;
  Viewer viewer_;
  std::string path_;
  bool open_ = false;
  std::unique_ptr<LinkedObjects> objects_;
};

TEST(LinkedObjects, APointFindsItsObjectTipAndLinks) {
  Shown s(twoPictures());
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.objects().show(1));
  EXPECT_EQ(s.objects().pictureCount(), 2);
  EXPECT_EQ(s.objects().pictureId(2), "pic2");
  const std::int32_t part = s.objects().objectAt(150, 479 - 150);
  EXPECT_EQ(s.idOf(part), "part");
  EXPECT_EQ(s.objects().tipOf(part), "Part A");
  ASSERT_EQ(s.objects().linksOf(part).size(), 2u);
  EXPECT_EQ(s.objects().stepOf(s.objects().linksOf(part)[0]).plan.kind, LinkKind::kThisFile);
  const LinkStep page = s.objects().stepOf(s.objects().linksOf(part)[1]);
  EXPECT_EQ(page.plan.kind, LinkKind::kPage);
  EXPECT_TRUE(page.plan.newWindow);
  // The wire has a name but no link or screentip: it is not picked, and
  // nothing is where nothing was drawn.
  EXPECT_EQ(s.objects().objectAt(450, 479 - 350), -1);
  EXPECT_EQ(s.objects().objectAt(20, 20), -1);
  EXPECT_EQ(s.objects().tipOf(-1), "");
}

TEST(LinkedObjects, ALinkToAnotherFileIsReadBesideTheFileShown) {
  Shown s(twoPictures());
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.objects().show(2));
  const std::int32_t callout = s.objects().objectAt(500, 479 - 100);
  ASSERT_EQ(s.idOf(callout), "callout");
  const LinkStep step = s.objects().stepOf(s.objects().linksOf(callout)[0]);
  EXPECT_EQ(step.plan.kind, LinkKind::kMetafile);
  EXPECT_EQ(step.plan.fragment, "id(x)");
  EXPECT_EQ(step.path, s.path().substr(0, s.path().rfind('/') + 1) + "other.cgm");
}

TEST(LinkedObjects, PathsBesideTheFileShown) {
  struct Case {
    const char* shown;
    const char* target;
    const char* path;
  };
  const Case cases[] = {
      {"/a/b/t.cgm", "u.cgm", "/a/b/u.cgm"},
      {"/a/b/t.cgm", "sub/u.cgm", "/a/b/sub/u.cgm"},
      {"/a/b/t.cgm", "/c/u.cgm", "/c/u.cgm"},
      {"t.cgm", "u.cgm", "u.cgm"},
      {"/a/t.cgm", "file:///c/u.cgm", "/c/u.cgm"},
      {"/a/t.cgm", "file://host/c/u.cgm", "/c/u.cgm"},
  };
  for (const Case& c : cases) EXPECT_EQ(pathBeside(c.shown, c.target), c.path) << c.shown << " " << c.target;
}

TEST(LinkedObjects, AFragmentShowsItsPictureHighlightsAndZooms) {
  Shown s(twoPictures());
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.objects().show(1));
  ASSERT_TRUE(s.objects().apply("pictseqno(2).id(callout,zoom+newHighlight)"));
  EXPECT_EQ(s.objects().picture(), 2);
  ASSERT_EQ(s.objects().highlighted().size(), 1u);
  EXPECT_EQ(s.idOf(s.objects().highlighted()[0]), "callout");
  // The callout (100 of 640 wide, in the lower right) is zoomed into and
  // moved towards.
  EXPECT_EQ(s.objects().view().zoomIns, 2);
  EXPECT_GT(s.objects().view().right, 0);
  EXPECT_LT(s.objects().view().up, 0);
  ASSERT_TRUE(s.objects().apply("pictseqno(2).id(callout,full)"));
  EXPECT_TRUE(s.objects().view().whole());
  ASSERT_TRUE(s.objects().apply("pictid(pic1)"));
  EXPECT_EQ(s.objects().picture(), 1);
  EXPECT_TRUE(s.objects().highlighted().empty());
  std::string error;
  EXPECT_FALSE(s.objects().apply("id(", &error));
  EXPECT_FALSE(error.empty());
}

TEST(LinkedObjects, ViewsForBoxes) {
  struct Case {
    VdcBox box;
    int zoomIns;
    int right;
    int up;
  };
  const VdcBox extent{0, 0, 640, 480};
  const Case cases[] = {
      {{0, 0, 640, 480}, 0, 0, 0},      // the whole picture
      {{280, 200, 360, 280}, 2, 0, 0},  // a small box at the centre
      {{0, 0, 160, 120}, 2, -6, -6},    // the lower left quarter of a quarter
      {{320, 240, 640, 480}, 1, 2, 2},  // the upper right quarter
      {{319, 239, 321, 241}, 5, 0, 0},  // smaller than the deepest zoom
  };
  for (const Case& c : cases) {
    const PictureView v = viewForBox(extent, c.box);
    EXPECT_EQ(v.zoomIns, c.zoomIns) << c.box.x1 << "," << c.box.y1;
    EXPECT_EQ(v.right, c.right) << c.box.x1 << "," << c.box.y1;
    EXPECT_EQ(v.up, c.up) << c.box.x1 << "," << c.box.y1;
  }
  // An extent whose y runs down the screen: a box at small y lies at the
  // top, and the view moves up to it.
  const PictureView down = viewForBox(VdcBox{0, 480, 640, 0}, VdcBox{320, 240, 640, 0});
  EXPECT_EQ(down.zoomIns, 1);
  EXPECT_EQ(down.right, 2);
  EXPECT_EQ(down.up, 2);
}

// Hiding a layer draws the picture without its objects' drawing, and its
// objects are no longer found; shown again they are back.
TEST(LinkedObjects, AHiddenLayerIsNotDrawnNorPicked) {
  Shown s(fileOf({[](Metafile& m) {
    m.beginApplicationStructure("wires", "layer");
    attribute(m, "layername", "Wiring");
    m.beginApplicationStructureBody();
    square(m, "wire", 400, 300, [](Metafile& a) { attribute(a, "screentip", "A wire"); });
    m.endApplicationStructure();
    m.beginApplicationStructure("labels", "layer");
    m.beginApplicationStructureBody();
    square(m, "label", 100, 100, [](Metafile& a) { attribute(a, "screentip", "A label"); });
    m.endApplicationStructure();
  }}));
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.objects().show(1));
  const int background = s.device().pixel(10, 10);
  ASSERT_NE(s.device().pixel(450, 479 - 350), background);
  ASSERT_EQ(s.objects().layers().size(), 2u);
  EXPECT_EQ(s.objects().layers()[0].name, "Wiring");
  EXPECT_EQ(s.objects().layers()[1].name, "labels");

  ASSERT_TRUE(s.objects().setLayerShown("Wiring", false));
  EXPECT_EQ(s.device().pixel(450, 479 - 350), background);
  EXPECT_NE(s.device().pixel(150, 479 - 150), background);
  EXPECT_FALSE(s.objects().layers()[0].shown);
  EXPECT_TRUE(s.objects().layers()[1].shown);
  EXPECT_EQ(s.objects().objectAt(450, 479 - 350), -1);
  EXPECT_EQ(s.idOf(s.objects().objectAt(150, 479 - 150)), "label");

  ASSERT_TRUE(s.objects().setLayerShown("labels", false));  // by its identifier
  EXPECT_EQ(s.device().pixel(150, 479 - 150), background);

  ASSERT_TRUE(s.objects().setLayerShown("Wiring", true));
  EXPECT_NE(s.device().pixel(450, 479 - 350), background);
  EXPECT_EQ(s.idOf(s.objects().objectAt(450, 479 - 350)), "wire");
}

TEST(LinkedObjects, SearchByNameIdOrContent) {
  Shown s(twoPictures());
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.objects().show(2));
  struct Case {
    const char* text;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"callout", {"callout"}},  // its name and its id, any case
      {"CALL", {"callout"}},
      {"m6 BOLT", {"callout"}},  // its content
      {"nothing", {}},
      {"", {"callout"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    for (const std::int32_t i : s.objects().search(c.text)) ids.push_back(s.idOf(i));
    EXPECT_EQ(ids, c.ids) << c.text;
  }
}

}  // namespace
}  // namespace zant
