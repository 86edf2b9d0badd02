// Command-line options and the usage text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"

namespace zant {
namespace {

struct OptionCase {
  std::vector<std::string> args;
  std::size_t firstFile;
  // Expected fields.
  std::int16_t egaColor, egaDither, hgCompat, flCompat, transparencyOverride, setPictureExtent;
};

TEST(Options, CompatibilityAndColourTogglesInteract) {
  const OptionCase cases[] = {
      {{"-dd"}, 1, 1, 1, 0, 0, 0, 0},           // one argument toggles once
      {{"-d", "-d"}, 2, 0, 0, 0, 0, 0, 0},      // two arguments toggle twice
      {{"-d", "-g"}, 2, 0, 0, 0, 0, 0, 0},
      {{"-g", "-d"}, 2, 1, 1, 0, 0, 0, 0},
      {{"-g"}, 1, 1, 0, 0, 0, 0, 0},
      {{"-h", "-l"}, 2, 0, 0, 0, 1, 1, 0},
      {{"-h", "-s"}, 2, 0, 0, 0, 0, 0, 1},
      {{"-h"}, 1, 0, 0, 1, 0, 1, 0},
      {{"-h", "-h"}, 2, 0, 0, 0, 0, 0, 0},
      {{"-l", "-l"}, 2, 0, 0, 0, 0, 0, 0},
      {{"-t"}, 1, 0, 0, 0, 0, 1, 0},
      {{"-t", "-s"}, 2, 0, 0, 0, 0, 0, 1},
      {{"-G", "file.cgm", "-d"}, 1, 1, 0, 0, 0, 0, 0},  // options after the file have no effect
      {{"-", "-z"}, 2, 0, 0, 0, 0, 0, 0},               // ignored without a message
  };
  for (const OptionCase& c : cases) {
    ViewerSettings s;
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    EXPECT_EQ(applyOptions(s, c.args), c.firstFile);
    EXPECT_EQ(s.egaColor, c.egaColor);
    EXPECT_EQ(s.egaDither, c.egaDither);
    EXPECT_EQ(s.hgCompat, c.hgCompat);
    EXPECT_EQ(s.flCompat, c.flCompat);
    EXPECT_EQ(s.transparencyOverride, c.transparencyOverride);
    EXPECT_EQ(s.setPictureExtent, c.setPictureExtent);
  }
}

TEST(Options, NumbersAndCharacterSets) {
  struct Case {
    std::string arg;
    std::int16_t colorDiscrimination, defaultFontIndex, charSet;
  };
  const Case cases[] = {
      {"-V30", 25, 1, 0},   {"-v0", 1, 1, 0},     {"-v", 1, 1, 0},      {"-vx", 1, 1, 0},
      {"-v 12", 12, 1, 0},  {"-v-4", 1, 1, 0},    {"-v+7", 7, 1, 0},    {"-v65537", 1, 1, 0},
      {"-x", 1, 0, 0},      {"-x-3", 1, -3, 0},   {"-X40000", 1, -25536, 0},
      {"-c", 1, 1, 0},      {"-ci", 1, 1, 0},     {"-cq", 1, 1, 0},     {"-CG", 1, 1, 1},
      {"-cs", 1, 1, 2},     {"-cS", 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ViewerSettings s;
    applyOptions(s, {c.arg});
    EXPECT_EQ(s.colorDiscrimination, c.colorDiscrimination);
    EXPECT_EQ(s.defaultFontIndex, c.defaultFontIndex);
    EXPECT_EQ(s.charSet, c.charSet);
  }
}

TEST(Options, ToggleActsOnTheConfiguredValue) {
  ViewerSettings s;
  s.monochrome = 1;  // MONOCHROME in the configuration file
  applyOptions(s, {"-m"});
  EXPECT_EQ(s.monochrome, 0);
  s.background = 3;  // BGCOLOR FORCE WHITE
  applyOptions(s, {"-f"});
  EXPECT_EQ(s.background, 2);
}

TEST(Options, ArgumentStartingWithDashIsAlwaysAnOption) {
  ViewerSettings s;
  EXPECT_EQ(applyOptions(s, {"-file.cgm"}), 1u);
  EXPECT_EQ(s.background, 1);
  EXPECT_EQ(applyOptions(s, {"-?", "a.cgm"}), 1u);
  EXPECT_EQ(s.infoMode, 1);
}

TEST(Options, UsageTextIsExact) {
  const std::string expected =
      "ZANT Version 1.42\n"
      "\n"
      " Syntax is: zant [options] filename\n"
      "\n"
      "  -?         Display CGM File Information\n"
      "  -cg        GEM Character Set\n"
      "  -ci        IBM Extended Character Set\n"
      "  -cs        ASCII 8-bit (ISO 8859-1) Character Set\n"
      "  -d         Toggle EGA Color Dithering\n"
      "  -f         Flip Background Color\n"
      "  -g         Toggle EGA/VGA Color\n"
      "  -h         Toggle HG Compatibility\n"
      "  -j         Toggle Full VDC Extent\n"
      "  -l         Toggle FL+ Compatibility\n"
      "  -m         Toggle Monochrome Graphics\n"
      "  -s         Toggle Set Picture Extent\n"
      "  -t         Toggle Transparency Override\n"
      "  -v##       Color Discrimination, Range 1 to 25\n"
      "  -x##       Set Default Font Index to ##";
  EXPECT_EQ(usageText(), expected);
}

TEST(Options, WarningsNameOptionsThatAreNotTheViewersOrOutOfRange) {
  struct Case {
    const char* option;
    const char* warning;
  };
  const Case cases[] = {
      {"-m", ""},
      {"-?", ""},
      {"-V30", "\"-V30\": colour discrimination is 1 to 25; 25 is used"},
      {"-v99", "\"-v99\": colour discrimination is 1 to 25; 25 is used"},
      {"-v0", "\"-v0\": colour discrimination is 1 to 25; 1 is used"},
      {"-v", "\"-v\": colour discrimination is 1 to 25; 1 is used"},
      {"-v25", ""},
      {"-x-3", ""},
      {"-cg", ""},
      {"-c", ""},
      {"-cq", "unknown character set in \"-cq\" (-cg, -ci or -cs; the IBM set is used)"},
      {"-zzz", "unknown option \"-zzz\" (ignored)"},
      {"-", "\"-\" ignored: the viewer reads no standard input (zant-export - does)"},
      {"-\x1b", "unknown option \"-?\" (ignored)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(optionWarning(c.option), c.warning);
  }
}

// zant takes --fonts (the modern window's text) out of its arguments
// before the viewer's options are read; after "--" it is a file name.
TEST(Options, TheWindowsFontsOptionIsTakenOut) {
  struct Case {
    std::vector<std::string> args;
    bool stroked;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {{"--modern", "--fonts", "stroke", "a.cgm"}, true, {"--modern", "a.cgm"}},
      {{"--fonts=stroke", "-m", "a.cgm"}, true, {"-m", "a.cgm"}},
      {{"--fonts", "outline", "a.cgm"}, false, {"a.cgm"}},
      {{"--", "--fonts", "stroke"}, false, {"--", "--fonts", "stroke"}},
      {{"a.cgm"}, false, {"a.cgm"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    EXPECT_EQ(takeFontsOption(args), c.stroked) << c.args[0];
    EXPECT_EQ(args, c.left) << c.args[0];
  }
}

}  // namespace
}  // namespace zant
