// The attribute elements: the setters that turn CGM values into what the
// drawing code reads (dash patterns, a thickness of 1 or 3 pixels, a marker
// type from 1 to 14, a hatch row from 0 to 26), the remapping of marker
// types and hatch indices for Lotus Freelance and Harvard Graphics files,
// and the reset of every attribute at each picture body and redraw.
//
// Setters never fail: out-of-range values are folded into range.
#pragma once

#include <cstdint>

#include "cgm/interpreter.h"

namespace zant {

// 0 and 1 are stored; any other value stores 0.
void setTransparency(PictureState& picture, std::int16_t value);
void setEdgeVisibility(PictureState& picture, std::int16_t value);
// LINE TYPE and EDGE TYPE.
void setLineType(LineStyle& style, std::int16_t type);
// LINE WIDTH and EDGE WIDTH, a width in VDC units, by the screen's
// thickness rule: on the 640-wide screen thickness 3 when it maps to 2
// pixels or more along either axis, else 1; on a modern screen the larger
// mapped width itself. Also takes the screen's dash scale.
void setLineWidth(LineStyle& style, const DeviceMapping& mapping, std::int16_t width);
// The same for a width already in device pixels (16.16), by the screen's
// thickness rule.
void setLineWidthPixels(LineStyle& style, const DeviceMapping& mapping, std::int64_t pixels);
// LINE CAP and EDGE CAP (the line cap indicator: 2 butt, 3 round, 4
// projecting square, 5 triangle; anything else butt), LINE JOIN and EDGE
// JOIN (2 mitre, 3 round, 4 bevel; anything else mitre). Only the wide lines
// of a modern screen show them.
void setLineCap(LineStyle& style, std::int16_t indicator);
void setLineJoin(LineStyle& style, std::int16_t indicator);
void setMarkerType(MarkerStyle& marker, std::int16_t type);
void setMarkerSize(MarkerStyle& marker, std::int16_t size);
// A size in 1/256 VDC units (a modern screen's finer sizes).
void setFineMarkerSize(MarkerStyle& marker, std::int64_t fineSize);
void setInteriorStyle(FillStyle& fill, std::int16_t style);
// INTERIOR STYLE: the style the fill draws, and the value as given (the
// file's patterns and interpolated interiors follow it).
void interiorStyleElement(PictureState& picture, std::int16_t value);
void setHatchIndex(FillStyle& fill, std::int16_t index);

// The value a Lotus Freelance or Harvard Graphics file means by a MARKER
// TYPE or HATCH INDEX (Lotus first when both are on); other values pass.
std::int16_t remapMarkerType(const ViewerSettings& settings, std::int16_t type);
std::int16_t remapHatchIndex(const ViewerSettings& settings, std::int16_t index);

// Clears the screen, applies the clip rectangle of the extent and sets every
// attribute to its default for the extent's size; then the default colours.
void resetAttributes(Interpreter& in);
// The same without clearing the screen: a picture read past, not drawn.
void resetAttributeValues(Interpreter& in);

// The colour attributes, and the sizes whose mode says how they are given.
enum class ColourAttribute : std::uint8_t { kLine, kMarker, kText, kEdge, kFill, kAuxiliary };
enum class SizeAttribute : std::uint8_t { kLineWidth, kMarkerSize, kEdgeWidth };

// LINE, MARKER, TEXT, EDGE, FILL and AUXILIARY COLOUR from the current
// element, an index or a direct colour by the colour selection mode in
// force; nothing when the element holds too few bytes. The colour is also
// kept as the one last given in that mode.
void colourAttributeElement(Interpreter& in, ColourAttribute which);
// LINE WIDTH, MARKER SIZE and EDGE WIDTH from the current element, by the
// width mode in force (a real factor of the nominal size in a
// scaled mode, a VDC value in the absolute one); kept as the size last
// given in that mode.
void sizeAttributeElement(Interpreter& in, SizeAttribute which);

// COLOUR SELECTION MODE and the three width modes (scaled or absolute): the mode
// is stored as read and rules the elements after it. In a picture body the
// attributes it governs then are those last given in the new mode (their
// defaults when none was): the colours, or the line width, marker size or
// edge width. A picture that began in direct colour and turns to indexed
// colour gets index 1's contrasting colour then.
void colourSelectionModeElement(Interpreter& in, std::int16_t mode);
void sizeSpecificationModeElement(Interpreter& in, SizeAttribute which, std::int16_t mode);

}  // namespace zant
