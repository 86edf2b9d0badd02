// What a file that is no metafile looks like, from its first bytes, so that
// a message can say so: "a PNG image", "a PDF document", "text", ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zant {

// The kind of the bytes at the start of a file (up to kFileKindBytes of
// them): "a PNG image", "a JPEG image", "a GIF image", "a TIFF image", "a PDF document",
// "a PostScript file", "a ZIP archive", "a gzip archive", "an SVG image",
// "an HTML page", "text", or "" when nothing is known of it. An empty file
// is "empty".
inline constexpr std::size_t kFileKindBytes = 512;
std::string fileKindOf(const std::uint8_t* bytes, std::size_t count);
// The same for the file at `path`; "" when it cannot be read.
std::string fileKindAt(const std::string& path);

// The words a message puts after "is not a CGM file": " (it looks like a
// PNG image)", " (it is empty)", or "" when the kind is not known.
std::string fileKindNote(const std::string& kind);

}  // namespace zant
