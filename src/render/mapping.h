// From virtual device coordinates (VDC) to screen pixels.
//
// Three things live here: the VDC extent of the picture being drawn, chosen
// from the metafile's VDC EXTENT or from the user's settings; the per-axis
// offsets that move the extent close to zero (the interpreter subtracts them
// from every point it reads: "offset VDC"); and the DeviceMapping, which
// fits a view window of offset VDC onto the screen with the device's
// proportions kept, centred, with the window's first corner at the bottom
// left of the picture and its second corner at the top right.
//
// Scale factors are 16.16 values in 32 bits, products 32-bit with
// truncating division and arithmetic shifts, device coordinates 16-bit.
// Not done here: clipping (the device clips) and the zoom commands (they own
// the view window and hand it to computeMapping).
#pragma once

#include <cstdint>

#include "render/fixed_point.h"
#include "render/segment_clip.h"
#include "settings/viewer_settings.h"
#include "surface/surface.h"

namespace zant {

// A rectangle of (offset) VDC: x1, y1 the first corner, x2, y2 the second.
struct VdcRect {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  friend bool operator==(const VdcRect&, const VdcRect&) = default;
};

// A point on the screen, in device pixels.
struct DevicePoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

// An inclusive rectangle of screen pixels.
struct ScreenRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A pair of lengths in device pixels, along x and along y.
struct DeviceSize {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const DeviceSize&, const DeviceSize&) = default;
};

// The extent of the current picture and the offsets of its coordinates.
struct VdcExtentState {
  VdcRect extent{-16383, -16383, 16384, 16384};  // already reduced by the offsets
  std::int16_t offsetX = 16383;
  std::int16_t offsetY = 16383;
};

struct DeviceMapping {
  std::int16_t screenMaxX = 0;
  std::int16_t screenMaxY = 0;
  std::int16_t aspectX = 0;  // the device's aspect factors, divided by 8 and rounded
  std::int16_t aspectY = 0;
  Fixed16 sizeScaleX = 0;  // device pixels per VDC unit, for lengths; never negative
  Fixed16 sizeScaleY = 0;
  Fixed16 scaleX = 0;  // the same with the orientation as sign, for points
  Fixed16 scaleY = 0;
  std::int32_t originX = 0;  // device position of VDC 0 on the full screen
  std::int32_t originY = 0;
  std::int32_t drawOriginX = 0;  // the origin point mapping adds (moved while clipping is on)
  std::int32_t drawOriginY = 0;
  // The screen's resolution-dependent constants (line widths, dash and
  // pattern scales), taken from the device with its size.
  ScreenMetrics screen{};
};

// The default extent, VDC (0, 0) to (32767, 32767), kept moved by half its
// sum: extent (-16383, -16383, 16384, 16384), offsets 16383.
void resetVdcExtent(VdcExtentState& state);

// VDC EXTENT with the values read from the element, under the user's
// settings (Harvard compatibility, the configured picture extent).
void setVdcExtent(VdcExtentState& state, const ViewerSettings& settings, VdcRect values);
// VDC EXTENT when the full extent is forced: (-32767, -32767, 32767, 32767)
// with no offsets, whatever the element holds.
void setFullVdcExtent(VdcExtentState& state);

// Fits the window onto the device's screen and fills every field.
//
// A window of height 0 or 1 (whose half height is 0) is taken as wider than
// any screen and fitted to the width; a window with neither width nor
// height counts as one unit wide. Every such window maps onto the screen's
// centre line, and nothing divides by zero.
void computeMapping(DeviceMapping& mapping, const Surface& surface, VdcRect window);

// ((v x scale) >> 16) + drawOrigin on each axis. Points whose device
// position does not fit 16 bits are clamped to -32768..32767 instead of
// wrapping; for every other point this is the 32-bit result.
DevicePoint mapPoint(const DeviceMapping& mapping, std::int16_t x, std::int16_t y);
// The same for positions beyond 16 bits, without the clamp to 16 bits: the
// device position wherever it lies (within kWideLimit).
WidePoint mapWidePoint(const DeviceMapping& mapping, std::int64_t x, std::int64_t y);
// Maps n points (x, y pairs) in place.
void mapPoints(const DeviceMapping& mapping, int n, std::int16_t* points);
// Measured from the full-screen origin whatever the clipping (the clip
// rectangle uses it), and mapped as mapPoint maps, so that a clip rectangle
// takes in exactly the pixels its corners' points are drawn at.
DevicePoint mapPointOnScreen(const DeviceMapping& mapping, std::int16_t x, std::int16_t y);
// A length in device pixels along x and y, rounded, for |v|.
DeviceSize mapWidth(const DeviceMapping& mapping, std::int16_t v);

}  // namespace zant
