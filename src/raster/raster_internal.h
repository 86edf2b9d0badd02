// Arithmetic helpers shared by the raster files (raster_device.cpp,
// raster_lines.cpp, raster_fills.cpp, raster_text.cpp). Private to them:
// include it from nowhere else.
#pragma once

#include <cstdint>

namespace zant::raster {

// Coordinates reach the device as 16-bit values.
constexpr std::int64_t as16(int value) { return static_cast<std::int16_t>(value); }

// Divisions by a positive divisor rounding down and up.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
constexpr std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

}  // namespace zant::raster
