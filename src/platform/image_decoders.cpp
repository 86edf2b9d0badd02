#include "platform/image_decoders.h"

#include <dlfcn.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace zant {

bool openRuntimeLibrary(const char* soname, std::span<const char* const> names, void** functions) {
  std::fill(functions, functions + names.size(), nullptr);
  // Kept open for the rest of the run: the functions stay callable.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    functions[i] = dlsym(library, names[i]);
    if (functions[i] == nullptr) {
      std::fill(functions, functions + names.size(), nullptr);
      dlclose(library);
      return false;
    }
  }
  return true;
}

namespace {

// A function looked up by its name, as the type it has in the header.
template <typename Function>
void take(Function& function, void* found) {
  function = reinterpret_cast<Function>(found);
}

// libtiff's functions the fax decoder calls; `open` false when the library
// or one of them is missing, and its tiles then decode nothing.
struct TiffFunctions {
  bool open = false;
  decltype(&TIFFOpenOptionsAlloc) openOptionsAlloc = nullptr;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) setErrorHandler = nullptr;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) setWarningHandler = nullptr;
  decltype(&TIFFOpenOptionsFree) openOptionsFree = nullptr;
  decltype(&TIFFClientOpenExt) clientOpen = nullptr;
  decltype(&TIFFScanlineSize) scanlineSize = nullptr;
  decltype(&TIFFReadScanline) readScanline = nullptr;
  decltype(&TIFFClose) close = nullptr;
};

// libjpeg's functions the JPEG decoder calls.
struct JpegFunctions {
  bool open = false;
  decltype(&jpeg_std_error) stdError = nullptr;
  decltype(&jpeg_CreateDecompress) createDecompress = nullptr;
  decltype(&jpeg_destroy_decompress) destroyDecompress = nullptr;
  decltype(&jpeg_mem_src) memorySource = nullptr;
  decltype(&jpeg_read_header) readHeader = nullptr;
  decltype(&jpeg_has_multiple_scans) hasMultipleScans = nullptr;
  decltype(&jpeg_start_decompress) startDecompress = nullptr;
  decltype(&jpeg_read_scanlines) readScanlines = nullptr;
};

TiffFunctions openTiff() {
  static constexpr const char* kNames[] = {
      "TIFFOpenOptionsAlloc", "TIFFOpenOptionsSetErrorHandlerExtR", "TIFFOpenOptionsSetWarningHandlerExtR",
      "TIFFOpenOptionsFree",  "TIFFClientOpenExt",                  "TIFFScanlineSize",
      "TIFFReadScanline",     "TIFFClose"};
  void* found[std::size(kNames)] = {};
  TiffFunctions f;
  if (!openRuntimeLibrary(ZANT_TIFF_SONAME, kNames, found)) return f;
  take(f.openOptionsAlloc, found[0]);
  take(f.setErrorHandler, found[1]);
  take(f.setWarningHandler, found[2]);
  take(f.openOptionsFree, found[3]);
  take(f.clientOpen, found[4]);
  take(f.scanlineSize, found[5]);
  take(f.readScanline, found[6]);
  take(f.close, found[7]);
  f.open = true;
  return f;
}

JpegFunctions openJpeg() {
  static constexpr const char* kNames[] = {
      "jpeg_std_error",   "jpeg_CreateDecompress",   "jpeg_destroy_decompress", "jpeg_mem_src",
      "jpeg_read_header", "jpeg_has_multiple_scans", "jpeg_start_decompress",   "jpeg_read_scanlines"};
  void* found[std::size(kNames)] = {};
  JpegFunctions f;
  if (!openRuntimeLibrary(ZANT_JPEG_SONAME, kNames, found)) return f;
  take(f.stdError, found[0]);
  take(f.createDecompress, found[1]);
  take(f.destroyDecompress, found[2]);
  take(f.memorySource, found[3]);
  take(f.readHeader, found[4]);
  take(f.hasMultipleScans, found[5]);
  take(f.startDecompress, found[6]);
  take(f.readScanlines, found[7]);
  f.open = true;
  return f;
}

// Opened once, by the first tile that needs them, and only read from then
// on: the libraries are the process's, as is what the loader keeps of them.
const TiffFunctions& tiffFunctions() {
  static const TiffFunctions functions = openTiff();
  return functions;
}

const JpegFunctions& jpegFunctions() {
  static const JpegFunctions functions = openJpeg();
  return functions;
}

// True when decoding `rows` rows of a columns-wide image stays within the
// bounds.
bool withinBounds(const ImageBounds& bounds, std::int64_t columns, std::int64_t rows) {
  return columns > 0 && rows > 0 && columns <= bounds.columns && rows <= bounds.rows &&
         columns * rows <= bounds.pixels;
}

// --- CCITT through libtiff ---------------------------------------------------
//
// The fax data becomes the one strip of a small TIFF file held in memory:
// an 8-byte header, one directory describing a bitonal image of the tile's
// size, then the data. libtiff reads it through client procedures that
// serve the buffer and maps it, so the strip is decoded in place.

struct MemoryFile {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};

tmsize_t memoryRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count <= 0 || file->position >= file->size) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), file->size - file->position);
  std::memcpy(buffer, file->bytes + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t memoryWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::size_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->size;
  const std::size_t target = base + static_cast<std::size_t>(offset);
  if (target < base || target > file->size) return static_cast<toff_t>(-1);
  file->position = target;
  return target;
}

int memoryClose(thandle_t) { return 0; }

toff_t memorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

int memoryMap(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<MemoryFile*>(handle);
  // Opened read-only: libtiff reads through the mapping and never writes.
  *base = const_cast<std::uint8_t*>(file->bytes);
  *size = file->size;
  return 1;
}

void memoryUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages are not printed; any of them while a row is decoded
// (a premature end, a bad code) marks the data as damaged from that row on.
int quietTiff(TIFF*, void* damaged, const char*, const char*, va_list) {
  *static_cast<bool*>(damaged) = true;
  return 1;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A little-endian TIFF file around the fax data.
std::vector<std::uint8_t> faxFile(std::span<const std::uint8_t> data, FaxCoding coding,
                                  int columns, int rows) {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;  // 3 SHORT, 4 LONG
    std::uint32_t value;
  };
  constexpr std::uint16_t kShort = 3;
  constexpr std::uint16_t kLong = 4;
  constexpr int kEntries = 11;
  const std::uint32_t dataOffset = 8 + 2 + kEntries * 12 + 4;
  const bool t6 = coding == FaxCoding::kT6;
  const Entry entries[kEntries] = {
      {256, kLong, static_cast<std::uint32_t>(columns)},   // ImageWidth
      {257, kLong, static_cast<std::uint32_t>(rows)},      // ImageLength
      {258, kShort, 1},                                    // BitsPerSample
      {259, kShort, t6 ? 4u : 3u},                         // Compression: CCITT T.6 or T.4
      {262, kShort, 0},                                    // Photometric: 0 is white
      {266, kShort, 1},                                    // FillOrder: most significant bit first
      {273, kLong, dataOffset},                            // StripOffsets
      {277, kShort, 1},                                    // SamplesPerPixel
      {278, kLong, static_cast<std::uint32_t>(rows)},      // RowsPerStrip
      {279, kLong, static_cast<std::uint32_t>(data.size())},  // StripByteCounts
      // T4Options (bit 0: two-dimensional coding) or T6Options.
      {static_cast<std::uint16_t>(t6 ? 293 : 292), kLong,
       coding == FaxCoding::kT4TwoDimensional ? 1u : 0u},
  };
  std::vector<std::uint8_t> file;
  file.reserve(dataOffset + data.size());
  file.push_back('I');
  file.push_back('I');
  put16(file, 42);
  put32(file, 8);
  put16(file, kEntries);
  for (const Entry& e : entries) {
    put16(file, e.tag);
    put16(file, e.type);
    put32(file, 1);
    if (e.type == kShort) {
      put16(file, e.value);
      put16(file, 0);
    } else {
      put32(file, e.value);
    }
  }
  put32(file, 0);  // no further directory
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// --- JPEG through libjpeg ----------------------------------------------------

struct JpegState {
  const JpegFunctions* jpeg = nullptr;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  bool warned = false;  // the data was damaged or ran out: what follows is not drawn
  PixelRowSink* sink = nullptr;
  std::span<const std::uint8_t> data;
  int rowsWanted = 0;
  ImageBounds bounds;
  std::size_t memoryLimit = 0;
  std::vector<std::uint8_t>* samples = nullptr;
  std::vector<std::uint8_t>* rgba = nullptr;
  int rowsDone = 0;
};

void jpegFailed(j_common_ptr info) {
  std::longjmp(static_cast<JpegState*>(info->client_data)->failed, 1);
}

void jpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  static_cast<JpegState*>(info->client_data)->warned = true;
}

// The decoding itself, apart from the objects it uses, so that a long jump
// back to it leaves nothing of its own behind.
void runJpeg(JpegState* s) {
  if (setjmp(s->failed) != 0) return;
  const JpegFunctions& jpeg = *s->jpeg;
  jpeg.memorySource(&s->info, s->data.data(), static_cast<unsigned long>(s->data.size()));
  if (jpeg.readHeader(&s->info, TRUE) != JPEG_HEADER_OK) return;
  s->info.mem->max_memory_to_use = static_cast<long>(s->memoryLimit);
  const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
  s->info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  const int width = static_cast<int>(s->info.image_width);  // at most 65535
  const int height = static_cast<int>(s->info.image_height);
  const int rows = std::min(height, s->rowsWanted);
  // An image of several scans (progressive ones) is decoded whole before
  // its first row comes: all its rows count.
  const int rowsDecoded = jpeg.hasMultipleScans(&s->info) ? height : rows;
  if (!withinBounds(s->bounds, width, rowsDecoded) || !s->sink->imageSize(width, height)) return;
  jpeg.startDecompress(&s->info);
  const int components = s->info.output_components;
  if (components != 3 && components != 4) return;
  // Only damage met from here on counts (a header may carry stray bytes).
  s->warned = false;
  s->samples->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
  s->rgba->resize(static_cast<std::size_t>(width) * 4);
  // Adobe's CMYK files store the inks inverted.
  const bool inverted = s->info.saw_Adobe_marker != 0;
  while (s->info.output_scanline < static_cast<JDIMENSION>(rows)) {
    JSAMPROW row = s->samples->data();
    const int y = static_cast<int>(s->info.output_scanline);
    if (jpeg.readScanlines(&s->info, &row, 1) != 1 || s->warned) return;
    std::uint8_t* out = s->rgba->data();
    const std::uint8_t* in = s->samples->data();
    for (int x = 0; x < width; ++x, in += components, out += 4) {
      if (!cmyk) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      } else {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
          const int ink = inverted ? in[c] : 255 - in[c];
          out[c] = static_cast<std::uint8_t>(ink * k / 255);
        }
      }
      out[3] = 255;
    }
    s->sink->pixels(y, 0, 1, *s->rgba);
    ++s->rowsDone;
  }
}

// --- PNG through libpng ------------------------------------------------------
//
// The progressive reader: it is given all the data there is and hands over
// each row as soon as the data holds it, so a cut stream yields exactly the
// rows before the cut.

struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PixelRowSink* sink = nullptr;
  std::span<const std::uint8_t> data;
  int rowsWanted = 0;  // of the image's rows, once its header is read
  ImageBounds bounds;
  png_uint_32 width = 0;
  bool interlaced = false;
  int rowsDone = 0;
};

void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

constexpr std::size_t kPngChunkMax = std::size_t{8} << 20;

void pngInfo(png_structp png, png_infop info) {
  auto* s = static_cast<PngState*>(png_get_progressive_ptr(png));
  s->width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  s->rowsWanted = static_cast<int>(std::min<png_uint_32>(height, static_cast<png_uint_32>(s->rowsWanted)));
  // The passes of an interlaced image before its last each run the
  // image's whole height: all its rows count.
  s->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  const std::int64_t rowsDecoded = s->interlaced ? std::int64_t{height} : s->rowsWanted;
  if (!withinBounds(s->bounds, s->width, rowsDecoded) ||
      !s->sink->imageSize(static_cast<int>(s->width), static_cast<int>(height))) {
    png_error(png, "refused");
  }
  // Every form to 8-bit red, green, blue and alpha. Without libpng's
  // interlace handling each pass of an interlaced image comes as a small
  // image of its own, which the row callback places: no whole image is
  // kept.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(s->width) * 4) png_error(png, "row size");
}

// True when, after row y of a pass, no later row of the pass nor row of a
// later pass is wanted. Without interlacing the rows come in one pass.
bool pngWantedRowsDone(const PngState& s, int pass, png_uint_32 y) {
  const auto wanted = static_cast<png_uint_32>(s.rowsWanted);
  if (!s.interlaced) return y + 1 >= wanted;
  if (y + (png_uint_32{1} << PNG_PASS_ROW_SHIFT(pass)) < wanted) return false;
  for (int later = pass + 1; later < 7; ++later) {
    if (PNG_PASS_START_ROW(later) < wanted && PNG_PASS_COLS(s.width, later) > 0) return false;
  }
  return true;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
  auto* s = static_cast<PngState*>(png_get_progressive_ptr(png));
  if (row == nullptr) return;
  png_uint_32 y = rowNumber;
  if (!s->interlaced) {
    s->sink->pixels(static_cast<int>(y), 0, 1,
                    std::span<const std::uint8_t>(row, static_cast<std::size_t>(s->width) * 4));
    ++s->rowsDone;
  } else {
    y = PNG_ROW_FROM_PASS_ROW(rowNumber, pass);
    if (y < static_cast<png_uint_32>(s->rowsWanted)) {
      const png_uint_32 columns = PNG_PASS_COLS(s->width, pass);
      s->sink->pixels(static_cast<int>(y), static_cast<int>(PNG_COL_FROM_PASS_COL(0, pass)),
                      1 << PNG_PASS_COL_SHIFT(pass),
                      std::span<const std::uint8_t>(row, static_cast<std::size_t>(columns) * 4));
      ++s->rowsDone;
    }
  }
  // The rest of the stream is not decoded.
  if (pngWantedRowsDone(*s, pass, y)) png_longjmp(png, 1);
}

void runPng(PngState* s) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return;
  png_set_user_limits(s->png, static_cast<png_uint_32>(s->bounds.columns), 0x7FFFFFFFu);
  png_set_chunk_malloc_max(s->png, kPngChunkMax);
  // The image data's checksum comes after its last row: it would only tell
  // a damage whose rows are drawn already. Not summing saves an eighth of
  // the decoding.
  png_set_option(s->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_progressive_read_fn(s->png, s, pngInfo, pngRow, nullptr);
  png_process_data(s->png, s->info, const_cast<png_bytep>(s->data.data()), s->data.size());
}

}  // namespace

int decodeFax(std::span<const std::uint8_t> data, FaxCoding coding, int columns, int rows,
              BitRowSink& sink, const ImageBounds& bounds) {
  if (!withinBounds(bounds, columns, rows) || data.empty() || data.size() > 0xFFFF0000u) return 0;
  const TiffFunctions& tiffLib = tiffFunctions();
  if (!tiffLib.open) return 0;
  const std::vector<std::uint8_t> file = faxFile(data, coding, columns, rows);
  MemoryFile memory{file.data(), file.size(), 0};
  TIFFOpenOptions* options = tiffLib.openOptionsAlloc();
  if (options == nullptr) return 0;
  bool damaged = false;
  tiffLib.setErrorHandler(options, quietTiff, &damaged);
  tiffLib.setWarningHandler(options, quietTiff, &damaged);
  TIFF* tiff = tiffLib.clientOpen("tile", "r", &memory, memoryRead, memoryWrite, memorySeek, memoryClose,
                                  memorySize, memoryMap, memoryUnmap, options);
  tiffLib.openOptionsFree(options);
  if (tiff == nullptr) return 0;
  int delivered = 0;
  const tmsize_t lineBytes = tiffLib.scanlineSize(tiff);
  if (lineBytes == (columns + 7) / 8) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    damaged = false;
    for (int y = 0; y < rows; ++y) {
      if (tiffLib.readScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) < 0 || damaged) break;
      sink.bitRow(y, line);
      ++delivered;
    }
  }
  tiffLib.close(tiff);
  return delivered;
}

int decodeJpeg(std::span<const std::uint8_t> data, int rows, std::size_t memoryLimit, PixelRowSink& sink,
               const ImageBounds& bounds) {
  if (data.empty() || rows <= 0) return 0;
  const JpegFunctions& library = jpegFunctions();
  if (!library.open) return 0;
  std::vector<std::uint8_t> samples;
  std::vector<std::uint8_t> rgba;
  JpegState state;
  state.sink = &sink;
  state.data = data;
  state.rowsWanted = rows;
  state.bounds = bounds;
  state.memoryLimit = memoryLimit;
  state.samples = &samples;
  state.rgba = &rgba;
  state.jpeg = &library;
  state.info.err = library.stdError(&state.errors);
  state.info.client_data = &state;
  state.errors.error_exit = jpegFailed;
  state.errors.emit_message = jpegMessage;
  library.createDecompress(&state.info, JPEG_LIB_VERSION, sizeof state.info);
  runJpeg(&state);
  library.destroyDecompress(&state.info);
  return state.rowsDone;
}

int decodePng(std::span<const std::uint8_t> data, int rows, PixelRowSink& sink, const ImageBounds& bounds) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0 || rows <= 0) return 0;
  PngState state;
  state.sink = &sink;
  state.data = data;
  state.rowsWanted = rows;
  state.bounds = bounds;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  if (state.png == nullptr) return 0;
  state.info = png_create_info_struct(state.png);
  if (state.info != nullptr) runPng(&state);
  png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
  return state.rowsDone;
}

}  // namespace zant
