// The CGM writer that every fixture is built with, pinned byte for byte
// against encodings worked out by hand from ISO 8632-3.
#include "cgm_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zant::cgmw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "00 25 04" -> {0x00, 0x25, 0x04}; blanks are ignored.
Bytes hex(std::string_view text) {
  // Digits are paired in order. Any character that is not a hex digit is skipped, even between the
  // two digits of a byte, so the spacing in the tables is free and serves only to group fields for
  // the reader.
  Bytes out;
  // Holds the first digit of a pair, or -1 when none is waiting. Zero cannot mean "none", because
  // 0 is itself a digit. A single digit left at the end of the text is dropped without an error,
  // so "00 4" gives just one byte.
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      // The second digit completes the byte: for "2F", high is 2 and v is 15, giving 2 * 16 + 15 =
      // 47.
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// 0, 1, 2, ... so that a byte written out of place shows.
Bytes sequence(std::size_t n) {
  Bytes out(n);
  // The cast wraps at 256, so sequence(257) ends in FF 00. In the 257-byte case the last data byte
  // therefore has the same value as the pad byte after it, and the total length tells them apart.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

// Joins fixed bytes with long runs that would be unreadable as hex text, for example a header from
// hex(), 254 letters from Bytes(254, 'x') and a final pad byte.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The range is not checked: from + count must not exceed b.size(), or the iterators run past the
// end. Tests that use fixed offsets assert the exact size first for this reason.
Bytes slice(const Bytes& b, std::size_t from, std::size_t count) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Comparing these strings instead of the vectors makes a failed expectation print both sides as
// spaced hex, in the same form as the tables.
std::string dump(const Bytes& b) {
  std::string s;
  // Room for two hex digits and the terminator; a byte promoted to int never prints more than two
  // digits with %02X.
  char buf[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", b[i]);
    if (i > 0) s += ' ';
    s += buf;
  }
  return s;
}

// One case is a sequence of writer calls and the complete output it must give. Since the whole
// metafile is compared, any element written only to set up state, such as COLOUR PRECISION, must
// appear in the expected bytes too.
struct EncodingCase {
  const char* what;
  std::function<void(Metafile&)> write;
  // Every byte counts here, pad included. For BEGIN METAFILE DEMO the header 0x0025 is class 0, id
  // 1, length 5: one count byte and four letters. The pad byte that makes the element even is
  // written but not included in that length.
  Bytes expected;
};

// Header word = class << 12 | id << 5 | length (31 = long form).
const std::vector<EncodingCase> kEncodings = {
    // Delimiters and descriptor elements.
    {"BEGIN METAFILE DEMO: length 5, one pad byte", [](Metafile& m) { m.beginMetafile("DEMO"); },
     hex("00 25  04 44 45 4D 4F  00")},
    {"END METAFILE", [](Metafile& m) { m.endMetafile(); }, hex("00 40")},
    {"BEGIN PICTURE P1", [](Metafile& m) { m.beginPicture("P1"); }, hex("00 63  02 50 31  00")},
    {"BEGIN PICTURE BODY, END PICTURE", [](Metafile& m) { m.beginPictureBody().endPicture(); }, hex("00 80  00 A0")},
    {"NO-OP without and with parameters", [](Metafile& m) { m.noOp().noOp(3); }, hex("00 00  00 03 00 00 00  00")},
    {"METAFILE VERSION 1", [](Metafile& m) { m.metafileVersion(1); }, hex("10 22  00 01")},
    {"VDC EXTENT 0,0 1000,1000", [](Metafile& m) { m.vdcExtent(0, 0, 1000, 1000); },
     hex("20 C8  00 00 00 00 03 E8 03 E8")},
    {"FONT LIST of two names", [](Metafile& m) { m.fontList({"A", "BC"}); }, hex("11 A5  01 41  02 42 43  00")},
    {"CHARACTER SET LIST (0, B), (1, A)", [](Metafile& m) { m.characterSetList({{0, "B"}, {1, "A"}}); },
     hex("11 C8  00 00 01 42  00 01 01 41")},
    {"CHARACTER CODING ANNOUNCER 1", [](Metafile& m) { m.characterCodingAnnouncer(1); }, hex("11 E2  00 01")},

    // Integers, points and fixed-point reals.
    {"LINE TYPE -1", [](Metafile& m) { m.lineType(-1); }, hex("50 42  FF FF")},
    {"POLYLINE of two points", [](Metafile& m) { m.polyline({{0, 0}, {100, 100}}); },
     hex("40 28  00 00 00 00 00 64 00 64")},
    {"CHARACTER EXPANSION FACTOR 1.5 from whole and fraction",
     [](Metafile& m) { m.characterExpansionFactor(Real(1, 0x8000)); }, hex("51 84  00 01 80 00")},
    {"CHARACTER EXPANSION FACTOR 1.5 from 16.16",
     [](Metafile& m) { m.characterExpansionFactor(Real::fromFixed(0x18000)); }, hex("51 84  00 01 80 00")},
    {"CHARACTER EXPANSION FACTOR 1.5 from a double",
     [](Metafile& m) { m.characterExpansionFactor(Real::fromDouble(1.5)); }, hex("51 84  00 01 80 00")},
    {"CHARACTER SPACING -1.5: whole part -2, fraction one half",
     [](Metafile& m) { m.characterSpacing(Real::fromFixed(-0x18000)); }, hex("51 A4  FF FE 80 00")},
    {"LINE WIDTH 2.0 scaled and 10 absolute", [](Metafile& m) { m.lineWidth(Real(2)).lineWidthVdc(10); },
     hex("50 64  00 02 00 00  50 62  00 0A")},
    {"TEXT ALIGNMENT centre, half, 0.5, 0",
     [](Metafile& m) { m.textAlignment(align::kCentre, align::kHalf, Real(0, 0x8000)); },
     hex("52 4C  00 02 00 03  00 00 80 00  00 00 00 00")},
    {"CHARACTER ORIENTATION up (0,100) base (100,0)", [](Metafile& m) { m.characterOrientation({0, 100}, {100, 0}); },
     hex("52 08  00 00 00 64 00 64 00 00")},
    {"POLYGON SET triples", [](Metafile& m) { m.polygonSet({{10, 20, 1}, {30, 40, 1}, {50, 60, 3}}); },
     hex("41 12  00 0A 00 14 00 01  00 1E 00 28 00 01  00 32 00 3C 00 03")},
    {"CIRCULAR ARC CENTRE CLOSE chord",
     [](Metafile& m) { m.circularArcCentreClose({0, 0}, {100, 0}, {0, 100}, 50, close_type::kChord); },
     hex("42 10  00 00 00 00  00 64 00 00  00 00 00 64  00 32  00 01")},
    {"CELL ARRAY keeps the cell bytes as given",
     [](Metafile& m) { m.cellArray({0, 0}, {10, 0}, {0, 10}, 2, 1, 8, 1, {0x07, 0x09}); },
     hex("41 36  00 00 00 00 00 0A 00 00 00 00 00 0A  00 02 00 01 00 08 00 01  07 09")},

    // Text.
    {"TEXT at 100,200, final, AB", [](Metafile& m) { m.text({100, 200}, "AB"); },
     hex("40 89  00 64 00 C8  00 01  02 41 42  00")},
    {"RESTRICTED TEXT 1000 x 200 at 10,20, not final, X",
     [](Metafile& m) { m.restrictedText(1000, 200, {10, 20}, "X", kNotFinal); },
     hex("40 AC  03 E8 00 C8  00 0A 00 14  00 00  01 58")},
    {"APPEND TEXT not final, CD", [](Metafile& m) { m.appendText("CD", kNotFinal); }, hex("40 C5  00 00  02 43 44  00")},

    // Colours: indexed and direct, 8 and 16 bits.
    {"LINE COLOUR index 1 at precision 8", [](Metafile& m) { m.lineColour(1); }, hex("50 81  01  00")},
    {"MARKER COLOUR index 300 at precision 16",
     [](Metafile& m) { m.colourIndexPrecision(16).markerColour(300); }, hex("11 02  00 10  51 02  01 2C")},
    {"FILL COLOUR 255,128,0 at precision 8",
     [](Metafile& m) { m.colourSelectionMode(1).fillColour(Rgb{255, 128, 0}); },
     hex("20 42  00 01  52 E3  FF 80 00  00")},
    {"LINE COLOUR direct at precision 16",
     [](Metafile& m) { m.colourPrecision(16).colourSelectionMode(1).lineColour(Rgb{0xFFFF, 0x8000, 0x0001}); },
     hex("10 E2  00 10  20 42  00 01  50 86  FF FF 80 00 00 01")},
    {"COLOUR VALUE EXTENT at precision 16",
     [](Metafile& m) { m.colourPrecision(16).colourValueExtent({0, 0, 0}, {65535, 65535, 65535}); },
     hex("10 E2  00 10  11 4C  00 00 00 00 00 00  FF FF FF FF FF FF")},
    {"MAXIMUM COLOUR INDEX 255 at precision 8", [](Metafile& m) { m.maximumColourIndex(255); }, hex("11 21  FF  00")},
    {"BACKGROUND COLOUR is direct even in indexed mode", [](Metafile& m) { m.backgroundColour({0, 0, 255}); },
     hex("20 E3  00 00 FF  00")},
    {"COLOUR TABLE from index 2 at precision 8",
     [](Metafile& m) { m.colourTable(2, {{255, 0, 0}, {0, 255, 0}}); }, hex("54 47  02  FF 00 00  00 FF 00  00")},
    {"COLOUR TABLE from index 300, both precisions 16",
     [](Metafile& m) { m.colourIndexPrecision(16).colourPrecision(16).colourTable(300, {{0xFFFF, 0, 0x1234}}); },
     hex("11 02 00 10  10 E2 00 10  54 48  01 2C  FF FF 00 00 12 34")},

    // Strings.
    {"string of 254 characters: still the short form",
     [](Metafile& m) { m.add(Element(7, 2).string(std::string(254, 'x'))); },
     cat({hex("70 5F  00 FF  FE"), Bytes(254, 'x'), hex("00")})},
    {"string of 255 characters: long form 255, word 255",
     [](Metafile& m) { m.add(Element(7, 2).string(std::string(255, 'x'))); },
     cat({hex("70 5F  01 02  FF 00 FF"), Bytes(255, 'x')})},
    {"METAFILE DESCRIPTION of 300 characters", [](Metafile& m) { m.metafileDescription(std::string(300, 'd')); },
     cat({hex("10 5F  01 2F  FF 01 2C"), Bytes(300, 'd'), hex("00")})},
    {"continued string AB + CDE: bit 15 on the first length word",
     [](Metafile& m) { m.add(Element(1, 2).continuedString({"AB", "CDE"})); },
     hex("10 4A  FF  80 02 41 42  00 03 43 44 45")},
    {"long form forced for a 1-character string",
     [](Metafile& m) { m.add(Element(1, 2).longString("Q")); }, hex("10 44  FF 00 01 51")},

    // Short form, long form and partitions.
    {"30 parameter bytes: short form", [](Metafile& m) { m.element(7, 2, sequence(30)); },
     cat({hex("70 5E"), sequence(30)})},
    {"31 parameter bytes: long form with one pad byte", [](Metafile& m) { m.element(7, 2, sequence(31)); },
     cat({hex("70 5F  00 1F"), sequence(31), hex("00")})},
    {"257 parameter bytes: partition word 0x0101 and a pad byte", [](Metafile& m) { m.element(7, 2, sequence(257)); },
     cat({hex("70 5F  01 01"), sequence(257), hex("00")})},
    {"long form forced for 2 bytes", [](Metafile& m) { m.withLayout(Layout::longForm()).lineType(1); },
     hex("50 5F  00 02  00 01")},
    {"partitions 3 + 5: no pad between them, none at the end",
     [](Metafile& m) { m.withLayout(Layout::partitioned({3, 5})).element(7, 2, sequence(8)); },
     hex("70 5F  80 03 00 01 02  00 05 03 04 05 06 07")},
    {"partitions 4 + 5: one pad byte after the last",
     [](Metafile& m) { m.withLayout(Layout::partitioned({4, 5})).element(7, 2, sequence(9)); },
     hex("70 5F  80 04 00 01 02 03  00 05 04 05 06 07 08  00")},
    {"partitions 3 + 5, padding every odd partition",
     [](Metafile& m) {
       // The sizes add up to the 8 parameter bytes passed below. The first length word is 80 03,
       // where bit 15 says another partition follows, and the last is 00 05 with that bit clear.
       Layout layout = Layout::partitioned({3, 5});
       // Now each odd partition gets its own pad byte, which its length word does not count. The
       // 3-byte partition is followed by 00, so the next length word starts at offset 8 instead of
       // 7, and the 5-byte one is padded as well. Without the flag the same 3 + 5 bytes need no
       // pad, as their sum is even.
       layout.padEveryOddPartition = true;
       m.withLayout(layout).element(7, 2, sequence(8));
     },
     hex("70 5F  80 03 00 01 02 00  00 05 03 04 05 06 07 00")},
    {"three partitions 2 + 2 + 1", [](Metafile& m) { m.withLayout(Layout::partitioned({2, 2, 1})).element(7, 2, sequence(5)); },
     hex("70 5F  80 02 00 01  80 02 02 03  00 01 04  00")},
    {"partition words that claim more than there is",
     [](Metafile& m) { m.withLayout(Layout::partitioned({10, 2})).element(7, 2, sequence(4)); },
     hex("70 5F  80 0A 00 01 02 03  00 02")},
    {"pad byte omitted", [](Metafile& m) { m.withLayout(Layout::withoutPad()).beginMetafile("DEMO"); },
     hex("00 25  04 44 45 4D 4F")},
    {"a layout holds for the next element only",
     [](Metafile& m) { m.withLayout(Layout::longForm()).endPicture().endPicture(); }, hex("00 BF 00 00  00 A0")},
    {"a raw header word and raw bytes", [](Metafile& m) { m.word(0x4025).raw({0x01, 0x02}); }, hex("40 25 01 02")},
};

// Runs the whole encoding table. The expectation does not stop the loop, so one run reports every
// case that differs.
TEST(CgmWriterEncoding, MatchesHandComputedBytes) {
  for (const EncodingCase& c : kEncodings) {
    SCOPED_TRACE(c.what);
    // A new metafile for each case keeps the cases independent. Bytes accumulate in the object,
    // and so does the colour encoding: a case that selects 16-bit colours would otherwise widen
    // the colours of the next one.
    Metafile m;
    c.write(m);
    EXPECT_EQ(dump(m.bytes()), dump(c.expected));
  }
}

// Elements too long for one partition are split into even partitions of
// 32766 bytes, so that no reader meets an odd partition before the last.
TEST(CgmWriterEncoding, SplitsLongElementsIntoEvenPartitions) {
  std::vector<Point> points;
  // Each point takes two 16-bit integers, so 10000 points make 40000 parameter bytes, more than
  // one partition holds. Negating y gives every point after the first a negative coordinate, and
  // 9999 stays well inside the 16-bit range.
  for (int i = 0; i < 10000; ++i) points.push_back({i, -i});
  Metafile m;
  m.polyline(points);
  const Bytes& b = m.bytes();
  // Header word, length word, 32766 bytes, second length word and the remaining 40000 - 32766 =
  // 7234 bytes. Both partitions are even, so there is no pad. The assertion must be fatal because
  // the slices below rely on this size.
  ASSERT_EQ(b.size(), 2u + 2u + 32766u + 2u + 7234u);
  // 0x403F is class 4, id 1 with length field 31, the mark of the long form. 0xFFFE is 0x8000 |
  // 32766: a full partition with more to follow.
  EXPECT_EQ(dump(slice(b, 0, 4)), "40 3F FF FE");
  // 0x1C42 is 7234 with bit 15 clear, so this is the last partition. Partitions ignore point
  // boundaries: 32766 is 8191 * 4 + 2, so this word sits between the x and the y of point 8191.
  EXPECT_EQ(dump(slice(b, 4 + 32766, 2)), "1C 42");
  EXPECT_EQ(dump(slice(b, 4, 8)), "00 00 00 00 00 01 FF FF");  // (0,0), (1,-1)
  EXPECT_EQ(dump(slice(b, b.size() - 4, 4)), "27 0F D8 F1");  // (9999,-9999)
}

// A string too long for one length word continues in 32767-character chunks.
TEST(CgmWriterEncoding, ContinuesStringsLongerThanOneLengthWord) {
  const std::string text(32767 + 10, 's');
  // Taking the parameters straight from the element leaves out the header and the partition words,
  // so only the length words of the string itself appear.
  const Bytes params = Element(7, 2).string(text).parameters();
  // The byte FF announcing the long form, a length word, 32767 characters, a second length word
  // and the last 10 characters. 32767 is the most that fits in the 15 bits below the continuation
  // flag.
  ASSERT_EQ(params.size(), 1u + 2u + 32767u + 2u + 10u);
  // The first FF is the long-form mark; the word FFFF is 0x8000 | 32767, a full chunk with another
  // after it. The next check finds 00 0A, the final 10 characters with the flag clear.
  EXPECT_EQ(dump(slice(params, 0, 3)), "FF FF FF");
  EXPECT_EQ(dump(slice(params, 3 + 32767, 2)), "00 0A");
}

// Every named helper writes its own class and id with the parameter length
// of its element; one wrong id here would break every fixture that uses it.
struct HeaderCase {
  const char* what;
  std::function<void(Metafile&)> write;
  // Class, id and length packed as in the encoding table. RECTANGLE is 4 << 12 | 11 << 5 | 8 =
  // 0x4168, where 8 is two points of four bytes each.
  std::uint16_t header;
};

// The lengths assume a new metafile's defaults, such as one byte for a colour index. They also
// separate the two forms of a size: MARKER SIZE scaled is a four-byte real (0x50E4), absolute a
// two-byte integer (0x50E2).
const std::vector<HeaderCase> kHeaders = {
    {"COLOUR PRECISION", [](Metafile& m) { m.colourPrecision(8); }, 0x10E2},
    {"COLOUR INDEX PRECISION", [](Metafile& m) { m.colourIndexPrecision(8); }, 0x1102},
    {"LINE WIDTH SPECIFICATION MODE", [](Metafile& m) { m.lineWidthSpecificationMode(0); }, 0x2062},
    {"MARKER SIZE SPECIFICATION MODE", [](Metafile& m) { m.markerSizeSpecificationMode(0); }, 0x2082},
    {"EDGE WIDTH SPECIFICATION MODE", [](Metafile& m) { m.edgeWidthSpecificationMode(0); }, 0x20A2},
    {"AUXILIARY COLOUR", [](Metafile& m) { m.auxiliaryColour(1); }, 0x3061},
    {"TRANSPARENCY", [](Metafile& m) { m.transparency(0); }, 0x3082},
    {"CLIP RECTANGLE", [](Metafile& m) { m.clipRectangle({0, 0}, {1, 1}); }, 0x30A8},
    {"CLIP INDICATOR", [](Metafile& m) { m.clipIndicator(1); }, 0x30C2},
    {"DISJOINT POLYLINE", [](Metafile& m) { m.disjointPolyline({{0, 0}, {1, 1}}); }, 0x4048},
    {"POLYMARKER", [](Metafile& m) { m.polymarker({{0, 0}}); }, 0x4064},
    {"POLYGON", [](Metafile& m) { m.polygon({{0, 0}, {1, 0}, {0, 1}}); }, 0x40EC},
    {"RECTANGLE", [](Metafile& m) { m.rectangle({0, 0}, {1, 1}); }, 0x4168},
    {"CIRCLE", [](Metafile& m) { m.circle({0, 0}, 5); }, 0x4186},
    {"CIRCULAR ARC 3 POINT", [](Metafile& m) { m.circularArc3Point({0, 0}, {1, 1}, {2, 0}); }, 0x41AC},
    {"CIRCULAR ARC 3 POINT CLOSE", [](Metafile& m) { m.circularArc3PointClose({0, 0}, {1, 1}, {2, 0}, 0); }, 0x41CE},
    {"CIRCULAR ARC CENTRE", [](Metafile& m) { m.circularArcCentre({0, 0}, {1, 0}, {0, 1}, 5); }, 0x41EE},
    {"ELLIPSE", [](Metafile& m) { m.ellipse({0, 0}, {5, 0}, {0, 3}); }, 0x422C},
    {"ELLIPTICAL ARC", [](Metafile& m) { m.ellipticalArc({0, 0}, {5, 0}, {0, 3}, {1, 0}, {0, 1}); }, 0x4254},
    {"ELLIPTICAL ARC CLOSE", [](Metafile& m) { m.ellipticalArcClose({0, 0}, {5, 0}, {0, 3}, {1, 0}, {0, 1}, 1); },
     0x4276},
    {"LINE WIDTH absolute", [](Metafile& m) { m.lineWidthVdc(1); }, 0x5062},
    {"MARKER TYPE", [](Metafile& m) { m.markerType(3); }, 0x50C2},
    {"MARKER SIZE scaled", [](Metafile& m) { m.markerSize(Real(1)); }, 0x50E4},
    {"MARKER SIZE absolute", [](Metafile& m) { m.markerSizeVdc(1); }, 0x50E2},
    {"TEXT FONT INDEX", [](Metafile& m) { m.textFontIndex(1); }, 0x5142},
    {"TEXT COLOUR", [](Metafile& m) { m.textColour(1); }, 0x51C1},
    {"CHARACTER HEIGHT", [](Metafile& m) { m.characterHeight(100); }, 0x51E2},
    {"CHARACTER SET INDEX", [](Metafile& m) { m.characterSetIndex(1); }, 0x5262},
    {"ALTERNATE CHARACTER SET INDEX", [](Metafile& m) { m.alternateCharacterSetIndex(1); }, 0x5282},
    {"INTERIOR STYLE", [](Metafile& m) { m.interiorStyle(interior::kHatch); }, 0x52C2},
    {"HATCH INDEX", [](Metafile& m) { m.hatchIndex(1); }, 0x5302},
    {"PATTERN INDEX", [](Metafile& m) { m.patternIndex(1); }, 0x5322},
    {"EDGE TYPE", [](Metafile& m) { m.edgeType(2); }, 0x5362},
    {"EDGE WIDTH scaled", [](Metafile& m) { m.edgeWidth(Real(1)); }, 0x5384},
    {"EDGE WIDTH absolute", [](Metafile& m) { m.edgeWidthVdc(1); }, 0x5382},
    {"EDGE COLOUR", [](Metafile& m) { m.edgeColour(1); }, 0x53A1},
    {"EDGE VISIBILITY", [](Metafile& m) { m.edgeVisibility(1); }, 0x53C2},
};

// Checks only the first word of each element; the parameter values play no part beyond the length
// they produce.
TEST(CgmWriterEncoding, EveryHelperWritesItsClassIdAndLength) {
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(c.what);
    Metafile m;
    c.write(m);
    // Guards the two index operations below. As a fatal assertion it leaves the whole test, so the
    // later entries are not run if a helper writes nothing.
    ASSERT_GE(m.size(), 2u);
    // The high byte comes first in the file, so the word is rebuilt by hand instead of being read
    // in the byte order of the machine.
    EXPECT_EQ((m.bytes()[0] << 8) | m.bytes()[1], c.header);
  }
}

TEST(CgmWriterReal, SplitsIntoSignedWholeAndUnsignedFraction) {
  // The value equals whole + fraction / 65536. The fraction never goes negative, so whole is
  // rounded down and not towards zero: -0.25 becomes -1 + 0xC000 / 65536, that is -1 + 0.75.
  struct Case {
    double value;
    std::int16_t whole;
    std::uint16_t fraction;
  };
  // All the values are multiples of a quarter, which both double and 16.16 hold exactly, so no
  // rounding enters the results. -3.0 covers a negative number without a fraction, where whole
  // must not drop to -4.
  const Case cases[] = {
      {1.5, 1, 0x8000}, {-1.5, -2, 0x8000}, {0.25, 0, 0x4000}, {-0.25, -1, 0xC000}, {-3.0, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Real r = Real::fromDouble(c.value);
    EXPECT_EQ(r.whole, c.whole);
    EXPECT_EQ(r.fraction, c.fraction);
    // Going through the 16.16 form and back must lose nothing, also for negative values.
    EXPECT_EQ(Real::fromFixed(r.fixed()).fixed(), r.fixed());
  }
  // Pins the sign of the combined form: -2 * 65536 + 32768 = -98304, which is -0x18000.
  EXPECT_EQ(Real::fromDouble(-1.5).fixed(), -0x18000);
}

// The colour encoding follows the descriptor elements written and starts
// afresh at every BEGIN METAFILE.
TEST(CgmWriterColour, EncodingFollowsTheMetafileWritten) {
  Metafile m;
  // Moves all three settings away from their defaults, so that a setting surviving into the second
  // metafile would show.
  m.beginMetafile("A").colourPrecision(16).colourIndexPrecision(16).colourSelectionMode(1);
  EXPECT_EQ(m.colourEncoding().precision, 16);
  EXPECT_EQ(m.colourEncoding().indexPrecision, 16);
  EXPECT_EQ(m.colourEncoding().selectionMode, 1);
  m.endMetafile();

  // Both metafiles go into the same object, so the second one has to be located by offset.
  const std::size_t start = m.size();
  m.beginMetafile("B");
  const std::size_t afterBegin = m.size();
  m.backgroundColour({1, 2, 3});
  // Three one-byte components and a pad. Had the 16-bit precision carried over from metafile A,
  // the length would be 6 and each component would take two bytes.
  EXPECT_EQ(dump(slice(m.bytes(), afterBegin, m.size() - afterBegin)), "20 E3 01 02 03 00");
  EXPECT_EQ(m.colourEncoding().selectionMode, 0);
  // Two header bytes, the count byte and the letter B: already even, so no pad.
  EXPECT_EQ(afterBegin - start, 4u);
}

// An override changes the encoding without writing an element: a metafile
// that says 8-bit colour but writes 16-bit components.
TEST(CgmWriterColour, OverrideWritesColoursThatDisagreeWithTheDescriptor) {
  Metafile m;
  // The override has to come second. colourPrecision also updates the encoding in use, so calling
  // it afterwards would set the component width back to 8 bits.
  m.colourPrecision(8).setColourEncoding({.selectionMode = 1, .indexPrecision = 8, .precision = 16});
  m.lineColour(Rgb{1, 2, 3});
  // The descriptor still says 00 08, yet the LINE COLOUR header 0x5086 has length 6 for three
  // 16-bit components.
  EXPECT_EQ(dump(m.bytes()), "10 E2 00 08 50 86 00 01 00 02 00 03");
}

TEST(CgmWriterFile, TruncatesAndWritesExactlyTheBytes) {
  Metafile m;
  // 8 bytes for BEGIN METAFILE with its pad, 4 for METAFILE VERSION and 2 for END METAFILE make
  // the 14 expected below.
  m.beginMetafile("DEMO").metafileVersion(1).endMetafile();
  m.truncate(m.size() + 5);  // longer than the file: nothing changes
  EXPECT_EQ(m.size(), 14u);
  // Cuts in the middle of an element: METAFILE VERSION keeps its header and only the first of its
  // two parameter bytes. Truncation works on plain bytes and leaves the header's length as it was.
  m.truncate(11);
  EXPECT_EQ(dump(m.bytes()), "00 25 04 44 45 4D 4F 00 10 22 00");

  const std::string path = std::string(ZANT_BINARY_DIR) + "/cgm_writer_test_output.cgm";
  ASSERT_TRUE(m.writeFile(path));
  // Binary mode keeps the stream from translating line endings, which on some platforms would
  // change the bytes being compared.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument are needed; without them the line would
  // declare a function named back.
  const Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, m.bytes());
  // The comparison above is not fatal, so the file is removed even when the contents differ.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zant::cgmw
