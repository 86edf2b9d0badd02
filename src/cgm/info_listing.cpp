#include "cgm/info_listing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <string_view>

#include "cgm/element_codes.h"
#include "platform/console.h"

namespace zant {
namespace {

constexpr const char* kCharacterSetTypes[] = {
    "94-character G-set",
    "96-character G-set",
    "94-character multibyte G-set",
    "96-character multibyte G-set",
    "Complete Code",
};

constexpr const char* kCharacterCodings[] = {
    "Basic 7-bit",
    "Basic 8-bit",
    "Extended 7-bit",
    "Extended 8-bit",
};

void printNumber(Console& console, const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  console.print(buffer);
}

// Prints a format with one %s filled by the string read last: its bytes as
// the console shows a metafile's bytes (up to a zero byte in the byte sets),
// or, for a string of an ISO 10646 set on a console that writes UTF-8, its
// characters.
void printString(Console& console, const char* before, const ElementReader& reader,
                 const char* after, TextEncoding encoding = TextEncoding::kBytes) {
  console.print(before);
  std::string_view bytes(reader.lastString, static_cast<std::size_t>(reader.lastStringLength));
  std::size_t skip = 0;
  const TextEncoding escaped = escapedEncoding(bytes, &skip);
  if (escaped != TextEncoding::kBytes && console.writesUtf8()) {
    encoding = escaped;
    bytes.remove_prefix(skip);
  }
  if (encoding != TextEncoding::kBytes && console.writesUtf8()) {
    console.print(utf8Text(decodeString(encoding, bytes)));
  } else if (encoding != TextEncoding::kBytes) {
    console.print(console.shown(bytes, TextOrigin::kMetafile));  // zero bytes and all
  } else {
    console.print(console.shown(reader.lastString, TextOrigin::kMetafile));
  }
  console.print(after);
}

// A designation of an ISO 10646 set may itself be written in UTF-16: zero
// bytes before its characters.
TextEncoding designationEncoding(const ElementReader& reader, std::int16_t type) {
  CharacterSetEntry entry;
  entry.type = type;
  const int length = std::min<int>(reader.lastStringLength, kDesignationLength);
  std::memcpy(entry.designation, reader.lastString, static_cast<std::size_t>(length));
  entry.length = static_cast<std::int16_t>(length);
  const bool wide = length >= 2 && length % 2 == 0 && reader.lastString[0] == '\0';
  return wide && encodingOf(entry) != TextEncoding::kBytes ? TextEncoding::kUtf16
                                                           : TextEncoding::kBytes;
}

void printCharacterSetType(Console& console, std::int16_t type) {
  if (type < 0) {
    printNumber(console, "\n    private (%d)  ", type);
  } else if (type <= 4) {
    console.print("\n   ");
    console.print(kCharacterSetTypes[type]);
    console.print("  ");
  } else {
    printNumber(console, "\n   bad type (%d)  ", type);
  }
}

void printCharacterCoding(Console& console, std::int16_t value) {
  if (value < 0) {
    printNumber(console, "  private (%d)", value);
  } else if (value <= 3) {
    console.print("  ");
    console.print(kCharacterCodings[value]);
  } else {
    printNumber(console, "  bad value (%d)", value);
  }
}

void printRealForm(Console& console, const char* label, RealForm form) {
  console.print(label);
  console.print(realFormName(form));
  console.print(" bits");
}

// The precision elements, once read into the reader: how values are held
// from here on.
void printPrecision(Console& console, const ElementReader& reader, int code) {
  const Precisions& p = reader.precisions;
  switch (code) {
    case kIntegerPrecision:
      printNumber(console, "\n Integer Precision %d bits", 8 * p.integerBytes);
      break;
    case kIndexPrecision:
      printNumber(console, "\n Index Precision %d bits", 8 * p.indexBytes);
      break;
    case kRealPrecision:
      printRealForm(console, "\n Real Precision ", p.real);
      break;
    case kVdcIntegerPrecision:
      printNumber(console, "\n VDC Integer Precision %d bits", 8 * p.vdcIntegerBytes);
      break;
    case kVdcRealPrecision:
      printRealForm(console, "\n VDC Real Precision ", p.vdcReal);
      break;
    default:
      break;
  }
}

// The VDC precisions a defaults replacement declares, read from a copy of
// its elements in the precisions in force.
void listDefaultsReplacement(ElementReader& reader, Console& console) {
  std::uint8_t copy[8192];  // as much as the interpreter keeps
  const std::size_t length = readParameterBytes(reader, copy, sizeof copy);
  FileStream stream;
  readEmbeddedElements(reader, stream, copy, length, [&] {
    const int code = elementCode(reader.elementClass, reader.elementId);
    if (code == kVdcIntegerPrecision || code == kVdcRealPrecision) {
      readPrecisionElement(reader);
      printPrecision(console, reader, code);
    }
  });
}

}  // namespace

void listElement(ElementReader& reader, Console& console, bool& metafileDone) {
  TextEncoding encoding = TextEncoding::kBytes;
  listElement(reader, console, metafileDone, encoding);
}

void listElement(ElementReader& reader, Console& console, bool& metafileDone,
                 TextEncoding& encoding) {
  switch (elementCode(reader.elementClass, reader.elementId)) {
    case kBeginMetafile: {
      readString(reader);
      // A name that begins with the escape of an ISO 10646 set announces
      // the encoding of the strings after it.
      std::size_t skip = 0;
      const std::string_view name(reader.lastString, static_cast<std::size_t>(reader.lastStringLength));
      const TextEncoding escaped = escapedEncoding(name, &skip);
      if (escaped != TextEncoding::kBytes) encoding = escaped;
      printString(console, "\n Begin Metafile \"", reader, "\"");
      break;
    }
    case kEndMetafile:
    case kBeginPicture:
      metafileDone = true;
      break;
    case kMetafileVersion:
      printNumber(console, "\n Metafile Version %d", readInteger(reader));
      break;
    case kMetafileDescription:
      readString(reader);
      printString(console, "\n Metafile Description \"", reader, "\"", encoding);
      break;
    case kFontList:
      console.print("\n Metafile Font List");
      while (reader.remaining > 1) {
        readString(reader);
        printString(console, "\n    \"", reader, "\"", encoding);
      }
      break;
    case kCharacterSetList:
      console.print("\n Character Set List");
      for (bool first = true; reader.remaining > 2; first = false) {
        const std::int16_t type = readInt16(reader);
        printCharacterSetType(console, type);
        readString(reader);
        printString(console, "   \"", reader, "\"", designationEncoding(reader, type));
        if (first) {
          CharacterSetEntry entry;
          entry.type = type;
          const int length = std::min<int>(reader.lastStringLength, kDesignationLength);
          std::memcpy(entry.designation, reader.lastString, static_cast<std::size_t>(length));
          entry.length = static_cast<std::int16_t>(length);
          encoding = encodingOf(entry);
        }
      }
      break;
    case kVdcType: {
      // As the file says it; a value that is neither leaves the type alone.
      if (reader.remaining < 2) break;
      const std::int16_t type = readEnum(reader);
      if (type == kVdcInteger || type == kVdcReal) reader.precisions.vdcType = type;
      if (type == kVdcInteger) {
        console.print("\n VDC Type Integer");
      } else if (type == kVdcReal) {
        console.print("\n VDC Type Real");
      } else {
        printNumber(console, "\n VDC Type bad value (%d)", type);
      }
      break;
    }
    case kIntegerPrecision:
    case kIndexPrecision:
    case kRealPrecision:
      readPrecisionElement(reader);
      printPrecision(console, reader, elementCode(reader.elementClass, reader.elementId));
      break;
    case kMetafileDefaultsReplacement:
      listDefaultsReplacement(reader, console);
      break;
    case kCharacterCodingAnnouncer:
      console.print("\n Character Coding");
      printCharacterCoding(console, readInt16(reader));
      break;
    default:
      break;
  }
}

void listPictures(ElementReader& reader, Console& console) {
  std::string names;
  int count = 0;
  while (!streamFailed(reader)) {
    const int code = elementCode(reader.elementClass, reader.elementId);
    if (code == kEndMetafile) {
      // The pictures of a metafile that follows in the same file are
      // counted on, as the viewer shows them.
      if (skipElement(reader) == 0) break;
      readElementHeader(reader);
      if (streamFailed(reader) ||
          elementCode(reader.elementClass, reader.elementId) != kBeginMetafile) {
        break;
      }
      continue;
    }
    if (code == kBeginPicture) {
      ++count;
      reader.lastString[0] = '\0';
      if (reader.remaining > 0) readString(reader);
      char number[32];
      std::snprintf(number, sizeof number, "\n    Picture %d \"", count);
      names += number;
      names += console.shown(reader.lastString, TextOrigin::kMetafile);
      names += "\"";
    }
    if (skipElement(reader) == 0) break;
    readNextElementHeader(reader);
  }
  printNumber(console, "\n Number of Pictures %d", count);
  console.print(names);
}

void listMetafile(ElementReader& reader, Console& console) {
  bool metafileDone = false;
  TextEncoding encoding = TextEncoding::kBytes;
  reader.precisions = Precisions{};
  while (!metafileDone && !streamFailed(reader)) {
    listElement(reader, console, metafileDone, encoding);
    if (!metafileDone && skipElement(reader) == 0) metafileDone = true;
    if (!metafileDone) readNextElementHeader(reader);
  }
}

}  // namespace zant
