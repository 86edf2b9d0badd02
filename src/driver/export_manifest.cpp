#include "driver/export_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace zant {
namespace {

// The length of the UTF-8 character that starts at `at`, or 0 when the
// bytes there are not one (overlong forms and surrogates are not).
std::size_t utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    value = value << 6 | (byte(at + i) & 0x3Fu);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

const char* statusName(ManifestStatus status) {
  switch (status) {
    case ManifestStatus::kWritten: return "written";
    case ManifestStatus::kKept: return "kept";
    case ManifestStatus::kFailed: return "failed";
  }
  return "failed";
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string json = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8Length(bytes, i);
      if (length > 0) {
        json.append(bytes.substr(i, length));
        i += length;
        continue;
      }
    }
    ++i;
    switch (c) {
      case '"': json += "\\\""; continue;
      case '\\': json += "\\\\"; continue;
      case '\n': json += "\\n"; continue;
      case '\t': json += "\\t"; continue;
      case '\r': json += "\\r"; continue;
      default: break;
    }
    if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

std::string manifestLine(const ManifestRecord& r) {
  const auto number = [](long long n) { return n > 0 ? std::to_string(n) : std::string("null"); };
  std::string line = "{\"input\":" + jsonString(r.input);
  line += ",\"picture\":" + number(r.picture);
  line += ",\"name\":" + (r.named ? jsonString(r.name) : std::string("null"));
  line += ",\"output\":" + (r.output.empty() ? std::string("null") : jsonString(r.output));
  line += ",\"width\":" + number(r.width);
  line += ",\"height\":" + number(r.height);
  line += ",\"status\":\"" + std::string(statusName(r.status)) + "\"}\n";
  return line;
}

bool pngSize(const std::string& path, int* width, int* height) {
  // The signature, then the IHDR chunk: its length, its type, the width
  // and the height, big-endian.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return false;
  }
  unsigned char header[24];
  std::size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = read(descriptor, header + got, sizeof header - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(descriptor);
  static constexpr unsigned char kSignature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                   0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (got < sizeof header) return false;
  for (std::size_t i = 0; i < sizeof kSignature; ++i) {
    if (header[i] != kSignature[i]) return false;
  }
  const auto word = [&](std::size_t at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  const std::uint32_t w = word(16);
  const std::uint32_t h = word(20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace zant
