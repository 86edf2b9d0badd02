// The colours of an interpolated interior (ColourRamp, surface/paint.h)
// pixel by pixel, as the raster works them out for the spans of a ramp:
// the parameter at each pixel's centre with integer arithmetic (64-bit
// products), the same at every pixel of a row as if it were worked out on
// its own.
#pragma once

#include <cstdint>

#include "surface/paint.h"

namespace zant {

// The colours of a ramp along a row of pixels, one pixel after another to
// the right. Pixels are `size` drawing pixels square (a picture pixel of a
// smoothed screen): pixel (x, y) covers the drawing pixels x * size to
// x * size + size - 1 and its parameter is the one at its centre.
//
// A dithered ramp's parameter is exact integer arithmetic (stepped along
// the row as if each pixel's were worked out on its own); a smooth one's is
// worked out in double precision from exact integer numerators, each pixel
// on its own, with no contracted operations, so that it is the same on
// every machine.
class RampRow {
 public:
  RampRow(const ColourRamp& ramp, std::int32_t x, std::int32_t y, int size = 1);
  // The colours of the next `count` pixels, from the current one on.
  void take(DeviceColour* colours, int count);

 private:
  static constexpr int kChunk = 256;  // pixels worked out at a time
  void takeDithered(DeviceColour* colours, int count);
  void takeSmooth(DeviceColour* colours, int count);

  // floor(n / d) of a numerator that grows by a fixed step, d > 0.
  struct Quotient {
    std::int64_t q = 0;
    std::int64_t r = 0;
    std::int64_t d = 1;
    std::int64_t stepQ = 0;
    std::int64_t stepR = 0;
    void start(std::int64_t n, std::int64_t step, std::int64_t divisor);
    // Without branches: the carry is as likely as not.
    void next() {
      r += stepR;
      const std::int64_t carry = r >= d ? 1 : 0;
      q += stepQ + carry;
      r -= d & -carry;
    }
    // n / d truncated towards zero.
    std::int64_t truncated() const { return q + ((q < 0 ? 1 : 0) & (r != 0 ? 1 : 0)); }
  };

  const ColourRamp& ramp_;
  std::int32_t x_;
  std::int32_t y_;
  int count_ = 1;           // the ramp's colours, 1 to kRampStagesMax
  int segment_ = 1;         // the stages around the last parameter: segment_ - 1 and segment_
  bool constant_ = false;   // the parameter is 0 everywhere (no vector)
  // Dithered: the parameter (parallel), or the coordinates along the two
  // radii (elliptical), all 16.16.
  Quotient a_;
  Quotient b_;
  // Smooth: the same as numerators (exact) over a common divisor, which is
  // 65536 / scale_, stepped by the pixel; and 65536 / the width of each
  // segment, for the share of its second colour.
  std::int64_t numeratorA_ = 0;
  std::int64_t numeratorB_ = 0;
  std::int64_t stepA_ = 0;
  std::int64_t stepB_ = 0;
  double scale_ = 0;
  double shareScale_[kRampStagesMax] = {};
};

}  // namespace zant
