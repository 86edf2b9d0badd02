/*
 * Records a picture's drawing calls in a cairo recording surface and plays the recording onto PDF
 * or EPS pages. Each drawing method brackets its work with begin and end, so that its clip, source
 * and line settings do not reach the next one; groups opened by openGroup span several drawings
 * and have to be closed in reverse order. Drawing is done in surface pixels, and the page scale is
 * applied once, when the recording context is made. PdfDocument and writeEps create the target
 * surface, call playOnto for each page, and collect cairo's errors, which stay in its objects
 * until asked for.
 */
#include "vector/cairo_surface.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "vector/cairo_images.h"

namespace zant {
namespace {

// Just above the alpha cairo takes as clear (0x00ff / 0xffff).
constexpr double kKeptTextAlpha = 0.0045;

void setRgb(cairo_t* cr, Rgb rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

void patternStop(cairo_pattern_t* pattern, double offset, Rgb rgb) {
  cairo_pattern_add_color_stop_rgb(pattern, offset, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                   (rgb & 255) / 255.0);
}

// Adds one subpath for each count, taking its points in turn from the shared list and converting
// them from subpixels. A count that is not positive, or that runs past the points, ends the walk,
// as the start of the following rings would then be unknown. `closed` may be null or shorter than
// `counts`; lines without an entry stay open.
void addPath(cairo_t* cr, std::span<const SurfacePoint> points, std::span<const std::int32_t> counts,
             const std::vector<bool>* closed, bool allClosed) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::int32_t count = counts[i];
    if (count <= 0 || at + static_cast<std::size_t>(count) > points.size()) break;
    cairo_move_to(cr, points[at].x / double(kSubpixel), points[at].y / double(kSubpixel));
    for (std::size_t k = at + 1; k < at + static_cast<std::size_t>(count); ++k) {
      cairo_line_to(cr, points[k].x / double(kSubpixel), points[k].y / double(kSubpixel));
    }
    if (allClosed || (closed != nullptr && i < closed->size() && (*closed)[i])) cairo_close_path(cr);
    at += static_cast<std::size_t>(count);
  }
}

// A FreeType face and the library it came from, freed with the cairo face
// that holds them.
struct HeldFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};
// cairo tells user data apart by the key's address, so the value does not matter.
const cairo_user_data_key_t kHeldFaceKey{};

// The face goes before its library, because FT_Done_FreeType frees the faces still open and a
// later FT_Done_Face would touch freed memory. Either may be null when keptTextFace failed half
// way.
void releaseHeldFace(void* data) {
  auto* held = static_cast<HeldFace*>(data);
  if (held->face != nullptr) FT_Done_Face(held->face);
  if (held->library != nullptr) FT_Done_FreeType(held->library);
  delete held;
}

// The installed face fontconfig gives for Helvetica (URW's Nimbus Sans on
// Debian), as a cairo face; null when there is none. Found and read here
// rather than through cairo's own font selection, which leaves some of
// fontconfig's memory unfreed.
cairo_font_face_t* keptTextFace() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return nullptr;
  std::string file;
  int index = 0;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Helvetica"))) {
    // Fontconfig expects both substitutions before a match: the configuration's aliases, which can
    // map Helvetica to an installed family, and then the defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = reinterpret_cast<const char*>(path);
      }
      // The index picks a face within a collection file; it stays 0 when the match has none.
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  if (file.empty()) return nullptr;
  // On the heap because it must outlive this function: once attached below, it lives as long as
  // the cairo face.
  auto* held = new HeldFace;
  if (FT_Init_FreeType(&held->library) != 0 || FT_New_Face(held->library, file.c_str(), index, &held->face) != 0) {
    releaseHeldFace(held);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(held->face, 0);
  // From here cairo calls releaseHeldFace when the last reference to the face goes. If attaching
  // fails, ownership has not passed on, so both are freed here, the cairo face first because it
  // uses the FreeType one.
  if (cairo_font_face_set_user_data(face, &kHeldFaceKey, held, releaseHeldFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    releaseHeldFace(held);
    return nullptr;
  }
  return face;
}

}  // namespace

CairoSurface::CairoSurface(const Surface& screen, double pageScale)
    : VectorSurface(screen), pageScale_(pageScale > 0 ? pageScale : 1) {}

CairoSurface::~CairoSurface() {
  release();
  if (textFace_ != nullptr) cairo_font_face_destroy(textFace_);
}

// Drops the recording and its context. The null pointers let the destructor and startPicture call
// it at any time, and make begin and openGroup start a new picture when they find no context.
void CairoSurface::release() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (recording_ != nullptr) cairo_surface_destroy(recording_);
  cr_ = nullptr;
  recording_ = nullptr;
}

void CairoSurface::startPicture(Rgb) {
  release();
  // The extents are in page units, the drawing in surface pixels: 800 pixels at a scale of 0.75
  // record as 600. Both sides are kept at 1 pixel or more, so an empty surface still gives a valid
  // recording.
  const cairo_rectangle_t extents{0, 0, std::max(surfaceWidth(), 1) * pageScale_,
                                  std::max(surfaceHeight(), 1) * pageScale_};
  recording_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cr_ = cairo_create(recording_);
  cairo_scale(cr_, pageScale_, pageScale_);
  // A join whose miter would be longer than 4 line widths, at angles under about 29 degrees, is
  // bevelled.
  cairo_set_miter_limit(cr_, 4);
  // Regions and layer opacities belong to one picture and must not carry over into the next.
  regionAreas_.clear();
  regionRules_.clear();
  regionDefined_ = false;
  layerOpacity_.clear();
}

// Paints the background and then the recording onto a page whose unit is the page unit. The
// background is not part of the recording, so its rectangle is scaled here, while the recording
// already carries the scale.
void CairoSurface::playOnto(cairo_t* cr) {
  finishPicture();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, surfaceWidth() * pageScale_, surfaceHeight() * pageScale_);
  setRgb(cr, background());
  cairo_fill(cr);
  if (recording_ != nullptr) {
    cairo_surface_flush(recording_);
    cairo_set_source_surface(cr, recording_, 0, 0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

// Opens one drawing: starts a picture if there is none yet, saves the state and applies the clip.
// A call that returns true must be matched by end, or the clip would stay in force for later
// drawings.
bool CairoSurface::begin() {
  if (cr_ == nullptr) startPicture(background());
  cairo_save(cr_);
  SurfaceRect clip;
  if (clipped(&clip)) {
    // The clip's right and bottom are inclusive: 10 to 19 is 10 pixels wide. An inverted rectangle
    // becomes an empty one, which clips everything away.
    cairo_rectangle(cr_, clip.left, clip.top, std::max(0, clip.right - clip.left + 1),
                    std::max(0, clip.bottom - clip.top + 1));
    cairo_clip(cr_);
  }
  return true;
}

void CairoSurface::end() { cairo_restore(cr_); }

// Sets the source for the next fill. False means that the paint has nothing to draw with, such as
// no image or a matrix that cannot be inverted; drawArea then leaves the area unfilled instead of
// using the previous source.
bool CairoSurface::setPaint(const Paint& paint) {
  switch (paint.kind) {
    case Paint::Kind::kSolid:
      setRgb(cr_, rgbOf(paint.colour));
      return true;
    case Paint::Kind::kPattern: {
      cairo_surface_t* image = imageSurface(bitImage(paint));
      if (image == nullptr) return false;
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
      // The pattern holds its own reference, so the image can be let go at once.
      cairo_surface_destroy(image);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      cairo_matrix_t m;
      const double cell = std::max(paint.cellScale, 1) / double(kScaleOne);
      // A pattern matrix leads from the drawing to the image, hence the inverse: with cells 2
      // pixels wide, x = 5 becomes 2.5 and falls in image column 2.
      cairo_matrix_init_scale(&m, 1 / cell, 1 / cell);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_set_source(cr_, pattern);
      cairo_pattern_destroy(pattern);
      return true;
    }
    case Paint::Kind::kHatch:
      // Hatches are drawn as lines (drawHatch); one without a spacing is solid.
      setRgb(cr_, rgbOf(paint.colour));
      return true;
    case Paint::Kind::kCells: {
      if (paint.cells == nullptr) return false;
      const PatternFill& p = *paint.cells;
      cairo_surface_t* image = imageSurface(patternImage(p));
      if (image == nullptr) return false;
      const double v = 1 << 8;
      cairo_matrix_t m;
      // Built from image to drawing and inverted below. An acrossX of 2048 over 4 columns gives
      // 2048 / 256 / 4 = 2 pixels a column.
      cairo_matrix_init(&m, p.acrossX / v / p.columns, p.acrossY / v / p.columns, p.downX / v / p.rows,
                        p.downY / v / p.rows, p.originX, p.originY);
      // Across and down vectors on one line, or of no length, span no area and have no inverse.
      if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
      }
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
      cairo_surface_destroy(image);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_set_source(cr_, pattern);
      cairo_pattern_destroy(pattern);
      return true;
    }
    case Paint::Kind::kRamp: {
      if (paint.ramp == nullptr) return false;
      const GradientForm form = gradientOf(*paint.ramp);
      if (!form.valid || form.stops.empty()) return false;
      // A single stop has nothing to blend with, so it is a plain colour.
      if (form.stops.size() == 1) {
        setRgb(cr_, form.stops[0].second);
        return true;
      }
      cairo_matrix_t m;
      cairo_matrix_init(&m, form.matrix[0], form.matrix[1], form.matrix[2], form.matrix[3], form.matrix[4],
                        form.matrix[5]);
      if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
      // The gradient is laid out in unit space, from 0 to 1 along x or from the centre to radius
      // 1. The form's matrix stretches and turns that onto the picture, which is how a circle
      // becomes an ellipse.
      cairo_pattern_t* pattern = form.elliptical ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                                                 : cairo_pattern_create_linear(0, 0, 1, 0);
      for (const auto& [offset, colour] : form.stops) patternStop(pattern, offset, colour);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_set_source(cr_, pattern);
      cairo_pattern_destroy(pattern);
      return true;
    }
  }
  return false;
}

// Clips to the area and fills the hatch lines across the clip's whole extent. The clip is not
// undone here: drawArea calls this between begin and end, and end's restore removes it.
void CairoSurface::drawHatch(const Rings& rings, FillRule rule, const Paint& paint) {
  addPath(cr_, rings.points, rings.counts, nullptr, true);
  cairo_set_fill_rule(cr_, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
  // A negative gap colour leaves what lies between the lines untouched.
  if (paint.gapColour >= 0) {
    setRgb(cr_, rgbOf(paint.gapColour));
    cairo_paint(cr_);
  }
  const double s = double(paint.hatchSpacing) / kScaleOne;
  if (!(s > 0)) return;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  const double w = std::max<double>(paint.hatchWidth, 1);
  // The lines over the area's extent, each from floor(k spacing) on, as
  // the raster lays them (a PDF tiling pattern would be rounded to whole
  // units of the page and drift).
  const auto lines = [&](double from, double to, auto&& quad) {
    // Starting w early keeps a line that begins before the extent but reaches into it: with from =
    // 9, w = 2 and s = 8, k starts at 0, and the division is floored so that negative positions
    // work too.
    const long first = static_cast<long>(std::floor((from - w) / s));
    const long last = static_cast<long>(std::ceil(to / s));
    // Positions are floored one by one, so a spacing of 2.5 gives 0, 2, 5, 7 and the error does
    // not add up. A family of more than 100000 lines is left out altogether, since the test does
    // not depend on k.
    for (long k = first; k <= last && last - first < 100000; ++k) quad(std::floor(static_cast<double>(k) * s));
  };
  cairo_new_path(cr_);
  if ((paint.hatchLines & kHatchHorizontal) != 0) {
    lines(y0, y1, [&](double c) { cairo_rectangle(cr_, x0, c, x1 - x0, w); });
  }
  if ((paint.hatchLines & kHatchVertical) != 0) {
    lines(x0, x1, [&](double c) { cairo_rectangle(cr_, c, y0, w, y1 - y0); });
  }
  const auto quad = [this](double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    cairo_move_to(cr_, ax, ay);
    cairo_line_to(cr_, bx, by);
    cairo_line_to(cr_, cx, cy);
    cairo_line_to(cr_, dx, dy);
    cairo_close_path(cr_);
  };
  // Along a rising line x + y is constant, so c runs from the sum at the top left corner to that
  // at the bottom right. With y from 0 to 10, c = 20 goes from (20, 0) to (10, 10). The width w is
  // measured along x, which makes the line itself about w / 1.41 thick.
  if ((paint.hatchLines & kHatchRising) != 0) {
    lines(x0 + y0, x1 + y1, [&](double c) { quad(c - y0, y0, c + w - y0, y0, c + w - y1, y1, c - y1, y1); });
  }
  if ((paint.hatchLines & kHatchFalling) != 0) {
    // Here x - y is constant, so its smallest value is at the bottom left corner and its largest
    // at the top right.
    lines(x0 - y1, x1 - y0, [&](double c) { quad(c + y0, y0, c + w + y0, y0, c + w + y1, y1, c + y1, y1); });
  }
  setRgb(cr_, rgbOf(paint.colour));
  // Crossed hatches overlap. All shapes run the same way round, so the winding rule fills the
  // crossings, where even-odd would leave holes.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

void CairoSurface::drawArea(const Rings& rings, FillRule rule, const Paint& paint) {
  if (!begin()) return;
  if (paint.kind == Paint::Kind::kHatch && paint.hatchSpacing > 0) {
    drawHatch(rings, rule, paint);
    end();
    return;
  }
  // end runs whether or not the paint could be set, to match begin.
  if (setPaint(paint)) {
    addPath(cr_, rings.points, rings.counts, nullptr, true);
    cairo_set_fill_rule(cr_, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  }
  end();
}

void CairoSurface::drawLines(const Polylines& lines, const StrokeStyle& stroke) {
  const std::vector<double> dashes = dashLengths(stroke.pattern, metrics().scale);
  // A pattern whose one dash has no length draws nothing. cairo would still put round or square
  // caps there as dots. Leaving before begin keeps the saves balanced.
  if (dashes.size() == 2 && dashes[0] == 0) return;
  if (!begin()) return;
  setRgb(cr_, rgbOf(stroke.colour));
  cairo_set_line_width(cr_, std::max(stroke.width, 1));
  // cairo has no triangular cap; the round one stands in.
  cairo_set_line_cap(cr_, stroke.cap == kCapRound || stroke.cap == kCapTriangle ? CAIRO_LINE_CAP_ROUND
                          : stroke.cap == kCapSquare                            ? CAIRO_LINE_CAP_SQUARE
                                                                                : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, stroke.join == kJoinRound   ? CAIRO_LINE_JOIN_ROUND
                           : stroke.join == kJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
  if (!dashes.empty()) cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
  // A line marked closed gets a join where it meets its start instead of two caps.
  addPath(cr_, lines.points, lines.counts, &lines.closed, false);
  cairo_stroke(cr_);
  end();
}

void CairoSurface::drawCircle(SurfacePoint centre, std::int32_t radiusX, std::int32_t radiusY, bool filled,
                              const StrokeStyle& stroke) {
  // A zero radius would make the scale below singular and put the context in an error state, which
  // cairo keeps and which would stop all later drawing.
  if (radiusX <= 0 || radiusY <= 0 || !begin()) return;
  setRgb(cr_, rgbOf(stroke.colour));
  cairo_save(cr_);
  cairo_translate(cr_, centre.x / double(kSubpixel), centre.y / double(kSubpixel));
  cairo_scale(cr_, radiusX / double(kSubpixel), radiusY / double(kSubpixel));
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  // Restoring drops the scale but not the path, which cairo keeps outside the saved state. The
  // outline is then stroked with an even width; under the scale it would be stretched with the
  // ellipse.
  cairo_restore(cr_);
  if (filled) {
    cairo_fill(cr_);
  } else {
    cairo_set_line_width(cr_, std::max(stroke.width, 1));
    cairo_stroke(cr_);
  }
  end();
}

// Draws the cell array as one image, fitted to the size its cells have on the surface. The image's
// rows run from p to r and its columns from r to q, so skewed and mirrored arrays need no special
// case.
void CairoSurface::drawImage(const CellArray& cells, const RgbaImage& original) {
  const FittedImage fitted = fittedImage(original, cellSide(cells.p, cells.r, keptColumns(cells.grid)),
                                         cellSide(cells.r, cells.q, keptRows(cells.grid)));
  cairo_surface_t* image = imageSurface(fitted.image);
  if (image == nullptr) return;
  if (begin()) {
    // The fourth corner of the parallelogram: p (0, 0), r (10, 0) and q (10, 5) give (0, 5).
    const SurfacePoint s{cells.p.x + cells.q.x - cells.r.x, cells.p.y + cells.q.y - cells.r.y};
    const SurfacePoint corners[4] = {cells.p, cells.r, cells.q, s};
    const std::int32_t count = 4;
    addPath(cr_, corners, std::span<const std::int32_t>(&count, 1), nullptr, true);
    // Kept columns are rounded up, so 5 cells at a step of 2 make 3 image pixels covering 6 cells.
    // The clip cuts off what sticks out.
    cairo_clip(cr_);
    // Cells to an image pixel, from both reductions: a grid step of 2 and a fitted step of 0.125
    // give 0.25.
    const double cs = double(cells.grid.columnStep) * fitted.columnStep;
    const double rs = double(cells.grid.rowStep) * fitted.rowStep;
    cairo_matrix_t m;
    // Maps one image pixel to the surface: a side of 100 pixels with 50 columns and cs = 0.5 gives
    // 100 / 50 x 0.5 = 1. The origin is p.
    cairo_matrix_init(&m, (double(cells.r.x) - cells.p.x) / kSubpixel / cells.grid.columns * cs,
                      (double(cells.r.y) - cells.p.y) / kSubpixel / cells.grid.columns * cs,
                      (double(cells.q.x) - cells.r.x) / kSubpixel / cells.grid.rows * rs,
                      (double(cells.q.y) - cells.r.y) / kSubpixel / cells.grid.rows * rs,
                      cells.p.x / double(kSubpixel), cells.p.y / double(kSubpixel));
    cairo_transform(cr_, &m);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint(cr_);
    end();
  }
  cairo_surface_destroy(image);
}

// Adds the characters as nearly invisible text at the place and size of the given strokes.
void CairoSurface::keepText(const TextStrokes& text, const std::string& characters) {
  const double s = kSubpixel;
  cairo_matrix_t m;
  // Glyph space has y pointing down in cairo, so the up vector is negated.
  cairo_matrix_init(&m, text.across.x / s, text.across.y / s, -text.up.x / s, -text.up.y / s, 0, 0);
  // Vectors on one line, or of no length, would give letters without area.
  if (std::fabs(m.xx * m.yy - m.xy * m.yx) < 1e-9 || !begin()) return;
  // The flag is apart from the pointer so that a failed search is not repeated, with all of
  // fontconfig loaded again, for every text.
  if (!textFaceLooked_) {
    textFace_ = keptTextFace();
    textFaceLooked_ = true;
  }
  if (textFace_ == nullptr) {
    end();
    return;
  }
  cairo_set_font_face(cr_, textFace_);
  cairo_set_font_matrix(cr_, &m);
  // 0.0045 x 65535 is about 295, past the 255 that cairo still treats as clear, so the text is not
  // dropped.
  cairo_set_source_rgba(cr_, 0, 0, 0, kKeptTextAlpha);
  cairo_move_to(cr_, text.origin.x / s, text.origin.y / s);
  cairo_show_text(cr_, characters.c_str());
  end();
}

// Replaces the region for limits opened from now on; a limit already open keeps the clip it was
// given.
void CairoSurface::defineRegion(const std::vector<Polylines>& areas, const std::vector<FillRule>& rules) {
  regionAreas_ = areas;
  regionRules_ = rules;
  regionDefined_ = true;
}

void CairoSurface::openGroup(GroupKind kind, int opacity, bool inside, std::string_view id) {
  // The group must be opened on the context that the later drawings use, so the picture is started
  // now and not by the first begin.
  if (cr_ == nullptr) startPicture(background());
  switch (kind) {
    case GroupKind::kLayer:
      layerOpacity_.push_back(opacity);
      // What follows goes to a separate layer, which closeGroup paints as a whole. Overlapping
      // shapes in it therefore do not show through one another.
      cairo_push_group(cr_);
      break;
    case GroupKind::kObject:
      // Not marked: cairo 1.16 fails on tags kept in a recording surface
      // (it crashes when the surface is destroyed).
      (void)id;
      break;
    case GroupKind::kLimit:
      // Saved before the region is looked at, because closeGroup restores in every case.
      cairo_save(cr_);
      cairo_new_path(cr_);
      if (!regionDefined_) {
        if (inside) {
          // Without a region nothing is inside, so an empty clip hides everything; outside it
          // there is no limit, and no clip is set.
          cairo_rectangle(cr_, 0, 0, 0, 0);
          cairo_clip(cr_);
        }
        break;
      }
      // With the whole surface as an outer ring, even-odd turns the areas into holes: a point in
      // one simple ring now lies within two.
      if (!inside) cairo_rectangle(cr_, 0, 0, surfaceWidth(), surfaceHeight());
      for (const Polylines& area : regionAreas_) addPath(cr_, area.points, area.counts, nullptr, true);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(cr_);
      break;
  }
}

void CairoSurface::closeGroup(GroupKind kind) {
  if (cr_ == nullptr) return;
  switch (kind) {
    case GroupKind::kLayer: {
      // A layer closed without a stored opacity is painted in full; otherwise 128 gives 128 / 255,
      // about 0.5.
      const int opacity = layerOpacity_.empty() ? 255 : layerOpacity_.back();
      if (!layerOpacity_.empty()) layerOpacity_.pop_back();
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, opacity / 255.0);
      break;
    }
    case GroupKind::kObject:
      break;
    case GroupKind::kLimit:
      // Brings back the clip that was in force before the limit was opened.
      cairo_restore(cr_);
      break;
  }
}

// Still set only if the document was opened and not closed.
PdfDocument::~PdfDocument() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool PdfDocument::open(const std::string& path) {
  // The size is a placeholder; addPage sets each page's own.
  surface_ = cairo_pdf_surface_create(path.c_str(), 595, 842);
  // A failed creation still returns a surface object, which has to be destroyed. The null pointer
  // then makes addPage and close return false.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "zant-export");
  return true;
}

bool PdfDocument::addPage(CairoSurface& picture, double widthPoints, double heightPoints, const std::string& name) {
  if (surface_ == nullptr) return false;
  // The size has to be set before anything is drawn on the page.
  cairo_pdf_surface_set_size(surface_, widthPoints, heightPoints);
  cairo_t* cr = cairo_create(surface_);
  picture.playOnto(cr);
  cairo_show_page(cr);
  // Counted before the link is built, because PDF page links start at 1.
  ++pages_;
  const std::string title = validUtf8(name);
  const std::string link = "page=" + std::to_string(pages_);
  cairo_pdf_surface_add_outline(surface_, CAIRO_PDF_OUTLINE_ROOT, title.c_str(), link.c_str(),
                                static_cast<cairo_pdf_outline_flags_t>(0));
  // Read before the context is destroyed, as its error goes with it. `failed_` is not reset, so
  // one bad page makes later addPage calls and close report failure too.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) failed_ = true;
  cairo_destroy(cr);
  return !failed_;
}

bool PdfDocument::close() {
  if (surface_ == nullptr) return false;
  // Finishing writes out the rest of the file, so a write error may appear only now; the status is
  // read afterwards.
  cairo_surface_finish(surface_);
  const bool good = !failed_ && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  return good;
}

// Writes one picture as a single-page EPS file; false on any error from the context or the file.
bool writeEps(CairoSurface& picture, const std::string& path, double widthPoints, double heightPoints) {
  cairo_surface_t* surface = cairo_ps_surface_create(path.c_str(), widthPoints, heightPoints);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // Must come before the first drawing, since it changes how the file is begun.
  cairo_ps_surface_set_eps(surface, 1);
  cairo_t* cr = cairo_create(surface);
  picture.playOnto(cr);
  cairo_show_page(cr);
  bool good = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  // The context's status covers the drawing and the surface's the writing, so both must be good.
  good = good && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return good;
}

}  // namespace zant
