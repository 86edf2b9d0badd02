// The interpreter through the whole viewer on the headless device: small
// metafiles in, pixels and palette out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "raster/raster_device.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Element;
using cgmw::Layout;
using cgmw::Metafile;
using cgmw::Point;
using cgmw::Real;
using cgmw::Rgb;
using testing::ViewerRun;
using zant::kLineColour;
using zant::kLineType;
using zant::kLineWidth;
using zant::kPolyline;
using zant::kVdcExtent;

// A picture whose VDC are screen pixels on a VGA screen, y up: VDC (x, y)
// is pixel (x, 479 - y).
Metafile& beginOneToOne(Metafile& m, const std::string& name = "P") {
  return m.beginPicture(name).vdcExtent(0, 0, 639, 479).beginPictureBody();
}

std::vector<std::uint8_t> oneToOnePicture(const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T");
  beginOneToOne(m);
  body(m);
  m.endPicture().endMetafile();
  return m.bytes();
}

Rgb6 shownAt(ViewerRun& r, int x, int vdcY) { return r.device().shownPixel(x, 479 - vdcY); }

constexpr Rgb6 kBlack{0, 0, 0};
constexpr Rgb6 kWhite{63, 63, 63};

// Runs the viewer on one file and returns the run.
std::unique_ptr<ViewerRun> runOn(const std::vector<std::uint8_t>& bytes,
                                 const std::vector<std::string>& options = {},
                                 const std::string& keys = "", bool pictures = false,
                                 AdapterCode adapter = kAdapterVgaColour) {
  auto r = std::make_unique<ViewerRun>(keys, adapter, pictures);
  r->dir().write("t.cgm", bytes);
  std::vector<std::string> args = options;
  args.push_back("t.cgm");
  EXPECT_EQ(r->run(args), 0);
  return r;
}

TEST(Interpreter, TheDefaultExtentFillsASquareInTheMiddleOfTheScreen) {
  // No VDC EXTENT: (0, 0) to (32767, 32767) is the 480-pixel square from
  // x 79 to 558; lines along its edges show whole.
  Metafile m;
  m.beginMetafile("T").beginPicture("P").beginPictureBody();
  m.polyline({{0, 0}, {32767, 0}});
  m.polyline({{0, 16384}, {0, 32767}});
  m.endPicture().endMetafile();
  auto r = runOn(m.bytes());
  RasterDevice& d = r->device();
  EXPECT_EQ(d.pixel(79, 479), 1);
  EXPECT_EQ(d.pixel(558, 479), 1);
  EXPECT_EQ(d.pixel(78, 479), 0);
  EXPECT_EQ(d.pixel(559, 479), 0);
  EXPECT_EQ(d.pixel(79, 239), 1);
  EXPECT_EQ(d.pixel(79, 240), 0);
  EXPECT_EQ(d.pixel(79, 0), 1);
}

TEST(Interpreter, IndexOneIsWhiteOnBlackAndBlackOnWhiteWithFlippedBackground) {
  const auto bytes = oneToOnePicture([](Metafile& m) { m.polyline({{100, 100}, {200, 100}}); });
  {
    auto r = runOn(bytes);
    EXPECT_EQ(shownAt(*r, 150, 100), kWhite);
    EXPECT_EQ(shownAt(*r, 150, 200), kBlack);
    EXPECT_EQ(r->device().borderColour(), kBlack);
  }
  {
    auto r = runOn(bytes, {"-f"});
    EXPECT_EQ(shownAt(*r, 150, 100), kBlack);
    EXPECT_EQ(shownAt(*r, 150, 200), kWhite);
    EXPECT_EQ(r->device().borderColour(), kWhite);
  }
}

TEST(Interpreter, ColoursReachTheScreenInEveryColourMode) {
  // A colour table entry and a direct colour picture, each in VGA, EGA
  // palette and EGA dither modes.
  const auto indexed = oneToOnePicture([](Metafile& m) {
    m.colourTable(2, {Rgb{255, 128, 0}});
    m.lineColour(2);
    m.polyline({{100, 100}, {200, 100}});
  });
  Metafile direct;
  direct.beginMetafile("T").colourValueExtent(Rgb{0, 0, 0}, Rgb{255, 255, 255});
  direct.beginPicture("P").colourSelectionMode(1).vdcExtent(0, 0, 639, 479).beginPictureBody();
  direct.lineColour(Rgb{255, 128, 0});
  direct.polyline({{100, 100}, {200, 100}});
  direct.endPicture().endMetafile();

  struct Case {
    const char* label;
    std::vector<std::string> options;
    Rgb6 shown;
  };
  const Case cases[] = {
      {"VGA: exact 6-bit colour", {}, {63, 32, 0}},
      {"EGA palette: the nearest EGA colour", {"-g"}, {63, 42, 0}},
      // 63, 32, 0 is as near to brown (42, 21, 0) as to light red (63, 21,
      // 21); the first of the standard colours wins.
      {"EGA dither: the nearest standard colour", {"-d"}, {42, 21, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto* bytes : {&indexed, &direct.bytes()}) {
      auto r = runOn(*bytes, c.options);
      EXPECT_EQ(shownAt(*r, 150, 100), c.shown);
      EXPECT_EQ(shownAt(*r, 150, 200), kBlack);
    }
  }
}

TEST(Interpreter, AColourTableRedefinitionRecoloursWhatIsDrawn) {
  const auto bytes = oneToOnePicture([](Metafile& m) {
    m.colourTable(2, {Rgb{0, 0, 255}});
    m.lineColour(2);
    m.polyline({{100, 100}, {200, 100}});
    m.colourTable(3, {Rgb{255, 0, 0}});
    m.lineColour(3);
    m.polyline({{100, 50}, {200, 50}});
  });
  auto r = runOn(bytes);
  EXPECT_EQ(shownAt(*r, 150, 100), (Rgb6{0, 0, 63}));
  EXPECT_EQ(shownAt(*r, 150, 50), (Rgb6{63, 0, 0}));
}

TEST(Interpreter, TheClipRectangleClipsLines) {
  const auto bytes = oneToOnePicture([](Metafile& m) {
    m.clipRectangle(Point{100, 100}, Point{200, 200});
    m.polyline({{0, 150}, {639, 150}});
    m.clipIndicator(0);
    m.polyline({{0, 300}, {639, 300}});
  });
  auto r = runOn(bytes);
  RasterDevice& d = r->device();
  EXPECT_EQ(d.pixel(99, 479 - 150), 0);
  EXPECT_EQ(d.pixel(100, 479 - 150), 1);
  EXPECT_EQ(d.pixel(200, 479 - 150), 1);
  EXPECT_EQ(d.pixel(201, 479 - 150), 0);
  // Clipping off: the whole line.
  EXPECT_EQ(d.pixel(0, 479 - 300), 1);
  EXPECT_EQ(d.pixel(639, 479 - 300), 1);
}

TEST(Interpreter, ClipRectanglesAreIgnoredWithThePictureExtentSet) {
  const auto bytes = oneToOnePicture([](Metafile& m) {
    m.clipRectangle(Point{100, 100}, Point{200, 200});
    m.polyline({{0, 150}, {639, 150}});
  });
  // -s: the picture extent (0, 0, 32767, 32767) replaces the VDC extent
  // too, so the whole line shows: 640 of its 32768 units are 10 pixels.
  auto r = runOn(bytes, {"-s"});
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lit += r->device().pixel(x, y) != 0;
  }
  EXPECT_EQ(lit, 10);
}

TEST(Interpreter, DashedLinesKeepTheirPhaseAcrossSegments) {
  // Dash (8 on, 8 off) along two horizontal segments of 5 pixels.
  const auto bytes = oneToOnePicture([](Metafile& m) {
    m.lineType(2);
    m.polyline({{10, 100}, {15, 100}, {20, 100}});
  });
  auto r = runOn(bytes);
  for (int distance = 0; distance <= 10; ++distance) {
    EXPECT_EQ(r->device().pixel(10 + distance, 479 - 100), distance <= 7 ? 1 : 0) << distance;
  }
}

TEST(Interpreter, OpaqueDashGapsTakeTheAuxiliaryColour) {
  const auto bytes = oneToOnePicture([](Metafile& m) {
    m.colourTable(2, {Rgb{0, 255, 0}});
    m.auxiliaryColour(2);
    m.transparency(0);
    m.lineType(2);
    m.polyline({{10, 100}, {41, 100}});
  });
  auto r = runOn(bytes);
  for (int x = 10; x <= 41; ++x) {
    const bool dash = ((x - 10) / 8) % 2 == 0;  // 8 on, 8 off from the first point
    EXPECT_EQ(shownAt(*r, x, 100), dash ? kWhite : (Rgb6{0, 63, 0})) << x;
  }
}

TEST(Interpreter, WideLinesAreThick) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> width;
    bool thick;
  };
  // With the extent 640 x 480 VDC the nominal width is 0 (640 / 1000): scaled
  // widths are 0; absolute widths of 2 pixels and more are thick.
  const Case cases[] = {
      {"scaled", [](Metafile& m) { m.lineWidth(Real(4)); }, false},
      {"absolute 1", [](Metafile& m) { m.lineWidthSpecificationMode(0); }, false},
      {"absolute 2", [](Metafile& m) { m.lineWidthVdc(2); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Metafile m;
    m.beginMetafile("T").beginPicture("P");
    if (std::string(c.label) != "scaled") m.lineWidthSpecificationMode(0);
    m.vdcExtent(0, 0, 639, 479).beginPictureBody();
    c.width(m);
    m.polyline({{100, 100}, {200, 100}});
    m.endPicture().endMetafile();
    auto r = runOn(m.bytes());
    EXPECT_EQ(r->device().pixel(150, 479 - 101) != 0, c.thick);
    EXPECT_EQ(r->device().pixel(150, 479 - 100), 1);
  }
}

}  // namespace
}  // namespace zant

namespace zant {
namespace {

// The element table's rules, one fixture each: the elements of a picture
// body, what the run must show afterwards.
TEST(ElementTable, ParameterRulesAndTheirEdgeCases) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> body;
    std::function<void(ViewerRun&)> check;
    bool defaultExtent = false;
  };
  const auto lineAt = [](ViewerRun& r, int x, int vdcY) { return r.device().pixel(x, 479 - vdcY); };
  const auto nothingAt = [](ViewerRun& r, int vdcY) {
    for (int x = 0; x < 640; ++x) {
      if (r.device().pixel(x, 479 - vdcY) != 0) return false;
    }
    return true;
  };
  const auto thick = [](ViewerRun& r) { return r.viewer().interpreter.picture.line.thickness == 3; };
  std::vector<Case> cases;
  cases.push_back({"a polyline of one point is ignored and the next element is read",
                   [](Metafile& m) {
                     m.add(Element(kPolyline).point(Point{10, 10}));
                     m.polyline({{0, 100}, {639, 100}});
                   },
                   [&](ViewerRun& r) { EXPECT_EQ(lineAt(r, 320, 100), 1); }});
  cases.push_back({"all 20000 points are drawn, past the point buffer's 16000 too",
                   [](Metafile& m) {
                     std::vector<Point> points;
                     for (int i = 0; i < 16000; ++i) points.push_back({i % 2 == 0 ? 10 : 20, 100});
                     for (int i = 0; i < 4000; ++i) points.push_back({300, 300});
                     m.polyline(points);
                     m.polyline({{0, 200}, {639, 200}});
                   },
                   [&](ViewerRun& r) {
                     EXPECT_EQ(lineAt(r, 15, 100), 1);
                     EXPECT_EQ(lineAt(r, 300, 300), 1);
                     EXPECT_FALSE(nothingAt(r, 150));  // from the 16000th point to the 16001st
                     EXPECT_EQ(lineAt(r, 320, 200), 1);
                   }});
  cases.push_back({"escape and external elements leave no trace, and after a cell array the stream is in step",
                   [](Metafile& m) {
                     m.element(6, 1, {1, 2, 3, 4, 5, 6});
                     m.element(7, 1, {9, 9});
                     m.cellArray(Point{0, 0}, Point{100, 100}, Point{100, 0}, 2, 2, 8, 1, {1, 2, 3, 4});
                     m.polyline({{0, 100}, {639, 100}});
                   },
                   [&](ViewerRun& r) { EXPECT_EQ(lineAt(r, 320, 100), 1); }});
  cases.push_back({"a LINE COLOUR without parameters changes nothing",
                   [](Metafile& m) {
                     m.colourTable(2, {Rgb{255, 0, 0}});
                     m.lineColour(2);
                     m.element(kLineColour);
                     m.polyline({{0, 100}, {639, 100}});
                   },
                   [&](ViewerRun& r) { EXPECT_EQ(shownAt(r, 320, 100), (Rgb6{63, 0, 0})); }});
  cases.push_back({"LINE WIDTH 3.0 scaled with the default extent is 96 VDC, under 2 pixels",
                   [](Metafile& m) { m.lineWidth(Real(3)); }, [&](ViewerRun& r) { EXPECT_FALSE(thick(r)); },
                   true});
  cases.push_back({"LINE WIDTH 4.0 scaled is 128 VDC, 2 pixels: thick",
                   [](Metafile& m) { m.lineWidth(Real(4)); }, [&](ViewerRun& r) { EXPECT_TRUE(thick(r)); },
                   true});
  cases.push_back({"absolute LINE WIDTH reads 16 bits even when 4 bytes are there",
                   [](Metafile& m) {
                     m.lineWidthSpecificationMode(0);  // a picture descriptor, read where it stands
                     m.add(Element(kLineWidth).int16(4).int16(0));  // as a real: 4.0, thick
                   },
                   [&](ViewerRun& r) { EXPECT_FALSE(thick(r)); }, true});
  cases.push_back({"a first partition too short is ignored, whatever follows",
                   [](Metafile& m) {
                     m.withLayout(Layout::partitioned({1, 1})).add(Element(kLineType).int16(2));
                     m.polyline({{0, 100}, {639, 100}});
                   },
                   [&](ViewerRun& r) {
                     for (int x = 0; x < 640; ++x) ASSERT_EQ(lineAt(r, x, 100), 1) << x;
                   }});
  cases.push_back({"TRANSPARENCY 2 is opaque",
                   [](Metafile& m) { m.transparency(2); },
                   [&](ViewerRun& r) { EXPECT_EQ(r.viewer().interpreter.picture.transparency, 0); }});
  cases.push_back({"MARKER TYPE, HATCH INDEX and INTERIOR STYLE fold into range",
                   [](Metafile& m) { m.markerType(-9).hatchIndex(-21).interiorStyle(9).markerSizeVdc(-50); },
                   [&](ViewerRun& r) {
                     const PictureState& p = r.viewer().interpreter.picture;
                     EXPECT_EQ(p.marker.type, 14);
                     EXPECT_EQ(p.marker.size, 50);
                     EXPECT_EQ(p.fill.hatchRow, 26);
                     EXPECT_EQ(p.fill.interiorStyle, kInteriorHollow);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Metafile m;
    m.beginMetafile("T").beginPicture("P");
    if (!c.defaultExtent) m.vdcExtent(0, 0, 639, 479);
    m.beginPictureBody();
    c.body(m);
    m.endPicture().endMetafile();
    auto r = runOn(m.bytes());
    c.check(*r);
  }
}

// An element whose first partition holds fewer bytes than its parameters
// need, counted in the precisions in force, is ignored whole: nothing of it
// is read. Each element whole changes what it sets, a word short nothing
// (the pad byte of an odd length counts as a parameter byte).
TEST(ElementTable, AnElementShortOfItsParametersIsIgnoredWhole) {
  struct Case {
    const char* label;
    Element whole;
    std::function<int(const Interpreter&)> field;
    std::function<void(Metafile&)> descriptor = [](Metafile&) {};
  };
  const Case cases[] = {
      {"TRANSPARENCY: an enumeration", Element(kTransparency).int16(0),
       [](const Interpreter& in) { return int{in.picture.transparency}; }},
      {"CHARACTER EXPANSION FACTOR: a real", Element(kCharacterExpansionFactor).real(Real(2)),
       [](const Interpreter& in) { return int{in.picture.text.characterExpansion}; }},
      {"PATTERN SIZE: four VDC values", Element(kPatternSize).int16(10).int16(20).int16(30).int16(40),
       [](const Interpreter& in) { return int{in.patterns.heightX}; }},
      {"PROTECTION REGION INDICATOR: two indices", Element(kProtectionRegionIndicator).int16(1).int16(2),
       [](const Interpreter& in) { return int{in.protection.indicator}; }},
      {"TEXT ALIGNMENT: enumerations, then reals",
       Element(kTextAlignment).int16(1).int16(3).real(Real(0)).real(Real(0)),
       [](const Interpreter& in) { return int{in.picture.text.horizontalAlignment}; }},
      {"LINE TYPE under a 32-bit index precision", Element(kLineType).int32(2),
       [](const Interpreter& in) { return int{in.lineTypes.line.type}; },
       [](Metafile& m) { m.indexPrecision(32); }},
  };
  const auto fieldAfter = [](const Case& c, const Element* element) {
    Metafile m;
    m.beginMetafile("T");
    c.descriptor(m);
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
    if (element != nullptr) m.add(*element);
    m.endPicture().endMetafile();
    auto r = runOn(m.bytes());
    return c.field(r->viewer().interpreter);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Element shortOne(c.whole.elementClass(), c.whole.elementId());
    const std::vector<std::uint8_t>& bytes = c.whole.parameters();
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) shortOne.byte(bytes[i]);
    const int unset = fieldAfter(c, nullptr);
    EXPECT_NE(fieldAfter(c, &c.whole), unset);
    EXPECT_EQ(fieldAfter(c, &shortOne), unset);
  }
}

TEST(ElementTable, AColourTableLongerThanThePointBufferIsCutThereAndRefused) {
  // At colour index precision 16 the maximum index can be 32767, and one
  // partition of 8-bit colours holds 10922 of them: more than the point
  // buffer's 10666. The table is read up to the buffer's end and refused,
  // since it runs past the largest colour table (512 entries).
  Metafile m;
  m.beginMetafile("T").colourIndexPrecision(16).maximumColourIndex(32767);
  beginOneToOne(m);
  m.colourTable(0, std::vector<Rgb>(10922, Rgb{255, 0, 0}));
  m.polyline({{0, 100}, {639, 100}});
  m.endPicture().endMetafile();
  auto r = runOn(m.bytes());
  EXPECT_EQ(shownAt(*r, 320, 100), kWhite);
}

TEST(ElementTable, ColourSelectionModesOtherThanOneAreIndexed) {
  // Mode 2: colours are read and used as indices.
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").colourSelectionMode(2).vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.setColourEncoding({0, 8, 8});  // written as an index
  m.colourTable(2, {Rgb{0, 0, 255}});
  m.lineColour(2);
  m.polyline({{0, 100}, {639, 100}});
  m.endPicture().endMetafile();
  auto r = runOn(m.bytes());
  EXPECT_EQ(shownAt(*r, 320, 100), (Rgb6{0, 0, 63}));
}

TEST(ElementTable, PictureDefaultsAtTheBodyOfTheDefaultExtent) {
  Metafile m;
  m.beginMetafile("T").beginPicture("P").textAlignment(2, 3).beginPictureBody().endPicture().endMetafile();
  auto r = runOn(m.bytes());
  const PictureState& p = r->viewer().interpreter.picture;
  EXPECT_EQ(p.text.characterHeight, 327);
  EXPECT_EQ(p.marker.size, 327);
  EXPECT_EQ(p.nominalLineWidth, 32);
  EXPECT_EQ(p.text.characterUpY, 327);
  EXPECT_EQ(p.text.characterBaseX, 327);
  // TEXT ALIGNMENT before the body is overwritten by the reset.
  EXPECT_EQ(p.text.horizontalAlignment, 0);
  EXPECT_EQ(p.text.verticalAlignment, 0);
}

TEST(ElementTable, CompatibilityRemapsMarkerTypesAndHatchIndices) {
  struct Case {
    const char* option;
    std::int16_t marker, hatch;
    std::int16_t markerType, hatchRow;
  };
  const Case cases[] = {
      {"-l", 5, -16, 7, 21},  // Lotus: marker 5 is 7; hatch -16 passes
      {"-h", 4, 5, 6, 26},    // Harvard: marker 4 is 6; hatch 5 is 27
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Metafile m;
    m.beginMetafile("T").beginPicture("P").beginPictureBody().markerType(c.marker).hatchIndex(c.hatch);
    m.endPicture().endMetafile();
    auto r = runOn(m.bytes(), {c.option});
    EXPECT_EQ(r->viewer().interpreter.picture.marker.type, c.markerType);
    EXPECT_EQ(r->viewer().interpreter.picture.fill.hatchRow, c.hatchRow);
  }
}

TEST(ElementTable, TheFullExtentNeedsNoParameters) {
  Metafile m;
  m.beginMetafile("T").beginPicture("P").element(kVdcExtent).beginPictureBody().endPicture().endMetafile();
  auto r = runOn(m.bytes(), {"-j"});
  EXPECT_EQ(r->viewer().interpreter.vdc.extent, (VdcRect{-32767, -32767, 32767, 32767}));
  EXPECT_EQ(r->viewer().interpreter.vdc.offsetX, 0);
}

TEST(Dispatcher, AFileWithoutEndMetafileEndsAtItsEnd) {
  Metafile m;
  m.beginMetafile("T").beginPicture("1").beginPictureBody().endPicture();
  m.beginPicture("2").beginPictureBody().polyline({{0, 0}, {100, 100}});
  auto r = runOn(m.bytes());
  EXPECT_EQ(r->device().keyWaits(), 1);  // no wait for the unfinished picture
}

TEST(Dispatcher, WhereTheWindowWaitsAtTheCutPictureItsKeysWorkAsAtAnyEnd) {
  Metafile m;
  m.beginMetafile("T");
  beginOneToOne(m, "1").polyline({{0, 100}, {639, 100}}).endPicture();
  beginOneToOne(m, "2").polyline({{0, 300}, {639, 300}});
  struct Case {
    const char* keys;
    int waits;
    int pictures;  // screens written
    bool zoomedLast;
  } cases[] = {
      {"Enter Enter", 2, 2, false},      // the cut picture is waited at, then the file ends
      {"Enter KP+ Enter", 3, 3, true},   // zoomed in: drawn again as far as it goes
      {"Enter F Enter Enter", 4, 4, false},  // a setting key shows the file again
      {"Enter Esc", 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ViewerRun r(c.keys, kAdapterVgaColour, true, true);
    r.dir().write("t.cgm", m.bytes());
    EXPECT_EQ(r.run({"t.cgm"}), 0);
    EXPECT_EQ(r.device().keyWaits(), c.waits);
    ASSERT_EQ(r.device().picturesWritten(), c.pictures);
    const testing::Picture last = testing::readPicture(r.device().picturePath(c.pictures));
    ASSERT_TRUE(last.ok);
    // The cut picture's line at VDC y 300 is the one row of column 320 that
    // is not the background: at y 179, or zoomed into the middle half (VDC
    // y 120 to 358 on 480 rows) at y 117.
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y) {
      if (last.at(320, y)[0] != last.at(320, 0)[0]) rows.push_back(y);
    }
    EXPECT_EQ(rows, std::vector<int>{c.zoomedLast ? 117 : 179}) << "the cut picture at its wait";
  }
}

TEST(Dispatcher, RunsOfNoOpsAnywhereBetweenElementsChangeNothing) {
  // Empty NO-OPs (zero words) are stepped over in bulk; a NO-OP with
  // parameters before a run, and a run up to the end of the file, too.
  const auto picture = [](std::size_t zeros) {
    const std::vector<std::uint8_t> run(zeros, 0);
    Metafile m;
    m.beginMetafile("T").raw(run).noOp(6).raw(run);
    m.beginPicture("P").raw(run).vdcExtent(0, 0, 639, 479).beginPictureBody().raw(run);
    m.polyline({{0, 100}, {639, 100}}).raw(run).lineColour(3).raw(run);
    m.polyline({{0, 200}, {639, 200}}).raw(run).endPicture().raw(run).endMetafile().raw(run);
    return m.bytes();
  };
  auto plain = runOn(picture(0), {}, "", true);
  ASSERT_EQ(plain->device().picturesWritten(), 1);
  for (const std::size_t zeros : {2u, 30000u, 70000u}) {
    SCOPED_TRACE(zeros);
    auto r = runOn(picture(zeros), {}, "", true);
    ASSERT_EQ(r->device().picturesWritten(), 1);
    EXPECT_EQ(r->device().keyWaits(), 1);
    EXPECT_EQ(testing::readFileBytes(r->device().picturePath(1)),
              testing::readFileBytes(plain->device().picturePath(1)));
  }
}

TEST(Dispatcher, TwoPicturesAreShownInTurn) {
  Metafile m;
  m.beginMetafile("T");
  beginOneToOne(m, "1").polyline({{0, 100}, {639, 100}}).endPicture();
  beginOneToOne(m, "2").polyline({{0, 300}, {639, 300}}).endPicture();
  m.endMetafile();
  auto r = runOn(m.bytes(), {}, "Enter", true);
  ASSERT_EQ(r->device().picturesWritten(), 2);
  const testing::Picture first = testing::readPicture(r->device().picturePath(1));
  const testing::Picture second = testing::readPicture(r->device().picturePath(2));
  EXPECT_EQ(first.at(320, 379)[0], 255);
  EXPECT_EQ(first.at(320, 179)[0], 0);
  EXPECT_EQ(second.at(320, 379)[0], 0);  // a picture starts on a cleared screen
  EXPECT_EQ(second.at(320, 179)[0], 255);
}

TEST(Dispatcher, MetafilesOneAfterAnotherInOneFileAreAllShown) {
  // Three complete metafiles in one file, as gnuplot writes several plots.
  Metafile m;
  for (int i = 0; i < 3; ++i) {
    m.beginMetafile("M" + std::to_string(i));
    if (i == 1) m.colourValueExtent(Rgb{0, 0, 0}, Rgb{100, 100, 100});
    beginOneToOne(m, "P").polyline({{0, 100 + 100 * i}, {639, 100 + 100 * i}}).endPicture();
    m.endMetafile();
  }
  auto r = runOn(m.bytes(), {}, "", true);
  ASSERT_EQ(r->device().picturesWritten(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const testing::Picture p = testing::readPicture(r->device().picturePath(i + 1));
    EXPECT_EQ(p.at(320, 479 - (100 + 100 * i))[0], 255);
  }
  // The defaults of the third metafile are its own again.
  EXPECT_EQ(r->viewer().interpreter.metafile.colourValueExtent.maximum.red, 255);
}

TEST(Dispatcher, SomethingElseAfterEndMetafileEndsTheFile) {
  Metafile m;
  m.beginMetafile("M");
  beginOneToOne(m).endPicture();
  m.endMetafile();
  m.noOp(4);
  m.beginMetafile("N");
  beginOneToOne(m).endPicture();
  m.endMetafile();
  auto r = runOn(m.bytes());
  EXPECT_EQ(r->device().keyWaits(), 1);
}

TEST(Dispatcher, FRestartsAtTheFirstMetafileOfTheFile) {
  Metafile m;
  for (int i = 0; i < 2; ++i) {
    m.beginMetafile("M");
    beginOneToOne(m, "P").polyline({{0, 100 + 200 * i}, {639, 100 + 200 * i}}).endPicture();
    m.endMetafile();
  }
  auto r = runOn(m.bytes(), {}, "Space,F,Space,Space", true);
  ASSERT_EQ(r->device().picturesWritten(), 4);
  const testing::Picture again = testing::readPicture(r->device().picturePath(3));
  // The first plot on a white background: its line is black.
  EXPECT_EQ(again.at(10, 10)[0], 255);
  EXPECT_EQ(again.at(320, 379)[0], 0);
}

}  // namespace
}  // namespace zant
