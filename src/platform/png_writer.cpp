#include "platform/png_writer.h"

#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/memory.h"

namespace zant {
namespace {

struct PngJob {
  std::FILE* file;
  int width;
  int height;
  int scale;
  std::uint8_t* row;  // width x scale x 3 bytes
  // Indexed: palette entries and one index a pixel. Else RGB pixels.
  const png_color* palette;
  int paletteSize;
  const std::uint8_t* pixels;
  const std::uint8_t* remap;  // indexed: a 256-entry table applied to each pixel, or nullptr
  // Row by row: the rows' source (RGBA), and whether alpha is written.
  const PngRowFunction* rows = nullptr;
  bool alpha = false;
  int dpi = 0;  // the resolution the file says, pixels per inch (0: none)
};

// The file's physical resolution, in pixels per metre as PNG keeps it.
void setResolution(png_structp png, png_infop info, int dpi) {
  if (dpi <= 0) return;
  const auto perMetre = static_cast<png_uint_32>((static_cast<std::int64_t>(dpi) * 10000 + 127) / 254);
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
}

void failWrite(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The rows of a true-colour picture, from their source.
int encodeRows(const PngJob& job) {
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
  png_init_io(png, job.file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               8, job.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Drawings are mostly flat colour with smoothed edges: the Sub and Up
  // filters at a moderate level compress them nearly as well as the
  // default, much faster.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
  png_set_compression_level(png, 3);
  setResolution(png, info, job.dpi);
  png_write_info(png, info);
  std::uint8_t* row = job.row;
  for (int y = 0; y < job.height; ++y) {
    (*job.rows)(y, row);
    if (!job.alpha) {
      for (int x = 0; x < job.width; ++x) {
        row[3 * x] = row[4 * x];
        row[3 * x + 1] = row[4 * x + 1];
        row[3 * x + 2] = row[4 * x + 2];
      }
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return kPngOk;
}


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
  const bool indexed = job.palette != nullptr;
  const int depth = indexed && job.paletteSize <= 16 ? 4 : 8;
  png_init_io(png, job.file);
  png_set_IHDR(png, info, outWidth, outHeight, depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_set_PLTE(png, info, job.palette, job.paletteSize);
    // Flat colours: no prediction filter, and run-length matching, which
    // compresses such rows as well as the default and several times faster.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, 3);  // Z_RLE
    // Every index is below the palette's size already: libpng's search of
    // each row for one past it (when the palette has fewer entries than
    // the depth allows) would cost as much again as the compression.
    png_set_check_for_invalid_index(png, 0);
  }
  setResolution(png, info, job.dpi);
  png_write_info(png, info);
  const int bytesPerPixel = indexed ? 1 : 3;
  const auto inStride = static_cast<std::size_t>(job.width) * static_cast<std::size_t>(bytesPerPixel);
  const auto outStride = static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.scale) *
                         static_cast<std::size_t>(bytesPerPixel);
  std::uint8_t* expanded = job.row;                 // one output row, a byte a pixel
  std::uint8_t* packed = job.row + outStride;       // the same at 4 bits a pixel
  for (int y = 0; y < job.height; ++y) {
    const std::uint8_t* source = job.pixels + static_cast<std::size_t>(y) * inStride;
    const std::uint8_t* rowData = source;
    if (job.scale == 1 && depth == 4) {
      // The common case, a screen at its own size: remapped and packed in one go.
      const std::uint8_t* remap = job.remap;
      const int n = job.width;
      int x = 0;
      if (remap != nullptr) {
        for (; x + 1 < n; x += 2) {
          packed[x / 2] = static_cast<std::uint8_t>((remap[source[x]] << 4) | remap[source[x + 1]]);
        }
        if (x < n) packed[x / 2] = static_cast<std::uint8_t>(remap[source[x]] << 4);
      } else {
        for (; x + 1 < n; x += 2) packed[x / 2] = static_cast<std::uint8_t>((source[x] << 4) | source[x + 1]);
        if (x < n) packed[x / 2] = static_cast<std::uint8_t>(source[x] << 4);
      }
      png_write_row(png, packed);
      continue;
    }
    if (job.scale > 1 || job.remap != nullptr) {
      std::uint8_t* dest = expanded;
      for (int x = 0; x < job.width; ++x) {
        const std::uint8_t* pixel = source + bytesPerPixel * x;
        for (int copy = 0; copy < job.scale; ++copy) {
          if (job.remap != nullptr) {
            *dest = job.remap[*pixel];
          } else {
            std::memcpy(dest, pixel, static_cast<std::size_t>(bytesPerPixel));
          }
          dest += bytesPerPixel;
        }
      }
      rowData = expanded;
    }
    if (depth == 4) {
      // Two pixels a byte, the first in the high nibble.
      const std::size_t n = outStride;
      std::size_t o = 0;
      for (; o + 1 < n; o += 2) packed[o / 2] = static_cast<std::uint8_t>((rowData[o] << 4) | rowData[o + 1]);
      if (o < n) packed[o / 2] = static_cast<std::uint8_t>(rowData[o] << 4);
      rowData = packed;
    }
    for (int copy = 0; copy < job.scale; ++copy) png_write_row(png, rowData);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return kPngOk;
}

bool validImage(const void* pixels, int width, int height, int scale) {
  return pixels != nullptr && width > 0 && height > 0 && width <= 65536 && height <= 65536 &&
         scale >= 1 && scale <= kPngMaxScale;
}

// The mode a new file gets: what the process's umask leaves of rw-rw-rw-.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// While it lives, the signals that end a run from outside (Ctrl-C, kill,
// a closed terminal) wait: a run interrupted while a PNG is written ends
// once the temporary file is renamed into place or removed, never leaving
// it behind.
class DeferredEndSignals {
 public:
  DeferredEndSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    blocked_ = pthread_sigmask(SIG_BLOCK, &signals, &previous_) == 0;
  }
  ~DeferredEndSignals() {
    if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  DeferredEndSignals(const DeferredEndSignals&) = delete;
  DeferredEndSignals& operator=(const DeferredEndSignals&) = delete;

 private:
  sigset_t previous_{};
  bool blocked_ = false;
};

// Writes the picture to a new file beside `path` and renames it into place
// only when it is whole. Nothing already at `path` is opened: a symbolic
// link there is replaced, not followed, and anything but a regular file or a
// link (a FIFO, a device) is refused.
int writeJob(const std::string& path, PngJob job) {
  // A device, FIFO or directory at the path is left alone.
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISLNK(existing.st_mode)) {
    errno = EEXIST;
    return kPngCannotOpen;
  }
  const std::size_t slash = path.rfind('/');
  std::string temporary = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  temporary += ".zant-png-XXXXXX";
  const DeferredEndSignals deferred;
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return kPngCannotOpen;
  fchmod(descriptor, newFileMode());
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary.c_str());
    return kPngCannotOpen;
  }
  // Room for an expanded row of 3 bytes a pixel (4 from a row source), or
  // of 1 and its packed form.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(job.width) *
                                static_cast<std::size_t>(job.scale) * 4 + 1);
  job.file = file;
  job.row = row.data();
  int result = job.rows != nullptr ? encodeRows(job) : encode(job);
  if (std::fclose(file) != 0 && result == kPngOk) result = kPngWriteFailed;
  if (result == kPngOk && rename(temporary.c_str(), path.c_str()) != 0) result = kPngCannotOpen;
  if (result != kPngOk) unlink(temporary.c_str());
  return result;
}

// The palette of an RGB picture in order of first appearance, and each
// pixel's index into it; false when it has more than 256 colours. The
// colours met are found again through a small hash table.
bool buildPalette(const std::uint8_t* rgb, std::size_t pixels, std::vector<PngColour>& palette,
                  std::vector<std::uint8_t>& indices) {
  palette.clear();
  reserveOnHugePages(indices, pixels);
  indices.resize(pixels);
  constexpr std::size_t kSlots = 1024;  // a power of two, well above 256
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::uint32_t keys[kSlots];
  std::uint8_t values[kSlots];
  std::fill(std::begin(keys), std::end(keys), kEmpty);
  std::uint32_t lastColour = kEmpty;
  std::uint8_t lastIndex = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = rgb + 3 * i;
    const std::uint32_t colour = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    if (colour != lastColour) {
      std::size_t slot = (colour * 2654435761u) >> 22;
      while (keys[slot] != kEmpty && keys[slot] != colour) slot = (slot + 1) & (kSlots - 1);
      if (keys[slot] == kEmpty) {
        if (palette.size() == 256) return false;
        keys[slot] = colour;
        values[slot] = static_cast<std::uint8_t>(palette.size());
        palette.push_back(PngColour{p[0], p[1], p[2]});
      }
      lastColour = colour;
      lastIndex = values[slot];
    }
    indices[i] = lastIndex;
  }
  return true;
}

}  // namespace

int writeIndexedPng(const std::string& path, const std::uint8_t* indices, int width, int height,
                    const std::vector<PngColour>& palette, int scale, const std::uint8_t* remap,
                    int dpi) {
  if (!validImage(indices, width, height, scale) || palette.empty() || palette.size() > 256) {
    return kPngBadImage;
  }
  png_color colours[256];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
  }
  PngJob job{nullptr, width, height, scale, nullptr, colours, static_cast<int>(palette.size()), indices,
             remap};
  job.dpi = dpi;
  return writeJob(path, job);
}

int writePng(const std::string& path, const std::uint8_t* rgb, int width, int height, int scale) {
  if (!validImage(rgb, width, height, scale)) return kPngBadImage;
  std::vector<PngColour> palette;
  std::vector<std::uint8_t> indices;
  if (buildPalette(rgb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), palette,
                   indices)) {
    return writeIndexedPng(path, indices.data(), width, height, palette, scale);
  }
  PngJob job{nullptr, width, height, scale, nullptr, nullptr, 0, rgb, nullptr};
  return writeJob(path, job);
}

void rgbaToRgb(const std::uint8_t* rgba, int width, std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    rgb[3 * x] = rgba[4 * x];
    rgb[3 * x + 1] = rgba[4 * x + 1];
    rgb[3 * x + 2] = rgba[4 * x + 2];
  }
}

int writeOpaquePng(const std::string& path, const std::uint8_t* rgb, int width, int height, int dpi,
                   PngScratch* scratch) {
  if (!validImage(rgb, width, height, 1)) return kPngBadImage;
  // A picture of up to 256 colours (most drawings, sharp or smooth) is
  // written with a palette: a third of the bytes to compress, and far
  // faster.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<PngColour> palette;
  std::vector<std::uint8_t> ownIndices;
  std::vector<std::uint8_t>& indices = scratch != nullptr ? scratch->indices : ownIndices;
  if (buildPalette(rgb, pixels, palette, indices)) {
    return writeIndexedPng(path, indices.data(), width, height, palette, 1, nullptr, dpi);
  }
  if (scratch == nullptr) indices = {};
  const PngRowFunction fromBuffer = [rgb, width](int y, std::uint8_t* out) {
    const std::uint8_t* in = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      out[4 * x] = in[3 * x];
      out[4 * x + 1] = in[3 * x + 1];
      out[4 * x + 2] = in[3 * x + 2];
      out[4 * x + 3] = 255;
    }
  };
  PngJob job{nullptr, width, height, 1, nullptr, nullptr, 0, nullptr, nullptr};
  job.rows = &fromBuffer;
  job.alpha = false;
  job.dpi = dpi;
  return writeJob(path, job);
}

int writeRowsPng(const std::string& path, int width, int height, bool alpha,
                 const PngRowFunction& row, int dpi, PngScratch* scratch) {
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || !row) return kPngBadImage;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!alpha && pixels <= kPngPaletteTryPixels) {
    // The rows gathered first, to count the colours.
    std::vector<std::uint8_t> ownRgb;
    std::vector<std::uint8_t>& rgb = scratch != nullptr ? scratch->rgb : ownRgb;
    reserveOnHugePages(rgb, pixels * 3);
    rgb.resize(pixels * 3);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
      row(y, rgba.data());
      rgbaToRgb(rgba.data(), width, rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    }
    return writeOpaquePng(path, rgb.data(), width, height, dpi, scratch);
  }
  PngJob job{nullptr, width, height, 1, nullptr, nullptr, 0, nullptr, nullptr};
  job.rows = &row;
  job.alpha = alpha;
  job.dpi = dpi;
  return writeJob(path, job);
}

}  // namespace zant
