#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zant {
namespace {

struct PngJob {
  std::FILE* file;
  const std::uint8_t* rgb;
  int width;
  int height;
  int scale;
  std::uint8_t* row;  // width x scale x 3 bytes
};

void failWrite(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Kept free of objects with destructors: libpng reports errors by longjmp.
int encode(const PngJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWrite, ignoreWarning);
  if (png == nullptr) return kPngWriteFailed;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return kPngWriteFailed;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return kPngWriteFailed;
  }
  const auto outWidth = static_cast<png_uint_32>(job.width * job.scale);
  const auto outHeight = static_cast<png_uint_32>(job.height * job.scale);
  png_init_io(png, job.file);
  png_set_IHDR(png, info, outWidth, outHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto inStride = static_cast<std::size_t>(job.width) * 3;
  for (int y = 0; y < job.height; ++y) {
    const std::uint8_t* source = job.rgb + static_cast<std::size_t>(y) * inStride;
    std::uint8_t* dest = job.row;
    for (int x = 0; x < job.width; ++x) {
      for (int copy = 0; copy < job.scale; ++copy) {
        std::memcpy(dest, source + 3 * x, 3);
        dest += 3;
      }
    }
    for (int copy = 0; copy < job.scale; ++copy) png_write_row(png, job.row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return kPngOk;
}

}  // namespace

int writePng(const std::string& path, const std::uint8_t* rgb, int width, int height, int scale) {
  if (rgb == nullptr || width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
      scale < 1 || scale > kPngMaxScale) {
    return kPngBadImage;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return kPngCannotOpen;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(scale) * 3);
  const PngJob job{file, rgb, width, height, scale, row.data()};
  int result = encode(job);
  if (std::fclose(file) != 0 && result == kPngOk) result = kPngWriteFailed;
  if (result != kPngOk) {
    // Remove what was left half-written, but never a device or the like.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) std::filesystem::remove(path, error);
  }
  return result;
}

}  // namespace zant
