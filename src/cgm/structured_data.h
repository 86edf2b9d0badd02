// Structured data records (SDR), the values of APPLICATION STRUCTURE
// ATTRIBUTE: a list of members, each a data type index, a count and that
// many values of the type, read from the record's bytes in the metafile's
// precisions.
//
// In the binary encoding a record is one string parameter (its bytes with
// the string's length before them, short or long form); inside it the data
// type index is an index, the count an integer, and every value is encoded
// as a parameter of its type: a nested record (type 1) as a string of its
// own, strings short or long (continued too), colours at the colour
// precisions, VDC in the VDC form, names at 16 bits (the default name
// precision), viewport coordinates as reals (the default device viewport
// mode). Nothing is clamped to 16 bits here: integers are kept whole and
// reals, VDC and viewport coordinates as 32.32 fixed point.
//
// Bit streams (type 20) and colour lists (type 21) have no layout a reader
// can rely on, and reserved or unknown types none at all: at the first such
// member the rest of the record is kept as its bytes and reading stops. A
// record whose members run past its bytes keeps the whole values read and
// says it is cut.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cgm/precisions.h"
#include "render/colour_table.h"
#include "text/character_sets.h"

namespace zant {

// The data type indices of ISO 8632-1.
enum SdrType : std::int16_t {
  kSdrRecord = 1,
  kSdrColourIndex = 2,
  kSdrColourDirect = 3,
  kSdrName = 4,
  kSdrEnumerated = 5,
  kSdrInteger = 6,
  kSdrReserved = 7,
  kSdrInteger8 = 8,
  kSdrInteger16 = 9,
  kSdrInteger32 = 10,
  kSdrIndex = 11,
  kSdrReal = 12,
  kSdrString = 13,
  kSdrFixedString = 14,
  kSdrViewportCoordinate = 15,
  kSdrVdc = 16,
  kSdrColourComponent = 17,
  kSdrUnsigned8 = 18,
  kSdrUnsigned32 = 19,
  kSdrBitStream = 20,
  kSdrColourList = 21,
  kSdrUnsigned16 = 22,
};

struct SdrRecord;

// One member: its type and count as the file gave them, and its values in
// the vector of their kind.
struct SdrMember {
  std::int16_t type = 0;
  std::int64_t count = 0;
  // Colour indices, names, enumerations, integers of every width, indices.
  std::vector<std::int64_t> integers;
  // Reals, viewport coordinates and VDC, as 32.32 (VDC as the file has
  // them, not scaled to the picture).
  std::vector<Fixed32x32> reals;
  std::vector<Rgb16> colours;  // direct colours; a colour component is one of integers
  std::vector<std::string> strings;  // UTF-8
  std::vector<SdrRecord> records;
  // Bit streams, colour lists and types without a known layout: the bytes
  // of the record from this member's first value on.
  std::vector<std::uint8_t> bytes;
};

struct SdrRecord {
  std::vector<SdrMember> members;
  bool cut = false;  // the bytes ended inside a member, or reading stopped at one
};

// What the values are read with: the metafile's precisions and colour
// precisions (8 or else 16 bits), and how its strings stand for
// characters (a string beginning with the escape of an ISO 10646 set is in
// that set's encoding whatever this says).
struct SdrContext {
  Precisions precisions;
  std::int16_t colourPrecision = 8;
  std::int16_t colourIndexPrecision = 8;
  TextEncoding encoding = TextEncoding::kBytes;
};

// The members of a record from its bytes (without the string length that
// carried them). Nested records deeper than kSdrDepthMax are kept as bytes.
inline constexpr int kSdrDepthMax = 8;
SdrRecord readStructuredData(std::span<const std::uint8_t> bytes, const SdrContext& context);

// A string's bytes as UTF-8: bytes as ISO 8859-1, or UTF-8 or UTF-16 by
// the encoding or by an ISO 10646 escape at its start, or UTF-16 (either
// byte order) or UTF-8 by a byte order mark at its start, which is left
// out; broken units as U+FFFD.
std::string utf8OfString(std::string_view bytes, TextEncoding encoding);

}  // namespace zant
