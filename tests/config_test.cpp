// The configuration file: scanner, statements, syntax errors, and where the
// file is looked for.
#include <gtest/gtest.h>

#include <limits>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/config.h"
#include "driver/startup.h"
#include "support/temp_files.h"

namespace zant {
namespace {

// Reads a configuration text; returns the result and the settings it left.
int readText(const std::string& text, ViewerSettings& settings) {
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (text.empty()) file = std::tmpfile();
  int result = readConfigurationFile(file, settings);
  std::fclose(file);
  return result;
}

void expectBuiltInMap(const ViewerSettings& s) {
  ASSERT_EQ(s.fontMapCount, 1);
  ASSERT_EQ(s.fontMap.size(), 2u);
  for (const FontMapEntry& e : s.fontMap) {
    EXPECT_EQ(e.font, 2);
    EXPECT_EQ(e.thickness, 0);
    EXPECT_EQ(e.widthPercent, 100);
    EXPECT_EQ(e.spacingOffset, 10);
  }
}

TEST(ConfigScanner, TokensShareOneSpaceOfValues) {
  const std::string text =
      "fontlist  42 -7 +x /x ( ) , ; \xE9 EGA2 {comment\n} /* c\n */ Nonsense\n"
      "65537 -";
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ConfigScanner s;
  s.file = file;
  s.current = std::fgetc(file);
  const std::int16_t expected[] = {1000, 42, -7, 0, -1, '/', -1, '(', ')', ',', ';', -23,
                                   1019, 2, -1, 1, 0, -1};
  for (std::int16_t token : expected) EXPECT_EQ(readConfigToken(s), token);
  EXPECT_EQ(s.lineNumber, 4);
  std::fclose(file);
}

TEST(ConfigScanner, TheLineCountStopsAtTheLargestInt) {
  std::string text = "\n\n\n{\n}\n/*\n*/ nobeep";
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  ConfigScanner s;
  s.file = file;
  s.current = std::fgetc(file);
  s.lineNumber = std::numeric_limits<int>::max() - 2;
  EXPECT_EQ(readConfigToken(s), kKwNoBeep);
  EXPECT_EQ(s.lineNumber, std::numeric_limits<int>::max());
  std::fclose(file);
}

TEST(ConfigScanner, OverlongWordGivesMinusOneThenTheRest) {
  std::string text = std::string(256, 'a') + "nobeep";
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  ConfigScanner s;
  s.file = file;
  s.current = std::fgetc(file);
  EXPECT_EQ(readConfigToken(s), -1);
  EXPECT_EQ(readConfigToken(s), kKwNoBeep);
  std::fclose(file);
}

TEST(ConfigFile, StatementsSetTheirFields) {
  struct Case {
    const char* text;
    void (*check)(const ViewerSettings&);
  };
  const Case cases[] = {
      {"", [](const ViewerSettings& s) { expectBuiltInMap(s); }},
      {"{ only } /* comments */\n", [](const ViewerSettings& s) { expectBuiltInMap(s); }},
      {"monochrome ; nobeep;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.monochrome, 1);
         EXPECT_EQ(s.noBeep, 1);
       }},
      {"1017;", [](const ViewerSettings& s) { EXPECT_EQ(s.monochrome, 1); }},
      {"BGCOLOR FORCE WHITE;", [](const ViewerSettings& s) { EXPECT_EQ(s.background, 3); }},
      {"BGCOLOR WHITE; BGCOLOR BLACK;", [](const ViewerSettings& s) { EXPECT_EQ(s.background, 0); }},
      {"DEFAULTCHARSET GEM;", [](const ViewerSettings& s) { EXPECT_EQ(s.charSet, 1); }},
      {"DEFAULTCHARSET iso;", [](const ViewerSettings& s) { EXPECT_EQ(s.charSet, 2); }},
      {"COLORMODE EGADITHER;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.egaColor, 1);
         EXPECT_EQ(s.egaDither, 1);
       }},
      {"COLORMODE EGADITHER; COLORMODE EGA;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.egaColor, 1);
         EXPECT_EQ(s.egaDither, 0);
       }},
      {"COLORDISCR 40;", [](const ViewerSettings& s) { EXPECT_EQ(s.colorDiscrimination, 25); }},
      {"COLORDISCR -3;", [](const ViewerSettings& s) { EXPECT_EQ(s.colorDiscrimination, 1); }},
      {"LOTUS; HARVARD;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.flCompat, 1);  // HARVARD does not clear it
         EXPECT_EQ(s.hgCompat, 1);
         EXPECT_EQ(s.transparencyOverride, 1);
       }},
      {"HARVARD;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.hgCompat, 1);
         EXPECT_EQ(s.setPictureExtent, 0);
         EXPECT_EQ(s.hgExtent[0], 0);
         EXPECT_EQ(s.hgExtent[3], 32767);
       }},
      {"HARVARD(10,20);",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.hgExtent[0], 10);
         EXPECT_EQ(s.hgExtent[1], 20);
         EXPECT_EQ(s.hgExtent[2], 32767);
         EXPECT_EQ(s.hgExtent[3], 32767);
       }},
      {"TRANSPARENCYOFF; SETEXTENT(1, 2, 3, 4);",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.setPictureExtent, 1);
         EXPECT_EQ(s.transparencyOverride, 1);  // SETEXTENT leaves it
         EXPECT_EQ(s.pictureExtent[0], 1);
         EXPECT_EQ(s.pictureExtent[3], 4);
       }},
      {"HARVARD; SETEXTENT(5);",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.hgCompat, 0);
         EXPECT_EQ(s.pictureExtent[0], 5);
         EXPECT_EQ(s.pictureExtent[1], 0);
       }},
      {"FULLVDCEXTENT;", [](const ViewerSettings& s) { EXPECT_EQ(s.fullVdcExtent, 1); }},
      {"NOBEEPS\nNOBEEP;", [](const ViewerSettings& s) { EXPECT_EQ(s.noBeep, 1); }},
      {"modern;", [](const ViewerSettings& s) { EXPECT_EQ(s.modernViewer, 1); }},
      {"FONTLIST 2 TRIP BON 100 0, SIMP BOFF 80 -10;",
       [](const ViewerSettings& s) {
         ASSERT_EQ(s.fontMapCount, 2);
         ASSERT_EQ(s.fontMap.size(), 3u);
         EXPECT_EQ(s.fontMap[0].font, 2);
         EXPECT_EQ(s.fontMap[0].thickness, 0);
         EXPECT_EQ(s.fontMap[0].spacingOffset, 10);
         EXPECT_EQ(s.fontMap[1].font, 0);
         EXPECT_EQ(s.fontMap[1].thickness, 3);
         EXPECT_EQ(s.fontMap[1].widthPercent, 100);
         EXPECT_EQ(s.fontMap[1].spacingOffset, 0);
         EXPECT_EQ(s.fontMap[2].font, 2);
         EXPECT_EQ(s.fontMap[2].thickness, 1);
         EXPECT_EQ(s.fontMap[2].widthPercent, 80);
         EXPECT_EQ(s.fontMap[2].spacingOffset, -10);
       }},
      {"FONTLIST 1 TSCR BON 300 -500;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.fontMap[1].font, 1);
         EXPECT_EQ(s.fontMap[1].widthPercent, 200);
         EXPECT_EQ(s.fontMap[1].spacingOffset, -100);
       }},
      {"FONTLIST 1 TSCR x 10 0;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.fontMap[1].thickness, 1);
         EXPECT_EQ(s.fontMap[1].widthPercent, 50);
       }},
      // A font token that names no font keeps the built-in entry's font.
      {"FONTLIST 1 7 BON 100 0;", [](const ViewerSettings& s) { EXPECT_EQ(s.fontMap[1].font, 2); }},
      {"FONTLIST 1 TRIP BON 100 0; FONTLIST 1 TSCR BOFF 90 5;",
       [](const ViewerSettings& s) {
         EXPECT_EQ(s.fontMapCount, 1);
         EXPECT_EQ(s.fontMap[1].font, 1);
         EXPECT_EQ(s.fontMap[1].widthPercent, 90);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ViewerSettings s;
    EXPECT_EQ(readText(c.text, s), 0);
    c.check(s);
  }
}

TEST(ConfigFile, SyntaxErrorsReportTheLineOfTheOffendingToken) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"FONTLIST 2 TRIP BON 100 0\n;", 2},            // one entry before ";"
      {"FONTLIST 1 TRIP BON 100 0,\nSIMP BOFF 80 0;", 2},  // a second entry
      {"FONTLIST 0 ;", 1},
      {"\n\nFONTLIST -2 TRIP BON 100 0;", 3},         // a negative count
      {"FONTLIST 1 TRIP BON 100 0 x", 1},
      {"BGCOLOR RED;", 1},
      {"SETEXTENT;", 1},
      {"SETEXTENT();", 1},
      {"HARVARD(1,2,3,4,5);", 1},
      {"HARVARD(1,2;", 1},
      {"NOBEEPS;", 1},
      {"MODERN 1;", 1},
      {"NOBEEP\nMONOCHROME;", 2},                     // missing ";" at the end of a line
      {"{ a comment\nover three\nlines }\nCOLORMODE CGA;", 4},
      {"/* a comment\nover three\nlines */ COLORMODE CGA;", 3},
      {"NOBEEP;\n\n;", 3},
      {"monochrome", 1},
      {"TRIP;", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ViewerSettings s;
    EXPECT_EQ(readText(c.text, s), c.line);
  }
}

class ConfigSearch : public ::testing::Test {
 protected:
  ConfigSearch() : here(dir.path() / "cwd") {
    host.programPath = dir.file("bin/zant");
    host.home = dir.file("home");
  }
  void write(const std::string& path, const std::string& text) { dir.writeText(path, text); }
  int read(ViewerSettings& s) { return readConfiguration(s, host); }

  zant::testing::TempDir dir;
  bool made = std::filesystem::create_directories(dir.path() / "cwd");
  zant::testing::WorkingDirectory here;
  HostEnvironment host;
};

TEST_F(ConfigSearch, NoFileIsNotAnErrorAndBuildsTheBuiltInMap) {
  ViewerSettings s;
  EXPECT_EQ(read(s), 0);
  expectBuiltInMap(s);
}

TEST_F(ConfigSearch, CurrentDirectoryComesFirstInEitherCase) {
  write("cwd/ZANT.CFG", "COLORDISCR 7;");
  write("home/.config/zant/zant.cfg", "COLORDISCR 8;");
  ViewerSettings s;
  EXPECT_EQ(read(s), 0);
  EXPECT_EQ(s.colorDiscrimination, 7);
}

TEST_F(ConfigSearch, ConfigHomeThenProgramDirectory) {
  write("bin/zant.cfg", "COLORDISCR 9;");
  ViewerSettings fromProgram;
  EXPECT_EQ(read(fromProgram), 0);
  EXPECT_EQ(fromProgram.colorDiscrimination, 9);

  write("home/.config/zant/zant.cfg", "COLORDISCR 8;");
  ViewerSettings fromHome;
  EXPECT_EQ(read(fromHome), 0);
  EXPECT_EQ(fromHome.colorDiscrimination, 8);

  write("xdg/zant/ZANT.CFG", "COLORDISCR 6;");
  host.configHome = dir.file("xdg");
  ViewerSettings fromXdg;
  EXPECT_EQ(read(fromXdg), 0);
  EXPECT_EQ(fromXdg.colorDiscrimination, 6);
}

TEST_F(ConfigSearch, TheSystemFileAfterTheUsersAndBeforeTheProgramDirectory) {
  write("bin/zant.cfg", "COLORDISCR 9;");
  write("etc/zant/zant.cfg", "COLORDISCR 5;");
  host.systemConfig = dir.file("etc/zant") + "/";
  ViewerSettings fromSystem;
  EXPECT_EQ(read(fromSystem), 0);
  EXPECT_EQ(fromSystem.colorDiscrimination, 5);

  write("home/.config/zant/zant.cfg", "COLORDISCR 8;");
  ViewerSettings fromHome;
  EXPECT_EQ(read(fromHome), 0);
  EXPECT_EQ(fromHome.colorDiscrimination, 8);
}

TEST_F(ConfigSearch, ADirectoryNamedLikeTheFileIsPassedOver) {
  std::filesystem::create_directories(dir.path() / "cwd/zant.cfg");
  write("bin/zant.cfg", "COLORDISCR 9;");
  ViewerSettings s;
  EXPECT_EQ(read(s), 0);
  EXPECT_EQ(s.colorDiscrimination, 9);
}

}  // namespace
}  // namespace zant
