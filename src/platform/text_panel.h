// Lines of text in the 8 x 8 screen font drawn over a picture that is about
// to be shown (the key help, a message about the file): a dark panel in the
// middle with a light frame, the first line as its heading. The picture
// itself (the frame the viewer draws on) is not touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zant {

struct PanelImage {
  std::uint8_t* pixels = nullptr;  // rows of width pixels, `channels` bytes each (3 RGB, 4 RGBA)
  int width = 0;
  int height = 0;
  int channels = 3;
};

// scale: each font pixel drawn as scale x scale pixels (1 or more). At the
// bottom: the panel sits at the screen's foot (a note that leaves the
// picture in view) instead of its middle.
void drawTextPanel(PanelImage image, const std::vector<std::string>& lines, int scale, bool atBottom = false);

// The scale a screen of this height draws the panel at: 1 below 720 rows
// (the 640-wide screens), then a whole step for every 480 rows more.
int panelScale(int height);

}  // namespace zant
