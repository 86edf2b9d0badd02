// The modern screen's translucent drawing: what a primitive drew, blended
// with what lay beneath it at the opacity in force.
#include <utility>

#include "raster/true_colour_raster.h"

namespace zant {

void TrueColourRaster::beginTranslucent(int alpha) {
  if (translucent_ || buildingMask_) return;
  flushPending();
  beneath_.pixels = pixels_;
  beneath_.samples = samples_;
  beneath_.freeBlocks = freeBlocks_;
  beneath_.blockCount = blockCount_;
  alpha_ = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  translucent_ = true;
}

void TrueColourRaster::endTranslucent(const ShownColours& shown) {
  if (!translucent_) return;
  translucent_ = false;
  flushPending();
  const Store under = std::move(beneath_);
  beneath_ = Store{};
  // A band set meanwhile keeps what was drawn.
  if (under.pixels.size() != pixels_.size()) return;
  const auto rgbOf = [&shown](std::uint32_t v) -> std::uint32_t {
    if ((v & kTrueColourFlag) != 0) return v & 0xFFFFFF;
    const std::uint8_t* c = v == kClearedPixel ? shown.background : shown.device[v & 15];
    return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
  };
  const std::uint32_t a = static_cast<std::uint32_t>(alpha_);
  const auto blend = [&](std::uint32_t below, std::uint32_t over) {
    const std::uint32_t b = rgbOf(below);
    const std::uint32_t o = rgbOf(over);
    std::uint32_t result = static_cast<std::uint32_t>(kTrueColourFlag);
    for (const int shift : {16, 8, 0}) {
      const std::uint32_t c = (((o >> shift) & 255) * a + ((b >> shift) & 255) * (255 - a) + 127) / 255;
      result |= c << shift;
    }
    return result;
  };
  const auto underSample = [&](int x, int y) {
    const std::uint32_t p = under.pixels[static_cast<std::size_t>(whole(y)) * static_cast<std::size_t>(screen_.width) +
                                         static_cast<std::size_t>(whole(x))];
    if ((p & kBlock) == 0) return p;
    return under.samples[std::size_t{p & ~kBlock} * static_cast<std::size_t>(blockSize_) +
                         static_cast<std::size_t>(part(y) * factor_ + part(x))];
  };
  const int f = factor_;
  const int rows = bandRows_ / f;
  for (int py = 0; py < rows; ++py) {
    for (int px = 0; px < screen_.width; ++px) {
      const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(screen_.width) +
                            static_cast<std::size_t>(px);
      const std::uint32_t p = pixels_[i];
      const std::uint32_t q = under.pixels[i];
      // Untouched, or drawn in the colour it had: as it was.
      if (((p | q) & kBlock) == 0 && p == q) continue;
      for (int k = 0; k < f * f; ++k) {
        const int x = px * f + k % f;
        const int y = py * f + k / f;
        const std::uint32_t over = sample(x, y);
        const std::uint32_t below = underSample(x, y);
        if (over != below) setSample(x, y, blend(below, over));
      }
    }
  }
}

}  // namespace zant
