// POLYMARKER: one of fourteen marker shapes at each point, drawn by the
// surface in the marker colour, its half sizes in pixels
// worked out from the marker size (a VDC length, so markers grow when the
// picture is zoomed).
#pragma once

#include <cstdint>

#include "render/area_style.h"
#include "render/mapping.h"
#include "surface/surface.h"

namespace zant {

// The half sizes of a marker of `size` VDC units: ((scale x size) / 2 +
// 32768) >> 16 on each axis.
DeviceSize markerHalfSize(const DeviceMapping& mapping, std::int16_t size);

// Maps the n offset-VDC points in place and draws the marker at each.
// Types: 1 dot, 2 plus, 3 asterisk, 4 circle, 5 cross, 6 square, 7 triangle
// up, 8 thick bar, 9 filled square, 10 filled triangle, 11 triangle down,
// 12 diamond, 13 hourglass, 14 square with diagonals.
void drawPolymarker(Surface& surface, const DeviceMapping& mapping, const MarkerStyle& marker,
                    DeviceColour colour, int n, std::int16_t* points);

}  // namespace zant
