// cgm_writer.h - writes binary-encoded CGM files (ISO 8632-3), element by element.
//
// What it does
//   Builds a metafile in memory from named elements, so that a test states its
//   fixture as the metafile it describes and a tool can write a sample file:
//
//     cgmw::Metafile m;
//     m.beginMetafile("DEMO");
//     m.metafileVersion(1);
//     m.beginPicture("P1");
//     m.vdcExtent(0, 0, 1000, 1000);
//     m.beginPictureBody();
//     m.lineColour(1);
//     m.polyline({{0, 0}, {100, 100}});
//     m.endPicture();
//     m.endMetafile();
//     std::vector<std::uint8_t> bytes = m.bytes();
//     m.writeFile(path);
//
//   Parameters are written in the default precisions of the binary encoding:
//   16-bit VDC, integers, indices and enumerations, 32-bit fixed-point reals
//   (signed 16-bit whole part, then unsigned 16-bit fraction). Colour indices
//   and direct colour components take one byte at precision 8 and two bytes at
//   any other precision. The Metafile remembers the COLOUR PRECISION, COLOUR
//   INDEX PRECISION and COLOUR SELECTION MODE it has written (BEGIN METAFILE
//   resets them) and encodes colour parameters at those precisions;
//   setColourEncoding() overrides that without writing an element.
//
//   An element is encoded in the short form when its parameters take at most
//   30 bytes, otherwise in the long form, with partitions of at most 32766
//   bytes (even, so no reader has to guess about pad bytes between them). A
//   Layout asks for something else: the long form for short parameter lists,
//   explicit partition lengths, a pad byte after every odd partition, no pad
//   byte at all. With word(), raw() and truncate() a test can write any header
//   word, any bytes, and cut the file at any byte.
//
// What it does not do
//   No reading, no checking: whatever is asked for is written, including
//   nonsense. No clear-text or character encoding, no VDC TYPE real, no other
//   integer, index, real or VDC precisions (write those with element() and
//   raw bytes if a test needs them). Colour precisions other than 8 and 16 are
//   written as 16 bits, as the viewer reads them. No element ordering rules.
//   It is a tool for tests and tools and is not part of the viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cgm/element_codes.h"

namespace zant::cgmw {

using zant::ElementCode;

// A VDC point, or a VDC vector (start and end vectors, character up and base
// vectors). Values are taken as 16 bits.
struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  constexpr Point() = default;
  constexpr Point(int px, int py) : x(static_cast<std::int16_t>(px)), y(static_cast<std::int16_t>(py)) {}
};

// One vertex of POLYGON SET: the point and the flag of the edge that leaves it.
struct PolygonSetPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t edgeFlag = 1;
  constexpr PolygonSetPoint() = default;
  constexpr PolygonSetPoint(int px, int py, int flag)
      : x(static_cast<std::int16_t>(px)), y(static_cast<std::int16_t>(py)), edgeFlag(static_cast<std::int16_t>(flag)) {}
};

// A direct colour in the metafile's colour units.
struct Rgb {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

// A colour parameter: an index or a direct colour. Which one it holds decides
// how it is written, whatever the colour selection mode, so a test can also
// write an index into a direct-colour metafile.
struct Colour {
  bool direct = false;
  std::int32_t index = 0;
  Rgb rgb;
  // Implicit, so that lineColour(3) and lineColour(Rgb{255, 0, 0}) both read well.
  constexpr Colour(int colourIndex) : index(colourIndex) {}
  constexpr Colour(Rgb colour) : direct(true), rgb(colour) {}
};

// A 32-bit fixed-point real: signed whole part, unsigned fraction in 1/65536.
struct Real {
  std::int16_t whole = 0;
  std::uint16_t fraction = 0;
  constexpr Real() = default;
  constexpr explicit Real(std::int16_t wholePart, std::uint16_t fractionPart = 0)
      : whole(wholePart), fraction(fractionPart) {}
  // From a 16.16 value: 1.5 is 0x18000, -1.5 is -0x18000 (whole -2, fraction 0x8000).
  static constexpr Real fromFixed(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return Real(static_cast<std::int16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFFu));
  }
  // The nearest 16.16 value; for tests and tools only.
  static Real fromDouble(double value);
  constexpr std::int32_t fixed() const {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole)) << 16) | fraction);
  }
};

// How a real is encoded: fixed point of 32 or 64 bits (16.16, 32.32), IEEE
// floating point of 32 or 64 bits.
enum class RealEncoding { kFixed32, kFixed64, kFloat32, kFloat64 };

// One entry of CHARACTER SET LIST.
struct CharacterSet {
  std::int16_t type = 0;
  std::string designation;
};

// How an element's header and parameters are laid out in the file.
struct Layout {
  // Long form even when the parameters would fit the short form.
  bool forceLong = false;
  // Explicit partition lengths (long form; each at most 32767). Every
  // partition word but the last has bit 15 set. The parameter bytes are dealt
  // out in order: each partition takes as many as its length says, the last
  // one takes all that are left. So lengths that add up to more than the
  // parameters make partition words that claim bytes the element does not
  // have. Empty: partitions of 32766 bytes and the rest.
  std::vector<std::uint16_t> partitions;
  // A pad byte after every partition of odd length, not only at the end (the
  // layout some other readers expect).
  bool padEveryOddPartition = false;
  // No pad byte, even when the parameter length is odd.
  bool omitPad = false;

  static Layout longForm() {
    Layout layout;
    layout.forceLong = true;
    return layout;
  }
  static Layout partitioned(std::vector<std::uint16_t> lengths) {
    Layout layout;
    layout.partitions = std::move(lengths);
    return layout;
  }
  static Layout withoutPad() {
    Layout layout;
    layout.omitPad = true;
    return layout;
  }
};

// One element: class, id, parameter bytes and layout.
class Element {
 public:
  Element(int elementClass, int elementId);
  explicit Element(ElementCode code);

  int elementClass() const { return class_; }
  int elementId() const { return id_; }
  const std::vector<std::uint8_t>& parameters() const { return params_; }
  const Layout& layout() const { return layout_; }

  // Parameter appenders; every multi-byte value is big-endian.
  Element& int16(std::int16_t value);
  Element& uint16(std::uint16_t value);
  Element& int32(std::int32_t value);
  Element& real(Real value);
  Element& real(std::int16_t whole, std::uint16_t fraction);
  Element& byte(std::uint8_t value);
  // A signed integer of 8, 16, 24 or 32 bits (the value's low bits).
  Element& integerOf(std::int64_t value, int bits);
  // A real in one of the encodings; fixed point rounds to the nearest
  // representable value and wraps outside its range.
  Element& realOf(double value, RealEncoding encoding);
  // Short form below 255 characters, long form up to 32767, continued long
  // form (32767-byte chunks) beyond.
  Element& string(std::string_view text);
  // Length byte and characters; at most 254 characters are written.
  Element& shortString(std::string_view text);
  // 255, a 16-bit length word and the characters, whatever the length; at
  // most 32767 characters are written.
  Element& longString(std::string_view text);
  // 255, then for each chunk a length word and its characters; the length
  // word of every chunk but the last has bit 15 set.
  Element& continuedString(const std::vector<std::string_view>& chunks);
  Element& point(Point p);
  Element& points(std::span<const Point> list);
  // One byte at precision 8, else a 16-bit value.
  Element& colourIndex(std::int32_t index, int precision);
  // Three bytes at precision 8, else three 16-bit values.
  Element& directColour(Rgb colour, int precision);
  Element& raw(std::span<const std::uint8_t> bytes);
  Element& raw(std::initializer_list<std::uint8_t> bytes);

  Element& setLayout(Layout layout);

  // Header, partition words, parameters and pad bytes, appended to out.
  void encodeTo(std::vector<std::uint8_t>& out) const;
  std::vector<std::uint8_t> encode() const;

 private:
  int class_;
  int id_;
  std::vector<std::uint8_t> params_;
  Layout layout_;
};

// How colour parameters are written; BEGIN METAFILE restores the defaults.
struct ColourEncoding {
  std::int16_t selectionMode = 0;   // 0 indexed, 1 direct
  std::int16_t indexPrecision = 8;  // bits of a colour index: 8, else 16
  std::int16_t precision = 8;       // bits of a direct colour component: 8, else 16
};

// Parameter values with names.
inline constexpr std::int16_t kNotFinal = 0;  // text flag
inline constexpr std::int16_t kFinal = 1;

namespace interior {
inline constexpr std::int16_t kHollow = 0;
inline constexpr std::int16_t kSolid = 1;
inline constexpr std::int16_t kPattern = 2;
inline constexpr std::int16_t kHatch = 3;
inline constexpr std::int16_t kEmpty = 4;
}  // namespace interior

namespace edge_flag {  // POLYGON SET
inline constexpr std::int16_t kInvisible = 0;
inline constexpr std::int16_t kVisible = 1;
inline constexpr std::int16_t kCloseInvisible = 2;
inline constexpr std::int16_t kCloseVisible = 3;
}  // namespace edge_flag

namespace close_type {  // arcs with CLOSE
inline constexpr std::int16_t kPie = 0;
inline constexpr std::int16_t kChord = 1;
}  // namespace close_type

namespace align {  // TEXT ALIGNMENT
inline constexpr std::int16_t kNormalHorizontal = 0;
inline constexpr std::int16_t kLeft = 1;
inline constexpr std::int16_t kCentre = 2;
inline constexpr std::int16_t kRight = 3;
inline constexpr std::int16_t kContinuousHorizontal = 4;
inline constexpr std::int16_t kNormalVertical = 0;
inline constexpr std::int16_t kTop = 1;
inline constexpr std::int16_t kCap = 2;
inline constexpr std::int16_t kHalf = 3;
inline constexpr std::int16_t kBase = 4;
inline constexpr std::int16_t kBottom = 5;
inline constexpr std::int16_t kContinuousVertical = 6;
}  // namespace align

namespace charset_type {  // CHARACTER SET LIST
inline constexpr std::int16_t k94Set = 0;
inline constexpr std::int16_t k96Set = 1;
inline constexpr std::int16_t k94MultibyteSet = 2;
inline constexpr std::int16_t k96MultibyteSet = 3;
inline constexpr std::int16_t kCompleteCode = 4;
}  // namespace charset_type

// A metafile being written. Every helper appends one element and returns the
// metafile, so calls can be chained or written one per line.
// A structured data record (the data record of APPLICATION STRUCTURE
// ATTRIBUTE) in the default precisions: each member its type and count as
// 16-bit words, then its values; strings each with its length byte (or
// 255 and a length word when longer than 254).
class Sdr {
 public:
  Sdr& strings(const std::vector<std::string_view>& values);  // type 14, fixed strings
  Sdr& enumerated(const std::vector<std::int16_t>& values);   // type 5
  Sdr& index(const std::vector<std::int16_t>& values);        // type 11
  Sdr& vdc(const std::vector<std::int16_t>& values);          // type 16, 16-bit integer VDC
  const std::string& bytes() const { return bytes_; }

 private:
  void word(int value);
  std::string bytes_;
};

class Metafile {
 public:
  // --- raw output ---------------------------------------------------------
  Metafile& add(const Element& element);
  Metafile& element(int elementClass, int elementId, const std::vector<std::uint8_t>& params = {});
  Metafile& element(ElementCode code, const std::vector<std::uint8_t>& params = {});
  // The layout of the next element written, by add() or by a helper.
  Metafile& withLayout(Layout layout);
  Metafile& word(std::uint16_t value);  // one big-endian word, e.g. a header
  Metafile& raw(std::span<const std::uint8_t> bytes);
  Metafile& raw(std::initializer_list<std::uint8_t> bytes);
  void truncate(std::size_t size);  // cut the file after its first size bytes

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool writeFile(const std::string& path) const;

  ColourEncoding colourEncoding() const { return encoding_; }
  Metafile& setColourEncoding(ColourEncoding encoding);

  // --- delimiters (class 0) -----------------------------------------------
  Metafile& noOp(std::size_t parameterBytes = 0);  // zero bytes as parameters
  Metafile& beginMetafile(std::string_view name);
  Metafile& endMetafile();
  Metafile& beginPicture(std::string_view name);
  Metafile& beginPictureBody();
  Metafile& endPicture();
  // Application structures: identifier, type and inheritance (0 from the
  // state list, 1 from the structure), an attribute's type and record.
  Metafile& beginApplicationStructure(std::string_view id, std::string_view type, std::int16_t inheritance = 0);
  Metafile& beginApplicationStructureBody();
  Metafile& endApplicationStructure();
  Metafile& applicationStructureAttribute(std::string_view type, const Sdr& record);

  // --- metafile descriptor (class 1) ----------------------------------------
  Metafile& metafileVersion(std::int16_t version);
  Metafile& metafileDescription(std::string_view text);
  // Precision elements, each written with the integer precision in force
  // (the writer's parameters are written in 16 bits unless a test encodes
  // them itself with integerOf and realOf).
  Metafile& integerPrecision(int bits, int writtenBits = 16);
  Metafile& indexPrecision(int bits, int writtenBits = 16);
  Metafile& realPrecision(RealEncoding encoding, int writtenBits = 16);
  Metafile& vdcType(std::int16_t type);  // 0 integer, 1 real
  Metafile& vdcIntegerPrecision(int bits, int writtenBits = 16);
  Metafile& vdcRealPrecision(RealEncoding encoding, int writtenBits = 16);
  Metafile& colourPrecision(std::int16_t bits);
  // METAFILE DEFAULTS REPLACEMENT carrying the elements written to another
  // metafile object.
  Metafile& defaultsReplacement(const Metafile& elements);
  Metafile& colourIndexPrecision(std::int16_t bits);
  Metafile& maximumColourIndex(std::int32_t index);
  Metafile& colourValueExtent(Rgb minimum, Rgb maximum);
  Metafile& fontList(const std::vector<std::string>& names);
  Metafile& characterSetList(const std::vector<CharacterSet>& sets);
  Metafile& characterCodingAnnouncer(std::int16_t coding);

  // --- picture descriptor (class 2) -----------------------------------------
  Metafile& colourSelectionMode(std::int16_t mode);
  Metafile& lineWidthSpecificationMode(std::int16_t mode);  // 0 absolute, 1 scaled
  Metafile& markerSizeSpecificationMode(std::int16_t mode);
  Metafile& edgeWidthSpecificationMode(std::int16_t mode);
  Metafile& vdcExtent(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  Metafile& backgroundColour(Rgb colour);  // always a direct colour

  // --- control (class 3) ----------------------------------------------------
  Metafile& auxiliaryColour(Colour colour);
  Metafile& transparency(std::int16_t on);
  Metafile& clipRectangle(Point corner1, Point corner2);
  Metafile& clipIndicator(std::int16_t on);

  // --- graphical primitives (class 4) ---------------------------------------
  Metafile& polyline(const std::vector<Point>& points);
  Metafile& disjointPolyline(const std::vector<Point>& points);
  Metafile& polymarker(const std::vector<Point>& points);
  // Written in file order: point, flag, string.
  Metafile& text(Point at, std::string_view text, std::int16_t flag = kFinal);
  Metafile& restrictedText(std::int16_t deltaWidth, std::int16_t deltaHeight, Point at, std::string_view text,
                           std::int16_t flag = kFinal);
  Metafile& appendText(std::string_view text, std::int16_t flag = kFinal);
  Metafile& polygon(const std::vector<Point>& points);
  Metafile& polygonSet(const std::vector<PolygonSetPoint>& points);
  // Corners P, Q, R, the cell counts, the local colour precision, the cell
  // representation mode, then the cell bytes as given.
  Metafile& cellArray(Point p, Point q, Point r, std::int16_t nx, std::int16_t ny, std::int16_t localColourPrecision,
                      std::int16_t representationMode, const std::vector<std::uint8_t>& cells);
  Metafile& rectangle(Point corner1, Point corner2);
  Metafile& circle(Point centre, std::int16_t radius);
  Metafile& circularArc3Point(Point start, Point middle, Point end);
  Metafile& circularArc3PointClose(Point start, Point middle, Point end, std::int16_t closeType);
  Metafile& circularArcCentre(Point centre, Point startVector, Point endVector, std::int16_t radius);
  Metafile& circularArcCentreClose(Point centre, Point startVector, Point endVector, std::int16_t radius,
                                   std::int16_t closeType);
  Metafile& ellipse(Point centre, Point diameterEnd1, Point diameterEnd2);
  Metafile& ellipticalArc(Point centre, Point diameterEnd1, Point diameterEnd2, Point startVector, Point endVector);
  Metafile& ellipticalArcClose(Point centre, Point diameterEnd1, Point diameterEnd2, Point startVector,
                               Point endVector, std::int16_t closeType);

  // Curves of later metafiles. Continuity 1: separate curves of 4 points; 2:
  // one chain, 4 points and then 3 for each further curve.
  Metafile& polybezier(std::int16_t continuity, const std::vector<Point>& points);
  // Order, the number of control points, the points, the knots, the
  // parameter range (and for the rational form the weights), as given.
  Metafile& nonUniformBSpline(std::int16_t order, const std::vector<Point>& points, const std::vector<Real>& knots,
                              Real start, Real end);
  Metafile& nonUniformRationalBSpline(std::int16_t order, const std::vector<Point>& points,
                                      const std::vector<Real>& knots, Real start, Real end,
                                      const std::vector<Real>& weights);
  Metafile& circularArcCentreReversed(Point centre, Point startVector, Point endVector, std::int16_t radius);
  Metafile& hyperbolicArc(Point centre, Point transverseEnd, Point conjugateEnd, Point startVector, Point endVector);
  Metafile& parabolicArc(Point tangentIntersection, Point start, Point end);
  Metafile& connectingEdge();
  // Closed figures.
  Metafile& beginFigure();
  Metafile& endFigure();
  Metafile& newRegion();
  // The path text follows, and how it follows it: GENERALIZED TEXT PATH
  // MODE 0 off, 1 non-tangential, 2 axis-tangential.
  Metafile& beginCompoundTextPath();
  Metafile& endCompoundTextPath();
  Metafile& generalizedTextPathMode(std::int16_t mode);

  // --- attributes (class 5) -------------------------------------------------
  // Widths and sizes: a real scale factor for the scaled width mode,
  // a 16-bit VDC value (the ...Vdc form) for the absolute mode.
  Metafile& lineType(std::int16_t type);
  Metafile& lineWidth(Real scale);
  Metafile& lineWidthVdc(std::int16_t width);
  Metafile& lineColour(Colour colour);
  Metafile& markerType(std::int16_t type);
  Metafile& markerSize(Real scale);
  Metafile& markerSizeVdc(std::int16_t size);
  Metafile& markerColour(Colour colour);
  Metafile& textFontIndex(std::int16_t index);
  Metafile& characterExpansionFactor(Real factor);
  Metafile& characterSpacing(Real spacing);
  Metafile& textColour(Colour colour);
  Metafile& characterHeight(std::int16_t height);
  Metafile& characterOrientation(Point up, Point base);
  Metafile& textAlignment(std::int16_t horizontal, std::int16_t vertical, Real continuousHorizontal = Real(),
                          Real continuousVertical = Real());
  Metafile& characterSetIndex(std::int16_t index);
  Metafile& textPath(std::int16_t path);                 // 0 right, 1 left, 2 up, 3 down
  Metafile& restrictedTextType(std::int16_t type);       // an index, 1 basic to 6 justified
  Metafile& alternateCharacterSetIndex(std::int16_t index);
  Metafile& interiorStyle(std::int16_t style);
  Metafile& fillColour(Colour colour);
  Metafile& hatchIndex(std::int16_t index);
  Metafile& patternIndex(std::int16_t index);
  Metafile& edgeType(std::int16_t type);
  Metafile& edgeWidth(Real scale);
  Metafile& edgeWidthVdc(std::int16_t width);
  Metafile& edgeColour(Colour colour);
  Metafile& edgeVisibility(std::int16_t on);
  Metafile& colourTable(std::int32_t startIndex, const std::vector<Rgb>& colours);

 private:
  Element& colour(Element& element, Colour value) const;
  Metafile& oneInt16(ElementCode code, std::int16_t value);
  Metafile& oneColour(ElementCode code, Colour value);
  Metafile& oneReal(ElementCode code, Real value);

  std::vector<std::uint8_t> bytes_;
  ColourEncoding encoding_;
  Layout nextLayout_;
  bool hasNextLayout_ = false;
};

}  // namespace zant::cgmw
