#include "cgm/structured_data.h"

#include <initializer_list>
#include <utility>

#include "platform/utf8.h"

namespace zant {
namespace {

// The record's bytes, read from the front; a read past the end fails and
// reads nothing.
struct Bytes {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;

  std::size_t left() const { return data.size() - at; }

  bool unsignedOf(int width, std::uint64_t* value) {
    if (width < 1 || left() < static_cast<std::size_t>(width)) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | data[at + static_cast<std::size_t>(i)];
    at += static_cast<std::size_t>(width);
    *value = v;
    return true;
  }
  bool signedOf(int width, std::int64_t* value) {
    std::uint64_t v = 0;
    if (!unsignedOf(width, &v)) return false;
    const int bits = 8 * width;
    if (bits < 64 && (v >> (bits - 1)) != 0) v |= ~std::uint64_t{0} << bits;
    *value = static_cast<std::int64_t>(v);
    return true;
  }
  // A string parameter's characters: the short form, or 255 and length
  // words (bit 15 of each saying another part follows).
  bool stringOf(std::string* out) {
    std::uint64_t first = 0;
    if (!unsignedOf(1, &first)) return false;
    if (first < 255) return take(static_cast<std::size_t>(first), out);
    for (;;) {
      std::uint64_t word = 0;
      if (!unsignedOf(2, &word)) return false;
      if (!take(static_cast<std::size_t>(word & 0x7FFF), out)) return false;
      if ((word & 0x8000) == 0) return true;
    }
  }
  bool take(std::size_t n, std::string* out) {
    if (left() < n) return false;
    out->append(reinterpret_cast<const char*>(data.data() + at), n);
    at += n;
    return true;
  }
};

bool realOf(Bytes& b, RealForm form, Fixed32x32* value) {
  std::uint64_t bits = 0;
  if (!b.unsignedOf(realBytes(form), &bits)) return false;
  *value = fixed32x32OfReal(form, bits);
  return true;
}

bool vdcOf(Bytes& b, const Precisions& p, Fixed32x32* value) {
  if (p.vdcType == kVdcReal) return realOf(b, p.vdcReal, value);
  std::int64_t v = 0;
  if (!b.signedOf(p.vdcIntegerBytes, &v)) return false;
  *value = fixed32x32OfInteger(v);
  return true;
}

bool colourComponentOf(Bytes& b, std::int16_t precision, std::uint64_t* value) {
  return b.unsignedOf(precision == 8 ? 1 : 2, value);
}

SdrRecord readRecord(Bytes& b, const SdrContext& context, int depth);

// One value of the member's type into it; false when the bytes ran out.
bool readValue(Bytes& b, const SdrContext& context, int depth, SdrMember& m) {
  const Precisions& p = context.precisions;
  std::int64_t integer = 0;
  std::uint64_t unsignedValue = 0;
  Fixed32x32 real = 0;
  const auto keepSigned = [&](int width) {
    if (!b.signedOf(width, &integer)) return false;
    m.integers.push_back(integer);
    return true;
  };
  const auto keepUnsigned = [&](int width) {
    if (!b.unsignedOf(width, &unsignedValue)) return false;
    m.integers.push_back(static_cast<std::int64_t>(unsignedValue));
    return true;
  };
  switch (m.type) {
    case kSdrRecord: {
      std::string inner;
      if (!b.stringOf(&inner)) return false;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(inner.data());
      Bytes nested{std::span<const std::uint8_t>(bytes, inner.size())};
      m.records.push_back(readRecord(nested, context, depth + 1));
      return true;
    }
    case kSdrColourIndex:
      return keepUnsigned(context.colourIndexPrecision == 8 ? 1 : 2);
    case kSdrColourDirect: {
      std::uint64_t red = 0, green = 0, blue = 0;
      const std::int16_t precision = context.colourPrecision;
      if (!colourComponentOf(b, precision, &red) || !colourComponentOf(b, precision, &green) ||
          !colourComponentOf(b, precision, &blue)) {
        return false;
      }
      m.colours.push_back(Rgb16{static_cast<std::uint16_t>(red), static_cast<std::uint16_t>(green),
                                static_cast<std::uint16_t>(blue)});
      return true;
    }
    case kSdrName:
      return keepSigned(2);
    case kSdrEnumerated:
      return keepSigned(2);
    case kSdrInteger:
      return keepSigned(p.integerBytes);
    case kSdrInteger8:
      return keepSigned(1);
    case kSdrInteger16:
      return keepSigned(2);
    case kSdrInteger32:
      return keepSigned(4);
    case kSdrIndex:
      return keepSigned(p.indexBytes);
    case kSdrReal:
    case kSdrViewportCoordinate:
      if (!realOf(b, p.real, &real)) return false;
      m.reals.push_back(real);
      return true;
    case kSdrString:
    case kSdrFixedString: {
      std::string text;
      if (!b.stringOf(&text)) return false;
      m.strings.push_back(utf8OfString(text, context.encoding));
      return true;
    }
    case kSdrVdc:
      if (!vdcOf(b, p, &real)) return false;
      m.reals.push_back(real);
      return true;
    case kSdrColourComponent:
      if (!colourComponentOf(b, context.colourPrecision, &unsignedValue)) return false;
      m.integers.push_back(static_cast<std::int64_t>(unsignedValue));
      return true;
    case kSdrUnsigned8:
      return keepUnsigned(1);
    case kSdrUnsigned16:
      return keepUnsigned(2);
    case kSdrUnsigned32:
      return keepUnsigned(4);
    default:
      return false;
  }
}

// Whether the values of a type can be read one by one.
bool readable(std::int16_t type) {
  return type >= kSdrRecord && type <= kSdrUnsigned16 && type != kSdrReserved &&
         type != kSdrBitStream && type != kSdrColourList;
}

SdrRecord readRecord(Bytes& b, const SdrContext& context, int depth) {
  SdrRecord record;
  const Precisions& p = context.precisions;
  while (b.left() > 0) {
    SdrMember m;
    std::int64_t type = 0;
    std::int64_t count = 0;
    if (!b.signedOf(p.indexBytes, &type) || !b.signedOf(p.integerBytes, &count)) {
      record.cut = true;
      break;
    }
    m.type = static_cast<std::int16_t>(type);
    m.count = count;
    if (!readable(m.type) || (m.type == kSdrRecord && depth >= kSdrDepthMax)) {
      m.bytes.assign(b.data.begin() + static_cast<std::ptrdiff_t>(b.at), b.data.end());
      b.at = b.data.size();
      record.members.push_back(std::move(m));
      record.cut = true;
      break;
    }
    // Every value takes a byte at least, so a count beyond the bytes left
    // is cut short by them.
    bool whole = true;
    for (std::int64_t i = 0; i < count; ++i) {
      if (!readValue(b, context, depth, m)) {
        whole = false;
        break;
      }
    }
    record.members.push_back(std::move(m));
    if (!whole) {
      record.cut = true;
      break;
    }
  }
  return record;
}

}  // namespace

std::string utf8OfString(std::string_view bytes, TextEncoding encoding) {
  std::size_t skip = 0;
  const TextEncoding escaped = escapedEncoding(bytes, &skip);
  if (escaped != TextEncoding::kBytes) {
    encoding = escaped;
    bytes.remove_prefix(skip);
  }
  // A byte order mark says the encoding whatever the character set: UTF-16
  // in either order, or UTF-8; it is not part of the string.
  std::string swapped;
  const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
    if (bytes.size() < mark.size()) return false;
    std::size_t i = 0;
    for (unsigned char m : mark) {
      if (static_cast<unsigned char>(bytes[i++]) != m) return false;
    }
    return true;
  };
  if (startsWith({0xFE, 0xFF})) {
    encoding = TextEncoding::kUtf16;
    bytes.remove_prefix(2);
  } else if (startsWith({0xFF, 0xFE})) {
    encoding = TextEncoding::kUtf16;
    swapped.assign(bytes.substr(2));
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    bytes = swapped;
  } else if (startsWith({0xEF, 0xBB, 0xBF})) {
    encoding = TextEncoding::kUtf8;
    bytes.remove_prefix(3);
  }
  std::string out;
  out.reserve(bytes.size());
  for (const char32_t c : decodeString(encoding, bytes)) appendUtf8(out, c);
  return out;
}

SdrRecord readStructuredData(std::span<const std::uint8_t> bytes, const SdrContext& context) {
  Bytes b{bytes};
  return readRecord(b, context, 1);
}

}  // namespace zant
