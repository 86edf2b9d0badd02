// The command-line options: the letters after "-" that set the user's
// settings on top of the configuration file, and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/viewer_settings.h"

namespace zant {

// The program's version, as the usage text gives it.
inline constexpr const char* kZantVersion = "1.42";

// Applies the options at the front of args (each begins with "-") and returns
// the index of the first file name, or args.size() when there is none.
std::size_t applyOptions(ViewerSettings& settings, const std::vector<std::string>& args);

// What is wrong with one option (an argument beginning with "-"), for a
// warning on standard error; empty when it is one of the viewer's and in
// range. The option is applied all the same, as applyOptions does.
std::string optionWarning(const std::string& arg);

// The usage text, byte for byte (it ends without a newline).
std::string usageText();

// zant --help: the options, the keys, the configuration file and where it is
// looked for, the environment and the exit status.
std::string helpText();

// What the long options zant takes besides its own ask for.
enum class LongOption { kNone, kHelp, kVersion };

// Finds --help or --version among the arguments (before a "--"); returns
// which of the two to act on first. (--info is an option applyOptions
// takes: -? with the pictures listed too.)
LongOption takeLongOptions(std::vector<std::string>& args);

// Removes the window's --modern (before a "--") from the arguments; true
// when it was there.
bool takeModernOption(std::vector<std::string>& args);
// Takes "--fonts stroke" (or "--fonts outline", and the "=" forms) out of
// the arguments: whether the modern window's text is in the stroked fonts.
bool takeFontsOption(std::vector<std::string>& args);

// Reads a decimal number the way the options and the configuration do:
// leading blanks, an optional sign, digits; no digits read as 0; the value is
// taken as a 16-bit signed number.
std::int16_t parseDecimal16(const char* text);

}  // namespace zant
