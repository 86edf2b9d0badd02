// The viewer's console: the PC services the viewer waits, beeps and sets
// the palette with, and the screen's graphics mode and prompts.
//
// The viewer was written against a 16-colour EGA/VGA graphics library and the
// PC BIOS; this interface keeps those of their calls that are no drawing:
// graphics mode, keyboard, timer, speaker, palette hardware, the prompts
// between files, and the events the front ends show the viewer's progress
// by. Pictures are drawn on the console's surface (surface/surface.h). The
// raster surface (raster/raster_device.h) implements the palette and the
// prompts; the front ends (the window, the headless PNG writer, the page)
// add the keyboard, timing and sound.
//
// A palette change recolours what is already drawn: device colours 0-15
// show what the palette registers, the colour page and the colour
// registers say when the screen is presented.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "surface/screen_metrics.h"

namespace zant {

class Surface;
struct FillNodePool;
// What adapter detection reports.
enum AdapterCode : int {
  kAdapterNone = 0,
  kAdapterEga = 1,        // EGA with a colour display: 640 x 350
  kAdapterVgaMono = 2,    // VGA with a monochrome display: 640 x 480
  kAdapterVgaColour = 3,  // VGA with a colour display: 640 x 480
};

// Graphics drivers and modes initgraph accepts.
inline constexpr int kDriverEga = 3;
inline constexpr int kModeEgaHigh = 1;  // 640 x 350, 16 colours
inline constexpr int kDriverVga = 9;
inline constexpr int kModeVgaHigh = 2;  // 640 x 480, 16 colours

// graphresult codes.
inline constexpr int kGrOk = 0;
inline constexpr int kGrNotDetected = -2;
inline constexpr int kGrInvalidMode = -10;

// bioskey commands.
inline constexpr int kKeyRead = 0;  // wait for a keystroke and take it
inline constexpr int kKeyPeek = 1;  // non-zero when a keystroke waits; it stays queued

// A keystroke as bioskey reports it: character in the low byte, scan code in
// the high byte.
constexpr std::uint16_t makeKey(int character, int scanCode) {
  return static_cast<std::uint16_t>(((scanCode & 0xFF) << 8) | (character & 0xFF));
}

// A pointer command (ViewerConsole::takePointerAction): x, y (and dx, dy)
// are fractions of the screen, 1 << 16 the whole width or height, y down;
// or a click on a picture's thumbnail (kShowPicture, x its number).
struct PointerAction {
  enum class Kind { kZoomIn, kZoomOut, kMove, kShowPicture } kind = Kind::kZoomIn;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};
inline constexpr std::int32_t kPointerWhole = 1 << 16;

class ViewerConsole {
 public:
  virtual ~ViewerConsole() = default;

  // What the viewer draws its pictures on.
  virtual Surface& surface() = 0;
  // The screen's scan-line filler's pool of crossings, made once for the
  // run (null when it is given up). Handed to the console rather than to
  // the surface, so that it reaches the screen through any surface that
  // passes the drawing on (the object collector).
  virtual void attachFillPool(FillNodePool* pool) { (void)pool; }

  // --- graphics mode ----------------------------------------------------
  virtual int detectAdapter() = 0;  // an AdapterCode
  // Why no screen could be used, when the front end knows (no display could
  // be opened, and the reason); empty otherwise.
  virtual std::string displayProblem() const { return std::string(); }
  virtual void registerfarbgidriver() = 0;
  virtual void initgraph(int driver, int mode) = 0;
  virtual int graphresult() = 0;  // result of the last initgraph, then kGrOk
  virtual void closegraph() = 0;
  virtual bool graphicsActive() const = 0;

  // --- prompts ------------------------------------------------------------
  // The prompts between files are the screen font's text, centred on x with
  // its top at y (absolute pixels), in the prompt colour, which stays until
  // it is set again (15 at first).
  virtual void setPromptColour(int colour) = 0;
  virtual void drawPrompt(int x, int y, std::string_view text) = 0;

  // --- keyboard, timer and speaker ----------------------------------------
  virtual int bioskey(int command) = 0;
  // Blocks until a keystroke waits (so that bioskey(kKeyPeek) is non-zero).
  // The window sleeps in its event wait and presents the screen; the headless
  // front end writes its picture and queues the next scripted key.
  virtual void waitForKey() = 0;
  virtual void delay(int milliseconds) = 0;
  virtual void sound(int hertz) = 0;
  virtual void nosound() = 0;

  // --- palette hardware -----------------------------------------------------
  // The highest device colour (15 on every screen the viewer draws on).
  virtual int getmaxcolor() const = 0;
  // colourRegister 0-255; red, green, blue 0-63.
  virtual void setrgbpalette(int colourRegister, int red, int green, int blue) = 0;
  // Video service 10h: all 16 palette registers and the border from 17 bytes;
  // one palette register (EGA code); the border; the colour page (0-3).
  virtual void setAllPalette(const std::uint8_t bytes[17]) = 0;
  virtual void setPaletteRegister(int reg, int value) = 0;
  virtual void setBorder(int value) = 0;
  virtual void selectColourPage(int page) = 0;

  // --- what the viewer shows, for the front ends ---------------------------
  // The file loop starts showing a file: its name as the prompts give it.
  virtual void fileShown(const std::string& name) { (void)name; }
  // Picture `number` of the file (1 first, counted from the file's first
  // byte) is on the screen and the viewer waits at its end; again after
  // every redraw of it.
  virtual void pictureShown(int number) { (void)number; }
  // The file ended before its END METAFILE; `number` is the picture whose
  // body was being drawn then (what was drawn of it is on the screen), or 0.
  virtual void fileCutShort(int number) { (void)number; }
  // Whether the viewer waits at a picture the file ended in, as at the end
  // of a picture, so that a person sees what was drawn of it. The
  // exporters write it as it is and go on.
  virtual bool waitsAtCutPicture() const { return false; }
  // The file shown holds `total` pictures (asked only of a device that
  // countsPictures), so that it can say "picture N of M".
  virtual bool countsPictures() const { return false; }
  virtual void picturesCounted(int total) { (void)total; }
  // A viewer of today's kind (the window or the page in the modern mode):
  // the last picture stays until Escape, Left at the whole picture goes
  // back, and the files of a pattern follow without a prompt.
  virtual bool modernViewer() const { return false; }
  // The key help over the picture: the lines shown until hideHelp. False
  // when the device has no way to show it (the key then beeps).
  virtual bool showHelp(const std::vector<std::string>& lines) {
    (void)lines;
    return false;
  }
  virtual void hideHelp() {}
  // A message about the file where the user looks: shown on the screen
  // (opening one if need be) and waited at for a key. False when the device
  // does not (the console's message is then all there is).
  virtual bool showMessage(const std::string& text) {
    (void)text;
    return false;
  }
  // What the pointer did since the last key kKeyPointer: zoom in about a
  // point or move the view by a distance, both as fractions of the screen
  // (1 << 16 the whole width or height, y down). False when nothing is
  // waiting.
  virtual bool takePointerAction(PointerAction* action) {
    (void)action;
    return false;
  }
};

}  // namespace zant
