#include "driver/screen_options.h"

#include <algorithm>
#include <cstdint>

#include "driver/whole_number.h"
#include "platform/png_writer.h"
#include "settings/viewer_settings.h"

namespace zant {
namespace {

// The paper sizes --size takes, in tenths of a millimetre, lying on the
// long side, and the resolution they are drawn at without --dpi.
struct Paper {
  const char* name;
  int width;
  int height;
};
constexpr Paper kPapers[] = {{"a3", 4200, 2970}, {"a4", 2970, 2100}, {"a5", 2100, 1480},
                             {"letter", 2794, 2159}, {"legal", 3556, 2159}};
constexpr int kPaperDpi = 300;

int paperOf(std::string_view text) {
  for (int k = 0; k < static_cast<int>(std::size(kPapers)); ++k) {
    const std::string_view name = kPapers[k].name;
    if (text.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = (text[i] | 0x20) == name[i];
    }
    if (same) return k;
  }
  return -1;
}

// The names --background knows: the 16 colours of HTML with their CSS
// values, and the few other names everyone expects.
struct NamedColour {
  const char* name;
  std::int32_t rgb;
};
constexpr NamedColour kColourNames[] = {
    {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"grey", 0x808080},
    {"white", 0xFFFFFF},  {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080},
    {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF}, {"green", 0x008000}, {"lime", 0x00FF00},
    {"olive", 0x808000},  {"yellow", 0xFFFF00}, {"navy", 0x000080},   {"blue", 0x0000FF},
    {"teal", 0x008080},   {"aqua", 0x00FFFF},   {"cyan", 0x00FFFF},   {"orange", 0xFFA500},
};

bool sameLetters(std::string_view text, std::string_view name) {
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[i]) return false;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* const kColourForms = "#rrggbb, #rgb or a name such as red, navy or grey";

// One side, 1 to kModernSideMax.
bool parseSide(std::string_view digits, int* value) {
  if (digits.empty() || digits.size() > 5) return false;
  int v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kModernSideMax) return false;
  *value = v;
  return true;
}

// WxH, each side 1 to kModernSideMax.
bool parseSize(std::string_view text, int* width, int* height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  return parseSide(text.substr(0, x), width) && parseSide(text.substr(x + 1), height);
}

}  // namespace

bool parseColour(std::string_view text, std::int32_t* rgb) {
  if (!text.empty() && text[0] == '#') {
    const std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6) return false;
    std::int32_t value = 0;
    for (const char c : digits) {
      const int digit = hexDigit(c);
      if (digit < 0) return false;
      // #rgb is #rrggbb with each digit twice.
      value = digits.size() == 3 ? value << 8 | digit << 4 | digit : value << 4 | digit;
    }
    *rgb = value;
    return true;
  }
  for (const NamedColour& colour : kColourNames) {
    if (sameLetters(text, colour.name)) {
      *rgb = colour.rgb;
      return true;
    }
  }
  return false;
}

ScreenOption screenOptionNamed(std::string_view name) {
  if (name == "--adapter") return ScreenOption::kAdapter;
  if (name == "--size") return ScreenOption::kSize;
  if (name == "--dpi") return ScreenOption::kDpi;
  if (name == "--colour" || name == "--color") return ScreenOption::kColour;
  if (name == "--smooth") return ScreenOption::kSmooth;
  if (name == "--background") return ScreenOption::kBackground;
  if (name == "--fonts") return ScreenOption::kFonts;
  return ScreenOption::kNone;
}

bool applyScreenOption(ScreenOptions& options, std::string_view name, const std::string& value,
                       const ScreenOptionRules& rules, std::string* error) {
  switch (screenOptionNamed(name)) {
    case ScreenOption::kNone:
      *error = "unknown option " + std::string(name);
      return false;
    case ScreenOption::kAdapter:
      if (!parseAdapterName(value, &options.adapter)) {
        *error = "unknown adapter \"" + value + "\" (vga, ega, vga-mono or none)";
        return false;
      }
      return true;
    case ScreenOption::kSize: {
      options.paper = paperOf(value);
      options.fit = ScreenFit::kLetterbox;
      if (options.paper >= 0) return true;
      int side = 0;
      const std::string_view text = value;
      if (parseSize(text, &options.modern.width, &options.modern.height)) return true;
      if (parseSide(text, &side)) {
        // The height is each picture's; 4:3 until the first says its own.
        options.fit = ScreenFit::kWidth;
        options.modern.width = side;
        options.modern.height = std::max(1, side * 3 / 4);
        return true;
      }
      if (!text.empty() && (text[0] == 'x' || text[0] == 'X') && parseSide(text.substr(1), &side)) {
        options.fit = ScreenFit::kHeight;
        options.modern.height = side;
        options.modern.width = std::min(kModernSideMax, side * 4 / 3);
        return true;
      }
      *error = "--size must be WIDTHxHEIGHT, WIDTH or xHEIGHT, each from 1 to " +
               std::to_string(kModernSideMax) + ", or a paper size: a3, a4, a5, letter or legal";
      return false;
    }
    case ScreenOption::kDpi: {
      int dpi = 0;
      if (!parseWholeNumber(value, kPngMaxDpi, 5, &dpi)) {
        *error = "--dpi must be a whole number from 1 to " + std::to_string(kPngMaxDpi);
        return false;
      }
      options.dpi = dpi;
      return true;
    }
    case ScreenOption::kColour:
      if (value != "true" && value != "16") {
        *error = (rules.colourAsSpelled ? std::string(name) : std::string("--colour")) +
                 " must be true or 16";
        return false;
      }
      options.modern.trueColour = value == "true";
      return true;
    case ScreenOption::kSmooth:
      options.modern.smooth = true;
      return true;
    case ScreenOption::kFonts:
      // The modern screen's text: in the outline fonts the file names, or
      // in the stroked fonts the 640-wide screen always draws.
      if (value != "outline" && value != "stroke") {
        *error = "--fonts must be outline or stroke";
        return false;
      }
      options.modern.strokedText = value == "stroke";
      return true;
    case ScreenOption::kBackground: {
      std::int32_t rgb = 0;
      if (sameLetters(value, "transparent") && rules.transparentBackground) {
        options.modern.transparent = true;
        options.forcedBackground = -1;
        options.backgroundRgb = -1;
        return true;
      }
      if (!parseColour(value, &rgb)) {
        *error = std::string("--background must be a colour (") + kColourForms + ")" +
                 (rules.transparentBackground ? " or transparent" : "");
        return false;
      }
      options.modern.transparent = false;
      // White and black are the viewer's own two forced backgrounds; any
      // other colour is drawn as a BACKGROUND COLOUR of its own, the
      // default drawing colour contrasting with it.
      const int red = rgb >> 16 & 0xFF;
      const int green = rgb >> 8 & 0xFF;
      const int blue = rgb & 0xFF;
      const bool light = 299 * red + 587 * green + 114 * blue >= 1000 * 128;
      options.forcedBackground = light ? kBackgroundWhite : 0;
      options.backgroundRgb = rgb == 0xFFFFFF || rgb == 0 ? -1 : rgb;
      return true;
    }
  }
  return false;
}

void pictureShape(ScreenFit fit, int side, std::int64_t width, std::int64_t height, int* screenWidth,
                  int* screenHeight) {
  // The window's side along the given one maps onto its pixels 0 to
  // side - 1 (a side of no length counts as one unit, as the mapping counts
  // it), the other in proportion.
  const auto other = [side](std::int64_t along, std::int64_t across) {
    along = std::max<std::int64_t>(along < 0 ? -along : along, 1);
    across = across < 0 ? -across : across;
    const std::int64_t span = std::min<std::int64_t>(across, std::int64_t{1} << 32);
    const std::int64_t rows = (span * (side - 1) + along / 2) / along;
    return static_cast<int>(std::clamp<std::int64_t>(rows + 1, 1, kModernSideMax));
  };
  if (fit == ScreenFit::kHeight) {
    *screenHeight = side;
    *screenWidth = other(height, width);
  } else {
    *screenWidth = side;
    *screenHeight = other(width, height);
  }
}

bool finishScreenOptions(ScreenOptions& options, std::string* error) {
  if (options.paper >= 0) {
    // The paper lying on its long side, at the resolution asked for.
    const Paper& paper = kPapers[options.paper];
    if (options.dpi == 0) options.dpi = kPaperDpi;
    const auto pixels = [&](int tenthsOfMm) {
      return (std::int64_t{tenthsOfMm} * options.dpi + 127) / 254;
    };
    const std::int64_t width = pixels(paper.width);
    const std::int64_t height = pixels(paper.height);
    if (width > kModernSideMax || height > kModernSideMax) {
      *error = "--size " + std::string(paper.name) + " at " + std::to_string(options.dpi) +
               " dpi is more than " + std::to_string(kModernSideMax) + " pixels wide";
      return false;
    }
    options.modern.width = static_cast<int>(std::max<std::int64_t>(width, 1));
    options.modern.height = static_cast<int>(std::max<std::int64_t>(height, 1));
  }
  // True colour, smoothing and a transparent background are the modern
  // screen's: at 640 x 480 unless --size says otherwise.
  if (options.modern.width == 0 &&
      (options.modern.trueColour || options.modern.smooth || options.modern.transparent)) {
    options.modern.width = 640;
    options.modern.height = 480;
  }
  return true;
}

}  // namespace zant
