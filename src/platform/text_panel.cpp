#include "platform/text_panel.h"

#include <algorithm>
#include <cstddef>

#include "platform/pc_font.h"

namespace zant {
namespace {

constexpr int kGlyph = 8;
constexpr int kLineHeight = 12;  // font pixels a line
constexpr int kPadding = 10;     // font pixels round the text

struct Colour {
  std::uint8_t r, g, b;
};
constexpr Colour kText{240, 240, 240};
constexpr Colour kHeading{255, 212, 121};
constexpr Colour kFrameColour{200, 200, 200};

void put(PanelImage& image, int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::uint8_t* p = image.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)) *
                                       static_cast<std::size_t>(image.channels);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  if (image.channels == 4) p[3] = 255;
}

// The panel's ground: what lies beneath, darkened to a sixteenth over dark
// blue, so that the text reads on any picture.
void darken(PanelImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::uint8_t* p = image.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)) *
                                       static_cast<std::size_t>(image.channels);
  p[0] = static_cast<std::uint8_t>(p[0] / 16 + 8);
  p[1] = static_cast<std::uint8_t>(p[1] / 16 + 12);
  p[2] = static_cast<std::uint8_t>(p[2] / 16 + 44);
  if (image.channels == 4) p[3] = 255;
}

}  // namespace

int panelScale(int height) { return std::max(1, (height + 240) / 480); }

void drawTextPanel(PanelImage image, const std::vector<std::string>& lines, int scale, bool atBottom) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || lines.empty()) return;
  scale = std::max(1, scale);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Lines too long for the screen are cut at its edge.
  const int columns = static_cast<int>(std::min<std::size_t>(
      longest, static_cast<std::size_t>(std::max(1, (image.width / scale - 2 * kPadding) / kGlyph))));
  const int w = (columns * kGlyph + 2 * kPadding) * scale;
  const int h = (static_cast<int>(lines.size()) * kLineHeight - (kLineHeight - kGlyph) + 2 * kPadding) * scale;
  const int left = (image.width - w) / 2;
  const int top = std::max(0, atBottom ? image.height - h - kPadding * scale : (image.height - h) / 2);
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x) {
      const bool edge = y < top + scale || y >= top + h - scale || x < left + scale || x >= left + w - scale;
      if (edge) {
        put(image, x, y, kFrameColour);
      } else {
        darken(image, x, y);
      }
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Colour colour = i == 0 ? kHeading : kText;
    const int y0 = top + (kPadding + static_cast<int>(i) * kLineHeight) * scale;
    const std::string& line = lines[i];
    for (int c = 0; c < columns && c < static_cast<int>(line.size()); ++c) {
      const std::uint8_t* glyph = pcGlyph8x8(static_cast<unsigned char>(line[static_cast<std::size_t>(c)]));
      if (glyph == nullptr) continue;
      const int x0 = left + (kPadding + c * kGlyph) * scale;
      for (int row = 0; row < kGlyph; ++row) {
        for (int column = 0; column < kGlyph; ++column) {
          if (((glyph[row] >> (7 - column)) & 1) == 0) continue;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) put(image, x0 + column * scale + sx, y0 + row * scale + sy, colour);
          }
        }
      }
    }
  }
}

}  // namespace zant
