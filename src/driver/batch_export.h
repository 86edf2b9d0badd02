// zant-export's conversion: each file on its own, one PNG per picture named
// after the file (or one picture to the file -o names), messages on
// standard error naming the paths as given, in the order of the files
// however many are converted at once (--jobs). Also the recording mode
// (--screens): every screen of one viewer run, numbered.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/picture_list.h"
#include "driver/screen_options.h"
#include "platform/background_jobs.h"
#include "platform/headless_device.h"
#include "platform/key_script.h"
#include "raster/raster_device.h"

namespace zant {

struct HostEnvironment;

// The formats a picture can be written in: the name's extension says which
// (.svg, .eps, .pdf; .png and any other extension PNG).
enum class PictureFormat { kPng, kSvg, kPdf, kEps };

// The screen (adapter, modern screen, background, dpi) comes from the
// options shared with the other front ends.
struct ExportOptions : ScreenOptions {
  std::string outputDirectory = ".";
  // The name of each picture's file: %f the input's name without its
  // extension, %d its directory as given with "/" as "_", %p the picture number with as many digits as the file's
  // picture count has (at least 3), %Np the number with N digits, %% a %.
  std::string namePattern = "%f-%p.png";
  // --format, or the extension of -o's or --name's file: SVG and EPS a
  // file a picture, PDF a file a metafile (a page a picture; its name
  // needs no %p), all drawn as the modern true-colour smooth screen.
  PictureFormat format = PictureFormat::kPng;
  // -o FILE: the one picture written to FILE ("-": standard output)
  // instead of a directory of them; empty: none.
  std::string outputFile;
  // --pictures: the pictures of each file converted (empty: all; with -o
  // the first of the file, or the one picked).
  PictureSelection pictures;
  // --skip-existing: a picture whose file exists is not drawn, and counts
  // as kept, not as a failure.
  bool skipExisting = false;
  // --manifest: where a JSON line for each picture goes ("-": standard
  // output); empty: nowhere.
  std::string manifest;
  // --objects: where the JSON listing of every picture's objects goes ("-":
  // standard output) instead of converting; empty: none.
  std::string objects;
  // --jobs: files converted at once.
  int jobs = 1;
  std::vector<ScriptedKey> keys;
  int scale = 1;
  bool aspect = false;   // EGA screens at 4:3
  bool screens = false;  // the recording mode
  bool force = false;    // existing PNGs may be replaced
  bool verbose = false;  // each PNG written listed on standard output
  // The most the modern screen's frame takes at once; larger screens are
  // drawn in bands (tests make it small).
  std::size_t frameBudget = kModernFrameBudget;
  // Threads that draw a large modern screen's bands at once.
  int drawingThreads = machineDrawingThreads();
  // The most the drawing calls kept for such a screen may take for one
  // picture (tests make it small).
  std::size_t keptBudget = kKeptDrawingBudget;
  // The kept drawing from which a picture is worth the threads (tests make
  // it 0).
  std::size_t threadsFromKeptBytes = kThreadsFromKeptBytes;
  // Threads that write the 16-colour screen's PNGs of a file of several
  // pictures while the next pictures are drawn (0: each as it comes).
  int backgroundWriters = machineBackgroundWriters();
  std::vector<std::string> viewerOptions;  // the viewer's own, each beginning with "-"
  std::vector<std::string> files;
  // The recording mode's viewer arguments: options and files in the order given.
  std::vector<std::string> viewerArguments;
};

// The most of standard input ("-" as a file) that is read.
inline constexpr std::size_t kMaxStandardInputBytes = std::size_t{256} << 20;

// Standard input, read whole into a file in memory so that the viewer can
// go back in it (redraws and restarts seek); `path` names it through /proc.
struct StandardInput {
  int descriptor = -1;  // the caller closes it
  std::string path;
  std::string problem;  // empty when it was read; else why not
};
// Reads `from` to its end, up to `limit` bytes.
StandardInput readStandardInput(int from, std::size_t limit);

enum class ExportCommand { kRun, kHelp, kVersion, kUsageError };

// Reads the command line after the program name. Front-end options (those
// beginning with "--") are taken anywhere before a "--"; other arguments
// beginning with "-" are the viewer's options; everything else, and every
// argument after "--", is a file. On kUsageError, `error` says why.
ExportCommand parseExportArguments(const std::vector<std::string>& args, ExportOptions* options,
                                   std::string* error);

// The usage line and the full help text.
std::string exportUsageLine();
std::string exportHelpText();

// Checks a --name pattern; empty when it is good, else what is wrong.
std::string checkNamePattern(const std::string& pattern);

// The format of a name (and true when its extension names one of them).
bool pictureFormatOf(const std::string& name, PictureFormat* format);
// "png", "svg", "pdf", "eps".
const char* formatName(PictureFormat format);

// The files --jobs 0 converts at once: one a processor, at most kMostJobs.
inline constexpr int kMostJobs = 256;
int machineJobs();

// Whether the viewer's options (-?, --info) make it list instead of draw.
bool exportLists(const ExportOptions& options);

// The file name of picture `number` of the file `input` (as given) whose
// picture count is `count`.
std::string pictureFileName(const std::string& pattern, const std::string& input, int number,
                            int count);

// Converts the files (or records the screens); returns the exit status: 0
// when everything was written, 1 when any file or picture failed.
int runExport(const ExportOptions& options, const HostEnvironment& host, std::FILE* out,
              std::FILE* err);

}  // namespace zant
