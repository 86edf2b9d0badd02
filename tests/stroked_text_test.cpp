// The stroked text layout on the real font images, and text through the
// whole viewer, pixel by pixel.
#include "text/stroked_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "platform/headless_device.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "support/viewer_run.h"
#include "text/font_images.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Point;
using cgmw::Real;
using cgmw::Rgb;

// The three fonts registered as the viewer registers them.
class Fonts : public ::testing::Test {
 protected:
  Fonts() : device(HeadlessOptions{}) {
    EXPECT_EQ(registerStrokedFont(fonts, memory, tripFontImage(), 30), 0);
    EXPECT_EQ(registerStrokedFont(fonts, memory, tscrFontImage(), 30), 0);
    EXPECT_EQ(registerStrokedFont(fonts, memory, simpFontImage(), 28), 0);
    device.initgraph(kDriverVga, kModeVgaHigh);
    computeMapping(mapping, device, VdcRect{-16383, -16383, 16384, 16384});
    attributes.characterUpX = 0;
    attributes.characterUpY = 100;
    attributes.characterBaseX = 100;
    attributes.characterBaseY = 0;
  }
  ~Fonts() override { releaseStrokedFonts(fonts); }

  // A TRIP run of character height 240 with the font map's default width
  // and spacing (100 per cent, 0.1 of the height).
  TextRun tripRun(const std::string& text) {
    TextRun run;
    run.font = 0;
    run.charHeight = 240;
    run.expansion = kFixedOne;
    run.spacing = 10 * 65536 / 100;
    run.text = text;
    return run;
  }
  PendingText pendingOf(std::vector<TextRun> runs) {
    PendingText pending;
    pending.runs = std::move(runs);
    return pending;
  }
  const StrokedFont& trip() const { return fonts.fonts[0]; }
  int widthOf(char c) const { return glyphWidth(trip(), glyphIndex(trip(), c)); }

  MemorySource memory;
  StrokedFontTable fonts;
  HeadlessDevice device;
  DeviceMapping mapping;
  TextAttributes attributes;
};

TEST_F(Fonts, TheDefaultFrameIsUprightWithoutSkew) {
  const TextFrame frame = textFrame(attributes);
  EXPECT_EQ(frame.baseAngle, 0);
  EXPECT_EQ(frame.upAngle, 900);
  EXPECT_EQ(frame.skewCosine, 0);
  EXPECT_EQ(frame.skewSine, 32767);
  EXPECT_EQ(frame.baseLength, frame.upLength);
  EXPECT_EQ(frameToVdc(frame, 0, 100), (Vector16{0, 99}));
  EXPECT_EQ(frameToVdc(frame, 0, -100), (Vector16{0, -100}));
}

TEST_F(Fonts, TheLayoutOfATripRun) {
  PendingText pending = pendingOf({tripRun("A")});
  drawText(device, mapping, fonts, pending, attributes);
  const TextRun& run = pending.runs[0];
  EXPECT_EQ(run.scale, 655360);  // 10.0: 240 over the cap height 24
  EXPECT_EQ(run.xScale, 65536);
  EXPECT_EQ(run.spacingVdc, 23);
  // A capital advances by ten times its width in the table, plus the
  // spacing; one character measures without the spacing.
  EXPECT_EQ(measureRun(trip(), run), 10 * widthOf('A'));
  PendingText two = pendingOf({tripRun("AA")});
  drawText(device, mapping, fonts, two, attributes);
  EXPECT_EQ(measureRun(trip(), two.runs[0]), 2 * 10 * widthOf('A') + 23);
}

TEST_F(Fonts, AlignmentOffsets) {
  struct Case {
    const char* label;
    std::int16_t horizontal, vertical;
    std::function<int(int width)> du;
    int dv;
  };
  // dv goes through the frame: (v x 32767) >> 15, so 70 becomes 69.
  const Case cases[] = {
      {"top", 0, 1, [](int) { return 0; }, -300},
      {"cap", 0, 2, [](int) { return 0; }, -240},
      {"half", 0, 3, [](int) { return 0; }, -120},
      {"base", 0, 4, [](int) { return 0; }, 0},
      {"bottom", 0, 5, [](int) { return 0; }, 69},
      {"left", 1, 0, [](int) { return 0; }, 0},
      {"centre", 2, 0, [](int w) { return -(w / 2); }, 0},
      {"right", 3, 0, [](int w) { return -w; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    attributes.horizontalAlignment = c.horizontal;
    attributes.verticalAlignment = c.vertical;
    PendingText pending = pendingOf({tripRun("HELLO")});
    pending.textX = 1000;
    pending.textY = 2000;
    drawText(device, mapping, fonts, pending, attributes);
    const int width = measureRun(trip(), pending.runs[0]);
    EXPECT_EQ(pending.textX, 1000 + c.du(width));
    EXPECT_EQ(pending.textY, 2000 + c.dv);
  }
  // Continuous alignment: a quarter of the width and half the height.
  attributes.horizontalAlignment = 4;
  attributes.verticalAlignment = 6;
  attributes.continuousHorizontalAlignment = kFixedOne / 4;
  attributes.continuousVerticalAlignment = kFixedOne / 2;
  PendingText pending = pendingOf({tripRun("HELLO")});
  drawText(device, mapping, fonts, pending, attributes);
  const int width = measureRun(trip(), pending.runs[0]);
  EXPECT_EQ(pending.textX, -((width * 65536 / 4) >> 16));
  EXPECT_EQ(pending.textY, ((-((370 * 32768) >> 16) + 70) * 32767) >> 15);
}

TEST_F(Fonts, ABaseVectorTwiceTheUpVectorDoublesWidthsAndSpacing) {
  attributes.characterBaseX = 200;
  PendingText pending = pendingOf({tripRun("AA")});
  drawText(device, mapping, fonts, pending, attributes);
  EXPECT_EQ(pending.runs[0].xScale, 131072);
  EXPECT_EQ(pending.runs[0].spacingVdc, 46);
  EXPECT_EQ(pending.runs[0].scale, 655360);  // the height stays
}

TEST_F(Fonts, RestrictedTextShrinksToItsBox) {
  struct Case {
    const char* label;
    std::int16_t boxWidth, boxHeight;
    Fixed16 scale;
  };
  // TRIP at height 240 is 370 high (top 300, bottom -70).
  const Case cases[] = {
      {"half as high", 30000, 185, (655360 / 370) * 185},
      {"high enough", 30000, 370, 655360},
      {"a box given by negative deltas is the same box", -30000, -185, (655360 / 370) * 185},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PendingText pending = pendingOf({tripRun("AB")});
    pending.restricted = 1;
    pending.boxWidth = c.boxWidth;
    pending.boxHeight = c.boxHeight;
    drawText(device, mapping, fonts, pending, attributes);
    EXPECT_EQ(pending.runs[0].scale, c.scale);
  }
  // Too wide: shrunk again to the box's width.
  PendingText wide = pendingOf({tripRun("ABCDEFGH")});
  wide.restricted = 1;
  wide.boxWidth = 400;
  wide.boxHeight = 370;
  drawText(device, mapping, fonts, wide, attributes);
  EXPECT_LT(wide.runs[0].scale, 655360 / 3);
  EXPECT_LE(measureRun(trip(), wide.runs[0]), 400);
}

TEST_F(Fonts, NothingIsDrawnWithoutAnUpVectorOrIntoAnEmptyBox) {
  attributes.characterUpY = 0;  // no length
  PendingText pending = pendingOf({tripRun("AB")});
  drawText(device, mapping, fonts, pending, attributes);
  attributes.characterUpY = 100;
  PendingText empty = pendingOf({tripRun("AB")});
  empty.restricted = 1;
  empty.boxWidth = 0;
  empty.boxHeight = 100;
  drawText(device, mapping, fonts, empty, attributes);
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lit += device.pixel(x, y) != 0;
  }
  EXPECT_EQ(lit, 0);
}

TEST_F(Fonts, BytesBelowTheFirstCharacterAreSkippedButCountInTheWidth) {
  PendingText pending = pendingOf({tripRun("A\nA")});
  drawText(device, mapping, fonts, pending, attributes);
  EXPECT_EQ(measureRun(trip(), pending.runs[0]), 2 * 10 * widthOf('A') + 2 * 23);
}

TEST_F(Fonts, TwoRunsInDifferentFontsShareTheTallerTop) {
  // TRIP is 30 units high over a cap of 24, SIMP 28 over 28: at the same
  // character height TRIP reaches higher.
  attributes.verticalAlignment = 1;  // top
  TextRun simp = tripRun("B");
  simp.font = 2;
  PendingText pending = pendingOf({simp, tripRun("A")});
  drawText(device, mapping, fonts, pending, attributes);
  EXPECT_EQ(pending.textY, -300);
}

TEST_F(Fonts, FontNumbersFold) {
  EXPECT_EQ(fontOf(fonts, 4), &fonts.fonts[1]);
  EXPECT_EQ(fontOf(fonts, -2), &fonts.fonts[0]);
  EXPECT_EQ(fontOf(fonts, 2), &fonts.fonts[2]);
}

// --- through the viewer -----------------------------------------------------

// A picture whose VDC are the screen's pixels, y up: VDC (x, y) is pixel
// (x, 479 - y).
std::unique_ptr<testing::ViewerRun> drawPicture(const std::function<void(Metafile&)>& body,
                                                 const std::string& keys = "",
                                                 bool pictures = false) {
  Metafile m;
  m.beginMetafile("T").beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  auto r = std::make_unique<testing::ViewerRun>(keys, kAdapterVgaColour, pictures);
  r->dir().write("t.cgm", m.bytes());
  EXPECT_EQ(r->run({"t.cgm"}), 0);
  return r;
}

struct Box {
  int left = 640, top = 480, right = -1, bottom = -1;
};
Box litBox(RasterDevice& d, int colour = -1) {
  Box b;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int v = d.pixel(x, y);
      if (v == 0 || (colour >= 0 && v != colour)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST(TextPixels, CapitalsSpanTheCharacterHeightAboveTheBaseline) {
  // SIMP (the default font) has a cap height of 28 font units: a height of
  // 56 is two pixels a unit.
  auto r = drawPicture([](Metafile& m) { m.characterHeight(56).text(Point{100, 100}, "HEH"); });
  const Box b = litBox(r->device());
  EXPECT_EQ(b.bottom, 479 - 100);       // on the baseline
  EXPECT_NEAR(b.top, 479 - 100 - 56, 1);  // the capitals' top, within the frame's rounding
  EXPECT_GE(b.left, 100);
}

TEST(TextPixels, CentreAndRightAlignmentPlaceTheText) {
  struct Case {
    std::int16_t alignment;
    std::function<void(const Box&)> check;
  };
  const Case cases[] = {
      {2, [](const Box& b) { EXPECT_NEAR((b.left + b.right) / 2, 320, 4); }},
      {3, [](const Box& b) { EXPECT_NEAR(b.right, 320, 6); EXPECT_LE(b.right, 320); }},
      {1, [](const Box& b) { EXPECT_NEAR(b.left, 320, 6); EXPECT_GE(b.left, 320); }},  // M's left bearing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    auto r = drawPicture([&](Metafile& m) {
      m.characterHeight(28).textAlignment(c.alignment, 0).text(Point{320, 200}, "MIDDLE");
    });
    c.check(litBox(r->device()));
  }
}

TEST(TextPixels, AnUpVectorAtNinetyDegreesDrawsVerticalText) {
  // Base vector up the screen, up vector to the left: the line runs upwards.
  auto r = drawPicture([](Metafile& m) {
    m.characterHeight(28).characterOrientation(Point{-28, 0}, Point{0, 28});
    m.text(Point{300, 100}, "VERTICAL");
  });
  const Box b = litBox(r->device());
  EXPECT_GT(b.bottom - b.top, 3 * (b.right - b.left));
  EXPECT_LE(b.right, 300);        // left of the base line
  EXPECT_NEAR(b.bottom, 379, 2);  // starting at the text position
}

TEST(TextPixels, AMirroredUpVectorMirrorsTheText) {
  auto upright = drawPicture([](Metafile& m) { m.characterHeight(28).text(Point{100, 200}, "TEXT"); });
  auto mirrored = drawPicture([](Metafile& m) {
    m.characterHeight(28).characterOrientation(Point{0, -28}, Point{28, 0});
    m.text(Point{100, 200}, "TEXT");
  });
  const Box a = litBox(upright->device());
  const Box b = litBox(mirrored->device());
  EXPECT_EQ(a.bottom, 279);       // above the baseline
  EXPECT_GE(b.top, 279);          // below it
  EXPECT_NEAR(b.bottom - 279, 279 - a.top, 1);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
}

// Skewed and stretched characters: the same up and base vectors at any
// scale draw the same text, sheared by the angle between them and as wide
// as the base vector's length over the up vector's says.
TEST(TextPixels, UpAndBaseVectorsShearAndStretchTheCharactersAtAnyScale) {
  const auto box = [](Point up, Point base) {
    auto r = drawPicture([&](Metafile& m) {
      m.characterHeight(56).characterOrientation(up, base).text(Point{100, 200}, "IIII");
    });
    return litBox(r->device());
  };
  const Box upright = box({0, 1}, {1, 0});
  ASSERT_EQ(upright.bottom, 279);
  const int height = upright.bottom - upright.top;
  const int width = upright.right - upright.left;
  const int bearing = upright.left - 100;
  struct Case {
    const char* label;
    Point up, base;
    double shear;  // how far right the tops lean, per unit of height
    double widthFactor;  // the line's length against the upright one's
  };
  const Case cases[] = {
      {"skewed 45 degrees, small", {1, 1}, {1, 0}, 1.0, 1.0 / std::sqrt(2.0)},
      {"skewed 45 degrees, medium", {300, 300}, {300, 0}, 1.0, 1.0 / std::sqrt(2.0)},
      {"skewed 45 degrees, long", {30000, 30000}, {30000, 0}, 1.0, 1.0 / std::sqrt(2.0)},
      {"leaning back", {-20000, 20000}, {20000, 0}, -1.0, 1.0 / std::sqrt(2.0)},
      {"narrow, small", {0, 2}, {1, 0}, 0.0, 0.5},
      {"narrow, long", {0, 32000}, {16000, 0}, 0.0, 0.5},
      {"wide, long", {0, 16000}, {32000, 0}, 0.0, 2.0},
      {"skewed and wide", {-1, 2}, {3, 0}, -0.5, 3.0 / std::sqrt(5.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Box b = box(c.up, c.base);
    // Height along the up vector: the capitals' top is the height times the
    // sine of the angle between the vectors above the baseline.
    const double sine = std::abs(double(c.base.x) * c.up.y - double(c.base.y) * c.up.x) /
                        (std::hypot(c.up.x, c.up.y) * std::hypot(c.base.x, c.base.y));
    const double rise = height * sine;
    EXPECT_EQ(b.bottom, 279);
    EXPECT_NEAR(b.bottom - b.top, rise, 2);
    // The shear moves the tops sideways; the strokes' own width stays.
    const double lean = c.shear * rise;
    // (The spacing is rounded to whole VDC units, so a few pixels lie in
    // the line's length.)
    const double length = (width - 1) * c.widthFactor + 1;  // the strokes one pixel wide
    EXPECT_NEAR(b.right - b.left, length + std::abs(lean), 5);
    EXPECT_NEAR(b.left, 100 + bearing * c.widthFactor + std::min(0.0, lean), 3);
  }
}

TEST(TextPixels, TwoRunsOfOneLineKeepTheirColours) {
  auto r = drawPicture([](Metafile& m) {
    m.colourTable(2, {Rgb{255, 0, 0}});
    m.characterHeight(28).text(Point{100, 200}, "AAAA", cgmw::kNotFinal);
    m.textColour(2).appendText("BBBB");
  });
  const Box white = litBox(r->device(), 1);
  const Box red = litBox(r->device(), 2);
  EXPECT_LT(white.right, red.left);
  EXPECT_GE(white.left, 100);
}

TEST(TextPixels, APendingTextIsNotCarriedIntoTheNextPictureOrARedraw) {
  // Picture 1 draws "Y", then leaves "X" pending at its end. Picture 2's
  // text must still be drawn, and so must "Y" when picture 1 is drawn again
  // after a zoom.
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("1").vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.characterHeight(28).text(Point{100, 200}, "Y");
  m.text(Point{300, 200}, "X", cgmw::kNotFinal);
  m.endPicture();
  m.beginPicture("2").vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.characterHeight(28).text(Point{100, 100}, "Z");
  m.endPicture().endMetafile();
  testing::ViewerRun r("KP+,KP-,Space,Space", kAdapterVgaColour, true);
  r.dir().write("t.cgm", m.bytes());
  ASSERT_EQ(r.run({"t.cgm"}), 0);
  ASSERT_EQ(r.device().picturesWritten(), 4);
  const auto litNear = [&](int n, int x, int y) {
    const testing::Picture p = testing::readPicture(r.device().picturePath(n));
    for (int dy = -30; dy <= 0; ++dy) {
      for (int dx = 0; dx <= 30; ++dx) {
        if (p.at(x + dx, y + dy)[0] != 0) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(litNear(1, 100, 279));  // Y
  EXPECT_FALSE(litNear(1, 300, 279));  // X is pending, never drawn
  EXPECT_TRUE(litNear(3, 100, 279));  // Y again, after zooming in and out
  EXPECT_TRUE(litNear(4, 100, 379));  // Z in picture 2
}

// The screen after a text of `letters` capitals of height 3000 at (100, 16000)
// in the extent (0, 0)-(32767, 32767), optionally zoomed in.
std::vector<std::uint8_t> longTextScreen(int letters, const std::string& keys = "") {
  Metafile m;
  m.beginMetafile("T").beginPicture("P").vdcExtent(0, 0, 32767, 32767).beginPictureBody();
  m.characterHeight(3000).text(Point{100, 16000}, std::string(static_cast<std::size_t>(letters), 'W'));
  m.endPicture().endMetafile();
  testing::ViewerRun r(keys);
  r.dir().write("t.cgm", m.bytes());
  EXPECT_EQ(r.run({"t.cgm"}), 0);
  const std::uint8_t* frame = r.device().frame();
  return std::vector<std::uint8_t>(frame, frame + 640 * 480);
}

TEST(TextPixels, TextFarPastTheScreenStaysOffItInsteadOfWrappingBack) {
  // The first letter that adds nothing to the picture lies wholly past the
  // extent's edge; every later one does too, so the 40 letters draw exactly
  // what the letters before it draw, and nothing else.
  std::vector<std::uint8_t> previous = longTextScreen(1);
  int fit = 1;
  while (fit < 40) {
    std::vector<std::uint8_t> next = longTextScreen(fit + 1);
    if (next == previous) break;
    previous = std::move(next);
    ++fit;
  }
  ASSERT_GT(fit, 5);
  ASSERT_LT(fit, 20) << "the letters should run past the extent well before the 40th";
  EXPECT_TRUE(longTextScreen(40) == previous) << "the letters past the screen come back onto it";

  // Zoomed in, where the strokes' device positions leave 16 bits: the same
  // letters and only those.
  const std::string zoom = "KP+ KP+ KP+ KP+ KP+ Space";
  const std::vector<std::uint8_t> zoomed = longTextScreen(fit, zoom);
  EXPECT_NE(zoomed, std::vector<std::uint8_t>(zoomed.size(), 0)) << "the view shows some of the text";
  EXPECT_TRUE(longTextScreen(40, zoom) == zoomed);
}

// --- text paths, restricted text types, ISO 10646 strings --------------------

std::vector<std::uint8_t> screenOf(testing::ViewerRun& r) {
  const std::uint8_t* frame = r.device().frame();
  return std::vector<std::uint8_t>(frame, frame + 640 * 480);
}

// Two letters in two colours on each path: where the second lies beside the
// first, and where the alignment puts the pair.
TEST(TextPaths, TheCharactersAdvanceAlongThePathAndAlignAsThePathSays) {
  struct Case {
    const char* label;
    std::int16_t path, horizontal, vertical;
    std::function<void(const Box& first, const Box& second, const Box& both)> check;
  };
  // The position is (320, 240), pixel (320, 239); SIMP, capitals 28 high.
  const Case cases[] = {
      {"right, normal: left and base", 0, 0, 0,
       [](const Box& a, const Box& b, const Box& all) {
         EXPECT_LT(a.right, b.left);
         EXPECT_GE(all.left, 320);
         EXPECT_EQ(all.bottom, 239);
       }},
      {"left, normal: right and base", 1, 0, 0,
       [](const Box& a, const Box& b, const Box& all) {
         EXPECT_LT(b.right, a.left);
         EXPECT_LE(all.right, 320);
         EXPECT_GE(all.right, 312);
         EXPECT_EQ(all.bottom, 239);
       }},
      {"up, normal: centre and the first character's base", 2, 0, 0,
       [](const Box& a, const Box& b, const Box& all) {
         EXPECT_LT(b.bottom, a.top);
         EXPECT_NEAR((all.left + all.right) / 2, 320, 2);
         EXPECT_EQ(a.bottom, 239);
       }},
      {"down, normal: centre and the first character's top", 3, 0, 0,
       [](const Box& a, const Box& b, const Box& all) {
         EXPECT_LT(a.bottom, b.top);
         EXPECT_NEAR((all.left + all.right) / 2, 320, 2);
         EXPECT_GE(a.top, 239);
         EXPECT_LE(a.top, 239 + 4);  // the font's top line is a little above its capitals
       }},
      {"up, left and bottom", 2, 1, 5,
       [](const Box&, const Box&, const Box& all) {
         EXPECT_GE(all.left, 320);
         EXPECT_NEAR(all.bottom, 239 - 7, 1);  // the descender line (7 units) below the first letter
       }},
      {"down, right and bottom", 3, 3, 5,
       [](const Box&, const Box&, const Box& all) {
         EXPECT_LE(all.right, 320);
         EXPECT_NEAR(all.bottom, 239 - 7, 1);  // the descender line below the last letter
       }},
      {"left, centre and top", 1, 2, 1,
       [](const Box&, const Box&, const Box& all) {
         EXPECT_NEAR((all.left + all.right) / 2, 320, 3);
         EXPECT_GE(all.top, 239);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = drawPicture([&](Metafile& m) {
      m.colourTable(2, {Rgb{255, 0, 0}});
      m.characterHeight(28).textPath(c.path).textAlignment(c.horizontal, c.vertical);
      m.text(Point{320, 240}, "H", cgmw::kNotFinal);
      m.textColour(2).appendText("E");
    });
    c.check(litBox(r->device(), 1), litBox(r->device(), 2), litBox(r->device()));
  }
}

// A vertical path shrunk into a box: the descender of one character and
// the capital beside it keep the room the font body and the spacing give
// them, whatever the shrink (two pixels a VDC unit here).
TEST(TextPaths, VerticalCharactersShrunkIntoABoxDoNotTouch) {
  struct Case {
    std::int16_t path;
    const char* first;
    const char* second;
    std::int16_t boxWidth, boxHeight;
  };
  const Case cases[] = {
      {2, "U", "p", 16, 40}, {2, "U", "p", 16, 36}, {2, "T", "g", 12, 44},
      {3, "p", "U", 16, 40}, {3, "q", "T", 14, 37}, {2, "E", "y", 30, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path " << c.path << " " << c.first << c.second << " in "
                                      << c.boxWidth << " x " << c.boxHeight);
    Metafile m;
    m.beginMetafile("T").beginPicture("P").vdcExtent(0, 0, 319, 239).beginPictureBody();
    m.colourTable(2, {Rgb{255, 0, 0}});
    m.characterHeight(20).textPath(c.path);
    m.restrictedText(c.boxWidth, c.boxHeight, Point{100, 120}, c.first, cgmw::kNotFinal);
    m.textColour(2).appendText(c.second);
    m.endPicture().endMetafile();
    testing::ViewerRun r("", kAdapterVgaColour, false);
    r.dir().write("t.cgm", m.bytes());
    ASSERT_EQ(r.run({"t.cgm"}), 0);
    const Box first = litBox(r.device(), 1);
    const Box second = litBox(r.device(), 2);
    ASSERT_GE(first.right, 0);
    ASSERT_GE(second.right, 0);
    if (c.path == 2) {
      EXPECT_LT(second.bottom + 1, first.top);  // a row free between them
    } else {
      EXPECT_LT(first.bottom + 1, second.top);
    }
  }
}

TEST(TextPaths, PathRightGivenIsTheLayoutWithoutAPath) {
  const auto text = [](std::int16_t path) {
    return [path](Metafile& m) {
      if (path >= 0) m.textPath(path);
      m.characterHeight(20).textAlignment(2, 3).text(Point{300, 200}, "Path right");
      m.restrictedText(80, 10, Point{100, 100}, "in a small box");
    };
  };
  EXPECT_TRUE(screenOf(*drawPicture(text(0))) == screenOf(*drawPicture(text(-1))));
}

// --- text along a compound text path ------------------------------------------

// The lines of a compound text path are the path, not a drawing; with
// GENERALIZED TEXT PATH MODE on, text follows them from their start.
TEST(TextOnAPath, TheLinesOfACompoundTextPathAreNotDrawn) {
  auto r = drawPicture([](Metafile& m) {
    m.beginCompoundTextPath();
    m.polyline({{100, 100}, {500, 300}});
    m.circularArcCentre(Point{320, 240}, Point{100, 0}, Point{0, 100}, 100);
    m.endCompoundTextPath();
  });
  EXPECT_EQ(litBox(r->device()).right, -1);
}

TEST(TextOnAPath, TextFollowsThePathWhereverItStands) {
  // The same text as the straight line it makes along a straight path:
  // turned up the screen (axis-tangential) it is the text whose base
  // vector points up; upright along a level path (non-tangential) it is
  // the plain text; either is drawn at the path, not at its position.
  struct Case {
    const char* label;
    std::int16_t mode;
    std::vector<Point> path;
    Point up, base, at;
    bool level;
  };
  const Case cases[] = {
      {"axis-tangential, up the screen", 2, {{320, 100}, {320, 450}}, {-1, 0}, {0, 1}, {320, 100}, false},
      {"non-tangential, level", 1, {{100, 200}, {600, 200}}, {0, 1}, {1, 0}, {100, 200}, true},
      {"axis-tangential, level, backwards", 2, {{600, 200}, {100, 200}}, {0, -1}, {-1, 0}, {600, 200}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto along = drawPicture([&](Metafile& m) {
      m.characterHeight(28).beginCompoundTextPath().polyline(c.path).endCompoundTextPath();
      m.generalizedTextPathMode(c.mode).text(Point{20, 20}, "PATH");
    });
    auto straight = drawPicture([&](Metafile& m) {
      m.characterHeight(28).characterOrientation(c.up, c.base).text(c.at, "PATH");
    });
    const Box a = litBox(along->device());
    const Box b = litBox(straight->device());
    ASSERT_GE(b.right, 0);
    // Across the path within the pixel its points are kept to; along it
    // within the spacing, which the path's layout does not round to whole
    // units for each character.
    const int alongX = c.level ? 3 : 1;
    const int alongY = c.level ? 1 : 3;
    EXPECT_NEAR(a.left, b.left, alongX);
    EXPECT_NEAR(a.right, b.right, alongX);
    EXPECT_NEAR(a.top, b.top, alongY);
    EXPECT_NEAR(a.bottom, b.bottom, alongY);
  }
}

TEST(TextOnAPath, TurnedCharactersGoRoundACorner) {
  // A path right along y = 240 to x = 320, then up the screen. The first
  // run lies along the level part, the second, past the corner, along the
  // rising part; upright (non-tangential) characters of the second run
  // are stacked up the screen too, but stand as wide as they are.
  struct Case {
    std::int16_t mode;
    bool turned;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.mode);
    auto r = drawPicture([&](Metafile& m) {
      m.colourTable(2, {Rgb{255, 0, 0}});
      m.characterHeight(20).generalizedTextPathMode(c.mode);
      m.beginCompoundTextPath().polyline({{120, 240}, {320, 240}, {320, 460}}).endCompoundTextPath();
      m.text(Point{0, 0}, "MMMMMMMM", cgmw::kNotFinal);
      m.textColour(2).appendText(" HHHHHHHHHH");
    });
    const Box level = litBox(r->device(), 1);
    const Box rising = litBox(r->device(), 2);
    EXPECT_GE(level.left, 120);
    EXPECT_LE(level.right, 330);
    EXPECT_NEAR(level.bottom, 479 - 240, 1);
    EXPECT_LT(rising.bottom, 479 - 240);      // above the corner
    EXPECT_GT(rising.bottom - rising.top, 5 * (rising.right - rising.left));
    if (c.turned) {
      EXPECT_LE(rising.right, 321);  // lying on their left of the rising line
    } else {
      EXPECT_GE(rising.right, 322);  // standing across it
    }
  }
}

TEST(TextOnAPath, TheAlignmentPlacesTheTextAlongThePath) {
  // Without a compound text path the path is the bottom edge of the VDC
  // extent; centred, the text's middle is the path's middle.
  const auto box = [](std::int16_t horizontal, bool defined) {
    auto r = drawPicture([&](Metafile& m) {
      m.characterHeight(28).generalizedTextPathMode(2).textAlignment(horizontal, 0);
      if (defined) m.beginCompoundTextPath().polyline({{100, 300}, {500, 300}}).endCompoundTextPath();
      m.text(Point{50, 50}, "ALIGNED");
    });
    return litBox(r->device());
  };
  const Box left = box(1, true);
  const Box centre = box(2, true);
  const Box right = box(3, true);
  EXPECT_NEAR(left.left, 100, 4);
  EXPECT_NEAR((centre.left + centre.right) / 2, 300, 3);
  EXPECT_NEAR(right.right, 500, 4);
  EXPECT_EQ(left.bottom, 479 - 300);
  const Box edge = box(0, false);
  EXPECT_EQ(edge.bottom, 479);
  EXPECT_NEAR(edge.left, 0, 4);
}

// RESTRICTED TEXT of each type in a box larger and smaller than the text
// (capitals only, so that the cap types fill the box from the baseline).
TEST(RestrictedTextTypes, TheTextIsScaledToItsBox) {
  struct Case {
    std::int16_t type;
    std::int16_t boxWidth, boxHeight;
    std::function<void(const Box&, int w, int h)> check;
  };
  // The box's corner is (100, 100), pixel (100, 379).
  const auto fillsWidth = [](const Box& b, int w, int) {
    EXPECT_NEAR(b.right - b.left, w, w / 8 + 2);
  };
  const auto capsFillHeight = [](const Box& b, int, int h) {
    EXPECT_EQ(b.bottom, 379);
    EXPECT_NEAR(b.bottom - b.top, h, 2);
  };
  // The isotropic types: the text fits and meets the box on one side. The
  // capitals of SIMP are 28 of its 35 units from top to descender line.
  const auto fitsOneWay = [](const Box& b, int w, int h, bool all) {
    const int capitals = all ? h * 28 / 35 : h;
    EXPECT_LE(b.right - b.left, w + 1);
    EXPECT_LE(b.bottom - b.top, capitals + 1);
    const bool wide = std::abs((b.right - b.left) - w) <= w / 8 + 2;
    const bool tall = std::abs((b.bottom - b.top) - capitals) <= 2;
    EXPECT_TRUE(wide || tall) << b.right - b.left << " x " << b.bottom - b.top;
  };
  const auto capFits = [&](const Box& b, int w, int h) { fitsOneWay(b, w, h, false); };
  const auto allFits = [&](const Box& b, int w, int h) { fitsOneWay(b, w, h, true); };
  const Case cases[] = {
      {2, 400, 60, [&](const Box& b, int w, int h) { fillsWidth(b, w, h); capsFillHeight(b, w, h); }},
      {2, 60, 10, [&](const Box& b, int w, int h) { fillsWidth(b, w, h); capsFillHeight(b, w, h); }},
      {3, 400, 60, [&](const Box& b, int w, int h) { fillsWidth(b, w, h); EXPECT_LT(b.bottom - b.top, h); }},
      {4, 400, 60, capFits},
      {4, 60, 100, capFits},
      {5, 400, 60, allFits},
      {5, 30, 10, allFits},
      {6, 500, 30, [&](const Box& b, int w, int h) { fillsWidth(b, w, h); capsFillHeight(b, w, h); }},
      {6, 90, 30, [&](const Box& b, int w, int) { EXPECT_LE(b.right - b.left, w + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " box " << c.boxWidth << " x " << c.boxHeight);
    auto r = drawPicture([&](Metafile& m) {
      m.characterHeight(20).restrictedTextType(c.type);
      m.restrictedText(c.boxWidth, c.boxHeight, Point{100, 100}, "HEXAGON");
    });
    c.check(litBox(r->device()), c.boxWidth, c.boxHeight);
  }
}

// --- the modern screen --------------------------------------------------------

// The picture zant-export draws of a 640 x 480 VDC picture (y up) on a
// modern screen of 640 x 480 pixels, true colour on black: one VDC unit a
// pixel, as on the default screen.
testing::Picture modernPicture(const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T").characterSetList({{0, "B"}, {1, "A"}});
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", m.bytes());
  ExportOptions options;
  std::string error;
  // The stroked fonts' layout on the modern screen.
  const std::vector<std::string> args = {"--out", dir.file("out"), "--size", "640x480", "--colour",
                                         "true", "--background", "black", "--fonts", "stroke", input};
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

Box litBox(const testing::Picture& p) {
  Box b;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = p.at(x, y);
      if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// On the modern screen RESTRICTED TEXT fills its box as the producers'
// viewers draw it: without a type or with type basic as boxed-cap does
// (capitals from the box's bottom to its top, the line as wide as the
// box), boxed-all from its descender line at the bottom to its top line
// at the top; a spacing that runs the characters back over each other
// fills the box with the characters' extent, and a long line in a flat
// box fills its width though its spacing rounds to nothing.
TEST(ModernScreen, RestrictedTextFillsItsBox) {
  struct Case {
    const char* label;
    int type;  // -1: none given
    const char* text;
    std::int16_t boxWidth, boxHeight;
    Real spacing;
    bool capitalsFromTheBottom;  // else the descenders reach the bottom
    int bearings;  // the most the strokes may fall short of either side
  };
  const Case cases[] = {
      {"no type, wide box", -1, "HEXAGON", 400, 60, Real(0), true, 14},
      {"no type, small box", -1, "HEXAGON", 60, 10, Real(0), true, 3},
      {"basic, wide box", 1, "HEXAGON", 400, 60, Real(0), true, 14},
      {"basic, tall box", 1, "HEXAGON", 100, 80, Real(0), true, 4},
      {"boxed-cap", 2, "HEXAGON", 400, 60, Real(0), true, 14},
      {"boxed-all", 3, "Hgjp", 400, 60, Real(0), false, 20},
      {"boxed-all, small box", 3, "Hgjp", 80, 20, Real(0), false, 6},
      {"spacing back over the characters", -1, "SPACING", 150, 40, Real(-1), true, 18},
      {"a long line in a flat box", -1,
       "A123456789B123456789C123456789D123456789E123456789F123456789G123456789H123456789", 500, 10,
       Real(0), true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::Picture p = modernPicture([&](Metafile& m) {
      m.characterHeight(20).characterSpacing(c.spacing);
      if (c.type >= 0) m.restrictedTextType(static_cast<std::int16_t>(c.type));
      m.restrictedText(c.boxWidth, c.boxHeight, Point{100, 100}, c.text);
    });
    ASSERT_TRUE(p.ok);
    const Box b = litBox(p);
    // The box is (100, 100) to (100 + width, 100 + height): pixel columns
    // 100 to 100 + width, rows 379 up to 379 - height. The characters'
    // advances fill its width, their strokes all but their side bearings;
    // round letters reach a unit of 28 above the capital line.
    EXPECT_GE(b.left, 99);
    EXPECT_LE(b.left, 100 + c.bearings);
    EXPECT_LE(b.right, 101 + c.boxWidth);
    EXPECT_GE(b.right, 100 + c.boxWidth - c.bearings);
    EXPECT_NEAR(b.top, 379 - c.boxHeight, 1 + c.boxHeight / 25);
    if (c.capitalsFromTheBottom) {
      EXPECT_NEAR(b.bottom, 379, 1);
    } else {
      // SIMP's descenders reach a little below its descender line.
      EXPECT_GE(b.bottom, 379);
      EXPECT_LE(b.bottom, 379 + c.boxHeight / 10 + 1);
    }
  }
}

// On the modern screen a 96-character set (ISO 8859-1's upper half, entry
// 2) selected by CHARACTER SET INDEX stands for bytes 160-255: ASCII stays
// ASCII, and e acute is the e acute the alternate set draws.
TEST(ModernScreen, ANinetySixCharacterSetTakesTheUpperHalfOfTheBytes) {
  const auto screen = [](bool setIndex, std::int16_t index, const std::string& text) {
    const testing::Picture p = modernPicture([&](Metafile& m) {
      m.characterHeight(30);
      if (setIndex) {
        m.characterSetIndex(index);
      } else {
        m.alternateCharacterSetIndex(index);
      }
      m.text(Point{100, 200}, text);
    });
    EXPECT_TRUE(p.ok);
    return p.rgb;
  };
  const std::string ascii = "Label 42";
  EXPECT_TRUE(screen(true, 2, ascii) == screen(true, 1, ascii));
  const std::string latin1 = "Caf\xE9 \xFC";
  EXPECT_TRUE(screen(true, 2, latin1) == screen(false, 2, latin1));
  EXPECT_FALSE(screen(true, 2, latin1) == screen(true, 1, latin1));  // not the PC set's bytes
}

TEST(RestrictedTextTypes, BasicIsTheRestrictedTextWithoutAType) {
  const auto text = [](bool typed) {
    return [typed](Metafile& m) {
      if (typed) m.restrictedTextType(1);
      m.characterHeight(40).restrictedText(120, 20, Point{100, 100}, "shrunk to fit");
      m.restrictedText(600, 200, Point{100, 300}, "never enlarged");
    };
  };
  EXPECT_TRUE(screenOf(*drawPicture(text(true))) == screenOf(*drawPicture(text(false))));
}

// The same letters in Latin-1 (bytes 128 and up through the alternate set
// "A"), UTF-16 and UTF-8 draw the same glyphs.
TEST(CodePointText, Utf16AndUtf8DrawWhatLatin1Draws) {
  const std::string latin1 = "Caf\xE9 \xFC\xE4";
  const std::string utf8 = "Caf\xC3\xA9 \xC3\xBC\xC3\xA4";
  const std::string utf16("\0C\0a\0f\0\xE9\0 \0\xFC\0\xE4", 14);
  // The list comes before the picture: the writer's metafile holds it.
  const auto withList = [&](std::int16_t index, const std::string& text) {
    Metafile m;
    m.beginMetafile("T")
        .characterSetList({{0, "B"}, {1, "A"}, {4, "%/L"}, {4, "%/I"}})
        .beginPicture("P")
        .vdcExtent(0, 0, 639, 479)
        .beginPictureBody();
    m.characterHeight(30);
    if (index == 0) {
      m.alternateCharacterSetIndex(2);
    } else {
      m.characterSetIndex(index);
    }
    m.text(Point{100, 200}, text);
    m.restrictedTextType(2).restrictedText(300, 40, Point{100, 100}, text);
    m.endPicture().endMetafile();
    auto r = std::make_unique<testing::ViewerRun>("", kAdapterVgaColour, false);
    r->dir().write("t.cgm", m.bytes());
    EXPECT_EQ(r->run({"t.cgm"}), 0);
    return screenOf(*r);
  };
  const std::vector<std::uint8_t> bytes = withList(0, latin1);
  EXPECT_NE(bytes, std::vector<std::uint8_t>(bytes.size(), 0));
  EXPECT_TRUE(withList(3, utf16) == bytes);
  EXPECT_TRUE(withList(4, utf8) == bytes);
}

std::vector<std::uint8_t> utf8Screen(const std::string& text, int height = 40) {
  Metafile m;
  m.beginMetafile("T").characterSetList({{4, "%/I"}}).beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.characterHeight(static_cast<std::int16_t>(height)).text(Point{100, 200}, text);
  m.endPicture().endMetafile();
  testing::ViewerRun r("", kAdapterVgaColour, false);
  r.dir().write("t.cgm", m.bytes());
  EXPECT_EQ(r.run({"t.cgm"}), 0);
  return screenOf(r);
}

TEST(CodePointText, GreekCyrillicAndKanaHaveGlyphsAndOtherCharactersABox) {
  const std::vector<std::uint8_t> box = utf8Screen("\xE4\xB8\x81");  // U+4E01, no glyph
  const std::vector<std::uint8_t> none(box.size(), 0);
  ASSERT_NE(box, none);
  // Each letter alone: something drawn, and not the placeholder.
  const char* letters[] = {
      "\xCE\xB1", "\xCE\xA9", "\xCF\x80",              // alpha, Omega, pi
      "\xD0\x96", "\xD0\xB6", "\xD0\xAF", "\xD1\x91",  // Zhe, zhe, Ya, io
      "\xE3\x81\x82", "\xE3\x82\xAB", "\xE6\x97\xA5",  // a, ka, sun
      "\xE2\x88\x9E", "\xE2\x86\x92", "\xC5\x81",      // infinity, arrow, L stroke
  };
  for (const char* letter : letters) {
    SCOPED_TRACE(letter);
    const std::vector<std::uint8_t> screen = utf8Screen(letter);
    EXPECT_NE(screen, none);
    EXPECT_NE(screen, box);
  }
  // Whole words draw wider than one letter.
  EXPECT_NE(utf8Screen("\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1"), none);  // Alpha
  EXPECT_NE(utf8Screen("\xD0\x9C\xD0\xB8\xD1\x80"), none);          // Mir
}

TEST(CodePointText, APlaceholderBoxIsAHollowSquareOfTheCapitals) {
  // SIMP capitals are 28 font units: a height of 56 is two pixels a unit.
  Metafile m;
  m.beginMetafile("T").characterSetList({{4, "%/I"}}).beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.characterHeight(56).text(Point{100, 100}, "\xE4\xB8\x81");
  m.endPicture().endMetafile();
  testing::ViewerRun r("", kAdapterVgaColour, false);
  r.dir().write("t.cgm", m.bytes());
  ASSERT_EQ(r.run({"t.cgm"}), 0);
  const Box b = litBox(r.device());
  EXPECT_EQ(b.bottom, 379);
  EXPECT_NEAR(b.bottom - b.top, 56, 1);
  EXPECT_NEAR(b.right - b.left, 56, 1);
  EXPECT_EQ(r.device().pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2), 0);
}

TEST(CodePointText, BrokenUnitsShowOneBoxEach) {
  // Each broken unit is one box as wide as the box of a character without a
  // glyph, and nothing is read past the string.
  const std::vector<std::uint8_t> twoBoxes = utf8Screen("\xE4\xB8\x81\xE4\xB8\x81");
  EXPECT_TRUE(utf8Screen("\xFF\x80") == twoBoxes);          // two stray bytes
  EXPECT_TRUE(utf8Screen("\xE4\xB8\x81\xE4\xB8") == twoBoxes);  // a sequence cut short
}

TEST(CodePointText, TheCharacterSetIndexSwitchesBetweenRuns) {
  // Entry 1 is ASCII, entry 2 UTF-8: "A" in bytes, then the UTF-8 run
  // "\xC3\xA9" (one letter) after CHARACTER SET INDEX 2, is "A" and e acute,
  // the same picture as the one UTF-8 string "A\xC3\xA9".
  const auto screen = [](bool switched) {
    Metafile m;
    m.beginMetafile("T").characterSetList({{0, "B"}, {4, "%/I"}}).beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
    m.characterHeight(40);
    if (switched) {
      m.text(Point{100, 200}, "A", cgmw::kNotFinal).characterSetIndex(2).appendText("\xC3\xA9");
    } else {
      m.characterSetIndex(2).text(Point{100, 200}, "A\xC3\xA9");
    }
    m.endPicture().endMetafile();
    testing::ViewerRun r("", kAdapterVgaColour, false);
    r.dir().write("t.cgm", m.bytes());
    EXPECT_EQ(r.run({"t.cgm"}), 0);
    return screenOf(r);
  };
  EXPECT_TRUE(screen(true) == screen(false));
}

TEST(TextPixels, AZeroByteInsideAStringIsACharacter) {
  const auto with = drawPicture([](Metafile& m) {
    m.characterHeight(28).text(Point{100, 200}, std::string("A\0B", 3));
  });
  const auto without = drawPicture([](Metafile& m) { m.characterHeight(28).text(Point{100, 200}, "A"); });
  // The B after the zero byte is drawn.
  EXPECT_GT(litBox(with->device()).right, litBox(without->device()).right + 10);
}

}  // namespace
}  // namespace zant
