// Polygons, rectangles, polygon sets and markers through the whole viewer,
// pixel by pixel. The fixtures use a VDC extent whose units are the screen's
// pixels, y down, so that VDC (x, y) is pixel (x, y).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "raster/raster_device.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Point;
using cgmw::PolygonSetPoint;
using cgmw::Rgb;
using testing::ViewerRun;

constexpr int kRed = 2;    // colour index 2 of the fixtures: red
constexpr int kGreen = 3;  // colour index 3: green

std::unique_ptr<ViewerRun> draw(const std::function<void(Metafile&)>& body,
                                const std::vector<std::string>& options = {}) {
  Metafile m;
  m.beginMetafile("A").beginPicture("P").vdcExtent(0, 479, 639, 0).beginPictureBody();
  m.colourTable(kRed, {Rgb{255, 0, 0}, Rgb{0, 255, 0}});
  body(m);
  m.endPicture().endMetafile();
  auto r = std::make_unique<ViewerRun>();
  r->dir().write("a.cgm", m.bytes());
  std::vector<std::string> args = options;
  args.push_back("a.cgm");
  EXPECT_EQ(r->run(args), 0);
  return r;
}

constexpr Rgb6 kRedShown{63, 0, 0};
constexpr Rgb6 kGreenShown{0, 63, 0};
constexpr Rgb6 kWhiteShown{63, 63, 63};
constexpr Rgb6 kBlackShown{0, 0, 0};

Rgb6 at(ViewerRun& r, int x, int y) { return r.device().shownPixel(x, y); }

// The pixels of a rectangle of the screen as text, one row a line: '#' for
// a pixel of the colour, '.' for black, '?' for anything else.
std::string picture(ViewerRun& r, int left, int top, int right, int bottom, Rgb6 colour) {
  std::string text;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const Rgb6 c = at(r, x, y);
      text += c == colour ? '#' : (c == kBlackShown ? '.' : '?');
    }
    text += '\n';
  }
  return text;
}

TEST(Polygon, ARectangleFillsLeftOfAndAboveItsRightAndBottomEdges) {
  // Corners (10, 10) and (20, 20): x 10 to 19 on rows 10 to 19.
  auto r = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed);
    m.rectangle(Point{10, 10}, Point{20, 20});
  });
  for (int y = 9; y <= 21; ++y) {
    for (int x = 9; x <= 21; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
      ASSERT_EQ(at(*r, x, y), inside ? kRedShown : kBlackShown) << x << "," << y;
    }
  }
  // With visible edges the outline takes row 20 and column 20 as well.
  auto edged = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed).edgeVisibility(1).edgeColour(kGreen);
    m.rectangle(Point{10, 10}, Point{20, 20});
  });
  EXPECT_EQ(at(*edged, 20, 15), kGreenShown);
  EXPECT_EQ(at(*edged, 15, 20), kGreenShown);
  EXPECT_EQ(at(*edged, 10, 15), kGreenShown);
  EXPECT_EQ(at(*edged, 15, 15), kRedShown);
}

TEST(Polygon, TwoPolygonsSharingAnEdgeLeaveNoGapAndNoOverlap) {
  // Two triangles of a square split along its diagonal.
  auto r = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed).polygon({{100, 100}, {200, 100}, {100, 180}});
    m.fillColour(kGreen).polygon({{200, 100}, {200, 180}, {100, 180}});
  });
  // Every pixel of the square's fill area is covered once: the second fill
  // would overwrite the first where they overlapped, so count both colours
  // against a third fill of the whole square.
  auto whole = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed).polygon({{100, 100}, {200, 100}, {200, 180}, {100, 180}});
  });
  int red = 0;
  int green = 0;
  int area = 0;
  for (int y = 95; y <= 185; ++y) {
    for (int x = 95; x <= 205; ++x) {
      const Rgb6 c = at(*r, x, y);
      red += c == kRedShown;
      green += c == kGreenShown;
      area += at(*whole, x, y) == kRedShown;
      ASSERT_EQ(c != kBlackShown, at(*whole, x, y) == kRedShown) << x << "," << y;
    }
  }
  EXPECT_EQ(red + green, area);
  EXPECT_EQ(area, 100 * 80);
}

TEST(Polygon, ABowTieIsFilledByTheEvenOddRule) {
  auto r = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed).polygon({{100, 100}, {200, 200}, {200, 100}, {100, 200}});
  });
  EXPECT_EQ(at(*r, 150, 120), kBlackShown);  // above the crossing: outside
  EXPECT_EQ(at(*r, 110, 150), kRedShown);    // left wing
  EXPECT_EQ(at(*r, 190, 150), kRedShown);    // right wing
  EXPECT_EQ(at(*r, 150, 180), kBlackShown);
}

TEST(Polygon, InteriorStylesAndEdges) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> attributes;
    Rgb6 inside, outline;
  };
  const Case cases[] = {
      {"hollow, invisible edges: outlined in the fill colour",
       [](Metafile& m) { m.interiorStyle(0).fillColour(kRed); }, kBlackShown, kRedShown},
      {"hollow, visible edges: outlined in the edge colour",
       [](Metafile& m) { m.interiorStyle(0).fillColour(kRed).edgeVisibility(1).edgeColour(kGreen); },
       kBlackShown, kGreenShown},
      {"empty, visible edges: only the outline",
       [](Metafile& m) { m.interiorStyle(4).fillColour(kRed).edgeVisibility(1).edgeColour(kGreen); },
       kBlackShown, kGreenShown},
      {"empty, invisible edges: nothing",
       [](Metafile& m) { m.interiorStyle(4).fillColour(kRed); }, kBlackShown, kBlackShown},
      {"solid, invisible edges: no outline",
       [](Metafile& m) { m.interiorStyle(1).fillColour(kRed); }, kRedShown, kBlackShown},
      {"pattern is solid", [](Metafile& m) { m.interiorStyle(2).fillColour(kRed); }, kRedShown,
       kBlackShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = draw([&](Metafile& m) {
      c.attributes(m);
      m.polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    });
    EXPECT_EQ(at(*r, 150, 150), c.inside);
    EXPECT_EQ(at(*r, 200, 150), c.outline);  // the right edge lies outside the fill
    EXPECT_EQ(at(*r, 150, 200), c.outline);
  }
}

TEST(Polygon, DashedEdgesRunOnAcrossCornersWithOpaqueGaps) {
  auto r = draw([](Metafile& m) {
    m.interiorStyle(4).edgeVisibility(1).edgeType(2).edgeColour(kGreen).auxiliaryColour(kRed).transparency(0);
    m.polygon({{100, 100}, {105, 100}, {105, 110}});
  });
  // 8 drawn, 8 gap along the chain from the first point: the top (distances
  // 0 to 5) and two pixels down the side are drawn, the next ones are gaps
  // in the auxiliary colour. (The closing diagonal passes (100, 100) and
  // (105, 109) on its way back.)
  for (int x = 101; x <= 105; ++x) EXPECT_EQ(at(*r, x, 100), kGreenShown) << x;
  for (int y = 101; y <= 102; ++y) EXPECT_EQ(at(*r, 105, y), kGreenShown) << y;
  for (int y = 103; y <= 108; ++y) EXPECT_EQ(at(*r, 105, y), kRedShown) << y;
}

TEST(Polygon, SixteenThousandPointsAreClosedInPlace) {
  std::vector<Point> points;
  // Along y 100 and back along y 300, ending at (100, 300): the closing
  // edge runs up x 100.
  for (int i = 0; i < 16000; ++i) {
    points.push_back(i < 8000 ? Point{100 + i % 200, 100} : Point{100 + (15999 - i) % 200, 300});
  }
  auto r = draw([&](Metafile& m) { m.interiorStyle(0).fillColour(kRed).polygon(points); });
  EXPECT_EQ(at(*r, 100, 200), kRedShown);  // the closing edge, back to the first point
}

TEST(PolygonSet, AnInnerSubpolygonIsAHoleAndTheJoinsDoNotShow) {
  auto r = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed);
    m.polygonSet({{100, 100, 1}, {300, 100, 1}, {300, 300, 1}, {100, 300, 3},
                  {150, 150, 1}, {250, 150, 1}, {250, 250, 1}, {150, 250, 3}});
  });
  EXPECT_EQ(at(*r, 120, 200), kRedShown);
  EXPECT_EQ(at(*r, 200, 200), kBlackShown);  // the hole
  EXPECT_EQ(at(*r, 200, 120), kRedShown);
  // Along the join from (150, 150) back to (100, 100): filled, no seam.
  for (int d = 5; d < 50; ++d) EXPECT_EQ(at(*r, 100 + d, 100 + d), kRedShown) << d;
}

TEST(PolygonSet, EdgeFlagsDecideTheOutline) {
  // An invisible edge (flag 0) on the top is not drawn. The last
  // subpolygon is closed whatever its last flag says, and that flag's
  // visibility decides the closing edge (the left side): drawn for 1 and
  // 3, not for 0 and 2.
  const struct {
    std::int16_t lastFlag;
    Rgb6 closingEdge;
  } cases[] = {{1, kGreenShown}, {3, kGreenShown}, {0, kBlackShown}, {2, kBlackShown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "last flag " << c.lastFlag);
    auto r = draw([&](Metafile& m) {
      m.interiorStyle(4).edgeVisibility(1).edgeColour(kGreen);
      m.polygonSet({{100, 100, 0}, {200, 100, 1}, {200, 200, 1}, {100, 200, c.lastFlag}});
    });
    EXPECT_EQ(at(*r, 150, 100), kBlackShown);  // invisible top edge
    EXPECT_EQ(at(*r, 200, 150), kGreenShown);
    EXPECT_EQ(at(*r, 150, 200), kGreenShown);
    EXPECT_EQ(at(*r, 100, 150), c.closingEdge);
  }
  auto filled = draw([](Metafile& m) {
    m.interiorStyle(1).fillColour(kRed);
    m.polygonSet({{100, 100, 0}, {200, 100, 1}, {200, 200, 1}, {100, 200, 1}});
  });
  EXPECT_EQ(at(*filled, 150, 150), kRedShown);
}

TEST(PolygonSet, MoreThanNineThousandFilledPointsDrawNothing) {
  const auto set = [](int n) {
    // A square, then a subpolygon of one point repeated: no area.
    std::vector<PolygonSetPoint> points = {{100, 100, 1}, {200, 100, 1}, {200, 200, 1}, {100, 200, 3}};
    while (static_cast<int>(points.size()) < n) points.push_back({100, 100, 1});
    return points;
  };
  struct Case {
    int points;
    int style;
    Rgb6 inside, edge;
  };
  const Case cases[] = {
      {9000, 1, kRedShown, kBlackShown},
      {9001, 1, kBlackShown, kBlackShown},
      {9001, 0, kBlackShown, kRedShown},  // hollow: outlined all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, style " << c.style);
    auto r = draw([&](Metafile& m) {
      m.interiorStyle(static_cast<std::int16_t>(c.style)).fillColour(kRed).polygonSet(set(c.points));
    });
    EXPECT_EQ(at(*r, 150, 150), c.inside);
    EXPECT_EQ(at(*r, 200, 150), c.edge);
  }
}

TEST(PolygonSet, SubpolygonsOfOnePointNeverOverrunTheFillBlock) {
  // Every point closes a subpolygon of its own: three fill points a point.
  std::vector<PolygonSetPoint> points;
  for (int i = 0; i < 9000; ++i) points.push_back({100 + i % 300, 100 + (i / 300) % 300, 3});
  auto r = draw([&](Metafile& m) { m.interiorStyle(1).fillColour(kRed).polygonSet(points); });
  EXPECT_EQ(r->device().keyWaits(), 1);
}

TEST(Polymarker, EachShapeAtOneSize) {
  // Marker size 4 VDC units in absolute mode: half sizes of 2 pixels.
  struct Case {
    int type;
    const char* pixels;
  };
  const Case cases[] = {
      {1, "..#..\n.###.\n#####\n.###.\n..#..\n"},
      {2, "..#..\n..#..\n#####\n..#..\n..#..\n"},
      {3, "#...#\n.#.#.\n#####\n.#.#.\n#...#\n"},
      {4, "..#..\n.#.#.\n#...#\n.#.#.\n..#..\n"},
      {5, "#...#\n.#.#.\n..#..\n.#.#.\n#...#\n"},
      {-1, "#####\n#...#\n#...#\n#...#\n#####\n"},   // 6 square
      {-2, "..#..\n.#.#.\n.#.#.\n#...#\n#####\n"},   // 7 triangle up
      {-3, ".....\n#####\n#####\n#####\n.....\n"},   // 8 thick bar
      {-4, "#####\n#####\n#####\n#####\n#####\n"},   // 9 filled square
      {-5, "..#..\n.###.\n.###.\n#####\n#####\n"},   // 10 filled triangle
      {-6, "#####\n.#.#.\n.#.#.\n..#..\n..#..\n"},   // 11 triangle down
      {-7, "..#..\n.#.#.\n#...#\n.#.#.\n..#..\n"},   // 12 diamond
      {-8, "#####\n.#.#.\n..#..\n.#.#.\n#####\n"},   // 13 hourglass
      {-9, "#####\n##.##\n#.#.#\n##.##\n#####\n"},   // 14 square with diagonals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto r = draw([&](Metafile& m) {
      m.markerSizeSpecificationMode(0).markerSizeVdc(4).markerType(static_cast<std::int16_t>(c.type));
      m.markerColour(kRed).polymarker({{100, 100}});
    });
    EXPECT_EQ("\n" + picture(*r, 98, 98, 102, 102, kRedShown), std::string("\n") + c.pixels);
    EXPECT_EQ(picture(*r, 97, 97, 103, 103, kRedShown).find('#', 0) != std::string::npos, true);
  }
}

TEST(Polymarker, SizeZeroCollapsesOntoThePointAndMarkersAreCutByTheClip) {
  auto r = draw([](Metafile& m) {
    m.markerSizeSpecificationMode(0).markerSizeVdc(0).markerType(2).markerColour(kRed);
    m.polymarker({{100, 100}});
    m.markerSizeVdc(20).clipRectangle(Point{0, 0}, Point{300, 300});
    m.polymarker({{300, 200}});
  });
  EXPECT_EQ(picture(*r, 99, 99, 101, 101, kRedShown), "...\n.#.\n...\n");
  EXPECT_EQ(at(*r, 295, 200), kRedShown);
  EXPECT_EQ(at(*r, 300, 200), kRedShown);
  EXPECT_EQ(at(*r, 301, 200), kBlackShown);  // cut at the clip rectangle
}

}  // namespace
}  // namespace zant
