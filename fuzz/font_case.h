// One input of the outline font fuzz target: a FONT LIST name chosen and its
// face's glyphs looked up and flattened, everything taken from the bytes.
// Shared with the regression test, which runs saved inputs through the same
// code.
//
// Layout of the bytes (fields past the end read as 0):
//   name length        a byte, then the name's bytes
//   flags              bit 0: each glyph flattened; bit 1: a second name
//                      of the same length follows, its face asked for too;
//                      bit 2: the codes laid out and drawn as a text in
//                      the (first) name's face on a modern screen, its
//                      path bits 3-4, its alignment bits 5-7, its height,
//                      orientation, expansion and spacing from the
//                      transform's values
//   transform          six 16-bit values, each 1/256 of a unit, and a
//                      tolerance byte (1/16 of a unit; 0 lets the
//                      flattening choose)
//   codes              32-bit character codes (low byte first) to the end,
//                      at most 64
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fonts/glyph_outline.h"
#include "fonts/outline_fonts.h"
#include "fuzz_bytes.h"
#include "surface/recording_surface.h"
#include "text/font_images.h"
#include "text/stroked_text.h"

namespace zant::fuzz {

// The codes as one text in `name`'s face, drawn on a recording surface of
// a modern screen through the outline text layout.
inline void drawOutlineTextCase(OutlineFonts& fonts, const std::string& name, std::uint8_t flags,
                                const std::int16_t values[6], const std::u32string& codes) {
  MemorySource memory;
  StrokedFontTable stroked;
  registerStrokedFont(stroked, memory, simpFontImage(), 28);
  RecordingSurface surface(640, 480, modernScreenMetrics(640, 480, true));
  DeviceMapping mapping;
  mapping.screen = surface.metrics();
  mapping.scaleX = kFixedOne / 64;
  mapping.scaleY = -kFixedOne / 64;
  mapping.sizeScaleX = kFixedOne / 64;
  mapping.sizeScaleY = kFixedOne / 64;
  mapping.originX = mapping.drawOriginX = 320;
  mapping.originY = mapping.drawOriginY = 240;
  TextAttributes attributes;
  attributes.characterUpX = values[1];
  attributes.characterUpY = values[2];
  attributes.characterBaseX = values[3];
  attributes.characterBaseY = values[4];
  attributes.textPath = static_cast<std::int16_t>((flags >> 3) & 3);
  attributes.horizontalAlignment = static_cast<std::int16_t>((flags >> 5) & 7);
  attributes.verticalAlignment = static_cast<std::int16_t>((flags >> 5) & 7);
  PendingText pending;
  pending.restricted = values[5] & 1;
  pending.boxWidth = values[5];
  pending.boxHeight = values[0];
  TextRun run;
  run.charHeight = values[0];
  run.fontIndex = 1;
  run.unicode = true;
  run.codes = codes;
  run.fileExpansion = std::int32_t{values[5]} * 64;
  run.fileSpacing = std::int32_t{values[1]} * 16;
  pending.runs.push_back(run);
  const std::string names[] = {name};
  OutlineTextFonts outline{fonts, names};
  drawText(surface, mapping, stroked, pending, attributes, {}, &outline);
  for (const SurfaceCall& call : surface.calls()) {
    std::size_t points = 0;
    for (const std::int32_t count : call.counts) points += static_cast<std::size_t>(count);
    if (points != call.points.size()) std::abort();
  }
  releaseStrokedFonts(stroked);
}

inline void runFontCase(OutlineFonts& fonts, const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::size_t length = in.u8();
  std::string name = in.bytes(length);
  const std::uint8_t flags = in.u8();
  FaceHandle faces[2] = {outlineFace(fonts, name), kNoFaceHandle};
  if ((flags & 2) != 0) faces[1] = outlineFace(fonts, in.bytes(length));
  OutlineTransform transform;
  double* parts[] = {&transform.xx, &transform.xy, &transform.yx, &transform.yy, &transform.dx, &transform.dy};
  std::int16_t values[6] = {};
  for (int k = 0; k < 6; ++k) {
    values[k] = in.i16();
    *parts[k] = values[k] / 256.0;
  }
  const double tolerance = in.u8() / 16.0;
  const FaceMetrics& metrics = outlineFaceMetrics(fonts, faces[0]);
  if (metrics.found && metrics.fontUnitsPerEm <= 0) std::abort();
  FlatOutline flat;
  std::u32string codes;
  for (int i = 0; i < 64 && in.remaining() > 0; ++i) {
    const auto code = static_cast<char32_t>(in.i32());
    codes.push_back(code);
    for (FaceHandle face : faces) {
      auto glyph = outlineGlyph(fonts, face, code);
      if (!glyph) std::abort();
      // Every verb has its points.
      std::size_t points = 0;
      for (OutlineVerb verb : glyph->verbs) {
        points += verb == OutlineVerb::kCubic ? 3 : verb == OutlineVerb::kQuadratic ? 2 : 1;
      }
      if (points != glyph->points.size()) std::abort();
      if ((flags & 1) != 0) {
        flattenOutline(*glyph, transform, tolerance, flat);
        if (!flat.ends.empty() && flat.ends.back() != flat.points.size()) std::abort();
      }
    }
  }
  if ((flags & 4) != 0) drawOutlineTextCase(fonts, name, flags, values, codes);
}

}  // namespace zant::fuzz
