// Text on the modern screen in the outline fonts FONT LIST names: the
// fonts' own advances, encodings and weights, every text attribute as the
// stroked text has it, and --fonts stroke keeping the stroked faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cgm/dispatcher.h"
#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "fonts/outline_fonts.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "surface/recording_surface.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Point;
using cgmw::Real;

// The writer's character set list: entry 3 is UTF-8.
constexpr std::int16_t kUtf8Set = 3;

Metafile metafileWith(const std::vector<std::string>& fonts, const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T");
  if (!fonts.empty()) m.fontList(fonts);
  m.characterSetList({{0, "B"}, {1, "A"}, {4, "%/I"}});
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  return m;
}

// Picture 1 on a modern 640 x 480 true-colour screen, white on black.
testing::Picture modernText(const std::vector<std::string>& fonts, const std::function<void(Metafile&)>& body,
                            const std::vector<std::string>& more = {}) {
  const Metafile m = metafileWith(fonts, body);
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", m.bytes());
  std::vector<std::string> args = {"--out", dir.file("out"), "--size", "640x480", "--colour", "true",
                                   "--background", "black"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(input);
  ExportOptions options;
  std::string error;
  EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");  // no configuration file
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runExport(options, host, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  return testing::readPicture(dir.file("out/t-001.png"));
}

bool lit(const testing::Picture& p, int x, int y) {
  const std::uint8_t* c = p.at(x, y);
  return c[0] != 0 || c[1] != 0 || c[2] != 0;
}

struct Box {
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box litBox(const testing::Picture& p) {
  Box b;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (!lit(p, x, y)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// The light of the picture: the sum of its red values.
std::int64_t ink(const testing::Picture& p) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < p.rgb.size(); i += 3) sum += p.rgb[i];
  return sum;
}

// Whether the system's fonts give `name` a face of its own for `c`.
bool hasGlyph(const char* name, char32_t c) {
  OutlineFonts fonts;
  return outlineGlyph(fonts, outlineFace(fonts, name), c)->source != GlyphSource::kPlaceholder;
}

// A text right-aligned at x 600 in a 40-unit cap height: a run H + four of
// a letter starts further left by four of that letter's advances, so the
// difference between "Hiiii" and "HWWWW" is four times W's advance less
// i's, in ems over the cap height (the URW fonts' metrics: Helvetica W 944
// and i 222 thousandths of the em, cap height 718; Times-Roman 944, 278,
// 662; Courier 600 each).
TEST(OutlineText, EachFontAdvancesByItsOwnWidths) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  struct Case {
    const char* font;
    double difference;  // pixels
  };
  const Case cases[] = {
      {"Helvetica", 4.0 * (944 - 222) / 718 * 40},
      {"Times-Roman", 4.0 * (944 - 278) / 662 * 40},
      {"Courier", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const auto leftOf = [&](const char* text) {
      const testing::Picture p = modernText({c.font}, [&](Metafile& m) {
        m.characterHeight(40).textAlignment(3, 4).text(Point{600, 200}, text);
      });
      EXPECT_TRUE(p.ok);
      return litBox(p).left;
    };
    EXPECT_NEAR(leftOf("Hiiii") - leftOf("HWWWW"), c.difference, 3.0);
  }
}

// The Symbol font's bytes are its own encoding: "abg" draws alpha, beta,
// gamma, the glyphs its Greek characters in UTF-8 draw, not Latin letters.
TEST(OutlineText, ASymbolStringDrawsGreek) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  const auto picture = [](const char* font, bool utf8, const char* text) {
    const testing::Picture p = modernText({font}, [&](Metafile& m) {
      if (utf8) m.characterSetIndex(kUtf8Set);
      m.characterHeight(40).text(Point{100, 200}, text);
    });
    EXPECT_TRUE(p.ok);
    return p.rgb;
  };
  const auto bytes = picture("Symbol", false, "abg");
  EXPECT_TRUE(bytes == picture("Symbol", true, "\xCE\xB1\xCE\xB2\xCE\xB3"));
  EXPECT_FALSE(bytes == picture("Helvetica", false, "abg"));
}

// A surface that keeps the calls, on a modern screen.
class RecordingDevice : public HeadlessDevice {
 public:
  explicit RecordingDevice(const HeadlessOptions& options)
      : HeadlessDevice(options), recorder(640, 480, modernScreenMetrics(640, 480, true)) {}
  Surface& surface() override { return recorder; }
  RecordingSurface recorder;
};

HeadlessOptions modernOptions() {
  HeadlessOptions o;
  o.modern.width = 640;
  o.modern.height = 480;
  o.modern.trueColour = true;
  return o;
}

// Each character of a Chinese string in a Chinese font stands in a cell of
// its own, with a glyph of the font's (or of a fallback's) in it and no
// placeholder anywhere.
TEST(OutlineText, AChineseStringDrawsAGlyphInEveryCharacterCell) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  if (!hasGlyph("SimHei", U'\u4E2D')) GTEST_SKIP() << "no Chinese font installed";
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93\xE6\xB5\x8B\xE8\xAF\x95";
  const Metafile m = metafileWith({"SimHei"}, [&](Metafile& f) {
    f.characterSetIndex(kUtf8Set).characterHeight(40).text(Point{50, 200}, text);
  });
  testing::TempDir dir;
  const std::string path = dir.write("t.cgm", m.bytes());
  StringConsole console;
  RecordingDevice device(modernOptions());
  Viewer viewer(device, console);
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");
  ASSERT_EQ(openPictureFile(viewer, host, {}, path), PictureFile::kOpen);
  device.recorder.forget();
  drawPicture(viewer.interpreter, 1);
  closePictureFile(viewer);

  const std::vector<SurfaceCall> runs = device.recorder.callsOf(SurfaceCall::Kind::kOutlineText);
  ASSERT_EQ(runs.size(), 1u);
  const SurfaceCall& run = runs[0];
  EXPECT_EQ(run.text, text);
  ASSERT_EQ(run.positions.size(), 6u);
  EXPECT_EQ(viewer.outlineFonts.counters.placeholders, 0);
  const std::int32_t cell = run.positions[1].x - run.positions[0].x;
  EXPECT_GT(cell, 0);
  for (std::size_t i = 0; i < run.positions.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int32_t from = run.positions[i].x;
    const auto inCell = std::count_if(run.points.begin(), run.points.end(), [&](const SurfacePoint& p) {
      return p.x > from && p.x < from + cell;
    });
    EXPECT_GT(inCell, 12);  // more than a box's eight corners
  }
}

// A bold face puts more ink on the screen than its regular one, sharp and
// smooth.
TEST(OutlineText, BoldIsHeavierThanRegular) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  struct Case {
    const char* regular;
    const char* bold;
    bool smooth;
  };
  const Case cases[] = {
      {"Helvetica", "Helvetica-Bold", false},
      {"Times-Roman", "Times-Bold", true},
      {"Courier", "Courier-Bold", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bold);
    const auto inkOf = [&](const char* font) {
      const testing::Picture p = modernText(
          {font}, [](Metafile& m) { m.characterHeight(30).text(Point{50, 200}, "Heavier than the regular"); },
          c.smooth ? std::vector<std::string>{"--smooth"} : std::vector<std::string>{});
      EXPECT_TRUE(p.ok);
      return ink(p);
    };
    const std::int64_t regular = inkOf(c.regular);
    EXPECT_GT(regular, 0);
    EXPECT_GT(inkOf(c.bold), regular * 12 / 10);
  }
}

// The text attributes shape outline text as they shape the stroked: the
// path and the orientation turn the line, the alignment places it, the
// restricted box holds it, APPEND TEXT goes on where the text before it
// ended, and TEXT FONT INDEX picks from FONT LIST.
TEST(OutlineText, EveryTextAttributeApplies) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  struct Case {
    const char* label;
    std::function<void(Metafile&)> setUp;
    bool tall;  // the line runs up or down the screen
    int off;    // how far the ink's middle may lie from the text point
  };
  const Case cases[] = {
      {"path right", [](Metafile&) {}, false, 3},
      {"path left", [](Metafile& m) { m.textPath(1); }, false, 3},
      {"path up", [](Metafile& m) { m.textPath(2); }, true, 3},
      {"path down", [](Metafile& m) { m.textPath(3); }, true, 3},
      {"turned a quarter", [](Metafile& m) { m.characterOrientation(Point{-1, 0}, Point{0, 1}); }, true, 3},
      // Slanted by the cap height: the line's ends lean apart.
      {"sheared", [](Metafile& m) { m.characterOrientation(Point{1, 1}, Point{1, 0}); }, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::Picture p = modernText({"Helvetica"}, [&](Metafile& m) {
      c.setUp(m);
      m.characterHeight(20).textAlignment(2, 3).text(Point{320, 240}, "Outline");
    });
    ASSERT_TRUE(p.ok);
    const Box b = litBox(p);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.height() > b.width(), c.tall);
    // Centred on the text point (screen row 479 - 240) in both directions.
    EXPECT_NEAR((b.left + b.right) / 2.0, 320, c.off);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 239, c.off);
  }
  // Boxed-cap: the capitals from the box's bottom to its top (the round
  // ones a little past it), the line as wide as the box, whatever the
  // height asked.
  const Box boxed = litBox(modernText({"Times-Roman"}, [](Metafile& m) {
    m.characterHeight(150).restrictedTextType(2).restrictedText(300, 40, Point{100, 100}, "HEXAGON");
  }));
  EXPECT_NEAR(boxed.bottom, 379, 1);
  EXPECT_NEAR(boxed.top, 379 - 40, 2);
  EXPECT_NEAR(boxed.left, 100, 3);
  EXPECT_NEAR(boxed.right, 400, 3);
  // APPEND TEXT, the second run in the second font of the list.
  const auto appended = modernText({"Courier", "Times-Roman"}, [](Metafile& m) {
    m.characterHeight(30).text(Point{50, 200}, "Out", cgmw::kNotFinal);
    m.textFontIndex(2).appendText("line");
  });
  const auto whole = modernText({"Courier", "Times-Roman"}, [](Metafile& m) {
    m.characterHeight(30).text(Point{50, 200}, "Out", cgmw::kNotFinal);
    m.appendText("line");
  });
  EXPECT_FALSE(appended.rgb == whole.rgb);
  const Box run = litBox(appended);
  const Box courierOnly = litBox(whole);
  EXPECT_LT(run.right, courierOnly.right);  // Times' "line" is narrower than Courier's
}

// --fonts stroke draws the modern screen's text in the stroked faces, which
// take no name: the fonts of the list no longer matter.
TEST(OutlineText, StrokeFontsKeepTheStrokedFaces) {
  if (!outlineFontsBuilt()) GTEST_SKIP() << "no outline fonts in this build";
  const auto picture = [](const char* font, const std::vector<std::string>& more) {
    const testing::Picture p = modernText(
        {font}, [](Metafile& m) { m.characterHeight(30).text(Point{50, 200}, "Stroked or not"); }, more);
    EXPECT_TRUE(p.ok);
    return p.rgb;
  };
  const std::vector<std::string> stroke = {"--fonts", "stroke"};
  EXPECT_TRUE(picture("Helvetica", stroke) == picture("Courier", stroke));
  EXPECT_FALSE(picture("Helvetica", {}) == picture("Courier", {}));
  EXPECT_FALSE(picture("Helvetica", {}) == picture("Helvetica", stroke));
}

}  // namespace
}  // namespace zant
