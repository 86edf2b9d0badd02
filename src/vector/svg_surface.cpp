/*
 * Turns drawing calls into SVG markup: each call appends elements to the string body_, and
 * document() puts the header, the viewBox and a background rectangle around it. Clip paths,
 * patterns, gradients and masks are written into body_ too, ahead of the element that refers to
 * them, so a drawing method must ask for its paint and clip before it starts its own tag. Their
 * ids come from one counter, and maps from a key to an id let equal clips and tiles be defined
 * once. startPicture() empties the text, the counter and the maps together.
 */
#include "vector/svg_surface.h"

#include <cmath>
#include <cstdio>

#include "vector/cairo_images.h"

namespace zant {
namespace {

// A coordinate in 1/16 pixels as pixels, to a tenth.
void appendCoordinate(std::string& out, std::int64_t tenths) {
  // The sign is written first because -5 / 10 is 0 and would lose it, and a negative remainder
  // would not give a digit: -5 comes out as -0.5.
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  out += std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

// Rounds halves away from zero, alike on both sides of it. With 16 units a pixel, 24 gives (240 +
// 8) / 16 = 15 tenths and -24 gives -15. The product is taken in 64 bits because ten times a large
// coordinate does not fit in 32.
std::int64_t tenthsOf(std::int32_t v) {
  const std::int64_t scaled = std::int64_t{v} * 10;
  return scaled >= 0 ? (scaled + kSubpixel / 2) / kSubpixel : -((-scaled + kSubpixel / 2) / kSubpixel);
}

// Keeps four significant digits. From 10000 up that format would turn to an exponent, so those
// values are written again with one decimal: 12345 becomes 12345.0. Infinities and NaN become 0,
// since SVG has no way to write them.
std::string number(double v) {
  if (!std::isfinite(v)) return "0";
  char text[40];
  std::snprintf(text, sizeof text, "%.4g", v);
  if (std::fabs(v) >= 1e4) std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A position finer than number() keeps: to a thousandth.
std::string precise(double v) {
  if (!std::isfinite(v)) return "0";
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", v);
  // The format always leaves a decimal point, so stripping zeros stops there and cannot eat into
  // the whole part: 10.000 becomes "10." and then 10. A tiny negative value ends as -0 and is
  // written as 0.
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

std::string colourText(Rgb rgb) {
  char text[8];
  // The mask holds the value to six hex digits, which with the hash and the terminator fill the
  // eight bytes exactly.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// Path data of rings or polylines: each from an absolute move, then
// relative lines.
void appendPath(std::string& out, std::span<const SurfacePoint> points, std::span<const std::int32_t> counts,
                const std::vector<bool>* closed, bool allClosed) {
  // Start of the current ring in `points`; the rings lie one after another, each as long as its
  // entry in `counts`.
  std::size_t at = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::int32_t count = counts[i];
    // A count that is not positive, or that reaches past the points, ends the path here; the rings
    // already written stay.
    if (count <= 0 || at + static_cast<std::size_t>(count) > points.size()) break;
    std::int64_t x = tenthsOf(points[at].x);
    std::int64_t y = tenthsOf(points[at].y);
    out += 'M';
    appendCoordinate(out, x);
    out += ' ';
    appendCoordinate(out, y);
    if (count > 1) out += 'l';
    for (std::size_t k = at + 1; k < at + static_cast<std::size_t>(count); ++k) {
      // Steps are differences of rounded absolute positions, not rounded differences, so rounding
      // errors do not add up along a long line.
      const std::int64_t nx = tenthsOf(points[k].x);
      const std::int64_t ny = tenthsOf(points[k].y);
      // A space is left out where the command letter or a minus sign already parts the numbers.
      // With 16 units a pixel, (0,0), (16,0), (16,-16) becomes M0 0l1 0 0-1.
      if (k > at + 1 && nx - x >= 0) out += ' ';
      appendCoordinate(out, nx - x);
      if (ny - y >= 0) out += ' ';
      appendCoordinate(out, ny - y);
      x = nx;
      y = ny;
    }
    // A polyline without an entry in `closed` stays open.
    if (allClosed || (closed != nullptr && i < closed->size() && (*closed)[i])) out += 'Z';
    at += static_cast<std::size_t>(count);
  }
}

// Escapes both kinds of quote as well as the markup characters, so the result fits in an attribute
// value and in element text. Other bytes pass unchanged, which keeps multi-byte UTF-8 characters
// whole.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
}

}  // namespace

// The counter is shared by all prefixes, so a number is used once a picture. The letter comes
// first because an XML id may not begin with a digit.
std::string SvgSurface::newId(char prefix) { return std::string(1, prefix) + std::to_string(++ids_); }

// The maps and region ids must go together with body_: an id left in them would name a definition
// that is no longer in the text. The colour is not needed here, as document() asks background()
// for it.
void SvgSurface::startPicture(Rgb) {
  body_.clear();
  ids_ = 0;
  clipIds_.clear();
  paintIds_.clear();
  region_.clear();
  regionMask_.clear();
  regionAreas_.clear();
  regionRules_.clear();
}

// finishPicture() has to run before body_ is measured and copied.
std::string SvgSurface::document() {
  finishPicture();
  const int width = surfaceWidth();
  const int height = surfaceHeight();
  std::string out;
  out.reserve(body_.size() + 512);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\"";
  // The shown size is the drawing size divided by factor_, rounded up, while the viewBox keeps the
  // full drawing size, so coordinates in body_ need no scaling. A width of 1001 with a factor of 2
  // is shown as 501.
  out += " width=\"" + std::to_string((width + factor_ - 1) / factor_) + "\" height=\"" +
         std::to_string((height + factor_ - 1) / factor_) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\">\n";
  // The background goes ahead of body_, so that everything drawn lies over it.
  out += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
         colourText(background()) + "\"/>\n";
  out += body_;
  out += "</svg>\n";
  return out;
}

// Gives the attribute with its leading space, or nothing when no clip is in force. It may write a
// clipPath into body_, so it has to be called before the caller starts its element.
std::string SvgSurface::clipAttribute() {
  SurfaceRect clip;
  if (!clipped(&clip)) return {};
  const std::string key = std::to_string(clip.left) + "," + std::to_string(clip.top) + "," +
                          std::to_string(clip.right) + "," + std::to_string(clip.bottom);
  auto found = clipIds_.find(key);
  if (found == clipIds_.end()) {
    const std::string id = newId('c');
    // The clip's edges are inclusive, hence the + 1: left 10 and right 19 make a width of 10. An
    // empty clip is held at a size of 0, which hides what refers to it.
    body_ += "<clipPath id=\"" + id + "\"><rect x=\"" + std::to_string(clip.left) + "\" y=\"" +
             std::to_string(clip.top) + "\" width=\"" + std::to_string(std::max(0, clip.right - clip.left + 1)) +
             "\" height=\"" + std::to_string(std::max(0, clip.bottom - clip.top + 1)) + "\"/></clipPath>\n";
    found = clipIds_.emplace(key, id).first;
  }
  return " clip-path=\"url(#" + found->second + ")\"";
}

// Writes a pattern whose tile is the image stretched to `width` x `height` in pattern space, and
// returns its id. When no PNG comes out it returns an empty string, with nothing written and no id
// used.
std::string SvgSurface::imagePattern(const RgbaImage& image, const std::string& transform, double width,
                                     double height) {
  const std::string png = pngBytes(image);
  if (png.empty()) return {};
  const std::string id = newId('p');
  body_ += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\"";
  if (!transform.empty()) body_ += " patternTransform=\"" + transform + "\"";
  body_ += "><image width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" xlink:href=\"data:image/png;base64," +
           base64(png) + "\"/></pattern>\n";
  return id;
}

// Returns the value for a fill attribute: a colour, a reference to a definition, or "none" when
// there is nothing to paint. New definitions go into body_, so call it between elements. Bit
// patterns and hatches are looked up in paintIds_ first; cell patterns and gradients are written
// anew at each use.
std::string SvgSurface::paintReference(const Paint& paint) {
  switch (paint.kind) {
    case Paint::Kind::kSolid:
      return colourText(rgbOf(paint.colour));
    case Paint::Kind::kPattern: {
      const RgbaImage image = bitImage(paint);
      if (image.width == 0) return "none";
      // The leading letter keeps bit patterns and hatches apart in the map they share. A field
      // that changes the tile must be part of the key, or a fill would pick up another paint's
      // tile.
      std::string key = "b" + std::to_string(paint.cellScale) + ":" + std::to_string(paint.colour) + ":" +
                        std::to_string(paint.gapColour) + ":";
      for (int i = 0; i < 8; ++i) key += std::to_string(paint.bits[i]) + ",";
      auto found = paintIds_.find(key);
      if (found == paintIds_.end()) {
        // The tile is eight cells wide, a cell being cellScale / kScaleOne pixels; a scale below 1
        // is raised to 1 so that the side stays above zero.
        const double side = 8.0 * std::max(paint.cellScale, 1) / kScaleOne;
        const std::string id = imagePattern(image, {}, side, side);
        if (id.empty()) return "none";
        found = paintIds_.emplace(key, id).first;
      }
      return "url(#" + found->second + ")";
    }
    case Paint::Kind::kHatch: {
      const HatchTile tile = hatchTile(paint);
      // A hatch without a tile is filled with its line colour.
      if (tile.size <= 0) return colourText(rgbOf(paint.colour));
      const std::string key = "h" + std::to_string(paint.hatchSpacing) + ":" + std::to_string(paint.hatchWidth) +
                              ":" + std::to_string(paint.hatchLines) + ":" + std::to_string(paint.colour) + ":" +
                              std::to_string(paint.gapColour);
      auto found = paintIds_.find(key);
      if (found == paintIds_.end()) {
        const std::string id = newId('p');
        body_ += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + number(tile.size) +
                 "\" height=\"" + number(tile.size) + "\">";
        // A negative gap colour means open gaps: no rectangle is written and what lies beneath
        // shows between the lines.
        if (paint.gapColour >= 0) {
          body_ += "<rect width=\"" + number(tile.size) + "\" height=\"" + number(tile.size) + "\" fill=\"" +
                   colourText(rgbOf(paint.gapColour)) + "\"/>";
        }
        body_ += "<path fill=\"" + colourText(rgbOf(paint.colour)) + "\" d=\"";
        // Each entry holds the four corners of one line piece as x, y pairs; all of them go into a
        // single path.
        for (const auto& q : tile.quads) {
          body_ += "M" + number(q[0]) + " " + number(q[1]) + "L" + number(q[2]) + " " + number(q[3]) + " " +
                   number(q[4]) + " " + number(q[5]) + " " + number(q[6]) + " " + number(q[7]) + "Z";
        }
        body_ += "\"/></pattern>\n";
        found = paintIds_.emplace(key, id).first;
      }
      return "url(#" + found->second + ")";
    }
    case Paint::Kind::kCells: {
      if (paint.cells == nullptr) return "none";
      const PatternFill& p = *paint.cells;
      const RgbaImage image = patternImage(p);
      if (image.width == 0) return "none";
      // The across and down vectors are in 1/256 pixels and span the whole pattern, so they are
      // divided by 256 and by the number of cells: acrossX 2048 over 8 columns gives 1 pixel a
      // cell. The origin is used as it stands. The tile itself is then columns x rows units.
      const double v = 1 << 8;
      const std::string transform = "matrix(" + number(p.acrossX / v / p.columns) + " " +
                                    number(p.acrossY / v / p.columns) + " " + number(p.downX / v / p.rows) + " " +
                                    number(p.downY / v / p.rows) + " " + number(p.originX) + " " +
                                    number(p.originY) + ")";
      const std::string id = imagePattern(image, transform, p.columns, p.rows);
      return id.empty() ? "none" : "url(#" + id + ")";
    }
    case Paint::Kind::kRamp: {
      if (paint.ramp == nullptr) return "none";
      const GradientForm form = gradientOf(*paint.ramp);
      if (!form.valid || form.stops.empty()) return "none";
      // One stop is a flat colour and needs no gradient.
      if (form.stops.size() == 1) return colourText(form.stops[0].second);
      const std::string id = newId('g');
      // The gradient is defined in unit space, as a circle of radius 1 or a line from 0 to 1 along
      // x, and this matrix carries it onto the picture.
      const std::string matrix = "matrix(" + number(form.matrix[0]) + " " + number(form.matrix[1]) + " " +
                                 number(form.matrix[2]) + " " + number(form.matrix[3]) + " " +
                                 number(form.matrix[4]) + " " + number(form.matrix[5]) + ")";
      if (form.elliptical) {
        body_ += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"1\"";
      } else {
        body_ += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"";
      }
      body_ += " gradientTransform=\"" + matrix + "\">";
      for (const auto& [offset, colour] : form.stops) {
        body_ += "<stop offset=\"" + number(offset) + "\" stop-color=\"" + colourText(colour) + "\"/>";
      }
      body_ += form.elliptical ? "</radialGradient>\n" : "</linearGradient>\n";
      return "url(#" + id + ")";
    }
  }
  return "none";
}

// Paint first, then clip, then the path, since the first two may write definitions. An area with
// no paint returns before a clip is defined for it.
void SvgSurface::drawArea(const Rings& rings, FillRule rule, const Paint& paint) {
  const std::string fill = paintReference(paint);
  if (fill == "none") return;
  const std::string clipping = clipAttribute();
  body_ += "<path" + clipping;
  body_ += " fill=\"" + fill + "\"";
  if (rule == FillRule::kEvenOdd) body_ += " fill-rule=\"evenodd\"";
  body_ += " d=\"";
  appendPath(body_, rings.points, rings.counts, nullptr, true);
  body_ += "\"/>\n";
}

void SvgSurface::drawLines(const Polylines& lines, const StrokeStyle& stroke) {
  const std::vector<double> dashes = dashLengths(stroke.pattern, metrics().scale);
  if (dashes.size() == 2 && dashes[0] == 0) return;  // nothing of it is drawn
  const std::string clipping = clipAttribute();
  body_ += "<path" + clipping;
  // SVG draws nothing for a stroke of width 0, so the width is at least 1.
  body_ += " fill=\"none\" stroke=\"" + colourText(rgbOf(stroke.colour)) + "\" stroke-width=\"" +
           std::to_string(std::max(stroke.width, 1)) + "\"";
  // SVG has no triangular cap, so a round one stands in for it. Caps and joins not named here get
  // no attribute and fall to SVG's defaults, butt and miter.
  if (stroke.cap == kCapRound || stroke.cap == kCapTriangle) body_ += " stroke-linecap=\"round\"";
  if (stroke.cap == kCapSquare) body_ += " stroke-linecap=\"square\"";
  if (stroke.join == kJoinRound) body_ += " stroke-linejoin=\"round\"";
  if (stroke.join == kJoinBevel) body_ += " stroke-linejoin=\"bevel\"";
  // An empty list means a solid line.
  if (!dashes.empty()) {
    body_ += " stroke-dasharray=\"";
    for (std::size_t i = 0; i < dashes.size(); ++i) body_ += (i > 0 ? " " : "") + number(dashes[i]);
    body_ += "\"";
  }
  body_ += " d=\"";
  appendPath(body_, lines.points, lines.counts, &lines.closed, false);
  body_ += "\"/>\n";
}

// The radii are in the same sub-pixel units as the centre. A filled ellipse takes its fill from
// the stroke colour; an outlined one uses the stroke's colour and width.
void SvgSurface::drawCircle(SurfacePoint centre, std::int32_t radiusX, std::int32_t radiusY, bool filled,
                            const StrokeStyle& stroke) {
  std::string cx;
  std::string cy;
  std::string rx;
  std::string ry;
  appendCoordinate(cx, tenthsOf(centre.x));
  appendCoordinate(cy, tenthsOf(centre.y));
  appendCoordinate(rx, tenthsOf(radiusX));
  appendCoordinate(ry, tenthsOf(radiusY));
  const std::string clipping = clipAttribute();
  body_ += "<ellipse" + clipping;
  body_ += " cx=\"" + cx + "\" cy=\"" + cy + "\" rx=\"" + rx + "\" ry=\"" + ry + "\"";
  if (filled) {
    body_ += " fill=\"" + colourText(rgbOf(stroke.colour)) + "\"/>\n";
  } else {
    body_ += " fill=\"none\" stroke=\"" + colourText(rgbOf(stroke.colour)) + "\" stroke-width=\"" +
             std::to_string(std::max(stroke.width, 1)) + "\"/>\n";
  }
}

// Places the image, which may hold fewer cells than the array, by a matrix built from three
// corners: p to r runs along a row, r to q down the columns.
void SvgSurface::drawImage(const CellArray& cells, const RgbaImage& original) {
  const FittedImage fitted = fittedImage(original, cellSide(cells.p, cells.r, keptColumns(cells.grid)),
                                         cellSide(cells.r, cells.q, keptRows(cells.grid)));
  const std::string png = pngBytes(fitted.image);
  if (png.empty()) return;
  // The step in pixels from one cell of the full array to the next, along a row and down a column.
  // With 16 units a pixel, 1600 units across 50 columns is 2 pixels a cell.
  const double ux = (double(cells.r.x) - cells.p.x) / kSubpixel / cells.grid.columns;
  const double uy = (double(cells.r.y) - cells.p.y) / kSubpixel / cells.grid.columns;
  const double vx = (double(cells.q.x) - cells.r.x) / kSubpixel / cells.grid.rows;
  const double vy = (double(cells.q.y) - cells.r.y) / kSubpixel / cells.grid.rows;
  // Cells of the array that one image pixel stands for: the grid's own step times the step of the
  // fitting. Steps of 2 and 3 make 6, so at 2 pixels a cell an image pixel is 12 pixels wide.
  const double cs = double(cells.grid.columnStep) * fitted.columnStep;
  const double rs = double(cells.grid.rowStep) * fitted.rowStep;
  const bool overhangs = cells.grid.columnStep > 1 || cells.grid.rowStep > 1 || fitted.columnStep > 1 ||
                         fitted.rowStep > 1;
  // The clips go on groups around the image: on the image itself they
  // would be taken in its transformed space.
  const std::string clipping = clipAttribute();
  std::string cut;
  if (overhangs) {
    // Kept cells stand for several; the last may stand for fewer, so the
    // image is cut at the array's edges.
    cut = newId('c');
    // The fourth corner of the parallelogram, p + q - r: (0,0), (100,0) and (100,50) give (0,50).
    const SurfacePoint s{cells.p.x + cells.q.x - cells.r.x, cells.p.y + cells.q.y - cells.r.y};
    const SurfacePoint corners[4] = {cells.p, cells.r, cells.q, s};
    const std::int32_t count = 4;
    body_ += "<clipPath id=\"" + cut + "\"><path d=\"";
    appendPath(body_, corners, std::span<const std::int32_t>(&count, 1), nullptr, true);
    body_ += "\"/></clipPath>\n";
  }
  // The outer group holds the clip in force and the inner one the cut at the array's edges, so
  // both apply. The closing tags below must test the same two conditions.
  if (!clipping.empty()) body_ += "<g" + clipping + ">";
  if (overhangs) body_ += "<g clip-path=\"url(#" + cut + ")\">";
  body_ += "<image width=\"" + std::to_string(fitted.image.width) + "\" height=\"" +
           std::to_string(fitted.image.height) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" transform=\"matrix(" +
           number(ux * cs) + " " + number(uy * cs) + " " + number(vx * rs) + " " + number(vy * rs) + " " +
           number(cells.p.x / double(kSubpixel)) + " " + number(cells.p.y / double(kSubpixel)) +
           ")\" xlink:href=\"data:image/png;base64," + base64(png) + "\"/>";
  if (overhangs) body_ += "</g>";
  if (!clipping.empty()) body_ += "</g>";
  body_ += "\n";
}

// Writes the characters unpainted, so that they can be found and selected while the strokes are
// what is seen. The font size is 1 and the matrix does the sizing: x follows `across`, and y
// follows `up` negated, because y runs downwards in text space.
void SvgSurface::keepText(const TextStrokes& text, const std::string& characters) {
  const double s = kSubpixel;
  body_ += "<text xml:space=\"preserve\" font-family=\"sans-serif\" font-size=\"1\" fill=\"none\" transform=\"matrix(" +
           number(text.across.x / s) + " " + number(text.across.y / s) + " " + number(-text.up.x / s) + " " +
           number(-text.up.y / s) + " " + number(text.origin.x / s) + " " + number(text.origin.y / s) + ")\">";
  appendEscaped(body_, characters);
  body_ += "</text>\n";
}

void SvgSurface::writeOutlineText(const OutlineText& text, const std::string& characters) {
  std::size_t count = 0;
  // Counts characters, not bytes, by passing over UTF-8 continuation bytes, which have the form
  // 10xxxxxx: a two-byte letter counts once.
  for (const char c : characters) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  std::string family;
  for (const char c : validUtf8(text.font.family)) {
    // The name is put in single quotes inside a double-quoted attribute and is not escaped, so
    // characters that could end either, or upset the markup, are dropped.
    if (c != '\'' && c != '"' && c != '\\' && c != ';' && c != '<' && c != '>' && c != '&') family += c;
  }
  // Text space: x along the baseline, y down from it, in character heights.
  const double ax = text.across.x;
  const double ay = text.across.y;
  const double dx = -text.up.x;
  const double dy = -text.up.y;
  // Zero when the baseline and the down direction are parallel; the positions below are divided by
  // it.
  const double det = ax * dy - ay * dx;
  // Falls back to the base class when the run cannot be placed character by character: no usable
  // name, a count that differs from the positions, or axes that span no area. The last two tests
  // are negated comparisons so that NaN falls back as well.
  if (text.font.ownEncoding || family.empty() || count == 0 || count != text.positions.size() ||
      !(std::fabs(det) > 1e-9) || !(text.emHeight > 0)) {
    VectorSurface::writeOutlineText(text, characters);
    return;
  }
  // The glyphs as the screen draws them (a viewer's own rendering of the
  // font would differ where the run is squeezed into a box), then the text.
  if (!text.glyphs.counts.empty()) drawArea(text.glyphs, FillRule::kNonZero, text.paint);
  std::string xs;
  std::string ys;
  // Solves position - origin = u * across + v * down for each character. With across (16,0) and
  // down (0,16), det is 256, and an offset of (40,0) gives u = 40 * 16 / 256 = 2.5 and v = 0.
  for (std::size_t i = 0; i < count; ++i) {
    const double px = double(text.positions[i].x) - text.origin.x;
    const double py = double(text.positions[i].y) - text.origin.y;
    const double u = (px * dy - py * dx) / det;
    const double v = (ax * py - ay * px) / det;
    xs += (i > 0 ? " " : "") + precise(u);
    ys += (i > 0 ? " " : "") + precise(v);
  }
  const double s = kSubpixel;
  // Spaces are preserved because the x and y lists go by character: collapsed spaces would shift
  // every later position. The font size is in text space and is scaled by the matrix along with
  // the positions.
  body_ += "<text xml:space=\"preserve\" font-family=\"'" + family + "'\" font-size=\"" + number(text.emHeight) + "\"";
  if (text.font.bold) body_ += " font-weight=\"bold\"";
  if (text.font.italic) body_ += " font-style=\"italic\"";
  body_ += " fill=\"none\" transform=\"matrix(" + number(ax / s) + " " +
           number(ay / s) + " " + number(dx / s) + " " + number(dy / s) + " " + number(text.origin.x / s) + " " +
           number(text.origin.y / s) + ")\" x=\"" + xs + "\" y=\"" + ys + "\">";
  appendEscaped(body_, characters);
  body_ += "</text>\n";
}

// Replaces the region in force. The old mask id is dropped so that the next outside group builds a
// mask from the new areas, which are kept for that. `rules` must have an entry for each area. With
// no areas the clip path is empty and hides all that is drawn inside it.
void SvgSurface::defineRegion(const std::vector<Polylines>& areas, const std::vector<FillRule>& rules) {
  region_ = newId('r');
  regionMask_.clear();
  regionAreas_ = areas;
  regionRules_ = rules;
  body_ += "<clipPath id=\"" + region_ + "\">";
  for (std::size_t i = 0; i < areas.size(); ++i) {
    body_ += "<path";
    if (rules[i] == FillRule::kEvenOdd) body_ += " clip-rule=\"evenodd\"";
    body_ += " d=\"";
    appendPath(body_, areas[i].points, areas[i].counts, nullptr, true);
    body_ += "\"/>";
  }
  body_ += "</clipPath>\n";
}

// Each path through here opens exactly one g element, because closeGroup() writes one closing tag
// whatever the kind. Clip paths and masks are complete elements and do not count.
void SvgSurface::openGroup(GroupKind kind, int opacity, bool inside, std::string_view id) {
  switch (kind) {
    case GroupKind::kLayer:
      // Opacity runs from 0 to 255: 128 is written as 0.502.
      body_ += "<g opacity=\"" + number(opacity / 255.0) + "\">\n";
      break;
    case GroupKind::kObject: {
      body_ += "<g";
      const std::string safe = validUtf8(id);
      if (!safe.empty()) {
        body_ += " id=\"";
        appendEscaped(body_, safe);
        body_ += "\"";
      }
      body_ += ">\n";
      break;
    }
    case GroupKind::kLimit:
      if (region_.empty()) {
        // No region: inside it nothing shows, outside it everything.
        body_ += inside ? "<g display=\"none\">\n" : "<g>\n";
      } else if (inside) {
        body_ += "<g clip-path=\"url(#" + region_ + ")\">\n";
      } else {
        // A clip path can only keep what is inside it, so drawing outside the region needs a mask.
        // It is made at the first outside group and used again until the region changes.
        if (regionMask_.empty()) {
          regionMask_ = newId('m');
          // White shows and black hides: the mask is white over the whole surface, with the
          // region's areas painted black on top.
          body_ += "<mask id=\"" + regionMask_ + "\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" +
                   std::to_string(surfaceWidth()) + "\" height=\"" + std::to_string(surfaceHeight()) +
                   "\"><rect width=\"" + std::to_string(surfaceWidth()) + "\" height=\"" +
                   std::to_string(surfaceHeight()) + "\" fill=\"#fff\"/>";
          for (std::size_t i = 0; i < regionAreas_.size(); ++i) {
            body_ += "<path fill=\"#000\"";
            if (regionRules_[i] == FillRule::kEvenOdd) body_ += " fill-rule=\"evenodd\"";
            body_ += " d=\"";
            appendPath(body_, regionAreas_[i].points, regionAreas_[i].counts, nullptr, true);
            body_ += "\"/>";
          }
          body_ += "</mask>\n";
        }
        body_ += "<g mask=\"url(#" + regionMask_ + ")\">\n";
      }
      break;
  }
}

// Needs no kind, as each group is a single element; calls must pair with openGroup() for the
// markup to nest.
void SvgSurface::closeGroup(GroupKind) { body_ += "</g>\n"; }

}  // namespace zant
