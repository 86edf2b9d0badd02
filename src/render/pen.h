// The drawing code's pen: moves and lines in 16-bit device positions
// relative to the viewport, gathered into the surface's paths.
//
// A move starts a path, lines extend it; the path goes to the surface as a
// chained path (Surface::strokePath with PathLink::kChained) when the pen
// moves on, changes its stroke, ends its path or is flushed, so that lines
// drawn one after another from where the last ended make one path and are
// joined, as a pen draws them. A move that no line follows still goes to
// the surface, as a path of one point (it lifts the pen: a path after it
// that starts where the last ended is not joined to it unless it starts
// there). Paths of their own (drawPath) and single segments (segment) go to
// the surface at once, the gathered path first.
#pragma once

#include <cstdint>
#include <vector>

#include "render/mapping.h"
#include "surface/surface.h"

namespace zant {

class Pen {
 public:
  Pen(Surface& surface, const DeviceMapping& mapping);
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  ~Pen() { flush(); }

  Surface& surface() { return surface_; }
  const StrokeStyle& stroke() const { return stroke_; }
  // The stroke of what is drawn next (a path gathered with another stroke
  // goes to the surface first).
  void setStroke(const StrokeStyle& stroke);
  void setColour(DeviceColour colour);
  void setPattern(std::uint16_t pattern, std::int32_t width);
  // The caps and joins of what is drawn next; the open path is ended.
  void setLineEnds(int cap, int join);

  void moveTo(std::int32_t x, std::int32_t y);
  // The pen is at (x, y) already, where the surface's last path left it (a
  // polyline drawn in parts goes on from there).
  void startAt(std::int32_t x, std::int32_t y);
  void lineTo(std::int32_t x, std::int32_t y);
  std::int16_t x() const { return x_; }
  std::int16_t y() const { return y_; }
  // A segment on its own, the pen staying where it is: the open path is
  // ended first, and the segment is left open.
  void segment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // n points as a path of its own (PathLink::kAlone); the pen stays where
  // it is.
  void drawPath(int n, const std::int16_t* points);
  // Ends the open path (Surface::endPath).
  void endPath();
  // The gathered path to the surface now (before anything else is drawn).
  void flush();

  SurfacePoint at(std::int32_t x, std::int32_t y) const {
    return pixelPoint(std::int64_t{static_cast<std::int16_t>(x)} + originX_,
                      std::int64_t{static_cast<std::int16_t>(y)} + originY_);
  }

 private:
  Surface& surface_;
  std::int32_t originX_;
  std::int32_t originY_;
  StrokeStyle stroke_{};
  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  std::vector<SurfacePoint> path_;  // from the pen's position on
  bool moved_ = false;  // the path starts with a move
  std::vector<SurfacePoint> whole_;  // a path of its own
};

}  // namespace zant
