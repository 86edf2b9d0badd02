// The text attributes of a picture, as the text elements and the stroked
// drawing read them.
#pragma once

#include <cstdint>

#include "render/fixed_point.h"
#include "settings/viewer_settings.h"

namespace zant {

struct TextAttributes {
  // The font map entry chosen by TEXT FONT INDEX: currentFont,
  // currentThickness, currentWidthPercent, currentSpacingOffset.
  FontMapEntry font;
  // The TEXT FONT INDEX itself: outline text takes the FONT LIST name it
  // gives.
  std::int16_t fontIndex = 1;
  std::int16_t characterHeight = 0;  // VDC units
  std::int16_t characterUpX = 0;
  std::int16_t characterUpY = 0;
  std::int16_t characterBaseX = 0;
  std::int16_t characterBaseY = 0;
  std::int16_t horizontalAlignment = 0;  // 0 normal
  std::int16_t verticalAlignment = 0;
  Fixed16 continuousHorizontalAlignment = 0;
  Fixed16 continuousVerticalAlignment = 0;
  Fixed16 characterExpansion = kFixedOne;
  Fixed16 characterSpacing = 0;
  std::int16_t textPath = 0;            // 0 right, 1 left, 2 up, 3 down
  // RESTRICTED TEXT TYPE: 0 none given (the text only shrinks to its box),
  // 1 basic, 2 boxed-cap, 3 boxed-all, 4 isotropic-cap, 5 isotropic-all,
  // 6 justified.
  std::int16_t restrictedTextType = 0;
  // GENERALIZED TEXT PATH MODE: 0 off, 1 non-tangential, 2 axis-tangential
  // (text/compound_text_path.h).
  std::int16_t generalizedTextPathMode = 0;
};

// CHARACTER ORIENTATION from four components in any one unit (the file's
// VDC, however wide): only the directions of the up and base vectors and
// the ratio of their lengths shape the text, so both are kept scaled
// together until their largest component lies between 2^13 and 2^14. Small
// vectors (up 1, 1 and base 1, 0) then keep the angles and the length ratio
// they describe, and no length passes 16 bits. All four 0 stay 0.
void setCharacterOrientation(TextAttributes& attributes, std::int64_t upX, std::int64_t upY,
                             std::int64_t baseX, std::int64_t baseY);
// Whether the orientation's 16-bit vectors are exact enough to be used as
// they are: each vector's largest component at least 256 (so its length is
// good to half a per cent) and no component past 23170 (so no length passes
// 16 bits). The 640-wide screen draws such text as it always has.
bool orientationAsGiven(const TextAttributes& attributes);

enum TextPath : std::int16_t { kPathRight = 0, kPathLeft = 1, kPathUp = 2, kPathDown = 3 };
enum RestrictedTextType : std::int16_t {
  kRestrictedNone = 0, kRestrictedBasic = 1, kBoxedCap = 2, kBoxedAll = 3,
  kIsotropicCap = 4, kIsotropicAll = 5, kJustified = 6,
};

}  // namespace zant
