// The stroked drawing of a completed text: all its runs laid out as one
// line along the base vector, every character drawn as the strokes of its
// glyph, placed in VDC (character height, expansion, spacing, orientation
// with skewed and mirrored up vectors, alignment, the box of RESTRICTED
// TEXT) and then mapped to the screen like every other point.
//
// Stroke positions are computed wide, so that a text running far past the
// screen stays off it; strokes are cut to the device's 16-bit range and the
// device clips them to its viewport. TEXT PATH left, up and down lay the
// characters out along their path; text along the base vector (path right)
// keeps the layout above. TEXT PRECISION is not used.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fonts/outline_fonts.h"
#include "render/angles.h"
#include "render/mapping.h"
#include "surface/surface.h"
#include "text/stroked_font.h"
#include "text/text_attributes.h"
#include "text/text_elements.h"

namespace zant {

// The font of a run's font number: below 0 counts as 0, then modulo the
// number of registered fonts; nullptr when none is registered.
const StrokedFont* fontOf(const StrokedFontTable& fonts, std::int16_t font);

// The frame of the text: u along the base vector, v along the up vector.
struct TextFrame {
  Angle baseAngle = 0;
  Angle upAngle = 0;
  std::int16_t baseLength = 0;
  std::int16_t upLength = 0;
  Fraction skewCosine = 0;
  Fraction skewSine = 0;
};
// The frame of the character orientation. The 640-wide screen takes the
// vectors as they are where they are exact enough (orientationAsGiven);
// otherwise, and always with `exact` (the modern screen), they are scaled
// together first so that small vectors keep their length ratio.
TextFrame textFrame(const TextAttributes& attributes, bool exact = false);
// A frame point (u, v) as a VDC vector.
Vector16 frameToVdc(const TextFrame& frame, std::int32_t u, std::int32_t v);

// The width of a laid-out run in VDC (its scale, xScale and spacingVdc set).
std::int32_t measureRun(const StrokedFont& font, const TextRun& run);
// The same for a run of bytes or of code points, with the fonts' code point
// glyphs and placeholder boxes.
std::int32_t measureRun(const StrokedFontTable& fonts, const TextRun& run);

// Lays out and draws the pending runs (at least one) at the pending
// position, which it moves by the alignment offset. Nothing is drawn when
// the up vector has no length (it would leave the layout without a
// divisor) or when no font is registered.
//
// With a GENERALIZED TEXT PATH MODE other than off the text follows
// `path` instead (x, y pairs of 24.8 offset VDC, two points or more):
// each character stands with its middle on the path at its distance along
// the line, upright in the character orientation (non-tangential) or
// turned with its base along the path there (axis-tangential); the text
// begins at the path's start, or is centred on it or ends at its end as
// the horizontal alignment says, past the ends along the end segments;
// the vertical alignment says which line lies on the path. The text
// position, the text path and a restricted box are not used.
//
// With `outline`, on a modern screen, each run is drawn in the outline face
// its TEXT FONT INDEX names in the metafile's FONT LIST (Helvetica where
// the list has no such name): the same layout, with the face's cap height,
// ascender, descender and advances instead of a stroked font's, and the
// file's character expansion and spacing without the font map's; its
// glyphs go to Surface::drawOutlineText. Bytes are ISO 8859-1 characters
// there (a Symbol or Dingbats face takes the bytes of its encoding).
struct OutlineTextFonts {
  OutlineFonts& fonts;
  std::span<const std::string> fontList;  // the metafile's FONT LIST
};
void drawText(Surface& surface, const DeviceMapping& mapping, const StrokedFontTable& fonts,
              PendingText& pending, const TextAttributes& attributes,
              std::span<const std::int32_t> path = {}, OutlineTextFonts* outline = nullptr);

}  // namespace zant
