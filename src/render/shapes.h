// What the area and curve primitives are drawn with: the surface, the
// mapping, and the attributes and colours of lines, edges and fills,
// gathered by the interpreter for one element.
#pragma once

#include <cstdint>

#include "render/area_fill.h"
#include "render/area_style.h"
#include "render/line_style.h"
#include "render/mapping.h"
#include "surface/surface.h"

namespace zant {

struct ShapeContext {
  Surface& surface;
  const DeviceMapping& mapping;
  FillContext fill;  // the interior: colours, style, transparency, window
  LineStyle line;    // open arcs
  DeviceColour lineColour = 1;
  EdgeStyle edge;  // outlines of closed shapes
  DeviceColour edgeColour = 1;
  LineBackdrop backdrop;  // the gaps of dashed lines and edges
};

// The colour a hollow shape with invisible edges is outlined in.
inline DeviceColour hollowOutlineColour(const ShapeContext& shape) {
  return solidFillColour(shape.fill.colours, shape.fill.settings);
}

}  // namespace zant
