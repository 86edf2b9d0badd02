#include "raster/chain_thinning.h"

#include <algorithm>

namespace zant {
namespace {

__extension__ using Wide = __int128;

// A direction. The sides of a cone have components below 2^39 (a
// coordinate difference below 2^17 times 2R x 16 below 2^22), a point's
// offset below 2^17.
struct Vec {
  std::int64_t x;
  std::int64_t y;
};

// Of two cone sides: up to 2^79, in 128 bits.
Wide cross(const Vec& a, const Vec& b) { return Wide{a.x} * b.y - Wide{a.y} * b.x; }
// Of a cone side and a point's offset: below 2^57, in 64 bits.
std::int64_t crossOffset(const Vec& side, const Vec& d) { return side.x * d.y - side.y * d.x; }

}  // namespace

// Greedy, one pass: from an anchor the run goes on while the next point can
// end a segment that passes near every point before it. Each point p of the
// run (relative to the anchor, at distance r) admits the directions within
// asin(t / r) of its own; the run keeps the intersection of these cones
// and a new point may end the segment when its direction lies inside it
// and it is no nearer to the anchor than the point before it (so that the
// points dropped lie along the segment, not beyond its end). The cone of p
// is taken narrower than exact, to atan(t / R) with R = max + min / 2 >= r
// on the axes' distances, which needs no square root: its sides are
// p R +- perp(p) t.
int thinChain(const std::int16_t* points, int n, int tolerance, std::vector<std::int16_t>& out) {
  out.clear();
  if (n <= 0 || points == nullptr) return 0;
  out.reserve(static_cast<std::size_t>(n) * 2);
  const auto push = [&out](std::int64_t x, std::int64_t y) {
    out.push_back(static_cast<std::int16_t>(x));
    out.push_back(static_cast<std::int16_t>(y));
  };
  std::int64_t ax = points[0];
  std::int64_t ay = points[1];
  push(ax, ay);
  if (n == 1) return 1;
  const std::int64_t t2 = std::int64_t{2} * std::clamp(tolerance, 0, 1 << 16);  // 2t in 1/16 pixels
  std::int64_t px = ax;  // the run's last point
  std::int64_t py = ay;
  std::int64_t lastDistance = 0;
  bool coneOpen = false;  // no point constrains the run yet
  bool coneEmpty = false;
  Vec lo{0, 0};
  Vec hi{0, 0};
  for (int i = 1; i < n; ++i) {
    const std::int64_t qx = points[2 * i];
    const std::int64_t qy = points[2 * i + 1];
    if (qx == px && qy == py) continue;
    for (;;) {
      const std::int64_t dx = qx - ax;
      const std::int64_t dy = qy - ay;
      const std::int64_t distance = dx * dx + dy * dy;
      const Vec d{dx, dy};
      bool fits = distance > 0 && distance >= lastDistance && !coneEmpty;
      if (fits && coneOpen) fits = crossOffset(lo, d) >= 0 && crossOffset(hi, d) <= 0;
      if (fits) {
        // The cone of q narrows the run for the points after it.
        const std::int64_t ux = dx < 0 ? -dx : dx;
        const std::int64_t uy = dy < 0 ? -dy : dy;
        const std::int64_t reach = (2 * std::max(ux, uy) + std::min(ux, uy)) * 16;  // 2R, 1/16 pixels
        const Vec qlo{d.x * reach + d.y * t2, d.y * reach - d.x * t2};
        const Vec qhi{d.x * reach - d.y * t2, d.y * reach + d.x * t2};
        if (!coneOpen) {
          lo = qlo;
          hi = qhi;
          coneOpen = true;
        } else {
          if (cross(lo, qlo) > 0) lo = qlo;
          if (cross(qhi, hi) > 0) hi = qhi;
          coneEmpty = cross(lo, hi) < 0;
        }
        lastDistance = distance;
        px = qx;
        py = qy;
        break;
      }
      // q cannot go on with this run: the run ends at the point before it,
      // which anchors the next run (q, its neighbour, always fits that).
      push(px, py);
      ax = px;
      ay = py;
      lastDistance = 0;
      coneOpen = false;
      coneEmpty = false;
    }
  }
  if (px != ax || py != ay || out.size() == 2) push(px, py);
  return static_cast<int>(out.size() / 2);
}

}  // namespace zant
