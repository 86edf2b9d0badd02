// The viewer's entry point: settings, configuration, options, memory, files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zant {

class Console;
class ViewerConsole;

// What the program learns from the system it runs on, gathered once by the
// executables so that tests can state it.
struct HostEnvironment {
  std::string programPath;    // the running executable, for its directory
  std::string configHome;     // $XDG_CONFIG_HOME, or empty
  std::string home;           // $HOME, or empty
  std::string systemConfig;   // the system's configuration directory ("/etc/zant/"), or empty
  // Layers of the pictures (their 'layername' or identifier) drawn as
  // hidden, for the front ends' layer switches.
  std::vector<std::string> hiddenLayers;
};

// Reads the environment of this process (argv0 is a fallback for the path).
HostEnvironment currentHostEnvironment(const char* argv0);

struct Viewer;

// Runs a viewer that the caller made (tests use this to control its memory).
int runViewer(Viewer& viewer, const HostEnvironment& host, const std::vector<std::string>& args);

// What runViewerOnFile did.
enum class FileRun {
  kShown,           // the file was shown (or found not to be a CGM file)
  kStartFailed,     // configuration, memory or graphics failed; the message is printed
};

// Runs a viewer on the one file at `path`, exactly as named, with the
// viewer's options `options` (each beginning with "-"): start-up as for the
// command line, without the usage text.
// forcedBackground: when 0 or kBackgroundWhite, the background is forced to
// black or white after the options, as BGCOLOR FORCE would; -1 leaves it.
// With it, backgroundRgb (0xRRGGBB) forces that colour instead, as a
// BACKGROUND COLOUR of it would draw (-1: the black or white).
FileRun runViewerOnFile(Viewer& viewer, const HostEnvironment& host,
                        const std::vector<std::string>& options, const std::string& path,
                        int forcedBackground = -1, std::int32_t backgroundRgb = -1);

// Pictures by number: a viewer started up on the one file at `path` as
// runViewerOnFile starts it (configuration, options, forced background,
// memory, graphics, the file checked), then drawPicture or drawNextPicture
// (cgm/dispatcher.h) on viewer.interpreter as often as wanted, each
// leaving its picture on viewer.device, then closePictureFile. No key is
// read and no wait is made.
enum class PictureFile {
  kOpen,         // draw the pictures, then closePictureFile
  kNotShown,     // the file could not be opened or is no CGM file (said)
  kStartFailed,  // configuration, memory or graphics failed (said)
};
PictureFile openPictureFile(Viewer& viewer, const HostEnvironment& host,
                            const std::vector<std::string>& options, const std::string& path,
                            int forcedBackground = -1, std::int32_t backgroundRgb = -1);
void closePictureFile(Viewer& viewer);

// Runs the viewer with the arguments after the program name; returns the exit
// status (0 or 1).
int runZant(ViewerConsole& device, Console& console, const HostEnvironment& host,
            const std::vector<std::string>& args);

}  // namespace zant
