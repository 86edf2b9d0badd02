// Text in the 8x8 font: settextjustify and outtext, with plot, the clipped
// single-pixel write the glyphs are drawn with.
#include "raster/raster_device.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/pc_font.h"
#include "raster/raster_internal.h"

namespace zant {
namespace {

constexpr int kGlyphSize = 8;

}  // namespace

using raster::floorDiv;

// Both values are checked before either is stored, so a bad one leaves the old justification whole
// and only records the error.
void RasterDevice::settextjustify(int horizontal, int vertical) {
  if (horizontal < 0 || horizontal > 2 || vertical < 0 || vertical > 2) {
    graphResult_ = kGrError;
    return;
  }
  textHorizontal_ = horizontal;
  textVertical_ = vertical;
}

void RasterDevice::drawPrompt(int x, int y, std::string_view text) {
  settextjustify(1, 2);
  // The position is given in absolute pixels; outtext adds the viewport's corner back. The centred
  // justification set here stays in force afterwards.
  moveto(x - viewLeft_, y - viewTop_);
  outtext(std::string(text).c_str());
}

void RasterDevice::outtext(const char* text) {
  if (text == nullptr) return;
  const auto length = static_cast<std::int64_t>(std::strlen(text));
  const std::int64_t textWidth = kGlyphSize * length;
  if (active_) {
    if (modern_) endChain();
    const Rect clip = drawingClip();
    std::int64_t left = viewLeft_ + currentX_;
    if (textHorizontal_ == 1) left -= textWidth / 2;
    if (textHorizontal_ == 2) left -= textWidth;
    std::int64_t top = viewTop_ + currentY_;
    if (textVertical_ == 1) top -= kGlyphSize / 2;
    // With y at 100, setting 0 covers rows 93 to 100, setting 1 rows 96 to 103, and setting 2 rows
    // 100 to 107.
    if (textVertical_ == 0) top -= kGlyphSize - 1;  // bottom row on the current y
    if (top <= clip.bottom && top + kGlyphSize > clip.top) {
      // Only the characters that can reach the clip rectangle are drawn.
      const std::int64_t first = std::max<std::int64_t>(0, floorDiv(clip.left - left, kGlyphSize));
      // Rounding down matters when the text starts right of the clip: a distance of -3 gives -1
      // and no characters, where truncation would give 0. A character partly inside is kept, and
      // plot trims it.
      const std::int64_t last =
          std::min<std::int64_t>(length - 1, floorDiv(clip.right - left, kGlyphSize));
      for (std::int64_t i = first; i <= last; ++i) {
        // Through unsigned char, codes from 128 up do not turn negative.
        const std::uint8_t* glyph = pcGlyph8x8(static_cast<unsigned char>(text[i]));
        if (glyph == nullptr) continue;
        const std::int64_t x0 = left + kGlyphSize * i;
        for (int row = 0; row < kGlyphSize; ++row) {
          for (int column = 0; column < kGlyphSize; ++column) {
            // Bit 7 is the leftmost column. Clear bits write nothing, so the background shows
            // through.
            if ((glyph[row] >> (7 - column)) & 1) plot(x0 + column, top + row, colour_, clip);
          }
        }
      }
      screenChanged();
    }
  }
  // Left-justified text moves the current position past itself.
  if (textHorizontal_ == 0) {
    // This happens even when nothing was drawn, and wraps at 16 bits: 32760 plus two characters
    // becomes -32760.
    currentX_ = static_cast<std::int16_t>(static_cast<std::uint64_t>(currentX_ + textWidth));
  }
}

void RasterDevice::plot(std::int64_t x, std::int64_t y, int colour, const Rect& clip) {
  if (modern_) {
    modern_->put(x, y, static_cast<std::uint32_t>(colour), modernClip(clip));
    return;
  }
  // The frame is indexed unchecked below, so this test keeps the write inside it, provided the
  // clip itself lies within the frame.
  if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
  frame_[static_cast<std::size_t>(y * width_ + x)] = static_cast<std::uint8_t>(colour);
}

}  // namespace zant
