#include "raster/span_runs.h"

#include <algorithm>

namespace zant {
namespace {

// The bytes of a run, one of three forms by their top bits:
//   0yLLLRRR  the next row (y 1) or the same (y 0), the ends moved by
//             LLL - 4 and RRR - 4; the colour and mask as before
//   10nnnnnn  the move before, nnnnnn + 1 times more
//   11cm....  c: the colour follows (4 bytes, low first); m: the mask
//             follows (1 byte); then the moves of the row and the two ends
//             (numbers of 7 bits a byte, the sign in the lowest bit)
constexpr std::uint8_t kRepeat = 0x80;
constexpr std::uint8_t kWhole = 0xC0;
constexpr std::uint8_t kWithColour = 0x20;
constexpr std::uint8_t kWithMask = 0x10;
constexpr int kMostRepeats = 64;  // the count add() keeps in the header too

void putNumber(std::vector<std::uint8_t>& bytes, std::int64_t value) {
  auto u = (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
  while (u >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(u | 0x80));
    u >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(u));
}

bool smallMove(std::int64_t v) { return v >= -4 && v <= 3; }

}  // namespace

void SpanRunWriter::start(std::vector<std::uint8_t>& bytes, const KeptSpan& span) {
  last_ = KeptSpan{};
  dy_ = dl_ = dr_ = 0;
  write(bytes, span, true);
}

void SpanRunWriter::write(std::vector<std::uint8_t>& bytes, const KeptSpan& span, bool whole) {
  const std::int64_t dy = std::int64_t{span.y} - last_.y;
  const std::int64_t dl = std::int64_t{span.left} - last_.left;
  const std::int64_t dr = std::int64_t{span.right} - last_.right;
  const bool colour = whole || span.colour != last_.colour;
  const bool mask = whole || span.mask != last_.mask;
  if (!colour && !mask && dy == dy_ && dl == dl_ && dr == dr_) {
    if (counting_ && countAt_ + 1 == bytes.size() && (bytes[countAt_] & 0x3F) + 1 < kMostRepeats) {
      ++bytes[countAt_];
    } else {
      bytes.push_back(kRepeat);
      countAt_ = bytes.size() - 1;
      counting_ = true;
    }
  } else {
    counting_ = false;
    if (!colour && !mask && (dy == 0 || dy == 1) && smallMove(dl) && smallMove(dr)) {
      bytes.push_back(static_cast<std::uint8_t>(dy << 6 | (dl + 4) << 3 | (dr + 4)));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(kWhole | (colour ? kWithColour : 0) | (mask ? kWithMask : 0)));
      if (colour) {
        const auto c = static_cast<std::uint32_t>(span.colour);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(c >> shift));
      }
      if (mask) bytes.push_back(span.mask);
      putNumber(bytes, dy);
      putNumber(bytes, dl);
      putNumber(bytes, dr);
    }
    dy_ = dy;
    dl_ = dl;
    dr_ = dr;
  }
  last_ = span;
}

bool SpanRunReader::readNumber(std::int64_t* value) {
  std::uint64_t u = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at_ == end_) return false;
    const std::uint8_t b = *at_++;
    u |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) {
      *value = static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
      return true;
    }
  }
  return false;
}

void SpanRunReader::move() {
  span_.y = static_cast<std::int32_t>(span_.y + dy_);
  span_.left = static_cast<std::int32_t>(span_.left + dl_);
  span_.right = static_cast<std::int32_t>(span_.right + dr_);
}

bool SpanRunReader::next(KeptSpan* span) {
  if (repeats_ == 0) {
    if (at_ == end_) return false;
    const std::uint8_t b = *at_++;
    if ((b & kRepeat) == 0) {
      dy_ = b >> 6;
      dl_ = ((b >> 3) & 7) - 4;
      dr_ = (b & 7) - 4;
    } else if ((b & kWhole) == kRepeat) {
      repeats_ = (b & 0x3F) + 1;
    } else {
      if ((b & kWithColour) != 0) {
        if (end_ - at_ < 4) return false;
        std::uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8) c |= std::uint32_t{*at_++} << shift;
        span_.colour = static_cast<std::int32_t>(c);
      }
      if ((b & kWithMask) != 0) {
        if (at_ == end_) return false;
        span_.mask = *at_++;
      }
      if (!readNumber(&dy_) || !readNumber(&dl_) || !readNumber(&dr_)) return false;
    }
  }
  if (repeats_ > 0) --repeats_;
  move();
  *span = span_;
  return true;
}

std::int32_t SpanRunReader::passAbove(std::int32_t row) {
  if (repeats_ == 0 || dy_ < 0 || span_.y >= row) return 0;
  // dy 0 stays on its row: every repeat passes.
  const std::int64_t passed =
      dy_ == 0 ? repeats_ : std::min<std::int64_t>(repeats_, (std::int64_t{row} - 1 - span_.y) / dy_);
  span_.y = static_cast<std::int32_t>(span_.y + passed * dy_);
  span_.left = static_cast<std::int32_t>(span_.left + passed * dl_);
  span_.right = static_cast<std::int32_t>(span_.right + passed * dr_);
  repeats_ -= static_cast<int>(passed);
  return static_cast<std::int32_t>(passed);
}

}  // namespace zant
