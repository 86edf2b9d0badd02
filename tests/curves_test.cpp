// Circles, arcs and ellipses: the traced chains in VDC, the circle through
// three points, the axes of an ellipse from conjugate diameters, and what
// the figures put on a screen.
#include "render/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "platform/headless_device.h"
#include "platform/memory.h"
#include "raster/fill_pool.h"

namespace zant {

// For readable failures (internal: other tests may print the type too).
static void PrintTo(const Vector16& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Vector16> trace(Ellipse e, Angle start, Angle end, Closure closure = Closure::kOpen) {
  std::int16_t points[2 * kArcListPoints];
  const int n = traceArcPoints(e, start, end, closure, kArcStep, points);
  std::vector<Vector16> chain;
  for (int i = 0; i < n; ++i) chain.push_back({points[2 * i], points[2 * i + 1]});
  return chain;
}

Ellipse circleAt(std::int16_t x, std::int16_t y, std::int16_t r) { return {{x, y}, r, r, 0}; }

TEST(TraceArcPoints, AWholeCircleStartsOnTheXAxisAndEndsWithItsFirstPointTwice) {
  const std::vector<Vector16> chain = trace(circleAt(0, 0, 1000), 0, 0, Closure::kFull);
  ASSERT_EQ(chain.size(), 74u);
  const Vector16 first[] = {{999, 0}, {996, 87}, {985, 173}, {966, 258}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chain[i], first[i]) << i;
  EXPECT_EQ(chain[72], (Vector16{999, 0}));  // the point at 3600
  EXPECT_EQ(chain[73], (Vector16{999, 0}));  // the end point at 0
  // Quarter way round, and counterclockwise all the way.
  EXPECT_EQ(chain[18], (Vector16{0, 999}));
  for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
    const std::int32_t cross = chain[i - 1].x * chain[i].y - chain[i - 1].y * chain[i].x;
    ASSERT_GT(cross, 0) << i;
  }
}

TEST(TraceArcPoints, ArcsRunCounterclockwiseFromStartToEnd) {
  struct Case {
    const char* label;
    Ellipse ellipse;
    Angle start, end;
    std::size_t points;
    Vector16 first, last;
  };
  const Case cases[] = {
      // Start vector (1, 0), end vector (0, 1).
      {"a quarter circle", circleAt(0, 0, 1000), fixedAtan2(0, 1), fixedAtan2(1, 0), 19,
       {999, 0}, {0, 999}},
      // The vectors exchanged: the other 270 degrees, through 0.
      {"three quarters through 0", circleAt(0, 0, 1000), fixedAtan2(1, 0), fixedAtan2(0, 1), 56,
       {0, 999}, {999, 0}},
      // Axes 1000 and 500 from 45 to 135 degrees: parametric 634 to 1166.
      {"an elliptical arc", Ellipse{{0, 0}, 1000, 500, 0}, 450, 1350, 12, {447, 446}, {-448, 446}},
      // Sweep 30: the start and the end, nothing between.
      {"a sweep of 3 degrees", circleAt(0, 0, 1000), 0, 30, 2, {999, 0}, {998, 52}},
      // The parametric angles of a flat ellipse coincide (span 0): a 1-degree
      // arc around the start, from -5 (whose sine the table takes as 0) to 5.
      {"a tiny arc with no span", Ellipse{{0, 0}, 1, 1000, 0}, 10, 20, 2, {0, 0}, {0, 8}},
      // Sweep 355 with a span as large: an arc, not a whole circle.
      {"355 degrees of a circle", circleAt(0, 0, 1000), 0, 3550, 72, {999, 0}, {996, -88}},
      // Sweep 359 on a flat ellipse whose parametric span is 0: whole.
      {"355 degrees with no span", Ellipse{{0, 0}, 1, 1000, 0}, 3590, 3580, 74, {0, 0}, {0, 0}},
      // The centre is added after the rotation.
      {"moved and turned", Ellipse{{100, -200}, 1000, 500, 900}, 900, 1800, 19, {100, 799},
       {-399, -200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Vector16> chain = trace(c.ellipse, c.start, c.end);
    ASSERT_EQ(chain.size(), c.points);
    EXPECT_EQ(chain.front(), c.first);
    EXPECT_EQ(chain.back(), c.last);
  }
}

TEST(TraceArcPoints, AnArcEndingJustBelowTheAxisEndsThere) {
  // The step from 3553 passes both the end (3580) and the full turn; the
  // chain still ends at 3580 instead of running round the circle.
  const std::vector<Vector16> arc = trace(circleAt(0, 0, 1000), 3003, 3580);
  EXPECT_EQ(arc.size(), 13u);
  EXPECT_EQ(arc.back(), trace(circleAt(0, 0, 1000), 3580, 3581).front());
  // The same on a tiny arc of a flat ellipse, whose parametric angles are
  // 3553 and 3556.
  EXPECT_EQ(trace(Ellipse{{0, 0}, 1, 27, 0}, 2954, 2999).size(), 2u);
}

TEST(TraceArcPoints, NeverStoresMoreThanTheListHolds) {
  // A step finer than the list allows ends the chain at the list's end
  // instead of running past it.
  std::int16_t points[2 * kArcListPoints + 2];
  points[2 * kArcPointsMax] = 12345;
  const int n = traceArcPoints(circleAt(0, 0, 1000), 0, 0, Closure::kFull, 10, points);
  EXPECT_EQ(n, kArcPointsMax);
  EXPECT_EQ(points[2 * kArcPointsMax], 12345);
  // A step of 0 would never get anywhere: it is taken as the usual step.
  EXPECT_EQ(traceArcPoints(circleAt(0, 0, 1000), 0, 0, Closure::kFull, 0, points), 74);
}

TEST(CircleThrough3Points, TheEdgeCases) {
  struct Case {
    const char* label;
    Vector16 p1, p2, p3;
    int result;
    Vector16 centre;
    std::int16_t radius;
    bool clockwise;
  };
  const Case cases[] = {
      {"upper half, counterclockwise", {1000, 0}, {0, 1000}, {-1000, 0}, kCircleFound, {0, 0},
       1000, false},
      {"upper half, clockwise", {-1000, 0}, {0, 1000}, {1000, 0}, kCircleFound, {0, 0}, 1000, true},
      {"on a line, the middle point between", {0, 0}, {10, 0}, {20, 0}, kCircleNone, {0, 0}, 0,
       false},
      {"folding back", {0, 0}, {100, 0}, {50, 0}, kCircleFoldsBack, {62, 0}, 62, false},
      // Bisector directions 0 and 359.7 degrees: nearly a full turn apart,
      // and a centre some 38000 units away.
      // One of each of the four ways of solving for the centre, by the
      // cosine or sine of the first or second bisector.
      {"by the first cosine", {996, -2768}, {193, 545}, {1976, -2983}, kCircleFound, {1938, -786},
       2195, true},
      {"by the second cosine", {2700, 648}, {-819, 2910}, {-1126, 1842}, kCircleFound, {965, 1821},
       2094, false},
      {"by the first sine", {682, 868}, {2337, 109}, {-1281, -2232}, kCircleFound, {688, -1306},
       2174, true},
      {"by the second sine", {-275, 2910}, {2826, 1102}, {457, 1159}, kCircleFound, {1679, 2700},
       1965, true},
      // All three points fit, the centre (33000, 0) does not.
      {"a small circle centred beyond the range", {32293, 707}, {32000, 0}, {32293, -707},
       kCircleTooLarge, {0, 0}, 0, false},
      {"almost on a line, centre far away", {320, 440}, {320, 240}, {319, 40}, kCircleTooLarge,
       {0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CircleThrough3 circle = circleThrough3Points(c.p1, c.p2, c.p3);
    EXPECT_EQ(circle.result, c.result);
    if (c.result == kCircleNone || c.result == kCircleTooLarge) continue;
    EXPECT_EQ(circle.centre, c.centre);
    EXPECT_EQ(circle.radius, c.radius);
    if (c.result == kCircleFound) {
      EXPECT_EQ(circle.clockwise, c.clockwise);
    }
  }
}

TEST(CircleThrough3Points, FindsTheCircleOfPointsSpreadRoundIt) {
  // Points on known circles, at least 30 degrees apart, in either turning
  // direction: each of the four cases of the construction gets used.
  std::mt19937 random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    const double radius = std::uniform_real_distribution<double>(20, 12000)(random);
    const double cx = std::uniform_real_distribution<double>(-10000, 10000)(random);
    const double cy = std::uniform_real_distribution<double>(-10000, 10000)(random);
    double theta[3];
    theta[0] = std::uniform_real_distribution<double>(0, 360)(random);
    theta[1] = theta[0] + std::uniform_real_distribution<double>(30, 150)(random);
    theta[2] = theta[1] + std::uniform_real_distribution<double>(30, 150)(random);
    const bool clockwise = trial % 2 == 1;
    Vector16 p[3];
    for (int i = 0; i < 3; ++i) {
      const double t = (clockwise ? -theta[i] : theta[i]) * kPi / 180.0;
      p[i] = {static_cast<std::int16_t>(std::lround(cx + radius * std::cos(t))),
              static_cast<std::int16_t>(std::lround(cy + radius * std::sin(t)))};
    }
    const CircleThrough3 circle = circleThrough3Points(p[0], p[1], p[2]);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": (" << p[0].x << ", " << p[0].y
                                      << "), (" << p[1].x << ", " << p[1].y << "), (" << p[2].x
                                      << ", " << p[2].y << ")");
    ASSERT_EQ(circle.result, kCircleFound);
    const double tolerance = radius / 100 + 3;
    EXPECT_NEAR(circle.centre.x, cx, tolerance);
    EXPECT_NEAR(circle.centre.y, cy, tolerance);
    EXPECT_NEAR(circle.radius, radius, tolerance);
    EXPECT_EQ(circle.clockwise, clockwise);
  }
}

TEST(CircleThrough3Points, NearlyStraightPathsGiveACircleThatFitsOrNone) {
  // Straight on with the third point a little to either side, at all
  // lengths and in all directions: the bisectors are close to parallel and
  // their directions may differ by nearly a full turn. Whatever comes out
  // is either reported as too large, or a circle through the first point
  // whose centre and radius fit.
  const std::int16_t lengths[] = {1, 30, 200, 1000, 8000, 16000};
  const Vector16 directions[] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}};
  int tooLarge = 0;
  for (const std::int16_t length : lengths) {
    for (const Vector16 d : directions) {
      for (int side = -40; side <= 40; ++side) {
        const Vector16 p1{0, 0};
        const Vector16 p2{static_cast<std::int16_t>(d.x * length),
                          static_cast<std::int16_t>(d.y * length)};
        const Vector16 p3{static_cast<std::int16_t>(2 * d.x * length - d.y * side),
                          static_cast<std::int16_t>(2 * d.y * length + d.x * side)};
        const CircleThrough3 circle = circleThrough3Points(p1, p2, p3);
        if (circle.result == kCircleTooLarge) ++tooLarge;
        if (circle.result != kCircleFound) continue;
        EXPECT_GE(circle.radius, 0);
        const double distance = std::hypot(static_cast<double>(circle.centre.x),
                                           static_cast<double>(circle.centre.y));
        EXPECT_NEAR(circle.radius, distance, distance / 100 + 2)
            << length << " " << d.x << "," << d.y << " " << side;
      }
    }
  }
  EXPECT_GT(tooLarge, 0);
}

TEST(EllipseAxes, FromConjugateDiameters) {
  struct Case {
    const char* label;
    Vector16 u, v;
    Ellipse axes;
  };
  const Case cases[] = {
      {"the axes themselves", {1000, 0}, {0, 500}, {{0, 0}, 1000, 500, 0}},
      {"turned by 30 degrees", {728, 618}, {-531, 236}, {{0, 0}, 999, 499, 297}},
      {"the axes, one reversed", {0, 500}, {-1000, 0}, {{0, 0}, 500, 1000, 900}},
      {"no diameters at all", {0, 0}, {0, 0}, {{0, 0}, 0, 0, 0}},
      // The construction's line from v runs level (its sine is 0): the
      // lengths come from its cosine instead (the ellipse's semi-axes are
      // 2651 and 1078, the longer one at 196.8 degrees).
      {"a level construction line", {-435, -1209}, {2520, 435}, {{0, 0}, 2651, 1079, 1968}},
      // m straight below the centre (its cosine is 0), as in an elliptical
      // arc of a libplot file: semi-axes 938 and 774, turned by 36.8 degrees.
      {"m below the centre", {328, 820}, {-819, 164}, {{0, 0}, 939, 772, 363}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Ellipse e = ellipseAxes(c.u, c.v);
    EXPECT_EQ(e.rx, c.axes.rx);
    EXPECT_EQ(e.ry, c.axes.ry);
    EXPECT_EQ(e.rotation, c.axes.rotation);
    EXPECT_EQ(e.centre, (Vector16{0, 0}));
  }
}

// The distance from p to the nearest segment of the chain.
double distanceToChain(const std::vector<Vector16>& chain, double px, double py) {
  double best = 1e9;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const double ax = chain[i - 1].x, ay = chain[i - 1].y;
    const double bx = chain[i].x - ax, by = chain[i].y - ay;
    const double length2 = bx * bx + by * by;
    double t = length2 == 0 ? 0 : ((px - ax) * bx + (py - ay) * by) / length2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    best = std::min(best, std::hypot(px - ax - t * bx, py - ay - t * by));
  }
  return best;
}

TEST(EllipseAxes, TheTracedEllipsePassesThroughBothDiameterEnds) {
  // Conjugate semi-diameters of ellipses with axes A and B turned by rot:
  // the points at parametric angles t and t + 90 degrees. The construction
  // divides by the cosine of the direction to m, the midpoint of v and u
  // turned back by a quarter, and by the sine of the direction from v to m;
  // where either is small the tables' errors are blown up (by a hundred
  // units and more), so only the cases where both are 1/2 or more are held
  // to the tolerance.
  std::mt19937 random(11);
  int checked = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const double a = std::uniform_real_distribution<double>(300, 3000)(random);
    const double b = std::uniform_real_distribution<double>(150, 3000)(random);
    const double rot = std::uniform_real_distribution<double>(0, 2 * kPi)(random);
    const double t = std::uniform_real_distribution<double>(0, 2 * kPi)(random);
    const auto on = [&](double s) {
      const double x = a * std::cos(s), y = b * std::sin(s);
      const double turnedX = x * std::cos(rot) - y * std::sin(rot);
      const double turnedY = x * std::sin(rot) + y * std::cos(rot);
      return Vector16{static_cast<std::int16_t>(std::lround(turnedX)),
                      static_cast<std::int16_t>(std::lround(turnedY))};
    };
    const Vector16 u = on(t);
    const Vector16 v = on(t + kPi / 2);
    const int p = (v.x + u.y) / 2;
    const int q = (v.y - u.x) / 2;
    if (std::abs(std::cos(std::atan2(q, p))) < 0.5) continue;
    if (std::abs(std::sin(std::atan2(q - v.y, v.x - p))) < 0.5) continue;
    ++checked;
    const Ellipse e = ellipseAxes(u, v);
    SCOPED_TRACE(::testing::Message() << "u (" << u.x << ", " << u.y << "), v (" << v.x << ", "
                                      << v.y << ") gives " << e.rx << ", " << e.ry << ", "
                                      << e.rotation);
    const std::vector<Vector16> chain = trace(e, 0, 0, Closure::kFull);
    const double tolerance = std::max(a, b) / 100 + 3;
    EXPECT_LT(distanceToChain(chain, u.x, u.y), tolerance);
    EXPECT_LT(distanceToChain(chain, v.x, v.y), tolerance);
    // The semi-axes, whichever way round they came out.
    const double big = std::max(e.rx, e.ry), small = std::min(e.rx, e.ry);
    EXPECT_NEAR(big, std::max(a, b), tolerance);
    EXPECT_NEAR(small, std::min(a, b), tolerance);
  }
  EXPECT_GT(checked, 200);
}

// A VGA screen where one VDC unit is one pixel, y down, and everything a
// figure is drawn with.
constexpr std::int16_t kLineColour = 2;
constexpr std::int16_t kFillColour = 4;
constexpr std::int16_t kEdgeColour = 5;

// The headless screen, keeping the point lists drawpoly was given.
class RecordingScreen : public HeadlessDevice {
 public:
  RecordingScreen() : HeadlessDevice(HeadlessOptions{}) {}
  void drawpoly(int n, const std::int16_t* points) override {
    polylines.emplace_back();
    for (int i = 0; i < n; ++i) polylines.back().push_back({points[2 * i], points[2 * i + 1]});
    HeadlessDevice::drawpoly(n, points);
  }
  std::vector<std::vector<Vector16>> polylines;
};

class Canvas : public ::testing::Test {
 protected:
  Canvas() {
    device.initgraph(kDriverVga, kModeVgaHigh);
    computeMapping(mapping, device, VdcRect{0, 479, 639, 0});
    allocateFillPool(pool, memory, 16000);
    device.attachFillPool(&pool);
    colours.fillRow = kFillColour;
    colours.colourRows[kFillColour].fore = kFillColour;
  }
  ~Canvas() override { releaseFillPool(pool); }

  ShapeContext shape(std::int16_t interior, std::int16_t edgeVisibility,
                     std::uint16_t linePattern = kSolidPattern) {
    return ShapeContext{
        device,
        mapping,
        FillContext{colours, settings, FillStyle{interior, 0}, 1, ScreenRect{0, 0, 639, 479}},
        LineStyle{DashPatterns{linePattern, linePattern}, 1},
        kLineColour,
        EdgeStyle{LineStyle{}, edgeVisibility},
        kEdgeColour,
        LineBackdrop{},
    };
  }

  int pixel(int x, int y) { return device.pixel(x, y); }
  int count(int colour) {
    int n = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) n += pixel(x, y) == colour;
    }
    return n;
  }
  // Whether a pixel within one of (x, y) has the colour.
  bool near(int x, int y, int colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (pixel(x + dx, y + dy) == colour) return true;
      }
    }
    return false;
  }

  RecordingScreen device;
  DeviceMapping mapping;
  MemorySource memory;
  FillNodePool pool;
  ColourTable colours;
  ViewerSettings settings;
};

TEST_F(Canvas, TheMappingIsOnePixelPerUnit) {
  EXPECT_EQ(mapPoint(mapping, 320, 240), (DevicePoint{320, 240}));
  EXPECT_EQ(mapPoint(mapping, 10, 400), (DevicePoint{10, 400}));
}

TEST_F(Canvas, AClosedFigureWithEmptyInteriorAndInvisibleEdgesDrawsNothing) {
  for (const Closure closure : {Closure::kPie, Closure::kChord, Closure::kFull}) {
    EXPECT_EQ(traceArc(shape(kInteriorEmpty, 0), circleAt(320, 240, 100), 0, 900, closure), -1);
  }
  drawArc3Point(shape(kInteriorEmpty, 0), {420, 240}, {320, 340}, {220, 240}, Closure::kPie);
  EXPECT_EQ(count(0), 640 * 480);
  // The open arc is drawn whatever the interior and edges.
  EXPECT_EQ(traceArc(shape(kInteriorEmpty, 0), circleAt(320, 240, 100), 0, 900, Closure::kOpen), 0);
  EXPECT_GT(count(kLineColour), 0);
}

TEST_F(Canvas, AHollowPieWithInvisibleEdgesIsOutlinedInTheFillColourRadiiIncluded) {
  ASSERT_EQ(hollowOutlineColour(shape(kInteriorHollow, 0)), kFillColour);
  EXPECT_EQ(traceArc(shape(kInteriorHollow, 0), circleAt(320, 240, 100), 0, 900, Closure::kPie), 0);
  // Both radii: along the x axis to (419, 240), and to (320, 339).
  for (int d = 5; d < 95; d += 10) {
    EXPECT_EQ(pixel(320 + d, 240), kFillColour) << d;
    EXPECT_EQ(pixel(320, 240 + d), kFillColour) << d;
  }
  EXPECT_TRUE(near(390, 310, kFillColour));  // the arc at 45 degrees
  EXPECT_EQ(pixel(350, 270), 0);             // the hollow interior
  EXPECT_EQ(count(kEdgeColour) + count(kLineColour), 0);
  EXPECT_EQ(count(kFillColour), 640 * 480 - count(0));
}

TEST_F(Canvas, AChordIsClosedStraightAcrossNotThroughTheCentre) {
  EXPECT_EQ(traceArc(shape(kInteriorHollow, 0), circleAt(320, 240, 100), 0, 900, Closure::kChord),
            0);
  EXPECT_TRUE(near(370, 290, kFillColour));  // halfway along the chord
  EXPECT_EQ(pixel(340, 240), 0);             // no radii
  EXPECT_EQ(pixel(320, 260), 0);
}

TEST_F(Canvas, OutlinesAreClosedOnceAndPiesRunThroughTheCentre) {
  struct Case {
    const char* label;
    Closure closure;
    Angle start, end;
    std::size_t points;  // the outline, back to its first point
    Vector16 beforeLast;
  };
  const Case cases[] = {
      // 74 traced points, the last two repeating the first (at 3600 and at
      // 0); one is dropped and the first point added again.
      {"a whole circle", Closure::kFull, 0, 0, 74, {419, 240}},
      // 19 traced points, the centre, the first point again.
      {"a quarter pie", Closure::kPie, 0, 900, 21, {320, 240}},
      {"a quarter chord", Closure::kChord, 0, 900, 20, {320, 339}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    device.polylines.clear();
    traceArc(shape(kInteriorHollow, 1), circleAt(320, 240, 100), c.start, c.end, c.closure);
    ASSERT_EQ(device.polylines.size(), 1u);
    const std::vector<Vector16>& outline = device.polylines[0];
    ASSERT_EQ(outline.size(), c.points);
    EXPECT_EQ(outline.front(), (Vector16{419, 240}));
    EXPECT_EQ(outline.back(), outline.front());
    EXPECT_EQ(outline[outline.size() - 2], c.beforeLast);
  }
  // An open arc is drawn as traced, not closed.
  device.polylines.clear();
  traceArc(shape(kInteriorHollow, 1), circleAt(320, 240, 100), 0, 900, Closure::kOpen);
  ASSERT_EQ(device.polylines.size(), 1u);
  EXPECT_EQ(device.polylines[0].size(), 19u);
  EXPECT_EQ(device.polylines[0].back(), (Vector16{320, 339}));
}

TEST_F(Canvas, ADashedArcRunsItsDashesOnThroughTheChain) {
  traceArc(shape(kInteriorEmpty, 0), circleAt(320, 240, 100), 0, 1800, Closure::kOpen);
  const int solid = count(kLineColour);
  device.cleardevice();
  device.polylines.clear();
  traceArc(shape(kInteriorEmpty, 0, 0x00FF), circleAt(320, 240, 100), 0, 1800, Closure::kOpen);
  EXPECT_TRUE(device.polylines.empty());  // segment by segment, not one drawpoly
  // 8 on, 8 off along the whole chain, not restarted at every 9-pixel segment.
  EXPECT_NEAR(count(kLineColour), solid / 2, solid / 10);
}

TEST_F(Canvas, AFilledCircleCoversItsDiscAndOnlyItsDisc) {
  drawCircle(shape(kInteriorSolid, 0), {320, 240}, 100);
  EXPECT_EQ(pixel(320, 240), kFillColour);
  EXPECT_EQ(pixel(400, 240), kFillColour);
  EXPECT_EQ(pixel(240, 240), kFillColour);
  EXPECT_EQ(pixel(320, 160), kFillColour);
  EXPECT_EQ(pixel(320, 320), kFillColour);
  EXPECT_EQ(pixel(425, 240), 0);
  EXPECT_EQ(pixel(320, 135), 0);
  EXPECT_EQ(pixel(395, 315), 0);  // outside, beyond the 45-degree point (390, 310)
  const int area = count(kFillColour);
  EXPECT_NEAR(area, kPi * 100 * 100, kPi * 100 * 100 / 50);
  EXPECT_EQ(area, 640 * 480 - count(0));  // no outline with invisible edges
}

TEST_F(Canvas, VisibleEdgesOutlineTheFillInTheEdgeColour) {
  drawCircle(shape(kInteriorSolid, 1), {320, 240}, 100);
  EXPECT_EQ(pixel(320, 240), kFillColour);
  EXPECT_EQ(pixel(419, 240), kEdgeColour);  // the chain's first point
  EXPECT_TRUE(near(320, 339, kEdgeColour));
  EXPECT_TRUE(near(221, 240, kEdgeColour));
  EXPECT_EQ(count(kLineColour), 0);
}

TEST_F(Canvas, AnEllipseLiesAlongItsAxes) {
  drawEllipse(shape(kInteriorSolid, 0), {320, 240}, {420, 240}, {320, 290});
  EXPECT_EQ(pixel(410, 240), kFillColour);
  EXPECT_EQ(pixel(230, 240), kFillColour);
  EXPECT_EQ(pixel(320, 280), kFillColour);
  EXPECT_EQ(pixel(320, 300), 0);
  EXPECT_EQ(pixel(320, 180), 0);
}

TEST_F(Canvas, AThreePointArcPassesThroughItsMiddlePointEitherWayRound) {
  // The counterclockwise arc from (520, 240) through (320, 440) to (120, 240)
  // and the same points given the other way round draw the same half.
  const Vector16 right{520, 240}, bottom{320, 440}, left{120, 240};
  drawArc3Point(shape(kInteriorEmpty, 0), right, bottom, left, Closure::kOpen);
  EXPECT_TRUE(near(320, 439, kLineColour));
  EXPECT_FALSE(near(320, 41, kLineColour));
  const int drawn = count(kLineColour);
  device.cleardevice();
  drawArc3Point(shape(kInteriorEmpty, 0), left, bottom, right, Closure::kOpen);
  EXPECT_TRUE(near(320, 439, kLineColour));
  EXPECT_FALSE(near(320, 41, kLineColour));
  EXPECT_NEAR(count(kLineColour), drawn, drawn / 20);
}

TEST_F(Canvas, AnEllipticalArcRunsFromTheFirstDiameterEndTowardsTheSecond) {
  // Axes 150 and 75 around (320, 240); the second diameter end lies a
  // quarter turn clockwise of the first (VDC y grows down the screen here).
  // From the first end to the second, that way: one quarter of the
  // ellipse, not the three quarters counterclockwise.
  const Vector16 centre{320, 240};
  drawEllipticalArc(shape(kInteriorEmpty, 0), centre, {470, 240}, {320, 165}, {150, 0}, {0, -75},
                    Closure::kOpen);
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pixel(x, y) != kLineColour) continue;
      (x >= 320 && y <= 240 ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
  // With the diameters the other way round the same vectors give the other
  // three quarters.
  device.cleardevice();
  drawEllipticalArc(shape(kInteriorEmpty, 0), centre, {470, 240}, {320, 315}, {150, 0}, {0, -75},
                    Closure::kOpen);
  EXPECT_GT(count(kLineColour), 2 * inside);
}

TEST_F(Canvas, AThreePointArcOnALineDrawsNothing) {
  drawArc3Point(shape(kInteriorSolid, 1), {100, 100}, {200, 100}, {300, 100}, Closure::kOpen);
  drawArc3Point(shape(kInteriorSolid, 1), {100, 100}, {200, 100}, {300, 100}, Closure::kChord);
  EXPECT_EQ(count(0), 640 * 480);
}

TEST_F(Canvas, ACircleTooLargeForSixteenBitsIsDrawnAsTheStraightPath) {
  const Vector16 p1{320, 440}, p2{320, 240}, p3{319, 40};
  ASSERT_EQ(circleThrough3Points(p1, p2, p3).result, kCircleTooLarge);
  // Open: the two segments in the line colour, nothing else.
  drawArc3Point(shape(kInteriorSolid, 1), p1, p2, p3, Closure::kOpen);
  EXPECT_EQ(pixel(320, 340), kLineColour);
  EXPECT_TRUE(near(320, 140, kLineColour));
  EXPECT_EQ(pixel(320, 20), 0);
  EXPECT_EQ(count(kLineColour), 640 * 480 - count(0));
  EXPECT_LT(count(kLineColour), 420);
  // Closed, pie or chord: the triangle outlined with the edges.
  for (const std::int16_t closeType : {0, 1}) {
    device.cleardevice();
    drawArc3Point(shape(kInteriorSolid, 1), p1, p2, p3, closureOfType(closeType));
    EXPECT_EQ(pixel(320, 340), kEdgeColour) << closeType;
    EXPECT_TRUE(near(319, 40, kEdgeColour)) << closeType;
    EXPECT_EQ(count(kLineColour), 0) << closeType;
    EXPECT_LT(640 * 480 - count(0), 1000) << closeType;
  }
  // Empty with invisible edges still draws nothing.
  device.cleardevice();
  drawArc3Point(shape(kInteriorEmpty, 0), p1, p2, p3, Closure::kPie);
  EXPECT_EQ(count(0), 640 * 480);
}

TEST_F(Canvas, ExtremeCoordinatesAreSurvived) {
  // Points anywhere in the 16-bit range, in every closure: nothing may
  // crash or overrun (the sanitizer builds watch), and every figure ends.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> any(-32768, 32767);
  const Closure closures[] = {Closure::kOpen, Closure::kPie, Closure::kChord};
  for (int trial = 0; trial < 400; ++trial) {
    const auto v = [&] { return Vector16{static_cast<std::int16_t>(any(random)),
                                         static_cast<std::int16_t>(any(random))}; };
    const Closure closeType = closures[trial % 3];
    const ShapeContext s = shape(trial % 2 == 0 ? kInteriorSolid : kInteriorHollow, trial % 3 == 0);
    drawArc3Point(s, v(), v(), v(), closeType);
    drawArcCentre(s, v(), v(), v(), static_cast<std::int16_t>(any(random)), closeType);
    drawEllipticalArc(s, v(), v(), v(), v(), v(), closeType);
    drawEllipse(s, v(), v(), v());
    drawCircle(s, v(), static_cast<std::int16_t>(any(random)));
  }
}

}  // namespace
}  // namespace zant
