// Path splitting, wildcard matching, the directory search and the buffered
// stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "support/temp_files.h"

namespace zant {
namespace {

TEST(SplitPath, DosStyleParts) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
    bool wildcards;
  };
  const Case cases[] = {
      {"pic.cgm", "", "pic", ".cgm", false},
      {"PIC", "", "PIC", "", false},
      {"dir/sub/a.b.cgm", "dir/sub/", "a.b", ".cgm", false},
      {"/abs/*.CGM", "/abs/", "*", ".CGM", true},
      {"x?.cgm", "", "x?", ".cgm", true},
      {"dir.d/plain", "dir.d/", "plain", "", false},
      {".hidden", "", ".hidden", "", false},
      {"we*rd/name", "we*rd/", "name", "", false},  // wildcards count only in the file name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PathParts p = splitPath(c.path);
    EXPECT_EQ(p.directory, c.directory);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.extension);
    EXPECT_EQ(p.wildcards, c.wildcards);
    EXPECT_EQ(mergePath(p.drive, p.directory, p.name, p.extension), c.path);
  }
}

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.cgm", "PIC.CGM", true},    {"*.CGM", "pic.cgm", true},  {"*.cgm", "pic.cgmx", false},
      {"p?c.cgm", "PIC.cgm", true},  {"p?c.cgm", "pc.cgm", false}, {"*", "anything", true},
      {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},  {"pic", "PIC", true},
      {"", "", true},                {"*x", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match);
  }
  // Many stars against a long name must not take exponential time.
  EXPECT_FALSE(matchesPattern("*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "sub.cgm");
    for (const char* name : {"b.cgm", "A.CGM", "c.Cgm", "notes.txt", ".hidden.cgm", "PIC"}) {
      dir.writeText(name, "x");
    }
  }
  std::string where() const { return dir.path().string() + "/"; }
  testing::TempDir dir;
};

TEST_F(FindFiles, PatternMatchesOrdinaryFilesSortedByName) {
  EXPECT_EQ(findFiles(where(), "*.cgm"), (std::vector<std::string>{"A.CGM", "b.cgm", "c.Cgm"}));
  EXPECT_EQ(findFiles(where(), ".*"), (std::vector<std::string>{".hidden.cgm"}));
  EXPECT_TRUE(findFiles(where(), "*.xyz").empty());
  EXPECT_TRUE(findFiles(where() + "missing/", "*").empty());
}

TEST_F(FindFiles, PlainNameIsFoundInAnyCaseExactSpellingFirst) {
  EXPECT_EQ(findFiles(where(), "a.cgm"), (std::vector<std::string>{"A.CGM"}));
  EXPECT_EQ(findFiles(where(), "pic"), (std::vector<std::string>{"PIC"}));
  dir.writeText("pic", "y");
  EXPECT_EQ(findFiles(where(), "pic").front(), "pic");
  EXPECT_EQ(findFiles(where(), "PIC").front(), "PIC");
  EXPECT_TRUE(findFiles(where(), "sub.cgm").empty());  // a directory is no file
}

TEST(FileStream, BuffersThroughTheCallersBufferAndSeeks) {
  testing::TempDir dir;
  std::vector<std::uint8_t> bytes(1000);
  for (int i = 0; i < 1000; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i & 0xFF);
  const std::string path = dir.write("stream.bin", bytes);
  FileStream stream;
  ASSERT_TRUE(stream.open(path));
  std::uint8_t buffer[7];  // smaller than the file, so it refills many times
  ASSERT_EQ(stream.setBuffer(buffer, sizeof buffer), 0);
  EXPECT_EQ(stream.getByte(), 0);
  std::uint8_t block[20];
  EXPECT_EQ(stream.read(block, 20), 20u);
  EXPECT_EQ(block[19], 20);
  EXPECT_EQ(stream.tell(), 21);
  EXPECT_EQ(stream.skip(970), 970u);
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.read(block, 20), 9u);  // the file ends
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.getByte(), -1);
  EXPECT_EQ(stream.seek(300), 0);
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.tell(), 300);
  EXPECT_EQ(stream.getByte(), 300 & 0xFF);
  // A skip of more than a buffer, which moves the file's position, past the
  // end: what was there, and the end reached.
  EXPECT_EQ(stream.skip(5000), 699u);
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.tell(), 1000);
  EXPECT_EQ(stream.seek(10), 0);
  EXPECT_EQ(stream.skip(900), 900u);
  EXPECT_EQ(stream.getByte(), 910 & 0xFF);
  EXPECT_EQ(stream.setBuffer(buffer, sizeof buffer), -1);  // only before the first read
  stream.close();
  std::filesystem::remove(path);
  EXPECT_FALSE(stream.open(path));
}

TEST(FileStream, NextNonZeroWordStepsOverZeroWordsWhereverTheyLie) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int skipFirst;  // bytes taken with getByte first
    std::vector<int> words;  // what nextNonZeroWord returns, in turn
    std::int64_t tell;        // afterwards
  } cases[] = {
      {"no zeros", {0x12, 0x34, 0x56, 0x78}, 0, {0x1234, 0x5678, -1}, 4},
      {"zeros across refills", [] {
         std::vector<std::uint8_t> b(101, 0);
         b[100] = 0x01;  // the word at offset 100 is 0x0102
         b.push_back(0x02);
         return b;
       }(), 0, {0x0102, -1}, 102},
      {"a low byte that is not 0 ends the run", {0, 0, 0, 0, 0, 7, 0, 0}, 0, {0x0007, -1}, 8},
      {"from an odd offset", {9, 0, 0, 0, 0, 0, 5, 0}, 1, {0x0005, -1}, 8},
      {"only zeros", std::vector<std::uint8_t>(64, 0), 0, {-1}, 64},
      {"an odd byte at the end", {0, 0, 0}, 0, {-1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    FileStream stream;
    ASSERT_TRUE(stream.open(dir.write("z.bin", c.bytes)));
    std::uint8_t buffer[7];  // odd, so words straddle the refills
    ASSERT_EQ(stream.setBuffer(buffer, sizeof buffer), 0);
    for (int i = 0; i < c.skipFirst; ++i) stream.getByte();
    std::vector<int> words;
    for (std::size_t i = 0; i < c.words.size(); ++i) words.push_back(stream.nextNonZeroWord());
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(stream.tell(), c.tell);
  }
}

TEST(FileStream, TheHolesOfASparseFileAreJumpedWithTheWordsAligned) {
  testing::TempDir dir;
  const std::string path = dir.file("sparse.bin");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputc(9, file);
  // A hole of 8 MB, then the byte 0x34 at an even offset, 0x56 0x78 after it.
  ASSERT_EQ(std::fseek(file, 8 << 20, SEEK_SET), 0);
  std::fputc(0x34, file);
  std::fputc(0x56, file);
  std::fputc(0x78, file);
  std::fclose(file);
  for (const int odd : {0, 1}) {
    SCOPED_TRACE(odd);
    FileStream stream;
    ASSERT_TRUE(stream.open(path));
    std::uint8_t buffer[4096];
    ASSERT_EQ(stream.setBuffer(buffer, sizeof buffer), 0);
    if (odd == 1) {
      // Words from offset 1: the one ending at 0x34 is 0x0034.
      EXPECT_EQ(stream.getByte(), 9);
      EXPECT_EQ(stream.nextNonZeroWord(), 0x0034);
      EXPECT_EQ(stream.nextNonZeroWord(), 0x5678);
    } else {
      EXPECT_EQ(stream.nextNonZeroWord(), 0x0900);
      EXPECT_EQ(stream.nextNonZeroWord(), 0x3456);
      EXPECT_EQ(stream.nextNonZeroWord(), -1);  // the 0x78 alone is no word
    }
    EXPECT_EQ(stream.nextNonZeroWord(), -1);
    EXPECT_TRUE(stream.eof());
  }
}

}  // namespace
}  // namespace zant
