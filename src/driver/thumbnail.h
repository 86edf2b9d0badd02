// zant-thumbnail: the first picture of a metafile as a small PNG, for the
// file managers' thumbnailers (/usr/share/thumbnailers/zant.thumbnailer).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zant {

struct HostEnvironment;

// The largest SIZE zant-thumbnail takes.
inline constexpr int kMaxThumbnailSize = 2048;

// An RGB picture (3 bytes a pixel, rows top first) scaled to fit a square
// of size x size with its shape kept: each pixel of the result is the mean
// of the source pixels it covers (one source pixel when it grows).
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};
RgbPicture scaleToFit(const RgbPicture& source, int size);
// The thumbnail's size for SIZE: SIZE wide, 3/4 of it high (at least 1).
void thumbnailShape(int size, int* width, int* height);

// zant-thumbnail's command line after the program name: -s SIZE INPUT
// OUTPUT. Writes the thumbnail and returns 0; 1 when the file gave no
// picture or the PNG could not be written, 2 for a wrong command line; the
// messages go to err. --help and --version print to out and return 0.
int runThumbnail(const std::vector<std::string>& args, const HostEnvironment& host, std::FILE* out,
                 std::FILE* err);

}  // namespace zant
