#include "surface/screen_metrics.h"

#include <algorithm>

namespace zant {

ScreenMetrics modernScreenMetrics(int width, int height, bool trueColour) {
  ScreenMetrics m;
  m.mappedWidths = true;
  m.modern = true;
  m.trueColour = trueColour;
  const std::int64_t byWidth = std::int64_t{std::max(width, 1)} * kScaleOne / 640;
  const std::int64_t byHeight = std::int64_t{std::max(height, 1)} * kScaleOne / 480;
  m.scale = static_cast<std::int32_t>(std::max<std::int64_t>(kScaleOne, std::min(byWidth, byHeight)));
  // Rounded to whole pixels: 1 and 3 at the default size, 3 and 9 at three times it.
  m.thinWidth = static_cast<std::int16_t>(std::max<std::int64_t>(1, (std::int64_t{m.scale} + kScaleOne / 2) >> 16));
  m.thickWidth =
      static_cast<std::int16_t>(std::max<std::int64_t>(3, (3 * std::int64_t{m.scale} + kScaleOne / 2) >> 16));
  m.rows = std::max(height, 1);
  return m;
}

std::int16_t lineThickness(const ScreenMetrics& screen, std::int32_t mapped) {
  if (!screen.mappedWidths) return mapped >= 2 ? 3 : 1;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(mapped, screen.minWidth, 32767));
}

}  // namespace zant
