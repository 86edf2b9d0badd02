#include "cgm/point_lists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "cgm/figure_elements.h"
#include "cgm/parameters.h"
#include "cgm/primitives.h"
#include "render/line_style.h"

namespace zant {
namespace {

// Polygon set triples a load: whole triples of 16-bit values, an even
// number of them (the reader's loads are of two values).
constexpr int kTriplesALoad = (2 * kPointListMax / 3) & ~1;

// The values of a long point list, in a block that doubles as it fills.
class LongList {
 public:
  // Room for `values` values, the first size() kept; false when the block
  // cannot grow.
  bool reserve(std::size_t values) {
    if (values <= capacity_) return true;
    std::size_t grown = std::max<std::size_t>(capacity_ * 2, std::size_t{1} << 16);
    while (grown < values) grown *= 2;
    std::unique_ptr<std::int16_t[]> block(new (std::nothrow) std::int16_t[grown]);
    if (!block) return false;
    if (size_ > 0) std::memcpy(block.get(), data_.get(), size_ * sizeof(std::int16_t));
    data_ = std::move(block);
    capacity_ = grown;
    return true;
  }
  std::int16_t* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  void setSize(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<std::int16_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Gathers a closed shape's points: the `count` already in the point buffer,
// then load after load up to kLongPointListMax points, with room for one
// point more. Returns the points gathered; 0 when no block could be had.
int gatherLongList(Interpreter& in, int valuesPerPoint, int count, int load, LongList& list) {
  const auto v = static_cast<std::size_t>(valuesPerPoint);
  if (!list.reserve(v * (static_cast<std::size_t>(count) + 1))) return 0;
  std::memcpy(list.data(), in.pointBuffer.data(), v * static_cast<std::size_t>(count) * sizeof(std::int16_t));
  list.setSize(v * static_cast<std::size_t>(count));
  int total = count;
  while (morePoints(in.reader, valuesPerPoint) && total < kLongPointListMax) {
    const int next = std::min(load, kLongPointListMax - total);
    const std::size_t room = v * (static_cast<std::size_t>(total) + static_cast<std::size_t>(next) + 1);
    if (!list.reserve(room)) break;
    const std::span<std::int16_t> into(list.data() + v * static_cast<std::size_t>(total), v * static_cast<std::size_t>(next));
    const int got = readPointListInto(in, valuesPerPoint, into, next);
    if (got == 0) break;
    total += got;
    list.setSize(v * static_cast<std::size_t>(total));
  }
  if (morePoints(in.reader, valuesPerPoint)) in.dispatcher.pointListsCut = 1;
  return total;
}

}  // namespace

void polylineElement(Interpreter& in) {
  int count = readPointList(in, 2);
  if (count == 0 || !morePoints(in.reader, 2)) {
    polylinePrimitive(in, count);
    return;
  }
  std::int16_t* points = in.pointBuffer.data();
  ChainCursor cursor;
  bool first = true;
  for (;;) {
    // The last point, before the part is mapped in place, starts the next.
    const std::int16_t lastX = points[2 * count - 2];
    const std::int16_t lastY = points[2 * count - 1];
    if (!figurePolylinePart(in, count, first)) {
      drawPolylinePart(in.surface, in.mapping, in.picture.line, in.colours.lineColour,
                       {in.picture.transparency, in.colours.auxColour}, count, points, cursor);
    }
    first = false;
    if (!morePoints(in.reader, 2)) break;
    points[0] = lastX;
    points[1] = lastY;
    const int got = readPointListInto(in, 2, in.pointBuffer.subspan(2), kPointListMax - 1);
    if (got == 0) break;
    count = got + 1;
  }
  if (!in.figure.open) endChainParts(in.surface, in.mapping, in.picture.line, cursor);
}

void disjointPolylineElement(Interpreter& in) {
  // Loads of kPointListMax points hold whole pairs.
  disjointPolylinePrimitive(in, readPointList(in, 2));
  while (morePoints(in.reader, 2)) {
    const int count = readPointList(in, 2);
    if (count == 0) break;
    disjointPolylinePrimitive(in, count);
  }
}

void polymarkerElement(Interpreter& in) {
  polymarkerPrimitive(in, readPointList(in, 2));
  while (morePoints(in.reader, 2)) {
    const int count = readPointList(in, 2);
    if (count == 0) break;
    polymarkerPrimitive(in, count);
  }
}

void polygonElement(Interpreter& in) {
  const int count = readPointList(in, 2);
  if (count == 0 || !morePoints(in.reader, 2)) {
    polygonPrimitive(in, count);
    return;
  }
  LongList list;
  const int total = gatherLongList(in, 2, count, kPointListMax, list);
  if (total > 0) polygonPrimitive(in, total, list.data());
}

void polygonSetElement(Interpreter& in) {
  const int count = readPointListInto(in, 3, in.pointBuffer, kTriplesALoad);
  if (count == 0 || !morePoints(in.reader, 3)) {
    polygonSetPrimitive(in, count);
    return;
  }
  LongList list;
  const int total = gatherLongList(in, 3, count, kTriplesALoad, list);
  if (total > 0) polygonSetPrimitive(in, total, list.data());
}

}  // namespace zant
