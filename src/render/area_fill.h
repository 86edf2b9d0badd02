// The fills of every filled shape: polygons, rectangles, polygon sets,
// closed arcs, circles and ellipses. The fill's attributes become the
// area's paint (surface/paint.h): solid, a two-colour dither (EGA dither
// mode), a hatch with or without an opaque background (an 8 x 8 pattern
// anchored to the screen, or the modern screen's hatch lines), a pattern
// or a ramp the file defined; the surface fills the area (the raster's
// scan-line filler, Surface::fillArea).
//
// Not done here: outlines (the callers draw them after the fill).
#pragma once

#include <cstdint>

#include "render/area_style.h"
#include "render/colour_table.h"
#include "render/mapping.h"
#include "settings/viewer_settings.h"
#include "surface/surface.h"

namespace zant {

// Everything a fill reads besides its points.
struct FillContext {
  const ColourTable& colours;      // fillRow, its row, deviceOf, auxColour
  const ViewerSettings& settings;  // egaColor, egaDither
  FillStyle style;                 // interior style and hatch row
  std::int16_t transparency = 1;   // 0: hatch gaps in the auxiliary colour
  // The fill window in absolute screen coordinates: the clip rectangle
  // while clipping is on, else the whole screen. The points are relative to
  // its top-left corner (as the device draws relative to its viewport).
  ScreenRect window;
  // A pattern or interpolated interior the file defined: the spans take
  // their colours pixel by pixel instead of the fill colour (a ramp's
  // spans go to the device with the ramp, fillRampSpan). Null for every
  // other fill.
  const PatternFill* pattern = nullptr;
  const ColourRamp* ramp = nullptr;
  // Pixels per cell of a hatch or dither pattern, 16.16 (the screen's scale).
  std::int32_t patternScale = kScaleOne;
  // A modern screen's hatches of the standard indices 1 to 6: lines this far
  // apart along the axes (16.16 pixels, in proportion to the picture) and
  // this many pixels wide; 0 apart: the 8 x 8 patterns.
  std::int64_t hatchSpacing = 0;
  std::int16_t hatchWidth = 1;
};

// Fills the interior of the polygon of n device points (x, y pairs,
// relative to the fill window's corner) by the even-odd rule; nothing for
// the hollow and empty interior styles.
void fillPolygon(Surface& surface, const FillContext& context, int n, const std::int16_t* points);
// The same for rings of surface points, filled together by the even-odd
// rule (so that one inside another is a hole).
void fillRings(Surface& surface, const FillContext& context, const Rings& rings);

// The device colour a solid fill of the current fill row draws with: the
// row's fore, through deviceOf in EGA dither mode. Hollow shapes whose edges
// are invisible are outlined in it.
DeviceColour solidFillColour(const ColourTable& colours, const ViewerSettings& settings);

// The 27 fill patterns: 8 bytes each, byte y mod 8 for screen row y, bit 7
// for x mod 8 = 0. Rows 0-20 and 25 are hatches and motifs; 21-24 and 26
// are the dither levels.
extern const std::uint8_t kFillPatterns[27][8];

}  // namespace zant
