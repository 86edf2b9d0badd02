#include "render/area_fill.h"

#include <algorithm>

#include "render/fixed_point.h"
#include "render/surface_points.h"

namespace zant {
namespace {

// The pattern row of each dither level: levels 0 and 1 draw nothing of the
// first colour, 5 draws it everywhere.
constexpr std::int16_t kLevelPatternRow[6] = {26, 26, 21, 22, 23, 24};
constexpr int kLastPatternRow = 26;

const ColourRow& fillColourRow(const ColourTable& colours) {
  return colours.colourRows[std::clamp<int>(colours.fillRow, 0, kColourRows - 1)];
}

// A standard colour number as the device colour that shows it.
std::int16_t shownBy(const ColourTable& colours, std::int16_t standard) {
  if (standard < 0 || standard >= kDeviceColours) return standard;
  return colours.deviceOf[standard];
}

// The lines of the standard hatches, by hatch row 0 to 5 (indices 1 to 6):
// horizontal, vertical, rising to the right, falling to the right, and the
// two crosshatches.
constexpr int kHatchLines[6] = {kHatchHorizontal, kHatchVertical, kHatchRising, kHatchFalling,
                                kHatchHorizontal | kHatchVertical, kHatchRising | kHatchFalling};

// What the spans of a fill are painted with: a defined pattern or ramp,
// the modern screen's hatch lines, an 8 x 8 pattern (a hatch, or the EGA
// dither of a fill row past the 16 device colours), or the colour.
Paint paintOf(const FillContext& context) {
  const ColourRow& row = fillColourRow(context.colours);
  Paint paint;
  paint.colour = solidFillColour(context.colours, context.settings);
  paint.cellScale = context.patternScale;
  if (context.style.interiorStyle == kInteriorSolid && context.pattern != nullptr) {
    paint.kind = Paint::Kind::kCells;
    paint.cells = context.pattern;
    return paint;
  }
  if (context.style.interiorStyle == kInteriorSolid && context.ramp != nullptr) {
    paint.kind = Paint::Kind::kRamp;
    paint.ramp = context.ramp;
    return paint;
  }
  if (context.style.interiorStyle == kInteriorHatch) {
    paint.kind = Paint::Kind::kPattern;
    paint.bits = kFillPatterns[std::clamp<int>(context.style.hatchRow, 0, kLastPatternRow)];
    if (context.transparency == 0) paint.gapColour = context.colours.auxColour;
    if (context.hatchSpacing > 0 && context.style.hatchRow >= 0 && context.style.hatchRow < 6) {
      paint.kind = Paint::Kind::kHatch;
      paint.hatchSpacing = std::max<std::int64_t>(context.hatchSpacing, 2 * kScaleOne);
      paint.hatchWidth = std::max<std::int16_t>(context.hatchWidth, 1);
      paint.hatchLines = kHatchLines[context.style.hatchRow];
    }
  } else if (context.style.interiorStyle == kInteriorSolid && !context.colours.trueColour &&
             context.colours.fillRow >= kDeviceColours) {
    paint.kind = Paint::Kind::kPattern;
    paint.bits = kFillPatterns[kLevelPatternRow[std::clamp<int>(row.level, 0, 5)]];
    paint.gapColour = shownBy(context.colours, row.back);
  }
  return paint;
}

}  // namespace

DeviceColour solidFillColour(const ColourTable& colours, const ViewerSettings& settings) {
  if (colours.trueColour) return colours.fillColour;
  const std::int16_t fore = fillColourRow(colours).fore;
  if (settings.egaColor != 0 && settings.egaDither != 0) return shownBy(colours, fore);
  return fore;
}

void fillPolygon(Surface& surface, const FillContext& context, int n, const std::int16_t* points) {
  const std::int16_t interior = context.style.interiorStyle;
  if (interior == kInteriorEmpty || interior == kInteriorHollow) return;
  if (n < 1 || points == nullptr) return;
  SurfacePoints ring(n);
  if (!ring.valid()) return;
  for (int i = 0; i < n; ++i) {
    ring[i] = pixelPoint(context.window.left + std::int32_t{points[2 * i]},
                         context.window.top + std::int32_t{points[2 * i + 1]});
  }
  const std::int32_t counts[1] = {n};
  surface.fillArea(Rings{ring.span(), counts}, FillRule::kEvenOdd, paintOf(context), nullptr);
}

void fillRings(Surface& surface, const FillContext& context, const Rings& rings) {
  const std::int16_t interior = context.style.interiorStyle;
  if (interior == kInteriorEmpty || interior == kInteriorHollow) return;
  surface.fillArea(rings, FillRule::kEvenOdd, paintOf(context), nullptr);
}

}  // namespace zant
