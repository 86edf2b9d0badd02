#include "platform/console.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/utf8.h"

namespace zant {
namespace {

// The IBM PC character set's codes 128-255 as Unicode.
constexpr char16_t kIbmHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The length of the UTF-8 sequence at text[i] and its code point, or 0 when
// it is not a valid, shortest-form sequence.
std::size_t utf8Sequence(std::string_view text, std::size_t i, char32_t* c) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    *c = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at(i + k) & 0x3F);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *c = value;
  return length;
}

bool validUtf8(std::string_view text) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8Sequence(text, i, &c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char32_t highCharacter(unsigned char byte, const HighCharacters& characters) {
  if (characters.latin1) return byte;
  const unsigned char ibm = characters.ibmCodes != nullptr ? characters.ibmCodes[byte - 128] : byte;
  return ibm < 128 ? ibm : kIbmHigh[ibm - 128];
}

}  // namespace

std::string terminalText(std::string_view text, TextOrigin origin, const HighCharacters& characters,
                         bool utf8) {
  std::string out;
  out.reserve(text.size());
  if (!utf8) {
    for (const char ch : text) out += isControl(static_cast<unsigned char>(ch)) ? '?' : ch;
    return out;
  }
  if (origin == TextOrigin::kFileName && validUtf8(text)) {
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t length = utf8Sequence(text, i, &c);
      if (isControl(c)) {
        out += '?';
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
    }
    return out;
  }
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const char32_t c = byte < 128 ? byte : highCharacter(byte, characters);
    if (isControl(c)) {
      out += '?';
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::string screenFontText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const bool utf8 = validUtf8(name);
  char32_t c = 0;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8 ? utf8Sequence(name, i, &c) : 1;
    if (!utf8) c = static_cast<unsigned char>(name[i]);
    i += length;
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    char glyph = '?';
    if (utf8 && c >= 0xA0) {
      for (std::size_t k = 0; k < 128; ++k) {
        if (kIbmHigh[k] == c) {
          glyph = static_cast<char>(128 + k);
          break;
        }
      }
    }
    out += glyph;
  }
  return out;
}

std::string utf8Text(std::u32string_view codes) {
  std::string out;
  out.reserve(codes.size());
  for (const char32_t c : codes) {
    if (isControl(c)) {
      out += '?';
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

namespace {

// Whether the environment's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8,
// asked without changing the program's own locale.
bool localeIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                           std::strcmp(codeset, "utf8") == 0);
  freelocale(locale);
  return utf8;
}

}  // namespace

std::string standardErrorName(std::string_view name) {
  if (isatty(STDERR_FILENO) != 1) return printable(name);
  return terminalText(name, TextOrigin::kFileName, HighCharacters{}, localeIsUtf8());
}

StdoutConsole::StdoutConsole()
    : terminal_(isatty(STDOUT_FILENO) == 1), utf8_(terminal_ && localeIsUtf8()) {}

std::string StdoutConsole::shown(std::string_view text, TextOrigin origin) const {
  if (!terminal_) return printable(text);
  return terminalText(text, origin, characters_, utf8_);
}

void StdoutConsole::write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdoutConsole::writeError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string StdoutConsole::shownOnError(std::string_view name) const {
  return standardErrorName(name);
}

void StdoutConsole::clrscr() {
  // Only a terminal has a screen to clear; a pipe or a file gets exactly the
  // messages.
  if (terminal_) std::fputs("\x1b[H\x1b[2J", stdout);
}

void StdoutConsole::flush() { std::fflush(stdout); }

}  // namespace zant
