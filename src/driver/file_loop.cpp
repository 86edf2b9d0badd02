#include "driver/file_loop.h"

#include "cgm/clear_text.h"
#include "cgm/dispatcher.h"
#include "cgm/info_listing.h"
#include "cgm/point_lists.h"
#include "platform/console.h"
#include <filesystem>
#include <system_error>

#include "platform/viewer_console.h"
#include "platform/file_kind.h"
#include "surface/surface.h"
#include "platform/pc_keys.h"

namespace zant {
namespace {

bool isDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The message for a name that found no file: a directory is said to be one.
std::string notFoundText(const std::string& argument, const std::string& shown) {
  if (isDirectory(argument)) return shown + " is a directory, not a CGM file";
  return "Source File " + shown + " Not Found";
}

FileMatch makeMatch(const std::string& directory, const std::string& fileName) {
  PathParts parts = splitPath(fileName);
  return FileMatch{directory + fileName, parts.name, parts.extension};
}

// The matches of one argument: the files a pattern matches, or the file a
// name names (with ".CGM" added when it has no extension and does not exist
// as it is). shown receives the name and extension the messages use.
std::vector<FileMatch> expandArgument(DirectoryCache& cache, const std::string& argument,
                                      std::string* shown) {
  PathParts parts = splitPath(argument);
  std::string name = parts.name + parts.extension;
  std::vector<std::string> found = findFiles(cache, parts.directory, name);
  std::string extension = parts.extension;
  if (found.empty() && !parts.wildcards && isDirectory(argument)) {
    // A directory is no file to try with ".CGM" added.
    *shown = argument;
    return {};
  }
  if (found.empty() && !parts.wildcards && parts.extension.empty()) {
    extension = ".CGM";
    found = findFiles(cache, parts.directory, parts.name + extension);
  }
  *shown = parts.name + extension;
  std::vector<FileMatch> matches;
  if (!parts.wildcards) {
    // A plain name names one file.
    if (!found.empty()) matches.push_back(makeMatch(parts.directory, found.front()));
    return matches;
  }
  for (const std::string& fileName : found) matches.push_back(makeMatch(parts.directory, fileName));
  return matches;
}

void print(Viewer& v, const std::string& text) { v.console.print(text); }
void printError(Viewer& v, const std::string& text) { v.console.printError(text); }
void printWarning(Viewer& v, const std::string& text) { v.console.printWarning(text); }

// A file name as the console shows it.
std::string consoleName(Viewer& v, const std::string& name) {
  return v.console.shown(name, TextOrigin::kFileName);
}
std::string errorName(Viewer& v, const std::string& name) { return v.console.shownOnError(name); }

std::string shownName(const FileMatch& match) { return match.shownName + match.shownExtension; }

// A listing ends its last line.
void endListing(Viewer& v) {
  if (v.settings.infoMode != 0 && !v.console.endsWithNewline()) print(v, "\n");
}

void leaveGraphics(Viewer& v) {
  if (v.settings.infoMode != 1) {
    v.settings.infoMode = 1;
    v.device.closegraph();
  }
}

void drawPrompt(Viewer& v, const std::string& first, const std::string& second) {
  v.device.drawPrompt(v.files.promptX, v.files.promptY, first);
  v.device.drawPrompt(v.files.promptX, v.files.promptY + 32, second);
}

// The message for a screen that cannot be used, and on a second line why
// when the device knows (no display could be opened).
void adapterNotFound(Viewer& v) {
  printError(v, "\n EGA or VGA not found.");
  const std::string why = v.device.displayProblem();
  if (!why.empty()) printError(v, "\n " + why + "\n");
}

// Starts graphics unless in info mode; 0, or 1 when no adapter can be used.
int startGraphics(Viewer& v) {
  ViewerConsole& device = v.device;
  device.registerfarbgidriver();
  if (v.settings.infoMode != 0) return 0;
  int driver = 0;
  int mode = 0;
  switch (device.detectAdapter()) {
    case kAdapterEga:
      driver = kDriverEga;
      mode = kModeEgaHigh;
      break;
    case kAdapterVgaMono:
    case kAdapterVgaColour:
      driver = kDriverVga;
      mode = kModeVgaHigh;
      break;
    default:
      adapterNotFound(v);
      return 1;
  }
  device.initgraph(driver, mode);
  if (device.graphresult() != kGrOk) {
    adapterNotFound(v);
    return 1;
  }
  v.settings.egaAdapter = 0;
  if (driver == kDriverEga) {
    v.settings.egaColor = 1;
    v.settings.egaAdapter = 1;
  }
  Surface& screen = device.surface();
  v.files.promptX = (screen.surfaceWidth() - 1) / 2 - 12;
  v.files.promptY = (screen.surfaceHeight() - 1) / 3;
  screen.setClip(wholeSurface(screen));
  return 0;
}

void resetScreenBetweenFiles(Viewer& v) {
  if (v.settings.infoMode != 0) {
    v.console.clrscr();
    return;
  }
  ViewerConsole& device = v.device;
  Surface& screen = device.surface();
  device.setBorder(0);
  screen.clear();
  if (v.settings.egaColor == 0) device.selectColourPage(0);
  device.setAllPalette(kDefaultPalette);
  device.setPromptColour(1);
  screen.setClip(wholeSurface(screen));
}

enum class FileOutcome { kNext, kEndLoop };

// Step 1 of a file: the stream opened on it with the run's buffer; false,
// said, when it cannot be (the loop ends).
bool openFileStream(Viewer& v, const FileMatch& match, const std::string& name) {
  FileStream& stream = v.stream;
  if (!stream.open(match.path)) {
    leaveGraphics(v);
    printError(v, "\n Fatal error opening " + errorName(v, name) + ", aborting");
    v.files.failed = 1;
    return false;
  }
  if (stream.setBuffer(v.streamBuffer.get(), kStreamBufferSize) != 0) {
    stream.close();
    leaveGraphics(v);
    printError(v, "\n Fatal error (setvbuf), Aborting");
    v.files.failed = 1;
    return false;
  }
  return true;
}

// Steps 3 and 4 of a file: the screen cleared for it (unless listing), its
// first element read; true when that is BEGIN METAFILE (one NO-OP may come
// first). *clearText: the file is read as clear text.
bool readsAsMetafile(Viewer& v, const FileMatch& match, const std::string& name, bool* clearText) {
  if (v.settings.infoMode == 0) {
    v.device.surface().clear();
    v.device.fileShown(printable(name));
  }
  *clearText = openClearText(v.stream, v.clearText, match.path);
  ElementReader& reader = v.interpreter.reader;
  reader = ElementReader{};
  reader.stream = &v.stream;
  readElementHeader(reader);
  if (reader.elementClass == 0 && reader.elementId == 0) {
    // One leading NO-OP is allowed.
    skipElement(reader);
    readElementHeader(reader);
  }
  return reader.elementClass == 0 && reader.elementId == 1;
}

// What a file that is no CGM file is said to be, after its name.
// Binary and clear-text metafiles are both read, so the message names no
// encoding; it says what the file seems to be instead.
std::string refusalOf(bool clearText, const std::string& path) {
  return clearText && clearTextWithoutTerminators(path)
             ? " looks like a clear-text CGM file without element terminators"
             : " is not a CGM file" + fileKindNote(fileKindAt(path));
}

// A message about the file on the console and, where the device shows one,
// on the screen until a key is pressed.
void reportProblem(Viewer& v, const std::string& consoleText, const std::string& screenText) {
  printError(v, consoleText);
  v.console.flush();
  // A listing (-?) is text only.
  if (v.settings.infoMode == 0) v.device.showMessage(screenText);
}

// A file named on its own that is no CGM file ends the loop.
void notAMetafile(Viewer& v, const std::string& name, const std::string& refusal) {
  reportProblem(v, "\n " + errorName(v, name) + refusal + "\n", printable(name) + refusal);
  if (v.device.graphicsActive()) v.device.closegraph();
}

// After a file is drawn: a polygon drawn without the points past the bound
// is said once.
void warnOfCutPointLists(Viewer& v, const std::string& name) {
  if (v.interpreter.dispatcher.pointListsCut == 0) return;
  const std::string most = std::to_string(kLongPointListMax);
  printWarning(v, "\n " + errorName(v, name) + ": warning: a polygon or polygon set has more than " +
                      most + " points; only its first " + most + " are drawn\n");
}

// Steps 1 to 6 of one file: open, prompt, check, list or draw, close.
FileOutcome showFile(Viewer& v, const FileMatch& match) {
  const std::string name = shownName(match);
  const bool info = v.settings.infoMode != 0;
  const bool wildcard = v.run.wildcardMode != 0;
  FileStream& stream = v.stream;
  if (!openFileStream(v, match, name)) return FileOutcome::kEndLoop;
  // A modern viewer shows the files of a pattern one after another, as the
  // pictures of one file.
  if (wildcard && (info || !v.device.modernViewer())) {
    // The title names the file asked about, not the one before.
    if (!info) v.device.fileShown(printable(name));
    if (info) {
      print(v, "\n\n File " + consoleName(v, name) + ",");
      print(v, "\n Press Space Bar for Information, Enter to skip or ESC to exit.\n");
    } else {
      drawPrompt(v, "File " + screenFontText(name),
                 "Press Space Bar to Display, Enter to skip or ESC to exit.");
    }
    waitKey(v);
    if (v.run.quitRequested != 0 || v.run.showRequested == 0) {
      stream.close();
      return v.run.quitRequested != 0 ? FileOutcome::kEndLoop : FileOutcome::kNext;
    }
  }
  ElementReader& reader = v.interpreter.reader;
  bool clearText = false;
  if (!readsAsMetafile(v, match, name, &clearText)) {
    stream.close();
    v.files.failed = 1;
    const std::string refusal = refusalOf(clearText, match.path);
    if (!wildcard) {
      notAMetafile(v, name, refusal);
      return FileOutcome::kEndLoop;
    }
    if (info) {
      printError(v, "\n " + errorName(v, name) + refusal + "\n");
      print(v, "\n Press any key to continue or ESC to exit.");
    } else {
      drawPrompt(v, screenFontText(name) + refusal, "Press any key to continue or ESC to exit.");
    }
    waitKey(v);
    return v.run.quitRequested != 0 ? FileOutcome::kEndLoop : FileOutcome::kNext;
  }

  if (info) {
    listMetafile(reader, v.console);
    if (v.settings.infoPictures != 0) listPictures(reader, v.console);
    stream.close();
    if (wildcard) {
      print(v, "\n\nPress any key to continue or ESC to exit.");
      waitKey(v);
      if (v.run.quitRequested != 0) return FileOutcome::kEndLoop;
    }
  } else {
    v.interpreter.filesFollow = wildcard && v.files.current + 1 < v.files.matches.size();
    const DispatchOutcome outcome = dispatchElements(v.interpreter);
    stream.close();
    warnOfCutPointLists(v, name);
    if (outcome == DispatchOutcome::kQuit) {
      v.run.quitRequested = 1;
      return FileOutcome::kEndLoop;
    }
  }
  return FileOutcome::kNext;
}

}  // namespace

bool findSourceFiles(Viewer& v, const std::vector<std::string>& names, std::string* notFoundName) {
  v.files.matches.clear();
  v.files.notFound.clear();
  v.files.current = 0;
  v.run.wildcardMode = 0;
  if (names.empty()) return false;
  DirectoryCache cache;  // each directory read once, however many names
  if (names.size() == 1) {
    v.run.wildcardMode = splitPath(names[0]).wildcards ? 1 : 0;
    v.files.matches = expandArgument(cache, names[0], notFoundName);
  } else {
    // Names a shell expanded from a pattern: each is a match, in order.
    v.run.wildcardMode = 1;
    std::string first;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string shown;
      std::vector<FileMatch> matches = expandArgument(cache, names[i], &shown);
      if (i == 0) first = shown;
      if (matches.empty()) v.files.notFound.push_back(shown);
      v.files.matches.insert(v.files.matches.end(), matches.begin(), matches.end());
    }
    *notFoundName = first;
  }
  return !v.files.matches.empty();
}

void waitKey(Viewer& v) {
  ViewerConsole& device = v.device;
  v.console.flush();
  device.delay(100);
  std::uint16_t typed = 0;
  for (;;) {
    device.waitForKey();
    typed = static_cast<std::uint16_t>(device.bioskey(kKeyRead));
    // What the pointer did, or a new size, is no answer to a prompt.
    if (typed != kKeyPointer && typed != kKeyRedraw) break;
    PointerAction dropped;
    while (device.takePointerAction(&dropped)) {
    }
  }
  const int character = keyCharacter(commandKey(typed));
  v.run.showRequested = 0;
  v.run.quitRequested = 0;
  if (character == kCharEscape) v.run.quitRequested = 1;
  if (character == kCharSpace) v.run.showRequested = 1;
}

namespace {

// The one file at `path`, taken as it stands, as the file loop's only match.
void matchExactFile(Viewer& v, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  v.files.matches = {makeMatch(path.substr(0, slash == std::string::npos ? 0 : slash + 1),
                               path.substr(slash == std::string::npos ? 0 : slash + 1))};
  v.files.current = 0;
  v.run.wildcardMode = 0;
}

// How a run on one file ends: graphics closed, the console flushed.
void endExactFile(Viewer& v) {
  if (v.device.graphicsActive()) v.device.closegraph();
  endListing(v);
  v.console.flush();
}

}  // namespace

int viewExactFile(Viewer& v, const std::string& path) {
  matchExactFile(v, path);
  if (startGraphics(v) != 0) return 1;
  v.run.quitRequested = 0;
  showFile(v, v.files.matches.front());
  endExactFile(v);
  return 0;
}

ExactFileOpen openExactFile(Viewer& v, const std::string& path) {
  matchExactFile(v, path);
  if (startGraphics(v) != 0) return ExactFileOpen::kNoGraphics;
  v.run.quitRequested = 0;
  const FileMatch& match = v.files.matches.front();
  const std::string name = shownName(match);
  if (v.settings.infoMode != 0 || !openFileStream(v, match, name)) {
    endExactFile(v);
    return ExactFileOpen::kNotShown;
  }
  bool clearText = false;
  if (!readsAsMetafile(v, match, name, &clearText)) {
    v.stream.close();
    v.files.failed = 1;
    notAMetafile(v, name, refusalOf(clearText, match.path));
    endExactFile(v);
    return ExactFileOpen::kNotShown;
  }
  startPictures(v.interpreter);
  return ExactFileOpen::kOpen;
}

void closeExactFile(Viewer& v) {
  v.stream.close();
  warnOfCutPointLists(v, shownName(v.files.matches.front()));
  endExactFile(v);
}

int viewFiles(Viewer& v, const std::vector<std::string>& names) {
  std::string notFound;
  v.files.failed = 0;
  if (!findSourceFiles(v, names, &notFound)) {
    const std::string argument = names.size() == 1 ? names[0] : notFound;
    const std::string text = notFoundText(argument, errorName(v, notFound));
    reportProblem(v, (isDirectory(argument) ? "\n " : "\n") + text + "\n",
                  notFoundText(argument, printable(notFound)));
    return 1;
  }
  // Names of several that name no file are said once, before the others
  // are shown.
  for (const std::string& missing : v.files.notFound) {
    printError(v, (isDirectory(missing) ? "\n " : "\n") + notFoundText(missing, errorName(v, missing)) +
                      "\n");
    v.files.failed = 1;
  }
  if (startGraphics(v) != 0) return 1;

  v.run.quitRequested = 0;
  while (v.run.quitRequested == 0) {
    const FileMatch match = v.files.matches[v.files.current];
    if (showFile(v, match) == FileOutcome::kEndLoop) break;
    // The next file.
    if (v.run.wildcardMode == 0) break;
    if (++v.files.current >= v.files.matches.size()) break;
    resetScreenBetweenFiles(v);
  }
  if (v.device.graphicsActive()) v.device.closegraph();
  endListing(v);
  v.console.flush();
  return v.files.failed;
}

}  // namespace zant
