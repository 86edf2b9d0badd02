#include "cgm/curve_elements.h"

#include <algorithm>
#include <memory>
#include <new>

#include "cgm/element_reader.h"
#include "cgm/figure_elements.h"
#include "cgm/parameters.h"
#include "cgm/primitives.h"
#include "render/curve_flattening.h"
#include "render/curves.h"
#include "render/fixed_point.h"
#include "render/figure.h"
#include "render/line_style.h"
#include "cgm/point_lists.h"

namespace zant {
namespace {

// The flattened points of one element, drawn (or added to the figure) a
// chain at a time. Room for two points more than the chain holds, as the
// line drawer asks.
struct CurveOutput {
  std::unique_ptr<std::int16_t[]> block;
  CurveChain chain;
  // A curve whose control points come in several loads is drawn a chain
  // part at a time, going on from one part to the next as one chain.
  bool inParts = false;
  ChainCursor cursor;
};

bool makeOutput(CurveOutput& out, int capacity = kCurvePointsMax) {
  out.block.reset(new (std::nothrow) std::int16_t[2 * static_cast<std::size_t>(capacity + 2)]);
  if (!out.block) return false;
  out.chain = CurveChain{out.block.get(), capacity, 0};
  return true;
}

// Draws the points gathered (or adds them to the open figure). goesOn: the
// chain goes on in the next part, which starts at its last point.
void flushChain(Interpreter& in, CurveOutput& out, bool goesOn = false) {
  CurveChain& c = out.chain;
  const bool first = !out.cursor.started;
  if (c.count >= 1 && in.figure.open) {
    if (first) {
      figureDeviceChain(in, c.count, c.points);
    } else {
      for (int i = 1; i < c.count; ++i) addFigurePoint(in.figure, c.points[2 * i], c.points[2 * i + 1], true);
    }
    out.cursor.started = true;
  } else if (c.count >= 1) {
    // A curve that lies within one pixel still shows that pixel.
    if (c.count == 1 && first) {
      c.points[2] = c.points[0];
      c.points[3] = c.points[1];
      c.count = 2;
    }
    if (out.inParts) {
      const ShapeContext shape = primitiveShape(in);
      drawChainPart(shape.surface, shape.mapping, shape.line, shape.lineColour, shape.backdrop, c.count,
                    c.points, out.cursor);
    } else {
      drawLineChain(primitiveShape(in), c.count, c.points);
    }
  }
  if (!goesOn) out.cursor = ChainCursor{};
  c.count = 0;
}

SubpixelPoint subpixelAt(const DeviceMapping& mapping, const std::int16_t* p) {
  return mapSubpixel(mapping, p[0], p[1]);
}

}  // namespace

void polybezierElement(Interpreter& in) {
  const std::int16_t continuity = readIndex(in.reader);
  const bool continuous = continuity == 2;
  int count = readPointList(in, 2);
  CurveOutput out;
  // A list longer than the point buffer comes in loads: a continuous chain
  // goes on from the last point of a load, separate curves come four points
  // at a time (the loads hold whole curves).
  out.inParts = morePoints(in.reader, 2);
  std::int16_t* points = in.pointBuffer.data();
  for (;;) {
    const int curves = continuous ? (count - 1) / 3 : count / 4;
    if (curves >= 1) {
      if (out.block == nullptr && !makeOutput(out)) return;
      const auto controlPoints = [&](int i, SubpixelPoint p[4]) {
        const int first = continuous ? 3 * i : 4 * i;
        for (int k = 0; k < 4; ++k) p[k] = subpixelAt(in.mapping, points + 2 * (first + k));
      };
      std::int64_t total = 0;
      for (int i = 0; i < curves; ++i) {
        SubpixelPoint p[4];
        controlPoints(i, p);
        total += cubicSteps(in.mapping, p);
      }
      const int budget = kCurvePointsMax - curves - 1;
      for (int i = 0; i < curves; ++i) {
        SubpixelPoint p[4];
        controlPoints(i, p);
        // Separate curves make separate chains, unless one starts where the
        // last ended.
        if (!continuous && i > 0) {
          const std::int16_t* end = points + 2 * (4 * i - 1);
          const std::int16_t* start = points + 2 * (4 * i);
          if (end[0] != start[0] || end[1] != start[1]) flushChain(in, out);
        }
        flattenCubic(out.chain, p, budgetedSteps(cubicSteps(in.mapping, p), total, budget));
      }
    }
    if (curves < 1 || !morePoints(in.reader, 2)) break;
    // The next load: a continuous chain again from its last point; separate
    // curves go on as one chain only when the next starts where this ends.
    const int kept = continuous ? 1 : 0;
    const std::int16_t lastX = points[2 * (count - 1)];
    const std::int16_t lastY = points[2 * (count - 1) + 1];
    points[0] = lastX;
    points[1] = lastY;
    const int got = readPointListInto(in, 2, in.pointBuffer.subspan(2 * static_cast<std::size_t>(kept)),
                                      kPointListMax - kept);
    if (got == 0) break;
    count = got + kept;
    const bool joined = continuous || (points[0] == lastX && points[1] == lastY);
    flushChain(in, out, joined);
  }
  if (out.block != nullptr) flushChain(in, out);
}

namespace {

// The parameters after the control points, read from a copy of the rest of
// the element, so that a list cut short is seen as short and nothing past
// the element is read.
struct RestOfElement {
  std::unique_ptr<std::uint8_t[]> bytes;
  FileStream stream;
  ElementReader reader;
  std::int32_t realSize = 0;

  bool nextReal(Fixed32x32* value) {
    if (reader.remaining < realSize) return false;
    *value = readRealWide(reader);
    return true;
  }
};

bool readRest(Interpreter& in, std::size_t capacity, RestOfElement& rest) {
  rest.bytes.reset(new (std::nothrow) std::uint8_t[capacity]);
  if (!rest.bytes) return false;
  const std::size_t got = readParameterBytes(in.reader, rest.bytes.get(), capacity);
  rest.stream.openMemory(rest.bytes.get(), got);
  rest.reader = in.reader;
  rest.reader.stream = &rest.stream;
  rest.reader.remaining = static_cast<std::int32_t>(got);
  rest.reader.morePartitions = 0;
  rest.reader.padPending = 0;
  rest.realSize = parameterBytes(in.reader.precisions, {0, 0, 0, 0, 1});
  return rest.realSize > 0;
}

// Knots and parameters are kept at 32.24, so that their differences fit.
std::int64_t knotValue(Fixed32x32 v) { return v >> 8; }

}  // namespace

void splineElement(Interpreter& in, bool rational) {
  const int order = readInteger(in.reader);
  const Fixed32x32 wideCount = readIntegerWide(in.reader);
  if (order < 2 || order > kSplineOrderMax || wideCount < order * kFixed32x32One ||
      wideCount > std::int64_t{kLongPointListMax} * kFixed32x32One) {
    return;
  }
  const int count = static_cast<int>(wideCount >> 32);
  // More control points than the point buffer holds are gathered in a list
  // of their own (up to the bound of closed shapes).
  std::unique_ptr<std::int16_t[]> longList;
  const std::int16_t* points = in.pointBuffer.data();
  if (count <= kPointListMax) {
    if (readPointList(in, 2, count) != count) return;
  } else {
    longList.reset(new (std::nothrow) std::int16_t[2 * static_cast<std::size_t>(count)]);
    if (!longList) return;
    const std::span<std::int16_t> into(longList.get(), 2 * static_cast<std::size_t>(count));
    if (readPointListInto(in, 2, into, count) != count) return;
    points = longList.get();
  }

  std::unique_ptr<SubpixelPoint[]> control(new (std::nothrow) SubpixelPoint[static_cast<std::size_t>(count)]);
  std::unique_ptr<std::int64_t[]> knots(new (std::nothrow) std::int64_t[static_cast<std::size_t>(count + order)]);
  std::unique_ptr<std::int32_t[]> weights(
      rational ? new (std::nothrow) std::int32_t[static_cast<std::size_t>(count)] : nullptr);
  if (!control || !knots || (rational && !weights)) return;
  for (int i = 0; i < count; ++i) control[static_cast<std::size_t>(i)] = subpixelAt(in.mapping, points + 2 * i);
  longList.reset();

  const int reals = count + order + 2 + (rational ? count : 0);
  RestOfElement rest;
  if (!readRest(in, static_cast<std::size_t>(reals) * 8, rest)) return;
  for (int i = 0; i < count + order; ++i) {
    Fixed32x32 v = 0;
    if (!rest.nextReal(&v)) return;
    knots[static_cast<std::size_t>(i)] = knotValue(v);
  }
  Fixed32x32 start = 0;
  Fixed32x32 end = 0;
  if (!rest.nextReal(&start) || !rest.nextReal(&end)) return;

  SplineInput spline{order, count, control.get(), knots.get(), nullptr, knotValue(start), knotValue(end)};
  if (rational) {
    // The weights in proportion, the largest 65536; any not above 0, or
    // lost beside the largest, and the spline is drawn unweighted.
    std::unique_ptr<Fixed32x32[]> read(new (std::nothrow) Fixed32x32[static_cast<std::size_t>(count)]);
    if (!read) return;
    Fixed32x32 largest = 0;
    bool usable = true;
    for (int i = 0; i < count; ++i) {
      Fixed32x32 w = 0;
      if (!rest.nextReal(&w)) return;
      read[static_cast<std::size_t>(i)] = w;
      usable = usable && w > 0;
      largest = std::max(largest, w);
    }
    if (usable) {
      int shift = 0;
      while ((largest >> shift) >= (std::int64_t{1} << 46)) ++shift;
      const std::int64_t divisor = std::max<std::int64_t>(largest >> shift, 1);
      for (int i = 0; i < count && usable; ++i) {
        const std::int64_t w = ((read[static_cast<std::size_t>(i)] >> shift) << kFixedFractionBits) / divisor;
        weights[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::min<std::int64_t>(w, kFixedOne));
        usable = w > 0;
      }
    }
    if (usable) spline.weights = weights.get();
  }

  // Room for a point a span at the least, as a spline of many control
  // points needs.
  const int capacity = std::max(kCurvePointsMax, count + 2);
  CurveOutput out;
  if (!makeOutput(out, capacity)) return;
  if (flattenSpline(in.mapping, out.chain, spline, capacity - 1)) flushChain(in, out);
}

void arcCentreReversedElement(Interpreter& in) {
  ElementReader& r = in.reader;
  VdcPoint centre;
  readPoint(in, &centre.x, &centre.y);
  const std::int16_t sx = readVdcSize(r);
  const std::int16_t sy = readVdcSize(r);
  const std::int16_t ex = readVdcSize(r);
  const std::int16_t ey = readVdcSize(r);
  const std::int16_t radius = readVdcSize(r);
  const ArcTrace trace = arcCentreReversedTrace({centre.x, centre.y}, {sx, sy}, {ex, ey}, radius);
  if (figureArc(in, trace)) return;
  drawArcTrace(primitiveShape(in), trace);
}

namespace {

// Where the ray from the hyperbola's centre in direction d meets the
// branch through the transverse radius's end, as (u, v) with u^2 - v^2 = 1
// (20 fraction bits) in the frame of the two radii a and b; false when it
// does not meet it. |v / u| is kept below 1 - 2^-17, so u stays below
// about 256.
bool hyperbolaPoint(SubpixelPoint a, SubpixelPoint b, SubpixelPoint d, std::int64_t* u, std::int64_t* v) {
  const std::int64_t det = std::int64_t{a.x} * b.y - std::int64_t{a.y} * b.x;
  if (det == 0) return false;
  // d = alpha a + beta b, times |det|.
  std::int64_t alpha = std::int64_t{d.x} * b.y - std::int64_t{d.y} * b.x;
  std::int64_t beta = std::int64_t{a.x} * d.y - std::int64_t{a.y} * d.x;
  if (det < 0) {
    alpha = -alpha;
    beta = -beta;
  }
  if (alpha <= 0 || (beta < 0 ? -beta : beta) >= alpha) return false;
  while (alpha >= (std::int64_t{1} << 32)) {
    alpha >>= 1;
    beta >>= 1;
  }
  constexpr std::int64_t one30 = std::int64_t{1} << 30;
  constexpr std::int64_t ratioMax = one30 - (std::int64_t{1} << 13);
  const std::int64_t ratio = std::clamp((beta << 30) / alpha, -ratioMax, ratioMax);
  const std::int64_t oneMinus = one30 - ((ratio * ratio) >> 30);
  const auto root = static_cast<std::int64_t>(isqrt64(static_cast<std::uint64_t>(oneMinus) << 30));
  if (root <= 0) return false;
  *u = (std::int64_t{1} << 50) / root;
  *v = (ratio * *u) >> 30;
  return true;
}

SubpixelPoint frameAt(SubpixelPoint c, SubpixelPoint a, SubpixelPoint b, std::int64_t u, std::int64_t v) {
  const auto clampTo = [](std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kSubpixelLimit, kSubpixelLimit));
  };
  return {clampTo(c.x + ((a.x * u + b.x * v) >> 20)), clampTo(c.y + ((a.y * u + b.y * v) >> 20))};
}

SubpixelPoint difference(SubpixelPoint p, SubpixelPoint q) { return {p.x - q.x, p.y - q.y}; }

void drawConic(Interpreter& in, SubpixelPoint p0, SubpixelPoint p1, SubpixelPoint p2, std::int32_t weight) {
  CurveOutput out;
  if (!makeOutput(out)) return;
  flattenConic(in.mapping, out.chain, p0, p1, p2, weight, kCurvePointsMax - 1);
  flushChain(in, out);
}

}  // namespace

void hyperbolicArcElement(Interpreter& in) {
  ElementReader& r = in.reader;
  std::int16_t raw[6];
  for (int i = 0; i < 3; ++i) readPoint(in, &raw[2 * i], &raw[2 * i + 1]);
  std::int16_t vectors[4];
  for (std::int16_t& value : vectors) value = readVdcSize(r);
  const SubpixelPoint c = subpixelAt(in.mapping, raw);
  const SubpixelPoint a = difference(subpixelAt(in.mapping, raw + 2), c);
  const SubpixelPoint b = difference(subpixelAt(in.mapping, raw + 4), c);
  const SubpixelPoint ds = mapSubpixelVector(in.mapping, vectors[0], vectors[1]);
  const SubpixelPoint de = mapSubpixelVector(in.mapping, vectors[2], vectors[3]);
  std::int64_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  if (!hyperbolaPoint(a, b, ds, &u0, &v0) || !hyperbolaPoint(a, b, de, &u1, &v1)) return;
  const SubpixelPoint p0 = frameAt(c, a, b, u0, v0);
  const SubpixelPoint p2 = frameAt(c, a, b, u1, v1);
  // The tangents at both ends (u u_i - v v_i = 1) meet at the control
  // point; the weight is cosh of half the parameter span,
  // sqrt((1 + u0 u1 - v0 v1) / 2).
  const std::int64_t det = (u1 * v0 - u0 * v1) >> 20;
  if (det == 0) {
    drawConic(in, p0, {(p0.x + p2.x) / 2, (p0.y + p2.y) / 2}, p2, kFixedOne);
    return;
  }
  // Kept within 1024 radii, beyond which the point is off any screen.
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  const std::int64_t uc = std::clamp(((v0 - v1) << 20) / det, -kFar, kFar);
  const std::int64_t vc = std::clamp(((u0 - u1) << 20) / det, -kFar, kFar);
  const std::int64_t coshSpan = (u0 * u1 - v0 * v1) >> 10;  // 30 fraction bits
  const std::int64_t half = std::max<std::int64_t>(((std::int64_t{1} << 30) + coshSpan) / 2, 1);
  const auto weight = static_cast<std::int32_t>(isqrt64(static_cast<std::uint64_t>(half) << 2));
  drawConic(in, p0, frameAt(c, a, b, uc, vc), p2, std::max(weight, 1));
}

void parabolicArcElement(Interpreter& in) {
  std::int16_t raw[6];
  for (int i = 0; i < 3; ++i) readPoint(in, &raw[2 * i], &raw[2 * i + 1]);
  // The tangent intersection, then the start and the end.
  drawConic(in, subpixelAt(in.mapping, raw + 2), subpixelAt(in.mapping, raw), subpixelAt(in.mapping, raw + 4), kFixedOne);
}

}  // namespace zant
