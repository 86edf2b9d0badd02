// Binary CGM writer: element encoding and the named element helpers.
#include "cgm_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

namespace zant::cgmw {

namespace {

constexpr std::size_t kShortFormMax = 30;     // longest parameter list of a short-form header
constexpr std::uint16_t kLongFormLength = 31;  // header length field that announces the long form
constexpr std::size_t kPartitionMax = 32767;
constexpr std::size_t kAutoPartition = 32766;  // even, so no pad byte falls between partitions
constexpr std::uint16_t kMorePartitions = 0x8000;
constexpr std::size_t kShortStringMax = 254;
constexpr std::uint8_t kLongStringMark = 255;

void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

std::uint16_t headerWord(int elementClass, int elementId, std::uint16_t length) {
  return static_cast<std::uint16_t>(((elementClass & 15) << 12) | ((elementId & 127) << 5) | (length & 31));
}

// Partitions of at most 32766 bytes covering n parameter bytes.
std::vector<std::uint16_t> automaticPartitions(std::size_t n) {
  std::vector<std::uint16_t> lengths;
  while (n > kPartitionMax) {
    lengths.push_back(static_cast<std::uint16_t>(kAutoPartition));
    n -= kAutoPartition;
  }
  lengths.push_back(static_cast<std::uint16_t>(n));
  return lengths;
}

}  // namespace

Real Real::fromDouble(double value) {
  return fromFixed(static_cast<std::int32_t>(std::llround(value * 65536.0)));
}

// --- Element ------------------------------------------------------------

Element::Element(int elementClass, int elementId) : class_(elementClass), id_(elementId) {}

Element::Element(ElementCode code) : Element(classOfCode(code), idOfCode(code)) {}

Element& Element::int16(std::int16_t value) { return uint16(static_cast<std::uint16_t>(value)); }

Element& Element::uint16(std::uint16_t value) {
  putWord(params_, value);
  return *this;
}

Element& Element::int32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  putWord(params_, static_cast<std::uint16_t>(bits >> 16));
  putWord(params_, static_cast<std::uint16_t>(bits & 0xFFFFu));
  return *this;
}

Element& Element::real(Real value) { return real(value.whole, value.fraction); }

Element& Element::real(std::int16_t whole, std::uint16_t fraction) {
  int16(whole);
  return uint16(fraction);
}

Element& Element::integerOf(std::int64_t value, int bits) {
  const auto u = static_cast<std::uint64_t>(value);
  for (int shift = bits - 8; shift >= 0; shift -= 8) {
    params_.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFFu));
  }
  return *this;
}

Element& Element::realOf(double value, RealEncoding encoding) {
  switch (encoding) {
    case RealEncoding::kFixed32:
      return integerOf(std::llround(value * 65536.0), 32);
    case RealEncoding::kFixed64: {
      // Whole part, then the fraction in 1/2^32, of the value rounded down.
      const double whole = std::floor(value);
      const auto fraction = static_cast<std::int64_t>(std::llround((value - whole) * 4294967296.0));
      integerOf(static_cast<std::int64_t>(whole) + (fraction >> 32), 32);
      return integerOf(fraction & 0xFFFFFFFF, 32);
    }
    case RealEncoding::kFloat32: {
      const float f = static_cast<float>(value);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      return integerOf(bits, 32);
    }
    case RealEncoding::kFloat64: {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      integerOf(static_cast<std::int64_t>(bits >> 32), 32);
      return integerOf(static_cast<std::int64_t>(bits & 0xFFFFFFFFu), 32);
    }
  }
  return *this;
}

Element& Element::byte(std::uint8_t value) {
  params_.push_back(value);
  return *this;
}

Element& Element::string(std::string_view text) {
  if (text.size() <= kShortStringMax) return shortString(text);
  if (text.size() <= kPartitionMax) return longString(text);
  std::vector<std::string_view> chunks;
  for (std::size_t at = 0; at < text.size(); at += kPartitionMax) chunks.push_back(text.substr(at, kPartitionMax));
  return continuedString(chunks);
}

Element& Element::shortString(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kShortStringMax));
  byte(static_cast<std::uint8_t>(text.size()));
  params_.insert(params_.end(), text.begin(), text.end());
  return *this;
}

Element& Element::longString(std::string_view text) { return continuedString({text}); }

Element& Element::continuedString(const std::vector<std::string_view>& chunks) {
  byte(kLongStringMark);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::string_view chunk = chunks[i].substr(0, std::min(chunks[i].size(), kPartitionMax));
    const bool more = i + 1 < chunks.size();
    uint16(static_cast<std::uint16_t>((more ? kMorePartitions : 0) | chunk.size()));
    params_.insert(params_.end(), chunk.begin(), chunk.end());
  }
  return *this;
}

Element& Element::point(Point p) {
  int16(p.x);
  return int16(p.y);
}

Element& Element::points(std::span<const Point> list) {
  for (const Point& p : list) point(p);
  return *this;
}

Element& Element::colourIndex(std::int32_t index, int precision) {
  if (precision == 8) return byte(static_cast<std::uint8_t>(index & 0xFF));
  return uint16(static_cast<std::uint16_t>(index & 0xFFFF));
}

Element& Element::directColour(Rgb colour, int precision) {
  for (std::uint16_t component : {colour.red, colour.green, colour.blue}) {
    if (precision == 8) {
      byte(static_cast<std::uint8_t>(component & 0xFFu));
    } else {
      uint16(component);
    }
  }
  return *this;
}

Element& Element::raw(std::span<const std::uint8_t> bytes) {
  params_.insert(params_.end(), bytes.begin(), bytes.end());
  return *this;
}

Element& Element::raw(std::initializer_list<std::uint8_t> bytes) {
  return raw(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

Element& Element::setLayout(Layout layout) {
  layout_ = std::move(layout);
  return *this;
}

void Element::encodeTo(std::vector<std::uint8_t>& out) const {
  const std::size_t n = params_.size();
  const bool longForm = layout_.forceLong || !layout_.partitions.empty() || n > kShortFormMax;
  if (!longForm) {
    putWord(out, headerWord(class_, id_, static_cast<std::uint16_t>(n)));
    out.insert(out.end(), params_.begin(), params_.end());
    if ((n & 1) != 0 && !layout_.omitPad) out.push_back(0);
    return;
  }

  putWord(out, headerWord(class_, id_, kLongFormLength));
  const std::vector<std::uint16_t> lengths =
      layout_.partitions.empty() ? automaticPartitions(n) : layout_.partitions;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const bool last = i + 1 == lengths.size();
    const std::uint16_t length = static_cast<std::uint16_t>(lengths[i] & 0x7FFF);
    putWord(out, static_cast<std::uint16_t>((last ? 0 : kMorePartitions) | length));
    const std::size_t take = last ? n - at : std::min<std::size_t>(length, n - at);
    out.insert(out.end(), params_.begin() + static_cast<std::ptrdiff_t>(at),
               params_.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
    if (layout_.padEveryOddPartition && (take & 1) != 0 && !layout_.omitPad) out.push_back(0);
  }
  if (!layout_.padEveryOddPartition && (n & 1) != 0 && !layout_.omitPad) out.push_back(0);
}

std::vector<std::uint8_t> Element::encode() const {
  std::vector<std::uint8_t> out;
  encodeTo(out);
  return out;
}

// --- Metafile: raw output -------------------------------------------------

Metafile& Metafile::add(const Element& element) {
  if (hasNextLayout_) {
    Element laidOut = element;
    laidOut.setLayout(std::move(nextLayout_));
    nextLayout_ = Layout();
    hasNextLayout_ = false;
    laidOut.encodeTo(bytes_);
  } else {
    element.encodeTo(bytes_);
  }
  return *this;
}

Metafile& Metafile::element(int elementClass, int elementId, const std::vector<std::uint8_t>& params) {
  return add(Element(elementClass, elementId).raw(params));
}

Metafile& Metafile::element(ElementCode code, const std::vector<std::uint8_t>& params) {
  return add(Element(code).raw(params));
}

Metafile& Metafile::withLayout(Layout layout) {
  nextLayout_ = std::move(layout);
  hasNextLayout_ = true;
  return *this;
}

Metafile& Metafile::word(std::uint16_t value) {
  putWord(bytes_, value);
  return *this;
}

Metafile& Metafile::raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Metafile& Metafile::raw(std::initializer_list<std::uint8_t> bytes) {
  return raw(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

void Metafile::truncate(std::size_t size) {
  if (size < bytes_.size()) bytes_.resize(size);
}

bool Metafile::writeFile(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  return static_cast<bool>(file);
}

Metafile& Metafile::setColourEncoding(ColourEncoding encoding) {
  encoding_ = encoding;
  return *this;
}

Element& Metafile::colour(Element& element, Colour value) const {
  if (value.direct) return element.directColour(value.rgb, encoding_.precision);
  return element.colourIndex(value.index, encoding_.indexPrecision);
}

Metafile& Metafile::oneInt16(ElementCode code, std::int16_t value) {
  return add(Element(code).int16(value));
}

Metafile& Metafile::oneColour(ElementCode code, Colour value) {
  Element element(code);
  return add(colour(element, value));
}

Metafile& Metafile::oneReal(ElementCode code, Real value) {
  return add(Element(code).real(value));
}

// --- delimiters -----------------------------------------------------------

Metafile& Metafile::noOp(std::size_t parameterBytes) {
  return element(kNoOp, std::vector<std::uint8_t>(parameterBytes, 0));
}

Metafile& Metafile::beginMetafile(std::string_view name) {
  encoding_ = ColourEncoding();
  return add(Element(kBeginMetafile).string(name));
}

Metafile& Metafile::endMetafile() { return element(kEndMetafile); }
Metafile& Metafile::beginPicture(std::string_view name) { return add(Element(kBeginPicture).string(name)); }
Metafile& Metafile::beginPictureBody() { return element(kBeginPictureBody); }
Metafile& Metafile::endPicture() { return element(kEndPicture); }

Metafile& Metafile::beginApplicationStructure(std::string_view id, std::string_view type, std::int16_t inheritance) {
  return add(Element(kBeginApplicationStructure).string(id).string(type).int16(inheritance));
}
Metafile& Metafile::beginApplicationStructureBody() { return element(kBeginApplicationStructureBody); }
Metafile& Metafile::endApplicationStructure() { return element(kEndApplicationStructure); }
Metafile& Metafile::applicationStructureAttribute(std::string_view type, const Sdr& record) {
  return add(Element(kApplicationStructureAttribute).string(type).string(record.bytes()));
}

void Sdr::word(int value) {
  bytes_.push_back(static_cast<char>((value >> 8) & 255));
  bytes_.push_back(static_cast<char>(value & 255));
}

Sdr& Sdr::strings(const std::vector<std::string_view>& values) {
  word(14);
  word(static_cast<int>(values.size()));
  for (std::string_view v : values) {
    if (v.size() < 255) {
      bytes_.push_back(static_cast<char>(v.size()));
    } else {
      bytes_.push_back(static_cast<char>(255));
      word(static_cast<int>(std::min<std::size_t>(v.size(), 32767)));
      v = v.substr(0, 32767);
    }
    bytes_.append(v);
  }
  return *this;
}

Sdr& Sdr::enumerated(const std::vector<std::int16_t>& values) {
  word(5);
  word(static_cast<int>(values.size()));
  for (std::int16_t v : values) word(v);
  return *this;
}

Sdr& Sdr::index(const std::vector<std::int16_t>& values) {
  word(11);
  word(static_cast<int>(values.size()));
  for (std::int16_t v : values) word(v);
  return *this;
}

Sdr& Sdr::vdc(const std::vector<std::int16_t>& values) {
  word(16);
  word(static_cast<int>(values.size()));
  for (std::int16_t v : values) word(v);
  return *this;
}

// --- metafile descriptor ----------------------------------------------------

Metafile& Metafile::metafileVersion(std::int16_t version) { return oneInt16(kMetafileVersion, version); }
Metafile& Metafile::metafileDescription(std::string_view text) { return add(Element(kMetafileDescription).string(text)); }

Metafile& Metafile::colourPrecision(std::int16_t bits) {
  encoding_.precision = bits;
  return oneInt16(kColourPrecision, bits);
}

namespace {

// REAL PRECISION's three parameters for an encoding.
void realPrecisionParameters(Element& element, RealEncoding encoding, int writtenBits) {
  switch (encoding) {
    case RealEncoding::kFixed32:
      element.int16(1).integerOf(16, writtenBits).integerOf(16, writtenBits);
      break;
    case RealEncoding::kFixed64:
      element.int16(1).integerOf(32, writtenBits).integerOf(32, writtenBits);
      break;
    case RealEncoding::kFloat32:
      element.int16(0).integerOf(9, writtenBits).integerOf(23, writtenBits);
      break;
    case RealEncoding::kFloat64:
      element.int16(0).integerOf(12, writtenBits).integerOf(52, writtenBits);
      break;
  }
}

}  // namespace

Metafile& Metafile::integerPrecision(int bits, int writtenBits) {
  return add(Element(kIntegerPrecision).integerOf(bits, writtenBits));
}

Metafile& Metafile::indexPrecision(int bits, int writtenBits) {
  return add(Element(kIndexPrecision).integerOf(bits, writtenBits));
}

Metafile& Metafile::realPrecision(RealEncoding encoding, int writtenBits) {
  Element element(kRealPrecision);
  realPrecisionParameters(element, encoding, writtenBits);
  return add(element);
}

Metafile& Metafile::defaultsReplacement(const Metafile& elements) {
  return add(Element(kMetafileDefaultsReplacement).raw(elements.bytes()));
}

Metafile& Metafile::vdcType(std::int16_t type) { return oneInt16(kVdcType, type); }

Metafile& Metafile::vdcIntegerPrecision(int bits, int writtenBits) {
  return add(Element(kVdcIntegerPrecision).integerOf(bits, writtenBits));
}

Metafile& Metafile::vdcRealPrecision(RealEncoding encoding, int writtenBits) {
  Element element(kVdcRealPrecision);
  realPrecisionParameters(element, encoding, writtenBits);
  return add(element);
}

Metafile& Metafile::colourIndexPrecision(std::int16_t bits) {
  encoding_.indexPrecision = bits;
  return oneInt16(kColourIndexPrecision, bits);
}

Metafile& Metafile::maximumColourIndex(std::int32_t index) {
  return add(Element(kMaximumColourIndex).colourIndex(index, encoding_.indexPrecision));
}

Metafile& Metafile::colourValueExtent(Rgb minimum, Rgb maximum) {
  return add(Element(kColourValueExtent).directColour(minimum, encoding_.precision).directColour(maximum, encoding_.precision));
}

Metafile& Metafile::fontList(const std::vector<std::string>& names) {
  Element element(kFontList);
  for (const std::string& name : names) element.string(name);
  return add(element);
}

Metafile& Metafile::characterSetList(const std::vector<CharacterSet>& sets) {
  Element element(kCharacterSetList);
  for (const CharacterSet& set : sets) element.int16(set.type).string(set.designation);
  return add(element);
}

Metafile& Metafile::characterCodingAnnouncer(std::int16_t coding) { return oneInt16(kCharacterCodingAnnouncer, coding); }

// --- picture descriptor -----------------------------------------------------

Metafile& Metafile::colourSelectionMode(std::int16_t mode) {
  encoding_.selectionMode = mode;
  return oneInt16(kColourSelectionMode, mode);
}

Metafile& Metafile::lineWidthSpecificationMode(std::int16_t mode) { return oneInt16(kLineWidthSpecificationMode, mode); }
Metafile& Metafile::markerSizeSpecificationMode(std::int16_t mode) { return oneInt16(kMarkerSizeSpecificationMode, mode); }
Metafile& Metafile::edgeWidthSpecificationMode(std::int16_t mode) { return oneInt16(kEdgeWidthSpecificationMode, mode); }

Metafile& Metafile::vdcExtent(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  return add(Element(kVdcExtent).int16(x1).int16(y1).int16(x2).int16(y2));
}

Metafile& Metafile::backgroundColour(Rgb colour) {
  return add(Element(kBackgroundColour).directColour(colour, encoding_.precision));
}

// --- control ------------------------------------------------------------------

Metafile& Metafile::auxiliaryColour(Colour colour) { return oneColour(kAuxiliaryColour, colour); }
Metafile& Metafile::transparency(std::int16_t on) { return oneInt16(kTransparency, on); }

Metafile& Metafile::clipRectangle(Point corner1, Point corner2) {
  return add(Element(kClipRectangle).point(corner1).point(corner2));
}

Metafile& Metafile::clipIndicator(std::int16_t on) { return oneInt16(kClipIndicator, on); }

// --- graphical primitives ---------------------------------------------------

Metafile& Metafile::polyline(const std::vector<Point>& points) { return add(Element(kPolyline).points(points)); }
Metafile& Metafile::disjointPolyline(const std::vector<Point>& points) { return add(Element(kDisjointPolyline).points(points)); }
Metafile& Metafile::polymarker(const std::vector<Point>& points) { return add(Element(kPolymarker).points(points)); }

Metafile& Metafile::text(Point at, std::string_view text, std::int16_t flag) {
  return add(Element(kText).point(at).int16(flag).string(text));
}

Metafile& Metafile::restrictedText(std::int16_t deltaWidth, std::int16_t deltaHeight, Point at,
                                   std::string_view text, std::int16_t flag) {
  return add(Element(kRestrictedText).int16(deltaWidth).int16(deltaHeight).point(at).int16(flag).string(text));
}

Metafile& Metafile::appendText(std::string_view text, std::int16_t flag) {
  return add(Element(kAppendText).int16(flag).string(text));
}

Metafile& Metafile::polygon(const std::vector<Point>& points) { return add(Element(kPolygon).points(points)); }

Metafile& Metafile::polygonSet(const std::vector<PolygonSetPoint>& points) {
  Element element(kPolygonSet);
  for (const PolygonSetPoint& p : points) element.int16(p.x).int16(p.y).int16(p.edgeFlag);
  return add(element);
}

Metafile& Metafile::cellArray(Point p, Point q, Point r, std::int16_t nx, std::int16_t ny,
                              std::int16_t localColourPrecision, std::int16_t representationMode,
                              const std::vector<std::uint8_t>& cells) {
  return add(Element(kCellArray)
                 .point(p)
                 .point(q)
                 .point(r)
                 .int16(nx)
                 .int16(ny)
                 .int16(localColourPrecision)
                 .int16(representationMode)
                 .raw(cells));
}

Metafile& Metafile::rectangle(Point corner1, Point corner2) {
  return add(Element(kRectangle).point(corner1).point(corner2));
}

Metafile& Metafile::circle(Point centre, std::int16_t radius) { return add(Element(kCircle).point(centre).int16(radius)); }

Metafile& Metafile::circularArc3Point(Point start, Point middle, Point end) {
  return add(Element(kCircularArc3Point).point(start).point(middle).point(end));
}

Metafile& Metafile::circularArc3PointClose(Point start, Point middle, Point end, std::int16_t closeType) {
  return add(Element(kCircularArc3PointClose).point(start).point(middle).point(end).int16(closeType));
}

Metafile& Metafile::circularArcCentre(Point centre, Point startVector, Point endVector, std::int16_t radius) {
  return add(Element(kCircularArcCentre).point(centre).point(startVector).point(endVector).int16(radius));
}

Metafile& Metafile::circularArcCentreClose(Point centre, Point startVector, Point endVector, std::int16_t radius,
                                           std::int16_t closeType) {
  return add(Element(kCircularArcCentreClose).point(centre).point(startVector).point(endVector).int16(radius).int16(closeType));
}

Metafile& Metafile::ellipse(Point centre, Point diameterEnd1, Point diameterEnd2) {
  return add(Element(kEllipse).point(centre).point(diameterEnd1).point(diameterEnd2));
}

Metafile& Metafile::ellipticalArc(Point centre, Point diameterEnd1, Point diameterEnd2, Point startVector,
                                  Point endVector) {
  return add(Element(kEllipticalArc).point(centre).point(diameterEnd1).point(diameterEnd2).point(startVector).point(endVector));
}

Metafile& Metafile::ellipticalArcClose(Point centre, Point diameterEnd1, Point diameterEnd2, Point startVector,
                                       Point endVector, std::int16_t closeType) {
  return add(Element(kEllipticalArcClose)
                 .point(centre)
                 .point(diameterEnd1)
                 .point(diameterEnd2)
                 .point(startVector)
                 .point(endVector)
                 .int16(closeType));
}

// --- curves of later metafiles and closed figures ------------------------------

Metafile& Metafile::polybezier(std::int16_t continuity, const std::vector<Point>& points) {
  return add(Element(kPolybezier).int16(continuity).points(points));
}

namespace {

Element& splineParameters(Element& e, std::int16_t order, const std::vector<Point>& points,
                          const std::vector<Real>& knots, Real start, Real end) {
  e.int16(order).int16(static_cast<std::int16_t>(points.size())).points(points);
  for (const Real& k : knots) e.real(k);
  return e.real(start).real(end);
}

}  // namespace

Metafile& Metafile::nonUniformBSpline(std::int16_t order, const std::vector<Point>& points,
                                      const std::vector<Real>& knots, Real start, Real end) {
  Element e(kNonUniformBSpline);
  return add(splineParameters(e, order, points, knots, start, end));
}

Metafile& Metafile::nonUniformRationalBSpline(std::int16_t order, const std::vector<Point>& points,
                                              const std::vector<Real>& knots, Real start, Real end,
                                              const std::vector<Real>& weights) {
  Element e(kNonUniformRationalBSpline);
  splineParameters(e, order, points, knots, start, end);
  for (const Real& w : weights) e.real(w);
  return add(e);
}

Metafile& Metafile::circularArcCentreReversed(Point centre, Point startVector, Point endVector,
                                              std::int16_t radius) {
  return add(Element(kCircularArcCentreReversed).point(centre).point(startVector).point(endVector).int16(radius));
}

Metafile& Metafile::hyperbolicArc(Point centre, Point transverseEnd, Point conjugateEnd, Point startVector,
                                  Point endVector) {
  return add(Element(kHyperbolicArc).point(centre).point(transverseEnd).point(conjugateEnd).point(startVector).point(endVector));
}

Metafile& Metafile::parabolicArc(Point tangentIntersection, Point start, Point end) {
  return add(Element(kParabolicArc).point(tangentIntersection).point(start).point(end));
}

Metafile& Metafile::connectingEdge() { return element(kConnectingEdge); }
Metafile& Metafile::beginFigure() { return element(kBeginFigure); }
Metafile& Metafile::endFigure() { return element(kEndFigure); }
Metafile& Metafile::newRegion() { return element(kNewRegion); }
Metafile& Metafile::beginCompoundTextPath() { return element(kBeginCompoundTextPath); }
Metafile& Metafile::endCompoundTextPath() { return element(kEndCompoundTextPath); }
Metafile& Metafile::generalizedTextPathMode(std::int16_t mode) {
  return oneInt16(kGeneralizedTextPathMode, mode);
}

// --- attributes -----------------------------------------------------------------

Metafile& Metafile::lineType(std::int16_t type) { return oneInt16(kLineType, type); }
Metafile& Metafile::lineWidth(Real scale) { return oneReal(kLineWidth, scale); }
Metafile& Metafile::lineWidthVdc(std::int16_t width) { return oneInt16(kLineWidth, width); }
Metafile& Metafile::lineColour(Colour colour) { return oneColour(kLineColour, colour); }
Metafile& Metafile::markerType(std::int16_t type) { return oneInt16(kMarkerType, type); }
Metafile& Metafile::markerSize(Real scale) { return oneReal(kMarkerSize, scale); }
Metafile& Metafile::markerSizeVdc(std::int16_t size) { return oneInt16(kMarkerSize, size); }
Metafile& Metafile::markerColour(Colour colour) { return oneColour(kMarkerColour, colour); }
Metafile& Metafile::textFontIndex(std::int16_t index) { return oneInt16(kTextFontIndex, index); }
Metafile& Metafile::characterExpansionFactor(Real factor) { return oneReal(kCharacterExpansionFactor, factor); }
Metafile& Metafile::characterSpacing(Real spacing) { return oneReal(kCharacterSpacing, spacing); }
Metafile& Metafile::textColour(Colour colour) { return oneColour(kTextColour, colour); }
Metafile& Metafile::characterHeight(std::int16_t height) { return oneInt16(kCharacterHeight, height); }

Metafile& Metafile::characterOrientation(Point up, Point base) {
  return add(Element(kCharacterOrientation).point(up).point(base));
}

Metafile& Metafile::textAlignment(std::int16_t horizontal, std::int16_t vertical, Real continuousHorizontal,
                                  Real continuousVertical) {
  return add(Element(kTextAlignment).int16(horizontal).int16(vertical).real(continuousHorizontal).real(continuousVertical));
}

Metafile& Metafile::characterSetIndex(std::int16_t index) { return oneInt16(kCharacterSetIndex, index); }
Metafile& Metafile::textPath(std::int16_t path) { return oneInt16(kTextPath, path); }
Metafile& Metafile::restrictedTextType(std::int16_t type) { return oneInt16(kRestrictedTextType, type); }
Metafile& Metafile::alternateCharacterSetIndex(std::int16_t index) { return oneInt16(kAlternateCharacterSetIndex, index); }
Metafile& Metafile::interiorStyle(std::int16_t style) { return oneInt16(kInteriorStyle, style); }
Metafile& Metafile::fillColour(Colour colour) { return oneColour(kFillColour, colour); }
Metafile& Metafile::hatchIndex(std::int16_t index) { return oneInt16(kHatchIndex, index); }
Metafile& Metafile::patternIndex(std::int16_t index) { return oneInt16(kPatternIndex, index); }
Metafile& Metafile::edgeType(std::int16_t type) { return oneInt16(kEdgeType, type); }
Metafile& Metafile::edgeWidth(Real scale) { return oneReal(kEdgeWidth, scale); }
Metafile& Metafile::edgeWidthVdc(std::int16_t width) { return oneInt16(kEdgeWidth, width); }
Metafile& Metafile::edgeColour(Colour colour) { return oneColour(kEdgeColour, colour); }
Metafile& Metafile::edgeVisibility(std::int16_t on) { return oneInt16(kEdgeVisibility, on); }

Metafile& Metafile::colourTable(std::int32_t startIndex, const std::vector<Rgb>& colours) {
  Element element(kColourTable);
  element.colourIndex(startIndex, encoding_.indexPrecision);
  for (const Rgb& c : colours) element.directColour(c, encoding_.precision);
  return add(element);
}

}  // namespace zant::cgmw
