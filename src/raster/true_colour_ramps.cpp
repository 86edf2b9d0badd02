// The modern screen's spans of interpolated interiors.
#include <algorithm>

#include "raster/true_colour_raster.h"

namespace zant {
namespace {

// Colours are worked out this many pixels at a time.
constexpr int kTaken = 256;

}  // namespace

void TrueColourRaster::fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp) {
  if (y < bandTop_ || y >= bandTop_ + bandRows_) return;
  const int from = std::max(xl, 0);
  const int to = std::min(xr, width_ - 1);
  if (from > to) return;
  const int row = y - bandTop_;
  DeviceColour taken[kTaken];
  if (!ramp.smooth || factor_ == 1) {
    // Each drawing pixel in its colour, in runs of one colour.
    RampRow colours(ramp, from, y);
    int start = from;
    std::uint32_t value = 0;
    for (int x = from; x <= to; x += kTaken) {
      const int n = std::min(to - x + 1, kTaken);
      colours.take(taken, n);
      if (x == from) value = static_cast<std::uint32_t>(taken[0]);
      for (int i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(taken[i]);
        if (c == value) continue;
        span(y, start, x + i - 1, value);
        start = x + i;
        value = c;
      }
    }
    span(y, start, to, value);
    return;
  }
  // The factor's rows of one picture pixel row are gathered, so that the
  // pixels they all cover take their colour whole.
  if (pendingCount_ > 0 && pendingRamp_ && row == pendingTop_ + pendingCount_ && part(row) != 0 &&
      pendingRampFill_ == ramp) {
    pendingLeft_[pendingCount_] = from;
    pendingRight_[pendingCount_] = to;
    if (++pendingCount_ == factor_) flushPending();
    return;
  }
  flushPending();
  // A group from the pixel row's first row; a span that starts within a
  // pixel row is a group of that one row.
  const int top = row - part(row);
  for (int k = 0; k < factor_; ++k) {
    pendingLeft_[k] = 1;
    pendingRight_[k] = 0;
  }
  pendingLeft_[row - top] = from;
  pendingRight_[row - top] = to;
  pendingRamp_ = true;
  pendingRampFill_ = ramp;
  pendingTop_ = top;
  pendingCount_ = row - top + 1;
  if (row != top) flushPending();
}

void TrueColourRaster::writeRampGroup(int top, const int* left, const int* right,
                                      const ColourRamp& ramp) {
  dirty_ = true;
  const int f = factor_;
  int lo = 0;
  int hi = 0x7FFFFFFF;
  int from = 0x7FFFFFFF;
  int to = -1;
  bool everyRow = true;
  for (int k = 0; k < f; ++k) {
    if (left[k] > right[k]) {
      everyRow = false;
      continue;
    }
    lo = std::max(lo, left[k]);
    hi = std::min(hi, right[k]);
    from = std::min(from, left[k]);
    to = std::max(to, right[k]);
  }
  if (from > to) return;
  int firstWhole = 1;
  int lastWhole = 0;
  if (everyRow && lo <= hi) {
    firstWhole = (lo + f - 1) / f;
    lastWhole = (hi + 1) / f - 1;
  }
  std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(top / f) * static_cast<std::size_t>(screen_.width);
  const int first = from / f;
  const int last = to / f;
  RampRow colours(ramp, first, (bandTop_ + top) / f, f);
  DeviceColour taken[kTaken];
  for (int base = first; base <= last; base += kTaken) {
    const int n = std::min(last - base + 1, kTaken);
    colours.take(taken, n);
    for (int i = 0; i < n; ++i) {
      const int px = base + i;
      const auto value = static_cast<std::uint32_t>(taken[i]);
      std::uint32_t& p = row[px];
      if (px >= firstWhole && px <= lastWhole) {
        if ((p & kBlock) != 0) releaseBlock(&p);
        p = value;
        continue;
      }
      if (p == value) continue;
      if ((p & kBlock) == 0) p = kBlock | newBlock(p);
      std::uint32_t* block = samples_.data() + std::size_t{p & ~kBlock} * static_cast<std::size_t>(blockSize_);
      const int x0 = px * f;
      for (int k = 0; k < f; ++k) {
        const int a = std::max(left[k] - x0, 0);
        const int b = std::min(right[k] - x0, f - 1);
        for (int j = a; j <= b; ++j) block[k * f + j] = value;
      }
      bool alike = true;
      for (int j = 0; j < blockSize_ && alike; ++j) alike = block[j] == value;
      if (alike) {
        releaseBlock(&p);
        p = value;
      }
    }
  }
}

}  // namespace zant
