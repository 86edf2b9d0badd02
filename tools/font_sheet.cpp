// font-sheet: draws every glyph of the three stroked fonts, to check them by
// eye.
//
//   font-sheet OUTDIR [PIXELS_PER_UNIT]
//
// For each font NAME (TRIP, TSCR, SIMP) it writes OUTDIR/NAME-1.png,
// NAME-2.png, ...: the glyphs from the font's first character to its last,
// sixteen to a row and four rows to a page, each cell with its code in
// hexadecimal in its top left corner. A glyph is drawn stroke by stroke with
// moveto and lineto, PIXELS_PER_UNIT pixels a font unit (default 2, at most
// 8), over its guides: the capital top, the baseline and the descender in
// dark grey, the origin and the advance width as blue ticks.
//
// OUTDIR/NAME-boxes.png sets box-drawing, block and shade characters and the
// two halves of the integral sign side by side at their advance widths, row
// under row at the height of the vertical line character, so that a gap
// between neighbours or a box that does not close shows. OUTDIR is made if
// it does not exist.
//
// The glyphs are read the way the viewer reads them: the font images are
// registered in a StrokedFontTable and read with glyphWidth and glyphStroke.
// The pictures are drawn on the headless raster device; a page larger than
// its screen is drawn screen by screen, the drawing shifted each time, and
// the screens pasted together.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless_device.h"
#include "platform/memory.h"
#include "platform/png_writer.h"
#include "text/font_images.h"
#include "text/stroked_font.h"

namespace {

using zant::RasterDevice;
using zant::StrokedFont;

constexpr int kColumns = 16;
constexpr int kRowsPerPage = 4;
constexpr int kLabelHeight = 10;  // the 8 x 8 code and a gap under it

constexpr int kGuideColour = 8;    // dark grey
constexpr int kAdvanceColour = 9;  // light blue
constexpr int kBorderColour = 7;   // light grey
constexpr int kLabelColour = 14;   // yellow
constexpr int kGlyphColour = 15;   // white

// The extent of a font's glyphs in font units, advance widths included.
struct Extent {
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
};

void widen(Extent& e, int x, int y) {
  e.minX = std::min(e.minX, x);
  e.maxX = std::max(e.maxX, x);
  e.minY = std::min(e.minY, y);
  e.maxY = std::max(e.maxY, y);
}

// The extent of one glyph's strokes; false when it has none.
bool glyphExtent(const StrokedFont& font, int index, Extent* out) {
  bool any = false;
  Extent e;
  for (int k = 0;; ++k) {
    const zant::Stroke s = zant::glyphStroke(font, index, k);
    if (s.op == zant::StrokeOp::kEnd) break;
    if (!any) e = {s.x, s.x, s.y, s.y};
    widen(e, s.x, s.y);
    any = true;
  }
  if (any) *out = e;
  return any;
}

Extent fontExtent(const StrokedFont& font) {
  Extent e{0, 0, font.descender, font.capTop};
  for (int index = 0; index < font.charCount; ++index) {
    widen(e, zant::glyphWidth(font, index), 0);
    Extent g;
    if (glyphExtent(font, index, &g)) {
      widen(e, g.minX, g.minY);
      widen(e, g.maxX, g.maxY);
    }
  }
  return e;
}

// Draws glyph `index` with its origin at (x, baseline), `ppu` pixels a unit.
void drawGlyph(RasterDevice& dev, const StrokedFont& font, int index, int x, int baseline, int ppu) {
  for (int k = 0;; ++k) {
    const zant::Stroke s = zant::glyphStroke(font, index, k);
    if (s.op == zant::StrokeOp::kEnd) break;
    const int px = x + s.x * ppu;
    const int py = baseline - s.y * ppu;
    if (s.op == zant::StrokeOp::kMove) {
      dev.moveto(px, py);
    } else {
      dev.lineto(px, py);
    }
  }
}

void dashedLine(RasterDevice& dev, int x1, int y1, int x2, int y2) {
  dev.setlinestyle(zant::kUserBitLine, 0x3333, zant::kNormWidth);
  dev.line(x1, y1, x2, y2);
  dev.setlinestyle(zant::kSolidLine, 0, zant::kNormWidth);
}

// Draws the page by calling paint(device, dx, dy) once for every screen the
// page covers, the drawing shifted by (dx, dy), and writes it as a PNG.
bool writePage(zant::RasterDevice& dev, int width, int height,
               const std::function<void(RasterDevice&, int, int)>& paint, const std::string& path) {
  std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  const int screenWidth = dev.width();
  const int screenHeight = dev.height();
  std::vector<std::uint8_t> screen;
  for (int top = 0; top < height; top += screenHeight) {
    for (int left = 0; left < width; left += screenWidth) {
      dev.cleardevice();
      paint(dev, -left, -top);
      dev.renderRgb(screen);
      const int rows = std::min(screenHeight, height - top);
      const int columns = std::min(screenWidth, width - left);
      for (int row = 0; row < rows; ++row) {
        const auto from = screen.begin() + static_cast<std::ptrdiff_t>(row) * screenWidth * 3;
        const auto to = page.begin() + (static_cast<std::ptrdiff_t>(top + row) * width + left) * 3;
        std::copy(from, from + columns * 3, to);
      }
    }
  }
  const int result = zant::writePng(path, page.data(), width, height, 1);
  if (result != zant::kPngOk) {
    std::fprintf(stderr, "font-sheet: cannot write %s (%d)\n", path.c_str(), result);
    return false;
  }
  return true;
}

bool writeGlyphPages(zant::RasterDevice& dev, const StrokedFont& font, const std::string& name,
                     const std::string& directory, int ppu) {
  const Extent e = fontExtent(font);
  const int cellWidth = std::max(3 * 8, (e.maxX - e.minX + 4) * ppu);
  const int cellHeight = kLabelHeight + (e.maxY - e.minY + 3) * ppu;
  const int originOffset = (2 - e.minX) * ppu;                  // from the cell's left
  const int baselineOffset = kLabelHeight + (e.maxY + 1) * ppu;  // from the cell's top
  const int perPage = kColumns * kRowsPerPage;
  const int pages = (font.charCount + perPage - 1) / perPage;
  for (int page = 0; page < pages; ++page) {
    const int first = page * perPage;
    const int count = std::min(perPage, font.charCount - first);
    const int rows = (count + kColumns - 1) / kColumns;
    const int width = kColumns * cellWidth + 1;
    const int height = rows * cellHeight + 1;
    const auto paint = [&](RasterDevice& d, int dx, int dy) {
      d.settextjustify(0, 2);
      for (int i = 0; i < count; ++i) {
        const int index = first + i;
        const int left = dx + (i % kColumns) * cellWidth;
        const int top = dy + (i / kColumns) * cellHeight;
        const int x = left + originOffset;
        const int baseline = top + baselineOffset;
        const int advance = zant::glyphWidth(font, index) * ppu;
        d.setcolor(kBorderColour);
        d.line(left, top, left + cellWidth, top);
        d.line(left, top, left, top + cellHeight);
        d.setcolor(kGuideColour);
        for (const int y : {font.capTop, font.baseline, font.descender}) {
          dashedLine(d, left + 1, baseline - y * ppu, left + cellWidth - 1, baseline - y * ppu);
        }
        d.setcolor(kAdvanceColour);
        d.line(x, baseline - font.capTop * ppu, x, baseline - font.descender * ppu);
        d.line(x + advance, baseline - font.capTop * ppu, x + advance, baseline - font.descender * ppu);
        char label[8];
        std::snprintf(label, sizeof label, "%02X", (font.firstChar + index) & 0xFF);
        d.setcolor(kLabelColour);
        d.moveto(left + 2, top + 2);
        d.outtext(label);
        d.setcolor(kGlyphColour);
        drawGlyph(d, font, index, x, baseline, ppu);
      }
      d.setcolor(kBorderColour);
      d.line(dx, dy + rows * cellHeight, dx + kColumns * cellWidth, dy + rows * cellHeight);
      d.line(dx + kColumns * cellWidth, dy, dx + kColumns * cellWidth, dy + rows * cellHeight);
    };
    const std::string path = directory + "/" + name + "-" + std::to_string(page + 1) + ".png";
    if (!writePage(dev, width, height, paint, path)) return false;
  }
  return true;
}

// Lines of box-drawing, block and shade characters and the halves of the
// integral sign (code page 437 codes).
// Every line has the same number of characters before each group, so that
// the groups stand under each other when the box characters are equally
// wide.
const char* const kBoxLines[] = {
    "\xC9\xCD\xCB\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xD5\xCD\xD1\xCD\xB8 \xD6\xC4\xD2\xC4\xB7 \xC9\xBB\xDA\xBF \xF4",
    "\xCC\xCD\xCE\xCD\xB9 \xC3\xC4\xC5\xC4\xB4 \xC6\xCD\xD8\xCD\xB5 \xC7\xC4\xD7\xC4\xB6 \xBA\xBA\xB3\xB3 \xF5",
    "\xCC\xCD\xCE\xCD\xB9 \xC3\xC4\xC5\xC4\xB4 \xC6\xCD\xD8\xCD\xB5 \xC7\xC4\xD7\xC4\xB6 \xC8\xBC\xC0\xD9 \xF4",
    "\xC8\xCD\xCA\xCD\xBC \xC0\xC4\xC1\xC4\xD9 \xD4\xCD\xCF\xCD\xBE \xD3\xC4\xD0\xC4\xBD \xCD\xCD\xC4\xC4 \xF5",
    "\xB0\xB0\xB1\xB1\xB2 \xB2\xDB\xDB\xDC\xDC \xDD\xDE\xDF\xDF\xFE \xDB\xDD\xDE\xDB\xDB \xDC\xDF\xDC\xDF",
    "\xB0\xB0\xB1\xB1\xB2 \xB2\xDB\xDB\xDC\xDC \xDD\xDE\xDF\xDF\xFE \xDB\xDD\xDE\xDB\xDB \xDF\xDC\xDF\xDC",
};

bool writeBoxPage(zant::RasterDevice& dev, const StrokedFont& font, const std::string& name,
                  const std::string& directory, int ppu) {
  // Rows are as far apart as the vertical line reaches.
  Extent bar{0, 0, font.descender, font.capTop};
  const int barIndex = zant::glyphIndex(font, 0xB3);
  if (barIndex >= 0) glyphExtent(font, barIndex, &bar);
  const int pitch = std::max(1, bar.maxY - bar.minY);
  const int margin = 16;
  int widest = 0;
  for (const char* line : kBoxLines) {
    int w = 0;
    for (const char* p = line; *p != '\0'; ++p) {
      w += zant::glyphWidth(font, zant::glyphIndex(font, static_cast<unsigned char>(*p)));
    }
    widest = std::max(widest, w);
  }
  const int lines = static_cast<int>(sizeof kBoxLines / sizeof kBoxLines[0]);
  const int width = 2 * margin + widest * ppu;
  const int height = 2 * margin + lines * pitch * ppu;
  const auto paint = [&](RasterDevice& d, int dx, int dy) {
    d.setcolor(kGlyphColour);
    for (int row = 0; row < lines; ++row) {
      int x = dx + margin;
      const int baseline = dy + margin + (row * pitch + bar.maxY) * ppu;
      for (const char* p = kBoxLines[row]; *p != '\0'; ++p) {
        const int index = zant::glyphIndex(font, static_cast<unsigned char>(*p));
        if (index < 0) continue;
        drawGlyph(d, font, index, x, baseline, ppu);
        x += zant::glyphWidth(font, index) * ppu;
      }
    }
  };
  return writePage(dev, width, height, paint, directory + "/" + name + "-boxes.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: font-sheet OUTDIR [PIXELS_PER_UNIT]\n");
    return 2;
  }
  const std::string directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "font-sheet: cannot make %s: %s\n", directory.c_str(), error.message().c_str());
    return 1;
  }
  int ppu = 2;
  if (argc == 3) {
    ppu = std::atoi(argv[2]);
    if (ppu < 1 || ppu > 8) {
      std::fprintf(stderr, "font-sheet: PIXELS_PER_UNIT must be 1 to 8\n");
      return 2;
    }
  }

  struct Registration {
    const char* name;
    zant::FontImage image;
    std::int16_t height;
  };
  const Registration fonts[] = {
      {"TRIP", zant::tripFontImage(), 30},
      {"TSCR", zant::tscrFontImage(), 30},
      {"SIMP", zant::simpFontImage(), 28},
  };
  zant::MemorySource memory;
  zant::StrokedFontTable table;
  for (const Registration& font : fonts) {
    if (zant::registerStrokedFont(table, memory, font.image, font.height) != 0) {
      std::fprintf(stderr, "font-sheet: font %s cannot be registered\n", font.name);
      return 1;
    }
  }

  zant::HeadlessDevice dev{zant::HeadlessOptions{}};
  dev.initgraph(zant::kDriverVga, zant::kModeVgaHigh);
  if (dev.graphresult() != zant::kGrOk) {
    std::fprintf(stderr, "font-sheet: no graphics\n");
    return 1;
  }
  bool ok = true;
  for (int i = 0; i < table.count; ++i) {
    const StrokedFont& font = table.fonts[static_cast<std::size_t>(i)];
    ok = writeGlyphPages(dev, font, fonts[i].name, directory, ppu) && ok;
    ok = writeBoxPage(dev, font, fonts[i].name, directory, ppu) && ok;
  }
  dev.closegraph();
  zant::releaseStrokedFonts(table);
  return ok ? 0 : 1;
}
