// Thinning a wide line's chain: the points kept, and every point dropped
// within the tolerance of the segment that replaces it.
#include "raster/chain_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zant {
namespace {

std::vector<std::int16_t> thinned(const std::vector<std::int16_t>& points, int tolerance = 4) {
  std::vector<std::int16_t> out;
  const int n = thinChain(points.data(), static_cast<int>(points.size() / 2), tolerance, out);
  EXPECT_EQ(static_cast<std::size_t>(n) * 2, out.size());
  return out;
}

// The distance in pixels from (px, py) to the segment a-b.
double toSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / length2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Every input point lies within `tolerance` (1/16 pixels) of the segment
// between the kept points around it, and the kept points are input points
// in order, the first and last among them.
void expectFaithful(const std::vector<std::int16_t>& in, const std::vector<std::int16_t>& out,
                    int tolerance) {
  ASSERT_GE(out.size(), 4u);
  ASSERT_EQ(out[0], in[0]);
  ASSERT_EQ(out[1], in[1]);
  ASSERT_EQ(out[out.size() - 2], in[in.size() - 2]);
  ASSERT_EQ(out[out.size() - 1], in[in.size() - 1]);
  std::size_t segment = 0;  // out points segment and segment + 1
  for (std::size_t i = 0; i < in.size(); i += 2) {
    const std::int16_t x = in[i];
    const std::int16_t y = in[i + 1];
    const std::size_t next = 2 * (segment + 1);
    if (next < out.size() && out[next] == x && out[next + 1] == y) {
      ++segment;
      continue;
    }
    ASSERT_LT(next, out.size()) << "point " << i / 2 << " after the last kept point";
    const double d = toSegment(x, y, out[2 * segment], out[2 * segment + 1], out[next], out[next + 1]);
    ASSERT_LE(d, tolerance / 16.0 + 1e-9) << "point " << i / 2;
  }
  EXPECT_EQ(2 * (segment + 1), out.size()) << "kept points that are not input points in order";
}

TEST(ChainThinning, KeepsWhatAChainNeeds) {
  const struct {
    const char* what;
    std::vector<std::int16_t> in;
    std::vector<std::int16_t> out;
  } cases[] = {
      {"collinear points", {0, 0, 1, 1, 2, 2, 5, 5, 9, 9}, {0, 0, 9, 9}},
      {"repeated points", {3, 4, 3, 4, 7, 4, 7, 4}, {3, 4, 7, 4}},
      {"one point repeated stays a dot", {5, 5, 5, 5, 5, 5}, {5, 5, 5, 5}},
      {"a corner", {0, 0, 10, 0, 10, 10}, {0, 0, 10, 0, 10, 10}},
      {"a turn back keeps its far end", {0, 0, 10, 0, 20, 0, 5, 0}, {0, 0, 20, 0, 5, 0}},
      {"back to the start", {0, 0, 8, 0, 0, 0}, {0, 0, 8, 0, 0, 0}},
      {"a closed square", {0, 0, 9, 0, 9, 9, 0, 9, 0, 0}, {0, 0, 9, 0, 9, 9, 0, 9, 0, 0}},
      {"a single point", {2, 3}, {2, 3}},
      {"a step off the line is kept", {0, 0, 50, 1, 100, 0}, {0, 0, 50, 1, 100, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(thinned(c.in), c.out) << c.what;
}

TEST(ChainThinning, ADenseCurveStaysWithinTheTolerance) {
  // The samples of a plot: far more points than pixels, each within a
  // quarter (or half) pixel of the thinned chain, which is much shorter.
  for (const int tolerance : {4, 8}) {
    std::vector<std::int16_t> in;
    for (int i = 0; i < 20000; ++i) {
      in.push_back(static_cast<std::int16_t>(100 + i / 20));
      in.push_back(static_cast<std::int16_t>(std::lround(2000 + 1500 * std::sin(i / 150.0))));
    }
    const auto out = thinned(in, tolerance);
    expectFaithful(in, out, tolerance);
    EXPECT_LT(out.size(), in.size() / 4) << tolerance;
  }
  // A jagged chain keeps nearly every point, still faithfully.
  std::vector<std::int16_t> zigzag;
  for (int i = 0; i < 500; ++i) {
    zigzag.push_back(static_cast<std::int16_t>(i * 3));
    zigzag.push_back(static_cast<std::int16_t>((i * 7919) % 13));
  }
  expectFaithful(zigzag, thinned(zigzag), 4);
}

TEST(ChainThinning, TheWholeCoordinateRange) {
  const std::vector<std::int16_t> in = {-32768, -32768, 0, 0, 32767, 32767, 32767, -32768,
                                        -32768, 32767, -32767, 32767, -32766, 32766};
  expectFaithful(in, thinned(in), 4);
}

}  // namespace
}  // namespace zant
