// Straight lines: lineto, line and drawpoly, and the clipped, patterned
// Bresenham walk behind them (drawSegment, traceSegment), which fillpoly's
// outline uses too.
#include "raster/raster_device.h"

#include <algorithm>
#include <utility>

#include "raster/chain_thinning.h"
#include "raster/raster_internal.h"

namespace zant {
namespace {

constexpr std::int64_t sign(std::int64_t v) { return (v > 0) - (v < 0); }

// Narrows the step range [*low, *high] of a walk that starts at `start` and
// moves by `step` (-1, 0 or +1) per step to the steps that stay within
// [lowEdge, highEdge]; false when a walk that does not move lies outside.
bool limitSteps(std::int64_t start, std::int64_t step, std::int64_t lowEdge,
                std::int64_t highEdge, std::int64_t* low, std::int64_t* high) {
  if (step > 0) {
    *low = std::max(*low, lowEdge - start);
    *high = std::min(*high, highEdge - start);
  } else if (step < 0) {
    *low = std::max(*low, start - highEdge);
    *high = std::min(*high, start - lowEdge);
  } else if (start < lowEdge || start > highEdge) {
    return false;
  }
  return true;
}

}  // namespace

using raster::as16;
using raster::ceilDiv;
using raster::floorDiv;

void RasterDevice::lineto(int x, int y) {
  const std::int16_t toX = static_cast<std::int16_t>(x);
  const std::int16_t toY = static_cast<std::int16_t>(y);
  if (active_) {
    // On the modern screen a lineto goes on with the chain it continues.
    chainGoesOn_ = modern_.has_value();
    drawSegment(viewLeft_ + currentX_, viewTop_ + currentY_, viewLeft_ + toX, viewTop_ + toY,
                drawingClip());
    screenChanged();
  }
  currentX_ = toX;
  currentY_ = toY;
}

void RasterDevice::line(int x1, int y1, int x2, int y2) {
  if (!active_) return;
  if (modern_) endChain();
  drawSegment(viewLeft_ + as16(x1), viewTop_ + as16(y1), viewLeft_ + as16(x2),
              viewTop_ + as16(y2), drawingClip());
  screenChanged();
}

int RasterDevice::chainThinning() const {
  // A solid wide line: dense runs of nearly collinear points are drawn as
  // one segment each (within a quarter pixel, an eighth of a smoothed one),
  // which looks the same and costs far less.
  if (!modern_ || pattern_ != 0xFFFF || thickness_ <= kNormWidth) return 0;
  return modern_->factor() > 1 ? 8 : 4;
}

void RasterDevice::drawpoly(int n, const std::int16_t* points) {
  if (!active_ || points == nullptr || n < 2) return;
  if (const int tolerance = chainThinning(); tolerance > 0) {
    n = thinChain(points, n, tolerance, chainPoints_);
    points = chainPoints_.data();
  }
  drawThinnedPoly(n, points);
}

void RasterDevice::drawThinnedPoly(int n, const std::int16_t* points) {
  if (!active_ || points == nullptr || n < 2) return;
  const Rect clip = drawingClip();
  if (modern_) endChain();
  // A solid wide line's run of segments beyond the frame's rows: the chain
  // passes through the first and goes on to the end of the last, as it
  // would through each (none of them is empty: a thinned chain repeats no
  // point).
  const bool runs = modern_ && pattern_ == 0xFFFF && thickness_ > modern_->factor();
  const auto beyond = [&](int i) {
    const std::int64_t y1 = viewTop_ + points[2 * i + 1];
    const std::int64_t y2 = viewTop_ + points[2 * i + 3];
    return beyondFrameRows(y1, y2) && (points[2 * i] != points[2 * i + 2] || y1 != y2);
  };
  for (int i = 0; i + 1 < n; ++i) {
    const std::int16_t* p = points + 2 * i;
    chainGoesOn_ = modern_.has_value() && i > 0;
    if (runs && beyond(i)) {
      int last = i;
      while (last + 2 < n && beyond(last + 1)) ++last;
      if (last > i) {
        modern_->passSegment(viewLeft_ + p[0], viewTop_ + p[1], viewLeft_ + p[2], viewTop_ + p[3],
                             thickness_, pattern_, static_cast<std::uint32_t>(colour_),
                             modernClip(clip), chainGoesOn_);
        const std::int16_t* q = points + 2 * last;
        modern_->passOn(viewLeft_ + q[2], viewTop_ + q[3], q[2] - q[0], q[3] - q[1]);
        chainGoesOn_ = false;
        i = last;
        continue;
      }
    }
    drawSegment(viewLeft_ + p[0], viewTop_ + p[1], viewLeft_ + p[2], viewTop_ + p[3], clip);
  }
  if (modern_) endChain();
  screenChanged();
}

// A segment starts at its first point when the second lies lower on the
// screen (greater y), otherwise at its second point; the line pattern counts
// from there. A thick line is the segment three times, moved by -1, 0 and +1
// across its major axis.
void RasterDevice::drawSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                               std::int64_t y2, const Rect& clip) {
  // On the modern screen a segment beyond the frame's rows draws nothing:
  // only the chain goes on through it. So a band of a tall picture costs
  // what lies in it.
  const bool beyond = modern_ && beyondFrameRows(y1, y2);
  if (modern_ && thickness_ > kNormWidth && thickness_ <= modern_->factor() && pattern_ == 0xFFFF) {
    // A solid line no wider than one pixel of the smoothed picture (the
    // dense curves of a plot): `thickness_` Bresenham walks side by side
    // across the major axis, far cheaper than its polygon; caps and joins
    // at that width are below what the averaging shows.
    modern_->endChain(modernClip(clip));
    chainGoesOn_ = false;
    if (beyond) return;
    if (y2 <= y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int first = -(thickness_ - 1) / 2;
    for (int shift = first; shift < first + thickness_; ++shift) {
      traceSegment(x1, y1, x2, y2, shift, clip);
    }
    return;
  }
  if (modern_ && thickness_ > kNormWidth) {
    // A wide line with its joins; its dashes count from its upper end too.
    const bool solid = pattern_ == 0xFFFF;
    if (!solid && y2 <= y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (beyond) {
      modern_->passSegment(x1, y1, x2, y2, thickness_, pattern_, static_cast<std::uint32_t>(colour_),
                           modernClip(clip), chainGoesOn_);
    } else {
      modern_->wideSegment(x1, y1, x2, y2, thickness_, pattern_, static_cast<std::uint32_t>(colour_),
                           modernClip(clip), chainGoesOn_);
    }
    chainGoesOn_ = false;
    return;
  }
  if (modern_) {
    modern_->endChain(modernClip(clip));
    chainGoesOn_ = false;
    if (beyond) return;
  }
  if (y2 <= y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (thickness_ == kThickWidth) {
    for (int shift = -1; shift <= 1; ++shift) traceSegment(x1, y1, x2, y2, shift, clip);
  } else if (!modern_ && x1 >= clip.left && x1 <= clip.right && x2 >= clip.left && x2 <= clip.right &&
             y1 >= clip.top && y2 <= clip.bottom) {
    walkInside(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
               static_cast<int>(y2));
  } else {
    traceSegment(x1, y1, x2, y2, 0, clip);
  }
}

// The walk of traceSegment for a one-pixel line wholly inside the clip
// rectangle (y1 <= y2): the same pixels, with none of the clipping work.
// Most segments of a dense curve are short and inside, so this is the loop
// that matters for speed.
void RasterDevice::walkInside(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;  // never negative
  const int adx = dx < 0 ? -dx : dx;
  const int xStep = dx < 0 ? -1 : 1;
  const auto value = static_cast<std::uint8_t>(colour_);
  const std::uint16_t pattern = pattern_;
  std::uint8_t* frame = frame_.data();
  const int width = width_;
  // The pixel k of the walk is painted when bit k mod 16 of the pattern is
  // set; a solid line (every bit set) skips the test.
  const bool solid = pattern == 0xFFFF;
  if (adx >= dy) {
    // x major: the minor offset q(k) = floor((2 k dy + adx) / (2 adx)).
    int remainder = adx;
    int at = y0 * width + x0;  // an index: it may step past the last row after the last pixel
    for (int k = 0; k <= adx; ++k) {
      if (solid || ((pattern >> (k & 15)) & 1)) frame[at] = value;
      at += xStep;
      remainder += 2 * dy;
      if (remainder >= 2 * adx) {
        remainder -= 2 * adx;
        at += width;
      }
    }
  } else {
    int remainder = dy;
    int at = y0 * width + x0;
    for (int k = 0; k <= dy; ++k) {
      if (solid || ((pattern >> (k & 15)) & 1)) frame[at] = value;
      at += width;
      remainder += 2 * adx;
      if (remainder >= 2 * dy) {
        remainder -= 2 * dy;
        at += xStep;
      }
    }
  }
}

// Bresenham from (x0, y0) to (x1, y1), moved by `shift` on the minor axis.
// Pixel k (k = 0 at the start, one per step along the major axis) lies at
// minor offset q(k) = floor((2 k minor + major) / (2 major)) and is painted
// when bit k mod 16 of the pattern is set. The range of k that stays inside
// the clip rectangle is worked out first, so only visible pixels are visited
// while the pattern phase still counts from the real start.
void RasterDevice::traceSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1, int shift, const Rect& clip) {
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t major = xMajor ? adx : ady;
  const std::int64_t minor = xMajor ? ady : adx;
  const std::int64_t majorStep = sign(xMajor ? dx : dy);
  const std::int64_t minorStep = sign(xMajor ? dy : dx);
  const std::int64_t a0 = xMajor ? x0 : y0;
  const std::int64_t b0 = (xMajor ? y0 : x0) + shift;
  const std::int64_t aLow = xMajor ? clip.left : clip.top;
  const std::int64_t aHigh = xMajor ? clip.right : clip.bottom;
  const std::int64_t bLow = xMajor ? clip.top : clip.left;
  const std::int64_t bHigh = xMajor ? clip.bottom : clip.right;

  // The steps k (along the major axis) and q (along the minor axis) that
  // keep the walk inside the clip rectangle. A segment whose ends both lie
  // inside (most of the short segments of a dense curve) needs none of it.
  std::int64_t kLow = 0;
  std::int64_t kHigh = major;
  const std::int64_t a1 = a0 + majorStep * major;
  const std::int64_t b1 = b0 + minorStep * minor;
  const bool inside = a0 >= aLow && a0 <= aHigh && a1 >= aLow && a1 <= aHigh && b0 >= bLow &&
                      b0 <= bHigh && b1 >= bLow && b1 <= bHigh;
  if (!inside) {
    std::int64_t qLow = 0;
    std::int64_t qHigh = minor;
    if (!limitSteps(a0, majorStep, aLow, aHigh, &kLow, &kHigh)) return;
    if (!limitSteps(b0, minorStep, bLow, bHigh, &qLow, &qHigh)) return;
    if (qLow > qHigh) return;
    if (minor > 0) {
      kLow = std::max(kLow, ceilDiv(2 * major * qLow - major, 2 * minor));
      kHigh = std::min(kHigh, floorDiv(2 * major * (qHigh + 1) - major - 1, 2 * minor));
    }
    if (kLow > kHigh) return;
  }

  std::int64_t q = 0;
  std::int64_t remainder = major;  // the numerator at k = 0: q = 0, remainder major
  if (major > 0 && kLow > 0) {
    const std::int64_t numerator = 2 * kLow * minor + major;
    q = numerator / (2 * major);
    remainder = numerator % (2 * major);
  }
  if (modern_) {
    // The modern screen: its own pixels, the pattern at its scale.
    const ScreenMetrics metrics = modern_->metrics();
    const TrueColourRaster::Clip c = modernClip(clip);
    const auto value = static_cast<std::uint32_t>(colour_);
    for (std::int64_t k = kLow; k <= kHigh; ++k) {
      if ((pattern_ >> dashBitAt(metrics, 0, k)) & 1) {
        const std::int64_t a = a0 + majorStep * k;
        const std::int64_t b = b0 + minorStep * q;
        modern_->put(xMajor ? a : b, xMajor ? b : a, value, c);
      }
      remainder += 2 * minor;
      if (remainder >= 2 * major) {
        remainder -= 2 * major;
        ++q;
      }
    }
    return;
  }
  const auto value = static_cast<std::uint8_t>(colour_);
  for (std::int64_t k = kLow; k <= kHigh; ++k) {
    if ((pattern_ >> (k & 15)) & 1) {
      const std::int64_t a = a0 + majorStep * k;
      const std::int64_t b = b0 + minorStep * q;
      const std::int64_t x = xMajor ? a : b;
      const std::int64_t y = xMajor ? b : a;
      frame_[static_cast<std::size_t>(y * width_ + x)] = value;
    }
    remainder += 2 * minor;
    if (remainder >= 2 * major) {
      remainder -= 2 * major;
      ++q;
    }
  }
}

}  // namespace zant
