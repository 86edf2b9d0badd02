// zant-export's command line, its help, and the names of the pictures'
// files (driver/batch_export.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include "driver/batch_export.h"
#include "driver/options.h"
#include "platform/worker_threads.h"
#include "driver/whole_number.h"
#include "platform/console.h"
#include "platform/png_writer.h"
#include "settings/viewer_settings.h"

namespace zant {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// --keys @FILE reads the script from FILE. "@" alone, "@@N" and "@" before
// a separator stay scripts of the key '@'.
bool namesKeyFile(const std::string& value) {
  // The size test comes first because a lone @ has no second character to look at. A file whose
  // own name begins with @ can still be given with a directory, as in @./@keys.
  return value.size() > 1 && value[0] == '@' && value[1] != '@' && value[1] != ',' &&
         value[1] != ' ' && value[1] != '\t' && value[1] != '\n';
}

// A key script file, up to kMaxKeyFileBytes.
constexpr std::size_t kMaxKeyFileBytes = std::size_t{64} << 20;
// Reads the whole file into text, or returns false with the cause in why. On failure text may hold
// part of the file, so the caller must not use it then. Each way out after a successful open
// closes the descriptor.
bool readKeyFile(const std::string& path, std::string* text, std::string* why) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the check that
  // follows then turns it away. O_CLOEXEC keeps the descriptor from programs started later.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat status {};
  // Asks the open descriptor rather than the path, so the file checked is the file read. Devices
  // and pipes are refused here too; they could go on giving data without an end.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    *why = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return false;
  }
  text->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The message is taken from errno before close, which may change it.
    if (got < 0) {
      *why = std::strerror(errno);
      close(descriptor);
      return false;
    }
    if (got == 0) break;
    // Tested before the append, so text does not grow past the limit; a file of exactly 64 MiB is
    // accepted. The message spells the limit out and has to change together with the constant.
    if (text->size() + static_cast<std::size_t>(got) > kMaxKeyFileBytes) {
      *why = "longer than 64 MiB";
      close(descriptor);
      return false;
    }
    text->append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return true;
}

int digitsOf(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The input's directory as %d gives it: as written before the last "/",
// without a leading "./", with "/" as "_"; empty for a file named without one.
std::string directoryField(const std::string& input) {
  // For ./a/b/c.cgm the directory is ./a/b, then a/b, then a_b. An absolute path keeps its leading
  // slash as an underscore: /a/c.cgm gives _a.
  const std::size_t slash = input.rfind('/');
  if (slash == std::string::npos) return std::string();
  std::string directory = input.substr(0, slash);
  while (directory.rfind("./", 0) == 0) directory.erase(0, 2);
  if (directory == ".") directory.clear();
  for (char& c : directory) {
    if (c == '/') c = '_';
  }
  return directory;
}

// The input's name without its directory and its last extension.
std::string baseName(const std::string& input) {
  const std::size_t slash = input.rfind('/');
  std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in first place starts the name rather than an extension, so .cgm stays whole;
  // town.v2.cgm becomes town.v2.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The options of the front end that take no value.
enum class Flag { kNone, kHelp, kVersion, kAspect, kScreens, kForce, kVerbose, kSkipExisting };
Flag flagNamed(std::string_view name) {
  if (name == "--help") return Flag::kHelp;
  if (name == "--version") return Flag::kVersion;
  if (name == "--aspect") return Flag::kAspect;
  if (name == "--screens") return Flag::kScreens;
  if (name == "--force") return Flag::kForce;
  if (name == "--verbose") return Flag::kVerbose;
  if (name == "--skip-existing") return Flag::kSkipExisting;
  return Flag::kNone;
}

// Those that take one.
bool takesValue(std::string_view name) {
  // A name added here also needs its own branch in parseExportArguments, whose last else treats
  // what remains as --name. The short -o is handled there and does not appear in this list.
  return name == "--out" || name == "--keys" || name == "--scale" || name == "--name" ||
         name == "--output" || name == "--pictures" || name == "--manifest" || name == "--jobs" ||
         name == "--objects" || name == "--format";
}

// What the options given together cannot do; empty when they can.
std::string conflictOf(const ExportOptions& o, bool outGiven, bool nameGiven, bool picturesGiven) {
  // Returns the first conflict found, so the order decides which message is shown when there are
  // several. The three flags say that an option was written on the command line, which the stored
  // values cannot show: --out with the default directory still clashes with -o.
  const bool toFile = !o.outputFile.empty();
  const bool fits = o.fit != ScreenFit::kLetterbox;
  if (o.screens) {
    if (toFile) return "-o does not go with --screens (which writes DIR/0001.png, ...)";
    if (picturesGiven) return "--pictures does not go with --screens (one viewer run records every screen)";
    if (!o.manifest.empty()) return "--manifest does not go with --screens";
    if (o.skipExisting) return "--skip-existing does not go with --screens (--force or not)";
    if (o.jobs != 1) return "--jobs does not go with --screens (one viewer run)";
    if (fits) return "--size W or xH does not go with --screens: give WxH";
  }
  if (!o.objects.empty()) {
    if (o.screens) return "--objects does not go with --screens";
    if (toFile) return "--objects lists the objects instead of writing pictures: -o does not go with it";
    if (!o.keys.empty()) return "--objects does not go with --keys (each picture is listed as first drawn)";
    if (!o.manifest.empty()) return "--objects writes no pictures: --manifest does not go with it";
    if (exportLists(o)) return "--objects and the listing (-?, --info): give one of them";
  }
  if (o.force && o.skipExisting) return "--force and --skip-existing: give one of them";
  if (fits && !o.keys.empty()) {
    return "--size W or xH draws each picture at its own shape, which --keys cannot: give WxH";
  }
  if (toFile) {
    if (o.files.size() > 1) return "-o writes one picture of one file (--out DIR converts several)";
    if (outGiven) return "-o names the picture's file, --out a directory: give one of them";
    if (nameGiven) return "-o names the picture's file, --name those in a directory: give one of them";
    if (picturesGiven && !o.pictures.single()) {
      return "-o writes one picture: --pictures must pick one (as in --pictures 3)";
    }
    if (exportLists(o)) return "-o writes a picture; -? and --info list instead";
  }
  // A file name of - stands for standard output, where two kinds of output would run into each
  // other; the tests below go through such pairs.
  const bool pictureOut = o.outputFile == "-";
  const bool manifestOut = o.manifest == "-";
  if (pictureOut && o.verbose) return "-o - writes the picture to standard output, where --verbose lists";
  if (pictureOut && manifestOut) return "-o - and --manifest - cannot both write to standard output";
  if (manifestOut && o.verbose) return "--manifest - and --verbose cannot both write to standard output";
  if (manifestOut && exportLists(o)) {
    return "--manifest - and the listing (-?, --info) cannot both write to standard output";
  }
  return std::string();
}

}  // namespace

int machineJobs() {
  return std::clamp(processorsToUse(), 1, kMostJobs);
}

// Runs the viewer options through applyOptions on settings made for this purpose and looks at the
// outcome, so the rules of the listing options stay in one place. The options are applied one
// after another to the same settings; nothing in the caller's options changes.
bool exportLists(const ExportOptions& options) {
  ViewerSettings settings;
  for (const std::string& option : options.viewerOptions) applyOptions(settings, {option});
  return settings.infoMode != 0;
}

// Returns whether the extension is one of the four, and sets format in either case: plot.SVG gives
// kSvg and true, plot.dat and plot give kPng and false. Callers need the result to tell a named
// PNG from the fallback.
bool pictureFormatOf(const std::string& name, PictureFormat* format) {
  const std::size_t slash = name.rfind('/');
  // Cutting the directory off first keeps a dot in it from counting: in out.svg/plot there is no
  // extension.
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  std::string extension;
  if (dot != std::string::npos && dot > 0) {
    for (std::size_t i = dot + 1; i < base.size(); ++i) {
      const char c = base[i];
      extension += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  *format = PictureFormat::kPng;
  if (extension == "svg") *format = PictureFormat::kSvg;
  if (extension == "pdf") *format = PictureFormat::kPdf;
  if (extension == "eps") *format = PictureFormat::kEps;
  return *format != PictureFormat::kPng || extension == "png";
}

const char* formatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return "png";
    case PictureFormat::kSvg: return "svg";
    case PictureFormat::kPdf: return "pdf";
    case PictureFormat::kEps: return "eps";
  }
  return "png";
}

namespace {

// The format the options name (--format, -o's or --name's extension), and
// the name pattern that goes with it; empty when they agree, else why not.
std::string settleFormat(ExportOptions& o, bool formatGiven, bool nameGiven) {
  // Runs after conflictOf, which has refused -o together with --name, so at most one of them can
  // name a format. With -o plot.svg and no --format the format becomes SVG; --format pdf with -o
  // plot.svg is refused; --format pdf with -o plot.dat stands, as that extension says nothing.
  PictureFormat named = PictureFormat::kPng;
  std::string namer;
  bool known = false;
  if (!o.outputFile.empty() && o.outputFile != "-") {
    known = pictureFormatOf(o.outputFile, &named);
    namer = "-o " + o.outputFile;
  } else if (nameGiven) {
    known = pictureFormatOf(o.namePattern, &named);
    namer = "--name " + o.namePattern;
  }
  if (formatGiven) {
    if (known && named != o.format) {
      return namer + " names a " + std::string(formatName(named)) + " file, --format " + formatName(o.format) +
             " another: give one of them";
    }
  } else if (known) {
    o.format = named;
  }
  if (o.format == PictureFormat::kPng) return std::string();
  if (!o.keys.empty()) return std::string("--format ") + formatName(o.format) + " does not go with --keys (PNG only)";
  if (o.screens) return std::string("--format ") + formatName(o.format) + " does not go with --screens (PNG only)";
  if (!nameGiven) {
    // A PDF holds the pictures of one file as pages, so its default name has no number; SVG and
    // EPS get one file a picture and so need %p.
    o.namePattern = o.format == PictureFormat::kPdf ? "%f.pdf" : std::string("%f-%p.") + formatName(o.format);
  }
  return std::string();
}

}  // namespace

// Walks the arguments once, filling options, then checks what they say together. Returns at the
// first mistake with the cause in error, so options may be half filled by then and serve only
// after kRun. --help and --version return at once, ahead of mistakes further on. Since args[0] is
// treated like the rest, the program's own name must not be in the list.
ExportCommand parseExportArguments(const std::vector<std::string>& args, ExportOptions* options,
                                   std::string* error) {
  bool optionsEnded = false;
  bool outGiven = false;
  bool nameGiven = false;
  bool picturesGiven = false;
  bool formatGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone - count as files, and after -- everything does, even --force.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options->files.push_back(arg);
      options->viewerArguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--info") {
      // The viewer's listing with the pictures named.
      options->viewerOptions.push_back(arg);
      options->viewerArguments.push_back(arg);
      continue;
    }
    const bool shortOutput = arg == "-o";
    // Single-dash options other than -o go to the viewer unexamined. The match with -o is exact,
    // so -oFILE is one of those too, and the file name has to follow as the next argument.
    if (!startsWith(arg, "--") && !shortOutput) {
      options->viewerOptions.push_back(arg);
      options->viewerArguments.push_back(arg);
      continue;
    }
    const std::size_t equals = shortOutput ? std::string::npos : arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const ScreenOption shared = screenOptionNamed(name);
    const Flag flag = flagNamed(name);
    const bool sharedFlag = shared != ScreenOption::kNone && !screenOptionTakesValue(shared);
    if (flag != Flag::kNone || sharedFlag) {
      if (hasValue) {
        *error = name + " takes no value";
        return ExportCommand::kUsageError;
      }
      switch (flag) {
        case Flag::kHelp: return ExportCommand::kHelp;
        case Flag::kVersion: return ExportCommand::kVersion;
        case Flag::kAspect: options->aspect = true; break;
        case Flag::kScreens: options->screens = true; break;
        case Flag::kForce: options->force = true; break;
        case Flag::kVerbose: options->verbose = true; break;
        case Flag::kSkipExisting: options->skipExisting = true; break;
        // Getting here with kNone means that the name is a screen option without a value, as the
        // enclosing test let in nothing else.
        case Flag::kNone:
          applyScreenOption(*options, name, std::string(), ScreenOptionRules{}, error);
          break;
      }
      continue;
    }
    // Asked before a value is fetched, so a misspelt option is reported as unknown and does not
    // swallow the next argument.
    if (!shortOutput && !takesValue(name) && shared == ScreenOption::kNone) {
      *error = "unknown option " + name;
      return ExportCommand::kUsageError;
    }
    std::string value;
    if (hasValue) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as it is, even with a leading dash, which is what makes -o -
      // work. Moving i on keeps the loop from reading it again as a file.
      value = args[++i];
    } else {
      *error = name + " needs a value";
      return ExportCommand::kUsageError;
    }
    if (name == "--out") {
      if (value.empty()) {
        *error = "--out needs a directory";
        return ExportCommand::kUsageError;
      }
      options->outputDirectory = value;
      outGiven = true;
    } else if (shortOutput || name == "--output") {
      if (value.empty()) {
        *error = name + " needs a file name (- for standard output)";
        return ExportCommand::kUsageError;
      }
      options->outputFile = value;
    } else if (name == "--format") {
      PictureFormat format = PictureFormat::kPng;
      // Lets pictureFormatOf judge the value as an extension, so SVG in capitals passes as well.
      // The dot has to be refused apart: a.svg would become x.a.svg, whose extension is fine.
      if (!pictureFormatOf("x." + value, &format) || value.find('.') != std::string::npos) {
        *error = "--format must be png, svg, pdf or eps";
        return ExportCommand::kUsageError;
      }
      options->format = format;
      formatGiven = true;
    } else if (name == "--keys") {
      std::string why;
      std::string script = value;
      // script starts as the value itself and is replaced by the file's content only for @FILE;
      // from here on both are parsed alike.
      if (namesKeyFile(value)) {
        const std::string path = value.substr(1);
        if (!readKeyFile(path, &script, &why)) {
          *error = "--keys: cannot read " + printable(path) + ": " + why;
          return ExportCommand::kUsageError;
        }
      }
      // A second --keys replaces the first instead of adding to it.
      options->keys.clear();
      if (!parseKeyScript(script, &options->keys, &why)) {
        *error = "--keys: " + why;
        return ExportCommand::kUsageError;
      }
    } else if (name == "--pictures") {
      if (!parsePictureList(value, &options->pictures, error)) return ExportCommand::kUsageError;
      picturesGiven = true;
    } else if (name == "--manifest") {
      if (value.empty()) {
        *error = "--manifest needs a file name (- for standard output)";
        return ExportCommand::kUsageError;
      }
      options->manifest = value;
    } else if (name == "--objects") {
      if (value.empty()) {
        *error = "--objects needs a file name (- for standard output)";
        return ExportCommand::kUsageError;
      }
      options->objects = value;
    } else if (name == "--jobs") {
      int jobs = 0;
      if (value == "0") {
        jobs = machineJobs();
      } else if (!parseWholeNumber(value, kMostJobs, 3, &jobs)) {
        *error = "--jobs must be a whole number from 1 to " + std::to_string(kMostJobs) +
                 " (0: one a processor)";
        return ExportCommand::kUsageError;
      }
      options->jobs = jobs;
    } else if (shared != ScreenOption::kNone) {
      if (!applyScreenOption(*options, name, value, ScreenOptionRules{}, error)) {
        return ExportCommand::kUsageError;
      }
    } else if (name == "--scale") {
      if (!parseWholeNumber(value, kPngMaxScale, 3, &options->scale)) {
        *error = "--scale must be a whole number from 1 to " + std::to_string(kPngMaxScale);
        return ExportCommand::kUsageError;
      }
    } else {
      // Only --name is left at this point, since the test for unknown names let in just the names
      // of takesValue and the shared screen options.
      std::string why = checkNamePattern(value);
      PictureFormat format = PictureFormat::kPng;
      // A PDF holds every picture of a file: its name needs no number.
      if (pictureFormatOf(value, &format) && format == PictureFormat::kPdf &&
          why == "no picture number (%p) in the name") {
        // Recognised by the exact text of checkNamePattern's message, so the two must be changed
        // together. The exemption stays with PDF: %f.pdf makes settleFormat choose PDF, or fail
        // when --format says another.
        why.clear();
      }
      if (!why.empty()) {
        *error = "--name: " + why;
        return ExportCommand::kUsageError;
      }
      options->namePattern = value;
      nameGiven = true;
    }
  }
  if (options->files.empty()) {
    *error = "no file given";
    return ExportCommand::kUsageError;
  }
  *error = conflictOf(*options, outGiven, nameGiven, picturesGiven);
  // settleFormat counts on conflictOf having passed, so the two keep this order. Both give their
  // message as an empty or filled string, which leaves error empty when nothing is wrong.
  if (!error->empty()) return ExportCommand::kUsageError;
  *error = settleFormat(*options, formatGiven, nameGiven);
  if (!error->empty()) return ExportCommand::kUsageError;
  if (!finishScreenOptions(*options, error)) return ExportCommand::kUsageError;
  return ExportCommand::kRun;
}

// Returns an empty string for a usable pattern, else the first mistake from the left; a missing %p
// is looked at last, when the whole pattern has been read. %f-%03p.png passes: the digits after
// the % are skipped and p sets number. Digits are let through before the other fields too, where
// pictureFileName ignores them.
std::string checkNamePattern(const std::string& pattern) {
  bool number = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '/') return "a file name, without a directory (--out gives the directory)";
    if (pattern[i] != '%') continue;
    // Moves i towards the field letter; the step of the for loop then goes past it, so in %%p the
    // p is plain text and does not count as a number.
    ++i;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
    if (i >= pattern.size()) return "a % at the end";
    const char field = pattern[i];
    if (field == 'p') {
      number = true;
    } else if (field != 'f' && field != 'd' && field != '%') {
      return std::string("unknown field %") + field + " (%f, %d, %p, %Np or %%)";
    }
  }
  if (!number) return "no picture number (%p) in the name";
  return std::string();
}

// Fills in the pattern for one picture. %f-%p.png with maps/town.cgm, picture 7 of 12, gives
// town-007.png; of 1500 it gives town-0007.png. The pattern should have passed checkNamePattern:
// here a % at the end stops the work and an unknown field adds nothing.
std::string pictureFileName(const std::string& pattern, const std::string& input, int number,
                            int count) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    ++i;
    // -1 marks a % without digits, which differs from %0p: that asks for width 0 and gives the
    // number unpadded.
    int width = -1;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      width = (width < 0 ? 0 : width) * 10 + (pattern[i] - '0');
      // Capped at each digit, not after the loop, so a long run of digits cannot overflow the int:
      // the largest value before the cap is 20 * 10 + 9 = 209. %99p gives 20 digits.
      if (width > 20) width = 20;
      ++i;
    }
    if (i >= pattern.size()) break;
    if (pattern[i] == 'f') {
      name += baseName(input);
    } else if (pattern[i] == 'd') {
      name += directoryField(input);
    } else if (pattern[i] == 'p') {
      if (width < 0) {
        // The width comes from the larger of the two, so as long as number stays within count, the
        // names of one file's pictures have equal length and sort in picture order.
        width = digitsOf(count > number ? count : number);
        if (width < 3) width = 3;
      }
      std::string digits = std::to_string(number);
      if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
      }
      name += digits;
    } else if (pattern[i] == '%') {
      name += '%';
    }
  }
  return name;
}

// Ends with a line feed, which exportHelpText relies on when it puts its own text after it. An
// option added to parseExportArguments has to be added here and in the help by hand.
std::string exportUsageLine() {
  return "usage: zant-export [--out DIR] [--name PATTERN] [-o FILE] [--format png|svg|pdf|eps]\n"
         "                   [--pictures LIST]\n"
         "                   [--keys KEYS] [--force | --skip-existing] [--verbose]\n"
         "                   [--manifest FILE] [--objects FILE] [--jobs N]\n"
         "                   [--adapter vga|ega|vga-mono|none]\n"
         "                   [--scale N] [--aspect] [--screens] [--info]\n"
         "                   [--size WxH|W|xH|PAPER] [--dpi N] [--colour true|16]\n"
         "                   [--smooth] [--background COLOUR|transparent]\n"
         "                   [--fonts outline|stroke]\n"
         "                   [viewer options] FILE...\n";
}

// The ranges in this text, such as 1 to 16 for --scale, are written out and do not follow
// kPngMaxScale and the other constants, so a changed constant calls for a changed line here.
std::string exportHelpText() {
  return exportUsageLine() +
         "\n"
         "Converts CGM files to PNG, SVG, PDF or EPS: one file for each picture (PDF: one\n"
         "for each file, a page for each picture), as ZANT shows it.\n"
         "\n"
         "  --out DIR        write the pictures into DIR (made when missing; default .)\n"
         "  --name PATTERN   name of each picture's file (default %f-%p.png): %f the input's\n"
         "                   name without its extension, %d its directory as given with /\n"
         "                   as _, %p the picture number with as many digits as the file's\n"
         "                   picture count (at least 3), %Np the number with N digits, %%\n"
         "                   a percent sign\n"
         "  -o FILE          write one picture (the first, or the one --pictures picks) of\n"
         "                   the one FILE given to FILE instead; - is standard output\n"
         "                   (the format follows the name: .svg, .pdf, .eps, else PNG)\n"
         "  --format F       png (default), svg, pdf or eps; also from -o's or --name's\n"
         "                   extension. The vector formats draw the modern true-colour\n"
         "                   smooth screen's picture (--size, 640 x 480 without it) as\n"
         "                   shapes, text kept as text; PDF pages are --size's paper, or\n"
         "                   a point a pixel (at --dpi: its inches), named %f.pdf\n"
         "  --pictures LIST  convert only these pictures of each file, numbered as the\n"
         "                   viewer numbers them over all its metafiles: 2-5,8 or 3-\n"
         "  --keys KEYS      answer the viewer's waits with these keys, for each file: for\n"
         "                   example \"KP+,Up\" exports the pictures zoomed in and panned;\n"
         "                   names: Enter, Space, Esc, Up, Down, Left, Right, KP+, KP-,\n"
         "                   letters, 0xHHHH; KEY@N types KEY ahead at the N+1-th keyboard\n"
         "                   look of the drawing; @FILE reads the keys from FILE\n"
         "  --force          replace PNG files that exist already\n"
         "  --skip-existing  leave PNG files that exist already, without drawing them\n"
         "                   again, and count them as done (to take a conversion up again)\n"
         "  --verbose        list each PNG written on standard output\n"
         "  --manifest FILE  write a JSON line for each picture written, kept or failed\n"
         "                   to FILE (- for standard output): input, picture, name,\n"
         "                   output, width, height, status\n"
         "  --objects FILE   list the objects (application structures) of every picture\n"
         "                   as JSON to FILE (- for standard output), one an entry: id,\n"
         "                   type, parent, name, links, screentip, layer, visibility,\n"
         "                   interactivity, content, regions, extent in VDC (and in\n"
         "                   pixels with --size), instead of converting\n"
         "  --jobs N         convert N files at once (0: one a processor); the messages\n"
         "                   come in the order of the files all the same\n"
         "  --adapter NAME   the display: vga (default, 640 x 480), ega (640 x 350),\n"
         "                   vga-mono, none\n"
         "  --scale N        each pixel as N x N pixels (1 to 16)\n"
         "  --aspect         write EGA screens at 4:3 (640 x 480), as a monitor shows them\n"
         "  --size WxH       draw on a modern screen of W x H pixels (1 to 16384 each):\n"
         "                   the picture fitted with its proportions, lines, dashes,\n"
         "                   hatches and text strokes drawn in proportion; W alone (or\n"
         "                   xH): that wide (or high), each picture at its own shape;\n"
         "                   PAPER (a3, a4, a5, letter, legal): that paper lying on its\n"
         "                   long side at --dpi (300 without it)\n"
         "  --dpi N          mark each PNG as N pixels per inch (1 to 9600), so that a\n"
         "                   document places it at its size\n"
         "  --colour true    every colour as the file gives it (no sharing of 16 colours,\n"
         "                   no dither); 16, the default, keeps the 16 device colours\n"
         "  --smooth         smooth (anti-aliased) edges\n"
         "  --fonts stroke   a modern screen's text in the stroked fonts of the 640-wide\n"
         "                   screen; outline, the default, draws it in the fonts the\n"
         "                   file's FONT LIST names (installed fonts found by fontconfig)\n"
         "  --background C   the picture's background, whatever the file says: #rrggbb,\n"
         "                   #rgb or a name (white, black, red, navy, grey, ...);\n"
         "                   transparent: the background left transparent\n"
         "  --screens        record every screen of one viewer run instead, prompts and\n"
         "                   messages included, as DIR/0001.png, DIR/0002.png, ... (an\n"
         "                   existing file of such a name is kept unless --force)\n"
         "  --info           list what each file says about itself, its pictures named,\n"
         "                   instead of converting (-? lists without the pictures)\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "A file named - is read from standard input (up to 256 MiB). Two files whose\n"
         "pictures would get the same names are found before anything is written: the\n"
         "later one is not converted.\n"
         "\n"
         "Options may come before or after the files; \"--\" ends them. The viewer's own\n"
         "options (zant --help lists them, for example -f to flip the background or -m for\n"
         "monochrome) apply to every file.\n"
         "\n"
         "Exit status: 0 when every picture was written (or kept with --skip-existing), 1\n"
         "when a file could not be read, gave no picture or a picture was not written, 2\n"
         "for a mistake on the command line.\n";
}

}  // namespace zant
