// Filled shapes and ellipses: setfillstyle, fillpoly, bar, fillellipse,
// circle, the pattern-masked fillSpan and the ramps' fillRampSpan, with the
// row filling behind them (fillRow, fillPolygon, drawEllipse); and the
// translucent drawing the alpha transparency escape asks for.
#include "raster/raster_device.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/integer_math.h"
#include "raster/raster_internal.h"

namespace zant {
namespace {

// Half-width of the ellipse with radii rx, ry on the row dy from its centre:
// the largest w with (w / rx)^2 + (dy / ry)^2 <= 1; -1 outside the ellipse.
std::int64_t ellipseHalfWidth(std::int64_t rx, std::int64_t ry, std::int64_t dy) {
  if (rx < 0 || ry < 0) return -1;
  if (dy < 0) dy = -dy;
  if (dy > ry) return -1;
  if (ry == 0) return rx;
  const auto rx2 = static_cast<std::uint64_t>(rx * rx);
  const auto rest = static_cast<std::uint64_t>(ry * ry - dy * dy);
  return static_cast<std::int64_t>(isqrt64(rx2 * rest)) / ry;
}

// Half-width of the pixels of row dy whose four neighbours all lie inside
// the ellipse; -1 when there are none.
std::int64_t ellipseInteriorHalfWidth(std::int64_t rx, std::int64_t ry, std::int64_t dy) {
  const std::int64_t own = ellipseHalfWidth(rx, ry, dy) - 1;
  return std::min({own, ellipseHalfWidth(rx, ry, dy - 1), ellipseHalfWidth(rx, ry, dy + 1)});
}

}  // namespace

using raster::as16;
using raster::floorDiv;

void RasterDevice::setfillstyle(int pattern, int colour) {
  fillPattern_ = pattern;
  fillColour_ = modern_ ? static_cast<int>(modernValue(colour)) : colour & 15;
}

void RasterDevice::fillpoly(int n, const std::int16_t* points) {
  if (!active_ || points == nullptr || n < 1) return;
  const Rect clip = drawingClip();
  if (modern_) endChain();
  fillPolygon(n, points, clip);
  for (int i = 0; i < n; ++i) {
    const std::int16_t* p = points + 2 * i;
    const std::int16_t* q = points + 2 * ((i + 1) % n);
    chainGoesOn_ = modern_.has_value() && i > 0;
    drawSegment(viewLeft_ + p[0], viewTop_ + p[1], viewLeft_ + q[0], viewTop_ + q[1], clip);
  }
  if (modern_) endChain();
  screenChanged();
}

void RasterDevice::bar(int left, int top, int right, int bottom) {
  if (!active_) return;
  if (modern_) endChain();
  const Rect clip = drawingClip();
  std::int64_t l = viewLeft_ + as16(left);
  std::int64_t r = viewLeft_ + as16(right);
  std::int64_t t = viewTop_ + as16(top);
  std::int64_t b = viewTop_ + as16(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Fill pattern 0 (empty) fills with the background; every other pattern
  // is drawn solid, the only one the viewer uses.
  const int colour = fillPattern_ == 0 ? 0 : fillColour_;
  for (std::int64_t y = std::max(t, clip.top); y <= std::min(b, clip.bottom); ++y) {
    fillRow(y, l, r, colour, clip);
  }
  screenChanged();
}

void RasterDevice::fillellipse(int x, int y, int xRadius, int yRadius) {
  if (!active_) return;
  if (modern_) endChain();
  std::int64_t rx = as16(xRadius);
  std::int64_t ry = as16(yRadius);
  drawEllipse(viewLeft_ + as16(x), viewTop_ + as16(y), rx < 0 ? -rx : rx, ry < 0 ? -ry : ry,
              true);
  screenChanged();
}

void RasterDevice::circle(int x, int y, int radius) {
  if (!active_) return;
  if (modern_) endChain();
  int xasp = 0;
  int yasp = 0;
  getaspectratio(&xasp, &yasp);
  std::int64_t r = as16(radius);
  if (r < 0) r = -r;
  // Rounded, so that the circle looks round on a screen with tall pixels.
  const std::int64_t ry = (r * xasp + yasp / 2) / yasp;
  drawEllipse(viewLeft_ + as16(x), viewTop_ + as16(y), r, ry, false);
  screenChanged();
}

void RasterDevice::fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) {
  if (!active_ || y < 0 || y >= height_ || mask == 0) return;
  if (modern_) {
    modern_->endChain(modernClip(drawingClip()));
    chainGoesOn_ = false;
    modern_->fillSpan(xl, y, xr, modernValue(colour), mask);
    screenChanged();
    return;
  }
  const int from = std::max(xl, 0);
  const int to = std::min(xr, width_ - 1);
  if (from > to) return;
  std::uint8_t* row = frame_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  const auto value = static_cast<std::uint8_t>(colour & 15);
  if (mask == 0xFF) {
    std::fill(row + from, row + to + 1, value);
  } else {
    for (int x = from; x <= to; ++x) {
      if ((mask >> (7 - (x & 7))) & 1) row[x] = value;
    }
  }
  screenChanged();
}

void RasterDevice::fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp) {
  if (!active_ || y < 0 || y >= height_) return;
  if (modern_) {
    modern_->endChain(modernClip(drawingClip()));
    chainGoesOn_ = false;
    // The colours as the modern screen's pixels hold them.
    ColourRamp shown = ramp;
    for (DeviceColour& c : shown.colours) c = static_cast<DeviceColour>(modernValue(c));
    modern_->fillRampSpan(xl, y, xr, shown);
    screenChanged();
    return;
  }
  const int from = std::max(xl, 0);
  const int to = std::min(xr, width_ - 1);
  if (from > to) return;
  std::uint8_t* row = frame_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  RampRow colours(ramp, from, y);
  DeviceColour taken[256];
  for (int x = from; x <= to; x += 256) {
    const int n = std::min(to - x + 1, 256);
    colours.take(taken, n);
    for (int i = 0; i < n; ++i) row[x + i] = static_cast<std::uint8_t>(taken[i] & 15);
  }
  screenChanged();
}

// Translucency blends colours: on a true-colour screen only.
void RasterDevice::beginTranslucent(int alpha) {
  if (!active_ || !modern_ || !modern_->screen().trueColour) return;
  endChain();
  modern_->beginTranslucent(alpha);
}

void RasterDevice::endTranslucent() {
  if (!active_ || !modern_ || !modern_->screen().trueColour) return;
  endChain();
  modern_->endTranslucent(shownColours());
  screenChanged();
}

void RasterDevice::fillRow(std::int64_t y, std::int64_t xl, std::int64_t xr, int colour,
                           const Rect& clip) {
  if (modern_) {
    modern_->fillRow(y, xl, xr, static_cast<std::uint32_t>(colour), modernClip(clip));
    return;
  }
  if (y < clip.top || y > clip.bottom) return;
  xl = std::max(xl, clip.left);
  xr = std::min(xr, clip.right);
  if (xl > xr) return;
  std::uint8_t* row = frame_.data() + y * width_;
  std::fill(row + xl, row + xr + 1, static_cast<std::uint8_t>(colour));
}

// Even-odd scan-line fill of the polygon's rows, sampling each row at the
// pixel centres; edges take the rows from their upper end up to, not
// including, their lower end. The outline drawn afterwards covers the rest.
void RasterDevice::fillPolygon(int n, const std::int16_t* points, const Rect& clip) {
  std::int64_t top = viewTop_ + points[1];
  std::int64_t bottom = top;
  for (int i = 1; i < n; ++i) {
    top = std::min<std::int64_t>(top, viewTop_ + points[2 * i + 1]);
    bottom = std::max<std::int64_t>(bottom, viewTop_ + points[2 * i + 1]);
  }
  const int colour = fillPattern_ == 0 ? 0 : fillColour_;
  std::vector<std::int64_t> crossings;
  for (std::int64_t y = std::max(top, clip.top); y <= std::min(bottom, clip.bottom); ++y) {
    crossings.clear();
    for (int i = 0; i < n; ++i) {
      const std::int16_t* p = points + 2 * i;
      const std::int16_t* q = points + 2 * ((i + 1) % n);
      std::int64_t xa = viewLeft_ + p[0];
      std::int64_t ya = viewTop_ + p[1];
      std::int64_t xb = viewLeft_ + q[0];
      std::int64_t yb = viewTop_ + q[1];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y >= yb) continue;
      // x at row y, rounded to the nearest pixel.
      const std::int64_t span = yb - ya;
      crossings.push_back(xa + floorDiv(2 * (xb - xa) * (y - ya) + span, 2 * span));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      fillRow(y, crossings[i], crossings[i + 1], colour, clip);
    }
  }
}

// An ellipse around (cx, cy), absolute. The outline is every pixel of the
// ellipse with a neighbour outside it; a thick outline reaches one pixel
// further out and in. A filled ellipse is filled with the fill colour first.
void RasterDevice::drawEllipse(std::int64_t cx, std::int64_t cy, std::int64_t rx,
                               std::int64_t ry, bool filled) {
  const Rect clip = drawingClip();
  // A thick outline reaches half its width out and in (1 and 1 for 3).
  const std::int64_t growOut = thickness_ / 2;
  const std::int64_t growIn = (thickness_ - 1) / 2;
  const std::int64_t outerX = rx + growOut;
  const std::int64_t outerY = ry + growOut;
  const std::int64_t innerX = rx - growIn;
  const std::int64_t innerY = ry - growIn;
  const std::int64_t fillColourValue = fillPattern_ == 0 ? 0 : fillColour_;
  const std::int64_t yFrom = std::max(cy - outerY, clip.top);
  const std::int64_t yTo = std::min(cy + outerY, clip.bottom);
  for (std::int64_t y = yFrom; y <= yTo; ++y) {
    const std::int64_t dy = y - cy;
    if (filled) {
      const std::int64_t w = ellipseHalfWidth(rx, ry, dy);
      if (w >= 0) fillRow(y, cx - w, cx + w, static_cast<int>(fillColourValue), clip);
    }
    const std::int64_t outer = ellipseHalfWidth(outerX, outerY, dy);
    if (outer < 0) continue;
    const std::int64_t inner =
        innerX >= 0 && innerY >= 0 ? ellipseInteriorHalfWidth(innerX, innerY, dy) : -1;
    if (inner < 0) {
      fillRow(y, cx - outer, cx + outer, colour_, clip);
    } else {
      fillRow(y, cx - outer, cx - inner - 1, colour_, clip);
      fillRow(y, cx + inner + 1, cx + outer, colour_, clip);
    }
  }
}

}  // namespace zant
