// Line types a metafile defines itself: a dash cycle of dash and gap lengths
// in its own units, mapped to pixels, instead of a fixed 16-pixel pattern.
// And the line types of a modern screen, drawn the same way.
//
// The lengths alternate, dash first, and repeat; a dash of length 0 is a
// dot. Each line starts the cycle at its initial offset and either runs it
// on across its vertices or starts it again at each one; a dash that runs
// on across a vertex is one chain there, joined as the style joins.
//
// On a modern screen every line type is laid out in units of a pattern bit
// (the screen's scale, or half the line's width when that is more, so that
// the dots of a wide dotted line lie a width apart): the standard types 2
// to 5 (and the private ones) as the runs of their 16-bit patterns, the
// types of the CGM line type register as their names say (6 single arrow,
// 7 single dot, 8 double arrow: solid lines with arrowheads or a dot at
// their ends; 9 stitch, 10 chain, 11 centre, 12 hidden and 13 phantom
// line: dash cycles; 14 and 15, the freehand and the zigzag break line: a
// wave and a line with a zigzag at intervals); any type above 15 is
// solid.
#pragma once

#include <cstdint>

#include "surface/surface.h"

namespace zant {

class Pen;

inline constexpr int kDashElementsMax = 16;

struct DashLengths {
  std::int16_t count = 0;  // 0: the line type's fixed patterns apply
  std::int32_t lengths[kDashElementsMax] = {};  // 24.8 pixels, dash, gap, dash, ...
  std::int32_t offset = 0;  // 24.8 pixels into the cycle where a line starts
  std::int16_t restartAtVertices = 0;
};

struct LineStyle;
struct LineBackdrop;

// Where a chain stands in its dash cycle, for a chain drawn in parts: the
// element and what is left of it, once the chain has begun.
struct DefinedDashCursor {
  bool started = false;
  int element = 0;
  std::int64_t left = 0;
  bool running = false;  // a dash runs on into the next part
};

// n - 1 connected segments through n device points, dashed by the style's
// lengths (style.dashes.count above 0). With an opaque backdrop the gaps are
// drawn in the auxiliary colour. The current position ends at the last point.
// With a cursor the cycle goes on from where it stands and is left there.
void drawDefinedChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                      const LineBackdrop& backdrop, int n, const std::int16_t* points,
                      DefinedDashCursor* cursor = nullptr);

// The registered types a modern screen draws as solid lines with something
// at their ends or bent (6, 7, 8, 14, 15), and those with something at
// their ends (6, 7, 8).
bool registeredDecoration(std::int16_t type);
bool registeredEnds(std::int16_t type);

// A modern screen's chain of the style's line type (no definition of the
// metafile's), started at its initial offset; with a cursor (a dash cycle
// drawn in parts) the cycle goes on from where it stands.
void drawTypedChain(Pen& pen, const LineStyle& style, DeviceColour colour,
                    const LineBackdrop& backdrop, int n, const std::int16_t* points,
                    DefinedDashCursor* cursor = nullptr);

}  // namespace zant
