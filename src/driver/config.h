// The configuration file ZANT.CFG: a keyword scanner and a small statement
// grammar that set the viewer's defaults before the options are applied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/viewer_settings.h"

namespace zant {

struct HostEnvironment;

// Token codes of the keywords. Numbers, keywords and single characters share
// one space of 16-bit values.
enum ConfigKeyword : std::int16_t {
  kKwTrip = 0,
  kKwTscr = 1,
  kKwSimp = 2,
  kKwFontList = 1000,
  kKwBgColor = 1001,
  kKwBon = 1002,
  kKwBoff = 1003,
  kKwBlack = 1004,
  kKwWhite = 1005,
  kKwDefaultCharSet = 1010,
  kKwIbm = 1011,
  kKwGem = 1012,
  kKwIso = 1013,
  kKwLotus = 1015,
  kKwTransparencyOff = 1016,
  kKwMonochrome = 1017,
  kKwColorMode = 1018,
  kKwEga = 1019,
  kKwEgaDither = 1020,
  kKwVga = 1021,
  kKwColorDiscr = 1022,
  kKwHarvard = 1023,
  kKwFullVdcExtent = 1024,
  kKwNoBeep = 1025,
  kKwSetExtent = 1026,
  kKwForce = 1027,
  kKwModern = 1028,
};

// The scanner: one character of look-ahead, the line number, a word buffer.
struct ConfigScanner {
  std::FILE* file = nullptr;
  int current = EOF;
  int lineNumber = 1;
  char word[256] = {};
};

std::int16_t readConfigToken(ConfigScanner& scanner);

// Reads statements from an open file into the settings and builds the
// built-in font map when no FONTLIST did. Returns 0, -1 when the font map
// cannot be allocated, or the line number of the first syntax error.
int readConfigurationFile(std::FILE* file, ViewerSettings& settings);

// The places the configuration file is looked for, in order: "zant.cfg" and
// "ZANT.CFG" in the current directory, in $XDG_CONFIG_HOME/zant (default
// ~/.config/zant) and in the directory of the program.
std::vector<std::string> configurationCandidates(const HostEnvironment& host);

// Finds and reads the configuration; no file is not an error.
int readConfiguration(ViewerSettings& settings, const HostEnvironment& host);

}  // namespace zant
