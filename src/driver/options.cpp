#include "driver/options.h"

#include <cstdio>

#include "platform/console.h"

namespace zant {

std::int16_t parseDecimal16(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulate modulo 2^16: the result is the 16-bit truncation of the
  // number however many digits it has.
  std::uint16_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    ++p;
  }
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

namespace {

void applyOption(ViewerSettings& s, const std::string& arg) {
  if (arg == "--info") {
    s.infoMode = 1;
    s.infoPictures = 1;
    return;
  }
  if (arg.size() < 2) return;  // a lone "-"
  char letter = arg[1];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  const char* rest = arg.c_str() + 2;
  switch (letter) {
    case '?':
      s.infoMode = 1;
      break;
    case 'c':
      switch (*rest) {
        case 'g': case 'G': s.charSet = 1; break;
        case 's': case 'S': s.charSet = 2; break;
        default: s.charSet = 0; break;
      }
      break;
    case 'd':
      s.egaDither = toggled(s.egaDither);
      s.egaColor = s.egaDither;
      break;
    case 'f':
      s.background = static_cast<std::int16_t>(s.background ^ 1);
      break;
    case 'g':
      s.egaColor = toggled(s.egaColor);
      s.egaDither = 0;
      break;
    case 'h':
      toggleCompatibility(s.hgCompat, s.flCompat, s.transparencyOverride);
      break;
    case 'j':
      s.fullVdcExtent = toggled(s.fullVdcExtent);
      break;
    case 'l':
      toggleCompatibility(s.flCompat, s.hgCompat, s.transparencyOverride);
      break;
    case 'm':
      s.monochrome = toggled(s.monochrome);
      break;
    case 's':
      s.setPictureExtent = toggled(s.setPictureExtent);
      if (s.setPictureExtent != 0) {
        s.hgCompat = 0;
        s.transparencyOverride = 0;
      }
      break;
    case 't':
      s.transparencyOverride = toggled(s.transparencyOverride);
      break;
    case 'v': {
      std::int16_t v = parseDecimal16(rest);
      s.colorDiscrimination = v < 1 ? 1 : (v > 25 ? 25 : v);
      break;
    }
    case 'x':
      s.defaultFontIndex = parseDecimal16(rest);
      break;
    default:
      break;  // unknown letters are ignored without a message
  }
}

}  // namespace

std::string optionWarning(const std::string& arg) {
  std::string shown = "\"";
  shown += printable(arg);
  shown += '"';
  if (arg == "--info") return std::string();
  if (arg == "-") return "\"-\" ignored: the viewer reads no standard input (zant-export - does)";
  if (arg.size() < 2) return "unknown option " + shown + " (ignored)";
  char letter = arg[1];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  const char* rest = arg.c_str() + 2;
  switch (letter) {
    case '?': case 'd': case 'f': case 'g': case 'h': case 'j': case 'l': case 'm': case 's':
    case 't': case 'x':
      return std::string();
    case 'c': {
      const char set = static_cast<char>(*rest >= 'A' && *rest <= 'Z' ? *rest - 'A' + 'a' : *rest);
      if (set == '\0' || set == 'g' || set == 'i' || set == 's') return std::string();
      return "unknown character set in " + shown + " (-cg, -ci or -cs; the IBM set is used)";
    }
    case 'v': {
      const std::int16_t v = parseDecimal16(rest);
      if (v >= 1 && v <= 25) return std::string();
      return shown + ": colour discrimination is 1 to 25; " + (v < 1 ? "1" : "25") + " is used";
    }
    default:
      return "unknown option " + shown + " (ignored)";
  }
}

std::size_t applyOptions(ViewerSettings& settings, const std::vector<std::string>& args) {
  std::size_t i = 0;
  while (i < args.size() && !args[i].empty() && args[i][0] == '-') applyOption(settings, args[i++]);
  return i;
}

std::string usageText() {
  struct Line {
    const char* option;
    const char* text;
  };
  static constexpr Line kLines[] = {
      {"-?", "Display CGM File Information"},
      {"-cg", "GEM Character Set"},
      {"-ci", "IBM Extended Character Set"},
      {"-cs", "ASCII 8-bit (ISO 8859-1) Character Set"},
      {"-d", "Toggle EGA Color Dithering"},
      {"-f", "Flip Background Color"},
      {"-g", "Toggle EGA/VGA Color"},
      {"-h", "Toggle HG Compatibility"},
      {"-j", "Toggle Full VDC Extent"},
      {"-l", "Toggle FL+ Compatibility"},
      {"-m", "Toggle Monochrome Graphics"},
      {"-s", "Toggle Set Picture Extent"},
      {"-t", "Toggle Transparency Override"},
      {"-v##", "Color Discrimination, Range 1 to 25"},
      {"-x##", "Set Default Font Index to ##"},
  };
  std::string text = std::string("ZANT Version ") + kZantVersion + "\n\n Syntax is: zant [options] filename\n";
  for (const Line& line : kLines) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "\n  %-11s%s", line.option, line.text);
    text += buffer;
  }
  return text;
}

std::string helpText() {
  return "usage: zant [options] filename\n"
         "       zant [options] pattern\n"
         "       zant [options] file1 file2 ...\n"
         "\n"
         "Shows the pictures of binary CGM files (ISO 8632-3) one after another.\n"
         "A name without an extension gets .CGM when no file of that name exists;\n"
         "names are matched without regard to case. A pattern with * and ? (quoted)\n"
         "or several names show the files in turn, asking before each.\n"
         "\n"
         "Options (before the file name):\n"
         "  -?          list what each file says about itself instead of drawing it\n"
         "  --info      the same, and the number of pictures and their names\n"
         "  -cg         GEM character set for codes 128-255\n"
         "  -ci         IBM extended character set (the default)\n"
         "  -cs         ISO 8859-1 character set\n"
         "  -d          toggle EGA colour dithering\n"
         "  -f          flip the background between black and white\n"
         "  -g          toggle EGA colours instead of exact VGA colours\n"
         "  -h          toggle Harvard Graphics compatibility\n"
         "  -j          toggle the full VDC extent (ignore the file's VDC EXTENT)\n"
         "  -l          toggle Lotus Freelance Plus compatibility\n"
         "  -m          toggle monochrome graphics\n"
         "  -s          toggle the picture extent from the configuration file\n"
         "  -t          toggle the transparency override\n"
         "  -v##        colour discrimination, 1 to 25\n"
         "  -x##        the text font index each picture starts with\n"
         "  --modern    the window shows the picture at the window's own size in true\n"
         "              colour (sharp when maximised; drawn again when the window's size\n"
         "              changes), Left at the whole picture goes back, the last picture\n"
         "              stays until Escape; without it the 16-colour screen (MODERN;\n"
         "              in the configuration file does the same)\n"
         "  --fonts stroke  the --modern window's text in the stroked fonts instead of\n"
         "              the outline fonts the file names\n"
         "  --help      show this text\n"
         "  --version   show the version\n"
         "\n"
         "Keys at the end of a picture:\n"
         "  Enter, Space, PgDn  the next picture\n"
         "  PgUp, BackSpace     the picture before\n"
         "  Home, End      the first picture, the last\n"
         "  1, 0           the whole picture\n"
         "  F1, ?          the key help (? or Escape closes it)\n"
         "  Escape, q      end the run\n"
         "  keypad +, -    zoom in (up to five times), zoom out; also + (or =) and -\n"
         "  arrow keys     move the zoomed view\n"
         "  F J S T H L M G D\n"
         "                 switch the setting of the option of that letter and show\n"
         "                 the file again from its first picture\n"
         "Between files: Space shows the file, Enter skips it, Escape or q ends the run.\n"
         "A key pressed while a picture is drawn stops the drawing.\n"
         "\n"
         "Mouse: the wheel zooms in (away from you) about the pointer and out; a drag\n"
         "moves the zoomed view; a left click goes on as Space does. F11 or Alt+Enter:\n"
         "full screen. Ctrl+W, Ctrl+Q or Ctrl-C in the terminal end the run as Escape.\n"
         "\n"
         "Configuration file: zant.cfg or ZANT.CFG, looked for in the current\n"
         "directory, in $XDG_CONFIG_HOME/zant/ (~/.config/zant/), in /etc/zant/ and\n"
         "in the program's directory; the first found is read. Statements: FONTLIST,\n"
         "BGCOLOR, DEFAULTCHARSET, LOTUS, HARVARD, TRANSPARENCYOFF, MONOCHROME,\n"
         "COLORMODE, COLORDISCR, FULLVDCEXTENT, SETEXTENT, NOBEEP, MODERN (man zant).\n"
         "\n"
         "Environment: ZANT_ADAPTER=vga, ega, vga-mono or none chooses the display.\n"
         "\n"
         "Exit status: 0, or 1 when a named file was not found, could not be opened or\n"
         "was not a CGM file, or memory, fonts or the display failed (the message on\n"
         "standard error).\n"
         "zant-export converts CGM files to PNG (zant-export --help).\n";
}

bool takeModernOption(std::vector<std::string>& args) {
  bool found = false;
  for (std::size_t i = 0; i < args.size();) {
    if (args[i] == "--") break;
    if (args[i] == "--modern") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
      continue;
    }
    ++i;
  }
  return found;
}

bool takeFontsOption(std::vector<std::string>& args) {
  bool stroked = false;
  for (std::size_t i = 0; i < args.size();) {
    if (args[i] == "--") break;
    std::size_t taken = 0;
    std::string value;
    if (args[i] == "--fonts" && i + 1 < args.size()) {
      value = args[i + 1];
      taken = 2;
    } else if (args[i].rfind("--fonts=", 0) == 0) {
      value = args[i].substr(8);
      taken = 1;
    }
    if (taken > 0 && (value == "stroke" || value == "outline")) {
      stroked = value == "stroke";
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + taken));
      continue;
    }
    ++i;
  }
  return stroked;
}

LongOption takeLongOptions(std::vector<std::string>& args) {
  LongOption found = LongOption::kNone;
  for (std::string& arg : args) {
    if (arg == "--") break;
    if (found != LongOption::kNone) continue;
    if (arg == "--help") found = LongOption::kHelp;
    if (arg == "--version") found = LongOption::kVersion;
  }
  return found;
}

}  // namespace zant
