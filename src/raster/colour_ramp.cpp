#include "raster/colour_ramp.h"

#include <algorithm>
#include <cmath>

namespace zant {
namespace {

// floor(n / d) for d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

// The integer square root of n (below 2^62), rounded down, the same on
// every machine: the floating-point root of n is within 2^-21 of the true
// one, so its whole part is at most one off, and is put right.
std::int64_t squareRoot(std::uint64_t n) {
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  root -= root * root > n ? 1 : 0;
  root += (root + 1) * (root + 1) <= n ? 1 : 0;
  return static_cast<std::int64_t>(root);
}

// A pixel's centre relative to the origin, in 24.8 drawing pixels: pixel p
// of pixels `size` drawing pixels wide.
std::int64_t centreOffset(std::int32_t pixel, std::int32_t origin, int size) {
  return ((std::int64_t{pixel} * size - origin) << kVectorFractionBits) +
         (std::int64_t{size} << (kVectorFractionBits - 1));
}

// The 4 x 4 ordered dither thresholds, 0 to 15.
constexpr std::uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

void RampRow::Quotient::start(std::int64_t n, std::int64_t step, std::int64_t divisor) {
  d = divisor;
  q = floorDiv(n, d);
  r = n - q * d;
  stepQ = floorDiv(step, d);
  stepR = step - stepQ * d;
}

RampRow::RampRow(const ColourRamp& ramp, std::int32_t x, std::int32_t y, int size)
    : ramp_(ramp), x_(x), y_(y), count_(std::clamp(ramp.colourCount, 1, kRampStagesMax)) {
  const std::int64_t dx = centreOffset(x, ramp.originX, size);
  const std::int64_t dy = centreOffset(y, ramp.originY, size);
  const std::int64_t step = std::int64_t{size} << kVectorFractionBits;
  const std::int64_t ax = ramp.firstX;
  const std::int64_t ay = ramp.firstY;
  const std::int64_t bx = ramp.secondX;
  const std::int64_t by = ramp.secondY;
  std::int64_t divisor = 0;
  if (ramp.shape == RampShape::kParallel) {
    divisor = ax * ax + ay * ay;
    constant_ = divisor <= 0;
    if (constant_) return;
    // The projection on the vector, over its length squared.
    numeratorA_ = dx * ax + dy * ay;
    stepA_ = step * ax;
  } else {
    divisor = ax * by - ay * bx;
    const std::int64_t sign = divisor < 0 ? -1 : 1;
    divisor *= sign;
    constant_ = divisor <= 0;
    if (constant_) return;
    // The pixel's centre as coordinates along the two radii, over the
    // radii's cross product.
    numeratorA_ = sign * (dx * by - dy * bx);
    numeratorB_ = sign * (ax * dy - ay * dx);
    stepA_ = sign * step * by;
    stepB_ = -sign * step * ay;
  }
  if (!ramp.smooth) {
    a_.start(numeratorA_ * 65536, stepA_ * 65536, divisor);
    b_.start(numeratorB_ * 65536, stepB_ * 65536, divisor);
    return;
  }
  scale_ = 65536.0 / static_cast<double>(divisor);
  for (int i = 1; i < count_; ++i) {
    const std::int64_t width = std::int64_t{ramp.stages[i]} - ramp.stages[i - 1];
    if (width > 0) shareScale_[i] = 65536.0 / static_cast<double>(width);
  }
}

void RampRow::take(DeviceColour* colours, int count) {
  if (ramp_.smooth) {
    takeSmooth(colours, count);
  } else {
    takeDithered(colours, count);
  }
}

void RampRow::takeDithered(DeviceColour* colours, int count) {
  const ColourRamp& ramp = ramp_;
  const int n = count_;
  // Far outside the ellipse the parameter is only compared, so it is held
  // where its square still fits.
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  // Stepped in locals, which the colours written cannot alias.
  Quotient a = a_;
  Quotient b = b_;
  int segment = segment_;
  const bool parallel = ramp.shape == RampShape::kParallel;
  for (int k = 0; k < count; ++k) {
    std::int64_t t = 0;
    if (!constant_) {
      if (parallel) {
        t = a.q;
      } else {
        const std::int64_t u = std::clamp(a.truncated(), -kFar, kFar);
        const std::int64_t v = std::clamp(b.truncated(), -kFar, kFar);
        t = squareRoot(static_cast<std::uint64_t>(u * u) + static_cast<std::uint64_t>(v * v));
        b.next();
      }
      a.next();
    }
    if (n == 1 || t <= ramp.stages[0]) {
      colours[k] = ramp.colours[0];
      continue;
    }
    if (t >= ramp.stages[n - 1]) {
      colours[k] = ramp.colours[n - 1];
      continue;
    }
    // The first stage beyond t: where the last pixel's was, mostly.
    if (!(t >= ramp.stages[segment - 1] && t < ramp.stages[segment])) {
      segment = 1;
      while (t >= ramp.stages[segment]) ++segment;
    }
    // The share of the next colour, against the pixel's threshold.
    const std::int64_t from = ramp.stages[segment - 1];
    const std::int64_t width = std::int64_t{ramp.stages[segment]} - from;
    const std::int64_t share = (t - from) * 16;
    const std::int64_t threshold = (2 * std::int64_t{kBayer[y_ & 3][(x_ + k) & 3]} + 1) * width / 2;
    colours[k] = share > threshold ? ramp.colours[segment] : ramp.colours[segment - 1];
  }
  a_ = a;
  b_ = b;
  segment_ = segment;
  x_ += count;
}

void RampRow::takeSmooth(DeviceColour* colours, int count) {
  const ColourRamp& ramp = ramp_;
  const int n = count_;
  const double first = ramp.stages[0];
  const double last = ramp.stages[n - 1];
  const DeviceColour firstColour = ramp.colours[0];
  const DeviceColour lastColour = ramp.colours[n - 1];
  double parameters[kChunk];
  // The segment of the last pixel, in locals, which the colours written
  // cannot alias: its stages, colours and the share's scale.
  int segment = 0;
  double from = 0;
  double to = -1;
  double scale = 0;
  DeviceColour low = 0;
  DeviceColour high = 0;
  bool mixed = false;
  std::int32_t delta[3] = {};
  while (count > 0) {
    const int chunk = std::min(count, kChunk);
    // Each parameter from its own exact numerators: the numerators (below
    // 2^47) and their steps times k (below 2^39) are exact in a double,
    // and so is their sum, fused or not; then one rounding for the scale,
    // one for the square root. A whole chunk every time (those past the
    // row unused), which the compiler may do several at once.
    const double a = static_cast<double>(numeratorA_);
    const double b = static_cast<double>(numeratorB_);
    const double stepA = static_cast<double>(stepA_);
    const double stepB = static_cast<double>(stepB_);
    if (constant_) {
      std::fill(parameters, parameters + kChunk, 0.0);
    } else if (ramp.shape == RampShape::kParallel) {
      for (int k = 0; k < kChunk; ++k) parameters[k] = (a + k * stepA) * scale_;
    } else {
      for (int k = 0; k < kChunk; ++k) {
        const double u = (a + k * stepA) * scale_;
        const double v = (b + k * stepB) * scale_;
        const double squares = u * u;
        parameters[k] = std::sqrt(squares + v * v);
      }
    }
    numeratorA_ += chunk * stepA_;
    numeratorB_ += chunk * stepB_;
    for (int k = 0; k < chunk; ++k) {
      const double t = parameters[k];
      if (n == 1 || t <= first) {
        colours[k] = firstColour;
        continue;
      }
      if (t >= last) {
        colours[k] = lastColour;
        continue;
      }
      if (!(t >= from && t < to)) {
        segment = 1;
        while (t >= ramp.stages[segment]) ++segment;
        from = ramp.stages[segment - 1];
        to = ramp.stages[segment];
        scale = shareScale_[segment];
        low = ramp.colours[segment - 1];
        high = ramp.colours[segment];
        mixed = isTrueColour(low) && isTrueColour(high);
        for (int c = 0; c < 3; ++c) {
          const int shift = 16 - 8 * c;
          delta[c] = ((high >> shift) & 255) - ((low >> shift) & 255);
        }
      }
      // The share of the second colour, 0 to 65536.
      const auto share = std::clamp(static_cast<std::int32_t>((t - from) * scale), 0, 65536);
      if (!mixed) {
        colours[k] = share < 32768 ? low : high;  // no colours of their own to mix
        continue;
      }
      const auto component = [&](int c, int shift) {
        return (((low >> shift) & 255) + ((delta[c] * share + 32768) >> 16)) << shift;
      };
      colours[k] = kTrueColourFlag | component(0, 16) | component(1, 8) | component(2, 0);
    }
    colours += chunk;
    count -= chunk;
  }
}

}  // namespace zant
