// The graphics device and the PC services the viewer draws and waits with.
//
// The viewer was written against a 16-colour EGA/VGA graphics library and the
// PC BIOS. This interface names those operations one by one, so the viewer's
// code reads as it always did; a software raster (raster_device.h) implements
// the drawing and the palette, and two front ends (a window and a headless PNG
// writer) add the keyboard, timing and sound.
//
// Coordinates are 16-bit pixels relative to the viewport's top-left corner,
// y down. Colours are device colours 0-15; what each one shows is decided by
// the palette registers, the colour page and the colour registers when the
// screen is presented, so a palette change recolours what is already drawn.
// A true-colour screen also takes colours with their own red, green and blue
// (DeviceColour, screen_metrics.h).
#pragma once

#include <cstdint>
#include <string>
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

// setlinestyle styles.
inline constexpr int kSolidLine = 0;
inline constexpr int kUserBitLine = 4;
inline constexpr int kNormWidth = 1;
inline constexpr int kThickWidth = 3;

// bioskey commands.
inline constexpr int kKeyRead = 0;  // wait for a keystroke and take it
inline constexpr int kKeyPeek = 1;  // non-zero when a keystroke waits; it stays queued

// A keystroke as bioskey reports it: character in the low byte, scan code in
// the high byte.
constexpr std::uint16_t makeKey(int character, int scanCode) {
  return static_cast<std::uint16_t>(((scanCode & 0xFF) << 8) | (character & 0xFF));
}

// A pointer command (Device::takePointerAction): x, y (and dx, dy) are
// fractions of the screen, 1 << 16 the whole width or height, y down; or a
// click on a picture's thumbnail (kShowPicture, x its number).
struct PointerAction {
  enum class Kind { kZoomIn, kZoomOut, kMove, kShowPicture } kind = Kind::kZoomIn;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};
inline constexpr std::int32_t kPointerWhole = 1 << 16;

class Device {
 public:
  virtual ~Device() = default;

  // What the viewer draws its pictures on.
  virtual Surface& surface() = 0;
  // The scan-line filler's pool of crossings, made once for the run (null
  // when it is given up).
  virtual void attachFillPool(FillNodePool* pool) { (void)pool; }

  // --- graphics library -------------------------------------------------
  virtual void registerfarbgidriver() = 0;
  virtual void initgraph(int driver, int mode) = 0;
  virtual int graphresult() = 0;  // result of the last initgraph, then kGrOk
  virtual void closegraph() = 0;
  virtual bool graphicsActive() const = 0;

  virtual void cleardevice() = 0;  // whole screen to colour 0, position (0, 0) of the viewport
  virtual void setviewport(int left, int top, int right, int bottom, int clip) = 0;
  virtual int getmaxx() const = 0;
  virtual int getmaxy() const = 0;
  virtual int getmaxcolor() const = 0;
  virtual void getaspectratio(int* xasp, int* yasp) const = 0;

  // colourRegister 0-255; red, green, blue 0-63.
  virtual void setrgbpalette(int colourRegister, int red, int green, int blue) = 0;

  virtual void setcolor(int colour) = 0;
  virtual int getcolor() const = 0;
  virtual void setlinestyle(int style, std::uint16_t pattern, int thickness) = 0;
  virtual void moveto(int x, int y) = 0;
  virtual void lineto(int x, int y) = 0;
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  virtual int getx() const = 0;
  virtual int gety() const = 0;
  // points: n pairs x, y.
  virtual void drawpoly(int n, const std::int16_t* points) = 0;
  virtual void setfillstyle(int pattern, int colour) = 0;
  virtual void fillpoly(int n, const std::int16_t* points) = 0;
  virtual void bar(int left, int top, int right, int bottom) = 0;
  virtual void fillellipse(int x, int y, int xRadius, int yRadius) = 0;
  virtual void circle(int x, int y, int radius) = 0;
  virtual void settextjustify(int horizontal, int vertical) = 0;
  virtual void outtext(const char* text) = 0;

  // --- BIOS and hardware services -----------------------------------------
  virtual int detectAdapter() = 0;  // an AdapterCode
  // Why no screen could be used, when the front end knows (no display could
  // be opened, and the reason); empty otherwise.
  virtual std::string displayProblem() const { return std::string(); }
  virtual int bioskey(int command) = 0;
  // Blocks until a keystroke waits (so that bioskey(kKeyPeek) is non-zero).
  // The window sleeps in its event wait and presents the screen; the headless
  // front end writes its picture and queues the next scripted key.
  virtual void waitForKey() = 0;
  virtual void delay(int milliseconds) = 0;
  virtual void sound(int hertz) = 0;
  virtual void nosound() = 0;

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

  // --- protection regions ---------------------------------------------------
  // What is drawn between beginRegionMask and endRegionMask is not shown:
  // the pixels it covers become the region mask, the screen stays as it was.
  virtual void beginRegionMask() {}
  virtual void endRegionMask() {}
  // What is drawn between beginMaskedDrawing and endMaskedDrawing shows only
  // inside the region mask (inside true) or only outside it.
  virtual void beginMaskedDrawing(bool inside) { (void)inside; }
  virtual void endMaskedDrawing() {}

  // --- translucency ----------------------------------------------------------
  // What is drawn between beginTranslucent and endTranslucent shows over
  // what lay beneath at opacity alpha (0 transparent to 255 opaque), as one
  // layer: where it overlaps itself it is not blended twice. Only a
  // true-colour screen blends; the others draw it opaque.
  virtual void beginTranslucent(int alpha) { (void)alpha; }
  virtual void endTranslucent() {}

  // --- screens of other sizes and depths -------------------------------------
  // The resolution-dependent constants the drawing code uses on this
  // device's screen (the 640-wide screen's unless it is a modern one).
  virtual ScreenMetrics screenMetrics() const { return kProfileScreen; }
  // The caps (LineCap) and joins (LineJoin) of the wide lines drawn next;
  // the 16-colour screen's lines have none.
  virtual void setLineEnds(int cap, int join) {
    (void)cap;
    (void)join;
  }
  // Ends the chain of wide lines being drawn, so that its caps (or, where it
  // ends where it started, its closing corner) are drawn now: at the end of
  // each primitive, which a later one must not join.
  virtual void endLines() {}
  // On a true-colour screen: what the cleared screen shows (a colour with
  // kTrueColourFlag), instead of device colour 0.
  virtual void setTrueBackground(DeviceColour colour) { (void)colour; }
  // On a true-colour screen: colour `value` (16 to 254) shows `colour` from
  // now on, for the cells of cell arrays, tiles and patterns, which are held
  // a byte each.
  virtual void defineCellColour(int value, DeviceColour colour) {
    (void)value;
    (void)colour;
  }
};

}  // namespace zant
