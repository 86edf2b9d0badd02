#include "raster/true_colour_raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/integer_math.h"
#include "platform/memory.h"

namespace zant {
namespace {

constexpr std::int64_t kSub = 256;   // subpixel units per pixel
constexpr std::int64_t kHalfSub = 128;
// A mitre longer than this many half widths becomes a bevel.
constexpr std::int64_t kMitreLimit = 4;

__extension__ using Wide = __int128;

// Division by a positive divisor rounding down.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The first pixel whose centre is at or after position p (subpixels).
constexpr std::int64_t firstCentreFrom(std::int64_t p) { return -((kHalfSub - p) >> 8); }
static_assert(kSub == 256);

}  // namespace

int smoothFactor(const ModernScreen& screen) {
  if (!screen.smooth) return 1;
  const int side = std::max(screen.width, screen.height);
  for (int f = 4; f > 1; --f) {
    if (side * f <= 32767) return f;
  }
  return 1;
}

TrueColourRaster::TrueColourRaster(const ModernScreen& screen)
    : screen_(screen), factor_(smoothFactor(screen)) {
  screen_.width = std::clamp(screen_.width, 1, kModernSideMax);
  screen_.height = std::clamp(screen_.height, 1, kModernSideMax);
  width_ = screen_.width * factor_;
  height_ = screen_.height * factor_;
  metrics_ = modernScreenMetrics(width_, height_, screen_.trueColour);
  metrics_.strokedText = screen_.strokedText;
  blockSize_ = factor_ * factor_;
  shift_ = factor_ == 1 ? 0 : factor_ == 2 ? 1 : factor_ == 4 ? 2 : -1;
  if (factor_ > 1) {
    // A line is never thinner than one pixel of the written picture.
    metrics_.minWidth = static_cast<std::int16_t>(factor_);
    metrics_.thinWidth = std::max<std::int16_t>(metrics_.thinWidth, metrics_.minWidth);
  }
}

void TrueColourRaster::setBand(int bandTop, int bandRows) {
  bandTop_ = std::clamp(bandTop / factor_ * factor_, 0, height_);
  bandRows_ = std::clamp(bandRows / factor_ * factor_, 0, height_ - bandTop_);
  pendingCount_ = 0;
  resetStore(kClearedPixel);
  beneath_ = Store{};
  translucent_ = false;
  if (bandRows_ == 0) {
    // No rows: the memory of the rows before goes back.
    pixels_.shrink_to_fit();
    samples_.shrink_to_fit();
    freeBlocks_.shrink_to_fit();
  }
  maskTop_ = 0;
  maskRows_ = 0;
  maskRowStart_.clear();
  maskSpans_.clear();
  maskPieces_.clear();
  buildingMask_ = false;
  maskedDrawing_ = false;
  chainOpen_ = false;
}

void TrueColourRaster::clear() {
  chainOpen_ = false;
  pendingCount_ = 0;
  if (dirty_) resetStore(kClearedPixel);
}

// --- the frame's storage ----------------------------------------------------

void TrueColourRaster::resetStore(std::uint32_t fill) {
  const std::size_t count = static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(bandRows_ / factor_);
  reserveOnHugePages(pixels_, count);  // a new frame: huge pages before its first touch
  pixels_.assign(count, fill);
  samples_.clear();
  freeBlocks_.clear();
  blockCount_ = 0;
  dirty_ = fill != kClearedPixel;
}

std::uint32_t TrueColourRaster::newBlock(std::uint32_t fill) {
  std::uint32_t index = 0;
  if (!freeBlocks_.empty()) {
    index = freeBlocks_.back();
    freeBlocks_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(blockCount_++);
    samples_.resize(blockCount_ * static_cast<std::size_t>(blockSize_));
  }
  std::uint32_t* block = samples_.data() + std::size_t{index} * static_cast<std::size_t>(blockSize_);
  std::fill(block, block + blockSize_, fill);
  return index;
}

void TrueColourRaster::releaseBlock(std::uint32_t* pixel) {
  if ((*pixel & kBlock) != 0) freeBlocks_.push_back(*pixel & ~kBlock);
}

std::uint32_t TrueColourRaster::sample(int x, int y) const {
  const std::uint32_t p = pixels_[static_cast<std::size_t>(whole(y)) * static_cast<std::size_t>(screen_.width) +
                                  static_cast<std::size_t>(whole(x))];
  if ((p & kBlock) == 0) return p;
  return samples_[std::size_t{p & ~kBlock} * static_cast<std::size_t>(blockSize_) +
                  static_cast<std::size_t>(part(y) * factor_ + part(x))];
}

void TrueColourRaster::setSample(int x, int y, std::uint32_t value) {
  dirty_ = true;
  std::uint32_t& p = pixels_[static_cast<std::size_t>(whole(y)) * static_cast<std::size_t>(screen_.width) +
                             static_cast<std::size_t>(whole(x))];
  if ((p & kBlock) == 0) {
    if (p == value) return;
    if (factor_ == 1) {
      p = value;
      return;
    }
    p = kBlock | newBlock(p);
  }
  samples_[std::size_t{p & ~kBlock} * static_cast<std::size_t>(blockSize_) +
           static_cast<std::size_t>(part(y) * factor_ + part(x))] = value;
}

void TrueColourRaster::writeRun(int y, int xl, int xr, std::uint32_t value) {
  if (buildingMask_) {
    maskPieces_.push_back(MaskPiece{y, xl, xr});
  } else if (maskedDrawing_) {
    forEachShown(y, xl, xr, [&](int a, int b) { writeSamples(y, a, b, value); });
  } else {
    writeSamples(y, xl, xr, value);
  }
}

void TrueColourRaster::writeSamples(int y, int xl, int xr, std::uint32_t value) {
  dirty_ = true;
  std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(whole(y)) * static_cast<std::size_t>(screen_.width);
  if (factor_ == 1) {
    std::fill(row + xl, row + xr + 1, value);
    return;
  }
  const int f = factor_;
  const int sub = part(y);
  const int first = whole(xl);
  const int last = whole(xr);
  for (int px = first; px <= last; ++px) {
    const int a = px == first ? part(xl) : 0;
    const int b = px == last ? part(xr) : f - 1;
    std::uint32_t& p = row[px];
    if ((p & kBlock) == 0) {
      if (p == value) continue;
      p = kBlock | newBlock(p);
    }
    std::uint32_t* block = samples_.data() + std::size_t{p & ~kBlock} * static_cast<std::size_t>(blockSize_);
    std::fill(block + sub * f + a, block + sub * f + b + 1, value);
    if (sub == f - 1 && a == 0 && b == f - 1) {
      // The block's last row: one value again once every sample has it.
      bool alike = true;
      for (int i = 0; i < blockSize_ - f && alike; ++i) alike = block[i] == value;
      if (alike) {
        releaseBlock(&p);
        p = value;
      }
    }
  }
}

void TrueColourRaster::span(std::int64_t y, std::int64_t xl, std::int64_t xr, std::uint32_t value) {
  const int row = static_cast<int>(y - bandTop_);
  const int left = static_cast<int>(xl);
  const int right = static_cast<int>(xr);
  if (factor_ == 1) {
    writeRun(row, left, right, value);
    return;
  }
  if (pendingCount_ > 0) {
    if (!pendingRamp_ && value == pendingValue_ && row == pendingTop_ + pendingCount_ &&
        part(row) != 0) {
      pendingLeft_[pendingCount_] = left;
      pendingRight_[pendingCount_] = right;
      if (++pendingCount_ == factor_) {
        pendingCount_ = 0;
        writeGroup(pendingTop_, pendingLeft_, pendingRight_, pendingValue_);
      }
      return;
    }
    flushPending();
  }
  if (part(row) == 0) {
    pendingRamp_ = false;
    pendingTop_ = row;
    pendingValue_ = value;
    pendingLeft_[0] = left;
    pendingRight_[0] = right;
    pendingCount_ = 1;
    return;
  }
  writeRun(row, left, right, value);
}

void TrueColourRaster::flushPending() {
  if (pendingCount_ == 0) return;
  for (int k = pendingCount_; k < factor_; ++k) {
    pendingLeft_[k] = 1;
    pendingRight_[k] = 0;
  }
  pendingCount_ = 0;
  if (pendingRamp_) {
    writeGated(pendingTop_, pendingLeft_, pendingRight_, [&](const int* l, const int* r) {
      writeRampGroup(pendingTop_, l, r, pendingRampFill_);
    });
  } else {
    writeGroup(pendingTop_, pendingLeft_, pendingRight_, pendingValue_);
  }
}

// The pixels every row covers whole take the value whole; each other pixel
// the spans touch gets its samples, all rows at once.
void TrueColourRaster::writeGroup(int top, const int* left, const int* right,
                                  std::uint32_t value) {
  writeGated(top, left, right,
             [&](const int* l, const int* r) { writeGroupSamples(top, l, r, value); });
}

template <typename Write>
void TrueColourRaster::writeGated(int top, const int* left, const int* right, Write write) {
  if (buildingMask_) {
    for (int k = 0; k < factor_; ++k) {
      if (left[k] <= right[k]) maskPieces_.push_back(MaskPiece{top + k, left[k], right[k]});
    }
    return;
  }
  if (maskedDrawing_) {
    writeMasked(top, left, right, write);
    return;
  }
  write(left, right);
}

void TrueColourRaster::writeGroupSamples(int top, const int* left, const int* right,
                                         std::uint32_t value) {
  switch (factor_) {
    case 2: writeGroupOf<2>(top, left, right, value); break;
    case 3: writeGroupOf<3>(top, left, right, value); break;
    case 4: writeGroupOf<4>(top, left, right, value); break;
    default:
      for (int k = 0; k < factor_; ++k) {
        if (left[k] <= right[k]) writeSamples(top + k, left[k], right[k], value);
      }
      break;
  }
}

template <int F>
void TrueColourRaster::writeGroupOf(int top, const int* left, const int* right,
                                    std::uint32_t value) {
  dirty_ = true;
  int lo = 0;
  int hi = 0x7FFFFFFF;
  int from = 0x7FFFFFFF;
  int to = -1;
  bool everyRow = true;
  for (int k = 0; k < F; ++k) {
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
    firstWhole = (lo + F - 1) / F;
    lastWhole = (hi + 1) / F - 1;
  }
  std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(top / F) * static_cast<std::size_t>(screen_.width);
  // A pixel the rows cover in part gets those samples.
  const auto partly = [&](int px) {
    std::uint32_t& p = row[px];
    if (p == value) return;
    if ((p & kBlock) == 0) p = kBlock | newBlock(p);
    std::uint32_t* block = samples_.data() + std::size_t{p & ~kBlock} * std::size_t{F * F};
    const int x0 = px * F;
    for (int k = 0; k < F; ++k) {
      const int a = std::max(left[k] - x0, 0);
      const int b = std::min(right[k] - x0, F - 1);
      for (int i = a; i <= b; ++i) block[k * F + i] = value;
    }
    bool alike = true;
    for (int i = 0; i < F * F && alike; ++i) alike = block[i] == value;
    if (alike) {
      releaseBlock(&p);
      p = value;
    }
  };
  const int first = from / F;
  const int last = to / F;
  if (firstWhole > lastWhole) {
    for (int px = first; px <= last; ++px) partly(px);
    return;
  }
  for (int px = first; px < firstWhole; ++px) partly(px);
  // The pixels covered whole (most of a fill) take the value at once, the
  // blocks among them given back first; pixels that all have it already
  // (a fill drawn over again: each is the one after it, the first the
  // value) are only read.
  std::uint32_t* const wholeFirst = row + firstWhole;
  std::uint32_t* const wholeEnd = row + lastWhole + 1;
  const auto after = static_cast<std::size_t>(wholeEnd - wholeFirst - 1) * sizeof(std::uint32_t);
  if (*wholeFirst == value && std::memcmp(wholeFirst, wholeFirst + 1, after) == 0) {
    for (int px = lastWhole + 1; px <= last; ++px) partly(px);
    return;
  }
  if (blockCount_ != freeBlocks_.size()) {
    for (std::uint32_t* p = wholeFirst; p != wholeEnd; ++p) releaseBlock(p);
  }
  std::fill(wholeFirst, wholeEnd, value);
  for (int px = lastWhole + 1; px <= last; ++px) partly(px);
}

TrueColourRaster::Clip TrueColourRaster::bandClip(const Clip& clip) const {
  return {std::max<std::int64_t>(clip.left, 0), std::max<std::int64_t>(clip.top, bandTop_),
          std::min<std::int64_t>(clip.right, width_ - 1),
          std::min<std::int64_t>(clip.bottom, std::int64_t{bandTop_} + bandRows_ - 1)};
}

void TrueColourRaster::fillRow(std::int64_t y, std::int64_t xl, std::int64_t xr,
                               std::uint32_t value, const Clip& clip) {
  const Clip c = bandClip(clip);
  if (y < c.top || y > c.bottom) return;
  xl = std::max(xl, c.left);
  xr = std::min(xr, c.right);
  if (xl > xr) return;
  span(y, xl, xr, value);
}

void TrueColourRaster::fillSpan(int xl, int y, int xr, std::uint32_t value, std::uint8_t mask) {
  if (mask == 0 || y < bandTop_ || y >= bandTop_ + bandRows_) return;
  const int from = std::max(xl, 0);
  const int to = std::min(xr, width_ - 1);
  if (from > to) return;
  if (mask == 0xFF) {
    span(y, from, to, value);
    return;
  }
  flushPending();
  // One pattern cell is `scale` pixels wide: runs of set bits.
  const std::int64_t scale = metrics_.scale;
  const auto on = [&](int x) {
    const std::int64_t cell = (std::int64_t{x} * kScaleOne) / scale;
    return ((mask >> (7 - (cell & 7))) & 1) != 0;
  };
  const int row = y - bandTop_;
  int x = from;
  while (x <= to) {
    if (!on(x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end + 1 <= to && on(end + 1)) ++end;
    writeRun(row, x, end, value);
    x = end + 1;
  }
}

// A convex polygon of subpixel points, each pixel whose centre lies inside
// (the top and left edges included, the bottom and right ones not).
void TrueColourRaster::fillConvex(const Point* points, int n, std::uint32_t value,
                                  const Clip& clip) {
  if (n < 3) return;
  const Clip c = bandClip(clip);
  if (c.left > c.right) return;
  std::int64_t top = points[0].y;
  std::int64_t bottom = top;
  for (int i = 1; i < n; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  const std::int64_t firstRow = std::max(firstCentreFrom(top), c.top);
  const std::int64_t lastRow = std::min(firstCentreFrom(bottom) - 1, c.bottom);
  if (firstRow > lastRow) return;
  // Each edge walked down its rows with a quotient and a remainder: the
  // crossing a.x + floor((b.x - a.x)(sample - a.y) / (b.y - a.y)) of every
  // row without a division.
  struct Walk {
    std::int64_t first;  // its rows
    std::int64_t last;
    std::int64_t x;      // the crossing at the row the walk stands on
    std::int64_t rest;   // the remainder, 0 to height - 1
    std::int64_t stepX;  // what one row adds
    std::int64_t stepRest;
    std::int64_t height;
  };
  constexpr int kMostEdges = 8;
  Walk walks[kMostEdges];
  int edges = 0;
  for (int i = 0; i < n && edges < kMostEdges; ++i) {
    Point e0 = points[i];
    Point e1 = points[(i + 1) % n];
    if (e0.y == e1.y) continue;
    if (e0.y > e1.y) std::swap(e0, e1);
    Walk w{};
    w.first = std::max(firstCentreFrom(e0.y), firstRow);
    w.last = std::min(firstCentreFrom(e1.y) - 1, lastRow);
    if (w.first > w.last) continue;
    w.height = e1.y - e0.y;
    const std::int64_t run = e1.x - e0.x;
    const std::int64_t numerator = run * (w.first * kSub + kHalfSub - e0.y);
    const std::int64_t q = floorDiv(numerator, w.height);
    w.x = e0.x + q;
    w.rest = numerator - q * w.height;
    const std::int64_t step = run * kSub;
    w.stepX = floorDiv(step, w.height);
    w.stepRest = step - w.stepX * w.height;
    walks[edges++] = w;
  }
  if (edges < 2 && n <= kMostEdges) return;
  const bool allEdges = n <= kMostEdges;
  // The rows of one picture pixel row are gathered and written together.
  flushPending();
  const int f = factor_;
  int groupTop = -1;
  int groupLeft[4];
  int groupRight[4];
  const auto flushGroup = [&]() {
    if (groupTop >= 0) writeGroup(groupTop, groupLeft, groupRight, value);
  };
  // Rows of the pixel row from rowTop come next: the group before is written.
  const auto groupAt = [&](int rowTop) {
    if (rowTop == groupTop) return;
    flushGroup();
    groupTop = rowTop;
    for (int k = 0; k < f; ++k) {
      groupLeft[k] = 1;
      groupRight[k] = 0;
    }
  };
  // One row's span between the crossings left and right (subpixels).
  const auto emit = [&](std::int64_t y, std::int64_t left, std::int64_t right) {
    const std::int64_t xl = std::max(firstCentreFrom(left), c.left);
    const std::int64_t xr = std::min(firstCentreFrom(right) - 1, c.right);
    if (xl > xr) return;
    const int row = static_cast<int>(y - bandTop_);
    if (f == 1) {
      writeRun(row, static_cast<int>(xl), static_cast<int>(xr), value);
      return;
    }
    const int rowTop = row - part(row);
    groupAt(rowTop);
    groupLeft[row - rowTop] = static_cast<int>(xl);
    groupRight[row - rowTop] = static_cast<int>(xr);
  };
  const auto advance = [](Walk& w) {
    const std::int64_t x = w.x;
    w.x += w.stepX;
    w.rest += w.stepRest;
    if (w.rest >= w.height) {
      w.rest -= w.height;
      ++w.x;
    }
    return x;
  };
  if (allEdges) {
    // Bands of rows between the edges' ends: the same edges cross every
    // row of a band (two for most polygons).
    std::int64_t y = firstRow;
    while (y <= lastRow) {
      int active[kMostEdges];
      int count = 0;
      std::int64_t bandEnd = lastRow;
      for (int i = 0; i < edges; ++i) {
        const Walk& w = walks[i];
        if (w.first <= y && y <= w.last) {
          active[count++] = i;
          bandEnd = std::min(bandEnd, w.last);
        } else if (w.first > y) {
          bandEnd = std::min(bandEnd, w.first - 1);
        }
      }
      if (count < 2) {
        for (int i = 0; i < count; ++i) {
          for (std::int64_t r = y; r <= bandEnd; ++r) advance(walks[active[i]]);
        }
      } else if (count == 2 && f > 1) {
        // The common case, two edges and a smoothed frame: each row's span
        // goes straight into its pixel row's group.
        Walk& a = walks[active[0]];
        Walk& b = walks[active[1]];
        int row = static_cast<int>(y - bandTop_);
        int sub = part(row);
        for (std::int64_t r = y; r <= bandEnd; ++r, ++row) {
          const std::int64_t xa = advance(a);
          const std::int64_t xb = advance(b);
          const std::int64_t xl = std::max(firstCentreFrom(std::min(xa, xb)), c.left);
          const std::int64_t xr = std::min(firstCentreFrom(std::max(xa, xb)) - 1, c.right);
          if (xl <= xr) {
            groupAt(row - sub);
            groupLeft[sub] = static_cast<int>(xl);
            groupRight[sub] = static_cast<int>(xr);
          }
          if (++sub == f) sub = 0;
        }
      } else if (count == 2) {
        Walk& a = walks[active[0]];
        Walk& b = walks[active[1]];
        for (std::int64_t r = y; r <= bandEnd; ++r) {
          const std::int64_t xa = advance(a);
          const std::int64_t xb = advance(b);
          emit(r, std::min(xa, xb), std::max(xa, xb));
        }
      } else {
        for (std::int64_t r = y; r <= bandEnd; ++r) {
          std::int64_t left = advance(walks[active[0]]);
          std::int64_t right = left;
          for (int i = 1; i < count; ++i) {
            const std::int64_t x = advance(walks[active[i]]);
            left = std::min(left, x);
            right = std::max(right, x);
          }
          emit(r, left, right);
        }
      }
      y = bandEnd + 1;
    }
    flushGroup();
    return;
  }
  for (std::int64_t y = firstRow; y <= lastRow; ++y) {
    std::int64_t left = 0;
    std::int64_t right = 0;
    int found = 0;
    const std::int64_t sample = y * kSub + kHalfSub;
    for (int i = 0; i < n; ++i) {
      Point e0 = points[i];
      Point e1 = points[(i + 1) % n];
      if (e0.y == e1.y) continue;
      if (e0.y > e1.y) std::swap(e0, e1);
      if (sample < e0.y || sample >= e1.y) continue;
      const std::int64_t x = e0.x + floorDiv((e1.x - e0.x) * (sample - e0.y), e1.y - e0.y);
      if (found == 0) {
        left = right = x;
      } else {
        left = std::min(left, x);
        right = std::max(right, x);
      }
      ++found;
    }
    if (found < 2) continue;
    emit(y, left, right);
  }
  flushGroup();
}

void TrueColourRaster::fillDisc(Point centre, std::int64_t radius, std::uint32_t value,
                                const Clip& clip) {
  if (radius <= 0) return;
  const Clip c = bandClip(clip);
  const std::int64_t firstRow = std::max(firstCentreFrom(centre.y - radius), c.top);
  const std::int64_t lastRow = std::min(firstCentreFrom(centre.y + radius) - 1, c.bottom);
  for (std::int64_t y = firstRow; y <= lastRow; ++y) {
    const std::int64_t dy = y * kSub + kHalfSub - centre.y;
    const std::int64_t rest = radius * radius - dy * dy;
    if (rest < 0) continue;
    const auto half = static_cast<std::int64_t>(isqrt64(static_cast<std::uint64_t>(rest)));
    fillRow(y, firstCentreFrom(centre.x - half), firstCentreFrom(centre.x + half) - 1, value, clip);
  }
}

// The band around a to b, (ox, oy) to each side.
void TrueColourRaster::quad(Point a, Point b, std::int64_t ox, std::int64_t oy,
                            std::uint32_t value, const Clip& clip) {
  const Point corners[4] = {
      {a.x + ox, a.y + oy}, {b.x + ox, b.y + oy}, {b.x - ox, b.y - oy}, {a.x - ox, a.y - oy}};
  fillConvex(corners, 4, value, clip);
}

// The cap beyond `end` of a line leaving it in direction (ux, uy) (length
// `half`, the half width).
void TrueColourRaster::cap(Point end, std::int64_t ux, std::int64_t uy, std::int64_t half,
                           std::uint32_t value, const Clip& clip) {
  switch (cap_) {
    case kCapRound:
      fillDisc(end, half, value, clip);
      break;
    case kCapSquare:
      quad(end, {end.x + ux, end.y + uy}, -uy, ux, value, clip);
      break;
    case kCapTriangle: {
      const Point corners[3] = {{end.x - uy, end.y + ux}, {end.x + ux, end.y + uy},
                                {end.x + uy, end.y - ux}};
      fillConvex(corners, 3, value, clip);
      break;
    }
    default:
      break;
  }
}

namespace {

// The direction of a segment of offset (dx, dy) pixels, half a width of
// `half` subpixels long.
void directionOf(std::int64_t dx, std::int64_t dy, std::int64_t half, std::int64_t* ux,
                 std::int64_t* uy) {
  const auto length = static_cast<std::int64_t>(
      isqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy) * static_cast<std::uint64_t>(kSub * kSub)));
  *ux = length == 0 ? 0 : dx * kSub * half / length;
  *uy = length == 0 ? 0 : dy * kSub * half / length;
}

}  // namespace

void TrueColourRaster::resolveChainDirections() {
  if (endPending_) {
    directionOf(endDx_, endDy_, chainHalf_, &chainUx_, &chainUy_);
    endPending_ = false;
  }
  if (startPending_) {
    directionOf(startDx_, startDy_, chainHalf_, &chainStartUx_, &chainStartUy_);
    startPending_ = false;
  }
}

void TrueColourRaster::passSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                   std::int64_t y2, int thickness, std::uint16_t pattern,
                                   std::uint32_t value, const Clip& clip, bool continues) {
  segment(x1, y1, x2, y2, thickness, pattern, value, clip, continues, false);
}

void TrueColourRaster::wideSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                   std::int64_t y2, int thickness, std::uint16_t pattern,
                                   std::uint32_t value, const Clip& clip, bool continues) {
  segment(x1, y1, x2, y2, thickness, pattern, value, clip, continues, true);
}

// A wide segment drawn, or (drawn false) passed over: the chain goes on
// through it all the same, its direction left to be worked out.
void TrueColourRaster::segment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                               int thickness, std::uint16_t pattern, std::uint32_t value,
                               const Clip& clip, bool continues, bool drawn) {
  const std::int64_t half = std::int64_t{thickness} * kHalfSub;
  const Point a{x1 * kSub + kHalfSub, y1 * kSub + kHalfSub};
  const Point b{x2 * kSub + kHalfSub, y2 * kSub + kHalfSub};
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  if (dx == 0 && dy == 0) {
    // A point: a square (or a disc with round caps) of the line's width.
    endChain(clip);
    if (!drawn) return;
    if (cap_ == kCapRound) {
      fillDisc(a, half, value, clip);
    } else {
      quad({a.x - half, a.y}, {a.x + half, a.y}, 0, half, value, clip);
    }
    return;
  }
  // The unit direction and the offset to either side, half a width long.
  std::int64_t ux = 0;
  std::int64_t uy = 0;
  if (drawn) directionOf(dx, dy, half, &ux, &uy);
  const bool solid = pattern == 0xFFFF;
  const bool join = solid && continues && chainOpen_ && chainHalf_ == half &&
                    chainValue_ == value && chainEnd_.x == a.x && chainEnd_.y == a.y;
  if (!join) endChain(clip);

  if (solid) {
    if (drawn) quad(a, b, -uy, ux, value, clip);
  } else if (drawn) {
    // The dashes, run by run of set bits, along the major axis.
    const std::int64_t major = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    std::int64_t k = 0;
    while (k <= major) {
      const bool on = ((pattern >> dashBitAt(metrics_, 0, k)) & 1) != 0;
      std::int64_t end = k;
      while (end + 1 <= major && (((pattern >> dashBitAt(metrics_, 0, end + 1)) & 1) != 0) == on) {
        ++end;
      }
      if (on) {
        // Pixels k to end, from half a pixel before the first to half after the last.
        const std::int64_t from = std::max<std::int64_t>(0, k * kSub - kHalfSub);
        const std::int64_t to = std::min<std::int64_t>(major * kSub, end * kSub + kHalfSub);
        const Point p{a.x + dx * from / major, a.y + dy * from / major};
        const Point q{a.x + dx * to / major, a.y + dy * to / major};
        quad(p, q, -uy, ux, value, clip);
      }
      k = end + 1;
    }
    return;
  } else {
    return;
  }

  if (join) {
    if (drawn) {
      resolveChainDirections();
      corner(a, chainUx_, chainUy_, ux, uy, half, value, clip);
    }
  } else {
    chainOpen_ = true;
    chainStart_ = a;
    chainStartUx_ = ux;
    chainStartUy_ = uy;
    startPending_ = !drawn;
    startDx_ = dx;
    startDy_ = dy;
    chainHalf_ = half;
    chainValue_ = value;
  }
  chainEnd_ = b;
  chainUx_ = ux;
  chainUy_ = uy;
  endPending_ = !drawn;
  endDx_ = dx;
  endDy_ = dy;
}

// The corner at v between a segment arriving in direction (px, py) and one
// leaving in direction (ux, uy) (both half a width long): the outer side
// gets the join, the inner side is covered by the segments.
void TrueColourRaster::corner(Point v, std::int64_t px, std::int64_t py, std::int64_t ux,
                              std::int64_t uy, std::int64_t half, std::uint32_t value,
                              const Clip& clip) {
  const std::int64_t cross = px * uy - py * ux;
  if (cross == 0 && px * ux + py * uy >= 0) return;  // straight on
  const std::int64_t side = cross > 0 ? 1 : -1;
  const Point oa{v.x + side * py, v.y - side * px};
  const Point ob{v.x + side * uy, v.y - side * ux};
  if (join_ == kJoinRound) {
    fillDisc(v, half, value, clip);
    return;
  }
  const Point bevel[3] = {v, oa, ob};
  fillConvex(bevel, 3, value, clip);
  if (join_ != kJoinMitre) return;
  // The mitre point: v + (na + nb) h^2 / (h^2 + na . nb), na and nb the two
  // outer offsets of length h; within the limit while the mitre, h / cos of
  // half the angle between them, is at most kMitreLimit h.
  const std::int64_t nax = oa.x - v.x;
  const std::int64_t nay = oa.y - v.y;
  const std::int64_t nbx = ob.x - v.x;
  const std::int64_t nby = ob.y - v.y;
  // The products with h^2 take more than 64 bits at the widest lines (a
  // half width of 2^22 subpixels); the quotient, at most kMitreLimit^2 h,
  // fits.
  const std::int64_t h2 = half * half;
  const std::int64_t denominator = h2 + nax * nbx + nay * nby;
  if (denominator <= 0 || denominator * kMitreLimit * kMitreLimit < 2 * h2) return;
  const auto scaled = [&](std::int64_t n) {
    return static_cast<std::int64_t>(Wide{n} * h2 / denominator);
  };
  const Point m{v.x + scaled(nax + nbx), v.y + scaled(nay + nby)};
  const Point mitre[4] = {v, oa, m, ob};
  fillConvex(mitre, 4, value, clip);
}

void TrueColourRaster::endChain(const Clip& clip) {
  if (!chainOpen_) return;
  chainOpen_ = false;
  resolveChainDirections();
  const bool closed = chainEnd_.x == chainStart_.x && chainEnd_.y == chainStart_.y &&
                      (chainUx_ != chainStartUx_ || chainUy_ != chainStartUy_);
  if (closed) {
    corner(chainStart_, chainUx_, chainUy_, chainStartUx_, chainStartUy_, chainHalf_, chainValue_,
           clip);
    return;
  }
  cap(chainStart_, -chainStartUx_, -chainStartUy_, chainHalf_, chainValue_, clip);
  cap(chainEnd_, chainUx_, chainUy_, chainHalf_, chainValue_, clip);
}

// --- protection regions ---------------------------------------------------

void TrueColourRaster::beginRegionMask() {
  if (buildingMask_ || maskedDrawing_) return;
  flushPending();
  chainOpen_ = false;
  maskPieces_.clear();
  buildingMask_ = true;
}

void TrueColourRaster::endRegionMask() {
  if (!buildingMask_) return;
  flushPending();
  buildingMask_ = false;
  finishMask();
}

// The spans drawn while the mask was built, sorted and merged where they
// overlap or touch, become the mask's rows.
void TrueColourRaster::finishMask() {
  std::vector<MaskPiece>& pieces = maskPieces_;
  const auto before = [](const MaskPiece& a, const MaskPiece& b) {
    return a.row != b.row ? a.row < b.row : a.left < b.left;
  };
  if (!std::is_sorted(pieces.begin(), pieces.end(), before)) {
    std::sort(pieces.begin(), pieces.end(), before);
  }
  maskSpans_.clear();
  maskRowStart_.clear();
  maskTop_ = pieces.empty() ? 0 : pieces.front().row;
  maskRows_ = pieces.empty() ? 0 : pieces.back().row - maskTop_ + 1;
  maskRowStart_.reserve(static_cast<std::size_t>(maskRows_) + 1);
  int row = maskTop_;
  for (const MaskPiece& piece : pieces) {
    while (row <= piece.row) {
      maskRowStart_.push_back(static_cast<std::uint32_t>(maskSpans_.size()));
      ++row;
    }
    const bool first = maskSpans_.size() == maskRowStart_.back();
    if (!first && piece.left <= maskSpans_.back().right + 1) {
      maskSpans_.back().right = std::max(maskSpans_.back().right, piece.right);
    } else {
      maskSpans_.push_back(MaskSpan{piece.left, piece.right});
    }
  }
  maskRowStart_.push_back(static_cast<std::uint32_t>(maskSpans_.size()));
  pieces.clear();
  pieces.shrink_to_fit();
}

std::pair<const TrueColourRaster::MaskSpan*, const TrueColourRaster::MaskSpan*>
TrueColourRaster::maskSpansOf(int y, int xl, int xr) const {
  if (y < maskTop_ || y >= maskTop_ + maskRows_) return {nullptr, nullptr};
  const auto r = static_cast<std::size_t>(y - maskTop_);
  const MaskSpan* first = maskSpans_.data() + maskRowStart_[r];
  const MaskSpan* last = maskSpans_.data() + maskRowStart_[r + 1];
  first = std::lower_bound(first, last, xl, [](const MaskSpan& s, int x) { return s.right < x; });
  const MaskSpan* end = first;
  while (end != last && end->left <= xr) ++end;
  return {first, end};
}

template <typename Shown>
void TrueColourRaster::forEachShown(int y, int xl, int xr, Shown shown) const {
  const auto [first, end] = maskSpansOf(y, xl, xr);
  if (maskInside_) {
    for (const MaskSpan* s = first; s != end; ++s) shown(std::max(xl, s->left), std::min(xr, s->right));
    return;
  }
  int from = xl;
  for (const MaskSpan* s = first; s != end; ++s) {
    if (s->left > from) shown(from, s->left - 1);
    from = s->right + 1;
  }
  if (from <= xr) shown(from, xr);
}

// The columns where any of the rows' shown parts begin or end cut the
// group into pieces in which each row shows wholly or not at all; the
// pieces next to each other that show the same rows are written as one
// group.
template <typename Write>
void TrueColourRaster::writeMasked(int top, const int* left, const int* right, Write write) {
  const int f = factor_;
  if (top + f <= maskTop_ || top >= maskTop_ + maskRows_) {
    // No row of the mask: all of it shows, or none.
    if (!maskInside_) write(left, right);
    return;
  }
  int from = 0x7FFFFFFF;
  int to = -1;
  for (int k = 0; k < f; ++k) {
    if (left[k] > right[k]) continue;
    from = std::min(from, left[k]);
    to = std::max(to, right[k]);
  }
  if (from > to) return;
  // Column c begins a piece; a row shows in a piece when it shows at its
  // first column.
  int cuts[64];
  int count = 0;
  bool many = false;
  const auto cut = [&](int c) {
    if (c <= from || c > to) return;
    if (count == 64) {
      many = true;
      return;
    }
    cuts[count++] = c;
  };
  for (int k = 0; k < f && !many; ++k) {
    if (left[k] > right[k]) continue;
    cut(left[k]);
    cut(right[k] + 1);
    forEachShown(top + k, left[k], right[k], [&](int a, int b) {
      cut(a);
      cut(b + 1);
    });
  }
  int pieceLeft[4];
  int pieceRight[4];
  if (many) {
    // Rows with more pieces than that: each piece of each row on its own.
    for (int k = 0; k < f; ++k) {
      if (left[k] > right[k]) continue;
      forEachShown(top + k, left[k], right[k], [&](int a, int b) {
        for (int j = 0; j < f; ++j) {
          pieceLeft[j] = j == k ? a : 1;
          pieceRight[j] = j == k ? b : 0;
        }
        write(pieceLeft, pieceRight);
      });
    }
    return;
  }
  std::sort(cuts, cuts + count);
  count = static_cast<int>(std::unique(cuts, cuts + count) - cuts);
  const auto showsAt = [&](int k, int x) {
    if (x < left[k] || x > right[k]) return false;
    const auto [first, end] = maskSpansOf(top + k, x, x);
    return (first != end) == maskInside_;
  };
  int start = from;
  unsigned rows = 0;
  for (int k = 0; k < f; ++k) rows |= showsAt(k, from) ? 1u << k : 0u;
  for (int i = 0; i <= count; ++i) {
    const int next = i < count ? cuts[i] : to + 1;
    unsigned nextRows = 0;
    if (i < count) {
      for (int k = 0; k < f; ++k) nextRows |= showsAt(k, next) ? 1u << k : 0u;
      if (nextRows == rows) continue;
    }
    if (rows != 0) {
      for (int k = 0; k < f; ++k) {
        const bool shows = (rows >> k & 1u) != 0;
        pieceLeft[k] = shows ? std::max(start, left[k]) : 1;
        pieceRight[k] = shows ? std::min(next - 1, right[k]) : 0;
      }
      write(pieceLeft, pieceRight);
    }
    start = next;
    rows = nextRows;
  }
}

void TrueColourRaster::beginMaskedDrawing(bool inside) {
  if (buildingMask_ || maskedDrawing_) return;
  flushPending();
  maskInside_ = inside;
  maskedDrawing_ = true;
}

void TrueColourRaster::endMaskedDrawing() {
  if (!maskedDrawing_) return;
  flushPending();
  maskedDrawing_ = false;
}

// --- what the picture shows -------------------------------------------------

std::uint32_t TrueColourRaster::at(int x, int y) {
  if (x < 0 || x >= width_ || y < bandTop_ || y >= bandTop_ + bandRows_) return 0;
  flushPending();
  return sample(x, y - bandTop_);
}

void TrueColourRaster::writeRows(int first, int count, const ShownColours& shown,
                                 std::uint8_t* rgba) {
  flushPending();
  const int f = factor_;
  const int w = screen_.width;
  const auto resolve = [&](std::uint32_t v, std::uint32_t* r, std::uint32_t* g, std::uint32_t* b) {
    if ((v & kTrueColourFlag) != 0) {
      *r = (v >> 16) & 255;
      *g = (v >> 8) & 255;
      *b = v & 255;
      return 255u;
    }
    const std::uint8_t* c = nullptr;
    if (v == kClearedPixel) {
      c = shown.background;
      *r = c[0];
      *g = c[1];
      *b = c[2];
      return shown.transparent ? 0u : 255u;
    }
    c = shown.device[v & 15];
    *r = c[0];
    *g = c[1];
    *b = c[2];
    return 255u;
  };
  const auto put = [](std::uint8_t* out, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
    out[3] = static_cast<std::uint8_t>(a);
  };
  const int n = blockSize_;
  for (int row = 0; row < count; ++row) {
    const int y0 = (first + row) * f - bandTop_;
    std::uint8_t* out = rgba + static_cast<std::size_t>(row) * static_cast<std::size_t>(w) * 4;
    if (y0 < 0 || y0 + f > bandRows_) {
      std::memset(out, 0, static_cast<std::size_t>(w) * 4);
      continue;
    }
    const std::uint32_t* in = pixels_.data() + static_cast<std::size_t>(y0 / f) * static_cast<std::size_t>(screen_.width);
    std::uint32_t lastValue = kBlock;  // no value: the cache below starts empty
    std::uint8_t lastColour[4] = {};
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = in[x];
      if ((v & kBlock) == 0) {
        if (v != lastValue) {
          std::uint32_t r = 0;
          std::uint32_t g = 0;
          std::uint32_t b = 0;
          const std::uint32_t a = resolve(v, &r, &g, &b);
          put(lastColour, r, g, b, a);
          lastValue = v;
        }
        std::memcpy(out + 4 * x, lastColour, 4);
        continue;
      }
      const std::uint32_t* block = samples_.data() + std::size_t{v & ~kBlock} * static_cast<std::size_t>(n);
      bool uniform = true;
      for (int i = 1; i < n && uniform; ++i) uniform = block[i] == block[0];
      if (uniform) {
        std::uint32_t r = 0;
        std::uint32_t g = 0;
        std::uint32_t b = 0;
        const std::uint32_t a = resolve(block[0], &r, &g, &b);
        put(out + 4 * x, r, g, b, a);
        continue;
      }
      // Colours weighted by their opacity, so that a transparent
      // background lends an edge no colour of its own.
      std::uint32_t sr = 0;
      std::uint32_t sg = 0;
      std::uint32_t sb = 0;
      std::uint32_t sa = 0;
      for (int i = 0; i < n; ++i) {
        std::uint32_t r = 0;
        std::uint32_t g = 0;
        std::uint32_t b = 0;
        const std::uint32_t a = resolve(block[i], &r, &g, &b);
        sr += r * a;
        sg += g * a;
        sb += b * a;
        sa += a;
      }
      if (sa == 0) {
        put(out + 4 * x, shown.background[0], shown.background[1], shown.background[2], 0);
        continue;
      }
      const auto total = static_cast<std::uint32_t>(n);
      put(out + 4 * x, (sr + sa / 2) / sa, (sg + sa / 2) / sa, (sb + sa / 2) / sa, (sa + total / 2) / total);
    }
  }
}

}  // namespace zant
