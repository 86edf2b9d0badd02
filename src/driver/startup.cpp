#include "driver/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driver/config.h"
#include "driver/file_loop.h"
#include "driver/options.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/viewer_console.h"
#include "text/character_sets.h"
#include "text/font_images.h"

namespace zant {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The run's memory, set up in order; a failure releases what was set up
// before it and names the message.
const char* setUpMemory(Viewer& v) {
  v.streamBuffer = v.memory.allocate<std::uint8_t>(kStreamBufferSize);
  if (!v.streamBuffer) return "\n Out of memory, aborting";
  v.pointBuffer = v.memory.allocate<std::int16_t>(kPointBufferValues);
  if (!v.pointBuffer) {
    v.streamBuffer.reset();
    return "\n Out of memory, aborting";
  }
  struct Registration {
    FontImage image;
    std::int16_t height;
  };
  const Registration fonts[] = {
      {tripFontImage(), 30},
      {tscrFontImage(), 30},
      {simpFontImage(), 28},
  };
  for (const Registration& font : fonts) {
    if (registerStrokedFont(v.strokedFonts, v.memory, font.image, font.height) != 0) {
      releaseStrokedFonts(v.strokedFonts);
      v.pointBuffer.reset();
      v.streamBuffer.reset();
      return "\n Error registering fonts, aborting ";
    }
  }
  // The code point glyphs are the program's own data: an image the reader
  // refuses leaves its font without them, drawing placeholder boxes.
  const FontImage extensions[] = {tripExtensionImage(), tscrExtensionImage(),
                                  simpExtensionImage()};
  for (int slot = 0; slot < kStrokedFontSlots; ++slot) {
    registerExtensionFont(v.strokedFonts, slot, extensions[slot]);
  }
  // The row table and the pool are sized for the screen the device draws.
  const int rows = std::max(v.interpreter.surface.metrics().rows, kFillRowHeads);
  if (allocateFillPool(v.fillPool, v.memory, fillPoolNodesFor(kFillPoolNodes, rows), rows) == 0) {
    releaseStrokedFonts(v.strokedFonts);
    v.pointBuffer.reset();
    v.streamBuffer.reset();
    return "\n Not enough memory for polygon, aborting";
  }
  // The cell buffer comes last and is not needed to run: without it cell
  // arrays are passed over.
  v.cellBuffer = v.memory.allocateUncleared<CellColour>(kCellBufferCells);
  Interpreter& in = v.interpreter;
  in.stream = &v.stream;
  in.pointBuffer = std::span<std::int16_t>(v.pointBuffer.get(), kPointBufferValues);
  v.device.attachFillPool(&v.fillPool);
  in.fonts = &v.strokedFonts;
  in.outlineFonts = outlineFontsBuilt() ? &v.outlineFonts : nullptr;
  in.cellBuffer = v.cellBuffer ? std::span<CellColour>(v.cellBuffer.get(), kCellBufferCells)
                               : std::span<CellColour>();
  return nullptr;
}

void releaseMemory(Viewer& v) {
  Interpreter& in = v.interpreter;
  in.pointBuffer = {};
  v.device.attachFillPool(nullptr);
  in.fonts = nullptr;
  in.outlineFonts = nullptr;
  in.cellBuffer = {};
  v.cellBuffer.reset();
  releaseFillPool(v.fillPool);
  v.pointBuffer.reset();
  releaseStrokedFonts(v.strokedFonts);
  v.streamBuffer.reset();
}

// Steps 1 to 3 of start-up: the configuration file, the cleared screen and
// the configuration's messages; false when the run ends there.
bool configure(Viewer& v, const HostEnvironment& host) {
  int configuration = readConfiguration(v.settings, host);
  v.console.clrscr();
  if (configuration > 0) {
    char message[64];
    std::snprintf(message, sizeof message, "\n Syntax error in ZANT.CFG, line number %d",
                  configuration);
    v.console.printError(message);
    return false;
  }
  if (configuration < 0) {
    v.console.printError("\n Not enough memory for Font Table");
    return false;
  }
  return true;
}

// How the console reads bytes 128-255 of metafile strings: the character set
// the options chose.
void chooseConsoleCharacters(Viewer& v) {
  HighCharacters characters;
  if (v.settings.charSet == 1) characters.ibmCodes = kGemTable;
  if (v.settings.charSet == 2) characters.latin1 = true;
  v.console.setHighCharacters(characters);
}

}  // namespace

HostEnvironment currentHostEnvironment(const char* argv0) {
  HostEnvironment host;
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
    host.programPath = path;
  } else if (argv0 != nullptr) {
    host.programPath = argv0;
  }
  host.configHome = environmentValue("XDG_CONFIG_HOME");
  host.home = environmentValue("HOME");
  host.systemConfig = "/etc/zant/";
  return host;
}

int runViewer(Viewer& v, const HostEnvironment& host, const std::vector<std::string>& args) {
  if (!configure(v, host)) return 0;
  std::size_t first = applyOptions(v.settings, args);
  for (std::size_t i = 0; i < first; ++i) {
    const std::string warning = optionWarning(args[i]);
    if (!warning.empty()) v.console.printError("zant: warning: " + warning + "\n");
  }
  chooseConsoleCharacters(v);
  if (first >= args.size()) {
    v.console.print(usageText());
    return 0;
  }
  // The file names: the first argument after the options, and any further
  // ones a shell's expansion of a pattern gave; options among them have no
  // effect.
  std::vector<std::string> names;
  for (std::size_t i = first; i < args.size(); ++i) {
    if (i == first || args[i].empty() || args[i][0] != '-') names.push_back(args[i]);
  }
  if (const char* failure = setUpMemory(v)) {
    v.console.printError(failure);
    return 1;
  }
  int status = viewFiles(v, names);
  releaseMemory(v);
  return status;
}

namespace {

// Start-up for one file named as it stands: the configuration, the options
// one by one, the forced background, the run's memory. False when it
// failed (said).
bool startUpForFile(Viewer& v, const HostEnvironment& host, const std::vector<std::string>& options,
                    int forcedBackground, std::int32_t backgroundRgb) {
  if (!configure(v, host)) return false;
  for (const std::string& option : options) {
    const std::vector<std::string> one{option};
    applyOptions(v.settings, one);
  }
  if (forcedBackground >= 0) {
    v.settings.background = static_cast<std::int16_t>((forcedBackground & kBackgroundWhite) | kBackgroundForced);
    v.settings.forcedBackgroundRgb = backgroundRgb;
  }
  chooseConsoleCharacters(v);
  if (const char* failure = setUpMemory(v)) {
    v.console.printError(failure);
    return false;
  }
  return true;
}

}  // namespace

FileRun runViewerOnFile(Viewer& v, const HostEnvironment& host,
                        const std::vector<std::string>& options, const std::string& path,
                        int forcedBackground, std::int32_t backgroundRgb) {
  if (!startUpForFile(v, host, options, forcedBackground, backgroundRgb)) return FileRun::kStartFailed;
  const int status = viewExactFile(v, path);
  releaseMemory(v);
  return status == 0 ? FileRun::kShown : FileRun::kStartFailed;
}

PictureFile openPictureFile(Viewer& v, const HostEnvironment& host,
                            const std::vector<std::string>& options, const std::string& path,
                            int forcedBackground, std::int32_t backgroundRgb) {
  if (!startUpForFile(v, host, options, forcedBackground, backgroundRgb)) return PictureFile::kStartFailed;
  switch (openExactFile(v, path)) {
    case ExactFileOpen::kOpen:
      return PictureFile::kOpen;
    case ExactFileOpen::kNotShown:
      releaseMemory(v);
      return PictureFile::kNotShown;
    case ExactFileOpen::kNoGraphics:
      break;
  }
  releaseMemory(v);
  return PictureFile::kStartFailed;
}

void closePictureFile(Viewer& v) {
  closeExactFile(v);
  releaseMemory(v);
}

int runZant(ViewerConsole& device, Console& console, const HostEnvironment& host,
            const std::vector<std::string>& args) {
  Viewer viewer(device, console);
  viewer.interpreter.structures.hiddenLayers = host.hiddenLayers;
  int status = runViewer(viewer, host, args);
  console.flush();
  return status;
}

}  // namespace zant
