// zant-thumbnail: the first picture, scaled to fit the size asked for.
#include "driver/thumbnail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "driver/options.h"
#include "driver/startup.h"
#include "support/png_read.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Metafile;

TEST(Thumbnail, ScalingAveragesThePixelsEachCovers) {
  // 4 x 2 pixels: the left half black, the right half white.
  RgbPicture picture{4, 3, std::vector<std::uint8_t>(4 * 3 * 3, 0)};
  for (int y = 0; y < 3; ++y) {
    for (int x = 2; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) picture.rgb[(y * 4 + x) * 3 + c] = 255;
    }
  }
  struct Case {
    int size, width, height;
    std::vector<std::uint8_t> firstRow;  // red of each pixel
  };
  const Case cases[] = {
      {4, 4, 3, {0, 0, 255, 255}},
      {2, 2, 1, {0, 255}},
      {1, 1, 1, {128}},  // the mean of all
      {8, 8, 6, {0, 0, 0, 0, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const RgbPicture scaled = scaleToFit(picture, c.size);
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(scaled.rgb[static_cast<std::size_t>(x) * 3], c.firstRow[x]) << x;
  }
}

class ThumbnailRun : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    HostEnvironment host;
    host.programPath = dir_.file("bin/zant-thumbnail");  // no configuration file
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = runThumbnail(args, host, out, err);
    const auto take = [](std::FILE* file, std::string* text) {
      std::rewind(file);
      text->clear();
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, file) != nullptr) *text += buffer;
      std::fclose(file);
    };
    take(out, &out_);
    take(err, &err_);
    return status;
  }
  testing::TempDir dir_;
  std::string out_;
  std::string err_;
};

TEST_F(ThumbnailRun, TheFirstPictureAtTheSizeAskedFor) {
  Metafile m;
  m.beginMetafile("T");
  for (int i = 0; i < 2; ++i) {
    m.beginPicture(std::to_string(i)).beginPictureBody().polyline({{0, 16384}, {32767, 16384}}).endPicture();
  }
  const std::string input = dir_.write("t.cgm", m.endMetafile().bytes());
  for (const int size : {128, 256, 1024}) {
    SCOPED_TRACE(size);
    const std::string output = dir_.file("t" + std::to_string(size) + ".png");
    ASSERT_EQ(run({"-s", std::to_string(size), input, output}), 0) << err_;
    const testing::Picture picture = testing::readPicture(output);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, size);
    EXPECT_EQ(picture.height, size * 3 / 4);
    // The line across the middle, and nothing else.
    int lit = 0;
    for (int y = 0; y < picture.height; ++y) {
      if (picture.at(size / 2, y)[0] == 0) continue;
      ++lit;
      EXPECT_LE(std::abs(y - picture.height / 2), 1 + size / 640) << y;
    }
    EXPECT_GE(lit, 1);
  }
}

TEST_F(ThumbnailRun, TrueColourAndSmoothDrawAtTheThumbnailsOwnSize) {
  // A rectangle of a colour no device colour has, with a diagonal edge.
  Metafile m;
  m.beginMetafile("T").beginPicture("P").vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.colourTable(2, {cgmw::Rgb{40, 30, 200}});
  m.interiorStyle(1).fillColour(2).polygon({{100, 100}, {500, 100}, {500, 380}, {200, 380}});
  const std::string input = dir_.write("t.cgm", m.endPicture().endMetafile().bytes());
  const auto at = [](const testing::Picture& p, int x, int y) {
    const std::uint8_t* c = p.at(x, y);
    return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
  };
  const std::string sharp = dir_.file("sharp.png");
  const std::string smooth = dir_.file("smooth.png");
  ASSERT_EQ(run({"--colour", "true", "-s", "320", input, sharp}), 0) << err_;
  ASSERT_EQ(run({"--colour", "true", "--smooth", "--background", "white", "-s", "320", input, smooth}), 0) << err_;
  const testing::Picture a = testing::readPicture(sharp);
  const testing::Picture b = testing::readPicture(smooth);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(a.height, 240);
  EXPECT_EQ(at(a, 160, 120), 0x281EC8u);  // the colour as the file gives it
  EXPECT_EQ(at(b, 160, 120), 0x281EC8u);
  EXPECT_EQ(at(b, 10, 10), 0xFFFFFFu);    // the background forced white
  // Along the slanted left edge, smooth shows colours between the two.
  int between = 0;
  for (int y = 60; y < 180; ++y) {
    for (int x = 40; x < 110; ++x) {
      const std::uint32_t c = at(b, x, y);
      if (c != 0xFFFFFFu && c != 0x281EC8u) ++between;
    }
  }
  EXPECT_GT(between, 60);
}

TEST_F(ThumbnailRun, FailuresAndMistakes) {
  const std::string text = dir_.writeText("notes.cgm", "hello\n");
  const std::string empty =
      dir_.write("empty.cgm", Metafile().beginMetafile("E").endMetafile().bytes());
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"-s", "128", text, dir_.file("a.png")}, 1},
      {{"-s", "128", empty, dir_.file("b.png")}, 1},
      {{"-s", "128", dir_.file("missing.cgm"), dir_.file("c.png")}, 1},
      {{"-s", "0", empty, dir_.file("d.png")}, 2},
      {{"-s", "x", empty, dir_.file("d.png")}, 2},
      {{empty, dir_.file("d.png")}, 2},
      {{"--colour", "24", "-s", "128", empty, dir_.file("d.png")}, 2},
      {{"--background", "transparent", "-s", "128", empty, dir_.file("d.png")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_NE(err_, "");
  }
}

TEST_F(ThumbnailRun, HelpAndVersionAreNoMistakes) {
  // Anywhere on the line, on standard output, status 0, nothing written.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-s", "128", "--help", "a.cgm", dir_.file("h.png")}}) {
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(out_.rfind("usage: zant-thumbnail ", 0), 0u) << out_;
    EXPECT_NE(out_.find("--background"), std::string::npos);
    EXPECT_EQ(err_, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("h.png")));
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out_, std::string("zant-thumbnail (ZANT) ") + kZantVersion + "\n");
}

}  // namespace
}  // namespace zant
