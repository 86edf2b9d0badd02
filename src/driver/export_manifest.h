// zant-export's --manifest: one JSON object a line for each picture written
// or kept (and for each file that gave none), so that a large conversion
// can be checked and taken up again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zant {

enum class ManifestStatus { kWritten, kKept, kFailed };

struct ManifestRecord {
  std::string input;          // the file as given ("-": standard input)
  std::int32_t picture = 0;   // as the viewer numbers it; 0: no picture
  bool named = false;         // whether the picture's name is known
  std::string name;           // from its BEGIN PICTURE
  std::string output;         // the PNG ("-": standard output); empty: none
  int width = 0;              // of the PNG; 0: not known
  int height = 0;
  ManifestStatus status = ManifestStatus::kWritten;
};

// {"input":...,"picture":N,"name":...,"output":...,"width":W,"height":H,
// "status":"written"} and a line feed; what is not known is null.
std::string manifestLine(const ManifestRecord& record);

// A JSON string of bytes: UTF-8 as it stands, controls and quotes escaped,
// each byte that is not part of a UTF-8 character as the character of its
// value (\u00XX), so that any name can be written.
std::string jsonString(std::string_view bytes);

// The size a PNG file's header gives; false when `path` is no PNG file.
bool pngSize(const std::string& path, int* width, int* height);

}  // namespace zant
