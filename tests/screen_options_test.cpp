// The options the front ends share, read by one parser: what each front
// end allows and the messages it gives (the values themselves are checked
// through zant-export's command line in modern_screen_test.cpp).
#include "driver/screen_options.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/viewer_settings.h"

namespace zant {
namespace {

TEST(ScreenOptions, EachFrontEndsRulesAndMessages) {
  const ScreenOptionRules exporter;
  const ScreenOptionRules thumbnail{false, false};
  struct Case {
    const char* name;
    const char* value;
    const ScreenOptionRules& rules;
    const char* error;  // empty: taken
  };
  const Case cases[] = {
      {"--color", "24", exporter, "--color must be true or 16"},
      {"--color", "24", thumbnail, "--colour must be true or 16"},
      {"--color", "true", thumbnail, ""},
      {"--background", "transparent", exporter, ""},
      {"--background", "transparent", thumbnail,
       "--background must be a colour (#rrggbb, #rgb or a name such as red, navy or grey)"},
      {"--background", "greyish", exporter,
       "--background must be a colour (#rrggbb, #rgb or a name such as red, navy or grey) or "
       "transparent"},
      {"--adapter", "cga", exporter, "unknown adapter \"cga\" (vga, ega, vga-mono or none)"},
      {"--size", "640y", exporter,
       "--size must be WIDTHxHEIGHT, WIDTH or xHEIGHT, each from 1 to 16384, or a paper size: a3, "
       "a4, a5, letter or legal"},
      {"--dpi", "0", exporter, "--dpi must be a whole number from 1 to 9600"},
      {"--fonts", "stroke", exporter, ""},
      {"--fonts", "hershey", exporter, "--fonts must be outline or stroke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    ScreenOptions options;
    std::string error;
    EXPECT_EQ(applyScreenOption(options, c.name, c.value, c.rules, &error), c.error[0] == '\0');
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScreenOptions, ColoursByNumberAndByName) {
  const struct {
    const char* text;
    std::int32_t rgb;  // -1: refused
  } cases[] = {
      {"#336699", 0x336699}, {"#ABCDEF", 0xABCDEF}, {"#fa0", 0xFFAA00}, {"#000", 0x000000},
      {"white", 0xFFFFFF},   {"Black", 0x000000},   {"NAVY", 0x000080}, {"green", 0x008000},
      {"lime", 0x00FF00},    {"grey", 0x808080},    {"gray", 0x808080}, {"aqua", 0x00FFFF},
      {"fuchsia", 0xFF00FF}, {"orange", 0xFFA500},  {"#12345", -1},     {"#1234567", -1},
      {"#ggg", -1},          {"336699", -1},        {"#", -1},          {"", -1},
      {"transparent", -1},   {"redd", -1},          {"re", -1},
  };
  for (const auto& c : cases) {
    std::int32_t rgb = -1;
    EXPECT_EQ(parseColour(c.text, &rgb), c.rgb >= 0) << c.text;
    if (c.rgb >= 0) {
      EXPECT_EQ(rgb, c.rgb) << c.text;
    }
  }
  // White and black are the viewer's own forced backgrounds; another
  // colour keeps the nearer of them for the flip and its own value.
  const ScreenOptionRules rules;
  std::string error;
  const struct {
    const char* value;
    int forced;
    std::int32_t rgb;
  } backgrounds[] = {{"white", kBackgroundWhite, -1}, {"#000", 0, -1}, {"yellow", kBackgroundWhite, 0xFFFF00},
                     {"navy", 0, 0x000080}};
  for (const auto& b : backgrounds) {
    ScreenOptions options;
    ASSERT_TRUE(applyScreenOption(options, "--background", b.value, rules, &error)) << error;
    EXPECT_EQ(options.forcedBackground, b.forced) << b.value;
    EXPECT_EQ(options.backgroundRgb, b.rgb) << b.value;
  }
}

TEST(ScreenOptions, APaperIsSizedAtTheEndAtTheResolutionGiven) {
  ScreenOptions options;
  std::string error;
  const ScreenOptionRules rules;
  ASSERT_TRUE(applyScreenOption(options, "--size", "A3", rules, &error));
  ASSERT_TRUE(applyScreenOption(options, "--dpi", "1000", rules, &error));
  EXPECT_FALSE(finishScreenOptions(options, &error));
  EXPECT_EQ(error, "--size a3 at 1000 dpi is more than 16384 pixels wide");
}

}  // namespace
}  // namespace zant
