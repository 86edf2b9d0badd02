#include "vector/cairo_images.h"

#include <algorithm>
#include <cstring>

namespace zant {

FittedImage fittedImage(const RgbaImage& image) {
  FittedImage fitted;
  fitted.columnStep = (image.width + kImageSideMax - 1) / kImageSideMax;
  fitted.rowStep = (image.height + kImageSideMax - 1) / kImageSideMax;
  if (fitted.columnStep <= 1 && fitted.rowStep <= 1) {
    fitted.columnStep = 1;
    fitted.rowStep = 1;
    fitted.image = image;
    return fitted;
  }
  fitted.columnStep = std::max(fitted.columnStep, 1);
  fitted.rowStep = std::max(fitted.rowStep, 1);
  RgbaImage& out = fitted.image;
  out.width = (image.width + fitted.columnStep - 1) / fitted.columnStep;
  out.height = (image.height + fitted.rowStep - 1) / fitted.rowStep;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          image.pixels[static_cast<std::size_t>(y) * fitted.rowStep * image.width +
                       static_cast<std::size_t>(x) * fitted.columnStep];
    }
  }
  return fitted;
}

cairo_surface_t* imageSurface(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kImageSideMax || image.height > kImageSideMax) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      const std::uint32_t a = p >> 24;
      const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (premultiply((p >> 16) & 255) << 16) | (premultiply((p >> 8) & 255) << 8) |
               premultiply(p & 255);
    }
  }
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
