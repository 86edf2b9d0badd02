// The user's settings: built-in defaults, then the configuration file, then
// the command-line options, then the keys pressed at the end of pictures.
// Every layer acts on the value the previous one left; nothing resets them
// between files.
//
// A leaf of its own: the mapping, the colours, the fonts, the interpreter and
// the driver all read it, and it reads none of them.
#pragma once

#include <cstdint>
#include <vector>

namespace zant {

// One entry of the configured font list.
struct FontMapEntry {
  std::int16_t font = 2;            // 0 TRIP, 1 TSCR, 2 SIMP
  std::int16_t thickness = 0;       // 3 bold, 1 normal, 0 in the built-in entries
  std::int16_t widthPercent = 100;  // 50 to 200
  std::int16_t spacingOffset = 10;  // hundredths of the character height, -100 to 100
};

inline constexpr FontMapEntry kBuiltInFontEntry{2, 0, 100, 10};

// Bits of ViewerSettings::background.
inline constexpr std::int16_t kBackgroundWhite = 1;
inline constexpr std::int16_t kBackgroundForced = 2;

struct ViewerSettings {
  std::int16_t infoMode = 0;
  // flag (--info): the listing goes on with the number of pictures and
  // their names.
  std::int16_t infoPictures = 0;
  std::int16_t charSet = 0;  // 0 IBM, 1 GEM, 2 ISO 8859-1
  std::int16_t egaColor = 0;
  std::int16_t egaDither = 0;
  std::int16_t monochrome = 0;
  std::int16_t colorDiscrimination = 1;
  std::int16_t background = 0;  // kBackgroundWhite, kBackgroundForced
  // With kBackgroundForced: the colour the background is forced to
  // (0xRRGGBB, as a BACKGROUND COLOUR of it would be), or -1 for the white
  // or black that kBackgroundWhite says.
  std::int32_t forcedBackgroundRgb = -1;
  // flag: the configuration file chose the default background (BGCOLOR),
  // which a modern screen then keeps instead of its own white one.
  std::int16_t backgroundConfigured = 0;
  std::int16_t flCompat = 0;
  std::int16_t hgCompat = 0;
  std::int16_t transparencyOverride = 0;
  std::int16_t fullVdcExtent = 0;
  std::int16_t setPictureExtent = 0;
  std::int16_t hgExtent[4] = {0, 0, 32767, 32767};
  std::int16_t pictureExtent[4] = {0, 0, 32767, 32767};
  std::int16_t noBeep = 0;
  // flag (MODERN in the configuration): the window opens in the modern mode
  // (true colour at its own size, the viewer of today's keys), as --modern.
  std::int16_t modernViewer = 0;
  std::int16_t defaultFontIndex = 1;
  // fontMapCount + 1 entries; entry 0 is always the built-in entry.
  std::vector<FontMapEntry> fontMap;
  std::int16_t fontMapCount = 0;
  std::int16_t egaAdapter = 0;
};

// The map used when the configuration has no FONTLIST: the built-in entry
// twice, count 1.
void buildBuiltInFontMap(ViewerSettings& settings);

// 1 for 0 and 0 for anything else.
constexpr std::int16_t toggled(std::int16_t flag) { return flag != 0 ? 0 : 1; }

// Switches one producer's compatibility (Harvard Graphics or Lotus
// Freelance): switched on, it switches the other off and the transparency
// override on; switched off, it switches the override off.
void toggleCompatibility(std::int16_t& flag, std::int16_t& other,
                         std::int16_t& transparencyOverride);

}  // namespace zant
