// Marker symbols on the raster: each shape drawn with the raster's lines,
// ellipses and fills, as the graphics library drew them.
#include <algorithm>
#include <initializer_list>

#include "raster/raster_device.h"

namespace zant {
namespace {

struct At {
  std::int16_t x;
  std::int16_t y;
};

}  // namespace

void RasterDevice::drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) {
  if (centres.empty()) return;
  endLines();
  useStroke(marker.stroke);
  const int type = marker.type;
  const DeviceColour colour = marker.stroke.colour;
  if (type == 1 || type == 9 || type == 10) setfillstyle(1, colour);
  if (type == 8) setlinestyle(kUserBitLine, 0xFFFF, marker.barWidth);
  // A chain of line segments through the points, from the first.
  const auto chain = [this](std::initializer_list<At> points) {
    auto p = points.begin();
    moveto(p->x, p->y);
    for (++p; p != points.end(); ++p) lineto(p->x, p->y);
  };
  // Positions are 16-bit; the sums are formed wider and taken as 16 bits,
  // clamped.
  const int hx = marker.halfWidth;
  const int hy = marker.halfHeight;
  for (const SurfacePoint& c : centres) {
    const int x = relativeX(c);
    const int y = relativeY(c);
    const auto at = [](int px, int py) {
      return At{static_cast<std::int16_t>(std::clamp(px, -32768, 32767)),
                static_cast<std::int16_t>(std::clamp(py, -32768, 32767))};
    };
    const At centre = at(x, y);
    const At topLeft = at(x - hx, y - hy);
    const At topRight = at(x + hx, y - hy);
    const At bottomLeft = at(x - hx, y + hy);
    const At bottomRight = at(x + hx, y + hy);
    const At top = at(x, y - hy);
    const At bottom = at(x, y + hy);
    const At left = at(x - hx, y);
    const At right = at(x + hx, y);
    switch (type) {
      case 1:  // dot
        fillellipse(centre.x, centre.y, hx, hy);
        break;
      case 2:  // plus
        chain({bottom, top});
        chain({right, left});
        break;
      case 3:  // asterisk: both diagonals and a horizontal bar
        chain({topLeft, bottomRight});
        chain({bottomLeft, topRight});
        chain({left, right});
        break;
      case 4:  // circle
        circle(centre.x, centre.y, hx);
        break;
      case 5:  // cross
        chain({topLeft, bottomRight});
        chain({bottomLeft, topRight});
        break;
      case 6:  // square
        chain({topLeft, bottomLeft, bottomRight, topRight, topLeft});
        break;
      case 7:  // triangle, point up
        chain({top, bottomLeft, bottomRight, top});
        break;
      case 8:  // thick horizontal bar
        line(left.x, left.y, right.x, right.y);
        break;
      case 9:  // filled square
        bar(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
        break;
      case 10: {  // filled triangle, point up
        const std::int16_t triangle[6] = {top.x, top.y, bottomLeft.x, bottomLeft.y, bottomRight.x, bottomRight.y};
        fillpoly(3, triangle);
        break;
      }
      case 11:  // triangle, point down
        chain({bottom, topLeft, topRight, bottom});
        break;
      case 12:  // diamond
        chain({top, left, bottom, right, top});
        break;
      case 13:  // hourglass
        chain({topLeft, topRight, bottomLeft, bottomRight, topLeft});
        break;
      case 14:  // square with both diagonals
        chain({topLeft, bottomLeft, bottomRight, topRight, topLeft, bottomRight});
        chain({topRight, bottomLeft});
        break;
      default:
        break;
    }
  }
}

}  // namespace zant
