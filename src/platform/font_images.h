// The font data the program carries: three stroked font images in the
// stroked font format ("PK" image, 128-byte text header, font header, glyph
// offsets, widths, stroke words) and the 8 x 8 bitmap font of the IBM PC
// character set used by outtext.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zant {

struct FontImage {
  const std::uint8_t* data;
  std::size_t size;
};

FontImage tripFontImage();  // roman triplex, characters 32-254
FontImage tscrFontImage();  // script, characters 32-255
FontImage simpFontImage();  // roman simplex, characters 32-255

// The 8 bytes of character code c, top row first, bit 7 the leftmost pixel.
const std::uint8_t* pcGlyph8x8(unsigned char c);

}  // namespace zant
