// Clear-text metafiles: the element stream a text makes is the one its
// binary twin holds, byte for byte, so that it draws what the twin draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cgm/clear_text.h"
#include "cgm/element_codes.h"
#include "cgm/element_reader.h"
#include "cgm_writer.h"
#include "support/temp_files.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Point;
using cgmw::Real;
using cgmw::Rgb;

// The binary bytes the translation of a text makes, read to the end in
// reads of `chunk` bytes.
std::vector<std::uint8_t> translated(const std::string& text, std::size_t chunk = 4096) {
  testing::TempDir dir;
  const std::string path = dir.writeText("t.cgm", text);
  FileStream stream;
  EXPECT_TRUE(stream.open(path));
  ClearTextSource source;
  EXPECT_TRUE(openClearText(stream, source, path));
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> buffer(chunk);
  for (;;) {
    const std::size_t got = stream.read(buffer.data(), buffer.size());
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < buffer.size()) break;
  }
  return bytes;
}

Metafile begin() { return std::move(Metafile().beginMetafile("M")); }

TEST(ClearText, SyntaxCasesMakeTheirBinaryTwins) {
  struct Case {
    const char* label;
    std::string text;
    Metafile twin;
  };
  std::vector<Case> cases;
  cases.push_back({"keywords in any case, '_' and '$' ignored",
                   "begmf 'M'; Beg_Pic 'P'; BEG$PIC$BODY; line (1,2) (3,4); ENDPIC; EndMF;",
                   begin().beginPicture("P").beginPictureBody().polyline({{1, 2}, {3, 4}}).endPicture().endMetafile()});
  cases.push_back({"abbreviated and unabbreviated keywords",
                   "BEGMF 'M'; MARKER (5,6); POLYGON (0,0) (9,0) (9,9); CIRCLE (1,1) 7; RECT (0,0) (4,4);",
                   begin().polymarker({{5, 6}}).polygon({{0, 0}, {9, 0}, {9, 9}}).circle({1, 1}, 7).rectangle({0, 0}, {4, 4})});
  cases.push_back({"comments between and inside elements",
                   "% a comment % BEGMF 'M'; %x%LINE %points% (1,2)%,%(3,4); % last %",
                   begin().polyline({{1, 2}, {3, 4}})});
  cases.push_back({"based integers and signs",
                   "BEGMF 'M'; LINE 16#FF -2#101 +8#17 10#0;",
                   begin().polyline({{255, -5}, {15, 0}})});
  cases.push_back({"reals with and without exponents, rounded in integer VDC",
                   "BEGMF 'M'; LINE 1.4 2.6 -3.5 4E1; CHAREXPAN 0.5; CHARSPACE 25E-2; CHARHEIGHT 1.2e+1;",
                   begin()
                       .polyline({{1, 3}, {-4, 40}})
                       .characterExpansionFactor(Real(0, 0x8000))
                       .characterSpacing(Real(0, 0x4000))
                       .characterHeight(12)});
  cases.push_back({"quotes of both kinds, doubled inside",
                   "BEGMF \"M\"; MFDESC 'it''s \"ok\"'; BEGPIC \"say \"\"hi\"\"\";",
                   begin().metafileDescription("it's \"ok\"").beginPicture("say \"hi\"")});
  cases.push_back({"points without parentheses or commas",
                   "BEGMF 'M'; LINE 1 2 3 4 5,6; DISJTLINE (1 2)(3 4);",
                   begin().polyline({{1, 2}, {3, 4}, {5, 6}}).disjointPolyline({{1, 2}, {3, 4}})});
  cases.push_back({"'/' as the terminator, empty elements passed over",
                   "BEGMF 'M'/ ;; LINE (1,2) (3,4)/ ENDMF/",
                   begin().polyline({{1, 2}, {3, 4}}).endMetafile()});
  cases.push_back({"an unterminated last element is not there",
                   "BEGMF 'M'; LINE (1,2) (3,4); LINE (5,6) (7,8)", begin().polyline({{1, 2}, {3, 4}})});
  cases.push_back({"an element that cannot be parsed is passed over",
                   "BEGMF 'M'; LINE (1,2) (x,4); NOSUCHELEMENT 1 2 ';'; CIRCLE (1,1); LINE (1,2) (3,4);",
                   begin().polyline({{1, 2}, {3, 4}})});
  cases.push_back({"enumerations by name and by number",
                   "BEGMF 'M'; INTSTYLE hatch; INTSTYLE 1; TEXTALIGN ctr base 0.0 0.0; EDGEVIS ON; "
                   "TEXT (1,2) final 'A'; APNDTEXT notfinal 'B'; ARC3PTCLOSE (0,0) (1,1) (2,0) chord;",
                   begin()
                       .interiorStyle(cgmw::interior::kHatch)
                       .interiorStyle(cgmw::interior::kSolid)
                       .textAlignment(cgmw::align::kCentre, cgmw::align::kBase)
                       .edgeVisibility(1)
                       .text({1, 2}, "A")
                       .appendText("B", cgmw::kNotFinal)
                       .circularArc3PointClose({0, 0}, {1, 1}, {2, 0}, cgmw::close_type::kChord)});
  cases.push_back({"polygon set flags",
                   "BEGMF 'M'; POLYGONSET (0,0) vis (5,0) invis (5,5) closevis;",
                   begin().polygonSet({{0, 0, 1}, {5, 0, 0}, {5, 5, 3}})});
  cases.push_back({"direct colours in the precision declared, widths by mode",
                   "BEGMF 'M'; COLRPREC 65535; COLRVALUEEXT 0 0 0 65535 65535 65535; BEGPIC 'P'; "
                   "COLRMODE direct; LINEWIDTHMODE abs; BACKCOLR 1 2 3; BEGPICBODY; LINECOLR 65535 0 256; "
                   "LINEWIDTH 19; EDGEWIDTH 1.5;",
                   begin()
                       .colourPrecision(16)
                       .colourValueExtent({0, 0, 0}, {65535, 65535, 65535})
                       .beginPicture("P")
                       .colourSelectionMode(1)
                       .lineWidthSpecificationMode(0)
                       .backgroundColour({1, 2, 3})
                       .beginPictureBody()
                       .lineColour(Rgb{65535, 0, 256})
                       .lineWidthVdc(19)
                       .edgeWidth(Real(1, 0x8000))});
  cases.push_back({"modes changed in the body rule the parameters after them",
                   "BEGMF 'M'; BEGPIC 'P'; BEGPICBODY; LINECOLR 3; LINEWIDTH 2.0; COLRMODE direct; "
                   "LINEWIDTHMODE abs; LINECOLR 255 0 0; LINEWIDTH 19; COLRMODE indexed; FILLCOLR 4;",
                   begin()
                       .beginPicture("P")
                       .beginPictureBody()
                       .lineColour(3)
                       .lineWidth(Real(2))
                       .colourSelectionMode(1)
                       .lineWidthSpecificationMode(0)
                       .lineColour(Rgb{255, 0, 0})
                       .lineWidthVdc(19)
                       .colourSelectionMode(0)
                       .fillColour(4)});
  cases.push_back({"colour table and indexed colours",
                   "BEGMF 'M'; MAXCOLRINDEX 255; COLRTABLE 2 255 0 0 (0 255 0); FILLCOLR 3;",
                   begin().maximumColourIndex(255).colourTable(2, {{255, 0, 0}, {0, 255, 0}}).fillColour(3)});
  cases.push_back({"the font and character set lists",
                   "BEGMF 'M'; FONTLIST 'A', 'B'; CHARSETLIST std94 '4/2' std96 '4/1'; CHARCODING basic8bit;",
                   begin()
                       .fontList({"A", "B"})
                       .characterSetList({{cgmw::charset_type::k94Set, "4/2"}, {cgmw::charset_type::k96Set, "4/1"}})
                       .characterCodingAnnouncer(1)});
  cases.push_back({"integer and real precisions",
                   "BEGMF 'M'; INTEGERPREC -2147483648 2147483647; REALPREC -1E9 1E9 9; "
                   "VDCTYPE real; VDCREALPREC -32767 32767 4; MFVERSION 70000; VDCEXT (0,0) (1.5,1);",
                   begin()
                       .integerPrecision(32)
                       .realPrecision(cgmw::RealEncoding::kFloat64, 32)
                       .vdcType(1)
                       .vdcRealPrecision(cgmw::RealEncoding::kFixed32, 32)
                       .add(cgmw::Element(1, 1).int32(70000))
                       .add(cgmw::Element(2, 6).realOf(0, cgmw::RealEncoding::kFixed32).realOf(0, cgmw::RealEncoding::kFixed32)
                                .realOf(1.5, cgmw::RealEncoding::kFixed32).realOf(1, cgmw::RealEncoding::kFixed32))});
  cases.push_back({"a defaults replacement becomes one element",
                   "BEGMF 'M'; BEGMFDEFAULTS; LINEWIDTHMODE abs; CLIPRECT (0,0) (5,5); ENDMFDEFAULTS; BEGPIC 'P';",
                   begin()
                       .defaultsReplacement(Metafile().lineWidthSpecificationMode(0).clipRectangle({0, 0}, {5, 5}))
                       .beginPicture("P")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(translated(c.text), c.twin.bytes());
  }
}

TEST(ClearText, LaterElementsArriveInTheirBinaryForm) {
  const std::vector<std::uint8_t> bytes =
      translated("BEGMF 'M'; BEGFIG; POLYBEZIER 2 (1,2) (3,4) (5,6) (7,8); NEWREGION; ENDFIG; "
                 "NUB 3 (0,0) (1,1) (2,0) 0 0 0 1 1 1 0 1; CONNEDGE; BEGTILEARRAY (0,0) 0 90 1 1 8 8 1.0 1.0 0 0 8 8;");
  const Metafile twin =
      begin()
          .element(0, 8)
          .add(cgmw::Element(4, 26).int16(2).points(std::vector<Point>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}))
          .element(3, 10)
          .element(0, 9)
          .add([] {
            cgmw::Element e(4, 24);
            e.int16(3).int16(3).points(std::vector<Point>{{0, 0}, {1, 1}, {2, 0}});
            for (int v : {0, 0, 0, 1, 1, 1, 0, 1}) e.real(Real(static_cast<std::int16_t>(v)));
            return e;
          }())
          .element(4, 21)
          .add(cgmw::Element(0, 19)
                   .point({0, 0})
                   .int16(0)
                   .int16(1)
                   .int16(1)
                   .int16(1)
                   .int16(8)
                   .int16(8)
                   .real(Real(1))
                   .real(Real(1))
                   .int16(0)
                   .int16(0)
                   .int16(8)
                   .int16(8));
  EXPECT_EQ(bytes, twin.bytes());
}

// A polyline too long for one partition: every point arrives, across
// partitions, whatever the reads' sizes.
TEST(ClearText, LongListsLeaveInPartitions) {
  std::string text = "BEGMF 'M'; LINE";
  for (int i = 0; i < 20000; ++i) {
    text += " (" + std::to_string(i) + "," + std::to_string(-i) + ")";
  }
  text += "; ENDMF;";
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{20000}}) {
    SCOPED_TRACE(chunk);
    const std::vector<std::uint8_t> bytes = translated(text, chunk);
    // The same points, whatever the partitions.
    testing::TempDir dir;
    FileStream stream;
    ASSERT_TRUE(stream.open(dir.write("b.cgm", bytes)));
    ElementReader reader;
    reader.stream = &stream;
    readElementHeader(reader);
    skipElement(reader);
    readElementHeader(reader);
    ASSERT_EQ(elementCode(reader.elementClass, reader.elementId), kPolyline);
    std::vector<std::int16_t> values(2 * 20000 + 2);
    ASSERT_EQ(readPointRun(reader, 20001, values), 40000);
    for (int i = 0; i < 20000; ++i) {
      ASSERT_EQ(values[2 * i], i);
      ASSERT_EQ(values[2 * i + 1], static_cast<std::int16_t>(-i));
    }
    skipElement(reader);
    readElementHeader(reader);
    EXPECT_EQ(elementCode(reader.elementClass, reader.elementId), kEndMetafile);
  }
}

// Every offset the stream tells is found again: the bytes after a seek are
// the bytes that stood there.
TEST(ClearText, SeeksFindEveryOffsetAgain) {
  std::string text = "BEGMF 'M'; VDCTYPE real; VDCREALPREC -1 1 9;";
  for (int p = 0; p < 40; ++p) {
    text += " BEGPIC 'p'; BEGPICBODY; VDCINTEGERPREC -100 100; LINE";
    for (int i = 0; i < 3000; ++i) text += " (0." + std::to_string(i) + ", 0.5)";
    text += "; ENDPIC;";
  }
  text += " ENDMF;";
  const std::vector<std::uint8_t> all = translated(text);
  testing::TempDir dir;
  const std::string path = dir.writeText("t.cgm", text);
  FileStream stream;
  ASSERT_TRUE(stream.open(path));
  ClearTextSource source;
  ASSERT_TRUE(openClearText(stream, source, path));
  std::uint8_t buffer[777];
  std::vector<std::int64_t> offsets = {0, 1, 5, 40000, static_cast<std::int64_t>(all.size()) / 2,
                                       static_cast<std::int64_t>(all.size()) - 3, 12345, 2};
  stream.skip(static_cast<std::size_t>(all.size()) - 10);  // past every checkpoint first
  for (std::int64_t offset : offsets) {
    SCOPED_TRACE(offset);
    ASSERT_EQ(stream.seek(offset), 0);
    EXPECT_EQ(stream.tell(), offset);
    const std::size_t got = stream.read(buffer, sizeof buffer);
    ASSERT_EQ(got, std::min(sizeof buffer, all.size() - static_cast<std::size_t>(offset)));
    EXPECT_TRUE(std::equal(buffer, buffer + got, all.begin() + offset));
  }
}

// A string that never ends, in a file of many megabytes, ends the stream
// after the elements before it, in the translation's bounded buffers.
TEST(ClearText, AnUnterminatedStringEndsTheFile) {
  std::string text = "BEGMF 'M'; LINE (1,2) (3,4); MFDESC '";
  text.append(24u << 20, 'x');
  const std::vector<std::uint8_t> bytes = translated(text, 20000);
  EXPECT_EQ(bytes, begin().polyline({{1, 2}, {3, 4}}).bytes());
}

TEST(ClearText, OnlyAFileStartingWithBeginMetafileIsClearText) {
  struct Case {
    const char* text;
    bool clearText;
  };
  const Case cases[] = {
      {"BEGMF 'x';", true},
      {"  \n\t% comment % begmf;", true},
      {"B_E_G_M_F;", true},
      {"% never closed BEGMF", false},
      {"BEGMFX;", false},
      {"MFVERSION 1; BEGMF;", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempDir dir;
    FileStream stream;
    ASSERT_TRUE(stream.open(dir.writeText("t.cgm", c.text)));
    EXPECT_EQ(looksLikeClearText(stream), c.clearText);
    EXPECT_EQ(stream.tell(), 0);
  }
}

TEST(ClearText, AFileWithoutTerminatorsIsToldApart) {
  struct Case {
    const char* text;
    bool withoutTerminators;
  };
  const Case cases[] = {
      {"BEGMF 'x'\nBEGPIC 'p'\nENDPIC\nENDMF\n", true},
      {"BEGMF 'a;b' % ; / % ENDMF", true},  // in a string or a comment
      {"BEGMF 'x'; ENDMF;", false},
      {"BEGMF 'x' / ENDMF /", false},
      {"BEGMF 'x'\nENDMF;", false},
      {"not clear text", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempDir dir;
    EXPECT_EQ(clearTextWithoutTerminators(dir.writeText("t.cgm", c.text)), c.withoutTerminators);
  }
}

// A long text of numbers in every form the grammar allows (and some it
// does not), in every kind of parameter, between every kind of separator,
// made the same on every run: signs, leading and trailing dots, exponents
// small, large and past any range, based integers in upper and lower case,
// leading zeros and digit runs far past the 18 significant digits kept.
// It is longer than the text buffer, so that numbers and separators are
// cut by its refills at many places.
std::string variedNumbers() {
  std::uint32_t seed = 20240611;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const auto digits = [&](int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + next(10));
    return d;
  };
  const char* const kSigns[] = {"", "", "", "-", "+"};
  const char* const kOdd[] = {"16#FF", "16#ff", "-16#7f", "+8#777", "2#1011", "10#0",  "5.E2", ".5e-1",
                              "1E400", "1E-400", "-0",    "0.",     "00000",  "16#1G", "3#12", "16#FFFFFFFFFFFFFFFFFF"};
  // Not numbers: the element they are in is dropped.
  const char* const kWrong[] = {"16#", "1#1", "17#1", "--5", "+", ".", "1E", "1E+", "x"};
  const auto number = [&](bool wantReal) -> std::string {
    std::string sign = kSigns[next(5)];
    switch (next(wantReal ? 9 : 6)) {
      case 0: return sign + digits(1 + static_cast<int>(next(5)));
      case 1: return sign + std::string(next(20), '0') + digits(1 + static_cast<int>(next(4)));
      case 2: return sign + digits(18 + static_cast<int>(next(30)));
      case 3:
        if (next(20) == 0) return kWrong[next(sizeof kWrong / sizeof kWrong[0])];
        return kOdd[next(sizeof kOdd / sizeof kOdd[0])];
      case 4: return sign + digits(1 + static_cast<int>(next(3))) + "." + digits(static_cast<int>(next(4)));
      case 5: return sign + "." + digits(1 + static_cast<int>(next(25)));
      case 6: return sign + digits(1 + static_cast<int>(next(3))) + (next(2) ? "E" : "e") + kSigns[next(5)] +
                     digits(1 + static_cast<int>(next(3)));
      case 7: return sign + digits(static_cast<int>(next(3))) + "." + digits(1 + static_cast<int>(next(40))) + "E" +
                     kSigns[next(5)] + digits(1 + static_cast<int>(next(2)));
      default: return sign + digits(1 + static_cast<int>(next(30))) + "." + digits(static_cast<int>(next(30)));
    }
  };
  const char* const kSeparators[] = {" ", " ", ",", ", ", " , ", "\n", "\t", "  ", "%c%", " %;/'\"% "};
  const auto separator = [&] { return std::string(kSeparators[next(10)]); };
  std::string text = "BEGMF 'numbers'; MFVERSION 3; MAXCOLRINDEX 255;";
  const char* const kVdcTypes[] = {"VDCTYPE integer;", "VDCTYPE real; VDCREALPREC -32767 32767 4;",
                                   "VDCTYPE real; VDCREALPREC -1E9 1E9 9;", "VDCTYPE integer; VDCINTEGERPREC -2147483648 2147483647;"};
  for (int picture = 0; picture < 8; ++picture) {
    text += kVdcTypes[picture % 4];
    text += " BEGPIC 'p'; BEGPICBODY;\n";
    for (int element = 0; element < 300; ++element) {
      switch (next(6)) {
        case 0:
        case 1: {
          text += "LINE";
          const int points = 1 + static_cast<int>(next(40));
          for (int i = 0; i < points; ++i) {
            const bool paren = next(2) != 0;
            text += separator() + (paren ? "(" : "") + number(true) + separator() + number(true) + (paren ? ")" : "");
          }
          break;
        }
        case 2: text += "CHAREXPAN " + number(true) + separator(); break;
        case 3: text += "LINECOLR" + separator() + number(false); break;
        case 4: text += "TEXTALIGN ctr base " + number(true) + separator() + number(true); break;
        default: text += "CHARHEIGHT " + number(true) + separator() + ";MARKERTYPE " + number(false); break;
      }
      text += next(8) == 0 ? "/\n" : ";\n";
    }
    text += "ENDPIC;\n";
  }
  return text + "ENDMF;\n";
}

// The BEGIN PICTURE elements of the stream a text translates into.
int picturesTranslated(const std::string& text) {
  const std::vector<std::uint8_t> bytes = translated(text);
  FileStream stream;
  stream.openMemory(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
  ElementReader reader;
  reader.stream = &stream;
  int pictures = 0;
  for (readElementHeader(reader); !streamFailed(reader); readElementHeader(reader)) {
    if (elementCode(reader.elementClass, reader.elementId) == kBeginPicture) ++pictures;
    if (skipElement(reader) == 0) break;
  }
  return pictures;
}

// Counting the pictures passes over the elements without translating them,
// and finds those the translation makes: not a keyword in a string or a
// comment, not one inside a defaults replacement, not an element the text
// never ends.
TEST(ClearText, PicturesAreCountedAsTheTranslationMakesThem) {
  const char* const texts[] = {
      "BEGMF 'M'; BEGPIC 'a'; BEGPICBODY; ENDPIC; BEGPIC 'b'; ENDPIC; ENDMF;",
      "BEGMF 'M'; begpic; B_E_G$P_I_C 'x' 12 'y;z'/ BEGPICBODY; BEGPICX 'no';",
      "BEGMF 'BEGPIC;'; MFDESC 'BEGPIC; BEGPIC;'; % BEGPIC; % BEGPIC \"quoted ; \"\"\";",
      "BEGMF 'M'; BEGMFDEFAULTS; BEGPIC 'in'; ENDMFDEFAULTS; BEGPIC 'out'; ENDMFDEFAULTS; BEGPIC;",
      "BEGMF 'M'; LINE (1,2) (x,4) 'BEGPIC;'; BEGPIC; NOSUCHELEMENT BEGPIC; #BEGPIC; ;; BEGPIC",
      "BEGMF 'M'; BEGPIC 'p'; ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF; BEGPIC 'never ended",
      "BEGMF 'M';\nBEGPIC 'p';%%BEGPIC%comment%;\tBEGPIC(1);",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    testing::TempDir dir;
    EXPECT_EQ(countClearTextPictures(dir.writeText("t.cgm", text)), picturesTranslated(text));
  }
  // A long one, the elements cut by the text buffer's refills.
  const std::string varied = variedNumbers();
  testing::TempDir dir;
  EXPECT_EQ(countClearTextPictures(dir.writeText("v.cgm", varied)), 8);
}

// The translation of the varied text, byte for byte as the translation made
// it when the lexer read a character at a time (tests/golden).
TEST(ClearText, NumbersInEveryFormTranslateAsTheyAlwaysHave) {
  const std::string text = variedNumbers();
  ASSERT_GT(text.size(), 3 * ClearTextSource::kTextBufferBytes);
  const std::vector<std::uint8_t> golden =
      testing::readFileBytes(std::string(ZANT_SOURCE_DIR) + "/tests/golden/clear_text_numbers.bin");
  ASSERT_FALSE(golden.empty());
  for (const std::size_t chunk : {std::size_t{3}, std::size_t{4096}, std::size_t{70000}}) {
    SCOPED_TRACE(chunk);
    EXPECT_TRUE(translated(text, chunk) == golden);
  }
}

}  // namespace
}  // namespace zant
