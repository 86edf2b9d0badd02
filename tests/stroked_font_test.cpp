// Registering the stroked fonts and making the fill node pool.
#include <gtest/gtest.h>

#include <vector>

#include "raster/fill_pool.h"
#include "text/stroked_font.h"

namespace zant {
namespace {

// A font header for 224 characters, with room for their offset and width
// tables (no strokes).
std::vector<std::uint8_t> imageWith(std::uint8_t capTop, std::uint8_t descender) {
  std::vector<std::uint8_t> image(128 + 16 + 3 * 224, 0);
  image[0] = 'P';
  image[1] = 'K';
  std::uint8_t* header = image.data() + 128;
  header[0] = '+';
  header[1] = 224;  // count, low byte first
  header[2] = 0;
  header[4] = 32;
  header[8] = capTop;
  header[9] = 0;
  header[10] = descender;
  return image;
}

TEST(RegisterStrokedFont, FillsRecordsInOrderAndRefusesWhatItMust) {
  StrokedFontTable table;
  MemorySource memory;
  std::vector<std::uint8_t> good = imageWith(24, 0xF9);  // descender -7
  std::vector<std::uint8_t> bad = good;
  bad[1] = 'X';
  FontImage image{good.data(), good.size()};

  EXPECT_EQ(registerStrokedFont(table, memory, {bad.data(), bad.size()}, 30), -3);
  EXPECT_EQ(registerStrokedFont(table, memory, {good.data(), 100}, 30), -3);  // no font header
  // The width table's last byte is missing.
  EXPECT_EQ(registerStrokedFont(table, memory, {good.data(), good.size() - 1}, 30), -3);
  EXPECT_EQ(registerStrokedFont(table, memory, image, 0), -1);
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(registerStrokedFont(table, memory, image, 30), 0);
  const StrokedFont& font = table.fonts[0];
  EXPECT_EQ(font.height, 30);
  EXPECT_EQ(font.capTop, 24);
  EXPECT_EQ(font.baseline, 0);
  EXPECT_EQ(font.descender, -7);
  EXPECT_EQ(font.firstChar, 32);
  EXPECT_EQ(font.charCount, 224);
  EXPECT_EQ(font.glyphs, good.data() + 144);
  EXPECT_EQ(registerStrokedFont(table, memory, image, 30), 0);
  EXPECT_EQ(registerStrokedFont(table, memory, image, 28), 0);
  EXPECT_EQ(registerStrokedFont(table, memory, image, 28), -1);  // the table is full
  EXPECT_EQ(table.count, 3);
  releaseStrokedFonts(table);
  EXPECT_EQ(table.count, 0);

  MemorySource failing;
  failing.failRequest = 1;
  EXPECT_EQ(registerStrokedFont(table, failing, image, 30), -2);
}

TEST(FillPool, EveryNodeStartsFreeAndTheSizeIsLimited) {
  MemorySource memory;
  FillNodePool pool;
  EXPECT_EQ(allocateFillPool(pool, memory, 16381), 0);
  ASSERT_NE(allocateFillPool(pool, memory, 16000), 0);
  EXPECT_EQ(pool.top, 15999);
  // References are distinct, never 0, and name nodes inside the block.
  for (int k = 0; k < 16000; ++k) {
    ASSERT_NE(pool.freeStack[k], 0);
    ASSERT_EQ(nodeIndex(pool.freeStack[k]), k);
  }
  releaseFillPool(pool);
  EXPECT_FALSE(pool.nodes);
  ASSERT_NE(allocateFillPool(pool, memory, 16380), 0);
  EXPECT_EQ(pool.freeStack[16379], 65520);
}

}  // namespace
}  // namespace zant
