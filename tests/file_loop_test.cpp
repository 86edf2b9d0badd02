// The loop over files: finding files, prompts, the CGM check, graphics start
// and the screen between files.
#include <gtest/gtest.h>

#include "cgm_writer.h"
#include "driver/file_loop.h"
#include "support/png_read.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Metafile;
using testing::ViewerRun;

std::vector<std::uint8_t> tinyMetafile(const std::string& name) {
  return Metafile().beginMetafile(name).metafileVersion(1).endMetafile().bytes();
}

std::vector<std::uint8_t> onePicture() {
  return Metafile()
      .beginMetafile("P")
      .beginPicture("1")
      .beginPictureBody()
      .polyline({{0, 0}, {100, 100}})
      .endPicture()
      .endMetafile()
      .bytes();
}

TEST(SourceFiles, NamesAndDefaultExtension) {
  struct Case {
    std::vector<const char*> present;
    const char* argument;
    const char* expectedOutput;  // the listing names the file it opened
    int status;                  // 1 when nothing was found; the message on standard error
  };
  const Case cases[] = {
      {{"pic.cgm"}, "PIC", "\n Begin Metafile \"pic.cgm\"\n Metafile Version 1\n", 0},
      {{"PIC", "PIC.CGM"}, "pic", "\n Begin Metafile \"PIC\"\n Metafile Version 1\n", 0},
      {{"Pic.Cgm"}, "pic.cgm", "\n Begin Metafile \"Pic.Cgm\"\n Metafile Version 1\n", 0},
      {{"sub/x.cgm"}, "sub/X", "\n Begin Metafile \"sub/x.cgm\"\n Metafile Version 1\n", 0},
      // Names as typed: a case-sensitive system has other files of the
      // upper-cased names.
      {{}, "pic", "\nSource File pic.CGM Not Found\n", 1},
      {{}, "pic.dat", "\nSource File pic.dat Not Found\n", 1},
      {{"a.cgm"}, "*.XYZ", "\nSource File *.XYZ Not Found\n", 1},
      {{"a.cgm"}, "?", "\nSource File ? Not Found\n", 1},
      // A directory is said to be one, and no ".CGM" is tried after it.
      {{"sub/a.cgm"}, "sub", "\n sub is a directory, not a CGM file\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ViewerRun r;
    for (const char* name : c.present) r.dir().write(name, tinyMetafile(name));
    EXPECT_EQ(r.run({"-?", c.argument}), c.status);
    EXPECT_EQ(r.output(), c.expectedOutput);
    EXPECT_EQ(r.errorOutput(), c.status == 0 ? "" : c.expectedOutput);
  }
}

TEST(SourceFiles, ControlCharactersInNamesAreNotSentToTheTerminal) {
  ViewerRun r("Space,Space");
  r.dir().write("a\x1b[2Jb.cgm", {1, 2});
  EXPECT_EQ(r.run({"-?", "*.cgm"}), 1);
  EXPECT_EQ(r.output(),
            "\n\n File a?[2Jb.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n a?[2Jb.cgm is not a CGM file\n"
            "\n Press any key to continue or ESC to exit.\n");
}

TEST(FileLoop, FilesThatAreNotCgmSingleFile) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    bool accepted;
    const char* looksLike = "";  // what the message says the file is
  };
  const auto bytesOf = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  const Case cases[] = {
      {"empty file", {}, false, " (it is empty)"},
      {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, false, " (it looks like text)"},
      {"one NO-OP first", Metafile().noOp(4).beginMetafile("N").endMetafile().bytes(), true},
      {"two NO-OPs first", Metafile().noOp().noOp().beginMetafile("N").endMetafile().bytes(), false},
      {"clear text encoding", {'B', 'E', 'G', 'M', 'F', ' ', '"', 'N', '"', ';'}, true},
      {"lower-case clear text after a comment",
       {'%', ' ', 'c', ' ', '%', '\n', 'b', 'e', 'g', '_', 'm', 'f', ' ', '\'', 'N', '\'', ';'}, true},
      {"clear text not starting with BEGIN METAFILE", {'B', 'E', 'G', 'P', 'I', 'C', ' ', '"', 'x', '"', ';'},
       false, " (it looks like text)"},
      {"a longer keyword", {'B', 'E', 'G', 'M', 'F', 'X', ' ', '"', 'x', '"', ';'}, false,
       " (it looks like text)"},
      // The character encoding's BEGIN METAFILE opcode (0x30 0x20), a name
      // string, then END METAFILE (0x30 0x21).
      {"character encoding", {0x30, 0x20, 0x58, 0x1B, 0x5C, 0x30, 0x21}, false},
      // Files of other kinds, by their first bytes.
      {"PNG", bytesOf(std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), false, " (it looks like a PNG image)"},
      {"PDF", bytesOf("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"), false, " (it looks like a PDF document)"},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, false, " (it looks like a JPEG image)"},
      {"ZIP", {'P', 'K', 3, 4, 20, 0, 0, 0}, false, " (it looks like a ZIP archive)"},
      {"SVG", bytesOf("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"), false,
       " (it looks like an SVG image)"},
      {"UTF-8 text", bytesOf("gr\xc3\xbc\xc3\x9f" "e\n"), false, " (it looks like text)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool info : {true, false}) {
      ViewerRun r;
      r.dir().write("file.dat", c.bytes);
      EXPECT_EQ(r.run({info ? "-?" : "-m", "file.dat"}), c.accepted ? 0 : 1);
      if (c.accepted) {
        EXPECT_EQ(r.output(), info ? "\n Begin Metafile \"N\"\n" : "");
        EXPECT_EQ(r.errorOutput(), "");
      } else {
        EXPECT_EQ(r.output(), std::string("\n file.dat is not a CGM file") + c.looksLike + "\n");
        EXPECT_EQ(r.errorOutput(), r.output());
      }
      EXPECT_FALSE(r.device().graphicsActive());
      EXPECT_EQ(r.device().keyWaits(), 0);
    }
  }
}

TEST(FileLoop, InfoModePatternPromptsBeforeEachFile) {
  // Space shows a file, Enter skips one, "x" skips one too, Esc ends.
  ViewerRun r("Space,Space,Enter,x,Esc");
  r.dir().write("a.cgm", tinyMetafile("A"));
  r.dir().write("b.cgm", tinyMetafile("B"));
  r.dir().write("c.cgm", tinyMetafile("C"));
  r.dir().write("d.CGM", tinyMetafile("D"));
  r.dir().write("notes.txt", {'x'});
  EXPECT_EQ(r.run({"-?", "*.cgm"}), 0);
  EXPECT_EQ(r.output(),
            "\n\n File a.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n Begin Metafile \"A\"\n Metafile Version 1"
            "\n\nPress any key to continue or ESC to exit."
            "\n\n File b.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n\n File c.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n\n File d.CGM,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n");
  // The text screen is cleared at start and before every file after the first.
  EXPECT_EQ(r.screenClears(), 4);
  EXPECT_EQ(r.device().keyWaits(), 5);
}

TEST(FileLoop, EscapeAtAPromptEndsTheRun) {
  ViewerRun r("Space,Space,Esc");
  r.dir().write("a.cgm", tinyMetafile("A"));
  r.dir().write("b.cgm", tinyMetafile("B"));
  r.dir().write("c.cgm", tinyMetafile("C"));
  EXPECT_EQ(r.run({"-?", "*.CGM"}), 0);
  EXPECT_EQ(r.device().keyWaits(), 3);
  EXPECT_EQ(r.output().find("File c.cgm"), std::string::npos);
}

TEST(FileLoop, NamesGivenByTheShellAreTakenInOrderAsMatches) {
  ViewerRun r("Space,Space,Space,Space");
  r.dir().write("b.cgm", tinyMetafile("B"));
  r.dir().write("a.cgm", tinyMetafile("A"));
  // The name that names no file is said first; the others are shown and
  // the status says that one was missing.
  EXPECT_EQ(r.run({"-?", "b.cgm", "-m", "missing.cgm", "a.cgm"}), 1);
  EXPECT_EQ(r.errorOutput(), "\nSource File missing.cgm Not Found\n");
  EXPECT_EQ(r.output(),
            "\nSource File missing.cgm Not Found\n"
            "\n\n File b.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n Begin Metafile \"B\"\n Metafile Version 1"
            "\n\nPress any key to continue or ESC to exit."
            "\n\n File a.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n Begin Metafile \"A\"\n Metafile Version 1"
            "\n\nPress any key to continue or ESC to exit.\n");
  EXPECT_EQ(r.viewer().settings.monochrome, 0);  // an option among the names has no effect
}

TEST(FileLoop, InfoModePatternWithAFileThatIsNotCgm) {
  ViewerRun r("Space,Space,Space");
  r.dir().write("a.cgm", {1, 2, 3, 4});
  r.dir().write("b.cgm", tinyMetafile("B"));
  EXPECT_EQ(r.run({"-?", "*.cgm"}), 1);
  EXPECT_EQ(r.errorOutput(), "\n a.cgm is not a CGM file\n");
  EXPECT_EQ(r.output(),
            "\n\n File a.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n a.cgm is not a CGM file\n"
            "\n Press any key to continue or ESC to exit."
            "\n\n File b.cgm,\n Press Space Bar for Information, Enter to skip or ESC to exit.\n"
            "\n Begin Metafile \"B\"\n Metafile Version 1"
            "\n\nPress any key to continue or ESC to exit.\n");
}

TEST(FileLoop, OptionWarningsGoToStandardErrorAndTheOptionsStillAct) {
  ViewerRun r("Enter");
  r.dir().write("a.cgm", onePicture());
  EXPECT_EQ(r.run({"-zzz", "-v99", "a.cgm"}), 0);
  EXPECT_EQ(r.errorOutput(),
            "zant: warning: unknown option \"-zzz\" (ignored)\n"
            "zant: warning: \"-v99\": colour discrimination is 1 to 25; 25 is used\n");
  EXPECT_EQ(r.viewer().settings.colorDiscrimination, 25);
  EXPECT_EQ(r.device().keyWaits(), 1);  // the file was shown
}

TEST(FileLoop, PromptsDrawNamesInTheScreenFont) {
  // The prompt of "é.cgm" draws the font's é (code 130), not its two UTF-8
  // bytes: the same pixels as a name of one character.
  ViewerRun utf8("Esc");
  utf8.dir().write("\xc3\xa9.cgm", onePicture());
  utf8.dir().write("\xc3\xa9z.cgm", onePicture());  // sorted after it
  EXPECT_EQ(utf8.run({"*.cgm"}), 0);
  HeadlessDevice expected(HeadlessOptions{});
  expected.initgraph(kDriverVga, kModeVgaHigh);
  expected.settextjustify(1, 2);
  expected.setcolor(15);
  expected.moveto(307, 159);
  expected.outtext("File \x82.cgm");
  for (int y = 159; y < 167; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(utf8.device().pixel(x, y) != 0, expected.pixel(x, y) != 0) << x << ", " << y;
    }
  }
}

TEST(FileLoop, NoAdapterMeansNoGraphics) {
  ViewerRun r("", kAdapterNone);
  r.dir().write("a.cgm", onePicture());
  EXPECT_EQ(r.run({"a.cgm"}), 1);
  EXPECT_EQ(r.output(), "\n EGA or VGA not found.");
  // The info mode needs no adapter.
  ViewerRun info("", kAdapterNone);
  info.dir().write("a.cgm", onePicture());
  EXPECT_EQ(info.run({"-?", "a.cgm"}), 0);
}

TEST(FileLoop, GraphicsStartAndThePictureWait) {
  struct Case {
    AdapterCode adapter;
    int width, height;
    std::int16_t egaColorAfter;
  };
  const Case cases[] = {
      {kAdapterVgaColour, 640, 480, 0},
      {kAdapterVgaMono, 640, 480, 0},
      {kAdapterEga, 640, 350, 1},  // forced on EGA whatever the options said
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    ViewerRun r("Enter", c.adapter);
    r.dir().write("a.cgm", onePicture());
    EXPECT_EQ(r.run({"a.cgm"}), 0);
    EXPECT_EQ(r.output(), "");
    EXPECT_EQ(r.device().width(), c.width);
    EXPECT_EQ(r.device().height(), c.height);
    EXPECT_EQ(r.viewer().settings.egaColor, c.egaColorAfter);
    EXPECT_EQ(r.viewer().settings.egaAdapter, c.adapter == kAdapterEga ? 1 : 0);
    EXPECT_EQ(r.device().keyWaits(), 1);  // the end of the picture
    EXPECT_FALSE(r.device().graphicsActive());
  }
}

// The box of pixels that are not colour 0.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box inkBox(HeadlessDevice& d) {
  Box b;
  for (int y = 0; y < d.height(); ++y) {
    for (int x = 0; x < d.width(); ++x) {
      if (d.pixel(x, y) == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST(FileLoop, PromptsAreDrawnCentredAtTheirPositions) {
  struct Case {
    AdapterCode adapter;
    int firstRow, secondRow;
  };
  const Case cases[] = {{kAdapterVgaColour, 159, 191}, {kAdapterEga, 116, 148}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    // Esc at the first prompt: the screen then holds the two prompt lines.
    ViewerRun r("Esc", c.adapter);
    r.dir().write("a.cgm", onePicture());
    r.dir().write("b.cgm", onePicture());
    EXPECT_EQ(r.run({"*.cgm"}), 0);
    Box box = inkBox(r.device());
    const int secondLength = 57;  // "Press Space Bar to Display, Enter to skip or ESC to exit."
    EXPECT_GE(box.top, c.firstRow);
    EXPECT_LT(box.top, c.firstRow + 8);
    EXPECT_GE(box.bottom, c.secondRow);
    EXPECT_LT(box.bottom, c.secondRow + 8);
    EXPECT_GE(box.left, 307 - 4 * secondLength);
    EXPECT_LE(box.right, 307 + 4 * secondLength - 1);
    EXPECT_GT(box.right, 307 + 4 * secondLength - 9);
    // The first line, "File A.CGM", lies within its own 80 pixels about x 307.
    for (int y = c.firstRow; y < c.firstRow + 8; ++y) {
      for (int x = 0; x < r.device().width(); ++x) {
        if (r.device().pixel(x, y) != 0) {
          EXPECT_GE(x, 307 - 40);
          EXPECT_LT(x, 307 + 40);
        }
      }
    }
  }
}

TEST(FileLoop, ScreenIsResetBetweenFiles) {
  // Space shows a.cgm, Enter ends its picture; then the prompt for b.cgm.
  ViewerRun r("Space,Enter,Esc");
  r.dir().write("a.cgm", onePicture());
  r.dir().write("b.cgm", onePicture());
  EXPECT_EQ(r.run({"*.cgm"}), 0);
  HeadlessDevice& d = r.device();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(d.paletteRegister(i), kDefaultPalette[i]) << i;
  EXPECT_EQ(d.borderValue(), 0);
  EXPECT_EQ(d.colourPage(), 0);
  EXPECT_EQ(d.getcolor(), 1);
  EXPECT_EQ(d.keyWaits(), 3);
}

TEST(FileLoop, EscapeAtTheEndOfAPictureEndsTheRun) {
  ViewerRun r("Space,Esc");
  r.dir().write("a.cgm", onePicture());
  r.dir().write("b.cgm", onePicture());
  EXPECT_EQ(r.run({"*.cgm"}), 0);
  EXPECT_EQ(r.device().keyWaits(), 2);
  EXPECT_EQ(r.viewer().run.quitRequested, 1);
}

TEST(FileLoop, SingleNonCgmFileLeavesGraphicsBeforeItsMessage) {
  ViewerRun r;
  r.dir().write("x.cgm", {0xFF, 0xFF, 0xFF});
  EXPECT_EQ(r.run({"x.cgm"}), 1);
  EXPECT_EQ(r.errorOutput(), "\n x.cgm is not a CGM file\n");
  EXPECT_FALSE(r.device().graphicsActive());
}

TEST(FileLoop, UnreadableFileIsAFatalError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ViewerRun r;
  std::string path = r.dir().write("locked.cgm", onePicture());
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(r.run({"locked.cgm"}), 1);
  EXPECT_EQ(r.errorOutput(), "\n Fatal error opening locked.cgm, aborting");
  EXPECT_FALSE(r.device().graphicsActive());
  EXPECT_EQ(r.viewer().settings.infoMode, 1);
}

TEST(Dispatcher, AKeyPressedWhileDrawingStopsThePictureAtTheNextPrimitive) {
  struct Case {
    std::uint16_t key;
    int waits, beeps;
    std::int16_t quit;
  };
  const Case cases[] = {
      // "x" ends the drawing; the wait takes it (a beep) and the picture is
      // drawn again, whole this time; its wait gets Space.
      {makeKey('x', 45), 2, 1, 0},
      {makeKey(0, 59), 2, 1, 0},         // F1
      {makeKey(27, 1), 1, 0, 1},         // Escape ends the file and the run
      {makeKey(' ', 57), 1, 0, 0},       // Space lets the picture finish, then ends its wait
      {makeKey(13, 28), 1, 0, 0},        // so does Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ViewerRun r;
    r.dir().write("a.cgm", onePicture());
    r.device().injectKey(c.key);
    EXPECT_EQ(r.run({"a.cgm"}), 0);
    EXPECT_EQ(r.device().keyWaits(), c.waits);
    EXPECT_EQ(r.device().beeps(), c.beeps);
    EXPECT_EQ(r.viewer().run.quitRequested, c.quit);
  }
}

TEST(FileLoop, ExportWritesOnePicturePerPromptAndPictureEnd) {
  // Two files, with one and two pictures: prompt, picture, prompt, picture,
  // picture. Every wait gets Space. The pictures are empty, so only the
  // prompts show anything.
  ViewerRun r("", kAdapterVgaColour, /*writePictures=*/true);
  r.dir().write("a.cgm", Metafile().beginMetafile("A").beginPicture("1").beginPictureBody().endPicture().endMetafile().bytes());
  r.dir().write("b.cgm", Metafile()
                             .beginMetafile("B")
                             .beginPicture("1").beginPictureBody().endPicture()
                             .beginPicture("2").beginPictureBody().endPicture()
                             .endMetafile()
                             .bytes());
  EXPECT_EQ(r.run({"*.cgm"}), 0);
  EXPECT_EQ(r.device().picturesWritten(), 5);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    testing::Picture picture = testing::readPicture(r.device().picturePath(n));
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    // Prompts (pictures 1 and 3) show white text on black.
    bool white = false;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
      const std::uint8_t* p = picture.rgb.data() + i;
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) white = true;
      ASSERT_TRUE((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255));
    }
    EXPECT_EQ(white, n == 1 || n == 3);
  }
  EXPECT_FALSE(std::filesystem::exists(r.device().picturePath(6)));
}

}  // namespace
}  // namespace zant
