// Cell images for the vector writers through cairo's image surfaces: as a
// surface to paint (PDF, EPS) and as PNG bytes to embed (SVG).
#pragma once

#include <string>

#include <cairo.h>

#include "vector/vector_surface.h"

namespace zant {

// The largest side cairo's image surfaces take; a larger image keeps every
// k-th column or row (`columnStep`, `rowStep` say which).
inline constexpr int kImageSideMax = 32767;

struct FittedImage {
  RgbaImage image;
  int columnStep = 1;
  int rowStep = 1;
};
FittedImage fittedImage(const RgbaImage& image);

// A new image surface of the image (premultiplied), or null; the caller
// destroys it.
cairo_surface_t* imageSurface(const RgbaImage& image);
// The image as PNG bytes; empty when it could not be made.
std::string pngBytes(const RgbaImage& image);
// Base64 of bytes.
std::string base64(const std::string& bytes);

}  // namespace zant
