// The shapes of a picture kept as vectors: the part the SVG writer and the
// cairo surface (PDF, EPS) share. The interpreter draws on a vector surface
// as it draws on the modern true-colour screen it stands in for (that
// screen's size, pixel shape and metrics, read from `screen`), so the
// shapes arrive as that screen would draw them; a vector surface keeps
// them as paths, patterns, images and groups instead of pixels.
//
// What is common here: colours resolved to red, green and blue, open paths
// chained as the raster chains them (and thinned as it thins them), marker
// symbols and text runs turned into polylines, groups kept nested. Each
// writer supplies the drawing of one path, one area, one image, one text
// and the groups.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surface/surface.h"

namespace zant {

// A colour as red << 16 | green << 8 | blue.
using Rgb = std::uint32_t;

// Polylines (or rings) in 1/16 drawing pixels, each open or closed.
struct Polylines {
  std::vector<SurfacePoint> points;
  std::vector<std::int32_t> counts;
  std::vector<bool> closed;
  void clear() {
    points.clear();
    counts.clear();
    closed.clear();
  }
  bool empty() const { return counts.empty(); }
};

// The kinds of nested group a vector surface keeps open.
enum class GroupKind : std::uint8_t { kLayer, kObject, kLimit };

// The 16 device colours as the default palette shows them, for the colours
// that reach a true-colour surface as device colours (the background of a
// screen never given one).
Rgb deviceColourRgb(int colour);

// Text made safe for XML and for cairo: invalid UTF-8 and characters XML
// does not allow each become U+FFFD.
std::string validUtf8(std::string_view text);

// Thins a solid chain as the raster does: runs of points within
// `tolerance` (1/16 pixels) of one segment become that segment, repeated
// points go.
std::vector<SurfacePoint> thinnedChain(std::span<const SurfacePoint> points, std::int32_t tolerance);

// How long one of `count` cells from a to b is drawn, in drawing pixels.
double cellSide(SurfacePoint a, SurfacePoint b, int count);

// An RGBA image (straight alpha, row-major) of a grid of colours.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // alpha << 24 | red << 16 | green << 8 | blue
};

// A dash pattern as lengths in drawing pixels, on and off in turn from an
// on (possibly 0 long) length; each bit `scale` (16.16) pixels. Empty for a
// solid pattern; a pattern without a bit set gives {0, 16 bits}.
std::vector<double> dashLengths(std::uint16_t pattern, std::int32_t scale);

// One tile of a hatch (Paint::kHatch) laid from the surface's corner: a
// square of `size` drawing pixels and the quadrilaterals of its lines
// (x, y four times) in the tile.
struct HatchTile {
  double size = 0;
  std::vector<std::array<double, 8>> quads;
};
// `repeats` x `repeats` spacings a tile (1 to 64).
HatchTile hatchTile(const Paint& paint, int repeats = 1);

// A ramp as a gradient: colour stops at offsets 0 to 1 along the vector
// from (0, 0) to (1, 0) (parallel) or out to the unit circle (elliptical)
// of the gradient space, which `matrix` maps to drawing pixels (xx, yx,
// xy, yy, x0, y0 as cairo's). A ramp that is not smooth keeps each stage's
// colour up to the next stage (a step), as the dither reads from afar.
struct GradientForm {
  bool elliptical = false;
  double matrix[6] = {1, 0, 0, 1, 0, 0};
  std::vector<std::pair<double, Rgb>> stops;
  bool valid = false;
};

class VectorSurface : public Surface {
 public:
  // `screen`: the modern screen this surface stands in for (its size and
  // metrics are read from it at every call, so a screen resized per picture
  // is followed).
  explicit VectorSurface(const Surface& screen) : screen_(screen) {}

  int surfaceWidth() const override { return screen_.surfaceWidth(); }
  int surfaceHeight() const override { return screen_.surfaceHeight(); }
  void pixelAspect(int* xAspect, int* yAspect) const override { screen_.pixelAspect(xAspect, yAspect); }
  ScreenMetrics metrics() const override { return screen_.metrics(); }

  void clear() override;
  void setBackground(DeviceColour colour) override;
  void defineCellColour(int value, DeviceColour colour) override;
  void setClip(const SurfaceRect& clip) override;
  void fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) override;
  void strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) override;
  void endPath() override;
  void drawCells(const CellArray& cells) override;
  void drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) override;
  void drawText(const TextStrokes& text) override;
  void drawOutlineText(const OutlineText& text) override;
  void beginRegion() override;
  void endRegion() override;
  void beginLimit(bool inside) override;
  void endLimit() override;
  void beginLayer(int opacity) override;
  void endLayer() override;
  void beginObject(std::string_view id, std::string_view type) override;
  void endObject() override;

  // Ends what is open (the path, the groups): before the picture is written.
  void finishPicture();

 protected:
  // The colour a device colour shows.
  Rgb rgbOf(DeviceColour colour) const;
  // The colour a cell or pattern byte shows; false for kNoCellColour.
  bool cellRgb(CellColour colour, Rgb* rgb) const;
  bool patternByteRgb(std::uint8_t value, Rgb* rgb) const;
  Rgb background() const { return rgbOf(background_); }
  // The clip in force, or false when it is the whole surface.
  bool clipped(SurfaceRect* clip) const;
  // The images of the cells of a cell array, of a pattern of cells and of
  // an 8 x 8 bit pattern (0 bits transparent without a gap colour).
  RgbaImage cellImage(const CellArray& cells) const;
  RgbaImage patternImage(const PatternFill& pattern) const;
  RgbaImage bitImage(const Paint& paint) const;
  int depth() const { return static_cast<int>(groups_.size()); }
  GradientForm gradientOf(const ColourRamp& ramp) const;

  // What a writer draws.
  virtual void startPicture(Rgb background) = 0;
  virtual void drawArea(const Rings& rings, FillRule rule, const Paint& paint) = 0;
  // Polylines stroked in one style (joined at their inner points; closed
  // ones at their start too); `dashed`: the style's pattern is not solid.
  virtual void drawLines(const Polylines& lines, const StrokeStyle& stroke) = 0;
  // A circle (markers 1 and 4): filled, or stroked with `stroke`.
  virtual void drawCircle(SurfacePoint centre, std::int32_t radiusX, std::int32_t radiusY, bool filled,
                          const StrokeStyle& stroke) = 0;
  virtual void drawImage(const CellArray& cells, const RgbaImage& image) = 0;
  // The characters of a text run, kept for search and selection (not seen).
  virtual void keepText(const TextStrokes& text, const std::string& characters) = 0;
  // A run in an outline font, its characters made valid: by default its
  // glyphs' outlines, with the characters kept.
  virtual void writeOutlineText(const OutlineText& text, const std::string& characters);
  // A protection region: the areas filled since beginRegion.
  virtual void defineRegion(const std::vector<Polylines>& areas, const std::vector<FillRule>& rules) = 0;
  virtual void openGroup(GroupKind kind, int opacity, bool inside, std::string_view id) = 0;
  virtual void closeGroup(GroupKind kind) = 0;

 private:
  void flushPath();
  void closeGroupsTo(GroupKind kind);

  const Surface& screen_;
  DeviceColour background_ = 0;
  DeviceColour cellColours_[256] = {};
  SurfaceRect clip_{0, 0, -1, -1};
  bool clipSet_ = false;
  // The open chained path and its style.
  std::vector<SurfacePoint> open_;
  StrokeStyle openStyle_{};
  // Areas of the region being defined.
  bool definingRegion_ = false;
  std::vector<Polylines> regionAreas_;
  std::vector<FillRule> regionRules_;
  std::vector<GroupKind> groups_;
};

}  // namespace zant
