// The metafile information listing of -?, on fixtures written element by
// element.
#include <gtest/gtest.h>

#include <string>

#include "cgm/info_listing.h"
#include "cgm_writer.h"
#include "platform/console.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Element;
using cgmw::Metafile;

// Lists a metafile whose first element is BEGIN METAFILE.
std::string listingOf(const Metafile& m, bool utf8 = false) {
  testing::TempDir dir;
  FileStream stream;
  EXPECT_TRUE(stream.open(dir.write("t.cgm", m.bytes())));
  ElementReader reader;
  reader.stream = &stream;
  readElementHeader(reader);
  StringConsole console;
  console.setUtf8(utf8);
  listMetafile(reader, console);
  return console.text();
}

// After a character set list whose first entry is an ISO 10646 set, the
// strings are its characters on a UTF-8 terminal and the file's bytes,
// escaped, elsewhere.
TEST(InfoListing, StringsOfAnIso10646SetAreTextOnAUtf8Terminal) {
  const std::string omega16("\x03\xA9\0m\0e\0g\0a", 10);
  struct Case {
    const char* label;
    std::vector<cgmw::CharacterSet> list;
    std::string description;
    bool utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF-16 on a UTF-8 terminal", {{4, "%/L"}}, omega16, true, "\"\xCE\xA9mega\""},
      {"UTF-16 elsewhere: the bytes, controls as ?", {{4, "%/L"}}, omega16, false,
       "\"?\xA9?m?e?g?a\""},
      {"UTF-8 on a UTF-8 terminal", {{4, "%/I"}}, "\xCE\xA9mega", true, "\"\xCE\xA9mega\""},
      {"a broken unit", {{4, "%/I"}}, "\xCEx", true, "\"\xEF\xBF\xBDx\""},
      {"a list whose first set is a byte set", {{0, "B"}, {4, "%/I"}}, "\xCE\xA9", true, "\"\xCE\xA9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string listing = listingOf(
        Metafile().beginMetafile("U").characterSetList(c.list).metafileDescription(c.description).endMetafile(),
        c.utf8);
    EXPECT_NE(listing.find("Metafile Description " + c.expected), std::string::npos) << listing;
  }
  // A designation written in UTF-16 reads as its characters.
  const std::string listing = listingOf(
      Metafile().beginMetafile("U").characterSetList({{4, std::string("\0/\0L", 4)}}).endMetafile(), true);
  EXPECT_NE(listing.find("\"/L\""), std::string::npos) << listing;
}

TEST(InfoListing, ListsTheDescriptorElements) {
  struct Case {
    const char* label;
    Metafile file;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"name and version, nothing after the first picture",
                   Metafile().beginMetafile("DEMO").metafileVersion(1).beginPicture("P").metafileVersion(2),
                   "\n Begin Metafile \"DEMO\"\n Metafile Version 1"});
  cases.push_back({"description, a VDC type out of range, and an element that prints nothing",
                   Metafile()
                       .beginMetafile("")
                       .add(Element(1, 3).int16(16))  // VDC TYPE
                       .metafileDescription("made by a test")
                       .add(Element(1, 12))  // METAFILE DEFAULTS REPLACEMENT
                       .endMetafile(),
                   "\n Begin Metafile \"\"\n VDC Type bad value (16)\n Metafile Description \"made by a test\""});
  cases.push_back({"declared precisions, and a version read in the integer precision they declare",
                   Metafile()
                       .beginMetafile("P")
                       .vdcType(1)
                       .integerPrecision(32)
                       .add(Element(1, 1).integerOf(3, 32))  // METAFILE VERSION
                       .realPrecision(cgmw::RealEncoding::kFloat64, 32)
                       .indexPrecision(8, 32)
                       .endMetafile(),
                   "\n Begin Metafile \"P\"\n VDC Type Real\n Integer Precision 32 bits"
                   "\n Metafile Version 3\n Real Precision Floating 64 bits\n Index Precision 8 bits"});
  cases.push_back({"the VDC precisions of a defaults replacement",
                   Metafile()
                       .beginMetafile("D")
                       .defaultsReplacement(Metafile()
                                                .vdcIntegerPrecision(32)
                                                .lineWidth(cgmw::Real(2))
                                                .vdcRealPrecision(cgmw::RealEncoding::kFloat64))
                       .endMetafile(),
                   "\n Begin Metafile \"D\"\n VDC Integer Precision 32 bits"
                   "\n VDC Real Precision Floating 64 bits"});
  cases.push_back({"font list of two names",
                   Metafile().beginMetafile("F").fontList({"HELVETICA", "TIMES ROMAN"}).endMetafile(),
                   "\n Begin Metafile \"F\"\n Metafile Font List\n    \"HELVETICA\"\n    \"TIMES ROMAN\""});
  cases.push_back({"empty font list",
                   Metafile().beginMetafile("F").fontList({}).endMetafile(),
                   "\n Begin Metafile \"F\"\n Metafile Font List"});
  cases.push_back({"character set list with every kind of type",
                   Metafile()
                       .beginMetafile("C")
                       .characterSetList({{0, "B"}, {-1, "X"}, {4, "1"}, {9, "Q"}})
                       .endMetafile(),
                   "\n Begin Metafile \"C\"\n Character Set List"
                   "\n   94-character G-set     \"B\""
                   "\n    private (-1)     \"X\""
                   "\n   Complete Code     \"1\""
                   "\n   bad type (9)     \"Q\""});
  cases.push_back({"character coding announcers",
                   Metafile()
                       .beginMetafile("A")
                       .characterCodingAnnouncer(3)
                       .characterCodingAnnouncer(5)
                       .characterCodingAnnouncer(-2)
                       .endMetafile(),
                   "\n Begin Metafile \"A\""
                   "\n Character Coding  Extended 8-bit"
                   "\n Character Coding  bad value (5)"
                   "\n Character Coding  private (-2)"});
  cases.push_back({"control characters are not sent to the terminal",
                   Metafile().beginMetafile("a\x1b]0;x\x07z").endMetafile(),
                   "\n Begin Metafile \"a?]0;x?z\""});
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(listingOf(c.file), c.expected);
  }
}

TEST(InfoListing, ALongFontNameContinuesAsTheNextEntry) {
  std::string name(300, 'N');
  Metafile m;
  m.beginMetafile("L").add(Element(1, 13).longString(name)).endMetafile();
  EXPECT_EQ(listingOf(m), "\n Begin Metafile \"L\"\n Metafile Font List\n    \"" + std::string(255, 'N') +
                              "\"\n    \"" + std::string(44, 'N') + "\"");
}

TEST(InfoListing, EndsQuietlyOnTruncatedAndMalformedFiles) {
  Metafile whole;
  whole.beginMetafile("T").metafileDescription(std::string(100, 'd')).fontList({"A", "B", "C"});
  whole.characterSetList({{0, "B"}, {1, "A"}}).characterCodingAnnouncer(1).endMetafile();
  const std::string full = listingOf(whole);
  EXPECT_NE(full.find("\n Character Coding  Basic 8-bit"), std::string::npos);
  // Cut at every byte: the listing stops where the file stops, having shown
  // no more than the whole file does.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    Metafile cut = whole;
    cut.truncate(size);
    std::string text = listingOf(cut);
    EXPECT_LE(text.size(), full.size()) << size;
    if (size < whole.size() - 2) {
      EXPECT_EQ(text.find("Basic 8-bit"), std::string::npos) << size;
    }
  }
  // A string that claims more bytes than the element has.
  Metafile lying;
  lying.beginMetafile("X").add(Element(1, 2).byte(200).raw({'h', 'i', '!'})).endMetafile();
  EXPECT_EQ(listingOf(lying), "\n Begin Metafile \"X\"\n Metafile Description \"hi!\"");
}

// --info: the pictures of every metafile in the file, numbered on as the
// viewer numbers them; what follows an END METAFILE that is no metafile
// ends the count.
TEST(InfoListing, PicturesAreCountedOverEveryMetafileOfTheFile) {
  const auto metafile = [](const char* name, std::vector<const char*> pictures) {
    Metafile m;
    m.beginMetafile(name);
    for (const char* picture : pictures) m.beginPicture(picture).beginPictureBody().endPicture();
    return m.endMetafile().bytes();
  };
  const std::vector<std::uint8_t> noop{0x00, 0x00};
  struct Case {
    const char* label;
    std::vector<std::vector<std::uint8_t>> parts;
    std::string expected;
  };
  const Case cases[] = {
      {"one metafile", {metafile("A", {"a1", "a2"})},
       "\n Number of Pictures 2\n    Picture 1 \"a1\"\n    Picture 2 \"a2\""},
      {"three metafiles",
       {metafile("A", {"a1"}), metafile("B", {"b1", "b2"}), metafile("C", {"c1"})},
       "\n Number of Pictures 4\n    Picture 1 \"a1\"\n    Picture 2 \"b1\"\n    Picture 3 "
       "\"b2\"\n    Picture 4 \"c1\""},
      {"something else after the first", {metafile("A", {"a1"}), noop, metafile("B", {"b1"})},
       "\n Number of Pictures 1\n    Picture 1 \"a1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::uint8_t> bytes;
    for (const auto& part : c.parts) bytes.insert(bytes.end(), part.begin(), part.end());
    testing::TempDir dir;
    FileStream stream;
    ASSERT_TRUE(stream.open(dir.write("t.cgm", bytes)));
    ElementReader reader;
    reader.stream = &stream;
    readElementHeader(reader);
    StringConsole console;
    listMetafile(reader, console);
    const std::size_t before = console.text().size();
    listPictures(reader, console);
    EXPECT_EQ(console.text().substr(before), c.expected);
  }
}

}  // namespace
}  // namespace zant
