// The software raster behind both front ends: a 16-colour frame buffer with
// the EGA/VGA palette hardware in front of it.
//
// Pixels hold device colours 0-15. What a colour looks like is worked out
// only when the screen is shown or exported: pixel value -> palette register
// (6 bits) -> on VGA, colour register page x 64 + register (6-bit red, green,
// blue), on EGA the register's EGA code itself. A palette change therefore
// recolours everything already drawn, as on the real hardware.
//
// Coordinates handed to the drawing calls are 16-bit (the library's int was
// 16 bits): larger values are truncated to 16 bits first. Lines are clipped
// arithmetically, so a segment from -32768 to 32767 costs only the pixels
// that are visible.
//
// RasterDevice does the drawing and the palette. Keyboard, timing, sound and
// adapter detection belong to the front ends (HeadlessDevice, WindowDevice).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/viewer_console.h"
#include "raster/colour_ramp.h"
#include "raster/fill_pool.h"
#include "platform/png_writer.h"
#include "raster/true_colour_raster.h"
#include "surface/surface.h"

namespace zant {

// setlinestyle styles.
inline constexpr int kSolidLine = 0;
inline constexpr int kUserBitLine = 4;

// graphresult of a call with arguments out of range (setviewport).
inline constexpr int kGrError = -11;

// A colour as the hardware holds it: red, green and blue, 0-63 each.
struct Rgb6 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// The colour of a 6-bit EGA code: bits 2, 1, 0 two-thirds red, green, blue;
// bits 5, 4, 3 one-third.
Rgb6 egaColour(int code);

// A 6-bit component as 8 bits: (v x 255 + 31) / 63.
constexpr std::uint8_t eightBit(int sixBit) {
  return static_cast<std::uint8_t>(((sixBit & 63) * 255 + 31) / 63);
}

// The adapter names the front ends accept: "vga", "ega", "vga-mono", "none"
// (any case). Returns false for anything else and leaves *adapter alone.
bool parseAdapterName(std::string_view name, AdapterCode* adapter);

class RasterDevice : public ViewerConsole, public Surface {
 public:
  explicit RasterDevice(AdapterCode adapter);
  ~RasterDevice() override;

  // Draws on a modern screen (any size, 32 bits a pixel) instead of the
  // 16-colour one from the next initgraph on; a screen of width 0 goes back
  // to the 16-colour one.
  void useModernScreen(const ModernScreen& screen);
  // Gives the modern screen another size at once (the window's); what was
  // drawn is gone, the palette, styles and colours stay. The picture is to
  // be drawn again.
  void resizeModernScreen(int width, int height);
  // The modern screen's frame; null on the 16-colour screen.
  const TrueColourRaster* modernScreen() const { return modern_ ? &*modern_ : nullptr; }
  TrueColourRaster* modernScreen() { return modern_ ? &*modern_ : nullptr; }
  // What the modern screen's pixel values show now, for writing it.
  ShownColours shownColours() const;

  // --- graphics mode (the console) ------------------------------------
  void registerfarbgidriver() override {}
  void initgraph(int driver, int mode) override;
  int graphresult() override;
  void closegraph() override;
  bool graphicsActive() const override { return active_; }

  // --- prompts (the console) ------------------------------------------
  void setPromptColour(int colour) override { setcolor(colour); }
  void drawPrompt(int x, int y, std::string_view text) override;

  // --- the graphics library's drawing calls, which the surface's calls
  // are drawn with (virtual for the headless device's call recorder) ----
  virtual void cleardevice();
  virtual void setviewport(int left, int top, int right, int bottom, int clip);
  int getmaxx() const { return width_ - 1; }
  int getmaxy() const { return height_ - 1; }
  int getmaxcolor() const override { return 15; }
  void getaspectratio(int* xasp, int* yasp) const;

  void setrgbpalette(int colourRegister, int red, int green, int blue) override;

  virtual void setcolor(int colour);
  int getcolor() const { return colour_; }
  virtual void setlinestyle(int style, std::uint16_t pattern, int thickness);
  virtual void moveto(int x, int y);
  virtual void lineto(int x, int y);
  virtual void line(int x1, int y1, int x2, int y2);
  int getx() const { return currentX_; }
  int gety() const { return currentY_; }
  virtual void drawpoly(int n, const std::int16_t* points);
  // How drawpoly thins a chain before drawing it now (the tolerance in
  // 1/16 pixels, see thinChain; 0: it does not), and the chain drawn as it
  // is, already thinned.
  int chainThinning() const;
  void drawThinnedPoly(int n, const std::int16_t* points);
  virtual void setfillstyle(int pattern, int colour);
  virtual void fillpoly(int n, const std::int16_t* points);
  virtual void bar(int left, int top, int right, int bottom);
  virtual void fillellipse(int x, int y, int xRadius, int yRadius);
  virtual void circle(int x, int y, int radius);
  virtual void settextjustify(int horizontal, int vertical);
  virtual void outtext(const char* text);

  // The area filler's direct write: every pixel (x, y), xl <= x <= xr, whose
  // mask bit 7 - (x mod 8) is set takes the colour. Absolute screen
  // coordinates, no viewport; pixels off the screen are not written.
  virtual void fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask);
  // The same for an interpolated interior: pixels xl to xr of row y each in
  // the ramp's colour at its centre, which the raster works out itself.
  virtual void fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp);

  virtual void beginRegionMask();
  virtual void endRegionMask();
  virtual void beginMaskedDrawing(bool inside);
  virtual void endMaskedDrawing();
  virtual void beginTranslucent(int alpha);
  virtual void endTranslucent();

  ScreenMetrics screenMetrics() const;
  virtual void setLineEnds(int cap, int join);
  virtual void endLines();
  virtual void setTrueBackground(DeviceColour colour);
  void defineCellColour(int value, DeviceColour colour) override;

  // --- the drawing surface (raster_surface.cpp, raster_area_fill.cpp,
  // raster_cells.cpp, raster_markers.cpp) --------------------------------
  Surface& surface() override { return *this; }
  // The scan-line filler's pool (the run's, made at start-up); without one
  // areas are not filled.
  void attachFillPool(FillNodePool* pool) override { pool_ = pool; }
  int surfaceWidth() const override { return width_; }
  int surfaceHeight() const override { return height_; }
  void pixelAspect(int* xAspect, int* yAspect) const override { getaspectratio(xAspect, yAspect); }
  ScreenMetrics metrics() const override { return screenMetrics(); }
  void clear() override { cleardevice(); }
  void setBackground(DeviceColour colour) override { setTrueBackground(colour); }
  void setClip(const SurfaceRect& clip) override;
  // The rectangle drawing is clipped to now (absolute).
  SurfaceRect clipRect() const {
    const Rect r = drawingClip();
    return {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top), static_cast<std::int32_t>(r.right),
            static_cast<std::int32_t>(r.bottom)};
  }
  void fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) override;
  void strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) override;
  void endPath() override { endLines(); }
  void drawCells(const CellArray& cells) override;
  void drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) override;
  void drawText(const TextStrokes& text) override;
  void beginRegion() override { beginRegionMask(); }
  void endRegion() override { endRegionMask(); }
  void beginLimit(bool inside) override { beginMaskedDrawing(inside); }
  void endLimit() override { endMaskedDrawing(); }
  void beginLayer(int opacity) override { beginTranslucent(opacity); }
  void endLayer() override { endTranslucent(); }

  // --- video service 10h ------------------------------------------------
  void setAllPalette(const std::uint8_t bytes[17]) override;
  void setPaletteRegister(int reg, int value) override;
  void setBorder(int value) override;
  void selectColourPage(int page) override;

  // --- what the screen shows (front ends and tests) ---------------------
  AdapterCode adapter() const { return adapter_; }
  int width() const { return width_; }    // 0 before the first initgraph
  int height() const { return height_; }
  // The raw device colour 0-15 at absolute (x, y); -1 off the screen.
  int pixel(int x, int y);
  // What device colour `value` (0-15) shows through the palette. On a VGA
  // with a monochrome display the colour register is shown as the grey
  // (30 red + 59 green + 11 blue) / 100, rounded down.
  Rgb6 shownColour(int value) const;
  Rgb6 shownPixel(int x, int y);  // black off the screen
  Rgb6 borderColour() const;
  // The whole screen as 8-bit RGB, rows top first: width x height x 3 bytes.
  void renderRgb(std::vector<std::uint8_t>& out);
  std::vector<std::uint8_t> renderRgb();
  // The screen for the PNG writer: the frame's device colours (one byte a
  // pixel), the palette (8-bit RGB of the 16 device colours, those that show
  // the same colour sharing an entry) and the table from device colour to
  // palette entry.
  const std::uint8_t* frame() const { return frame_.data(); }
  void screenPalette(std::vector<PngColour>& palette, std::uint8_t entryOf[256]) const;

  int paletteRegister(int reg) const;  // 0-15; -1 for another number
  int borderValue() const { return border_; }
  int colourPage() const { return colourPage_; }
  Rgb6 colourRegister(int index) const;  // 0-255; black for another number
  int fillColour() const { return fillColour_; }
  int lineThickness() const { return thickness_; }
  std::uint16_t linePattern() const { return pattern_; }

 protected:
  // A detecting front end learns its adapter after construction.
  void setAdapter(AdapterCode adapter) { adapter_ = adapter; }
  // For a front end whose own part of starting graphics failed (no window):
  // graphics stay off and graphresult reports `result`.
  void abandonGraphics(int result);
  // Called after every change of the pixels or of the palette; cheap for the
  // headless device, a chance to present for the window.
  virtual void screenChanged() {}
  // False while the frame holds a region mask being drawn, which is no
  // picture to show.
  bool framePresentable() const { return !buildingMask_; }

  // What the drawing calls leave behind besides the pixels and the palette:
  // the viewport, the current position, the styles, the cell colours, the
  // line ends and where a protection region's drawing stands. Taken where a kept list of drawing calls starts, so that
  // the same calls can draw the picture again (band by band).
  struct DrawingState {
    int viewLeft = 0;
    int viewTop = 0;
    int viewRight = -1;
    int viewBottom = -1;
    bool clip = true;
    bool clipsAll = false;
    int colour = 15;
    int fillPattern = 1;
    int fillColour = 15;
    std::uint16_t pattern = 0xFFFF;
    int lineStyle = 0;
    int thickness = 1;
    std::int16_t currentX = 0;
    std::int16_t currentY = 0;
    int textHorizontal = 0;
    int textVertical = 2;
    bool chainGoesOn = false;
    DeviceColour cellColours[256] = {};
    int cap = kCapButt;
    int join = kJoinMitre;
    DeviceColour trueBackground = -1;
    // A region's mask being drawn, or a primitive drawn within its limits.
    bool buildingMask = false;
    bool maskedDrawing = false;
  };
  DrawingState drawingState() const;
  void restoreDrawingState(const DrawingState& state);
  // The rows the modern screen's frame holds from the next initgraph on
  // (-1: all of them; 0: none, the picture is drawn again band by band
  // when it is written).
  void setModernLiveRows(int rows) { modernLiveRows_ = rows; }

 private:
  // An inclusive rectangle in absolute screen coordinates; empty when
  // right < left or bottom < top.
  struct Rect {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
  };

  Rect drawingClip() const;  // raster_device.cpp
  // raster_surface.cpp: a surface point relative to the viewport, as the
  // drawing calls take it; the line style, colour and line ends of a
  // stroke, set where they differ from those in force.
  int relativeX(const SurfacePoint& p) const { return static_cast<int>(wholePixel(p.x) - viewLeft_); }
  int relativeY(const SurfacePoint& p) const { return static_cast<int>(wholePixel(p.y) - viewTop_); }
  void useStroke(const StrokeStyle& stroke);
  void moveIfElsewhere(int x, int y);
  // The points relative to the viewport, in scratch_.
  const std::int16_t* relativePoints(std::span<const SurfacePoint> points);
  // raster_area_fill.cpp: an area filled with its edge (fillpoly).
  void fillOutlined(const Rings& rings, const Paint& paint, const StrokeStyle& edge);
  void resetPalette();       // raster_palette.cpp
  // raster_lines.cpp
  void drawSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                   const Rect& clip);
  void traceSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                    int shift, const Rect& clip);
  void walkInside(int x0, int y0, int x1, int y1);
  // raster_fills.cpp
  void fillRow(std::int64_t y, std::int64_t xl, std::int64_t xr, int colour, const Rect& clip);
  void fillPolygon(int n, const std::int16_t* points, const Rect& clip);
  void drawEllipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry,
                   bool filled);
  // raster_text.cpp
  void plot(std::int64_t x, std::int64_t y, int colour, const Rect& clip);
  // The modern screen's chain of wide lines ends (its caps are drawn).
  void endChain();
  TrueColourRaster::Clip modernClip(const Rect& clip) const {
    return {clip.left, clip.top, clip.right, clip.bottom};
  }

  AdapterCode adapter_;
  bool active_ = false;
  int graphResult_ = kGrOk;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> frame_;  // width_ x height_ device colours
  std::optional<TrueColourRaster> modern_;  // the modern screen, drawn instead of frame_
  // Whether the next lineto goes on from the modern chain's end.
  bool chainGoesOn_ = false;
  std::vector<std::int16_t> chainPoints_;  // a wide line's thinned points
  // Whether a segment from row y1 to row y2 lies wholly above or below the
  // modern frame's rows by more than its caps and joins reach (a mitre 4
  // half widths) at the current width.
  bool beyondFrameRows(std::int64_t y1, std::int64_t y2) const {
    const std::int64_t margin = 2 * std::int64_t{thickness_} + 2;
    const std::int64_t top = std::int64_t{modern_->bandTop()} - margin;
    const std::int64_t bottom = std::int64_t{modern_->bandTop()} + modern_->bandRows() - 1 + margin;
    return (y1 < top && y2 < top) || (y1 > bottom && y2 > bottom);
  }
  int modernLiveRows_ = -1;
  // The modern screen's cell colours 16 to 254 (0: none defined).
  DeviceColour cellColours_[256] = {};
  // The pixel value of a colour on the modern screen.
  std::uint32_t modernValue(int colour) const {
    if (isTrueColour(colour)) return static_cast<std::uint32_t>(colour & (kTrueColourFlag | 0xFFFFFF));
    const int low = colour & 255;
    if (low >= 16 && cellColours_[low] != 0) return static_cast<std::uint32_t>(cellColours_[low]);
    return static_cast<std::uint32_t>(colour & 15);
  }

  // Viewport, absolute and inclusive, and its clip flag.
  int viewLeft_ = 0;
  int viewTop_ = 0;
  int viewRight_ = -1;
  int viewBottom_ = -1;
  bool clip_ = true;

  int colour_ = 15;
  int fillPattern_ = 1;
  int fillColour_ = 15;
  std::uint16_t pattern_ = 0xFFFF;  // the line pattern in use (solid: all ones)
  int lineStyle_ = kSolidLine;
  int thickness_ = kNormWidth;
  std::int16_t currentX_ = 0;  // relative to the viewport
  std::int16_t currentY_ = 0;
  int textHorizontal_ = 0;
  int textVertical_ = 2;

  std::uint8_t paletteRegisters_[16] = {};
  std::uint8_t border_ = 0;
  int colourPage_ = 0;
  Rgb6 colourRegisters_[256] = {};

  // Protection regions: the frame kept while a mask or a masked primitive
  // is drawn, and the mask.
  std::vector<std::uint8_t> keptFrame_;
  std::vector<std::uint8_t> regionMask_;  // the frame the region drew: kUntouched outside it
  // The length of the frame's rows (the whole frame when it is not rows of
  // the screen's width).
  std::size_t frameRowLength() const;
  bool buildingMask_ = false;
  bool maskedDrawing_ = false;
  bool maskInside_ = true;

  FillNodePool* pool_ = nullptr;
  bool clipsAll_ = false;  // setClip was given an empty rectangle
  std::vector<std::int16_t> scratch_;
};

}  // namespace zant
