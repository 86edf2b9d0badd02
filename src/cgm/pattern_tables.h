// PATTERN TABLE, PATTERN INDEX, PATTERN SIZE and FILL REFERENCE POINT: the
// patterns a file defines for its PATTERN interiors, their size and where
// they are anchored. A PATTERN interior whose index has no entry in the
// table fills solid.
#pragma once

#include <cstdint>

#include "render/area_fill.h"
#include "render/mapping.h"
#include "surface/paint.h"

namespace zant {

struct Interpreter;
struct ElementReader;

inline constexpr int kPatternSlots = 64;
inline constexpr int kPatternCellsMax = 1024;  // larger patterns keep every k-th cell

struct PatternEntry {
  std::int16_t index = 0;
  std::int16_t columns = 0;
  std::int16_t rows = 0;
  std::uint8_t cells[kPatternCellsMax] = {};  // device colours, row-major
};

struct PatternState {
  std::int16_t count = 0;
  PatternEntry entries[kPatternSlots];
  std::int16_t index = 1;  // PATTERN INDEX
  // FILL REFERENCE POINT (offset VDC) and PATTERN SIZE (VDC vectors).
  std::int16_t referenceX = 0;
  std::int16_t referenceY = 0;
  std::int16_t heightX = 0;
  std::int16_t heightY = 0;
  std::int16_t widthX = 0;
  std::int16_t widthY = 0;
  PatternFill fill;  // the current pattern on the screen, made for each shape
};

// At every picture body and redraw: no table, index 1, the reference point
// at the extent's first corner and the size a twentieth of its larger side.
void resetPatterns(PatternState& patterns, const VdcRect& extent);

// Elements, each with the reader on its parameters.
void patternTableElement(Interpreter& in);
void patternSizeElement(ElementReader& reader, PatternState& patterns);
void fillReferencePointElement(Interpreter& in);

// The fill reference point in absolute screen pixels, for a shape filled
// in `window`: patterns and interpolated interiors start there.
void fillReferenceOnScreen(const PatternState& patterns, const DeviceMapping& mapping,
                           const ScreenRect& window, std::int32_t* x, std::int32_t* y);

// The pattern of PATTERN INDEX on the screen for the shape about to be
// filled; nothing when the table has no entry for it.
void applyPattern(PatternState& patterns, const DeviceMapping& mapping, FillContext& fill);

}  // namespace zant
