// Runs of fillSpan calls kept in a few bytes each, for a screen drawn again
// band by band.
//
// The filler hands the device one span a row, so a filled area (or a
// protection region's mask) kept span by span costs its height in calls. A
// run keeps its spans as its outline traced row by row: each span says how
// far its row, its left end and its right end moved from the span before
// (one byte when each end moved at most 4 pixels and the colour and mask
// are the same), and spans that move as the one before (the straight sides
// of a rectangle, an edge of a constant slope) are counted, up to 64 in one
// byte. A rectangle's run is a few bytes whatever its height.
#pragma once

#include <cstdint>
#include <vector>

namespace zant {

// One span as fillSpan takes it.
struct KeptSpan {
  std::int32_t y = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t colour = 0;
  std::uint8_t mask = 0;
};

// Appends the spans of runs to one byte store.
class SpanRunWriter {
 public:
  // Starts a run at the end of `bytes`; its first span is `span`.
  void start(std::vector<std::uint8_t>& bytes, const KeptSpan& span);
  // The next span of the run started last. Most spans of a fill move as
  // the one before and only count.
  void add(std::vector<std::uint8_t>& bytes, const KeptSpan& span) {
    if (counting_ && span.colour == last_.colour && span.mask == last_.mask &&
        std::int64_t{span.y} - last_.y == dy_ && std::int64_t{span.left} - last_.left == dl_ &&
        std::int64_t{span.right} - last_.right == dr_ && countAt_ + 1 == bytes.size() &&
        (bytes[countAt_] & 0x3F) != 0x3F) {
      ++bytes[countAt_];
      last_ = span;
      return;
    }
    write(bytes, span, false);
  }

 private:
  KeptSpan last_{};
  std::int64_t dy_ = 0;  // how the last span moved from the one before
  std::int64_t dl_ = 0;
  std::int64_t dr_ = 0;
  std::size_t countAt_ = 0;  // where the count of repeated moves is, if last written
  bool counting_ = false;
  void write(std::vector<std::uint8_t>& bytes, const KeptSpan& span, bool whole);
};

// Reads the spans of one run back, in order.
class SpanRunReader {
 public:
  SpanRunReader(const std::uint8_t* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}
  // The next span; false after the last (or in bytes no writer wrote).
  bool next(KeptSpan* span);
  // Passes over the spans after the last one read that repeat its move and
  // stay above row `row`; returns how many.
  std::int32_t passAbove(std::int32_t row);

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  KeptSpan span_{};
  std::int64_t dy_ = 0;
  std::int64_t dl_ = 0;
  std::int64_t dr_ = 0;
  int repeats_ = 0;  // moves still to repeat
  bool readNumber(std::int64_t* value);
  void move();
};

}  // namespace zant
