// Zooming into a picture and moving the zoomed view: the view window that
// the mapping fits onto the screen, five levels of halving, one step of
// history, and pan moves of a quarter window that stop at the extent.
//
// A window whose axes are inverted (a VDC extent with x2 < x1 or y2 < y1)
// zooms like any other: its half sizes are negative, the test against the
// smallest window takes their size, and the pan steps then carry the sign
// that moves the view the way the arrow points on the screen.
#pragma once

#include <cstdint>

#include "render/mapping.h"

namespace zant {

struct ZoomState {
  std::int16_t zoomLevel = 1;  // 1 the whole picture, up to 6
  std::int16_t panStepX = 0;   // VDC units; 0 at level 1
  std::int16_t panStepY = 0;
  std::int16_t previousZoomLevel = 1;
  std::int16_t previousPanStepX = 0;
  std::int16_t previousPanStepY = 0;
  VdcRect viewWindow;  // x1 left, y1 bottom, x2 right, y2 top (offset VDC)
  VdcRect previousWindow;
};

inline constexpr std::int16_t kDeepestZoomLevel = 6;
inline constexpr std::int32_t kSmallestHalfWindow = 10;  // VDC units

enum class PanMove { kUp, kDown, kLeft, kRight };

// The whole picture: level 1, no steps, both windows the extent.
void resetZoom(ZoomState& zoom, VdcRect extent);
// Each returns false, changing nothing, when the command is refused.
bool zoomIn(ZoomState& zoom);
bool zoomOut(ZoomState& zoom, VdcRect extent);
bool pan(ZoomState& zoom, PanMove move, VdcRect extent);

// The pointer's commands. zoomInAbout zooms in as zoomIn does and then
// moves the halved window so that the point (px, py), offset VDC, stays
// where it was on the screen, as far as the extent allows. moveView shifts
// the window by (dx, dy) VDC units, stopped at the extent's edges; refused
// at the whole picture and when nothing moves.
bool zoomInAbout(ZoomState& zoom, VdcRect extent, std::int32_t px, std::int32_t py);
bool moveView(ZoomState& zoom, VdcRect extent, std::int32_t dx, std::int32_t dy);

}  // namespace zant
