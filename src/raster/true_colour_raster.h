// The modern screen's frame: 32 bits a pixel, any size up to 16384 on a
// side, drawn by the raster device in place of its 16-colour frame.
//
// A pixel holds a device colour 0-15 (shown through the palette when the
// picture is written, so a palette change still recolours what is drawn, as
// on the 16-colour screen), a colour with kTrueColourFlag (its own red,
// green and blue), or kClearedPixel (the background the screen was cleared
// to: the true background colour when one was given, else device colour 0;
// transparent in a picture written with a transparent background).
//
// With smoothing the picture is drawn at `factor` times its size on both
// axes and every block of factor x factor drawing pixels (samples) is
// averaged into one pixel when the picture is written (integer arithmetic,
// colours weighted by their opacity). The frame holds one value a picture
// pixel while all its samples are alike (most of any picture) and a block
// of factor x factor samples only for pixels that an edge crosses, so that a
// smooth picture takes little more memory or clearing than a sharp one. A
// pixel whose samples are all made alike again goes back to one value.
// Spans of one colour on consecutive rows of one pixel row (a filled area's
// interior) are gathered and written as whole pixels. The frame may hold
// only a band of the screen's rows: drawing outside the band is clipped
// away, so that a tall screen can be drawn one band at a time.
//
// Wide lines are drawn as polygons around their centre line (sampled at the
// pixel centres, 1/256 pixel precision), with caps at the ends of a chain
// and joins between its segments.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "raster/colour_ramp.h"
#include "surface/screen_metrics.h"

namespace zant {

// What the user asks of a modern screen.
struct ModernScreen {
  int width = 0;   // the picture's pixels; 0: no modern screen
  int height = 0;
  bool trueColour = false;
  bool smooth = false;
  bool transparent = false;  // the cleared background written transparent
  bool strokedText = false;  // --fonts stroke: text in the stroked fonts, not the files' outline fonts
};

inline constexpr int kModernSideMax = 16384;
inline constexpr std::uint32_t kClearedPixel = 0x2000000;
// The most a modern screen's frame may take at once (bytes, supersampling
// included). A larger screen is drawn band by band when it is written: the
// drawing calls since the screen was last cleared are kept and drawn again
// for each band of rows, so that memory is bounded by the band.
inline constexpr std::size_t kModernFrameBudget = std::size_t{192} << 20;

// The supersampling factor of a smooth screen: 4, or less where 4 times the
// larger side would not fit the 16-bit device coordinates; 1 without
// smoothing.
int smoothFactor(const ModernScreen& screen);

// What the pixels of a picture show, for writing it: the 16 device colours
// as the palette shows them and the background, 8-bit red, green, blue.
struct ShownColours {
  std::uint8_t device[16][3] = {};
  std::uint8_t background[3] = {};
  bool transparent = false;
};

class TrueColourRaster {
 public:
  // An inclusive rectangle of absolute drawing pixels.
  struct Clip {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
  };

  explicit TrueColourRaster(const ModernScreen& screen);

  const ModernScreen& screen() const { return screen_; }
  int factor() const { return factor_; }
  // The drawing size (the picture's size times the factor).
  int width() const { return width_; }
  int height() const { return height_; }
  ScreenMetrics metrics() const { return metrics_; }

  // The rows the frame holds: bandTop to bandTop + bandRows - 1 (whole
  // blocks of the factor). Allocates the frame; clears it.
  void setBand(int bandTop, int bandRows);
  int bandTop() const { return bandTop_; }
  int bandRows() const { return bandRows_; }

  void clear();
  void setTrueBackground(DeviceColour colour) { background_ = colour; }
  DeviceColour trueBackground() const { return background_; }

  // Line ends and corners for the chains drawn next.
  void setLineEnds(int cap, int join) {
    cap_ = cap;
    join_ = join;
  }
  int cap() const { return cap_; }
  int join() const { return join_; }

  void put(std::int64_t x, std::int64_t y, std::uint32_t value, const Clip& clip) {
    if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
    if (x < 0 || x >= width_ || y < bandTop_ || y >= bandTop_ + bandRows_) return;
    flushPending();
    const int row = static_cast<int>(y - bandTop_);
    if (buildingMask_ || maskedDrawing_) {
      writeRun(row, static_cast<int>(x), static_cast<int>(x), value);  // into the mask, or within it
    } else {
      setSample(static_cast<int>(x), row, value);
    }
  }
  void fillRow(std::int64_t y, std::int64_t xl, std::int64_t xr, std::uint32_t value,
               const Clip& clip);
  // fillSpan's pattern on this screen: mask bit 7 - (x / scale mod 8).
  void fillSpan(int xl, int y, int xr, std::uint32_t value, std::uint8_t mask);
  // A span of a ramp whose colours are pixel values of this screen
  // (true_colour_ramps.cpp). A dithered ramp's colours are those of the
  // drawing pixels; a smooth one's are those of the picture's pixels, so
  // that a smoothed ramp keeps a block of samples only where an edge
  // crosses a pixel.
  void fillRampSpan(int xl, int y, int xr, const ColourRamp& ramp);

  // A segment `thickness` pixels wide from (x1, y1) to (x2, y2), absolute,
  // with the dash pattern laid along its major axis at the screen's scale
  // from its start. `continues` says that it goes on from where the last one
  // ended (a join is drawn there); otherwise the chain before it is ended.
  void wideSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                   int thickness, std::uint16_t pattern, std::uint32_t value, const Clip& clip,
                   bool continues);
  // After passSegment, the chain goes on through more such segments of it
  // to (x, y), the last of them (dx, dy) long.
  void passOn(std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy) {
    if (!chainOpen_) return;
    chainEnd_ = Point{x * 256 + 128, y * 256 + 128};
    endPending_ = true;
    endDx_ = dx;
    endDy_ = dy;
  }
  // Where the chain of wide segments stands: the end of the last one, for
  // the join with the next and for its cap.
  void endChain(const Clip& clip);
  // A segment that lies beyond the frame's rows by more than its caps and
  // joins reach: nothing of it is drawn, but the chain goes on through it
  // as through a drawn one (its direction worked out only if a join or cap
  // that may show needs it).
  void passSegment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                   int thickness, std::uint16_t pattern, std::uint32_t value, const Clip& clip,
                   bool continues);

  // Protection regions. What is drawn between beginRegionMask and
  // endRegionMask is not drawn but becomes the region's mask (the samples
  // it would have covered); what is drawn between beginMaskedDrawing and
  // endMaskedDrawing shows only inside the mask (or only outside it), the
  // samples elsewhere left as they were. Either costs what is drawn.
  void beginRegionMask();
  void endRegionMask();
  void beginMaskedDrawing(bool inside);
  void endMaskedDrawing();
  bool buildingMask() const { return buildingMask_; }

  // What is drawn between these shows over what lay beneath at opacity
  // alpha (0 to 255), blended once wherever it was drawn; `shown` gives
  // the colours of device colours and of the background
  // (true_colour_translucency.cpp).
  void beginTranslucent(int alpha);
  void endTranslucent(const ShownColours& shown);

  // Drawing pixel (x, y) of the band; 0 outside. Reading the frame, like
  // writeRows, first writes out the spans still gathered, hence not const.
  std::uint32_t at(int x, int y);
  // Picture pixels that hold a block of samples now (for tests and figures).
  std::size_t blocksInUse() const { return blockCount_ - freeBlocks_.size(); }
  // The picture's rows first to first + count - 1 (in picture pixels, within
  // the band) as 8-bit red, green, blue and alpha, averaged over the
  // factor's blocks.
  void writeRows(int first, int count, const ShownColours& shown, std::uint8_t* rgba);

 private:
  struct Point {  // 1/256 pixel, pixel centres at 128
    std::int64_t x;
    std::int64_t y;
  };
  void fillConvex(const Point* points, int n, std::uint32_t value, const Clip& clip);
  void fillDisc(Point centre, std::int64_t radius, std::uint32_t value, const Clip& clip);
  void quad(Point a, Point b, std::int64_t ox, std::int64_t oy, std::uint32_t value,
            const Clip& clip);
  void cap(Point end, std::int64_t ux, std::int64_t uy, std::int64_t half, std::uint32_t value,
           const Clip& clip);
  void corner(Point v, std::int64_t px, std::int64_t py, std::int64_t ux, std::int64_t uy,
              std::int64_t half, std::uint32_t value, const Clip& clip);
  Clip bandClip(const Clip& clip) const;

  // The frame's storage. A pixel value with kBlock set is the index of its
  // block of samples (row by row) in samples_; any other value is every
  // sample's. Sample coordinates are drawing pixels relative to the band.
  static constexpr std::uint32_t kBlock = 0x80000000u;
  struct Store {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> samples;
    std::vector<std::uint32_t> freeBlocks;
    std::size_t blockCount = 0;
  };
  std::uint32_t sample(int x, int y) const;
  void setSample(int x, int y, std::uint32_t value);
  // Samples xl to xr of row y (band-relative, inside the frame): into the
  // mask while one is built, within the mask's limits while it limits
  // drawing (writeRun), or as they are (writeSamples).
  void writeRun(int y, int xl, int xr, std::uint32_t value);
  void writeSamples(int y, int xl, int xr, std::uint32_t value);
  // A span of drawing row y, clipped: gathered with the spans below it when
  // they make whole pixels, else written at once.
  void span(std::int64_t y, std::int64_t xl, std::int64_t xr, std::uint32_t value);
  // Writes the gathered spans out: before anything else touches the frame,
  // and before it is looked at.
  void flushPending();
  // The spans of the factor's rows from `top` (the first row of a picture
  // pixel row; left > right where a row has none), all of one value; like
  // writeRun, into the mask or within its limits.
  void writeGroup(int top, const int* left, const int* right, std::uint32_t value);
  void writeGroupSamples(int top, const int* left, const int* right, std::uint32_t value);
  // A group's spans into the mask while one is built, within the mask's
  // limits while it limits drawing, else as they are: write(left, right)
  // writes a group (of the same rows, parts of those spans).
  template <typename Write>
  void writeGated(int top, const int* left, const int* right, Write write);
  template <typename Write>
  void writeMasked(int top, const int* left, const int* right, Write write);
  template <int F>
  void writeGroupOf(int top, const int* left, const int* right, std::uint32_t value);
  // The same for a smooth ramp: each picture pixel in the ramp's colour at
  // its centre (true_colour_ramps.cpp).
  void writeRampGroup(int top, const int* left, const int* right, const ColourRamp& ramp);
  // The picture pixel of a drawing coordinate, and the place in it.
  int whole(int v) const { return shift_ >= 0 ? v >> shift_ : v / factor_; }
  int part(int v) const { return shift_ >= 0 ? v & (factor_ - 1) : v % factor_; }
  std::uint32_t newBlock(std::uint32_t fill);
  void releaseBlock(std::uint32_t* pixel);
  void resetStore(std::uint32_t fill);

  ModernScreen screen_;
  ScreenMetrics metrics_;
  int factor_ = 1;
  int width_ = 0;
  int height_ = 0;
  int bandTop_ = 0;
  int bandRows_ = 0;
  int blockSize_ = 1;   // factor x factor
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint32_t> samples_;
  std::vector<std::uint32_t> freeBlocks_;
  std::size_t blockCount_ = 0;
  int shift_ = 0;  // log2 of the factor when it is a power of two, else -1
  bool dirty_ = true;  // drawn into since the last clearing
  // Spans gathered: rows pendingTop_ to pendingTop_ + pendingCount_ - 1
  // (the first at the top of a picture pixel row), all of one value or
  // (pendingRamp_) all of one smooth ramp.
  int pendingCount_ = 0;
  int pendingTop_ = 0;
  std::uint32_t pendingValue_ = 0;
  bool pendingRamp_ = false;
  ColourRamp pendingRampFill_{};
  int pendingLeft_[4] = {};
  int pendingRight_[4] = {};
  DeviceColour background_ = -1;  // none given: device colour 0
  int cap_ = kCapButt;
  int join_ = kJoinMitre;

  // The chain being drawn: the last wide segment's end, its direction (1/256
  // pixels, unit length 256 x half width) and style.
  bool chainOpen_ = false;
  Point chainEnd_{};
  Point chainStart_{};
  std::int64_t chainUx_ = 0;
  std::int64_t chainUy_ = 0;
  std::int64_t chainStartUx_ = 0;
  std::int64_t chainStartUy_ = 0;
  std::int64_t chainHalf_ = 0;
  std::uint32_t chainValue_ = 0;
  // A passed segment's direction not yet worked out: the pixel offsets of
  // the chain's last and first segments.
  bool endPending_ = false;
  bool startPending_ = false;
  std::int64_t endDx_ = 0;
  std::int64_t endDy_ = 0;
  std::int64_t startDx_ = 0;
  std::int64_t startDy_ = 0;
  void resolveChainDirections();
  void segment(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int thickness,
               std::uint16_t pattern, std::uint32_t value, const Clip& clip, bool continues,
               bool drawn);

  Store beneath_;  // the frame before a translucent drawing
  bool translucent_ = false;
  int alpha_ = 255;
  // A region's mask: the samples it covers as spans, row by row (band
  // rows maskTop_ to maskTop_ + maskRows_ - 1; row r's spans are
  // maskSpans_[maskRowStart_[r - maskTop_]] up to the next row's start),
  // sorted, apart and not touching. No mask: no rows.
  struct MaskSpan {
    int left;
    int right;
  };
  struct MaskPiece {  // a span drawn while the mask is built
    int row;
    int left;
    int right;
  };
  // The spans of band row y that lie in the mask, those of them that meet
  // xl to xr.
  std::pair<const MaskSpan*, const MaskSpan*> maskSpansOf(int y, int xl, int xr) const;
  // Calls shown(a, b) for each part of xl to xr of band row y that may
  // show while the mask limits drawing.
  template <typename Shown>
  void forEachShown(int y, int xl, int xr, Shown shown) const;
  void finishMask();
  int maskTop_ = 0;
  int maskRows_ = 0;
  std::vector<std::uint32_t> maskRowStart_;
  std::vector<MaskSpan> maskSpans_;
  std::vector<MaskPiece> maskPieces_;
  bool buildingMask_ = false;
  bool maskedDrawing_ = false;
  bool maskInside_ = true;
};

}  // namespace zant
