#include "render/mapping.h"

#include <algorithm>

namespace zant {
namespace {

// The mapping's products are formed in 64 bits. Wherever the 32-bit
// products of the 16-bit program fit (every window the zoom commands make,
// every point inside or near the window) the results are the same; where
// they would overflow (tiny windows far from VDC 0, points far outside a
// strongly zoomed window) the wrapped values would be meaningless, and these
// stay right instead.
constexpr std::int64_t kInt16Min = -32768;
constexpr std::int64_t kInt16Max = 32767;

std::int16_t clamp16(std::int64_t value) {
  return static_cast<std::int16_t>(std::clamp(value, kInt16Min, kInt16Max));
}

std::int32_t clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Floor of value / 65536 (an arithmetic shift).
constexpr std::int64_t shift16(std::int64_t value) { return value >> kFixedFractionBits; }

// The offset of one axis and the axis moved by it.
void offsetAxis(std::int16_t& low, std::int16_t& high, std::int16_t& offset) {
  // The whole 16-bit range keeps offset 0, in either direction; any other
  // extent is moved by a quarter of its sum, which keeps both ends in range.
  const bool fullRange = (low == -32768 && high == 32767) || (low == 32767 && high == -32768);
  if (fullRange) {
    offset = 0;
    return;
  }
  offset = low16((std::int32_t{low} + std::int32_t{high}) >> 2);
  low = sub16(low, offset);
  high = sub16(high, offset);
}

}  // namespace

void resetVdcExtent(VdcExtentState& state) {
  state.extent = VdcRect{-16383, -16383, 16384, 16384};
  state.offsetX = 16383;
  state.offsetY = 16383;
}

void setFullVdcExtent(VdcExtentState& state) {
  state.extent = VdcRect{-32767, -32767, 32767, 32767};
  state.offsetX = 0;
  state.offsetY = 0;
}

void setVdcExtent(VdcExtentState& state, const ViewerSettings& settings, VdcRect values) {
  if (settings.fullVdcExtent != 0) {
    setFullVdcExtent(state);
    return;
  }
  VdcRect e = values;
  const VdcRect fullRange{-32768, -32768, 32767, 32767};
  if (settings.hgCompat != 0) {
    // Harvard Graphics writes the whole range when it means its own extent.
    if (e == fullRange) {
      e = VdcRect{settings.hgExtent[0], settings.hgExtent[1], settings.hgExtent[2],
                  settings.hgExtent[3]};
    }
  } else if (settings.setPictureExtent != 0) {
    e = VdcRect{settings.pictureExtent[0], settings.pictureExtent[1], settings.pictureExtent[2],
                settings.pictureExtent[3]};
  }
  offsetAxis(e.x1, e.x2, state.offsetX);
  offsetAxis(e.y1, e.y2, state.offsetY);
  state.extent = e;
}

void computeMapping(DeviceMapping& m, const Surface& surface, VdcRect window) {
  std::int64_t w = std::int64_t{window.x2} - window.x1;
  std::int64_t h = std::int64_t{window.y1} - window.y2;
  const bool flipX = w < 0;
  const bool flipY = h < 0;
  if (flipX) w = -w;
  if (flipY) h = -h;

  int xasp = 0;
  int yasp = 0;
  surface.pixelAspect(&xasp, &yasp);
  m.aspectX = low16((xasp + 4) >> 3);
  m.aspectY = low16((yasp + 4) >> 3);
  m.screenMaxX = low16(surface.surfaceWidth() - 1);
  m.screenMaxY = low16(surface.surfaceHeight() - 1);
  m.screen = surface.metrics();
  // A device without a screen or without aspect factors would leave the
  // divisions below without a divisor.
  const std::int64_t aspectX = m.aspectX > 0 ? m.aspectX : 1;
  const std::int64_t aspectY = m.aspectY > 0 ? m.aspectY : 1;
  const std::int64_t maxX = m.screenMaxX > 0 ? m.screenMaxX : 1;
  const std::int64_t maxY = m.screenMaxY > 0 ? m.screenMaxY : 1;

  // How much wider than high the window and the screen are, 16.16 (the
  // window's height halved, so that the whole range still fits).
  const std::int64_t halfHeight = h >> 1;
  const std::int64_t pictureRatio = halfHeight == 0 ? INT64_MAX : (w * 32768) / halfHeight;
  const std::int64_t deviceRatio = (((aspectX * 65536) / aspectY) * maxX) / maxY;

  std::int64_t sx = 0;
  std::int64_t sy = 0;
  if (pictureRatio < deviceRatio) {
    // Relatively taller than the screen: fit the height (h is 2 or more
    // here); correct the width only if it would not fit.
    sy = (maxY * 65536) / h;
    sx = (sy * aspectY) / aspectX;
    if (clamp16(shift16(w * sx + kFixedHalf)) > maxX) sx = (maxX * 65536) / w;
  } else {
    const std::int64_t width = w > 0 ? w : 1;
    sx = (maxX * 65536) / width;
    sy = (sx * aspectX) / aspectY;
    if (h > 0 && clamp16(shift16(h * sy + kFixedHalf)) > maxY) sy = (maxY * 65536) / h;
  }
  m.sizeScaleX = clamp32(sx);
  m.sizeScaleY = clamp32(sy);
  m.scaleX = flipX ? -m.sizeScaleX : m.sizeScaleX;
  m.scaleY = flipY ? -m.sizeScaleY : m.sizeScaleY;

  // Centred on both axes; x measured from the window's first corner, y from
  // its second.
  const std::int64_t ox =
      (maxX * 65536 - (std::int64_t{window.x2} - window.x1) * m.scaleX) / 2 -
      std::int64_t{window.x1} * m.scaleX;
  const std::int64_t oy =
      (maxY * 65536 - (std::int64_t{window.y1} - window.y2) * m.scaleY) / 2 -
      std::int64_t{window.y2} * m.scaleY;
  m.originX = clamp32(shift16(ox + kFixedHalf));
  m.originY = clamp32(shift16(oy + kFixedHalf));
  m.drawOriginX = m.originX;
  m.drawOriginY = m.originY;
}

DevicePoint mapPoint(const DeviceMapping& m, std::int16_t x, std::int16_t y) {
  return {clamp16(shift16(std::int64_t{x} * m.scaleX) + m.drawOriginX),
          clamp16(shift16(std::int64_t{y} * m.scaleY) + m.drawOriginY)};
}

WidePoint mapWidePoint(const DeviceMapping& m, std::int64_t x, std::int64_t y) {
  // Formed in 128 bits and kept within the range segments are clipped in.
  __extension__ typedef __int128 Wide128;
  const auto axis = [](std::int64_t v, Fixed16 scale, std::int32_t origin) {
    const Wide128 device = ((Wide128{v} * scale) >> kFixedFractionBits) + origin;
    return static_cast<std::int64_t>(std::clamp<Wide128>(device, -kWideLimit, kWideLimit));
  };
  return {axis(x, m.scaleX, m.drawOriginX), axis(y, m.scaleY, m.drawOriginY)};
}

namespace {

// mapPoint for whole lists, in lanes of 16 and 32 bits that the compiler
// maps several values at a time with. A scale is split into
// s = high x 65536 + low, both parts signed 16-bit, so that
// v x s >> 16 = v x high + (v x low >> 16) exactly: the floor of a multiple
// of 65536 plus the rest. The results are mapPoint's, bit for bit.
struct AxisLanes {
  std::int16_t high = 0;
  std::int16_t low = 0;
  std::int32_t origin = 0;
  bool lanes = false;  // high and origin small enough that no sum leaves 32 bits
  bool narrow = false;  // high 0 and origin small enough that every result fits 16 bits
};

AxisLanes axisLanes(Fixed16 scale, std::int32_t origin) {
  AxisLanes a;
  const auto low = static_cast<std::int16_t>(static_cast<std::uint32_t>(scale) & 0xFFFFu);
  const std::int64_t high = (std::int64_t{scale} - low) >> kFixedFractionBits;
  a.origin = origin;
  a.low = low;
  // |v x high| <= 2^29, |v x low >> 16| <= 2^14, |origin| <= 2^30.
  a.lanes = high >= -(1 << 14) && high <= (1 << 14) && origin >= -(1 << 30) && origin <= (1 << 30);
  if (a.lanes) a.high = static_cast<std::int16_t>(high);
  // |v x low >> 16| <= 2^14: with |origin| below 2^14 the sum is 16-bit.
  a.narrow = high == 0 && origin > -(1 << 14) && origin < (1 << 14);
  return a;
}

// Blocks of this many values, x and y alternating, each mapped by a plain
// loop over the block.
constexpr int kBlock = 16;

void mapNarrow(std::int64_t values, std::int16_t* points, const AxisLanes& x, const AxisLanes& y) {
  std::int16_t low[kBlock];
  std::int16_t origin[kBlock];
  for (int k = 0; k < kBlock; k += 2) {
    low[k] = x.low, origin[k] = static_cast<std::int16_t>(x.origin);
    low[k + 1] = y.low, origin[k + 1] = static_cast<std::int16_t>(y.origin);
  }
  std::int64_t i = 0;
  for (; i + kBlock <= values; i += kBlock) {
    std::int16_t* p = points + i;
    for (int k = 0; k < kBlock; ++k) {
      p[k] = static_cast<std::int16_t>(((p[k] * low[k]) >> kFixedFractionBits) + origin[k]);
    }
  }
  for (; i < values; ++i) {
    points[i] = static_cast<std::int16_t>(((points[i] * low[i & 1]) >> kFixedFractionBits) + origin[i & 1]);
  }
}

std::int16_t mapLane(std::int16_t v, std::int16_t high, std::int16_t low, std::int32_t origin) {
  const std::int32_t device = v * high + ((v * low) >> kFixedFractionBits) + origin;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(device, -32768, 32767));
}

void mapLanes(std::int64_t values, std::int16_t* points, const AxisLanes& x, const AxisLanes& y) {
  std::int16_t high[kBlock];
  std::int16_t low[kBlock];
  std::int32_t origin[kBlock];
  for (int k = 0; k < kBlock; k += 2) {
    high[k] = x.high, low[k] = x.low, origin[k] = x.origin;
    high[k + 1] = y.high, low[k + 1] = y.low, origin[k + 1] = y.origin;
  }
  std::int64_t i = 0;
  for (; i + kBlock <= values; i += kBlock) {
    std::int16_t* p = points + i;
    for (int k = 0; k < kBlock; ++k) p[k] = mapLane(p[k], high[k], low[k], origin[k]);
  }
  for (; i < values; ++i) points[i] = mapLane(points[i], high[i & 1], low[i & 1], origin[i & 1]);
}

}  // namespace

void mapPoints(const DeviceMapping& m, int n, std::int16_t* points) {
  if (n <= 0) return;
  const AxisLanes x = axisLanes(m.scaleX, m.drawOriginX);
  const AxisLanes y = axisLanes(m.scaleY, m.drawOriginY);
  const std::int64_t values = 2 * std::int64_t{n};
  if (x.narrow && y.narrow) {
    // Under half a pixel per VDC unit (most pictures shown whole): a
    // multiplication and an addition of 16-bit values.
    mapNarrow(values, points, x, y);
  } else if (x.lanes && y.lanes) {
    mapLanes(values, points, x, y);
  } else {
    // Scales or origins beyond the lanes (far zooms, far clipping): 64 bits.
    for (int i = 0; i < n; ++i) {
      std::int16_t* p = points + 2 * i;
      const DevicePoint d = mapPoint(m, p[0], p[1]);
      p[0] = d.x;
      p[1] = d.y;
    }
  }
}

DevicePoint mapPointOnScreen(const DeviceMapping& m, std::int16_t x, std::int16_t y) {
  return {clamp16(shift16(std::int64_t{x} * m.scaleX) + m.originX),
          clamp16(shift16(std::int64_t{y} * m.scaleY) + m.originY)};
}

DeviceSize mapWidth(const DeviceMapping& m, std::int16_t v) {
  const std::int64_t length = v < 0 ? -std::int64_t{v} : std::int64_t{v};
  return {clamp16(shift16(length * m.sizeScaleX + kFixedHalf)),
          clamp16(shift16(length * m.sizeScaleY + kFixedHalf))};
}

}  // namespace zant
