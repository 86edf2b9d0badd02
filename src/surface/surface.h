// The drawing surface: what the interpreter draws on, at the level of
// shapes in device space. A raster (16 colours or true colour) turns them
// into pixels; a recording surface keeps them for the tests; a vector
// writer would keep them as shapes.
//
// Coordinates are drawing pixels of the surface (a smooth screen's
// samples), x to the right and y down from the surface's top-left corner,
// in 1/16 pixel (kSubpixel) in 32 bits: a whole pixel p is 16 p. The
// drawing code works out whole pixels today, so every point it hands on is
// a whole pixel; the finer unit is room for shapes worked out finer.
//
// Colours are device colours (screen_metrics.h): 0-15 shown through the
// palette when the surface is shown, or on a true-colour surface colours of
// their own.
//
// The calls, one by one, as a contract (CONTRIBUTING.md has them too):
// - fillArea: the interior of rings by a fill rule, in a paint.
// - strokePath, endPath: lines of a width, caps, joins and a dash pattern.
// - drawCells: a cell array or a tile's cells between corner points.
// - drawMarkers: marker symbols centred on points.
// - drawText: a text run's glyph strokes, with the run's characters.
// - drawOutlineText: a text run in an outline font: its glyphs' outlines,
//   with the run's characters, font and placing.
// - setClip: the rectangle everything is drawn within.
// - beginRegion, endRegion, beginLimit, endLimit: protection regions.
// - beginLayer, endLayer: a group drawn at an opacity.
// - beginObject, endObject: an application structure around its drawing.
// - clear, setBackground, defineCellColour: the surface's colours.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "surface/paint.h"
#include "surface/screen_metrics.h"

namespace zant {

// 1/16 of a drawing pixel.
inline constexpr std::int32_t kSubpixel = 16;

struct SurfacePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const SurfacePoint&, const SurfacePoint&) = default;
};

// The point at the whole drawing pixel (x, y).
constexpr SurfacePoint pixelPoint(std::int64_t x, std::int64_t y) {
  return {static_cast<std::int32_t>(x * kSubpixel), static_cast<std::int32_t>(y * kSubpixel)};
}
// The whole pixel of a coordinate: the nearest, a half rounded up.
constexpr std::int64_t wholePixel(std::int32_t v) {
  const std::int64_t shifted = std::int64_t{v} + kSubpixel / 2;
  return shifted >= 0 ? shifted / kSubpixel : -((-shifted + kSubpixel - 1) / kSubpixel);
}

// An inclusive rectangle of whole drawing pixels.
struct SurfaceRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = -1;
  std::int32_t bottom = -1;
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

// Rings (or open polylines): `counts[i]` points each, one after another in
// `points`. A ring is closed: its last point joins its first.
struct Rings {
  std::span<const SurfacePoint> points;
  std::span<const std::int32_t> counts;
};

// Which points are inside a set of rings: those an odd number of ring
// edges lie beside on either side (even-odd), or those the rings wind
// round (non-zero, for outline glyphs).
enum class FillRule : std::uint8_t { kEvenOdd, kNonZero };

// How a line is drawn. The width is in drawing pixels; a 16-colour surface
// draws a width of 3 as its thick line (three one-pixel lines side by side)
// and any other as its one-pixel line. Caps and joins (LineCap, LineJoin)
// are those of lines wider than a pixel; a mitre longer than 4 half widths
// becomes a bevel.
struct StrokeStyle {
  DeviceColour colour = 15;
  std::int32_t width = 1;
  int cap = kCapButt;
  int join = kJoinMitre;
  // The 16-colour screen's dash pattern: bit k (bit 0 first) says whether
  // pixel k of each segment is drawn, counted along its major axis from its
  // upper end (its second point when it is level), repeating every 16
  // pixels; on a modern screen each bit is `ScreenMetrics::scale` pixels
  // long. Solid: every bit set. The modern screen's dash cycles are laid
  // out by the drawing code and arrive as solid paths.
  std::uint16_t pattern = 0xFFFF;
  // The colour of the pattern's gaps (its 0 bits), drawn after each
  // segment's dashes; -1: the gaps keep what was there.
  DeviceColour gapColour = -1;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

// How a path meets the paths before and after it.
enum class PathLink : std::uint8_t {
  // A path of its own: the open path (below) is ended first and this one
  // is ended (capped) as soon as it is drawn. A raster may thin a dense
  // solid one (runs of points within a quarter pixel of one segment drawn
  // as that segment: the same picture).
  kAlone,
  // A path that goes on from the open path when it starts where that one
  // ended, with the same width and colour, solid: the corner between them
  // is joined. Otherwise the open path is ended first. It is left open
  // itself: ended by endPath, by the next path that does not go on from
  // it, or by any other drawing call; where it ends at the point it
  // started from, its closing corner is joined then.
  kChained,
};

// A cell array or a tile's cells. The corners are whole drawing pixels at
// pixel edges: p is the outer corner of the first cell of the first row, r
// the outer corner of the last cell of the first row, q the corner
// diagonally opposite p; columns run from p towards r, rows from r towards
// q, and the fourth corner is p + q - r. A pixel is drawn when its centre
// lies inside the parallelogram, in the colour of the cell its centre falls
// in. `colours` has one colour per kept cell of the grid (kNoCellColour:
// that cell draws nothing); with fewer, or collinear corners, or a grid
// beyond kCellGridMax, nothing is drawn.
struct CellArray {
  SurfacePoint p;
  SurfacePoint q;
  SurfacePoint r;
  CellGrid grid;
  std::span<const CellColour> colours;
};

// Marker symbols: `type` 1 dot, 2 plus, 3 asterisk, 4 circle, 5 cross, and
// this program's 6 square, 7 triangle, 8 thick bar, 9 filled square, 10
// filled triangle, 11 triangle pointing down, 12 diamond, 13 hourglass, 14
// square with its diagonals; any other type draws nothing. Each is centred
// on its point, `halfWidth` and `halfHeight` pixels to either side; its
// lines are `stroke.width` wide (the bar `barWidth`), butt-ended, in
// `stroke.colour`, and the dot, the filled square and the filled triangle
// are filled in it too. The circle is `halfWidth` round, its height in
// proportion to the surface's pixel aspect.
struct MarkerShape {
  int type = 3;
  std::int32_t halfWidth = 0;
  std::int32_t halfHeight = 0;
  StrokeStyle stroke{};
  std::int32_t barWidth = 3;
};

// A run of text as glyph strokes. `strokes` are open polylines; one that
// starts where the one before it ended goes on from it (joined there), as
// a pen would draw them, and a polyline of one point draws nothing but
// lifts the pen. `characters` are the run's characters in UTF-8, `origin`
// where the run starts on its baseline, `across` and `up` the vectors of
// one character height along the baseline and up from it (1/16 pixels), so
// that a surface that keeps text can place it.
struct TextStrokes {
  Rings strokes;
  StrokeStyle stroke{};
  std::string_view characters;
  SurfacePoint origin;
  SurfacePoint across;
  SurfacePoint up;
};

// The font of an outline text run, for a surface that writes real text.
struct OutlineTextFont {
  std::string_view fontListName;  // as the file's FONT LIST names it
  std::string_view family;        // the family asked of fontconfig ("Nimbus Sans"), or a generic one
  std::string_view file;          // the font file the glyphs came from, "" when none was found
  bool bold = false;
  bool italic = false;            // italic or oblique
  // A Symbol or ZapfDingbats face: characters up to U+00FF are the bytes
  // of the font's own encoding ("a" is alpha there), those above it
  // Unicode characters the face has.
  bool ownEncoding = false;
};

// A run of text in an outline font. `glyphs` are the closed contours of
// all its glyphs, as placed on the surface (1/16 pixels), filled by the
// non-zero rule in `paint`. `characters` are the run's characters in UTF-8,
// `positions` where each of them stands (its origin on the baseline), one
// for each character, in order; `origin`, `across` and `up` as TextStrokes
// has them (`across` and `up` one character height long: the cap height
// of the font, which `emHeight` of the font's em is). The default draws
// the glyphs through fillArea.
struct OutlineText {
  Rings glyphs;
  Paint paint;
  std::string_view characters;
  std::span<const SurfacePoint> positions;
  SurfacePoint origin;
  SurfacePoint across;
  SurfacePoint up;
  double emHeight = 1.0;  // the em over the cap height
  OutlineTextFont font;
};

class Surface {
 public:
  virtual ~Surface() = default;

  // --- the surface ----------------------------------------------------------
  // Drawing pixels across and down (0 before graphics start).
  virtual int surfaceWidth() const = 0;
  virtual int surfaceHeight() const = 0;
  // The shape of a pixel: xAspect / yAspect is its width over its height.
  virtual void pixelAspect(int* xAspect, int* yAspect) const = 0;
  // The resolution-dependent constants the drawing code uses on this
  // surface (the 640-wide screen's unless it is a modern one).
  virtual ScreenMetrics metrics() const = 0;
  // The whole surface to its background: device colour 0, or the colour
  // setBackground gave.
  virtual void clear() = 0;
  // On a true-colour surface: what the cleared surface shows (a colour with
  // kTrueColourFlag), instead of device colour 0.
  virtual void setBackground(DeviceColour colour) = 0;
  // On a true-colour surface: colour `value` (16 to 254) shows `colour` from
  // now on, for the cells of cell arrays, tiles and patterns, which are held
  // a byte each.
  virtual void defineCellColour(int value, DeviceColour colour) = 0;
  // Everything drawn from now on is drawn within `clip` (whole pixels,
  // inclusive; at most the surface). An area's fill stops one pixel short
  // of the clip's right column and bottom row, as it stops short of its own
  // right and bottom boundary.
  virtual void setClip(const SurfaceRect& clip) = 0;

  // --- shapes -----------------------------------------------------------------
  // The interior of the rings by `rule`, in `paint`: the pixels whose
  // centres lie inside, an edge taking the rows from its upper end up to,
  // not including, its lower end and a span of a row ending one pixel
  // before its right crossing (so that shapes that share an edge neither
  // overlap nor leave a gap). A raster's scan-line filler has a pool of
  // crossings: past it, further crossings are dropped (the rows that lost
  // one are filled wrongly, nothing else).
  // With `edge`, the area is filled and the outline of its one ring is
  // stroked with `edge` after it, as one shape (a filled marker, an
  // arrowhead): a raster then fills the rows by their pixel centres so that
  // interior and outline meet; the paint is solid.
  virtual void fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) = 0;
  // Connected segments through the points (at least two), joined at the
  // inner points; see PathLink for its ends.
  virtual void strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) = 0;
  // Ends the open path: its caps (or its closing corner) are drawn now. At
  // the end of each primitive, which a later one must not join.
  virtual void endPath() = 0;
  virtual void drawCells(const CellArray& cells) = 0;
  virtual void drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) = 0;
  virtual void drawText(const TextStrokes& text) = 0;
  virtual void drawOutlineText(const OutlineText& text) {
    fillArea(text.glyphs, FillRule::kNonZero, text.paint, nullptr);
  }

  // --- protection regions --------------------------------------------------------
  // The areas filled between beginRegion and endRegion are not shown: they
  // become the region, the surface stays as it was. What is drawn between
  // beginLimit and endLimit shows only inside the region (inside true) or
  // only outside it.
  virtual void beginRegion() = 0;
  virtual void endRegion() = 0;
  virtual void beginLimit(bool inside) = 0;
  virtual void endLimit() = 0;

  // --- layers -----------------------------------------------------------------------
  // What is drawn between beginLayer and endLayer shows over what lay
  // beneath at `opacity` (0 transparent to 255 opaque), as one group: where
  // it overlaps itself it is not blended twice (SVG's group opacity, a PDF
  // transparency group). Only a true-colour surface blends; the others draw
  // it opaque.
  virtual void beginLayer(int opacity) = 0;
  virtual void endLayer() = 0;

  // --- objects -----------------------------------------------------------------------
  // What is drawn between beginObject and endObject belongs to the
  // application structure `id` of type `type` (for linked objects and hit
  // testing); objects nest. A raster draws them as if they were not there.
  virtual void beginObject(std::string_view id, std::string_view type) {
    (void)id;
    (void)type;
  }
  virtual void endObject() {}
};

// The whole of a surface, as a clip.
inline SurfaceRect wholeSurface(const Surface& surface) {
  return {0, 0, surface.surfaceWidth() - 1, surface.surfaceHeight() - 1};
}

}  // namespace zant
