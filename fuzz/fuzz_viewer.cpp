// The whole viewer on the headless device over any bytes: the file loop,
// the dispatcher and everything it draws, under a key script that zooms in
// as deep as it goes, pans every way, zooms out, flips every setting (each
// restarts the file) and then goes on.
//
// The bytes are the file, whole. The last byte also picks the keys: with
// its two top bits set, a key is typed ahead into the first drawing and
// into the drawing at the deepest zoom (viewer_keys.h). A metafile ends
// with the low byte of END METAFILE's header, so the seeds run the plain
// script. The low three bits of the last byte choose the screen: 0 the
// 640-wide 16-colour one (as for every seed), others a modern screen of some
// size, in 16 or true colour, sharp or smooth; three of them kept and drawn
// again at each picture's end: in bands one after another, in bands by two
// threads, or whole by two threads at once; two of those with a small
// budget for what a picture keeps (past it, drawn from then on as the calls
// come, or only in part). Bits 3 and 4 of the last byte put a vector
// surface in the raster's place on a modern screen (1 SVG, 2 PDF, 3 EPS),
// each picture written out at its end; an SVG document must be valid UTF-8
// with its groups closed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "driver/vector_pictures.h"
#include "driver/viewer.h"
#include "fuzz_input.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "viewer_keys.h"

namespace {

std::size_t count(const std::string& text, const char* part) {
  std::size_t n = 0;
  const std::string wanted(part);
  for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zant::fuzz::InputFile input;
  const std::string& path = input.write(data, size);
  zant::HeadlessOptions options;  // no pictures written
  options.keys = zant::fuzz::viewerKeys(data, size);
  struct Screen {
    int width;
    int height;
    bool trueColour;
    bool smooth;
  };
  constexpr Screen kScreens[8] = {{0, 0, false, false},      {1, 1, true, false},
                                  {37, 23, false, true},     {640, 480, true, false},
                                  {1280, 960, false, false}, {1000, 300, true, true},
                                  {2048, 64, true, false},   {300, 2000, false, true}};
  // At each picture's end a screen kept in bands is drawn again as writing
  // it would draw it.
  struct Redraw final : zant::PictureSink {
    void picture(int, bool, zant::HeadlessDevice& screen) override {
      if (auto* vector = dynamic_cast<zant::VectorScreen*>(&screen)) {
        const std::string document = vector->svgDocument();
        if (zant::validUtf8(document) != document || count(document, "<g") != count(document, "</g>") ||
            count(document, "<text") != count(document, "</text>")) {
          __builtin_trap();
        }
        vector->writePicture("/dev/null", "picture");
        return;
      }
      screen.drawKeptCalls();
    }
    void cutShort() override {}
  } redraw;
  int vectorFormat = 0;
  if (size > 0) {
    const int which = data[size - 1] & 7;
    const Screen& screen = kScreens[which];
    options.modern = zant::ModernScreen{screen.width, screen.height, screen.trueColour, screen.smooth,
                                        false};
    if (which == 7) options.frameBudget = std::size_t{16} << 20;  // 3 bands
    if (which == 5) options.frameBudget = std::size_t{8} << 20;   // 10 bands, 4 held
    if (which == 4 || which == 5) options.drawingThreads = 2;
    if (which == 4) options.threadsFromKeptBytes = 0;
    if (which == 4 || which == 7) options.keptBudget = std::size_t{256} << 10;
    options.sink = &redraw;
    vectorFormat = (data[size - 1] >> 3) & 3;
    if (vectorFormat != 0) {
      if (options.modern.width == 0) options.modern = zant::ModernScreen{640, 480, true, true, false};
      options.modern.trueColour = true;
      options.modern.smooth = true;
      options.drawingThreads = 1;
    }
  }
  std::unique_ptr<zant::HeadlessDevice> screen;
  if (vectorFormat == 0) {
    screen = std::make_unique<zant::HeadlessDevice>(options);
  } else {
    const zant::VectorFormat format = vectorFormat == 1   ? zant::VectorFormat::kSvg
                                      : vectorFormat == 2 ? zant::VectorFormat::kPdf
                                                          : zant::VectorFormat::kEps;
    screen = std::make_unique<zant::VectorScreen>(options, format, 0);
  }
  zant::HeadlessDevice& device = *screen;
  zant::StringConsole console;
  zant::Viewer viewer(device, console);
  zant::HostEnvironment host;
  zant::runViewer(viewer, host, {path});
  return 0;
}
