// The colour table: turns the metafile's colours (indices or red, green and
// blue values) into the 16 device colours, and programs the palette so that
// each device colour shows what the metafile asks for.
//
// Three colour modes, chosen by the settings' egaColor and egaDither:
//   VGA (egaColor 0)            each distinct colour gets a device colour of
//                               its own (up to 16), programmed exactly
//                               through the VGA colour registers 64-79;
//   EGA palette (egaColor 1)    the same with the nearest of the 64 EGA
//                               colours, through the palette registers;
//   EGA dither (both 1)         the palette keeps the 16 standard colours;
//                               solid colours take the nearest standard
//                               colour, fill colours may be a dither of two.
// Monochrome turns every colour into a grey first; colorDiscrimination sets
// how close a colour must be to an allocated one to share it.
//
// Colours in the metafile's units are Rgb16 values measured against the
// colour value extent; inside this module colours are 6-bit triples.
//
// Not handled here: reading colours from the metafile (the interpreter does
// that and passes a ColourParameter), and drawing (the primitives read the
// current device colours and the fill row).
#pragma once

#include <cstdint>

#include "platform/viewer_console.h"
#include "settings/viewer_settings.h"

namespace zant {

// A colour in the metafile's own units: three unsigned 16-bit components.
struct Rgb16 {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
  friend bool operator==(const Rgb16&, const Rgb16&) = default;
};

// A colour inside the colour table: red, green, blue from 0 to 63.
struct SixBit {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  friend bool operator==(const SixBit&, const SixBit&) = default;
};

// The colour value extent of the metafile: the colours that mean black and
// full intensity.
struct ColourValueExtent {
  Rgb16 minimum{0, 0, 0};
  Rgb16 maximum{255, 255, 255};
};

// A colour parameter as the interpreter read it: an index in indexed colour
// selection mode, three values in direct mode.
struct ColourParameter {
  bool direct = false;
  std::int16_t index = 0;
  Rgb16 value;

  static ColourParameter ofIndex(std::int16_t index) { return {false, index, {}}; }
  static ColourParameter ofValue(Rgb16 value) { return {true, 0, value}; }
};

// One row of the colour-row table.
struct ColourRow {
  std::int16_t fore = 0;   // standard colour number, or device colour (rows 0-15 after allocation)
  std::int16_t back = 0;   // the second colour of a dither; equal to fore in rows 0-15
  std::int16_t level = 5;  // 5 solid fore; 2, 3, 4: fore over back at 25, 50, 75 per cent
  std::int16_t red = 0;    // the 6-bit colour the row shows
  std::int16_t green = 0;
  std::int16_t blue = 0;
};

// What one colour index stands for: a row for lines and the like, and a row
// for fills (a dither row in EGA dither mode).
struct ColourEntry {
  std::int16_t solidRow = 0;
  std::int16_t fillRow = 0;
};

inline constexpr int kColourRows = 115;      // 16 device slots and 99 dither rows
// On a true-colour screen, the byte-sized colours of cells, patterns and
// ramps beyond the 16 device colours: 16 to 254, each a colour of its own.
inline constexpr int kFirstCellColour = 16;
inline constexpr int kCellColours = 239;
inline constexpr int kColourEntries = 512;   // colour indices the table can hold
inline constexpr int kDeviceColours = 16;

// How matchColour chooses a row.
enum class MatchKind {
  kNewSlot,          // always allocate a slot while one is free (VGA)
  kVgaSlot,          // share a close slot, else allocate one (VGA registers)
  kEgaSlot,          // the same with the nearest EGA colour (palette registers)
  kNearestStandard,  // the nearest of rows 0-15; allocates nothing
  kNearestDither,    // the nearest of rows 0-114; allocates nothing
};

// The mode argument of applyColourTable.
enum ColourTableMode : std::int16_t {
  kModeEgaPalette = 0,
  kModeEgaDither = 1,
  kModeVga = 2,
};

struct ColourTable {
  ColourRow colourRows[kColourRows];  // rows 16-114 are the fixed dither rows
  std::int16_t slotsUsed = -1;        // highest slot allocated in this picture; -1 none
  std::int16_t deviceOf[kDeviceColours];  // device colour showing each standard colour (EGA dither)
  std::uint8_t paletteBytes[17];      // the 16 palette registers and the border, as sent
  ColourEntry entries[kColourEntries];
  // Entries in use: 64 from BEGIN METAFILE until the first picture body,
  // then the maximum colour index + 1 (at most 512) in indexed mode.
  std::int16_t colourTableSize = 64;
  // The entries of indexed colour have been set up in this picture (at its
  // body in indexed mode, or when the body turns to indexed colour), and
  // what the set-up needs of the palette: the row the background took, and
  // in EGA dither mode the device colour it took over (0 for none).
  bool indexedEntriesSet = false;
  std::int16_t backgroundRow = 0;
  std::int16_t backgroundShownBy = 0;

  // The current colours: device colours 0-15 for the drawing code, and the
  // fill colour as a row of colourRows.
  DeviceColour lineColour = 1;
  DeviceColour markerColour = 1;
  DeviceColour textColour = 1;
  DeviceColour edgeColour = 1;
  DeviceColour auxColour = 0;
  std::int16_t fillRow = 1;
  // The last index given to each setter in indexed mode.
  std::int16_t lineIndex = 1;
  std::int16_t markerIndex = 1;
  std::int16_t textIndex = 1;
  std::int16_t edgeIndex = 1;
  std::int16_t auxIndex = 0;
  std::int16_t fillIndex = 1;

  // True colour (the device's screen takes red, green and blue): the
  // current colours above carry their own colour, the fill colour is
  // fillColour, and each index has its colour in indexColours. Decided at
  // every palette set-up.
  bool trueColour = false;
  // A modern screen: an index past the colour table (or below 0) is drawn
  // in index 1, the default foreground, instead of the entry it wraps to.
  // Decided at every palette set-up.
  bool modern = false;
  DeviceColour fillColour = kTrueColourFlag | 0xFFFFFF;
  DeviceColour indexColours[kColourEntries] = {};
  // The cell colours given out in this picture (kFirstCellColour on).
  DeviceColour cellColours[kCellColours] = {};
  std::int16_t cellColoursUsed = 0;

  ColourTable();  // the fixed dither rows, the default rows, deviceOf
};

// What every colour operation reads besides the table: the user's settings
// (egaColor, egaDither, monochrome, colorDiscrimination, hgCompat) and the
// metafile's colour value extent.
struct ColourContext {
  const ViewerSettings& settings;
  const ColourValueExtent& extent;
};

// A colour in metafile units as the true colour it is: 8 bits a component
// (grey when monochrome is on).
DeviceColour toTrueColour(const ColourContext& context, Rgb16 colour);
// The byte a cell, pattern or ramp colour takes on a true-colour screen: a
// cell colour (kFirstCellColour on) defined on the device for it, shared
// with the same colour given out before; when all are taken, the nearest.
std::uint8_t cellColourOf(ColourTable& table, ViewerConsole& device, DeviceColour colour);
// The true colour of an index: its entry's colour.
DeviceColour indexTrueColour(const ColourTable& table, std::int16_t index);

// The standard colours (red, green, blue, 6 bits) by standard colour number,
// and their EGA codes.
extern const SixBit kStandardColours[16];
extern const std::uint8_t kStandardEgaCodes[16];
// The EGA code each device colour starts with in the EGA modes: 0, 63, 2, 3,
// 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 1.
extern const std::uint8_t kEgaCodes[16];

// A colour in metafile units as 6 bits per component (grey when monochrome
// is on). A component whose extent has no width (minimum equal to maximum)
// gives 0.
SixBit toSixBit(const ColourContext& context, Rgb16 colour);
// Moves each component to the nearest EGA level (0, 21, 42, 63) in place and
// returns the EGA code of the result.
std::int16_t quantiseEga(SixBit& colour);
// The row for a colour; may allocate a slot and program the palette.
std::int16_t matchColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                         MatchKind kind, Rgb16 colour);

// At every picture body: slots, rows 0-15, deviceOf, the palette and (in
// indexed mode) every entry start afresh. direct: the colour selection mode
// is direct. Returns 0, -1 when the device does not have 16 colours, -2 when
// the background did not get slot 0.
int setUpPalette(ColourTable& table, ViewerConsole& device, const ColourContext& context, bool direct,
                 std::int16_t maximumColourIndex, Rgb16 backgroundColour);

// The entries of indexed colour as a picture starts them: the colour table
// size from the maximum colour index, each index on its default row, 0 the
// background and 1 the colour that contrasts with it (a slot of its own on
// the VGA and EGA palette screens). setUpPalette does it for an indexed
// picture; a picture that turns to indexed colour in its body does it
// then. Once a picture.
void setUpIndexedEntries(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                         std::int16_t maximumColourIndex, Rgb16 backgroundColour);

// An entry's solidRow (which 0) or fillRow (which 1); the index is taken by
// its absolute value modulo the colour table size (entry 0 when the size is
// 0), on a modern screen as index 1 when it lies outside the table.
std::int16_t entryRow(const ColourTable& table, int which, std::int16_t index);

// The six setters. Each takes an index (indexed mode) or three values
// (direct mode) and sets its current colour.
void setLineColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour);
void setMarkerColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                     const ColourParameter& colour);
void setTextColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour);
void setEdgeColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour);
void setAuxiliaryColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                        const ColourParameter& colour);
// interiorStyle: the picture's interior style (1 solid) when the colour is
// set; it decides between the dither row and the solid row in EGA dither
// mode.
void setFillColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour, std::int16_t interiorStyle);

// The mode applyColourTable takes for the settings.
ColourTableMode colourTableMode(const ViewerSettings& settings);

// COLOUR TABLE: count colours (three 16-bit components each, in metafile
// units) for the entries from start on. Ignored in direct mode. Refused
// (returns 1, nothing changes) when start is negative or the colours run
// past the colour table size; otherwise the entries are set, the current
// colours are set again from their remembered indices and 0 is returned.
int applyColourTable(ColourTable& table, ViewerConsole& device, const ColourContext& context, bool direct,
                     ColourTableMode mode, std::int16_t start, int count,
                     const std::uint16_t* colours, std::int16_t interiorStyle);

// The contrast test of the palette set-up and of the default drawing
// colour: 3 red + 6 green + blue of the 6-bit colour.
constexpr int brightness(SixBit colour) { return 3 * colour.red + 6 * colour.green + colour.blue; }

}  // namespace zant
