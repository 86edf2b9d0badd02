// What a drawing's sizes in pixels depend on: the screen it is drawn on.
//
// The 640-wide 16-colour screen draws a wide line 3 pixels wide, lays its
// dash patterns one bit a pixel (16-pixel cycles) and its hatches and
// dithers one bit a pixel (8 x 8 cells). A screen of another size draws the
// same picture in proportion: line and edge widths at the width they map
// to, and dashes, hatches and stroke widths scaled by how much larger the
// screen is than the 640 x 480 one. Every such constant lives in this one
// record; the default screen fills it with the fixed values above, so that
// its pictures stay exactly as they are.
//
// Scales are 16.16 fixed point (1.0 = 65536), as the mapping's.
#pragma once

#include <cstdint>

namespace zant {

// A colour handed to the device. Values 0-15 are the 16 device colours,
// shown through the palette; a value with kTrueColourFlag set carries its own
// red, green and blue (8 bits each, red highest) and is only used on a
// true-colour screen.
using DeviceColour = std::int32_t;
inline constexpr DeviceColour kTrueColourFlag = 0x1000000;
constexpr DeviceColour trueColour(int red, int green, int blue) {
  return kTrueColourFlag | ((red & 255) << 16) | ((green & 255) << 8) | (blue & 255);
}
constexpr bool isTrueColour(DeviceColour colour) { return (colour & kTrueColourFlag) != 0; }

// How line ends and corners of wide lines are drawn (LINE CAP, LINE JOIN).
enum LineCap : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2, kCapTriangle = 3 };
enum LineJoin : int { kJoinMitre = 0, kJoinRound = 1, kJoinBevel = 2 };

// The 16-colour screen's two line widths: its normal and its thick line.
inline constexpr int kNormWidth = 1;
inline constexpr int kThickWidth = 3;

inline constexpr std::int32_t kScaleOne = 65536;

struct ScreenMetrics {
  // The thickness rule. False: a width that maps to 2 pixels or more is the
  // device's thick line (3 pixels), anything less the normal one (1 pixel).
  // True: the device draws the mapped width itself, at least 1 pixel.
  bool mappedWidths = false;
  // Whether colours reach the device as red, green and blue instead of one
  // of 16 shared device colours.
  bool trueColour = false;
  // Whether the picture is drawn by the CGM standard's and the WebCGM
  // recommendations' rules where the 640-wide screen's differ: a white
  // background when the file gives none, hatches and dashes in proportion
  // to the picture and the line, the registered line types, widths and
  // sizes kept finer than whole VDC units.
  bool modern = false;
  // On a modern screen: text in the stroked fonts instead of the outline
  // fonts the file names (--fonts stroke).
  bool strokedText = false;
  // Pixels of this screen per pixel of the 640 x 480 screen, 16.16: the
  // length of one bit of a dash pattern and the side of one cell of a hatch
  // or fill pattern.
  std::int32_t scale = kScaleOne;
  // The narrowest line in pixels (one pixel of the picture as written).
  std::int16_t minWidth = 1;
  // The normal and the thick (bold, thick bar) stroke widths in pixels.
  std::int16_t thinWidth = 1;
  std::int16_t thickWidth = 3;
  // The screen's height in rows: the fill's row table is sized for it.
  std::int32_t rows = 480;
};

// The record of the 640-wide 16-colour screen.
inline constexpr ScreenMetrics kProfileScreen{};

// The record of a modern screen of width x height pixels (each at least 1):
// mapped widths, and a scale that is the smaller of width / 640 and
// height / 480 (a picture fitted to the screen grows by that much), never
// below 1.
ScreenMetrics modernScreenMetrics(int width, int height, bool trueColour);

// The pixel widths of a line whose width maps to `mapped` pixels (the larger
// of the two axes): 1 or 3 by the 2-pixel rule on the default screen, the
// mapped width itself (at least 1) on a modern one.
std::int16_t lineThickness(const ScreenMetrics& screen, std::int32_t mapped);

// The dash pattern bit of pixel `k` of a segment whose pattern starts
// `phase` (16.16 pattern bits) in: bit floor(phase + k / scale) mod 16.
// On the default screen (scale 1, phase 0) it is bit k mod 16.
inline int dashBitAt(const ScreenMetrics& screen, std::int64_t phase, std::int64_t k) {
  const std::int64_t position = phase + (k * kScaleOne * kScaleOne) / screen.scale;
  return static_cast<int>((position >> 16) & 15);
}

}  // namespace zant
