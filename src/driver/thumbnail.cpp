#include "driver/thumbnail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cgm/dispatcher.h"
#include "driver/options.h"
#include "driver/screen_options.h"
#include "driver/startup.h"
#include "driver/whole_number.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "platform/png_writer.h"

namespace zant {
namespace {

// The picture on the screen, as the monitor shows it.
RgbPicture screenPicture(HeadlessDevice& screen) {
  RgbPicture picture;
  const TrueColourRaster* modern = screen.modernScreen();
  picture.width = modern != nullptr ? modern->screen().width : screen.width();
  picture.height = modern != nullptr ? modern->screen().height : screen.height();
  picture.rgb = screen.renderRgb();
  return picture;
}

// The shared options a thumbnail takes (--colour, --smooth, --background),
// always opaque.
constexpr ScreenOptionRules kThumbnailRules{false, false};

constexpr const char* kUsage =
    "usage: zant-thumbnail [--colour true|16] [--smooth] [--background COLOUR]\n"
    "                      -s SIZE INPUT OUTPUT\n";

constexpr const char* kHelp =
    "\n"
    "Writes the first picture of the CGM file INPUT as a PNG thumbnail OUTPUT of\n"
    "SIZE x 3/4 SIZE pixels (SIZE 1 to 2048), for file managers.\n"
    "\n"
    "  -s SIZE          the thumbnail's width\n"
    "  --colour true    every colour as the file gives it (16: the 16 device colours)\n"
    "  --smooth         smooth (anti-aliased) edges\n"
    "  --background C   the picture's background, whatever the file says: #rrggbb,\n"
    "                   #rgb or a name (white, black, red, navy, grey, ...)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "With --colour true or --smooth the picture is drawn at the thumbnail's own size;\n"
    "otherwise the 640 x 480 screen is scaled down.\n"
    "\n"
    "Exit status: 0 when the thumbnail was written, 1 when the file gave no picture\n"
    "or the PNG could not be written, 2 for a mistake on the command line.\n";

}  // namespace

void thumbnailShape(int size, int* width, int* height) {
  // The screen as a monitor shows it is 4:3 whatever its pixels.
  *width = size;
  *height = std::max(1, size * 3 / 4);
}

RgbPicture scaleToFit(const RgbPicture& source, int size) {
  RgbPicture out;
  if (source.width < 1 || source.height < 1 || size < 1) return out;
  thumbnailShape(size, &out.width, &out.height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  for (int oy = 0; oy < out.height; ++oy) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(oy) * source.height / out.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(oy + 1) * source.height / out.height));
    for (int ox = 0; ox < out.width; ++ox) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(ox) * source.width / out.width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(ox + 1) * source.width / out.width));
      std::uint64_t sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = source.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) * 3;
        for (int x = x0; x < x1; ++x) {
          for (int c = 0; c < 3; ++c) sum[c] += row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)];
        }
      }
      const auto count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      std::uint8_t* to = out.rgb.data() + (static_cast<std::size_t>(oy) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(ox)) * 3;
      for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

int runThumbnail(const std::vector<std::string>& args, const HostEnvironment& host, std::FILE* out,
                 std::FILE* err) {
  int size = 0;
  std::vector<std::string> files;
  ScreenOptions screen;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") {
      std::fprintf(out, "%s%s", kUsage, kHelp);
      return 0;
    }
    if (arg == "--version") {
      std::fprintf(out, "zant-thumbnail (ZANT) %s\n", kZantVersion);
      return 0;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const ScreenOption shared = screenOptionNamed(arg);
    if (arg == "-s" && hasValue) {
      if (!parseWholeNumber(args[++i], kMaxThumbnailSize, 4, &size)) {
        std::fprintf(err, "zant-thumbnail: SIZE must be a whole number from 1 to %d\n%s",
                     kMaxThumbnailSize, kUsage);
        return 2;
      }
    } else if (shared == ScreenOption::kSmooth ||
               ((shared == ScreenOption::kColour || shared == ScreenOption::kBackground) && hasValue)) {
      const std::string value = shared == ScreenOption::kSmooth ? std::string() : args[++i];
      std::string error;
      if (!applyScreenOption(screen, arg, value, kThumbnailRules, &error)) {
        std::fprintf(err, "zant-thumbnail: %s\n%s", error.c_str(), kUsage);
        return 2;
      }
    } else {
      files.push_back(arg);
    }
  }
  ModernScreen modern = screen.modern;
  if (size == 0 || files.size() != 2) {
    std::fputs(kUsage, err);
    return 2;
  }
  const std::string& input = files[0];
  const std::string& output = files[1];
  HeadlessOptions options;
  if (modern.trueColour || modern.smooth) {
    // Drawn on a screen of the thumbnail's own size (4:3, as scaleToFit
    // makes it), so that it is sharp or smooth rather than a 640-wide
    // screen shrunk. Held whole: at 2048 wide and smooth the frame could
    // take some 200 MB at most.
    thumbnailShape(size, &modern.width, &modern.height);
    options.modern = modern;
    options.frameBudget = std::size_t{256} << 20;
  }
  HeadlessDevice device(options);
  StringConsole console;
  Viewer viewer(device, console);
  // The first picture, complete or as far as the file goes.
  RgbPicture first;
  if (openPictureFile(viewer, host, {}, input, screen.forcedBackground, screen.backgroundRgb) == PictureFile::kOpen) {
    if (drawPicture(viewer.interpreter, 1).outcome != PictureOutcome::kNone) first = screenPicture(device);
    closePictureFile(viewer);
  }
  if (first.rgb.empty()) {
    std::string why = console.errorText();
    while (!why.empty() && (why.front() == '\n' || why.front() == ' ')) why.erase(0, 1);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    std::fprintf(err, "zant-thumbnail: %s\n",
                 why.empty() ? (standardErrorName(input) + ": no picture in the file").c_str() : why.c_str());
    return 1;
  }
  const RgbPicture thumbnail = scaleToFit(first, size);
  if (writePng(output, thumbnail.rgb.data(), thumbnail.width, thumbnail.height, 1) != kPngOk) {
    std::fprintf(err, "zant-thumbnail: cannot write %s: %s\n", standardErrorName(output).c_str(),
                 errno != 0 ? std::strerror(errno) : "the PNG writer failed");
    return 1;
  }
  return 0;
}

}  // namespace zant
