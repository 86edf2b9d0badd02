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

// Viewers smooth an image when they scale it up (librsvg and poppler take
// no hint against it), which blurs cells drawn large into one another; so
// an image of few cells is enlarged, each cell a block of pixels about as
// large as it is drawn (at most 4096 pixels a side), and only the block's
// edges blur. `cellPixels`: how wide and high a cell is drawn.
struct FittedImage {
  RgbaImage image;
  double columnStep = 1;  // kept cells an image pixel stands for
  double rowStep = 1;
};
FittedImage fittedImage(const RgbaImage& image, double cellWidth = 1, double cellHeight = 1);

// A new image surface of the image (premultiplied), or null; the caller
// destroys it.
cairo_surface_t* imageSurface(const RgbaImage& image);
// The image as PNG bytes; empty when it could not be made.
std::string pngBytes(const RgbaImage& image);
// Base64 of bytes.
std::string base64(const std::string& bytes);

}  // namespace zant
