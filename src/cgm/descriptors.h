// The metafile descriptor, picture descriptor and control elements: their
// defaults at BEGIN METAFILE and BEGIN PICTURE, the two readers through
// which every colour parameter is read, the character set list, the
// background colour and the clip rectangle with its indicator.
#pragma once

#include <cstdint>

#include "cgm/interpreter.h"

namespace zant {

// BEGIN METAFILE: colour encodings, colour value extent, maximum colour
// index, colour selection mode; the character set list stays.
void resetMetafileDefaults(Interpreter& in);
// FONT LIST: the names, kept for the outline text.
void fontListElement(Interpreter& in);
// BEGIN PICTURE: the default VDC extent, scaled width modes, and the
// background and default drawing colour from the white-background setting.
void resetPictureDefaults(Interpreter& in);

// One colour index: a byte at colour index precision 8, else 16 bits.
// False, reading nothing and leaving *index alone, when the element holds
// too few bytes.
bool readColourIndex(ElementReader& reader, const MetafileState& metafile, std::int16_t* index);
// Three components: a byte each at colour precision 8, else 16 bits each
// (unsigned). False, reading nothing, when the element holds too few bytes.
bool readDirectColour(ElementReader& reader, const MetafileState& metafile, Rgb16* colour);

// CHARACTER SET LIST: up to 8 entries of the current element, their
// designations cut to 15 characters.
void setCharacterSetList(ElementReader& reader, MetafileState& metafile);
// BACKGROUND COLOUR, from the current element; ignored when the background
// is forced by the user. Also chooses the default drawing colour.
void setBackgroundColour(Interpreter& in);
// CLIP RECTANGLE with two corners in offset VDC.
void setClipRectangle(Interpreter& in, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                      std::int16_t y2);
// CLIP INDICATOR: 1 clips to the clip rectangle, anything else clips to the
// screen.
void setClipIndicator(Interpreter& in, std::int16_t value);

// The default drawing colour for a background: the extent's minimum when
// the background is bright (3r + 6g + b of its 6-bit form above 310), else
// its maximum.
Rgb16 contrastingColour(const ColourContext& context, Rgb16 background);

}  // namespace zant
