// Application structures through the whole viewer: what their visibility
// hides, and the model of a picture's structures with every attribute the
// file gave them, as WebCGM files write them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "raster/raster_device.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Element;
using cgmw::Metafile;
using cgmw::Rgb;
using testing::ViewerRun;

// Rgb6 components run to 63, so the fill written to the file as 255, 0, 0 is expected on the
// screen as 63, 0, 0. Black is what stays where the rectangle is not drawn.
constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kBlack{0, 0, 0};

// VDC are screen pixels, y up: VDC (x, y) is pixel (x, 479 - y).
Metafile& onePicture(Metafile& m, const std::function<void(Metafile&)>& body) {
  // An extent of 640 by 480 units makes one unit one pixel; shownAt depends on it.
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  // The solid red fill is set before the body runs, so a body need only add a rectangle to leave a
  // visible mark.
  m.colourTable(2, {Rgb{255, 0, 0}});
  m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
  body(m);
  return m.endPicture();
}

std::vector<std::uint8_t> file(const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T");
  onePicture(m, body);
  m.endMetafile();
  return m.bytes();
}

// The row is flipped because VDC y grows upwards: VDC y 125 is read from row 354.
Rgb6 shownAt(ViewerRun& r, int x, int vdcY) { return r.device().shownPixel(x, 479 - vdcY); }

// Bytes are pushed one by one, so zero bytes stay in the string, where a plain literal would end
// at the first.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A record of one member: its type, count and the values' bytes.
std::string record(int type, int count, const std::string& values) {
  // Type and count are 16-bit words, high byte first. The count is of values, not bytes: type 14
  // with count 1 starts 0, 14, 0, 1, however long the string after it is.
  return bytesOf({type >> 8, type & 255, count >> 8, count & 255}) + values;
}

// The single length byte serves up to 254 bytes, as 255 announces the long form.
std::string shortString(const std::string& s) { return bytesOf({static_cast<int>(s.size())}) + s; }

// Only opens the structure. Attributes follow it directly, before any
// kBeginApplicationStructureBody, and the caller must add kEndApplicationStructure itself.
Element beginStructure(const std::string& id, const std::string& type = "grobject") {
  return Element(kBeginApplicationStructure).string(id).string(type).int16(0);
}

// An attribute whose record is written in the long form (255 and a length
// word), as WebCGM producers write them, or in the short form.
Element attribute(const std::string& type, const std::string& bytes, bool longForm = true) {
  // The form applies to the record alone; the attribute's type is written the same way in both.
  Element e(kApplicationStructureAttribute);
  e.string(type);
  if (longForm) {
    e.longString(bytes);
  } else {
    e.shortString(bytes);
  }
  return e;
}

// The switch is one string in a type 14 record: "off" becomes the eight bytes 0, 14, 0, 1, 3, 'o',
// 'f', 'f'.
Element onOff(const std::string& type, const std::string& value, bool longForm = true) {
  return attribute(type, record(14, 1, shortString(value)), longForm);
}

TEST(ApplicationStructure, VisibilityOffAsAStringHidesTheStructure) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> attributes;
    Rgb6 shown;
  };
  const Case cases[] = {
      {"'off' in a long record", [](Metafile& m) { m.add(onOff("visibility", "off")); }, kBlack},
      {"'off' in a short record", [](Metafile& m) { m.add(onOff("visibility", "off", false)); }, kBlack},
      {"'OFF' in capitals", [](Metafile& m) { m.add(onOff("visibility", "OFF")); }, kBlack},
      {"'on'", [](Metafile& m) { m.add(onOff("visibility", "on")); }, kRed},
      {"neither: as the structure around it", [](Metafile& m) { m.add(onOff("visibility", "maybe")); }, kRed},
      {"an enumeration 0", [](Metafile& m) { m.add(attribute("visibility", record(5, 1, bytesOf({0, 0})))); },
       kBlack},
      {"interactivity 'off' hides nothing", [](Metafile& m) { m.add(onOff("interactivity", "off")); }, kRed},
  };
  // Each case gets a fresh viewer, so no pixel or visibility is carried over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = std::make_unique<ViewerRun>();
    r->dir().write("t.cgm", file([&](Metafile& m) {
      m.add(beginStructure("object"));
      c.attributes(m);
      m.add(Element(kBeginApplicationStructureBody));
      m.rectangle({100, 100}, {150, 150});
      m.add(Element(kEndApplicationStructure));
    }));
    ASSERT_EQ(r->run({"t.cgm"}), 0);
    // (125, 125) is the middle of the square from 100 to 150, well away from its edges.
    EXPECT_EQ(shownAt(*r, 125, 125), c.shown);
  }
}

// Every WebCGM attribute of one object inside a layer, read into the
// model with the object's place among the structures.
TEST(ApplicationStructure, ThePictureKeepsItsStructuresWithEveryAttribute) {
  // A 16-bit coordinate, high byte first in two's complement: the masks turn -8 into 255, 248.
  const auto vdc = [](int v) { return bytesOf({(v >> 8) & 255, v & 255}); };
  auto r = std::make_unique<ViewerRun>();
  r->dir().write("t.cgm", file([&](Metafile& m) {
    m.add(beginStructure("L1", "layer"));
    m.add(attribute("layername", record(14, 1, shortString("Standard layer"))));
    m.add(attribute("layerdesc", record(14, 1, shortString("the one layer"))));
    m.add(Element(kBeginApplicationStructureBody));
    m.add(beginStructure("plane_1"));
    m.add(attribute("name", record(14, 1, shortString("plane"))));
    m.add(attribute("screentip", record(14, 1, shortString("Plane 1 of 6"))));
    // Here the string inside the record has the long form too: 255, then the length word 0, 3,
    // then the text.
    m.add(attribute("content", record(14, 1, bytesOf({255, 0, 3}) + "abc")));
    // Three strings share one record header, and their order alone tells address, description and
    // behaviour apart.
    m.add(attribute("linkuri", record(14, 3, shortString("a.html") + shortString("first") +
                                                 shortString("_replace"))));
    // The second link must be added to the first, not replace it. Its empty strings are still
    // written, as the count of 3 includes them.
    m.add(attribute("linkuri", record(14, 3, shortString("b.html#x") + shortString("") + shortString(""))));
    // A region is two records back to back: one value for the kind, then the four coordinates.
    m.add(attribute("region", record(11, 1, vdc(1)) + record(16, 4, vdc(10) + vdc(20) + vdc(30) + vdc(40))));
    m.add(attribute("viewcontext", record(16, 4, vdc(0) + vdc(5) + vdc(600) + vdc(400))));
    m.add(onOff("visibility", "on"));
    m.add(onOff("interactivity", "off"));
    m.add(attribute("x-private", record(6, 2, vdc(7) + vdc(-8))));
    m.add(Element(kBeginApplicationStructureBody));
    m.rectangle({100, 100}, {150, 150});
    // The first end closes the object, the second the layer around it.
    m.add(Element(kEndApplicationStructure));
    m.add(Element(kEndApplicationStructure));
  }));
  ASSERT_EQ(r->run({"t.cgm"}), 0);
  const PictureStructures& p = r->viewer().interpreter.structures.picture;
  EXPECT_FALSE(p.cut);
  ASSERT_EQ(p.objects.size(), 2u);
  const ApsObject& layer = p.objects[0];
  EXPECT_EQ(layer.id, "L1");
  EXPECT_EQ(layer.type, "layer");
  // The parent is an index into objects, with -1 for none; the object below has parent 0, the
  // layer.
  EXPECT_EQ(layer.parent, -1);
  EXPECT_EQ(layer.layername, "Standard layer");
  EXPECT_EQ(layer.layerdesc, "the one layer");
  const ApsObject& o = p.objects[1];
  EXPECT_EQ(o.id, "plane_1");
  EXPECT_EQ(o.type, "grobject");
  EXPECT_EQ(o.parent, 0);
  EXPECT_EQ(o.depth, 2);
  EXPECT_EQ(o.name, "plane");
  EXPECT_EQ(o.screentip, "Plane 1 of 6");
  EXPECT_EQ(o.content, "abc");
  ASSERT_EQ(o.links.size(), 2u);
  EXPECT_EQ(o.links[0].uri, "a.html");
  EXPECT_EQ(o.links[0].description, "first");
  EXPECT_EQ(o.links[0].behaviour, "_replace");
  EXPECT_EQ(o.links[1].uri, "b.html#x");
  ASSERT_EQ(o.regions.size(), 1u);
  EXPECT_EQ(o.regions[0].kind, 1);
  // Coordinates stay in VDC as fixed-point numbers, in file order, with no flip to pixel rows.
  EXPECT_EQ(o.regions[0].vdc, (std::vector<Fixed32x32>{10 * kFixed32x32One, 20 * kFixed32x32One,
                                                        30 * kFixed32x32One, 40 * kFixed32x32One}));
  EXPECT_EQ(o.viewcontext.size(), 4u);
  EXPECT_EQ(o.visibility, ApsSwitch::kOn);
  EXPECT_EQ(o.interactivity, ApsSwitch::kOff);
  // Every attribute kept as given, the unknown one too.
  ASSERT_EQ(o.attributes.size(), 10u);
  // The two linkuri attributes count separately, which makes ten; they stand in file order, so the
  // last one written is at index 9.
  EXPECT_EQ(o.attributes[9].type, "x-private");
  EXPECT_EQ(o.attributes[9].record.members.at(0).integers, (std::vector<std::int64_t>{7, -8}));
}

// Identifiers, attribute types and strings in the encoding of the
// character set in force, as text is read: UTF-16 by the character set
// list (the name is U+4E2D), ISO 8859-1 bytes otherwise, or UTF-8 after
// its escape.
TEST(ApplicationStructure, StringsAreReadInTheTextEncodings) {
  const std::string utf16Id = bytesOf({0, 'p', 0, 0xE9});  // "pé"
  // Built by hand instead of with file(), since the character set list has to come before the
  // picture.
  Metafile m;
  m.beginMetafile("T");
  m.characterSetList({{cgmw::charset_type::kCompleteCode, "%/L"}, {cgmw::charset_type::k96Set, "A"}});
  onePicture(m, [&](Metafile& b) {
    // beginStructure would write its default type in single bytes, which do not read as UTF-16, so
    // the element is spelled out here.
    b.add(Element(kBeginApplicationStructure).string(utf16Id).string(bytesOf({0, 'g'})).int16(0));
    const std::string name = bytesOf({0, 'n', 0, 'a', 0, 'm', 0, 'e'});
    // The attribute's type is UTF-16 as well, and must be decoded before it can be recognised as
    // "name". The string's length byte counts bytes: 2 for this one character.
    b.add(attribute(name, record(14, 1, shortString(bytesOf({0x4E, 0x2D})))));
    b.add(Element(kEndApplicationStructure));
    // Indexes count from 1: until here the first entry, UTF-16, is in force, and from here the
    // second.
    b.characterSetIndex(2);
    b.add(beginStructure("caf\xE9"));
    b.add(attribute("name", record(14, 1, shortString("\x1B%Gk\xC3\xB6"))));  // escaped to UTF-8
    b.add(Element(kEndApplicationStructure));
  });
  m.endMetafile();
  auto r = std::make_unique<ViewerRun>();
  r->dir().write("t.cgm", m.bytes());
  ASSERT_EQ(r->run({"t.cgm"}), 0);
  const PictureStructures& p = r->viewer().interpreter.structures.picture;
  ASSERT_EQ(p.objects.size(), 2u);
  // The model holds UTF-8 whatever the source encoding: E9 comes out as C3 A9, and 4E2D as E4 B8
  // AD.
  EXPECT_EQ(p.objects[0].id, "p\xC3\xA9");
  EXPECT_EQ(p.objects[0].type, "g");
  EXPECT_EQ(p.objects[0].name, "\xE4\xB8\xAD");
  EXPECT_EQ(p.objects[1].id, "caf\xC3\xA9");
  EXPECT_EQ(p.objects[1].name, "k\xC3\xB6");
}

TEST(ApplicationStructure, EachPictureAndEachRedrawHasItsOwnModel) {
  Metafile m;
  m.beginMetafile("T");
  onePicture(m, [](Metafile& b) {
    b.add(beginStructure("first")).add(Element(kEndApplicationStructure));
    b.add(beginStructure("second")).add(Element(kEndApplicationStructure));
  });
  onePicture(m, [](Metafile& b) { b.add(beginStructure("third")).add(Element(kEndApplicationStructure)); });
  m.endMetafile();
  struct Case {
    const char* keys;
    std::vector<std::string> ids;
  };
  // The model looked at is that of the last drawing. Were it not emptied before each redraw, the
  // second case would list six identifiers instead of two.
  const Case cases[] = {
      {"Esc", {"first", "second"}},              // the first picture
      {"KP+ KP- Esc", {"first", "second"}},      // drawn three times
      {"Space Esc", {"third"}},                  // the second picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto r = std::make_unique<ViewerRun>(c.keys);
    r->dir().write("t.cgm", m.bytes());
    ASSERT_EQ(r->run({"t.cgm"}), 0);
    std::vector<std::string> ids;
    for (const ApsObject& o : r->viewer().interpreter.structures.picture.objects) ids.push_back(o.id);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(ApplicationStructure, AFullModelKeepsNoMoreButVisibilityStillHolds) {
  auto r = std::make_unique<ViewerRun>();
  // The limit must be set before the run. The 200 names of 100 bytes come to 20000 bytes, more
  // than 16384 even without the identifiers.
  r->viewer().interpreter.structures.modelBytesMax = 16384;
  r->dir().write("t.cgm", file([](Metafile& m) {
    // An identifier past kApsNameBytesMax is cut, the type after it read.
    m.add(beginStructure(std::string(5000, 'i'), "layer")).add(Element(kEndApplicationStructure));
    for (int i = 0; i < 200; ++i) {
      m.add(beginStructure("object " + std::to_string(i)));
      m.add(attribute("name", record(14, 1, shortString(std::string(100, 'n')))));
      m.add(Element(kEndApplicationStructure));
    }
    // Written last, when the model is already full, so hiding it cannot depend on there being room
    // to keep it.
    m.add(beginStructure("hidden")).add(onOff("visibility", "off"));
    m.rectangle({100, 100}, {150, 150});
    m.add(Element(kEndApplicationStructure));
  }));
  ASSERT_EQ(r->run({"t.cgm"}), 0);
  const PictureStructures& p = r->viewer().interpreter.structures.picture;
  EXPECT_TRUE(p.cut);
  EXPECT_LE(p.bytes, 16384u);
  EXPECT_LT(p.objects.size(), 200u);
  ASSERT_FALSE(p.objects.empty());
  EXPECT_EQ(p.objects[0].id, std::string(kApsNameBytesMax, 'i'));
  // The type is right only if the reader skips all 5000 bytes of the identifier, not just those it
  // keeps.
  EXPECT_EQ(p.objects[0].type, "layer");
  EXPECT_EQ(shownAt(*r, 125, 125), kBlack);
}

}  // namespace
}  // namespace zant
