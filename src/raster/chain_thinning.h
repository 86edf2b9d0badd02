// Thinning of a dense chain of points before it is drawn as a wide line on
// the modern screen.
//
// A plot of a million samples hands the device runs of hundreds of points
// that lie on one straight line to within a fraction of a pixel; drawing
// each as a polygon with a join costs far more than the pixels it adds. The
// thinned chain keeps the first and the last point and a subset of the
// others in order, such that every point dropped lies within `tolerance`
// (1/16 pixels) of the segment that replaces it.
#pragma once

#include <cstdint>
#include <vector>

namespace zant {

// Writes the thinned chain of the n points (x, y pairs) into `out` (pairs
// again) and returns its point count. Repeated points are dropped; a chain
// of one point repeated stays two points (a dot). n < 2 gives the points as
// they are.
int thinChain(const std::int16_t* points, int n, int tolerance, std::vector<std::int16_t>& out);

}  // namespace zant
