// What cell arrays and tiles share: the colour of a cell as read, how it
// becomes a device colour, how a grid too large for the cell buffer is
// thinned, and where a point and the fill window lie on the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cgm/interpreter.h"
#include "cgm/primitives.h"
#include "render/cell_array.h"

namespace zant {

// One cell colour as read: an index, or three components.
struct CellValue {
  std::uint32_t index = 0;
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  friend bool operator==(const CellValue&, const CellValue&) = default;
};

// Cell colours become device colours as the line and fill colours do: an
// index through its entry's solid row (one colour per cell, so no dither),
// three values matched (and given a slot) for the colour mode; on a
// true-colour screen every colour as it is. The last
// colour is remembered, since neighbouring cells mostly share one, and the
// device colours of the colours met before are kept in a small table keyed
// by what a match depends on (the entry of an index, the six-bit colour of
// direct values): an entry holds while no slot was given out since it was
// made, the only change a match makes, so it gives what matching gives.
inline constexpr int kCellColourMemo = 4096;
struct CellColourMemo {
  std::uint32_t key = 0;
  std::int16_t slotsUsed = 0;  // the table's slotsUsed when it was made
  CellColour colour = kNoCellColour;
};
struct CellColours {
  ColourTable& table;
  ViewerConsole& device;
  ColourContext context;
  bool direct = false;
  CellValue last;
  CellColour lastColour = kNoCellColour;
  CellColourMemo memo[kCellColourMemo] = {};
};

CellColour deviceColourOfCell(CellColours& colours, const CellValue& value);

// The colour of a pattern's cell or an interpolated interior's stage, as a
// cell array's cells are matched: an index through its entry's solid row,
// three values matched (and given a slot) for the colour mode. On a
// true-colour screen the colour itself when trueColour is set (a ramp's),
// else a cell colour (a pattern's byte).
DeviceColour interiorColourOf(Interpreter& in, bool direct, std::uint32_t index, Rgb16 value,
                              bool trueColour);

// The colour precisions a cell list may have: 1, 2, 4, 8, 16, 24, 32.
bool validCellPrecision(int bits);

// The steps that make the kept cells fit the buffer: the axis with more kept
// cells is thinned first.
CellGrid keptGrid(int columns, int rows, std::size_t capacity);

// The fill window: the clip rectangle while clipping is on, else the screen.
ScreenRect fillWindowOf(const PictureState& picture, const DeviceMapping& mapping);

// A point of offset VDC in absolute screen pixels (the window's origin
// added), clamped to 16 bits.
DevicePoint onScreen(const DeviceMapping& mapping, VdcPoint point, const ScreenRect& window);

}  // namespace zant
