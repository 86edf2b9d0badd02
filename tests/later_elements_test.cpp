// The elements of later metafile versions through the whole viewer on the
// headless device: pattern tables, defined line types, application
// structure visibility and interpolated interiors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "raster/raster_device.h"
#include "render/curves.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Element;
using cgmw::Metafile;
using cgmw::Rgb;
using testing::ViewerRun;

constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kBlue{0, 0, 63};
constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kBlack{0, 0, 0};

// VDC are screen pixels, y up: VDC (x, y) is pixel (x, 479 - y). The
// descriptor part may add picture descriptor elements before the body.
std::vector<std::uint8_t> onePicture(const std::function<void(Metafile&)>& body,
                                     const std::function<void(Metafile&)>& descriptor = {}) {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479);
  if (descriptor) descriptor(m);
  m.beginPictureBody();
  m.colourTable(2, {Rgb{255, 0, 0}, Rgb{0, 0, 255}});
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

// PATTERN TABLE with one-byte colour indices.
Element patternTable(int index, int nx, int ny, const std::vector<std::uint8_t>& cells) {
  Element e(kPatternTable);
  e.int16(static_cast<std::int16_t>(index)).int16(static_cast<std::int16_t>(nx));
  e.int16(static_cast<std::int16_t>(ny)).int16(8);
  for (std::uint8_t c : cells) e.byte(c);
  return e;
}

Element vdcValues(ElementCode code, const std::vector<int>& values) {
  Element e(code);
  for (int v : values) e.int16(static_cast<std::int16_t>(v));
  return e;
}

// A 2 x 2 pattern of 10-pixel cells, red and white on the diagonals, over
// a square; the reference point is the top-left corner of the first cell
// and the cells repeat from it in every direction.
TEST(PatternTable, CellsRepeatFromTheReferencePoint) {
  struct Case {
    int referenceX;
    int x;
    int vdcY;
    Rgb6 colour;
  };
  // Reference point (100 or 110, 150): pixel row 329 starts the first row.
  const Case cases[] = {
      {100, 105, 145, kWhite},  // first row, first column: cell 1
      {100, 115, 145, kRed},    // first row, second column: cell 2
      {100, 105, 135, kRed},    // second row, first column
      {100, 115, 135, kWhite},
      {100, 125, 145, kWhite},  // the next repetition to the right
      {100, 105, 155, kRed},    // the row above the reference point is the second row
      {100, 195, 195, kWhite},  // far from it, still on the lattice
      {110, 105, 145, kRed},    // the reference point moved by one cell
      {110, 115, 145, kWhite},
  };
  for (const Case& c : cases) {
    auto r = runOn(onePicture([&](Metafile& m) {
      m.add(patternTable(1, 2, 2, {1, 2, 2, 1}));
      m.add(vdcValues(kPatternSize, {0, 20, 20, 0}));
      m.add(vdcValues(kFillReferencePoint, {c.referenceX, 150}));
      m.interiorStyle(cgmw::interior::kPattern).patternIndex(1).fillColour(3);
      m.rectangle({100, 100}, {200, 200});
    }));
    EXPECT_EQ(shownAt(*r, c.x, c.vdcY), c.colour)
        << "reference x " << c.referenceX << ", pixel " << c.x << ", VDC y " << c.vdcY;
  }
}

TEST(PatternTable, AnIndexWithoutAnEntryFillsSolidAsBefore) {
  auto r = runOn(onePicture([](Metafile& m) {
    m.add(patternTable(1, 2, 2, {1, 2, 2, 1}));
    m.interiorStyle(cgmw::interior::kPattern).patternIndex(7).fillColour(3);
    m.rectangle({100, 100}, {200, 200});
  }));
  for (int x : {105, 115, 150, 195}) EXPECT_EQ(shownAt(*r, x, 150), kBlue) << x;
}

TEST(PatternTable, AShortElementIsIgnored) {
  auto r = runOn(onePicture([](Metafile& m) {
    m.add(Element(kPatternTable).int16(1).int16(2));  // no ny, no precision
    m.interiorStyle(cgmw::interior::kPattern).patternIndex(1).fillColour(3);
    m.rectangle({100, 100}, {200, 200});
  }));
  EXPECT_EQ(shownAt(*r, 105, 145), kBlue);
}

// LINE AND EDGE TYPE DEFINITION in absolute width mode: type -1, a cycle of
// 40 VDC, dash 3 parts and gap 1: 30 pixels drawn, 10 left.
TEST(LineTypeDefinition, DashLengthsAreTheFilesMappedToPixels) {
  auto r = runOn(onePicture(
      [](Metafile& m) {
        m.lineColour(2).lineType(-1);
        m.polyline({{0, 100}, {200, 100}});
        m.lineType(-4);  // not defined: folded to the fixed dash as before
        m.polyline({{0, 50}, {200, 50}});
      },
      [](Metafile& m) {
        m.lineWidthSpecificationMode(0);
        m.add(Element(kLineAndEdgeTypeDefinition).int16(-1).int16(40).int16(3).int16(1));
      }));
  for (int x : {1, 15, 29, 41, 60, 69, 81, 150}) EXPECT_EQ(shownAt(*r, x, 100), kRed) << x;
  for (int x : {32, 35, 38, 72, 75, 78, 112, 115}) EXPECT_EQ(shownAt(*r, x, 100), kBlack) << x;
  // Type -4 folds to the fixed dash: eight on, eight off.
  int drawn = 0;
  for (int x = 0; x < 200; ++x) drawn += shownAt(*r, x, 50) == kRed ? 1 : 0;
  EXPECT_GT(drawn, 80);
  EXPECT_LT(drawn, 120);
}

TEST(LineTypeDefinition, RestartBeginsTheCycleAtEachVertex) {
  // A right angle with its vertex 20 pixels in: continued, the vertical leg
  // starts with the last 10 pixels of the dash and then the gap;
  // restarted, with a whole dash.
  for (int continuation : {2, 3}) {
    auto r = runOn(onePicture(
        [&](Metafile& m) {
          m.lineColour(2).lineType(-1);
          m.add(Element(kLineTypeContinuation).int16(static_cast<std::int16_t>(continuation)));
          m.polyline({{100, 100}, {120, 100}, {120, 200}});
        },
        [](Metafile& m) {
          m.lineWidthSpecificationMode(0);
          m.add(Element(kLineAndEdgeTypeDefinition).int16(-1).int16(40).int16(3).int16(1));
        }));
    EXPECT_EQ(shownAt(*r, 120, 115), continuation == 3 ? kRed : kBlack) << continuation;
  }
}

// The edges of every closed shape, and open arcs, follow a defined type as
// a polyline along the same path does, whether the fixed pattern the type
// would otherwise fall back to is dashed (-1) or solid (-2).
TEST(LineTypeDefinition, EveryEdgeAndArcRunsTheDefinedDashes) {
  using Path = std::vector<cgmw::Point>;
  const Path box = {{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}};
  // A circle's chain as the tracer gives it (the centre at the origin).
  const auto circlePath = [](cgmw::Point centre, int radius) {
    std::int16_t traced[2 * kArcListPoints];
    const Ellipse e{{0, 0}, static_cast<std::int16_t>(radius), static_cast<std::int16_t>(radius), 0};
    const int n = traceArcPoints(e, 0, 0, Closure::kFull, kArcStep, traced);
    Path path;
    for (int i = 0; i < n; ++i) path.push_back({centre.x + traced[2 * i], centre.y + traced[2 * i + 1]});
    return path;
  };
  struct Case {
    const char* shape;
    std::function<void(Metafile&)> draw;  // with the edge or line type in force
    Path path;                            // the same boundary as a polyline
  };
  const Case cases[] = {
      {"polygon", [](Metafile& m) { m.polygon({{100, 100}, {300, 100}, {300, 200}, {100, 200}}); }, box},
      {"rectangle", [](Metafile& m) { m.rectangle({100, 100}, {300, 200}); },
       {{100, 100}, {100, 200}, {300, 200}, {300, 100}, {100, 100}}},
      {"polygon set",
       [](Metafile& m) { m.polygonSet({{100, 100, 1}, {300, 100, 1}, {300, 200, 1}, {100, 200, 3}}); }, box},
      {"closed figure", [&](Metafile& m) { m.beginFigure().polyline(box).endFigure(); }, box},
      {"circle", [](Metafile& m) { m.circle({200, 150}, 80); }, circlePath({200, 150}, 80)},
      {"open arc", [](Metafile& m) { m.circularArcCentre({200, 150}, {1, 0}, {1, 0}, 80); },
       circlePath({200, 150}, 80)},
  };
  for (const std::int16_t type : {-1, -2}) {
    const auto withDefinition = [](Metafile& m) {
      m.lineWidthSpecificationMode(0).edgeWidthSpecificationMode(0);
      m.add(Element(kLineAndEdgeTypeDefinition).int16(-1).int16(40).int16(3).int16(1));
      m.add(Element(kLineAndEdgeTypeDefinition).int16(-2).int16(40).int16(3).int16(1));
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.shape << ", type " << type);
      auto shape = runOn(onePicture(
          [&](Metafile& m) {
            m.interiorStyle(cgmw::interior::kEmpty).edgeVisibility(1).edgeColour(2).edgeType(type);
            m.lineColour(2).lineType(type);
            c.draw(m);
          },
          withDefinition));
      const auto polyline = [&](std::int16_t lineType) {
        return runOn(onePicture([&](Metafile& m) { m.lineColour(2).lineType(lineType).polyline(c.path); },
                                withDefinition));
      };
      auto line = polyline(type);
      auto solid = polyline(1);
      int differ = 0;
      int gaps = 0;
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          const Rgb6 want = line->device().shownPixel(x, y);
          differ += shape->device().shownPixel(x, y) == want ? 0 : 1;
          gaps += solid->device().shownPixel(x, y) == want ? 0 : 1;
        }
      }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(gaps, 30) << "the line shows the definition's gaps";
    }
  }
}

// BEGIN APPLICATION STRUCTURE with an identifier, a type and its
// inheritance flag.
Element beginStructure(const std::string& id) {
  return Element(kBeginApplicationStructure).string(id).string("grobject").int16(0);
}

// APPLICATION STRUCTURE ATTRIBUTE 'visibility': an enumeration, one value.
Element visibility(int on) {
  const std::string record{'\0', '\5', '\0', '\1', '\0', static_cast<char>(on)};
  return Element(kApplicationStructureAttribute).string("visibility").string(record);
}

TEST(ApplicationStructure, AnInvisibleStructureDrawsNothingUnlessAChildSaysOtherwise) {
  auto r = runOn(onePicture([](Metafile& m) {
    m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
    m.add(beginStructure("hidden")).add(visibility(0));
    m.add(Element(kBeginApplicationStructureBody));
    m.rectangle({100, 100}, {150, 150});
    m.add(beginStructure("child"));  // inherits: hidden
    m.add(Element(kBeginApplicationStructureBody));
    m.rectangle({200, 100}, {250, 150});
    m.add(Element(kEndApplicationStructure));
    m.add(beginStructure("shown")).add(visibility(1));
    m.add(Element(kBeginApplicationStructureBody));
    m.rectangle({300, 100}, {350, 150});
    m.add(Element(kEndApplicationStructure));
    m.add(Element(kEndApplicationStructure));
    m.rectangle({400, 100}, {450, 150});  // after the structure: drawn
  }));
  EXPECT_EQ(shownAt(*r, 125, 125), kBlack);
  EXPECT_EQ(shownAt(*r, 225, 125), kBlack);
  EXPECT_EQ(shownAt(*r, 325, 125), kRed);
  EXPECT_EQ(shownAt(*r, 425, 125), kRed);
}

// A protection region defined by a rectangle (drawn as its outline only),
// then a wide red bar across it under each indicator: 1 off draws it all,
// 2 only inside the region, 3 only outside; a region index with no outline
// limits nothing. Also zoomed in, where the region's mask is made anew.
TEST(ProtectionRegion, ClipsToTheRegionOrShieldsIt) {
  struct Case {
    int indicator;
    int index;
    bool zoomed;
    Rgb6 inside, outside;
  } cases[] = {
      {1, 1, false, kRed, kRed},     {2, 1, false, kRed, kBlack}, {3, 1, false, kBlack, kRed},
      {2, 7, false, kRed, kRed},     {2, 1, true, kRed, kBlack},  {3, 1, true, kBlack, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.indicator << " " << c.index << (c.zoomed ? " zoomed" : ""));
    const auto bytes = onePicture([&](Metafile& m) {
      m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
      m.add(Element(kBeginProtectionRegion).int16(1));
      m.rectangle({200, 200}, {440, 280});
      m.add(Element(kEndProtectionRegion));
      m.add(Element(kProtectionRegionIndicator).int16(static_cast<std::int16_t>(c.index))
                .int16(static_cast<std::int16_t>(c.indicator)));
      m.rectangle({100, 220}, {540, 260});
    });
    auto r = std::make_unique<ViewerRun>(c.zoomed ? "KP+ Space" : "");
    r->dir().write("t.cgm", bytes);
    ASSERT_EQ(r->run({"t.cgm"}), 0);
    // Zoomed into the middle half (VDC 160..479 x 120..359) the points move.
    const auto at = [&](int x, int y) {
      if (!c.zoomed) return shownAt(*r, x, y);
      return r->device().shownPixel((x - 159) * 2, 479 - (y - 119) * 2);
    };
    EXPECT_EQ(at(320, 240), c.inside);
    EXPECT_EQ(at(170, 240), c.outside);
    EXPECT_EQ(at(470, 240), c.outside);
    EXPECT_EQ(at(320, 300), kBlack) << "the region's own rectangle is not drawn";
  }
}

// Every closed shape defines a region, as its fill covers: a red bar across
// the region's shape shows only inside it (indicator 2). The closed figure
// is an open arc whose figure closes it straight across.
TEST(ProtectionRegion, EveryClosedShapeDefinesOne) {
  struct Case {
    const char* shape;
    std::function<void(Metafile&)> define;
    cgmw::Point inside, outside;
  };
  const Case cases[] = {
      {"ellipse", [](Metafile& m) { m.ellipse({320, 240}, {470, 240}, {320, 330}); }, {460, 240}, {480, 240}},
      {"circle", [](Metafile& m) { m.circle({320, 240}, 100); }, {410, 240}, {430, 240}},
      {"pie", [](Metafile& m) { m.circularArcCentreClose({320, 240}, {1, 0}, {0, 1}, 150, 0); },
       {400, 260}, {400, 220}},
      {"pie, other side", [](Metafile& m) { m.circularArcCentreClose({320, 240}, {1, 0}, {0, 1}, 150, 0); },
       {330, 270}, {300, 260}},
      {"elliptical chord",
       [](Metafile& m) { m.ellipticalArcClose({320, 240}, {470, 240}, {320, 330}, {1, 0}, {-1, 0}, 1); },
       {400, 260}, {400, 220}},
      {"three-point chord", [](Metafile& m) { m.circularArc3PointClose({170, 240}, {320, 390}, {470, 240}, 1); },
       {400, 260}, {400, 220}},
      {"closed figure",
       [](Metafile& m) { m.beginFigure().circularArcCentre({320, 240}, {1, 0}, {-1, 0}, 150).endFigure(); },
       {400, 260}, {400, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto r = runOn(onePicture([&](Metafile& m) {
      m.interiorStyle(cgmw::interior::kSolid).fillColour(2);
      m.add(Element(kBeginProtectionRegion).int16(1));
      c.define(m);
      m.add(Element(kEndProtectionRegion));
      m.add(Element(kProtectionRegionIndicator).int16(1).int16(2));
      m.rectangle({50, 200}, {590, 280});
    }));
    EXPECT_EQ(shownAt(*r, c.inside.x, c.inside.y), kRed);
    EXPECT_EQ(shownAt(*r, c.outside.x, c.outside.y), kBlack);
    EXPECT_EQ(shownAt(*r, 60, 240), kBlack);
  }
}

// INTERPOLATED INTERIOR, parallel: from red at the reference point to blue
// 200 pixels to the right. The share of blue grows steadily across the fill.
TEST(InterpolatedInterior, AParallelRampReadsAsARamp) {
  auto r = runOn(onePicture([](Metafile& m) {
    m.add(vdcValues(kFillReferencePoint, {100, 100}));
    m.add(Element(kInterpolatedInterior)
              .int16(1)
              .int16(200)
              .int16(0)
              .int16(1)
              .real(cgmw::Real(1))
              .byte(2)
              .byte(3));
    m.interiorStyle(6);
    m.rectangle({100, 100}, {300, 140});
  }));
  int previous = -1;
  for (int band = 0; band < 10; ++band) {
    int blue = 0;
    int other = 0;
    for (int x = 100 + 20 * band; x < 120 + 20 * band; ++x) {
      for (int y = 110; y < 130; ++y) {
        const Rgb6 c = shownAt(*r, x, y);
        if (c == kBlue) {
          ++blue;
        } else if (c != kRed) {
          ++other;
        }
      }
    }
    EXPECT_EQ(other, 0) << band;
    EXPECT_GT(blue, previous) << band;
    previous = blue;
  }
  EXPECT_LT(shownAt(*r, 101, 120) == kBlue ? 1 : 0, 1);
}

TEST(InterpolatedInterior, WithoutADefinitionTheInteriorStaysHollow) {
  auto r = runOn(onePicture([](Metafile& m) {
    m.interiorStyle(6).fillColour(2);
    m.rectangle({100, 100}, {300, 140});
  }));
  EXPECT_EQ(shownAt(*r, 200, 120), kBlack);
}

}  // namespace
}  // namespace zant
