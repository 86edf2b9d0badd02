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
  EXPECT_EQ(stream.setBuffer(buffer, sizeof buffer), -1);  // only before the first read
  stream.close();
  std::filesystem::remove(path);
  EXPECT_FALSE(stream.open(path));
}

}  // namespace
}  // namespace zant
