#include "render/pen.h"

namespace zant {

Pen::Pen(Surface& surface, const DeviceMapping& mapping)
    : surface_(surface),
      originX_(mapping.originX - mapping.drawOriginX),
      originY_(mapping.originY - mapping.drawOriginY) {}

void Pen::setStroke(const StrokeStyle& stroke) {
  if (stroke == stroke_) return;
  flush();
  stroke_ = stroke;
}

void Pen::setColour(DeviceColour colour) {
  StrokeStyle s = stroke_;
  s.colour = colour;
  setStroke(s);
}

void Pen::setPattern(std::uint16_t pattern, std::int32_t width) {
  StrokeStyle s = stroke_;
  s.pattern = pattern;
  s.width = width;
  setStroke(s);
}

void Pen::setLineEnds(int cap, int join) {
  endPath();
  stroke_.cap = cap;
  stroke_.join = join;
}

void Pen::flush() {
  if (path_.size() >= 2 || (path_.size() == 1 && moved_)) {
    surface_.strokePath(path_, stroke_, PathLink::kChained);
  }
  path_.clear();
  moved_ = false;
}

void Pen::startAt(std::int32_t x, std::int32_t y) {
  flush();
  x_ = static_cast<std::int16_t>(x);
  y_ = static_cast<std::int16_t>(y);
}

void Pen::moveTo(std::int32_t x, std::int32_t y) {
  flush();
  x_ = static_cast<std::int16_t>(x);
  y_ = static_cast<std::int16_t>(y);
  path_.push_back(at(x_, y_));
  moved_ = true;
}

void Pen::lineTo(std::int32_t x, std::int32_t y) {
  if (path_.empty()) path_.push_back(at(x_, y_));
  x_ = static_cast<std::int16_t>(x);
  y_ = static_cast<std::int16_t>(y);
  path_.push_back(at(x_, y_));
}

void Pen::segment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  flush();
  surface_.endPath();
  const SurfacePoint ends[2] = {at(x1, y1), at(x2, y2)};
  surface_.strokePath(ends, stroke_, PathLink::kChained);
  // The surface's position is the segment's end now: the pen's next line,
  // from where the pen stands, starts with a move there.
  if (ends[1] != at(x_, y_)) {
    path_.push_back(at(x_, y_));
    moved_ = true;
  }
}

void Pen::drawPath(int n, const std::int16_t* points) {
  flush();
  if (n < 2 || points == nullptr) return;
  whole_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) whole_[static_cast<std::size_t>(i)] = at(points[2 * i], points[2 * i + 1]);
  surface_.strokePath(whole_, stroke_, PathLink::kAlone);
}

void Pen::endPath() {
  flush();
  surface_.endPath();
}

}  // namespace zant
