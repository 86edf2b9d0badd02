// INTERPOLATED INTERIOR: a fill whose colour runs through stages along a
// vector (parallel) or outwards over two conjugate radii (elliptical),
// from the fill reference point. The surface is handed the ramp in the
// area's paint (surface/paint.h). An interpolated interior without a
// definition is hollow, and so is a triangular one (it defines none).
#pragma once

#include <cstdint>

#include "render/area_fill.h"
#include "render/mapping.h"

namespace zant {

struct Interpreter;

struct RampState {
  std::int16_t defined = 0;
  RampShape shape = RampShape::kParallel;
  std::int16_t vectors[4] = {};  // VDC: the first vector, then the second
  ColourRamp fill;               // colours and stages kept; geometry made per shape
};

// The element, with the reader on its parameters.
void interpolatedInteriorElement(Interpreter& in);

// The ramp on the screen for the shape about to be filled, from the fill
// reference point (absolute screen pixels); nothing while none is defined.
// `smooth`: every pixel takes the colour at its parameter (true colour).
void applyRamp(RampState& ramp, const DeviceMapping& mapping, bool smooth, std::int32_t originX,
               std::int32_t originY, FillContext& fill);

}  // namespace zant
