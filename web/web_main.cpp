// The page's way into the viewer: the functions web_page.js calls. A run
// is one call of zant_run, as one `zant` command line, with the files the
// page wrote into the module's memory file system; it hands the page its
// device, so that the page's keys reach it while the run waits.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cgm/clear_text.h"
#include "cgm/dispatcher.h"
#include "cgm/element_codes.h"
#include "cgm/element_reader.h"
#include "driver/screen_options.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/key_script.h"
#include "platform/pc_font.h"
#include "platform/pc_keys.h"
#include "platform/files.h"
#include "raster/raster_device.h"
#include "web_device.h"

namespace {

EM_JS(void, pageShowText, (const std::uint8_t* rgba, int width, int height),
      { zantPage.showFrame(HEAPU8.slice(rgba, rgba + width * height * 4), width, height, 0, 0, 0); });
EM_JS(void, pageRunStarted, (void* device), { zantPage.runStarted(device); });
EM_JS(void, pageRunEnded, (int status), { zantPage.runEnded(status); });
EM_JS(void, pageMessage, (const char* text), { zantPage.message(UTF8ToString(text)); });
EM_JS(void, pageThumbnail, (int number, const std::uint8_t* rgba, int width, int height),
      { zantPage.thumbnail(number, HEAPU8.slice(rgba, rgba + width * height * 4), width, height); });

// The text screen: 80 columns of the 8 x 8 PC characters, each row shown
// twice (8 x 16 cells, as the PC's text mode shows them), light grey on
// black; at least 30 rows, more when the text has more lines.
constexpr int kTextColumns = 80;
constexpr int kTextRowsShown = 30;
constexpr int kTextRowsMax = 5000;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr std::uint8_t kTextGrey = 170;

std::vector<std::string> textLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      if (lines.size() >= static_cast<std::size_t>(kTextRowsMax)) break;
      lines.emplace_back();
    } else if (c == '\r') {
      lines.back().clear();
    } else if (c == '\t') {
      do lines.back() += ' '; while (lines.back().size() % 8 != 0);
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

void showTextScreen(std::string_view text, std::vector<std::uint8_t>& rgba) {
  std::vector<std::string> lines;
  // Long lines wrap at the screen's edge, as on a text screen.
  for (const std::string& line : textLines(text)) {
    std::size_t start = 0;
    do {
      lines.push_back(line.substr(start, kTextColumns));
      start += kTextColumns;
    } while (start < line.size());
  }
  const int rows = std::min<int>(kTextRowsMax, std::max<int>(kTextRowsShown, static_cast<int>(lines.size())));
  const int width = kTextColumns * kCellWidth;
  const int height = rows * kCellHeight;
  rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    for (int column = 0; column < static_cast<int>(line.size()); ++column) {
      const std::uint8_t* glyph = zant::pcGlyph8x8(static_cast<unsigned char>(line[static_cast<std::size_t>(column)]));
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = glyph[y / 2];
        for (int x = 0; x < kCellWidth; ++x) {
          if ((bits & (0x80 >> x)) == 0) continue;
          const std::size_t at = (static_cast<std::size_t>(row * kCellHeight + y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(column * kCellWidth + x)) * 4;
          rgba[at] = rgba[at + 1] = rgba[at + 2] = kTextGrey;
        }
      }
    }
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  pageShowText(rgba.data(), width, height);
}

// The viewer's text output (messages, the -? listing) on the text screen,
// shown whenever the viewer waits or ends without graphics.
class PageConsole final : public zant::Console {
 public:
  explicit PageConsole(zant::WebDevice& device) : device_(device) {}
  void clrscr() override { text_.clear(); }
  void flush() override {
    if (!device_.graphicsActive() && !text_.empty()) showTextScreen(text_, rgba_);
  }
  bool empty() const { return text_.empty(); }

 protected:
  // Standard output and standard error alike go to the one text screen.
  void write(std::string_view text) override { text_.append(text); }

 private:
  zant::WebDevice& device_;
  std::string text_;
  std::vector<std::uint8_t> rgba_;
};

// The screen the thumbnails are drawn on: pictures by number never wait,
// beep or sleep, so its keyboard and speaker do nothing.
class ThumbnailDevice final : public zant::RasterDevice {
 public:
  explicit ThumbnailDevice(const zant::ModernScreen& screen) : RasterDevice(zant::kAdapterVgaColour) {
    useModernScreen(screen);
  }
  int detectAdapter() override { return zant::kAdapterVgaColour; }
  int bioskey(int command) override { return command == zant::kKeyRead ? zant::kKeySpace : 0; }
  void waitForKey() override {}
  void delay(int milliseconds) override { (void)milliseconds; }
  void sound(int hertz) override { (void)hertz; }
  void nosound() override {}
};

std::vector<std::string> splitLines(const char* text) {
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      items.push_back(item);
      item.clear();
    } else {
      item += *p;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

}  // namespace

extern "C" {

// Runs the viewer with `arguments` (one a line: options, then files),
// showing the screen of `adapter` ("vga", "ega", "vga-mono"), the waits
// answered first by the key script `keys`. With `modernWidth` above 0 the
// pictures are drawn on a modern screen of modernWidth x modernHeight pixels
// in true colour, smoothed when `smooth` is not 0, as zant-export --size WxH
// --colour true [--smooth] draws them. Returns the viewer's exit status, or
// 2 when the adapter, the key script or the screen's size is wrong (said on
// the page). The layers named in `hiddenLayers` (one a line) are not drawn.
EMSCRIPTEN_KEEPALIVE int zant_run(const char* arguments, const char* adapter, const char* keys,
                                  int modernWidth, int modernHeight, int smooth, const char* hiddenLayers) {
  // The page's controls are the shared options of zant-export's command
  // line: --adapter, and for the modern screen --size WxH --colour true
  // [--smooth]. Its messages name the controls.
  zant::ScreenOptions screen;
  const zant::ScreenOptionRules rules;
  std::string error;
  if (!zant::applyScreenOption(screen, "--adapter", adapter, rules, &error)) {
    pageMessage("unknown adapter");
    return 2;
  }
  std::vector<zant::ScriptedKey> script;
  if (!zant::parseKeyScript(keys, &script, &error)) {
    pageMessage(("keys: " + error).c_str());
    return 2;
  }
  if (modernWidth != 0 || modernHeight != 0) {
    const std::string size = std::to_string(modernWidth) + "x" + std::to_string(modernHeight);
    if (!zant::applyScreenOption(screen, "--size", size, rules, &error)) {
      pageMessage("the modern screen's size is out of range");
      return 2;
    }
    zant::applyScreenOption(screen, "--colour", "true", rules, &error);
    if (smooth != 0) zant::applyScreenOption(screen, "--smooth", "", rules, &error);
  }
  zant::finishScreenOptions(screen, &error);
  zant::WebDevice device(screen.adapter, std::move(script), screen.modern);
  PageConsole console(device);
  zant::HostEnvironment host;
  host.programPath = "/zant/zant";
  host.hiddenLayers = splitLines(hiddenLayers);
  pageRunStarted(&device);
  const int status = zant::runZant(device, console, host, splitLines(arguments));
  device.nosound();
  console.flush();
  pageRunEnded(status);
  return status;
}

EMSCRIPTEN_KEEPALIVE void zant_type_key(zant::WebDevice* device, int key) {
  device->typeKey(static_cast<std::uint16_t>(key));
}

EMSCRIPTEN_KEEPALIVE void zant_type_character(zant::WebDevice* device, int character) {
  device->typeCharacter(static_cast<unsigned char>(character));
}

// Ctrl with a letter: the control character, with the letter key's scan code.
EMSCRIPTEN_KEEPALIVE void zant_type_control(zant::WebDevice* device, int letter) {
  const auto c = static_cast<unsigned char>(letter | 0x20);
  if (c < 'a' || c > 'z') return;
  device->typeKey(zant::makeKey(c & 0x1F, zant::pcKeyForCharacter(c) >> 8));
}

EMSCRIPTEN_KEEPALIVE void zant_stop(zant::WebDevice* device) { device->stop(); }

// The pointer on the canvas: kind 0 zooms in about (x, y), 1 zooms out, 2
// moves the view by (x, y); fractions of the screen, 65536 the whole width
// or height, y down.
EMSCRIPTEN_KEEPALIVE void zant_pointer(zant::WebDevice* device, int kind, int x, int y) {
  zant::PointerAction action;
  if (kind == 2) {
    action.kind = zant::PointerAction::Kind::kMove;
    action.dx = x;
    action.dy = y;
  } else {
    action.kind = kind == 0 ? zant::PointerAction::Kind::kZoomIn : zant::PointerAction::Kind::kZoomOut;
    action.x = std::clamp(x, 0, zant::kPointerWhole);
    action.y = std::clamp(y, 0, zant::kPointerWhole);
  }
  device->pointer(action);
}

// A thumbnail clicked: picture `number` of the file is shown.
EMSCRIPTEN_KEEPALIVE void zant_show_picture(zant::WebDevice* device, int number) {
  zant::PointerAction action;
  action.kind = zant::PointerAction::Kind::kShowPicture;
  action.x = number;
  device->pointer(action);
}

// The canvas took a new size (device pixels): the modern screen follows.
EMSCRIPTEN_KEEPALIVE void zant_resize(zant::WebDevice* device, int width, int height) {
  device->resize(width, height);
}

// The BEGIN PICTURE elements of the file at `path`, for the page's picture
// counter; 0 when it is no CGM file.
// The pictures of the file at `path` as thumbnails of width x height
// pixels (true colour, smooth), each handed to the page as it is drawn, the
// first `most` of them. Returns how many were drawn. Nothing in it sleeps,
// so the page may call it while a run waits for a key.
EMSCRIPTEN_KEEPALIVE int zant_thumbnails(const char* path, int width, int height, int most) {
  if (width < 8 || height < 6 || width > 1024 || height > 768 || most < 1) return 0;
  ThumbnailDevice device({width, height, true, true, false});
  zant::StringConsole console;
  zant::Viewer viewer(device, console);
  zant::HostEnvironment host;
  host.programPath = "/zant/zant";
  if (zant::openPictureFile(viewer, host, {}, path) != zant::PictureFile::kOpen) return 0;
  int drawn = 0;
  std::vector<std::uint8_t> rgba;
  while (drawn < most) {
    const zant::DrawnPicture picture = zant::drawNextPicture(viewer.interpreter);
    if (picture.outcome == zant::PictureOutcome::kNone) break;
    const std::vector<std::uint8_t> rgb = device.renderRgb();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgb.size() < pixels * 3) break;
    rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
      rgba[i * 4] = rgb[i * 3];
      rgba[i * 4 + 1] = rgb[i * 3 + 1];
      rgba[i * 4 + 2] = rgb[i * 3 + 2];
      rgba[i * 4 + 3] = 255;
    }
    ++drawn;
    pageThumbnail(picture.number, rgba.data(), width, height);
    if (picture.outcome == zant::PictureOutcome::kCutShort) break;
  }
  zant::closePictureFile(viewer);
  return drawn;
}

EMSCRIPTEN_KEEPALIVE int zant_count_pictures(const char* path) {
  zant::FileStream stream;
  if (!stream.open(path)) return 0;
  std::vector<std::uint8_t> buffer(zant::kStreamBufferSize);
  stream.setBuffer(buffer.data(), buffer.size());
  zant::ClearTextSource clearText;
  zant::openClearText(stream, clearText, path);
  zant::ElementReader reader;
  reader.stream = &stream;
  zant::readElementHeader(reader);
  if (zant::elementCode(reader.elementClass, reader.elementId) == zant::kNoOp &&
      !zant::streamFailed(reader)) {
    zant::skipElement(reader);
    zant::readElementHeader(reader);
  }
  if (zant::streamFailed(reader) ||
      zant::elementCode(reader.elementClass, reader.elementId) != zant::kBeginMetafile) {
    return 0;
  }
  int pictures = 0;
  for (;;) {
    if (zant::elementCode(reader.elementClass, reader.elementId) == zant::kBeginPicture) ++pictures;
    if (zant::skipElement(reader) == 0) break;
    zant::readNextElementHeader(reader);
    if (zant::streamFailed(reader)) break;
  }
  return pictures;
}

}  // extern "C"
