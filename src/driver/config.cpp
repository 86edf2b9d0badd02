#include "driver/config.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <new>

#include "driver/startup.h"
#include "platform/files.h"

namespace zant {
namespace {

constexpr std::int16_t kTokenSemicolon = ';';
constexpr std::int16_t kTokenComma = ',';
constexpr std::int16_t kTokenOpen = '(';
constexpr std::int16_t kTokenClose = ')';
constexpr std::int16_t kTokenNone = -1;  // a word that is no keyword, or end of file

struct Keyword {
  const char* text;
  std::int16_t code;
};

constexpr Keyword kKeywords[] = {
    {"TRIP", kKwTrip},
    {"TSCR", kKwTscr},
    {"SIMP", kKwSimp},
    {"FONTLIST", kKwFontList},
    {"BGCOLOR", kKwBgColor},
    {"BON", kKwBon},
    {"BOFF", kKwBoff},
    {"BLACK", kKwBlack},
    {"WHITE", kKwWhite},
    {"DEFAULTCHARSET", kKwDefaultCharSet},
    {"IBM", kKwIbm},
    {"GEM", kKwGem},
    {"ISO", kKwIso},
    {"LOTUS", kKwLotus},
    {"TRANSPARENCYOFF", kKwTransparencyOff},
    {"MONOCHROME", kKwMonochrome},
    {"COLORMODE", kKwColorMode},
    {"EGA", kKwEga},
    {"EGADITHER", kKwEgaDither},
    {"VGA", kKwVga},
    {"COLORDISCR", kKwColorDiscr},
    {"HARVARD", kKwHarvard},
    {"FULLVDCEXTENT", kKwFullVdcExtent},
    {"NOBEEP", kKwNoBeep},
    {"SETEXTENT", kKwSetExtent},
    {"FORCE", kKwForce},
    {"MODERN", kKwModern},
};

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void advance(ConfigScanner& s) { s.current = std::fgetc(s.file); }

// A file of more lines than an int counts keeps the last count: a syntax
// error past it is reported at that line rather than at a negative one.
void countLine(ConfigScanner& s) {
  if (s.lineNumber < std::numeric_limits<int>::max()) ++s.lineNumber;
}

// Skips blanks and both kinds of comment, counting line feeds. Returns with
// s.current at the first character of a token (or EOF); a "/" that starts no
// comment is returned through slashToken.
bool skipBlanksAndComments(ConfigScanner& s) {
  for (;;) {
    if (isBlank(s.current)) {
      if (s.current == '\n') countLine(s);
      advance(s);
    } else if (s.current == '{') {
      advance(s);
      while (s.current != EOF && s.current != '}') {
        if (s.current == '\n') countLine(s);
        advance(s);
      }
      if (s.current == '}') advance(s);
    } else if (s.current == '/') {
      advance(s);
      if (s.current != '*') return true;  // the token "/"; the next character stays current
      advance(s);
      int previous = 0;
      while (s.current != EOF && !(previous == '*' && s.current == '/')) {
        if (s.current == '\n') countLine(s);
        previous = s.current;
        advance(s);
      }
      if (s.current == '/') advance(s);
    } else {
      return false;
    }
  }
}

std::int16_t keywordCode(const char* word) {
  for (const Keyword& keyword : kKeywords) {
    if (strcasecmp(word, keyword.text) == 0) return keyword.code;
  }
  return kTokenNone;
}

std::int16_t clamp16(std::int16_t value, std::int16_t low, std::int16_t high) {
  return value < low ? low : (value > high ? high : value);
}

// The result of one statement: 0, a syntax error (the line number), or -1.
class StatementReader {
 public:
  StatementReader(ConfigScanner& scanner, ViewerSettings& settings)
      : s_(scanner), settings_(settings) {}

  bool fontListBuilt = false;

  int readStatement() {
    std::int16_t t = readConfigToken(s_);
    switch (t) {
      case kKwFontList: return readFontList();
      case kKwBgColor: return readBackground();
      case kKwDefaultCharSet: return readCharSet();
      case kKwLotus:
        settings_.flCompat = 1;
        settings_.transparencyOverride = 1;
        return expectEnd();
      case kKwTransparencyOff:
        settings_.transparencyOverride = 1;
        return expectEnd();
      case kKwMonochrome:
        settings_.monochrome = 1;
        return expectEnd();
      case kKwColorMode: return readColourMode();
      case kKwColorDiscr:
        settings_.colorDiscrimination = clamp16(readConfigToken(s_), 1, 25);
        return expectEnd();
      case kKwHarvard: {
        settings_.hgCompat = 1;
        settings_.transparencyOverride = 1;
        settings_.setPictureExtent = 0;
        std::int16_t next = readConfigToken(s_);
        if (next == kTokenOpen) {
          if (int error = readExtentList(settings_.hgExtent)) return error;
          next = readConfigToken(s_);
        }
        return next == kTokenSemicolon ? 0 : syntaxError();
      }
      case kKwSetExtent: {
        settings_.setPictureExtent = 1;
        settings_.hgCompat = 0;
        if (readConfigToken(s_) != kTokenOpen) return syntaxError();
        if (int error = readExtentList(settings_.pictureExtent)) return error;
        return expectEnd();
      }
      case kKwFullVdcExtent:
        settings_.fullVdcExtent = 1;
        return expectEnd();
      case kKwNoBeep:
        settings_.noBeep = 1;
        return expectEnd();
      case kKwModern:
        settings_.modernViewer = 1;
        return expectEnd();
      case kTokenNone:
        return 0;  // a word that is no keyword stands alone
      default:
        return syntaxError();
    }
  }

 private:
  int syntaxError() const { return s_.lineNumber; }
  int expectEnd() { return readConfigToken(s_) == kTokenSemicolon ? 0 : syntaxError(); }

  int readBackground() {
    std::int16_t value = 0;
    std::int16_t t = readConfigToken(s_);
    if (t == kKwForce) {
      value |= 2;
      t = readConfigToken(s_);
    }
    if (t == kKwWhite) {
      value |= 1;
    } else if (t != kKwBlack) {
      return syntaxError();
    }
    settings_.background = value;
    settings_.backgroundConfigured = 1;
    return expectEnd();
  }

  int readCharSet() {
    switch (readConfigToken(s_)) {
      case kKwIbm: settings_.charSet = 0; break;
      case kKwGem: settings_.charSet = 1; break;
      case kKwIso: settings_.charSet = 2; break;
      default: return syntaxError();
    }
    return expectEnd();
  }

  int readColourMode() {
    switch (readConfigToken(s_)) {
      case kKwEga: settings_.egaColor = 1; settings_.egaDither = 0; break;
      case kKwEgaDither: settings_.egaColor = 1; settings_.egaDither = 1; break;
      case kKwVga: settings_.egaColor = 0; settings_.egaDither = 0; break;
      default: return syntaxError();
    }
    return expectEnd();
  }

  // After "(": up to four values, each followed by "," or ")".
  int readExtentList(std::int16_t (&extent)[4]) {
    for (int i = 0; i < 4; ++i) {
      std::int16_t value = readConfigToken(s_);
      if (i == 0 && value == kTokenClose) return syntaxError();  // an empty list
      extent[i] = value;
      std::int16_t separator = readConfigToken(s_);
      if (separator == kTokenClose) return 0;
      if (separator != kTokenComma) return syntaxError();
    }
    return syntaxError();  // a fifth value
  }

  int readFontList() {
    std::int16_t n = readConfigToken(s_);
    std::vector<FontMapEntry> map;
    // A negative count names no map; the entries that follow can never
    // match it, so the statement ends as a syntax error below.
    if (n >= 0) {
      try {
        map.assign(static_cast<std::size_t>(n) + 1, kBuiltInFontEntry);
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
    std::int16_t t = readConfigToken(s_);
    int entriesRead = 1;
    for (int k = 1; k <= n; ++k) {
      FontMapEntry& entry = map[static_cast<std::size_t>(k)];
      // A font token other than 0 to 2 leaves the entry with the built-in
      // entry's font.
      if (t >= 0 && t <= 2) entry.font = t;
      t = readConfigToken(s_);
      entry.thickness = t == kKwBon ? 3 : 1;
      entry.widthPercent = clamp16(readConfigToken(s_), 50, 200);
      entry.spacingOffset = clamp16(readConfigToken(s_), -100, 100);
      t = readConfigToken(s_);
      if (t == kTokenComma) {
        t = readConfigToken(s_);
        ++entriesRead;
      } else if (t == kTokenSemicolon) {
        break;
      } else {
        return syntaxError();
      }
    }
    if (entriesRead != n) return syntaxError();
    settings_.fontMap = std::move(map);
    settings_.fontMapCount = n;
    fontListBuilt = true;
    return 0;
  }

  ConfigScanner& s_;
  ViewerSettings& settings_;
};

}  // namespace

std::int16_t readConfigToken(ConfigScanner& s) {
  if (skipBlanksAndComments(s)) return '/';
  int c = s.current;
  if (c == EOF) return kTokenNone;
  if (c == ';') {
    advance(s);
    return kTokenSemicolon;
  }
  if (isDigit(c) || c == '+' || c == '-') {
    bool negative = c == '-';
    if (!isDigit(c)) advance(s);
    // A sign without digits reads as 0.
    std::uint16_t value = 0;
    while (isDigit(s.current)) {
      value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(s.current - '0'));
      advance(s);
    }
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
  }
  if (isLetter(c)) {
    std::size_t length = 0;
    while (isLetter(s.current) && length < sizeof s.word) {
      s.word[length++] = static_cast<char>(s.current);
      advance(s);
    }
    if (length == sizeof s.word) return kTokenNone;  // 256 letters or more
    s.word[length] = '\0';
    return keywordCode(s.word);
  }
  advance(s);
  return static_cast<std::int16_t>(static_cast<std::int8_t>(static_cast<unsigned char>(c)));
}

int readConfigurationFile(std::FILE* file, ViewerSettings& settings) {
  ConfigScanner scanner;
  scanner.file = file;
  advance(scanner);
  StatementReader reader(scanner, settings);
  while (!std::feof(file) && !std::ferror(file)) {
    int result = reader.readStatement();
    if (result != 0) return result;
  }
  if (!reader.fontListBuilt) {
    try {
      buildBuiltInFontMap(settings);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  return 0;
}

std::vector<std::string> configurationCandidates(const HostEnvironment& host) {
  std::vector<std::string> directories = {""};
  // A relative XDG_CONFIG_HOME is not valid and is ignored.
  if (!host.configHome.empty() && host.configHome[0] == '/') {
    directories.push_back(host.configHome + "/zant/");
  } else if (!host.home.empty()) {
    directories.push_back(host.home + "/.config/zant/");
  }
  // The system-wide file, after the user's own places.
  if (!host.systemConfig.empty()) directories.push_back(host.systemConfig);
  if (!host.programPath.empty()) {
    PathParts program = splitPath(host.programPath);
    directories.push_back(program.drive + (program.directory.empty() ? "./" : program.directory));
  }
  std::vector<std::string> candidates;
  for (const std::string& directory : directories) {
    candidates.push_back(directory + "zant.cfg");
    candidates.push_back(directory + "ZANT.CFG");
  }
  return candidates;
}

int readConfiguration(ViewerSettings& settings, const HostEnvironment& host) {
  for (const std::string& path : configurationCandidates(host)) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    int result = readConfigurationFile(file, settings);
    std::fclose(file);
    return result;
  }
  // No configuration file: the built-in font map.
  try {
    buildBuiltInFontMap(settings);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

}  // namespace zant
