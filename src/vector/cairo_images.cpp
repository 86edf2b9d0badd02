/*
 * Prepares cell images for cairo: fittedImage thins or enlarges them, imageSurface converts the
 * pixels to premultiplied ARGB, and pngBytes and base64 turn them into bytes and then text. An
 * image over the side limit has to pass through fittedImage first, since imageSurface refuses it
 * and pngBytes then returns an empty string. The steps fittedImage returns belong in the drawing
 * matrix; without them the image would come out at the wrong size.
 */
#include "vector/cairo_images.h"

#include <algorithm>
#include <cstring>

namespace zant {

FittedImage fittedImage(const RgbaImage& image, double cellWidth, double cellHeight) {
  FittedImage fitted;
  if (image.width <= 0 || image.height <= 0) return fitted;
  // Rounded up: 40000 columns give a step of 2 and so 20000 kept columns.
  const int columnStep = (image.width + kImageSideMax - 1) / kImageSideMax;
  const int rowStep = (image.height + kImageSideMax - 1) / kImageSideMax;
  constexpr int kEnlargedSideMax = 4096;
  const auto enlargement = [](double cell, int side) {
    // Written as a negated test so that NaN also gives 1.
    if (!(cell > 1.5)) return 1;
    const int wanted = static_cast<int>(std::min(cell, 64.0));
    // A cell 10.7 wide in an image of 500 columns wants 10, but 4096 / 500 allows 8. A side over
    // 4096 divides to 0, which is raised to 1.
    return std::max(1, std::min(wanted, kEnlargedSideMax / std::max(side, 1)));
  };
  const int kx = columnStep > 1 ? 1 : enlargement(cellWidth, image.width);
  const int ky = rowStep > 1 ? 1 : enlargement(cellHeight, image.height);
  RgbaImage& out = fitted.image;
  if (columnStep <= 1 && rowStep <= 1 && kx == 1 && ky == 1) {
    out = image;
    return fitted;
  }
  const int cs = std::max(columnStep, 1);
  const int rs = std::max(rowStep, 1);
  out.width = (image.width + cs - 1) / cs * kx;
  out.height = (image.height + rs - 1) / rs * ky;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto z = [](int v) { return static_cast<std::size_t>(v); };
    // Dividing by ky repeats each kept row ky times; multiplying by rs then finds its source row.
    const std::size_t from = z(y / ky) * z(rs) * z(image.width);
    for (int x = 0; x < out.width; ++x) {
      out.pixels[z(y) * z(out.width) + z(x)] = image.pixels[from + z(x / kx) * z(cs)];
    }
  }
  // Enlarged 8 times, an image pixel stands for 1 / 8 = 0.125 of a cell.
  fitted.columnStep = double(cs) / kx;
  fitted.rowStep = double(rs) / ky;
  return fitted;
}

cairo_surface_t* imageSurface(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kImageSideMax || image.height > kImageSideMax) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  // cairo reports failure through an error surface rather than null, and that surface is destroyed
  // too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    // The stride is in bytes and may exceed 4 x width, so the row is located before the cast.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                           static_cast<std::size_t>(x)];
      const std::uint32_t a = p >> 24;
      // Rounded to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (premultiply((p >> 16) & 255) << 16) | (premultiply((p >> 8) & 255) << 8) |
               premultiply(p & 255);
    }
  }
  // Pixels written directly must be announced, or cairo may go on using what it had cached.
  cairo_surface_mark_dirty(surface);
  return surface;
}

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string pngBytes(const RgbaImage& image) {
  std::string bytes;
  cairo_surface_t* surface = imageSurface(image);
  if (surface == nullptr) return bytes;
  // A failed write may leave part of a PNG behind, which is dropped.
  if (cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  cairo_surface_destroy(surface);
  return bytes;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    // One byte left over gives two digits and "==", two bytes give three digits and "=": "Ma"
    // becomes "TWE=". The missing bits are 0.
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace zant
