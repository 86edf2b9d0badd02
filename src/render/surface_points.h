// Device points as the surface takes them: absolute, in 1/16 pixel. The
// drawing code maps VDC to 16-bit positions relative to the viewport (the
// clip rectangle while clipping is on), as it always has; the viewport's
// corner is the mapping's origin less the origin it draws from.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "render/mapping.h"
#include "surface/surface.h"

namespace zant {

// A device point relative to the viewport, on the surface.
inline SurfacePoint onSurface(const DeviceMapping& mapping, std::int32_t x, std::int32_t y) {
  return pixelPoint(std::int64_t{x} + (mapping.originX - mapping.drawOriginX),
                    std::int64_t{y} + (mapping.originY - mapping.drawOriginY));
}

// Room for n surface points: on the stack for a few, else on the heap
// (valid() false when that fails).
class SurfacePoints {
 public:
  explicit SurfacePoints(int n) : size_(n < 0 ? 0 : static_cast<std::size_t>(n)) {
    if (size_ > kInline) heap_.reset(new (std::nothrow) SurfacePoint[size_]);
  }
  bool valid() const { return size_ <= kInline || heap_ != nullptr; }
  SurfacePoint& operator[](std::size_t i) { return data()[i]; }
  SurfacePoint& operator[](int i) { return data()[static_cast<std::size_t>(i)]; }
  SurfacePoint* data() { return size_ <= kInline ? inline_ : heap_.get(); }
  const SurfacePoint* data() const { return size_ <= kInline ? inline_ : heap_.get(); }
  std::size_t size() const { return size_; }
  std::span<const SurfacePoint> span() const { return {data(), size_}; }
  std::span<const SurfacePoint> first(std::size_t n) const { return {data(), n}; }

 private:
  static constexpr std::size_t kInline = 64;
  std::size_t size_;
  SurfacePoint inline_[kInline];
  std::unique_ptr<SurfacePoint[]> heap_;
};

// The n device points (x, y pairs relative to the viewport) on the surface.
inline void toSurface(const DeviceMapping& mapping, int n, const std::int16_t* points, SurfacePoint* out) {
  const std::int32_t dx = mapping.originX - mapping.drawOriginX;
  const std::int32_t dy = mapping.originY - mapping.drawOriginY;
  for (int i = 0; i < n; ++i) {
    out[i] = pixelPoint(std::int64_t{points[2 * i]} + dx, std::int64_t{points[2 * i + 1]} + dy);
  }
}

}  // namespace zant
