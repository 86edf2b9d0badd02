// Interpolated interiors through zant-export on every kind of screen: the
// pictures they draw, what they cost the device, and their colours on a
// true-colour screen; and the alpha transparency escape, which blends what
// follows it with what lies beneath on a true-colour screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cgm/element_codes.h"
#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "surface/screen_metrics.h"
#include "raster/true_colour_raster.h"
#include "support/png_read.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Element;
using cgmw::Metafile;
using cgmw::Rgb;
using testing::Picture;

// INTERPOLATED INTERIOR: style 1 (parallel, one vector) or 2 (elliptical,
// two conjugate radii), the stages and one more colour index than stages.
Element ramp(std::int16_t style, const std::vector<std::int16_t>& vectors,
             const std::vector<double>& stages, const std::vector<std::uint8_t>& colours) {
  Element e(kInterpolatedInterior);
  e.int16(style);
  for (const std::int16_t v : vectors) e.int16(v);
  e.int16(static_cast<std::int16_t>(stages.size()));
  for (const double s : stages) e.real(cgmw::Real::fromDouble(s));
  for (const std::uint8_t c : colours) e.byte(c);
  return e;
}

Element referencePoint(std::int16_t x, std::int16_t y) {
  return Element(kFillReferencePoint).int16(x).int16(y);
}

// One picture of ramps, VDC the pixels of a 640 x 480 screen (y up), on a
// black background on every screen: a parallel ramp of two colours across
// a rectangle, one of four colours along a slanted vector through a
// clipped polygon, and an elliptical one of three colours in a circle and
// an ellipse.
std::vector<std::uint8_t> rampPicture() {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).backgroundColour(Rgb{0, 0, 0});
  m.beginPictureBody();
  m.colourTable(1, {Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{255, 0, 0}, Rgb{0, 160, 255},
                    Rgb{255, 220, 0}, Rgb{40, 200, 60}});
  m.edgeVisibility(0).interiorStyle(6);
  m.add(referencePoint(20, 20)).add(ramp(1, {280, 200}, {1.0}, {1, 2}));
  m.rectangle({20, 20}, {300, 220});
  m.add(referencePoint(330, 40)).add(ramp(1, {260, -30}, {0.3, 0.5, 1.0}, {3, 4, 5, 6}));
  m.clipRectangle({340, 30}, {600, 230});
  m.polygon({{320, 20}, {620, 60}, {560, 240}, {330, 200}});
  m.clipRectangle({0, 0}, {639, 479});
  m.add(referencePoint(160, 350)).add(ramp(2, {110, 0, 0, 110}, {0.4, 1.0}, {5, 3, 2}));
  m.circle({160, 350}, 110);
  m.add(referencePoint(470, 350)).add(ramp(2, {140, 30, -20, 90}, {0.5, 1.0}, {1, 4, 6}));
  m.ellipse({470, 350}, {610, 380}, {450, 440});
  m.endPicture().endMetafile();
  return m.bytes();
}

// Exports t.cgm with the options (and the frame budget and threads the
// tests choose) and reads its pictures back.
std::vector<Picture> exportPictures(const std::vector<std::uint8_t>& bytes, std::vector<std::string> args,
                                    int pictures = 1, std::size_t budget = kModernFrameBudget,
                                    int threads = 1) {
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", bytes);
  ExportOptions options;
  std::string error;
  args.insert(args.begin(), {"--out", dir.file("out")});
  args.push_back(input);
  EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
  options.frameBudget = budget;
  options.drawingThreads = threads;
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");  // no configuration file
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runExport(options, host, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  std::vector<Picture> read;
  for (int n = 1; n <= pictures; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "out/t-%03d.png", n);
    read.push_back(testing::readPicture(dir.file(name)));
  }
  return read;
}

// What a picture shows, as one number (FNV-1a over its size and pixels).
std::uint64_t fingerprint(const Picture& p) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto mix = [&h](std::uint64_t byte) {
    h ^= byte;
    h *= 0x100000001b3ULL;
  };
  for (const int v : {p.width, p.height}) {
    for (int shift = 0; shift < 32; shift += 8) mix((static_cast<std::uint32_t>(v) >> shift) & 255);
  }
  for (const std::uint8_t b : p.rgb) mix(b);
  return h;
}

// The ramps draw the pixels they drew when every colour step of every row
// was a span of its own: on the 16-colour screens (the 640-wide ones and
// the modern ones, sharp, smoothed, zoomed, in bands) the 4 x 4 dither of
// the two stage colours around each pixel's parameter.
TEST(InterpolatedInterior, DitheredRampsKeepTheirPixels) {
  const auto bytes = rampPicture();
  struct Case {
    std::vector<std::string> args;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {{}, 15331100840883271524ULL},
      {{"--adapter", "ega"}, 10775292407112918790ULL},
      {{"--keys", "KP+,KP+"}, 6537011932294627349ULL},
      {{"--size", "1000x700"}, 15109681320723403121ULL},
      {{"--size", "500x400", "--smooth"}, 4548412730590436005ULL},
      {{"--size", "800x600", "--keys", "KP+"}, 9272782867960665105ULL},
  };
  for (const Case& c : cases) {
    const Picture whole = exportPictures(bytes, c.args)[0];
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(fingerprint(whole), c.expected) << ::testing::PrintToString(c.args);
    if (c.args.empty() || c.args[0] != "--size") continue;
    // Drawn again from the kept calls in bands of a few rows, one after
    // another and by three threads at once.
    const Picture banded = exportPictures(bytes, c.args, 1, 1000 * 4 * 4 * 4 * 12)[0];
    const Picture atOnce = exportPictures(bytes, c.args, 1, kModernFrameBudget, 3)[0];
    EXPECT_EQ(fingerprint(banded), c.expected) << ::testing::PrintToString(c.args);
    EXPECT_EQ(fingerprint(atOnce), c.expected) << ::testing::PrintToString(c.args);
  }
}

// The colour `share` of the way from a to b, 0xRRGGBB.
std::uint32_t between(std::uint32_t a, std::uint32_t b, double share) {
  std::uint32_t result = 0;
  for (const int shift : {16, 8, 0}) {
    const double from = (a >> shift) & 255;
    const double to = (b >> shift) & 255;
    result |= static_cast<std::uint32_t>(std::lround(from + (to - from) * share)) << shift;
  }
  return result;
}

// The largest difference of the components of two colours.
int distance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (const int shift : {16, 8, 0}) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  }
  return most;
}

std::uint32_t rgbAt(const Picture& p, int x, int y) {
  const std::uint8_t* c = p.at(x, y);
  return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
}

// In true colour a ramp is smooth: each pixel takes the colour between the
// two stage colours around the parameter at its centre, sharp or smoothed.
TEST(InterpolatedInterior, TrueColourRampsTakeTheColourAtEachPixelsParameter) {
  // VDC are the pixels of the 640 x 480 screen, y up. A parallel ramp
  // along x from red at x = 100 to blue at 300 and white at 500, and an
  // elliptical one round (320, 380), black at its centre, white 100 out.
  const std::uint32_t red = 0xFF0000;
  const std::uint32_t blue = 0x0000FF;
  const std::uint32_t white = 0xFFFFFF;
  const std::uint32_t black = 0x000000;
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479);
  m.beginPictureBody();
  m.colourTable(1, {Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 255}, Rgb{0, 0, 0}});
  m.edgeVisibility(0).interiorStyle(6);
  m.add(referencePoint(100, 50)).add(ramp(1, {400, 0}, {0.5, 1.0}, {1, 2, 3}));
  m.rectangle({50, 50}, {550, 250});
  m.add(referencePoint(320, 380)).add(ramp(2, {100, 0, 0, 100}, {1.0}, {4, 3}));
  m.rectangle({200, 270}, {440, 470});
  m.endPicture().endMetafile();
  const auto bytes = m.bytes();
  for (const bool smooth : {false, true}) {
    std::vector<std::string> args = {"--size", "640x480", "--colour", "true"};
    if (smooth) args.push_back("--smooth");
    const Picture p = exportPictures(bytes, args)[0];
    ASSERT_TRUE(p.ok);
    const int row = 479 - 150;
    for (int x = 52; x < 548; ++x) {
      const double t = (x + 0.5 - 100) / 400;
      const std::uint32_t expected = t <= 0    ? red
                                     : t < 0.5 ? between(red, blue, t / 0.5)
                                     : t < 1   ? between(blue, white, (t - 0.5) / 0.5)
                                               : white;
      ASSERT_LE(distance(rgbAt(p, x, row), expected), 1) << "smooth " << smooth << " x " << x;
    }
    for (int x = 205; x < 435; ++x) {
      const double t = std::abs(x + 0.5 - 320) / 100;
      const std::uint32_t expected = t < 1 ? between(black, white, t) : white;
      ASSERT_LE(distance(rgbAt(p, x, 479 - 380), expected), 1) << "smooth " << smooth << " x " << x;
    }
  }
}

// Smoothed, a ramp's pixels take their colours whole: only those its edges
// cross hold samples, as for a fill of one colour.
TEST(InterpolatedInterior, ASmoothedRampKeepsSamplesOnlyWhereEdgesCross) {
  TrueColourRaster raster(ModernScreen{400, 300, true, true, false});
  const int f = raster.factor();
  raster.setBand(0, raster.height());
  ColourRamp ramp;
  ramp.smooth = true;
  ramp.originX = f * 40;
  ramp.firstX = (f * 260) << kVectorFractionBits;
  ramp.colourCount = 2;
  ramp.colours[0] = trueColour(255, 0, 0);
  ramp.colours[1] = trueColour(0, 0, 255);
  ramp.stages[1] = 0x10000;
  // Sides that fall inside picture pixels.
  for (int y = f * 50 + 1; y <= f * 250 + 1; ++y) raster.fillRampSpan(f * 40 + 2, y, f * 300 + 1, ramp);
  const std::size_t outline = 2 * (261 + 201);
  EXPECT_GT(raster.blocksInUse(), 0u);
  EXPECT_LE(raster.blocksInUse(), outline);
  // Every sample of a pixel inside has the pixel's colour, which goes
  // from red to blue a step at a time.
  const auto redOf = [&](int x) { return (raster.at(f * x, f * 100) >> 16) & 255; };
  for (int x = 41; x < 300; ++x) {
    const std::uint32_t colour = raster.at(f * x, f * 100);
    for (int k = 0; k < f * f; ++k) ASSERT_EQ(raster.at(f * x + k % f, f * 100 + k / f), colour) << x;
    EXPECT_LE(redOf(x + 1), redOf(x)) << x;
    EXPECT_GE(redOf(x + 1) + 1, redOf(x)) << x;
  }
  EXPECT_GT(redOf(41), 250u);
  EXPECT_LT(redOf(299), 5u);
}

// Drawn again from the kept calls, in bands of a few rows one after
// another or by three threads at once, a picture of smooth ramps is the
// picture drawn whole.
TEST(InterpolatedInterior, TrueColourRampsDrawnInBandsAreThePictureDrawnWhole) {
  const auto bytes = rampPicture();
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "1000x700", "--colour", "true"},
      {"--size", "500x400", "--colour", "true", "--smooth"},
      {"--size", "640x480", "--colour", "true", "--smooth", "--keys", "KP+"},
  };
  for (const auto& args : cases) {
    const Picture whole = exportPictures(bytes, args)[0];
    const Picture banded = exportPictures(bytes, args, 1, 1000 * 4 * 4 * 4 * 12)[0];
    const Picture atOnce = exportPictures(bytes, args, 1, kModernFrameBudget, 3)[0];
    ASSERT_TRUE(whole.ok && banded.ok && atOnce.ok);
    EXPECT_TRUE(whole.rgb == banded.rgb) << ::testing::PrintToString(args);
    EXPECT_TRUE(whole.rgb == atOnce.rgb) << ::testing::PrintToString(args);
  }
}

// The hostile file of interpolated figures, zoomed five times on a smooth
// true-colour screen: a ramp across the screen, the same drawn whole, in
// bands and by threads, and smooth (no dither's few levels).
TEST(InterpolatedInterior, TheZoomedHostileFiguresAreASmoothRampInBandsAsWhole) {
  const auto bytes = testing::readFileBytes(std::string(ZANT_SOURCE_DIR) + "/tests/hostile/slow-interpolated-figures-zoom.cgm");
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::string> args = {"--size", "800x600", "--colour", "true", "--smooth",
                                         "--keys", "KP+,KP+,KP+,KP+,KP+"};
  // Its second picture is the one of ramps.
  const Picture whole = exportPictures(bytes, args, 2)[1];
  const Picture banded = exportPictures(bytes, args, 2, 800 * 4 * 4 * 4 * 40)[1];
  const Picture atOnce = exportPictures(bytes, args, 2, kModernFrameBudget, 3)[1];
  ASSERT_TRUE(whole.ok && banded.ok && atOnce.ok);
  EXPECT_TRUE(whole.rgb == banded.rgb);
  EXPECT_TRUE(whole.rgb == atOnce.rgb);
  std::vector<bool> seen(1 << 24);
  int colours = 0;
  for (int y = 0; y < whole.height; ++y) {
    for (int x = 0; x < whole.width; ++x) {
      const std::uint32_t c = rgbAt(whole, x, y);
      if (!seen[c]) ++colours;
      seen[c] = true;
    }
  }
  EXPECT_GT(colours, 100);  // dithered, 12
}

// ESCAPE 45, alpha transparency: a data record of one member, of data
// type `type` with `value` as its bytes (16-bit index and integer
// precision: the type, the count 1, the value).
Element alphaEscape(std::uint8_t type, const std::vector<std::uint8_t>& value) {
  std::string record = {'\0', static_cast<char>(type), '\0', '\1'};
  record.append(value.begin(), value.end());
  return Element(kEscape).int16(45).string(record);
}

// 16.16 fixed-point bytes of a real.
std::vector<std::uint8_t> realBytes(double value) {
  const auto fixed = static_cast<std::uint32_t>(cgmw::Real::fromDouble(value).fixed());
  return {static_cast<std::uint8_t>(fixed >> 24), static_cast<std::uint8_t>(fixed >> 16),
          static_cast<std::uint8_t>(fixed >> 8), static_cast<std::uint8_t>(fixed)};
}

// A white picture, a red bar across it, then (after `escape`, when given)
// a blue square over the bar and beside it, and a blue polyline crossing
// itself; VDC the pixels of the 640 x 480 screen, y up.
std::vector<std::uint8_t> translucentPicture(const Element* escape) {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479).lineWidthSpecificationMode(0);
  m.backgroundColour(Rgb{255, 255, 255});
  m.beginPictureBody();
  m.colourTable(1, {Rgb{255, 0, 0}, Rgb{0, 0, 255}});
  m.edgeVisibility(0).interiorStyle(1).fillColour(1);
  m.rectangle({50, 200}, {590, 280});
  if (escape != nullptr) m.add(*escape);
  m.fillColour(2).rectangle({200, 100}, {400, 380});
  m.lineColour(2).lineWidthVdc(20).polyline({{450, 50}, {600, 150}, {600, 50}, {450, 150}});
  m.endPicture().endMetafile();
  return m.bytes();
}

TEST(AlphaTransparency, WhatFollowsIsBlendedWithWhatLiesBeneath) {
  struct Case {
    const char* what;
    Element escape;
    int alpha;  // of 255
  };
  const Case cases[] = {
      {"a real of a half", alphaEscape(12, realBytes(0.5)), 128},
      {"a real of a quarter", alphaEscape(12, realBytes(0.25)), 64},
      {"transparent", alphaEscape(12, realBytes(0)), 0},
      {"opaque", alphaEscape(12, realBytes(1)), 255},
      {"a real above 1", alphaEscape(12, realBytes(3)), 255},
      {"an eight-bit integer", alphaEscape(18, {192}), 192},
      {"a record too short", Element(kEscape).int16(45).string(std::string("\0\14\0", 3)), 255},
      {"another escape", Element(kEscape).int16(22).string(std::string("\0\14\0\1\0\0\200\0", 8)), 255},
  };
  const auto mixOf = [](std::uint32_t over, std::uint32_t under, int alpha) {
    std::uint32_t result = 0;
    for (const int shift : {16, 8, 0}) {
      const int o = static_cast<int>((over >> shift) & 255);
      const int u = static_cast<int>((under >> shift) & 255);
      result |= static_cast<std::uint32_t>((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
  };
  const std::uint32_t blue = 0x0000FF;
  const std::uint32_t red = 0xFF0000;
  const std::uint32_t white = 0xFFFFFF;
  for (const Case& c : cases) {
    const auto bytes = translucentPicture(&c.escape);
    for (const bool smooth : {false, true}) {
      std::vector<std::string> args = {"--size", "640x480", "--colour", "true"};
      if (smooth) args.push_back("--smooth");
      const Picture p = exportPictures(bytes, args)[0];
      ASSERT_TRUE(p.ok);
      SCOPED_TRACE(::testing::Message() << c.what << (smooth ? ", smooth" : ""));
      EXPECT_EQ(rgbAt(p, 300, 479 - 240), mixOf(blue, red, c.alpha));    // over the bar
      EXPECT_EQ(rgbAt(p, 300, 479 - 330), mixOf(blue, white, c.alpha));  // over the background
      EXPECT_EQ(rgbAt(p, 100, 479 - 240), red);                          // the bar beside it
      // The polyline where it crosses itself is blended once, as along it.
      EXPECT_EQ(rgbAt(p, 525, 479 - 100), mixOf(blue, white, c.alpha));
      EXPECT_EQ(rgbAt(p, 600, 479 - 100), mixOf(blue, white, c.alpha));
    }
  }
}

// The 16-colour screens draw what follows the escape opaque, as they
// always have; drawn again in bands, a translucent picture is the picture
// drawn whole.
TEST(AlphaTransparency, TheSixteenColourScreensIgnoreItAndBandsKeepIt) {
  const Element escape = alphaEscape(12, realBytes(0.5));
  const auto translucent = translucentPicture(&escape);
  const auto opaque = translucentPicture(nullptr);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--adapter", "ega"}, {"--size", "800x600"}, {"--size", "400x300", "--smooth"}}) {
    const Picture with = exportPictures(translucent, args)[0];
    const Picture without = exportPictures(opaque, args)[0];
    ASSERT_TRUE(with.ok && without.ok);
    EXPECT_TRUE(with.rgb == without.rgb) << ::testing::PrintToString(args);
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--size", "1000x700", "--colour", "true"}, {"--size", "500x400", "--colour", "true", "--smooth"}}) {
    const Picture whole = exportPictures(translucent, args)[0];
    const Picture banded = exportPictures(translucent, args, 1, 1000 * 4 * 4 * 4 * 12)[0];
    const Picture atOnce = exportPictures(translucent, args, 1, kModernFrameBudget, 3)[0];
    const Picture without = exportPictures(opaque, args)[0];
    ASSERT_TRUE(whole.ok && banded.ok && atOnce.ok);
    EXPECT_FALSE(whole.rgb == without.rgb) << ::testing::PrintToString(args);
    EXPECT_TRUE(whole.rgb == banded.rgb) << ::testing::PrintToString(args);
    EXPECT_TRUE(whole.rgb == atOnce.rgb) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace zant
