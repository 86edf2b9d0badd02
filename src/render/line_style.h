// Dash patterns and the styled drawing of lines: POLYLINE, DISJOINT
// POLYLINE and the chain drawer that the outlines of areas and arcs share.
//
// A line or edge type selects two 16-bit patterns: in A, bit k (bit 0 first)
// governs the k-th pixel of a segment, 1 meaning drawn, repeating every 16
// pixels; B is A with its bits in reverse order. The chain drawer rotates
// them per segment so that the dashes run on from one segment to the next,
// counting pixels from where the device starts each segment (its first
// point when the second lies lower on the screen, else its second point).
//
// The pixel work is the surface's (Surface::strokePath with a dash pattern
// and a width of 1 or 3 on the 640-wide screen), through the pen (pen.h).
#pragma once

#include <cstdint>

#include "render/defined_dashes.h"
#include "render/mapping.h"
#include "render/pen.h"
#include "surface/surface.h"

namespace zant {

// The two patterns of a dash pattern row.
struct DashPatterns {
  std::uint16_t a = 0xFFFF;
  std::uint16_t b = 0xFFFF;
  friend bool operator==(const DashPatterns&, const DashPatterns&) = default;
};

inline constexpr std::uint16_t kSolidPattern = 0xFFFF;

// The row of a line or edge type: a type t below 0 counts as 5 - t; then t
// modulo 7. Types 1 to 5 are solid, dash, dot, dash-dot, dash-dot-dot; 6 (and
// the private type -1) is 4 on, 4 off; 0 and 7 are solid.
DashPatterns dashPatternsForType(std::int16_t type);

// One attribute set of a line: its patterns and its thickness (1 or 3).
struct LineStyle {
  DashPatterns patterns;
  std::int16_t thickness = 1;  // pixels: 1 or 3 on the 640-wide screen, any on a modern one
  // Pixels per dash pattern bit, 16.16: 1 on the 640-wide screen.
  std::int32_t dashScale = kScaleOne;
  // The ends and corners of wide lines (LineCap, LineJoin).
  std::int16_t cap = kCapButt;
  std::int16_t join = kJoinMitre;
  // A line type the metafile defined: its dash lengths replace the patterns.
  DashLengths dashes{};
  // The LINE TYPE as given, and LINE TYPE INITIAL OFFSET (16.16, the
  // fraction of the dash cycle where a line starts): a modern screen draws
  // the standard and registered types from them (defined_dashes.h).
  std::int16_t type = 1;
  std::int32_t typeOffset = 0;
  // Whether the line is drawn on a modern screen (set with the width).
  bool modern = false;
};

// Whether a line is drawn dashed (by drawStyledChain rather than as a solid
// chain): by a pattern with gaps, by dash lengths the metafile defined
// (whatever pattern its type falls back to), or on a modern screen by a
// registered type with arrowheads, a dot or a zigzag.
inline bool isDashed(const LineStyle& style) {
  return style.patterns.a != kSolidPattern || style.dashes.count > 0 ||
         (style.modern && registeredDecoration(style.type));
}

// What shows through the gaps of a dashed line: with transparency 0
// (opaque) the gaps are drawn in the auxiliary colour.
struct LineBackdrop {
  std::int16_t transparency = 1;  // 1 transparent, 0 opaque
  DeviceColour auxColour = 0;     // device colour
};

// n - 1 connected segments through n device points, the dash pattern
// running on from one segment to the next; repeated points are passed over.
// Does nothing for fewer than two points.
void drawStyledChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                     const LineBackdrop& backdrop, int n, const std::int16_t* points);

// POLYLINE: maps the n offset-VDC points in place and draws n - 1 connected
// segments. A solid line goes straight to moveto and lineto.
void drawPolyline(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                  DeviceColour colour, const LineBackdrop& backdrop, int n, std::int16_t* points);

// A polyline too long for one point list is drawn a part at a time, each
// part starting at the last point of the part before. The cursor carries
// what the chain has laid down, so that the parts draw what the whole line
// would: one run of lineto calls (which the device joins as one chain), the
// dashes counted on. Solid lines are not shortened first, as drawPolyline
// shortens them: the same pixels.
struct ChainCursor {
  bool started = false;
  // Where the pen stands after the last part, and its stroke.
  std::int16_t x = 0;
  std::int16_t y = 0;
  StrokeStyle stroke{};
  bool drawn = false;      // a solid line has drawn a segment
  std::int64_t phase = 0;  // the fixed patterns' pixels laid down (the 640-wide screen's)
  DefinedDashCursor dashes;  // where a defined line type's cycle stands
};

// One part of such a polyline: maps the n offset-VDC points in place and
// draws them on from the cursor.
void drawPolylinePart(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                      DeviceColour colour, const LineBackdrop& backdrop, int n, std::int16_t* points,
                      ChainCursor& cursor);
// The same for n device points.
void drawChainPart(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                   DeviceColour colour, const LineBackdrop& backdrop, int n, const std::int16_t* points,
                   ChainCursor& cursor);
// After the last part: a solid line whose points were all one shows that
// point, as a whole one does.
void endChainParts(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                   ChainCursor& cursor);

// DISJOINT POLYLINE: maps the n points in place and draws p0-p1, p2-p3, ...;
// a last unpaired point is not drawn. Each segment gets pattern A as the
// device applies it, with no gaps drawn.
void drawDisjointPolyline(Surface& surface, const DeviceMapping& mapping, const LineStyle& style,
                          DeviceColour colour, int n, std::int16_t* points);

}  // namespace zant
