#include "text/stroked_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fonts/font_names.h"
#include "fonts/glyph_outline.h"
#include "platform/console.h"
#include "platform/utf8.h"
#include "render/segment_clip.h"
#include "render/surface_points.h"
#include "text/compound_text_path.h"
#include "text/font_images.h"

namespace zant {
namespace {

// The modern screen (any but the 640-wide 16-colour one) draws text as the
// CGM standard and the WebCGM recommendations describe it where the
// default screen keeps its own rules.
bool followsStandard(const ScreenMetrics& screen) { return screen.mappedWidths; }

// (a x b) >> 16 and >> 15 of the layout: the product formed in 64 bits,
// the result taken as a signed 16-bit value.
std::int16_t shift16(std::int64_t a, std::int64_t b) { return low16((a * b) >> 16); }
std::int16_t shift15(std::int64_t a, std::int64_t b) { return low16((a * b) >> 15); }

// 32-bit quantities of the layout whose products may not fit 32 bits for
// absurd sizes: kept in range instead of wrapping.
std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int16_t spaceWidth(const StrokedFont& font) {
  return glyphWidth(font, glyphIndex(font, ' '));
}

// The wide positions of the drawing: the products in 64 bits, nothing
// wrapped; sums kept within kWideTextLimit, beyond which no stroke can reach
// the screen.
constexpr std::int64_t kWideTextLimit = std::int64_t{1} << 40;
std::int64_t saturate(std::int64_t v) { return std::clamp(v, -kWideTextLimit, kWideTextLimit); }
std::int64_t wideShift16(std::int64_t a, std::int64_t b) { return (a * b) >> 16; }

// (v x f) >> 16 of a wide length and a 16.16 fraction, kept within the
// wide range.
std::int64_t wideFraction(std::int64_t v, std::int32_t f) {
  __extension__ using Wide = __int128;
  const Wide product = static_cast<Wide>(saturate(v)) * f;
  return saturate(static_cast<std::int64_t>(product >> 16));
}

std::int64_t wideAdvanceOf(const TextRun& run, std::int16_t w) {
  return wideShift16(run.xScale, wideShift16(run.scale, w)) + run.spacingVdc;
}

// frameToVdc without wrapping.
WidePoint wideFrameToVdc(const TextFrame& frame, std::int64_t u, std::int64_t v) {
  const std::int64_t turnedU = u + ((v * frame.skewCosine) >> 15);
  const std::int64_t turnedV = (v * frame.skewSine) >> 15;
  const std::int64_t sn = fixedSin(frame.baseAngle);
  const std::int64_t cs = fixedCos(frame.baseAngle);
  return {saturate((cs * turnedU - sn * turnedV + 16384) >> 15),
          saturate((sn * turnedU + cs * turnedV + 16384) >> 15)};
}

// Outline layout units: the outline fonts' units (kOutlineEm to the em)
// over kOutlineUnitShift, so that widths and metrics fit the layout's
// 16-bit font units and the scales keep their precision.
constexpr int kOutlineUnitShift = 2;
constexpr double kOutlineUnit = 1 << kOutlineUnitShift;
std::int16_t layoutUnits(std::int32_t outlineUnits) {
  return static_cast<std::int16_t>(std::clamp(outlineUnits >> kOutlineUnitShift, -32767, 32767));
}

// The outline face a run is laid out in: its metrics as a stroked font's
// (in layout units; no glyphs of its own) and what the surface is told.
struct OutlineRunFace {
  FaceHandle face = kNoFaceHandle;
  FontEncoding encoding = FontEncoding::kUnicode;
  StrokedFont metrics;
  double capHeight = 1.0;  // outline units
  std::string fontListName;
  std::string family;
  std::string file;
  bool bold = false;
  bool italic = false;
};

// The fonts a text is laid out in: a run's stroked font, or with outline
// fonts its outline face (run.face).
struct LayoutFonts {
  const StrokedFontTable& stroked;
  OutlineTextFonts* outline = nullptr;
  std::vector<OutlineRunFace> faces;

  const StrokedFont& of(const TextRun& run) const {
    if (outline != nullptr && run.face >= 0) return faces[static_cast<std::size_t>(run.face)].metrics;
    return *fontOf(stroked, run.font);
  }
  const OutlineRunFace* faceOf(const TextRun& run) const {
    if (outline == nullptr || run.face < 0) return nullptr;
    return &faces[static_cast<std::size_t>(run.face)];
  }
};

// The name FONT LIST gives a TEXT FONT INDEX (1 the first); without one,
// Helvetica, the font the producers' viewers take.
std::string_view fontListName(std::span<const std::string> names, std::int16_t index) {
  if (index >= 1 && static_cast<std::size_t>(index) <= names.size()) {
    return names[static_cast<std::size_t>(index - 1)];
  }
  return "Helvetica";
}

// Every run's outline face: equal names share one.
void chooseOutlineFaces(LayoutFonts& fonts, PendingText& pending) {
  OutlineTextFonts& outline = *fonts.outline;
  for (TextRun& run : pending.runs) {
    const std::string_view name = fontListName(outline.fontList, run.fontIndex);
    run.face = -1;
    for (std::size_t i = 0; i < fonts.faces.size(); ++i) {
      if (fonts.faces[i].fontListName == name) run.face = static_cast<std::int32_t>(i);
    }
    if (run.face >= 0) continue;
    OutlineRunFace f;
    const FontChoice choice = chooseFont(name);
    f.face = outlineFace(outline.fonts, choice);
    f.encoding = choice.encoding;
    const FaceMetrics& m = outlineFaceMetrics(outline.fonts, f.face);
    f.metrics.capTop = std::max<std::int16_t>(1, layoutUnits(m.capHeight));
    f.metrics.height = std::max(f.metrics.capTop, layoutUnits(m.ascender));
    f.metrics.descender = std::min<std::int16_t>(0, layoutUnits(m.descender));
    f.metrics.inkTop = f.metrics.height;
    f.metrics.inkBottom = f.metrics.descender;
    f.capHeight = f.metrics.capTop * kOutlineUnit;
    f.fontListName = std::string(name);
    f.family = choice.family.empty() ? genericFamilyName(choice.generic) : choice.family;
    f.file = outlineFaceFile(outline.fonts, f.face);
    f.bold = choice.weight >= FontWeight::kDemiBold;
    f.italic = choice.slant != FontSlant::kUpright;
    run.face = static_cast<std::int32_t>(fonts.faces.size());
    fonts.faces.push_back(std::move(f));
  }
}

// Moves and draws of the strokes in wide device positions: a stroke wholly
// within the 16-bit range is drawn as it is, one that leaves it is cut to
// it first, and one wholly outside it is not drawn. Each run's strokes go
// to the surface together (Surface::drawText) as polylines, a new one
// wherever the pen is moved, with the run's characters and its placing.
struct StrokePen {
  Surface& surface;
  const DeviceMapping& mapping;
  WidePoint at{};        // where the strokes are
  WidePoint deviceAt{};  // where the last polyline ends, when known
  bool deviceKnown = false;
  bool running = false;  // a run is being drawn
  bool placed = false;   // its origin is known
  TextStrokes text{};
  std::vector<SurfacePoint> points;
  std::vector<std::int32_t> counts;
  std::string characters;
  // A run in an outline face: its glyphs' contours and each character's
  // place, handed to drawOutlineText.
  const OutlineRunFace* outlineFace = nullptr;
  std::vector<SurfacePoint> positions;
  std::string outlineCharacters;
  FlatOutline flat;

  StrokePen(Surface& s, const DeviceMapping& m) : surface(s), mapping(m) {}
  StrokePen(const StrokePen&) = delete;
  StrokePen& operator=(const StrokePen&) = delete;
  ~StrokePen() { flush(); }

  static bool fits(const WidePoint& p) {
    return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
  }
  SurfacePoint onTheSurface(const WidePoint& p) const {
    return onSurface(mapping, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
  }
  void startPolyline(const WidePoint& p) {
    points.push_back(onTheSurface(p));
    counts.push_back(1);
  }
  void moveTo(const WidePoint& p) {
    at = p;
    deviceKnown = fits(p);
    if (deviceKnown) {
      startPolyline(p);
      deviceAt = p;
    }
  }
  void lineTo(const WidePoint& p) {
    WidePoint from = at;
    WidePoint to = p;
    at = p;
    if (!clipSegment(from, to, INT16_MIN, INT16_MAX)) {
      deviceKnown = false;
      return;
    }
    if (!deviceKnown || !(deviceAt == from) || counts.empty()) startPolyline(from);
    points.push_back(onTheSurface(to));
    ++counts.back();
    deviceAt = to;
    deviceKnown = true;
  }
  // The run's origin on its baseline, where its first character stands.
  void place(const WidePoint& origin) {
    if (placed || !fits(origin)) return;
    text.origin = onTheSurface(origin);
    placed = true;
  }
  // A run begins: its strokes are one pixel (bold three) on the 640-wide
  // screen, in proportion on a larger one, with the rounded ends of a pen.
  void beginRun(const TextRun& run, const TextFrame& frame, const LayoutFonts& fonts);
  void flush() {
    if (!running) return;
    if (outlineFace != nullptr) {
      OutlineText o;
      o.glyphs = Rings{points, counts};
      o.paint = solidPaint(text.stroke.colour);
      o.characters = outlineCharacters;
      o.positions = positions;
      o.origin = text.origin;
      o.across = text.across;
      o.up = text.up;
      o.emHeight = kOutlineEm / outlineFace->capHeight;
      o.font = {outlineFace->fontListName, outlineFace->family, outlineFace->file, outlineFace->bold,
                outlineFace->italic, outlineFace->encoding != FontEncoding::kUnicode};
      if (!positions.empty()) surface.drawOutlineText(o);
      positions.clear();
      outlineCharacters.clear();
    } else {
      text.strokes = Rings{points, counts};
      text.characters = characters;
      surface.drawText(text);
    }
    running = false;
    placed = false;
    points.clear();
    counts.clear();
  }
};

// One character of a run as the layout sees it.
enum class CharacterKind : std::uint8_t {
  kSkipped,  // no stroke, no advance (a code below the font's first character)
  kBlank,    // no stroke, the advance of a space (a code past the font's last)
  kGlyph,    // the strokes of glyph `index` of `font`
  kBox,      // a placeholder box: a code point no font has a glyph for
  kOutline,  // the outline `glyph` of character `code` in an outline face
};
struct Character {
  CharacterKind kind = CharacterKind::kSkipped;
  const StrokedFont* font = nullptr;
  int index = -1;
  std::int16_t width = 0;  // font units
  char32_t code = 0;
  std::shared_ptr<const GlyphOutline> glyph;
};

// The placeholder box: a square as tall as a capital with an eighth of it
// free on either side.
std::int16_t boxMargin(const StrokedFont& font) { return low16(std::max(1, font.capTop / 8)); }
std::int16_t boxWidth(const StrokedFont& font) {
  return low16(font.capTop + 2 * boxMargin(font));
}

Character byteCharacter(const StrokedFont& font, unsigned char c) {
  if (c < font.firstChar) return {};
  const int index = glyphIndex(font, c);
  if (index < 0) return {CharacterKind::kBlank, &font, -1, spaceWidth(font), 0, nullptr};
  return {CharacterKind::kGlyph, &font, index, glyphWidth(font, index), 0, nullptr};
}

Character codePointCharacter(const StrokedFont& font, const StrokedFont& extension, char32_t c) {
  // Controls (C0, DEL and C1) are skipped like the bytes below a font's
  // first character; ASCII is the font's own.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return {};
  if (c < 0x7F) return byteCharacter(font, static_cast<unsigned char>(c));
  const std::uint16_t glyph = codePointGlyph(c);
  if (glyph > 0 && glyph < 256) {
    const int index = glyphIndex(font, glyph);
    if (index >= 0) return {CharacterKind::kGlyph, &font, index, glyphWidth(font, index), 0, nullptr};
  } else if (glyph >= 256) {
    const int index = glyphIndex(extension, glyph - 256);
    if (index >= 0) return {CharacterKind::kGlyph, &extension, index, glyphWidth(extension, index), 0, nullptr};
  }
  return {CharacterKind::kBox, &font, -1, boxWidth(font), 0, nullptr};
}

// The character at `at` of UTF-8 text, `at` moved past it; 0 at the end.
char32_t nextUtf8(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  for (; more > 0 && at < text.size(); --more) c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return c;
}

// Calls f with every character of a run, in order.
template <typename F>
void forEachCharacter(const LayoutFonts& layout, const TextRun& run, F f) {
  if (const OutlineRunFace* face = layout.faceOf(run)) {
    // Bytes are ISO 8859-1 characters, or in a Symbol or Dingbats face the
    // bytes of its encoding; controls are skipped.
    const auto character = [&](char32_t c) {
      if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return f(Character{});
      Character ch{CharacterKind::kOutline, &face->metrics, -1, 0, c, nullptr};
      ch.glyph = outlineGlyph(layout.outline->fonts, face->face, c);
      ch.width = layoutUnits(ch.glyph->advance);
      f(ch);
    };
    if (run.unicode) {
      for (const char32_t c : run.codes) character(c);
    } else if (face->encoding != FontEncoding::kUnicode) {
      for (const char b : run.bytes) character(static_cast<unsigned char>(b));
    } else {
      // The bytes as the character sets in force read them: translated
      // into the PC set and read back as its characters.
      const std::string shown = terminalText(run.text, TextOrigin::kMetafile, {}, true);
      std::size_t at = 0;
      for (const char b : run.text) {
        const char32_t c = nextUtf8(shown, at);
        const auto byte = static_cast<unsigned char>(b);
        character(byte < 0x20 || byte == 0x7F ? char32_t{0} : c);
      }
    }
    return;
  }
  const StrokedFontTable& fonts = layout.stroked;
  const StrokedFont& font = *fontOf(fonts, run.font);
  if (!run.unicode) {
    for (const char ch : run.text) f(byteCharacter(font, static_cast<unsigned char>(ch)));
    return;
  }
  const int slot = run.font < 0 ? 0 : run.font % std::max<int>(1, fonts.count);
  const StrokedFont& extension = fonts.extensions[slot];
  for (const char32_t c : run.codes) f(codePointCharacter(font, extension, c));
}

std::size_t characterCount(const TextRun& run) {
  return run.unicode ? run.codes.size() : run.text.size();
}

// A frame point (u, v) of VDC, from VDC `origin`, on the surface (1/16
// pixels), unrounded: the outline glyphs' placing, as wideFrameToVdc and
// the mapping place the strokes.
struct FinePoint {
  double x = 0.0;
  double y = 0.0;
};
FinePoint fineOnSurface(const DeviceMapping& mapping, const TextFrame& frame, const WidePoint& origin,
                        double u, double v) {
  const double turnedU = u + v * frame.skewCosine / 32768.0;
  const double turnedV = v * frame.skewSine / 32768.0;
  const double sn = fixedSin(frame.baseAngle) / 32768.0;
  const double cs = fixedCos(frame.baseAngle) / 32768.0;
  const double vx = cs * turnedU - sn * turnedV + static_cast<double>(origin.x);
  const double vy = sn * turnedU + cs * turnedV + static_cast<double>(origin.y);
  return {(vx * mapping.scaleX / 65536.0 + mapping.originX) * kSubpixel,
          (vy * mapping.scaleY / 65536.0 + mapping.originY) * kSubpixel};
}

// Kept within 2^28 (2^24 pixels, far off any screen) so that the filler's
// edge lengths still fit 32 bits.
SurfacePoint roundedPoint(double x, double y) {
  constexpr double kLimit = 1 << 28;
  return {static_cast<std::int32_t>(std::lround(std::clamp(x, -kLimit, kLimit))),
          static_cast<std::int32_t>(std::lround(std::clamp(y, -kLimit, kLimit)))};
}

// The outline of one character with its origin at frame point (u, v): its
// contours flattened within a fifth of a pixel onto the surface.
void drawOutlineCharacter(StrokePen& pen, const DeviceMapping& mapping, const TextFrame& frame,
                          const WidePoint& origin, const TextRun& run, const Character& ch,
                          std::int64_t u, std::int64_t v) {
  const double across = run.xScale / 65536.0 * (run.scale / 65536.0) / kOutlineUnit;
  const double up = run.scale / 65536.0 / kOutlineUnit;
  const double fu = static_cast<double>(u);
  const double fv = static_cast<double>(v);
  const FinePoint o = fineOnSurface(mapping, frame, origin, fu, fv);
  const FinePoint du = fineOnSurface(mapping, frame, origin, fu + 1.0, fv);
  const FinePoint dv = fineOnSurface(mapping, frame, origin, fu, fv + 1.0);
  pen.positions.push_back(roundedPoint(o.x, o.y));
  appendUtf8(pen.outlineCharacters, ch.code);
  if (!pen.placed) {
    pen.text.origin = roundedPoint(o.x, o.y);
    pen.placed = true;
  }
  if (!ch.glyph || ch.glyph->verbs.empty()) return;
  OutlineTransform t;
  t.xx = (du.x - o.x) * across;
  t.yx = (du.y - o.y) * across;
  t.xy = (dv.x - o.x) * up;
  t.yy = (dv.y - o.y) * up;
  t.dx = o.x;
  t.dy = o.y;
  flattenOutline(*ch.glyph, t, kSubpixel / 5.0, pen.flat);
  std::uint32_t from = 0;
  for (const std::uint32_t end : pen.flat.ends) {
    if (end <= from) continue;
    for (std::uint32_t i = from; i < end; ++i) {
      pen.points.push_back(roundedPoint(pen.flat.points[i].x, pen.flat.points[i].y));
    }
    pen.counts.push_back(static_cast<std::int32_t>(end - from));
    from = end;
  }
}

// The strokes of one character with its origin at frame point (u, v) of
// a frame whose origin is at VDC `origin`.
void drawCharacter(StrokePen& strokes, const DeviceMapping& mapping, const TextFrame& frame,
                   const WidePoint& origin, const TextRun& run, const Character& ch,
                   std::int64_t u, std::int64_t v) {
  if (ch.kind == CharacterKind::kOutline) {
    return drawOutlineCharacter(strokes, mapping, frame, origin, run, ch, u, v);
  }
  const auto place = [&](std::int64_t x, std::int64_t y) {
    const std::int64_t px = wideShift16(run.xScale, wideShift16(run.scale, x));
    const std::int64_t py = wideShift16(run.scale, y);
    const WidePoint at = wideFrameToVdc(frame, saturate(px + u), saturate(py + v));
    return mapWidePoint(mapping, saturate(at.x + origin.x), saturate(at.y + origin.y));
  };
  if (!strokes.placed) strokes.place(place(0, 0));
  if (ch.kind == CharacterKind::kBox) {
    const std::int64_t x0 = boxMargin(*ch.font);
    const std::int64_t x1 = x0 + ch.font->capTop;
    const std::int64_t y1 = ch.font->capTop;
    strokes.moveTo(place(x0, 0));
    strokes.lineTo(place(x1, 0));
    strokes.lineTo(place(x1, y1));
    strokes.lineTo(place(x0, y1));
    strokes.lineTo(place(x0, 0));
    return;
  }
  if (ch.kind != CharacterKind::kGlyph) return;
  // A glyph ends with its end word; the reader ends it at the image's end
  // whatever the data says.
  for (int k = 0;; ++k) {
    const Stroke stroke = glyphStroke(*ch.font, ch.index, k);
    if (stroke.op == StrokeOp::kEnd) break;
    const WidePoint p = place(stroke.x, stroke.y);
    if (stroke.op == StrokeOp::kMove) {
      strokes.moveTo(p);
    } else {
      strokes.lineTo(p);
    }
  }
}

// The text along a path other than right, or restricted to its box by a
// RESTRICTED TEXT TYPE: each character's origin in the frame.
struct RunMetrics {
  std::int64_t top = 0;     // the font's top line, VDC above the baseline
  std::int64_t bottom = 0;  // its descender line (below 0)
  std::int64_t cap = 0;     // its capital line
  std::int64_t spacing = 0; // added after every character along a horizontal path
  // A vertical path's body and spacing in 16.16 VDC: the characters are
  // stacked by their sum, rounded once, so that the rounding of each part
  // does not eat the room between them.
  std::int64_t fineTop = 0;
  std::int64_t fineBottom = 0;
  std::int64_t fineSpacing = 0;
};

// On a vertical path the body reaches as far as the glyphs do, so that a
// descender stays clear of the capital below it.
RunMetrics runMetrics(const StrokedFont& font, const TextRun& run, bool vertical) {
  const std::int16_t top = vertical ? std::max(font.height, font.inkTop) : font.height;
  const std::int16_t bottom = vertical ? std::min(font.descender, font.inkBottom) : font.descender;
  RunMetrics m;
  m.top = wideShift16(run.scale, top);
  m.bottom = wideShift16(run.scale, bottom);
  m.cap = wideShift16(run.scale, font.capTop);
  m.spacing = run.spacingVdc;
  m.fineTop = std::int64_t{run.scale} * top;
  m.fineBottom = std::int64_t{run.scale} * bottom;
  m.fineSpacing = vertical ? run.pathSpacing : run.spacingFine;
  return m;
}

// A 16.16 VDC position to the nearest whole unit.
std::int64_t roundFine(std::int64_t v) { return saturate((v + kFixedHalf) >> 16); }

std::int64_t scaledWidth(const TextRun& run, std::int16_t w) {
  return wideShift16(run.xScale, wideShift16(run.scale, w));
}

void StrokePen::beginRun(const TextRun& run, const TextFrame& frame, const LayoutFonts& fonts) {
  flush();
  running = true;
  outlineFace = fonts.faceOf(run);
  text = TextStrokes{};
  text.stroke.colour = run.colour;
  text.stroke.width = run.thickness == kThickWidth ? mapping.screen.thickWidth : mapping.screen.thinWidth;
  text.stroke.cap = kCapRound;
  text.stroke.join = kJoinRound;
  characters = run.unicode ? utf8Text(run.codes) : terminalText(run.text, TextOrigin::kMetafile, {}, true);
  // One character height along the baseline and up from it, on the screen.
  const auto vector = [&](std::int64_t u, std::int64_t v) {
    const WidePoint end = wideFrameToVdc(frame, u, v);
    const WidePoint a = mapWidePoint(mapping, end.x, end.y);
    const WidePoint o = mapWidePoint(mapping, 0, 0);
    return SurfacePoint{static_cast<std::int32_t>(std::clamp<std::int64_t>((a.x - o.x) * kSubpixel, INT32_MIN, INT32_MAX)),
                        static_cast<std::int32_t>(std::clamp<std::int64_t>((a.y - o.y) * kSubpixel, INT32_MIN, INT32_MAX))};
  };
  text.across = vector(run.charHeight, 0);
  text.up = vector(0, run.charHeight);
}

// Walks the characters along the path: right and left along u, up and
// down along v, each character of a vertical path centred in the column
// as wide as the widest. Calls f(run, character, u, v) for each.
struct PathWalk {
  std::int16_t path = kPathRight;
  std::int64_t start = 0;   // where a left path begins: its length
  std::int64_t column = 0;  // the column's width on a vertical path
  // Along a horizontal path, positions summed in 16.16 and rounded for
  // each character (the modern screen), or whole VDC units throughout.
  bool fine = false;
};

template <typename F>
std::int64_t walkPath(const LayoutFonts& fonts, const PendingText& pending,
                      const PathWalk& walk, F f) {
  std::int64_t pen = walk.path == kPathLeft ? walk.start : 0;
  std::int64_t finePen = pen * kFixedOne;  // 16.16
  bool first = true;
  for (const TextRun& run : pending.runs) {
    const StrokedFont& font = fonts.of(run);
    const RunMetrics m = runMetrics(font, run, walk.path == kPathUp || walk.path == kPathDown);
    forEachCharacter(fonts, run, [&](const Character& ch) {
      if (ch.kind == CharacterKind::kSkipped) return;
      const std::int64_t w = scaledWidth(run, ch.width);
      std::int64_t u = 0;
      std::int64_t v = 0;
      const bool horizontal = walk.path != kPathUp && walk.path != kPathDown;
      if (walk.fine && horizontal) {
        const std::int64_t fineW = wideFraction(std::int64_t{run.scale} * ch.width, run.xScale);
        if (walk.path == kPathLeft) {
          finePen = saturate(finePen - fineW);
          u = roundFine(finePen);
          finePen = saturate(finePen - m.fineSpacing);
        } else {
          u = roundFine(finePen);
          finePen = saturate(finePen + fineW + m.fineSpacing);
        }
        pen = roundFine(finePen);
        first = false;
        f(run, m, ch, u, v, roundFine(fineW));
        return;
      }
      switch (walk.path) {
        case kPathLeft:
          pen = saturate(pen - w);
          u = pen;
          pen = saturate(pen - m.spacing);
          break;
        case kPathUp: {
          const std::int64_t fineV = first ? 0 : finePen - m.fineBottom;
          v = roundFine(fineV);
          u = (walk.column - w) / 2;
          finePen = saturate(fineV + m.fineTop + m.fineSpacing);
          pen = roundFine(finePen);
          break;
        }
        case kPathDown: {
          const std::int64_t fineV = first ? 0 : finePen - m.fineTop;
          v = roundFine(fineV);
          u = (walk.column - w) / 2;
          finePen = saturate(fineV + m.fineBottom - m.fineSpacing);
          pen = roundFine(finePen);
          break;
        }
        default:
          u = pen;
          pen = saturate(pen + w + m.spacing);
          break;
      }
      first = false;
      f(run, m, ch, u, v, w);
    });
  }
  return pen;
}

// The extent of the text in the frame, from a walk.
struct PathExtent {
  std::int64_t left = 0;    // along u: where the line begins (below 0 when the spacing runs back)
  std::int64_t width = 0;   // along u: the line's length, or the column's width
  std::int64_t top = 0;     // the lines along v
  std::int64_t cap = 0;
  std::int64_t half = 0;
  std::int64_t base = 0;
  std::int64_t bottom = 0;
  std::int64_t capBottom = 0;  // the baseline the capital heights stand on
  std::int64_t characters = 0;
};

PathExtent pathExtent(const LayoutFonts& fonts, const PendingText& pending, std::int16_t path,
                      bool fine) {
  PathExtent e;
  const bool vertical = path == kPathUp || path == kPathDown;
  if (!vertical) {
    // The line's length is where its last character ends; on the modern
    // screen it is the extent of all the characters, which a negative
    // spacing makes run back over each other.
    std::int64_t end = 0;
    std::int64_t first = 0;
    std::int64_t last = 0;
    walkPath(fonts, pending, {kPathRight, 0, 0, fine},
             [&](const TextRun&, const RunMetrics&, const Character&, std::int64_t u,
                 std::int64_t, std::int64_t w) {
               end = u + w;
               first = std::min(first, u);
               last = std::max(last, u + w);
               ++e.characters;
             });
    if (fine) {
      e.left = first;
      end = last;
    }
    e.width = std::max<std::int64_t>(0, end - e.left);
    for (const TextRun& run : pending.runs) {
      const RunMetrics m = runMetrics(fonts.of(run), run, false);
      e.top = std::max(e.top, m.top);
      e.bottom = std::min(e.bottom, m.bottom);
      e.cap = std::max(e.cap, m.cap);
    }
    e.half = e.cap / 2;
    return e;
  }
  bool first = true;
  std::int64_t firstHalf = 0;
  std::int64_t lastV = 0;
  std::int64_t lastHalf = 0;
  RunMetrics firstMetrics;
  RunMetrics lastMetrics;
  walkPath(fonts, pending, {path, 0, 0, fine},
           [&](const TextRun&, const RunMetrics& m, const Character&, std::int64_t,
               std::int64_t v, std::int64_t w) {
             if (first) {
               firstMetrics = m;
               firstHalf = m.cap / 2;
               first = false;
             }
             lastV = v;
             lastMetrics = m;
             lastHalf = v + m.cap / 2;
             e.width = std::max(e.width, w);
             ++e.characters;
           });
  if (first) return e;
  // The topmost character is the last of an up path and the first of a
  // down path.
  const bool up = path == kPathUp;
  const std::int64_t topV = up ? lastV : 0;
  const RunMetrics& topM = up ? lastMetrics : firstMetrics;
  const std::int64_t bottomV = up ? 0 : lastV;
  const RunMetrics& bottomM = up ? firstMetrics : lastMetrics;
  e.top = topV + topM.top;
  e.cap = topV + topM.cap;
  e.base = bottomV;
  e.bottom = bottomV + bottomM.bottom;
  e.capBottom = bottomV;
  e.half = (firstHalf + lastHalf) / 2;
  return e;
}

// 16.16 factor a / b, for b above 0.
std::int64_t ratio(std::int64_t a, std::int64_t b) {
  return b <= 0 ? kFixedOne : std::clamp<std::int64_t>((a << 16) / b, 0, std::int64_t{1} << 31);
}

// Scales every run by fx along u and fy along v (16.16).
void scaleRuns(PendingText& pending, std::int16_t path, std::int64_t fx, std::int64_t fy) {
  const bool vertical = path == kPathUp || path == kPathDown;
  for (TextRun& run : pending.runs) {
    run.scale = clamp32((std::int64_t{run.scale} * fy) >> 16);
    if (fy > 0) run.xScale = clamp32((std::int64_t{run.xScale} * fx) / fy);
    if (vertical) {
      run.pathSpacing = clamp32((std::int64_t{run.pathSpacing} * fy) >> 16);
    } else {
      run.spacingVdc = low16((std::int64_t{run.spacingVdc} * fx) >> 16);
      run.spacingFine = clamp32((std::int64_t{run.spacingFine} * fx) >> 16);
    }
  }
}

// RESTRICTED TEXT on a path other than right, or with a type: the text
// scaled to its box. Types 1 and none shrink it evenly to fit, never
// enlarging it; the boxed types fill the box, each direction on its own;
// the isotropic types scale evenly, up or down, until the text fits; the
// justified type takes the box's height for the capitals and spreads what
// is left of the width between the characters. The cap types measure from
// the baseline to the capital line (on a vertical path the whole column).
void fitToBox(const LayoutFonts& fonts, PendingText& pending, std::int16_t path,
              std::int16_t type, bool fine) {
  const std::int64_t boxW = std::abs(std::int32_t{pending.boxWidth});
  const std::int64_t boxH = std::abs(std::int32_t{pending.boxHeight});
  const bool vertical = path == kPathUp || path == kPathDown;
  const PathExtent e = pathExtent(fonts, pending, path, fine);
  const std::int64_t width = e.width;
  const std::int64_t all = e.top - e.bottom;
  const std::int64_t cap = vertical ? all : e.cap - e.capBottom;
  const bool capType = type == kBoxedCap || type == kIsotropicCap || type == kJustified;
  const std::int64_t height = capType ? cap : all;
  if (width <= 0 || height <= 0) return;
  const std::int64_t fx = ratio(boxW, width);
  const std::int64_t fy = ratio(boxH, height);
  switch (type) {
    case kBoxedCap:
    case kBoxedAll:
      scaleRuns(pending, path, fx, fy);
      break;
    case kIsotropicCap:
    case kIsotropicAll: {
      const std::int64_t f = std::min(fx, fy);
      scaleRuns(pending, path, f, f);
      break;
    }
    case kJustified: {
      if (vertical || e.characters < 2 || fy > fx) {
        const std::int64_t f = std::min(fx, fy);
        scaleRuns(pending, path, f, f);
        break;
      }
      scaleRuns(pending, path, fy, fy);
      const std::int64_t left = boxW - pathExtent(fonts, pending, path, fine).width;
      const std::int64_t extra = left / (e.characters - 1);
      const std::int64_t fineExtra = left * kFixedOne / (e.characters - 1);
      for (TextRun& run : pending.runs) {
        run.spacingVdc = low16(run.spacingVdc + extra);
        run.spacingFine = clamp32(run.spacingFine + fineExtra);
      }
      break;
    }
    default: {
      const std::int64_t f = std::min({fx, fy, std::int64_t{kFixedOne}});
      if (f < kFixedOne) scaleRuns(pending, path, f, f);
      break;
    }
  }
}

// The alignment offset of a text on any path, or restricted by a type.
void alignAndDrawAlongPath(Surface& surface, const DeviceMapping& mapping,
                           const LayoutFonts& fonts, PendingText& pending,
                           const TextAttributes& attributes, const TextFrame& frame) {
  const std::int16_t path = attributes.textPath;
  const bool vertical = path == kPathUp || path == kPathDown;
  const bool fine = followsStandard(mapping.screen);
  if (pending.restricted == 1) {
    if (pending.boxWidth == 0 || pending.boxHeight == 0) return;
    fitToBox(fonts, pending, path, attributes.restrictedTextType, fine);
  }
  const PathExtent e = pathExtent(fonts, pending, path, fine);

  std::int16_t horizontal = attributes.horizontalAlignment;
  if (horizontal == 0) horizontal = path == kPathLeft ? 3 : (vertical ? 2 : 1);
  std::int16_t verticalAlignment = attributes.verticalAlignment;
  if (verticalAlignment == 0) verticalAlignment = path == kPathDown ? 1 : 4;
  std::int64_t du = path == kPathRight ? -e.left : 0;
  switch (horizontal) {
    case 2: du -= e.width / 2; break;
    case 3: du -= e.width; break;
    case 4: du -= wideFraction(e.width, attributes.continuousHorizontalAlignment); break;
    default: break;
  }
  std::int64_t dv = 0;
  // On the modern screen a boxed-all text fills its box from its bottom
  // line to its top line: the alignment's lines are the box's, its base
  // and bottom the box's bottom, its half the middle, its cap and top the
  // top.
  const bool boxedAll = pending.restricted == 1 && attributes.restrictedTextType == kBoxedAll && fine;
  if (boxedAll && verticalAlignment >= 1 && verticalAlignment <= 5) {
    verticalAlignment = verticalAlignment == 3 ? 3 : (verticalAlignment <= 2 ? 1 : 5);
  }
  switch (verticalAlignment) {
    case 1: dv = -e.top; break;
    case 2: dv = -e.cap; break;
    case 3: dv = boxedAll ? -(e.top + e.bottom) / 2 : -e.half; break;
    case 4: dv = -e.base; break;
    case 5: dv = -e.bottom; break;
    case 6:
      dv = -wideFraction(e.top - e.bottom, attributes.continuousVerticalAlignment) - e.bottom;
      break;
    default: break;
  }
  const WidePoint offset = wideFrameToVdc(frame, saturate(du), saturate(dv));
  pending.textX = low16(offset.x + pending.textX);
  pending.textY = low16(offset.y + pending.textY);

  StrokePen strokes(surface, mapping);
  const TextRun* current = nullptr;
  walkPath(fonts, pending, {path, e.width, e.width, fine},
           [&](const TextRun& run, const RunMetrics&, const Character& ch, std::int64_t u,
               std::int64_t v, std::int64_t) {
             if (current != &run) {
               strokes.beginRun(run, frame, fonts);
               current = &run;
             }
             drawCharacter(strokes, mapping, frame, {pending.textX, pending.textY}, run, ch, u, v);
           });
}

// A point and the direction of a path at a distance along it (24.8 VDC);
// before its start and past its end along the first and last segments.
struct PathPlace {
  std::int64_t x = 0;
  std::int64_t y = 0;
  Angle direction = 0;
};

// The direction of a vector of 24.8 VDC, its components brought into 16 bits.
Angle directionOf(std::int64_t dx, std::int64_t dy) {
  while (dx > INT16_MAX || dx < -INT16_MAX || dy > INT16_MAX || dy < -INT16_MAX) {
    dx /= 2;
    dy /= 2;
  }
  return fixedAtan2(static_cast<std::int16_t>(dy), static_cast<std::int16_t>(dx));
}

class PathWalker {
 public:
  explicit PathWalker(std::span<const std::int32_t> points) : points_(points) {
    const std::size_t n = points.size() / 2;
    lengths_.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) {
      const std::int64_t dx = std::clamp<std::int64_t>(std::int64_t{x(i)} - x(i - 1), -(1 << 30), 1 << 30);
      const std::int64_t dy = std::clamp<std::int64_t>(std::int64_t{y(i)} - y(i - 1), -(1 << 30), 1 << 30);
      lengths_[i] = lengths_[i - 1] + static_cast<std::int64_t>(isqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
    }
  }
  std::int64_t length() const { return lengths_.empty() ? 0 : lengths_.back(); }

  PathPlace at(std::int64_t s) const {
    const std::size_t n = lengths_.size();
    // The segment that holds s: the first whose end lies at s or beyond,
    // the last one past the path's end; segments of no length are passed.
    std::size_t k = 1;
    while (k + 1 < n && (lengths_[k] < s || lengths_[k] == lengths_[k - 1])) ++k;
    while (k > 1 && lengths_[k] == lengths_[k - 1]) --k;
    const std::int64_t x0 = x(k - 1);
    const std::int64_t y0 = y(k - 1);
    const std::int64_t dx = x(k) - x0;
    const std::int64_t dy = y(k) - y0;
    const std::int64_t span = lengths_[k] - lengths_[k - 1];
    PathPlace place{x0, y0, directionOf(dx, dy)};
    if (span > 0) {
      __extension__ using Wide = __int128;
      const Wide t = s - lengths_[k - 1];
      place.x = saturate(static_cast<std::int64_t>(x0 + Wide{dx} * t / span));
      place.y = saturate(static_cast<std::int64_t>(y0 + Wide{dy} * t / span));
    }
    return place;
  }

 private:
  std::int32_t x(std::size_t i) const { return points_[2 * i]; }
  std::int32_t y(std::size_t i) const { return points_[2 * i + 1]; }
  std::span<const std::int32_t> points_;
  std::vector<std::int64_t> lengths_;
};

// The text along a path (GENERALIZED TEXT PATH MODE non-tangential or
// axis-tangential), its runs laid out.
void drawAlongPath(Surface& surface, const DeviceMapping& mapping, const LayoutFonts& fonts,
                   const PendingText& pending, const TextAttributes& attributes,
                   const TextFrame& frame, std::span<const std::int32_t> path) {
  if (path.size() < 4) return;
  const PathWalker walker(path);
  const PathExtent e = pathExtent(fonts, pending, kPathRight, true);
  constexpr int kBits = kTextPathFractionBits;
  const std::int64_t room = walker.length() - (e.width << kBits);
  std::int64_t start = 0;
  switch (attributes.horizontalAlignment) {
    case 2: start = room / 2; break;
    case 3: start = room; break;
    case 4: start = wideFraction(room, attributes.continuousHorizontalAlignment); break;
    default: break;
  }
  std::int64_t dv = 0;
  switch (attributes.verticalAlignment) {
    case 1: dv = -e.top; break;
    case 2: dv = -e.cap; break;
    case 3: dv = -e.half; break;
    case 5: dv = -e.bottom; break;
    case 6: dv = -wideFraction(e.top - e.bottom, attributes.continuousVerticalAlignment) - e.bottom; break;
    default: break;
  }
  const bool tangential = attributes.generalizedTextPathMode == kAxisTangential;
  StrokePen strokes(surface, mapping);
  const TextRun* current = nullptr;
  walkPath(fonts, pending, {kPathRight, 0, 0, true},
           [&](const TextRun& run, const RunMetrics&, const Character& ch, std::int64_t u,
               std::int64_t, std::int64_t w) {
             if (current != &run) {
               strokes.beginRun(run, frame, fonts);
               current = &run;
             }
             // The character's middle on the path.
             const std::int64_t middle = start + ((u - e.left) << kBits) + (w << (kBits - 1));
             const PathPlace place = walker.at(middle);
             TextFrame turned = frame;
             if (tangential) turned.baseAngle = place.direction;
             const std::int64_t half = std::int64_t{1} << (kBits - 1);
             const WidePoint origin{(place.x + half) >> kBits, (place.y + half) >> kBits};
             drawCharacter(strokes, mapping, turned, origin, run, ch, -(w / 2), dv);
           });
}

enum HorizontalAlignment { kNormalH = 0, kLeft = 1, kCentre = 2, kRight = 3, kContinuousH = 4 };
enum VerticalAlignment {
  kNormalV = 0, kTop = 1, kCap = 2, kHalf = 3, kBase = 4, kBottom = 5, kContinuousV = 6,
};

}  // namespace

const StrokedFont* fontOf(const StrokedFontTable& fonts, std::int16_t font) {
  if (!fonts.fonts || fonts.count <= 0) return nullptr;
  const int f = font < 0 ? 0 : font;
  return &fonts.fonts[static_cast<std::size_t>(f % fonts.count)];
}

TextFrame textFrame(const TextAttributes& attributes, bool exact) {
  // The vectors scaled together to the size at which their angles and
  // lengths are exact to a few parts in ten thousand and no length wraps.
  TextAttributes a = attributes;
  if (exact || !orientationAsGiven(attributes)) {
    setCharacterOrientation(a, attributes.characterUpX, attributes.characterUpY,
                            attributes.characterBaseX, attributes.characterBaseY);
  }
  TextFrame frame;
  frame.baseAngle = fixedAtan2(a.characterBaseY, a.characterBaseX);
  frame.upAngle = fixedAtan2(a.characterUpY, a.characterUpX);
  frame.baseLength =
      rotateVector(a.characterBaseX, a.characterBaseY, low16(kFullTurn - frame.baseAngle)).x;
  frame.upLength = rotateVector(a.characterUpX, a.characterUpY, low16(kFullTurn - frame.upAngle)).x;
  std::int32_t skew = frame.upAngle - frame.baseAngle;
  if (skew < 0) skew += kFullTurn;
  frame.skewCosine = fixedCos(low16(skew));
  frame.skewSine = fixedSin(low16(skew));
  return frame;
}

Vector16 frameToVdc(const TextFrame& frame, std::int32_t u, std::int32_t v) {
  const std::int16_t turnedU = add16(u, shift15(v, frame.skewCosine));
  const std::int16_t turnedV = shift15(v, frame.skewSine);
  return rotateVector(turnedU, turnedV, frame.baseAngle);
}

std::int32_t measureRun(const StrokedFont& font, const TextRun& run) {
  std::int64_t sum = 0;
  for (const char ch : run.text) {
    const Character c = byteCharacter(font, static_cast<unsigned char>(ch));
    if (c.kind != CharacterKind::kSkipped) sum += c.width;
  }
  // Kept signed and in 32 bits: a negative expansion gives a negative
  // width, and a long line does not wrap.
  const std::int64_t scaled = (sum * run.scale) >> 16;
  const std::int64_t expanded = (scaled * run.xScale) >> 16;
  const auto bytes = static_cast<std::int64_t>(run.text.size());
  return clamp32(expanded + std::int64_t{run.spacingVdc} * (bytes - 1));
}

namespace {

std::int32_t measureLaidOut(const LayoutFonts& fonts, const TextRun& run) {
  std::int64_t sum = 0;
  forEachCharacter(fonts, run, [&](const Character& c) {
    if (c.kind != CharacterKind::kSkipped) sum += c.width;
  });
  const std::int64_t scaled = (sum * run.scale) >> 16;
  const std::int64_t expanded = (scaled * run.xScale) >> 16;
  const auto count = static_cast<std::int64_t>(characterCount(run));
  return clamp32(expanded + std::int64_t{run.spacingVdc} * (count - 1));
}

}  // namespace

std::int32_t measureRun(const StrokedFontTable& fonts, const TextRun& run) {
  return measureLaidOut(LayoutFonts{fonts, nullptr, {}}, run);
}

void drawText(Surface& surface, const DeviceMapping& mapping, const StrokedFontTable& strokedFonts,
              PendingText& pending, const TextAttributes& attributes,
              std::span<const std::int32_t> path, OutlineTextFonts* outline) {
  if (pending.runs.empty() || fontOf(strokedFonts, 0) == nullptr) return;
  // Outline faces only on the modern screen, where the text follows the
  // file's fonts; the 640-wide screen keeps its stroked fonts.
  const bool outlineText = followsStandard(mapping.screen) && !mapping.screen.strokedText;
  LayoutFonts fonts{strokedFonts, outlineText ? outline : nullptr, {}};
  for (TextRun& run : pending.runs) run.face = -1;
  if (fonts.outline != nullptr) chooseOutlineFaces(fonts, pending);
  const TextFrame frame = textFrame(attributes, followsStandard(mapping.screen));
  if (frame.upLength == 0) return;  // no up vector: no height to lay out
  const std::int16_t vertical = attributes.verticalAlignment;

  // Layout of each run.
  std::int64_t totalWidth = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::int32_t middle = 0;
  for (TextRun& run : pending.runs) {
    const StrokedFont& font = fonts.of(run);
    const std::int32_t capHeight = std::max(1, font.capTop - font.baseline);
    run.scale = (std::int32_t{run.charHeight} * 65536) / capHeight;
    // An outline face takes the file's expansion and spacing as they are;
    // the font map's width and spacing are the stroked fonts' own.
    const bool outlined = run.face >= 0;
    const Fixed16 expansion = outlined ? run.fileExpansion : run.expansion;
    const Fixed16 spacing = outlined ? run.fileSpacing : run.spacing;
    run.xScale = clamp32((std::int64_t{expansion} * frame.baseLength) / frame.upLength);
    const std::int16_t t = shift16(spacing, run.charHeight);
    run.spacingVdc = low16((std::int32_t{t} * frame.baseLength) / frame.upLength);
    run.pathSpacing = clamp32(std::int64_t{spacing} * run.charHeight);
    run.spacingFine = clamp32(std::int64_t{run.pathSpacing} * frame.baseLength / frame.upLength);
    totalWidth += measureLaidOut(fonts, run);
    top = std::max<std::int32_t>(top, shift16(run.scale, font.height));
    bottom = std::min<std::int32_t>(bottom, shift16(run.scale, font.descender));
    if (vertical == kCap) middle = std::max<std::int32_t>(middle, shift16(run.scale, font.capTop));
    if (vertical == kHalf) middle = std::max<std::int32_t>(middle, run.charHeight / 2);
  }

  if (attributes.generalizedTextPathMode == kNonTangential ||
      attributes.generalizedTextPathMode == kAxisTangential) {
    drawAlongPath(surface, mapping, fonts, pending, attributes, frame, path);
    return;
  }

  // Other paths, and restricted text of a given type, have a layout of
  // their own; text along the base vector keeps this one. On the modern
  // screen a RESTRICTED TEXT of type basic, or of no type, fills its box
  // as boxed-cap does, as the producers' viewers draw it.
  TextAttributes laidOut = attributes;
  if (followsStandard(mapping.screen) && pending.restricted == 1 &&
      (laidOut.restrictedTextType == kRestrictedNone ||
       laidOut.restrictedTextType == kRestrictedBasic)) {
    laidOut.restrictedTextType = kBoxedCap;
  }
  const bool typed = pending.restricted == 1 && laidOut.restrictedTextType != kRestrictedNone &&
                     laidOut.restrictedTextType != kRestrictedBasic;
  if (attributes.textPath != kPathRight || typed) {
    alignAndDrawAlongPath(surface, mapping, fonts, pending, laidOut, frame);
    return;
  }
  std::int32_t total = clamp32(totalWidth);
  // RESTRICTED TEXT: shrunk to its box, never enlarged. The box's size is
  // taken whichever way its deltas point; an empty box shows nothing.
  if (pending.restricted == 1) {
    const std::int32_t boxWidth = std::abs(std::int32_t{pending.boxWidth});
    const std::int32_t boxHeight = std::abs(std::int32_t{pending.boxHeight});
    if (boxWidth == 0 || boxHeight == 0) return;
    const std::int32_t h = top - bottom;
    if (h > boxHeight) {
      const auto shrink = [&](std::int32_t v) { return clamp32(std::int64_t{v} * boxHeight / h); };
      total = shrink(total);
      top = shrink(top);
      bottom = shrink(bottom);
      middle = shrink(middle);
      for (TextRun& run : pending.runs) {
        run.scale = clamp32(std::int64_t{run.scale / h} * boxHeight);
        run.spacingVdc = low16(std::int64_t{run.spacingVdc} * boxHeight / h);
      }
    }
    if (total > boxWidth) {
      const auto shrink = [&](std::int32_t v) { return clamp32(std::int64_t{v} * boxWidth / total); };
      top = shrink(top);
      bottom = shrink(bottom);
      middle = shrink(middle);
      for (TextRun& run : pending.runs) {
        run.scale = clamp32(std::int64_t{run.scale / total} * boxWidth);
        run.spacingVdc = low16(std::int64_t{run.spacingVdc} * boxWidth / total);
      }
      total = boxWidth;
    }
  }

  // The alignment offset.
  std::int32_t du = 0;
  switch (attributes.horizontalAlignment) {
    case kCentre:
      du = low16(-(std::int64_t{total} / 2));
      break;
    case kRight:
      du = low16(-std::int64_t{total});
      break;
    case kContinuousH:
      du = -shift16(total, attributes.continuousHorizontalAlignment);
      break;
    default:
      break;
  }
  std::int32_t dv = 0;
  switch (vertical) {
    case kTop:
      dv = -top;
      break;
    case kCap:
    case kHalf:
      dv = -middle;
      break;
    case kBottom:
      dv = -bottom;
      break;
    case kContinuousV:
      dv = -shift16(top - bottom, attributes.continuousVerticalAlignment) - bottom;
      break;
    default:
      break;
  }
  const Vector16 offset = frameToVdc(frame, du, dv);
  pending.textX = add16(pending.textX, offset.x);
  pending.textY = add16(pending.textY, offset.y);

  // Drawing. Positions are wide: a text that runs far past the screen
  // stays off it instead of wrapping back, and each stroke is cut to the
  // device's 16-bit range before it is drawn. Wherever the 16-bit positions
  // do not wrap these are the same values.
  StrokePen strokes(surface, mapping);
  std::int64_t pen = 0;
  for (const TextRun& run : pending.runs) {
    strokes.beginRun(run, frame, fonts);
    forEachCharacter(fonts, run, [&](const Character& ch) {
      if (ch.kind == CharacterKind::kSkipped) return;  // no stroke, no advance
      drawCharacter(strokes, mapping, frame, {pending.textX, pending.textY}, run, ch, pen, 0);
      pen = saturate(pen + wideAdvanceOf(run, ch.width));
    });
  }
}

}  // namespace zant
