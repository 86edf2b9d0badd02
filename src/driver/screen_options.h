// The options zant-export, zant-thumbnail and the page share: the screen
// the pictures are drawn on (--adapter, --size, --dpi, --colour, --smooth,
// --background, --fonts). Each front end reads its own command line (or page
// controls) and hands every shared option to applyScreenOption, then
// finishes with finishScreenOptions; the values mean the same everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "raster/raster_device.h"

namespace zant {

// How --size gave the modern screen's size.
enum class ScreenFit {
  kLetterbox,  // WxH or a paper: each picture fitted into it with its proportions
  kWidth,      // W: that wide, each picture's own shape (its height follows)
  kHeight,     // xH: that high, each picture's own shape
};

struct ScreenOptions {
  AdapterCode adapter = kAdapterVgaColour;
  // The modern screen (width 0: the 640-wide 16-colour one). With a fit
  // of kWidth or kHeight its other side is a start, 4:3, until a picture
  // gives its own shape.
  ModernScreen modern{};
  ScreenFit fit = ScreenFit::kLetterbox;
  // --background: forced whatever the file says (-1: none, 0 black,
  // kBackgroundWhite; for another colour the one of the two it is nearer).
  int forcedBackground = -1;
  // --background with a colour other than white and black: 0xRRGGBB, the
  // colour the background is drawn in as if the file's BACKGROUND COLOUR
  // said it (-1: none, white and black are forcedBackground alone).
  std::int32_t backgroundRgb = -1;
  // --dpi: the resolution written into each PNG (0: none); with a paper
  // size for --size, the resolution it is drawn at.
  int dpi = 0;
  // --size named a paper (its index among the papers): sized at the end,
  // when --dpi is known.
  int paper = -1;
};

enum class ScreenOption { kNone, kAdapter, kSize, kDpi, kColour, kSmooth, kBackground, kFonts };

// The shared option a name (before any "=") is: "--colour" and "--color"
// alike; kNone for any other.
ScreenOption screenOptionNamed(std::string_view name);
// All take a value but --smooth.
inline bool screenOptionTakesValue(ScreenOption option) {
  return option != ScreenOption::kNone && option != ScreenOption::kSmooth;
}

// What a front end allows of them, and how its messages name them.
struct ScreenOptionRules {
  // --background transparent (a thumbnail is always opaque).
  bool transparentBackground = true;
  // A bad --color is named "--color" (else always "--colour").
  bool colourAsSpelled = true;
};

// A colour as --background takes it: #rrggbb, #rgb, or one of the basic
// CSS names (the 16 HTML colours, grey, cyan, magenta, orange), in either
// case. False for anything else (transparent too).
bool parseColour(std::string_view text, std::int32_t* rgb);

// Applies the shared option `name` with `value` (ignored for --smooth).
// False, with *error saying why, when the value is wrong.
bool applyScreenOption(ScreenOptions& options, std::string_view name, const std::string& value,
                       const ScreenOptionRules& rules, std::string* error);

// The modern screen that shows a picture whose view window (in VDC) is
// `width` x `height` units at its own shape, as the viewer fits a window
// onto the screen (its sides onto the pixels 0 to side - 1): `side` pixels
// wide (fit kWidth) or high (kHeight), the other side in proportion, 1 to
// kModernSideMax.
void pictureShape(ScreenFit fit, int side, std::int64_t width, std::int64_t height, int* screenWidth,
                  int* screenHeight);

// After all the options: a paper's size at --dpi (300 without it, which
// then becomes the PNG's resolution too), and the 640 x 480 modern screen
// that true colour, smoothing and a transparent background ask for without
// a size. False, with *error, when the paper is too large at that dpi.
bool finishScreenOptions(ScreenOptions& options, std::string* error);

}  // namespace zant
