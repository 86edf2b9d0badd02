#include "platform/file_kind.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace zant {
namespace {

bool startsWith(const std::uint8_t* bytes, std::size_t count, std::string_view magic) {
  return count >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

// Whether the bytes read as text: printable ASCII, white space, or UTF-8
// sequences, and no NUL.
bool isText(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const std::uint8_t b = bytes[i];
    if (b == '\t' || b == '\n' || b == '\r' || b == '\f' || (b >= 0x20 && b < 0x7F)) {
      ++i;
      continue;
    }
    std::size_t follow = 0;
    if ((b & 0xE0) == 0xC0) follow = 1;
    else if ((b & 0xF0) == 0xE0) follow = 2;
    else if ((b & 0xF8) == 0xF0) follow = 3;
    else return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if (i + k >= count) return true;  // cut at the end of what was read
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

// Whether the text holds `word`, ignoring case, in its first bytes.
bool mentions(const std::uint8_t* bytes, std::size_t count, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= count; ++i) {
    std::size_t k = 0;
    while (k < word.size()) {
      const auto c = static_cast<char>(bytes[i + k]);
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      if (lower != word[k]) break;
      ++k;
    }
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

std::string fileKindOf(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return "empty";
  if (startsWith(bytes, count, "\x89PNG\r\n\x1a\n")) return "a PNG image";
  if (startsWith(bytes, count, "\xff\xd8\xff")) return "a JPEG image";
  if (startsWith(bytes, count, "GIF87a") || startsWith(bytes, count, "GIF89a")) return "a GIF image";
  if (startsWith(bytes, count, "%PDF-")) return "a PDF document";
  if (startsWith(bytes, count, "%!PS") || startsWith(bytes, count, "\xc5\xd0\xd3\xc6")) {
    return "a PostScript file";
  }
  if (startsWith(bytes, count, "PK\x03\x04") || startsWith(bytes, count, "PK\x05\x06")) {
    return "a ZIP archive";
  }
  if (startsWith(bytes, count, "\x1f\x8b")) return "a gzip archive";
  if (startsWith(bytes, count, std::string_view("II*\0", 4)) ||
      startsWith(bytes, count, std::string_view("MM\0*", 4))) {
    return "a TIFF image";
  }
  if (isText(bytes, count)) {
    if (mentions(bytes, count, "<svg")) return "an SVG image";
    if (mentions(bytes, count, "<html") || mentions(bytes, count, "<!doctype html")) return "an HTML page";
    return "text";
  }
  return "";
}

std::string fileKindAt(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";
  std::uint8_t bytes[kFileKindBytes];
  const std::size_t count = std::fread(bytes, 1, sizeof bytes, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return "";
  return fileKindOf(bytes, count);
}

std::string fileKindNote(const std::string& kind) {
  if (kind.empty()) return "";
  if (kind == "empty") return " (it is empty)";
  return " (it looks like " + kind + ")";
}

}  // namespace zant
