#include "render/curves.h"

#include <cstdlib>
#include <utility>

#include "render/fixed_point.h"
#include "render/pen.h"

namespace zant {
namespace {

Angle plusTurnIfNegative(std::int32_t a) { return low16(a < 0 ? a + kFullTurn : a); }

std::int16_t abs16(std::int16_t v) { return low16(v < 0 ? -std::int32_t{v} : std::int32_t{v}); }

bool fits16(std::int64_t v) { return v >= -32768 && v <= 32767; }

// (a x b + 16384) >> 15 for two Q15 fractions: at most 32767 in magnitude.
std::int16_t productQ15(std::int32_t a, std::int32_t b) {
  return low16((a * b + 16384) >> 15);
}

// The parametric angle of the ellipse point that lies in direction a from
// the centre (relative to the first axis).
Angle parametricAngle(const Ellipse& e, Angle a) {
  // |rx x sin| + 16384 stays below 2^31.
  const std::int16_t y = low16(add32(mul32(e.rx, fixedSin(a)), 16384) >> 15);
  const std::int16_t x = low16(add32(mul32(e.ry, fixedCos(a)), 16384) >> 15);
  return fixedAtan2(y, x);
}

// The point of the ellipse at parametric angle t, in offset VDC.
void storePointAt(const Ellipse& e, Angle t, std::int16_t* slot) {
  const std::int16_t x = low16(mul32(e.rx, fixedCos(t)) >> 15);
  const std::int16_t y = low16(mul32(e.ry, fixedSin(t)) >> 15);
  const Vector16 turned = rotateVector(x, y, e.rotation);
  slot[0] = add16(turned.x, e.centre.x);
  slot[1] = add16(turned.y, e.centre.y);
}

void drawSolid(Pen& pen, DeviceColour colour, std::int16_t thickness, int n, const std::int16_t* points) {
  pen.setColour(colour);
  pen.setPattern(kSolidPattern, thickness);
  pen.drawPath(n, points);
}

// Draws n device points: as a polyline with the line attributes (open), or
// as a closed area (pie, chord, full), filled, then outlined with the edge
// attributes or, hollow with invisible edges, in the fill colour. A pie is
// closed through pieCentre. `points` has room for two points more than n.
void drawMappedChain(const ShapeContext& shape, Closure closure, int n, std::int16_t* points,
                     DevicePoint pieCentre) {
  if (closure == Closure::kOpen) {
    Pen pen(shape.surface, shape.mapping);
    pen.setLineEnds(shape.line.cap, shape.line.join);
    if (isDashed(shape.line)) {
      drawStyledChain(pen, shape.line, shape.lineColour, shape.backdrop, n, points);
    } else {
      drawSolid(pen, shape.lineColour, shape.line.thickness, n, points);
    }
    return;
  }
  if (n > 1 && points[2 * (n - 1)] == points[0] && points[2 * (n - 1) + 1] == points[1]) --n;
  const auto append = [&](std::int16_t x, std::int16_t y) {
    points[2 * n] = x;
    points[2 * n + 1] = y;
    ++n;
  };
  if (closure == Closure::kPie) append(pieCentre.x, pieCentre.y);
  fillPolygon(shape.surface, shape.fill, n, points);
  const bool edges = shape.edge.visibility == 1;
  if (!edges && shape.fill.style.interiorStyle != kInteriorHollow) return;
  append(points[0], points[1]);
  Pen pen(shape.surface, shape.mapping);
  pen.setLineEnds(shape.edge.line.cap, shape.edge.line.join);
  if (!edges) {
    drawSolid(pen, hollowOutlineColour(shape), shape.mapping.screen.minWidth, n, points);
  } else if (isDashed(shape.edge.line)) {
    drawStyledChain(pen, shape.edge.line, shape.edgeColour, shape.backdrop, n, points);
  } else {
    drawSolid(pen, shape.edgeColour, shape.edge.line.thickness, n, points);
  }
}

bool nothingToDraw(const ShapeContext& shape, Closure closure) {
  return closure != Closure::kOpen && shape.edge.visibility != 1 &&
         shape.fill.style.interiorStyle == kInteriorEmpty;
}

// The stand-in for a circle too large to draw: the path P1-P2-P3 (open), or
// the triangle of the three points (pie and chord alike).
void drawStraightPath(const ShapeContext& shape, Vector16 p1, Vector16 p2, Vector16 p3,
                      Closure closure) {
  if (nothingToDraw(shape, closure)) return;
  std::int16_t points[10] = {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0, 0, 0, 0};
  mapPoints(shape.mapping, 3, points);
  drawMappedChain(shape, closure == Closure::kOpen ? Closure::kOpen : Closure::kChord, 3, points,
                  DevicePoint{});
}

// The direction of the perpendicular bisector of the segment from p to q.
Angle bisectorDirection(Vector16 p, Vector16 q) {
  std::int32_t h = fixedAtan2(sub16(q.y, p.y), sub16(q.x, p.x)) + kQuarterTurn;
  if (h >= kFullTurn) h -= kFullTurn;
  return low16(h);
}

}  // namespace

Closure closureOfType(std::int16_t closeType) {
  return closeType == 1 ? Closure::kChord : Closure::kPie;
}

int traceArcPoints(const Ellipse& ellipse, Angle start, Angle end, Closure /*closure*/,
                   Angle step, std::int16_t* points) {
  // Only kArcStep is ever asked for; any other step still keeps the chain
  // within the list (a finer one ends it early, as a full list does).
  if (step < 1 || step > kFullTurn) step = kArcStep;
  int nmax = kFullTurn / step + 4;
  if (nmax > kArcPointsMax) nmax = kArcPointsMax;

  const Angle sweep = plusTurnIfNegative(sub16(end, start));
  const bool tiny = sweep > 0 && sweep < 100;
  const bool whole = sweep == 0 || sweep > 3500;

  // Relative to the first axis, then as parametric angles of the ellipse.
  Angle a0 = plusTurnIfNegative(sub16(start, ellipse.rotation));
  Angle a1 = plusTurnIfNegative(sub16(end, ellipse.rotation));
  if (start != end) {
    a0 = parametricAngle(ellipse, a0);
    a1 = parametricAngle(ellipse, a1);
  }
  // The arctangent gives 3600 just below the first axis, which is 0: left
  // as 3600, a tiny arc from there would end at 3605, which the chain never
  // reaches, and it would be drawn as a whole circle.
  if (a0 == kFullTurn) a0 = 0;
  if (a1 == kFullTurn) a1 = 0;
  const Angle span = plusTurnIfNegative(sub16(a1, a0));
  if (tiny && (span == 0 || span > 1800)) {
    // A 1-degree arc around the start.
    a0 = sub16(a0, 5);
    a1 = add16(a0, 10);
  } else if (whole && span < 1800) {
    a0 = a1;  // a full turn
  }

  Angle t = a0;
  storePointAt(ellipse, t, points);
  int n = 1;
  bool wrapped = false;
  const bool reversed = a0 >= a1;
  bool done = false;
  t = add16(t, step);
  // Every pass stores a point or ends the chain: at most nmax passes.
  while (!done) {
    // An arc that does not cross 0 ends when t reaches a1, also when the
    // step takes t past a1 and past a full turn at once (a1 just below
    // 3600): wrapping first would miss a1 and run round the whole circle.
    if (!reversed && t >= a1) {
      done = true;
      t = a1;
    } else {
      if (t > kFullTurn) {
        t = sub16(t, kFullTurn);
        wrapped = true;
      }
      if (t >= a1 && (!reversed || wrapped)) {
        done = true;
        t = a1;
      }
    }
    if (n >= nmax) break;
    storePointAt(ellipse, t, points + 2 * n);
    ++n;
    t = add16(t, step);
  }
  return n;
}

int traceArc(const ShapeContext& shape, const Ellipse& ellipse, Angle start, Angle end,
             Closure closure) {
  if (nothingToDraw(shape, closure)) return -1;
  // The list is local: the chain and the two points a closure adds.
  std::int16_t points[2 * kArcListPoints];
  const int n = traceArcPoints(ellipse, start, end, closure, kArcStep, points);
  mapPoints(shape.mapping, n, points);
  const DevicePoint centre = closure == Closure::kPie
                                 ? mapPoint(shape.mapping, ellipse.centre.x, ellipse.centre.y)
                                 : DevicePoint{};
  drawMappedChain(shape, closure, n, points, centre);
  return 0;
}

CircleThrough3 circleThrough3Points(Vector16 p1, Vector16 p2, Vector16 p3) {
  CircleThrough3 out;
  const std::int32_t mx1 = (p1.x + p2.x) / 2;
  const std::int32_t my1 = (p1.y + p2.y) / 2;
  const std::int32_t mx2 = (p2.x + p3.x) / 2;
  const std::int32_t my2 = (p2.y + p3.y) / 2;
  const Angle h1 = bisectorDirection(p1, p2);
  const Angle h2 = bisectorDirection(p2, p3);
  const std::int32_t s1 = fixedSin(h1);
  const std::int32_t c1 = fixedCos(h1);
  const std::int32_t s2 = fixedSin(h2);
  const std::int32_t c2 = fixedCos(h2);

  const std::int32_t diff = h2 - h1;
  if (diff > -5 && diff < 5) return out;  // on a line, P2 between the others

  // The centre in 64 bits, differences and products included, so that a
  // centre far away is caught by the range check below instead of wrapping
  // into a wrong circle. Wherever the midpoints' differences fit 16 bits and
  // the centre fits, this is what the 16-bit differences and wrapping 32-bit
  // numerators give (a numerator whose quotient fits 16 bits fits 32 bits).
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  if ((diff > 1795 && diff < 1805) || (diff > -1805 && diff < -1795)) {
    // The path folds back: a weighted centre, the middle point counted twice.
    cx = (2 * std::int32_t{p2.x} + p3.x + p1.x) / 4;
    cy = (2 * std::int32_t{p2.y} + p3.y + p1.y) / 4;
    out.result = kCircleFoldsBack;
  } else {
    const std::int64_t a = productQ15(c1, s2);
    const std::int64_t b = productQ15(s1, c2);
    const std::int64_t c = productQ15(c1, c2);
    const std::int64_t d = productQ15(s1, s2);
    // |c1 s2 - s1 c2| + 16384 stays below 2^31.
    const std::int64_t det = (c1 * s2 - s1 * c2 + 16384) >> 15;
    if (det == 0) {
      // Parallel bisectors: the centre is at infinity.
      out.result = kCircleTooLarge;
      return out;
    }
    const auto mag = [](std::int32_t v) { return v < 0 ? -v : v; };
    const std::int32_t ac1 = mag(c1), as1 = mag(s1), ac2 = mag(c2), as2 = mag(s2);
    // The divisor of each case is the largest of the four, never 0 (a sine
    // and cosine pair is never both 0).
    if (ac1 >= as1 && ac1 >= ac2 && ac1 >= as2) {
      cx = (a * mx2 - b * mx1 + c * (my1 - my2) + det / 2) / det;
      cy = my1 + s1 * (cx - mx1) / c1;
    } else if (ac2 >= as1 && ac2 >= as2) {
      cx = -((b * mx1 - a * mx2 + c * (my2 - my1) + det / 2) / det);
      cy = my2 + s2 * (cx - mx2) / c2;
    } else if (as1 >= as2) {
      cy = (a * my1 - b * my2 + d * (mx2 - mx1) + det / 2) / det;
      cx = mx1 - c1 * (my1 - cy) / s1;
    } else {
      cy = -((b * my2 - a * my1 + d * (mx1 - mx2) + det / 2) / det);
      cx = mx2 - c2 * (my2 - cy) / s2;
    }
    out.result = kCircleFound;
    out.clockwise = det < 0;
  }

  // The radius: the distance to P1, by turning (dx, dy) onto the x axis.
  const std::int64_t dx = p1.x - cx;
  const std::int64_t dy = p1.y - cy;
  if (!fits16(cx) || !fits16(cy) || !fits16(dx) || !fits16(dy)) {
    out.result = kCircleTooLarge;
    return out;
  }
  const Angle o = fixedAtan2(low16(dy), low16(dx));
  const Angle back = low16(kFullTurn - o);
  // rotateVector's x before it is taken as 16 bits, to see whether it fits.
  const std::int64_t r = (fixedCos(back) * dx - fixedSin(back) * dy + 16384) >> 15;
  if (!fits16(r)) {
    out.result = kCircleTooLarge;
    return out;
  }
  out.centre = {low16(cx), low16(cy)};
  out.radius = rotateVector(low16(dx), low16(dy), back).x;
  return out;
}

Ellipse ellipseAxes(Vector16 u, Vector16 v) {
  Ellipse e;
  const std::int16_t a = u.x, b = u.y, c = v.x, d = v.y;
  const Angle tu = fixedAtan2(b, a);
  const Angle tv = fixedAtan2(d, c);
  const std::int32_t delta = plusTurnIfNegative(tv - tu);
  if ((delta >= 895 && delta <= 905) || (delta >= 2695 && delta <= 2705)) {
    // Perpendicular within half a degree: the diameters are the axes.
    const Angle back = low16(kFullTurn - tu);
    e.rotation = tu;
    e.rx = abs16(rotateVector(a, b, back).x);
    e.ry = abs16(rotateVector(c, d, back).y);
    return e;
  }
  // The general construction from two conjugate semi-diameters.
  const std::int16_t p = low16((std::int32_t{c} + b) / 2);
  const std::int16_t q = low16((std::int32_t{d} - a) / 2);
  // R, the distance of m = (p, q) from the centre, is p / cos(phi), and the
  // semi-axes are R plus and minus the distance w of v from m, found as
  // (A - d) / sin(psi). A cosine or sine of 0 there (m straight above or
  // below the centre, a level line from v) belongs to an ordinary ellipse,
  // not a degenerate one: then the same lengths are taken from the other
  // component, q / sin(phi) and (c - p) / cos(psi), instead of giving up.
  const Angle phi = fixedAtan2(q, p);
  const std::int32_t cosPhi = fixedCos(phi);
  const std::int32_t sinPhi = fixedSin(phi);
  std::int32_t radius = 0;
  if (cosPhi != 0) {
    radius = div32(p * 32768, cosPhi);
  } else if (sinPhi != 0) {
    radius = div32(q * 32768, sinPhi);
  } else {
    return e;
  }
  const Angle psi = fixedAtan2(sub16(q, d), sub16(c, p));
  const std::int32_t sp = fixedSin(psi);
  const std::int32_t cp = fixedCos(psi);
  const std::int32_t rs = mul32(radius, sp) >> 15;
  const std::int16_t bigA = add16(q, rs);
  const std::int16_t bigB = add16(p, mul32(radius, cp) >> 15);
  const std::int16_t bigC = sub16(q, rs);
  if (sp != 0) {
    e.rx = low16(div32(sub16(bigA, d) * 32768, sp));
    e.ry = abs16(low16(div32(sub16(d, bigC) * 32768, sp)));
  } else if (cp != 0) {
    const std::int32_t w = div32(sub16(c, p) * 32768, cp);
    e.rx = low16(add32(w, radius));
    e.ry = abs16(low16(sub32(radius, w)));
  } else {
    return e;
  }
  e.rotation = fixedAtan2(sub16(0, bigC), sub16(0, bigB));
  return e;
}

ArcTrace arc3PointTrace(Vector16 start, Vector16 middle, Vector16 end, Closure closure) {
  ArcTrace trace;
  trace.closure = closure;
  const CircleThrough3 circle = circleThrough3Points(start, middle, end);
  if (circle.result == kCircleNone) return trace;
  if (circle.result == kCircleTooLarge) {
    trace.kind = ArcTrace::Kind::kStraight;
    trace.path[0] = start;
    trace.path[1] = middle;
    trace.path[2] = end;
    return trace;
  }
  const Vector16 centre = circle.centre;
  trace.kind = ArcTrace::Kind::kEllipse;
  trace.ellipse = Ellipse{centre, circle.radius, circle.radius, 0};
  trace.start = fixedAtan2(sub16(start.y, centre.y), sub16(start.x, centre.x));
  trace.end = fixedAtan2(sub16(end.y, centre.y), sub16(end.x, centre.x));
  if (circle.result == kCircleFound && circle.clockwise) {
    // So that the counterclockwise arc passes through the middle point.
    const Angle swap = trace.start;
    trace.start = trace.end;
    trace.end = swap;
    trace.reversed = true;
  }
  return trace;
}

ArcTrace arcCentreTrace(Vector16 centre, Vector16 startVector, Vector16 endVector,
                        std::int16_t radius, Closure closure) {
  ArcTrace trace;
  trace.kind = ArcTrace::Kind::kEllipse;
  trace.closure = closure;
  trace.ellipse = Ellipse{centre, radius, radius, 0};
  trace.start = fixedAtan2(startVector.y, startVector.x);
  trace.end = fixedAtan2(endVector.y, endVector.x);
  return trace;
}

ArcTrace arcCentreReversedTrace(Vector16 centre, Vector16 startVector, Vector16 endVector,
                                std::int16_t radius) {
  ArcTrace trace = arcCentreTrace(centre, endVector, startVector, radius, Closure::kOpen);
  trace.reversed = true;
  return trace;
}

namespace {

Ellipse ellipseOf(Vector16 centre, Vector16 end1, Vector16 end2) {
  Ellipse e = ellipseAxes({sub16(end1.x, centre.x), sub16(end1.y, centre.y)},
                          {sub16(end2.x, centre.x), sub16(end2.y, centre.y)});
  e.centre = centre;
  return e;
}

}  // namespace

ArcTrace circleTrace(Vector16 centre, std::int16_t radius) {
  ArcTrace trace;
  trace.kind = ArcTrace::Kind::kEllipse;
  trace.closure = Closure::kFull;
  trace.ellipse = Ellipse{centre, radius, radius, 0};
  return trace;
}

ArcTrace ellipseTrace(Vector16 centre, Vector16 end1, Vector16 end2) {
  ArcTrace trace;
  trace.kind = ArcTrace::Kind::kEllipse;
  trace.closure = Closure::kFull;
  trace.ellipse = ellipseOf(centre, end1, end2);
  return trace;
}

void drawArcTrace(const ShapeContext& shape, const ArcTrace& trace) {
  switch (trace.kind) {
    case ArcTrace::Kind::kNothing:
      return;
    case ArcTrace::Kind::kStraight:
      drawStraightPath(shape, trace.path[0], trace.path[1], trace.path[2], trace.closure);
      return;
    case ArcTrace::Kind::kEllipse:
      traceArc(shape, trace.ellipse, trace.start, trace.end, trace.closure);
      return;
  }
}

int mappedArcChain(const DeviceMapping& mapping, const ArcTrace& trace, std::int16_t* points) {
  int n = 0;
  switch (trace.kind) {
    case ArcTrace::Kind::kNothing:
      return 0;
    case ArcTrace::Kind::kStraight:
      for (const Vector16& p : trace.path) {
        points[2 * n] = p.x;
        points[2 * n + 1] = p.y;
        ++n;
      }
      break;
    case ArcTrace::Kind::kEllipse:
      n = traceArcPoints(trace.ellipse, trace.start, trace.end, trace.closure, kArcStep, points);
      break;
  }
  mapPoints(mapping, n, points);
  if (trace.reversed) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      std::swap(points[2 * i], points[2 * j]);
      std::swap(points[2 * i + 1], points[2 * j + 1]);
    }
  }
  return n;
}

void drawLineChain(const ShapeContext& shape, int n, std::int16_t* points) {
  drawMappedChain(shape, Closure::kOpen, n, points, DevicePoint{});
}

void drawCircle(const ShapeContext& shape, Vector16 centre, std::int16_t radius) {
  traceArc(shape, Ellipse{centre, radius, radius, 0}, 0, 0, Closure::kFull);
}

void drawArc3Point(const ShapeContext& shape, Vector16 start, Vector16 middle, Vector16 end,
                   Closure closure) {
  drawArcTrace(shape, arc3PointTrace(start, middle, end, closure));
}

void drawArcCentre(const ShapeContext& shape, Vector16 centre, Vector16 startVector,
                   Vector16 endVector, std::int16_t radius, Closure closure) {
  drawArcTrace(shape, arcCentreTrace(centre, startVector, endVector, radius, closure));
}

void drawEllipse(const ShapeContext& shape, Vector16 centre, Vector16 end1, Vector16 end2) {
  traceArc(shape, ellipseOf(centre, end1, end2), 0, 0, Closure::kFull);
}

ArcTrace ellipticalArcTrace(Vector16 centre, Vector16 end1, Vector16 end2, Vector16 startVector,
                            Vector16 endVector, Closure closure) {
  ArcTrace trace;
  trace.kind = ArcTrace::Kind::kEllipse;
  trace.closure = closure;
  trace.start = fixedAtan2(startVector.y, startVector.x);
  trace.end = fixedAtan2(endVector.y, endVector.x);
  // The arc runs from the start to the end in the direction that leads from
  // the first conjugate diameter end to the second. When that is clockwise,
  // the counterclockwise arc from the end to the start is the same arc.
  const std::int64_t u1 = std::int64_t{end1.x} - centre.x;
  const std::int64_t u2 = std::int64_t{end1.y} - centre.y;
  const std::int64_t v1 = std::int64_t{end2.x} - centre.x;
  const std::int64_t v2 = std::int64_t{end2.y} - centre.y;
  if (u1 * v2 - u2 * v1 < 0) {
    const Angle swap = trace.start;
    trace.start = trace.end;
    trace.end = swap;
    trace.reversed = true;
  }
  trace.ellipse = ellipseOf(centre, end1, end2);
  return trace;
}

void drawEllipticalArc(const ShapeContext& shape, Vector16 centre, Vector16 end1, Vector16 end2,
                       Vector16 startVector, Vector16 endVector, Closure closure) {
  drawArcTrace(shape, ellipticalArcTrace(centre, end1, end2, startVector, endVector, closure));
}

}  // namespace zant
