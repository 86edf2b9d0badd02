// Highlighting: a visible outline drawn over objects of a drawn picture,
// for the window and the page to show what a fragment or a pick selected.
#pragma once

#include <cstdint>
#include <span>

#include "objects/picture_objects.h"
#include "surface/surface.h"

namespace zant {

enum class HighlightOutline : std::uint8_t {
  kExtent,  // a rectangle a little outside the object's extent
  kShapes,  // the outline of each fill and the line of each stroke it drew
};

struct HighlightStyle {
  HighlightOutline outline = HighlightOutline::kExtent;
  // The colour: on a true-colour surface a colour of its own, on the
  // 16-colour screen a device colour.
  DeviceColour colour = trueColour(255, 0, 0);
  std::int32_t width = 3;   // drawing pixels
  std::int32_t margin = 3;  // how far outside the extent the rectangle lies
};

// A style that stands out on `surface`: bright red in true colour (light
// red, device colour 12, on 16 colours), three pixels wide (the thick
// line of the 16-colour screen), scaled with a modern screen's scale.
HighlightStyle highlightStyleFor(const Surface& surface);

// Draws the outline of each object in `indices` (places in `objects`)
// over what the surface shows, clipped to the whole surface. Objects that
// drew nothing have no outline.
void drawHighlights(Surface& surface, const PictureObjects& objects, std::span<const std::int32_t> indices,
                    const HighlightStyle& style);

}  // namespace zant
