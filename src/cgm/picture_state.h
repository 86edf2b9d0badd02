// The records the interpreter keeps for one metafile and one picture:
// MetafileState (colour encodings, colour value extent, character set list)
// and PictureState (width modes, background, clipping, and every attribute
// the primitives and the text read).
#pragma once

#include <climits>
#include <cstdint>

#include "render/area_style.h"
#include "render/colour_table.h"
#include "render/line_style.h"
#include "render/mapping.h"
#include "text/character_sets.h"
#include "text/text_attributes.h"

namespace zant {

// Colour selection modes. Only 1 is direct: every other value is read and
// treated as indexed, in every place that looks at the mode.
inline constexpr std::int16_t kColourIndexed = 0;
inline constexpr std::int16_t kColourDirect = 1;

// The elements of METAFILE DEFAULTS REPLACEMENT are kept up to this many
// bytes; a longer one keeps its first elements.
inline constexpr std::size_t kDefaultsReplacementMax = 8192;

struct MetafileState {
  std::int16_t colourSelectionMode = kColourIndexed;  // reset only at BEGIN METAFILE
  std::int16_t colourIndexPrecision = 8;  // 8: one byte; otherwise 16 bits
  std::int16_t colourPrecision = 8;       // 8: one byte a component; otherwise 16 bits
  std::int16_t maximumColourIndex = 63;
  ColourValueExtent colourValueExtent;
  std::int16_t characterSetCount = 0;  // 0 when a file starts; BEGIN METAFILE leaves it
  CharacterSetEntry characterSets[kCharacterSetSlots];
  // METAFILE DEFAULTS REPLACEMENT: the elements of every one in the
  // metafile descriptor, one after another, as the file holds them.
  std::int32_t defaultsLength = 0;
  std::uint8_t defaults[kDefaultsReplacementMax] = {};
};

inline bool directColour(const MetafileState& metafile) {
  return metafile.colourSelectionMode == kColourDirect;
}

// The size a LINE WIDTH, MARKER SIZE or EDGE WIDTH element gave last in
// each of the two ways of giving it, in VDC units: a width mode
// changed in the body brings back the size last given in its mode.
// A scaled size given as a VDC value (an element too short for a factor).
inline constexpr std::int32_t kNoFactor = INT32_MIN;

struct SizesByMode {
  std::int16_t absolute = 0;  // mode 0
  std::int16_t scaled = 0;    // any other mode: a factor of the nominal size
  // The factor the scaled size was given as (16.16), and whether an
  // absolute size was given at all: a modern screen draws from them, finer
  // than whole VDC units.
  std::int32_t factor = 65536;
  bool absoluteGiven = false;
  std::int16_t& of(std::int16_t mode) { return mode == 0 ? absolute : scaled; }
};

// The direct colours last given to each colour attribute (the colour table
// keeps the indices): a COLOUR SELECTION MODE in the body brings back those
// of its mode.
struct DirectColours {
  Rgb16 line;
  Rgb16 marker;
  Rgb16 text;
  Rgb16 edge;
  Rgb16 fill;
  Rgb16 auxiliary;
};

struct PictureState {
  // Descriptor and control part.
  std::int16_t lineWidthMode = 1;  // 0 absolute, otherwise scaled
  std::int16_t markerSizeMode = 1;
  std::int16_t edgeWidthMode = 1;
  Rgb16 backgroundColour;      // metafile units
  Rgb16 defaultDrawingColour;  // the colour that contrasts with the background
  std::int16_t clipIndicator = 1;
  ScreenRect clipRectangle;

  // Attribute part, reset at every picture body and redraw.
  std::int16_t transparency = 1;  // 1 transparent, 0 opaque
  LineStyle line;
  EdgeStyle edge;
  MarkerStyle marker;
  FillStyle fill;
  std::int16_t interiorStyle = 0;  // INTERIOR STYLE as given (fill keeps the style it draws)
  std::int16_t nominalLineWidth = 0;
  std::int16_t nominalEdgeWidth = 0;
  std::int16_t nominalMarkerSize = 0;
  TextAttributes text;
  SizesByMode lineWidths;
  SizesByMode markerSizes;
  SizesByMode edgeWidths;
  DirectColours directColours;
};

}  // namespace zant
