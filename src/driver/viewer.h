// The viewer's state for one run: every record, one instance each, owned
// here and handed to the free functions that act on it. Nothing lives in
// globals, so a test can build a fresh viewer and many can run in one
// process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cgm/clear_text.h"
#include "cgm/interpreter.h"
#include "settings/viewer_settings.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "raster/fill_pool.h"
#include "text/stroked_font.h"

namespace zant {

class Console;
class ViewerConsole;

inline constexpr std::size_t kStreamBufferSize = 20000;
inline constexpr int kFillPoolNodes = 16000;
// Cells of a cell array kept at once; larger arrays keep every k-th column
// and row.
inline constexpr std::size_t kCellBufferCells = std::size_t{1} << 20;

// The flags the keys between files set.
struct RunFlags {
  std::int16_t wildcardMode = 0;
  std::int16_t quitRequested = 0;
  std::int16_t showRequested = 0;
};

// One file to show: where it is and how messages name it.
struct FileMatch {
  std::string path;          // the name as it is on disk
  std::string shownName;     // the name as the directory holds it
  std::string shownExtension;  // its extension with the dot
};

// The file loop's place in the run.
struct FileLoopState {
  std::vector<FileMatch> matches;
  // Names of several that named no file, as given (".CGM" added when tried).
  std::vector<std::string> notFound;
  // 1 once a named file was not found, could not be opened or was not a
  // CGM file: the run's exit status.
  int failed = 0;
  std::size_t current = 0;
  int promptX = 0;
  int promptY = 0;
};

struct Viewer {
  Viewer(ViewerConsole& d, Console& c) : device(d), console(c), interpreter(d, settings) {}

  ViewerConsole& device;
  Console& console;
  MemorySource memory;

  ViewerSettings settings;
  RunFlags run;
  FileLoopState files;

  // The memory that lives for the whole run.
  std::unique_ptr<std::uint8_t[]> streamBuffer;
  std::unique_ptr<std::int16_t[]> pointBuffer;  // kPointBufferValues values
  StrokedFontTable strokedFonts;
  // The outline fonts of a modern screen's text: nothing is opened until a
  // text needs them.
  OutlineFonts outlineFonts;
  FillNodePool fillPool;
  std::unique_ptr<CellColour[]> cellBuffer;  // kCellBufferCells cell colours

  FileStream stream;
  ClearTextSource clearText;  // makes the element stream of a clear-text file
  // Interprets the metafiles; reads the settings above and the run's memory.
  Interpreter interpreter;
};

}  // namespace zant
