#include "cgm/dispatcher.h"

#include <algorithm>
#include <array>

#include "cgm/app_structures.h"
#include "cgm/attributes.h"
#include "cgm/curve_elements.h"
#include "cgm/descriptors.h"
#include "cgm/element_codes.h"
#include "cgm/escape_elements.h"
#include "cgm/figure_elements.h"
#include "cgm/interpolated_interiors.h"
#include "cgm/line_type_definitions.h"
#include "cgm/parameters.h"
#include "cgm/pattern_tables.h"
#include "cgm/picture_end.h"
#include "cgm/point_lists.h"
#include "cgm/primitives.h"
#include "cgm/protection_regions.h"
#include "cgm/tiles.h"
#include "platform/pc_keys.h"
#include "text/fonts.h"

namespace zant {
namespace {

// A key other than line feed, Enter and Space waiting while a picture is
// drawn stops the drawing before the next primitive; it stays queued for
// the wait at the end of the picture.
bool drawingInterrupted(ViewerConsole& device) {
  const int key = device.bioskey(kKeyPeek);
  if (key == 0) return false;
  const int character = keyCharacter(key);
  return character != kCharLineFeed && character != kCharEnter && character != kCharSpace;
}

VdcPoint readVdcPoint(Interpreter& in) {
  VdcPoint p;
  readPoint(in, &p.x, &p.y);
  return p;
}

// A V parameter pair: a vector, not offset.
VdcPoint readVector(Interpreter& in) {
  VdcPoint v;
  v.x = readVdcSize(in.reader);
  v.y = readVdcSize(in.reader);
  return v;
}

void actOnElement(Interpreter& in);

// Element classes, as a mask for the defaults replacement.
constexpr unsigned classBit(int elementClass) { return 1u << elementClass; }
constexpr unsigned kPictureDefaultClasses = classBit(kClassPictureDescriptor) | classBit(kClassControl);
constexpr unsigned kBodyDefaultClasses = classBit(kClassControl) | classBit(kClassAttribute);

// Acts on the elements of the metafile's defaults replacement whose class is
// in the mask, read from their copy, as if they stood here; the current
// element is read on afterwards where it was left. The precisions they set
// stay.
void applyDefaultsReplacement(Interpreter& in, unsigned classes) {
  MetafileState& m = in.metafile;
  if (m.defaultsLength <= 0) return;
  readEmbeddedElements(in.reader, in.defaultsStream, m.defaults,
                       static_cast<std::size_t>(m.defaultsLength), [&] {
                         if ((classes & classBit(in.reader.elementClass)) != 0) actOnElement(in);
                       });
}

}  // namespace

void applyBodyDefaults(Interpreter& in) { applyDefaultsReplacement(in, kBodyDefaultClasses); }

namespace {

// clear: the screen is cleared (not for a picture read past).
void beginPictureBody(Interpreter& in, bool clear = true) {
  DispatcherState& d = in.dispatcher;
  if (skipElement(in.reader) == 0) {
    d.metafileDone = 1;
    return;
  }
  d.bodyPosition = in.stream->tell();
  // A text left pending by the picture before is not carried into this one.
  discardRuns(in.text);
  resetZoom(in.zoom, in.vdc.extent);
  computeMapping(in.mapping, in.surface, in.zoom.viewWindow);
  setUpPalette(in.colours, in.device, in.colourContext(), directColour(in.metafile),
               in.metafile.maximumColourIndex, in.picture.backgroundColour);
  if (clear) {
    resetAttributes(in);
  } else {
    resetAttributeValues(in);
  }
  applyBodyDefaults(in);
  if (in.settings.transparencyOverride != 0) setTransparency(in.picture, 0);
  d.bodyPrecisions = in.reader.precisions;
  const PictureState& p = in.picture;
  d.bodyModes = {in.metafile.colourSelectionMode, p.lineWidthMode, p.markerSizeMode, p.edgeWidthMode};
}

// What a picture's end draws before the picture is shown: a figure left
// open, and the lines not yet ended.
void finishPicture(Interpreter& in) {
  endOpenFigure(in);
  in.surface.endPath();
  endOpenStructures(in);
}

// --- the elements' handlers ---------------------------------------------------
// Each reads its element's parameters, in their order, and acts on them.
// The simplest are written in their rows of the table below.

void beginPictureElement(Interpreter& in) {
  DispatcherState& d = in.dispatcher;
  ++d.pictureNumber;
  d.inPictureBody = 0;
  resetPictureDefaults(in);
  resetRasterState(in.raster);
  applyDefaultsReplacement(in, kPictureDefaultClasses);
}

void endPictureElement(Interpreter& in) {
  DispatcherState& d = in.dispatcher;
  finishPicture(in);
  d.inPictureBody = 0;
  in.device.pictureShown(d.pictureNumber);
  switch (waitAtPictureEnd(in)) {
    case PictureEndOutcome::kQuit:
      d.metafileDone = 1;
      d.quitRequested = 1;
      break;
    case PictureEndOutcome::kGoOn:
    case PictureEndOutcome::kShownAgain:
      break;
  }
}

// A second replacement adds to the first: its elements follow.
void defaultsReplacementElement(Interpreter& in) {
  MetafileState& m = in.metafile;
  const auto kept = static_cast<std::size_t>(m.defaultsLength);
  const std::size_t got = readParameterBytes(in.reader, m.defaults + kept, sizeof m.defaults - kept);
  m.defaultsLength = static_cast<std::int32_t>(kept + got);
}

// With the full extent forced, VDC EXTENT reads nothing and needs nothing;
// else an element without its two points is ignored.
void vdcExtentElement(Interpreter& in) {
  ElementReader& r = in.reader;
  if (in.settings.fullVdcExtent != 0) {
    setFullVdcExtent(in.vdc);
    return;
  }
  if (r.remaining < parameterBytes(r.precisions, {2})) return;
  setVdcExtent(in.vdc, in.settings, readVdcExtent(r));
}

void transparencyElement(Interpreter& in) {
  const std::int16_t value = readEnum(in.reader);
  if (in.settings.transparencyOverride == 0) setTransparency(in.picture, value);
}

void clipRectangleElement(Interpreter& in) {
  if (in.settings.setPictureExtent != 0) return;
  const VdcPoint a = readVdcPoint(in);
  const VdcPoint b = readVdcPoint(in);
  setClipRectangle(in, a.x, a.y, b.x, b.y);
}

void afterText(Interpreter& in) {
  if (streamFailed(in.reader)) in.dispatcher.metafileDone = 1;
}

void textElement(Interpreter& in) {
  const VdcPoint at = readVdcPoint(in);
  const std::int16_t final = readEnum(in.reader);
  textPrimitive(in, at, final, readTextString(in));
  afterText(in);
}

void restrictedTextElement(Interpreter& in) {
  ElementReader& r = in.reader;
  const std::int16_t deltaWidth = readVdcSize(r);
  const std::int16_t deltaHeight = readVdcSize(r);
  const VdcPoint at = readVdcPoint(in);
  const std::int16_t final = readEnum(r);
  restrictedTextPrimitive(in, deltaWidth, deltaHeight, at, final, readTextString(in));
  afterText(in);
}

void appendTextElement(Interpreter& in) {
  const std::int16_t final = readEnum(in.reader);
  appendTextPrimitive(in, final, readTextString(in));
  afterText(in);
}

// P, Q, R, nx, ny, the local colour precision and the representation
// mode; the colour list after them is read by the primitive.
void cellArrayElement(Interpreter& in) {
  ElementReader& r = in.reader;
  const VdcPoint cornerP = readVdcPoint(in);
  const VdcPoint cornerQ = readVdcPoint(in);
  const VdcPoint cornerR = readVdcPoint(in);
  const std::int16_t nx = readInteger(r);
  const std::int16_t ny = readInteger(r);
  const std::int16_t localPrecision = readInteger(r);
  const std::int16_t mode = readEnum(r);
  cellArrayPrimitive(in, cornerP, cornerQ, cornerR, nx, ny, localPrecision, mode);
}

void rectangleElement(Interpreter& in) {
  const VdcPoint a = readVdcPoint(in);
  const VdcPoint b = readVdcPoint(in);
  rectanglePrimitive(in, a, b);
}

void circleElement(Interpreter& in) {
  const VdcPoint centre = readVdcPoint(in);
  circlePrimitive(in, centre, readVdcSize(in.reader));
}

// The closed forms end with their closure type.
void arc3PointElement(Interpreter& in, bool closed) {
  const VdcPoint start = readVdcPoint(in);
  const VdcPoint middle = readVdcPoint(in);
  const VdcPoint end = readVdcPoint(in);
  const Closure close = closed ? closureOfType(readEnum(in.reader)) : Closure::kOpen;
  arc3PointPrimitive(in, start, middle, end, close);
}

void arcCentreElement(Interpreter& in, bool closed) {
  const VdcPoint centre = readVdcPoint(in);
  const VdcPoint startVector = readVector(in);
  const VdcPoint endVector = readVector(in);
  const std::int16_t radius = readVdcSize(in.reader);
  const Closure close = closed ? closureOfType(readEnum(in.reader)) : Closure::kOpen;
  arcCentrePrimitive(in, centre, startVector, endVector, radius, close);
}

void ellipseElement(Interpreter& in) {
  const VdcPoint centre = readVdcPoint(in);
  const VdcPoint end1 = readVdcPoint(in);
  const VdcPoint end2 = readVdcPoint(in);
  ellipsePrimitive(in, centre, end1, end2);
}

void ellipticalArcElement(Interpreter& in, bool closed) {
  const VdcPoint centre = readVdcPoint(in);
  const VdcPoint end1 = readVdcPoint(in);
  const VdcPoint end2 = readVdcPoint(in);
  const VdcPoint startVector = readVector(in);
  const VdcPoint endVector = readVector(in);
  const Closure close = closed ? closureOfType(readEnum(in.reader)) : Closure::kOpen;
  ellipticalArcPrimitive(in, centre, end1, end2, startVector, endVector, close);
}

// The vectors in 16-bit VDC as every size is; where those are too small or
// too large to be exact (orientationAsGiven), as the file gives them,
// scaled together: a real VDC's small vectors keep their directions and
// proportions.
void characterOrientationElement(Interpreter& in) {
  ElementReader& r = in.reader;
  TextAttributes& text = in.picture.text;
  const Fixed32x32 wide[4] = {readVdcWide(r), readVdcWide(r), readVdcWide(r), readVdcWide(r)};
  std::int16_t* fields[4] = {&text.characterUpX, &text.characterUpY, &text.characterBaseX,
                             &text.characterBaseY};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = plainVdc(r.precisions) ? low16(wide[i] >> 32) : scaleVdcSize(r.scaling, wide[i]);
  }
  if (!orientationAsGiven(text)) setCharacterOrientation(text, wide[0], wide[1], wide[2], wide[3]);
}

void textAlignmentElement(Interpreter& in) {
  ElementReader& r = in.reader;
  TextAttributes& text = in.picture.text;
  text.horizontalAlignment = readEnum(r);
  text.verticalAlignment = readEnum(r);
  text.continuousHorizontalAlignment = readReal(r);
  text.continuousVerticalAlignment = readReal(r);
}

// COLOUR TABLE: a start index, then colour after colour, kept in the point
// buffer (three 16-bit components each) until the element has no whole
// colour left, a colour passes the maximum colour index, or the buffer is
// full. A table that long runs past the largest colour table (512 entries)
// and is refused whatever its length, so stopping at the buffer's end
// changes nothing.
void colourTable(Interpreter& in) {
  if (directColour(in.metafile)) return;
  std::int16_t start = 0;
  if (!readColourIndex(in.reader, in.metafile, &start)) return;
  auto* colours = reinterpret_cast<std::uint16_t*>(in.pointBuffer.data());
  const std::size_t capacity = in.pointBuffer.size() / 3;
  std::size_t count = 0;
  while (count < capacity) {
    Rgb16 colour;
    if (!readDirectColour(in.reader, in.metafile, &colour)) break;
    if (std::int32_t{start} + static_cast<std::int32_t>(count) > in.metafile.maximumColourIndex) {
      break;
    }
    colours[3 * count] = colour.red;
    colours[3 * count + 1] = colour.green;
    colours[3 * count + 2] = colour.blue;
    ++count;
  }
  applyColourTable(in.colours, in.device, in.colourContext(), false,
                   colourTableMode(in.settings), start, static_cast<int>(count), colours,
                   in.picture.fill.interiorStyle);
}

void passOver(Interpreter&) {}

// --- the element table ----------------------------------------------------------

// What an element draws, which decides what goes on around its handler.
enum class Draws : std::uint8_t {
  kNothing,
  // A graphical primitive: the keyboard is peeked at before it (a waiting
  // key stops the picture there); it is not drawn inside an invisible
  // application structure or while a protection region is being defined;
  // a picture read past passes it over.
  kPrimitive,
  // END FIGURE, which fills and outlines the figure gathered before it.
  kFigure,
};

// What of a primitive a protection region being defined takes as its
// outline instead of drawing it.
enum class Outline : std::uint8_t {
  kNone,
  kClosedShape,  // the shape's area
  kFigurePiece,  // a piece of an open figure, which joins the region whole at END FIGURE
};

using Handler = void (*)(Interpreter&);

struct ElementHandler {
  int code;
  // The parameters whose bytes the first partition must hold for the
  // element to be acted on, counted by kind (points, enumerations,
  // integers, indices, reals, VDC values) so that the bytes follow the
  // metafile's precisions; a shorter element is ignored whole. Elements that
  // make their own tests (colours, widths, lists) need none.
  ParameterCounts minimum;
  Handler act = passOver;
  Draws draws = Draws::kNothing;
  Outline outline = Outline::kNone;
};

constexpr ElementHandler primitive(int code, ParameterCounts minimum, Outline outline, Handler act) {
  return {code, minimum, act, Draws::kPrimitive, outline};
}

// One row an element; an element without a row is passed over.
constexpr ElementHandler kElementHandlers[] = {
    // Delimiters.
    {kBeginMetafile, {}, resetMetafileDefaults},
    {kBeginPicture, {}, beginPictureElement},
    {kBeginPictureBody, {}, [](Interpreter& in) {
       in.dispatcher.inPictureBody = 1;
       beginPictureBody(in);
     }},
    {kEndPicture, {}, endPictureElement},
    {kBeginTileArray, {1, 2, 8, 0, 2}, beginTileArray},
    {kEndTileArray, {}, [](Interpreter& in) { endTileArray(in.raster); }},
    {kBeginCompoundTextPath, {}, [](Interpreter& in) { beginCompoundTextPath(in.textPath); }},
    {kEndCompoundTextPath, {}, [](Interpreter& in) { endCompoundTextPath(in.textPath); }},
    {kBeginFigure, {}, [](Interpreter& in) { beginFigureElement(in.figure); }},
    {kEndFigure, {}, endFigureElement, Draws::kFigure},
    {kBeginApplicationStructure, {}, beginApplicationStructure},
    {kEndApplicationStructure, {}, endApplicationStructure},
    {kBeginProtectionRegion, {0, 0, 0, 1},
     [](Interpreter& in) { beginProtectionRegion(in.reader, in.protection); }},
    {kEndProtectionRegion, {}, [](Interpreter& in) { endProtectionRegion(in.protection); }},

    // Metafile descriptor.
    {kColourPrecision, {0, 0, 1},
     [](Interpreter& in) { in.metafile.colourPrecision = readInteger(in.reader); }},
    {kColourIndexPrecision, {0, 0, 1},
     [](Interpreter& in) { in.metafile.colourIndexPrecision = readInteger(in.reader); }},
    {kMaximumColourIndex, {},
     [](Interpreter& in) { readColourIndex(in.reader, in.metafile, &in.metafile.maximumColourIndex); }},
    {kColourValueExtent, {}, [](Interpreter& in) {
       readDirectColour(in.reader, in.metafile, &in.metafile.colourValueExtent.minimum);
       readDirectColour(in.reader, in.metafile, &in.metafile.colourValueExtent.maximum);
     }},
    {kCharacterSetList, {}, [](Interpreter& in) { setCharacterSetList(in.reader, in.metafile); }},
    {kFontList, {}, fontListElement},
    {kMetafileDefaultsReplacement, {}, defaultsReplacementElement},
    {kVdcType, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},
    {kIntegerPrecision, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},
    {kRealPrecision, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},
    {kIndexPrecision, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},

    // Picture descriptor.
    {kColourSelectionMode, {0, 1},
     [](Interpreter& in) { colourSelectionModeElement(in, readEnum(in.reader)); }},
    {kLineWidthSpecificationMode, {0, 1}, [](Interpreter& in) {
       sizeSpecificationModeElement(in, SizeAttribute::kLineWidth, readEnum(in.reader));
     }},
    {kMarkerSizeSpecificationMode, {0, 1}, [](Interpreter& in) {
       sizeSpecificationModeElement(in, SizeAttribute::kMarkerSize, readEnum(in.reader));
     }},
    {kEdgeWidthSpecificationMode, {0, 1}, [](Interpreter& in) {
       sizeSpecificationModeElement(in, SizeAttribute::kEdgeWidth, readEnum(in.reader));
     }},
    {kVdcExtent, {}, vdcExtentElement},  // its minimum depends on a setting: see the handler
    {kBackgroundColour, {}, setBackgroundColour},
    {kLineAndEdgeTypeDefinition, {0, 0, 0, 1}, lineAndEdgeTypeDefinitionElement},

    // Control.
    {kVdcIntegerPrecision, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},
    {kVdcRealPrecision, {}, [](Interpreter& in) { readPrecisionElement(in.reader); }},
    {kAuxiliaryColour, {},
     [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kAuxiliary); }},
    {kTransparency, {0, 1}, transparencyElement},
    {kClipRectangle, {2}, clipRectangleElement},
    {kClipIndicator, {0, 1}, [](Interpreter& in) {
       if (in.settings.setPictureExtent == 0) setClipIndicator(in, readEnum(in.reader));
     }},
    {kNewRegion, {}, [](Interpreter& in) { newRegionElement(in.figure); }},
    {kProtectionRegionIndicator, {0, 0, 0, 2},
     [](Interpreter& in) { protectionRegionIndicator(in.reader, in.protection); }},
    {kGeneralizedTextPathMode, {0, 1},
     [](Interpreter& in) { in.picture.text.generalizedTextPathMode = readEnum(in.reader); }},
    {kTransparentCellColour, {0, 1}, transparentCellColour},

    // Graphical primitives.
    primitive(kPolyline, {2}, Outline::kFigurePiece, polylineElement),
    primitive(kDisjointPolyline, {2}, Outline::kFigurePiece, disjointPolylineElement),
    primitive(kPolymarker, {1}, Outline::kNone, polymarkerElement),
    primitive(kText, {1, 1}, Outline::kNone, textElement),
    primitive(kRestrictedText, {1, 1, 0, 0, 0, 2}, Outline::kNone, restrictedTextElement),
    primitive(kAppendText, {0, 1}, Outline::kNone, appendTextElement),
    primitive(kPolygon, {3}, Outline::kClosedShape, polygonElement),
    primitive(kPolygonSet, {3, 3}, Outline::kClosedShape, polygonSetElement),
    primitive(kCellArray, {3, 1, 3}, Outline::kNone, cellArrayElement),
    primitive(kRectangle, {2}, Outline::kClosedShape, rectangleElement),
    primitive(kCircle, {1, 0, 0, 0, 0, 1}, Outline::kClosedShape, circleElement),
    primitive(kCircularArc3Point, {3}, Outline::kFigurePiece,
              [](Interpreter& in) { arc3PointElement(in, false); }),
    primitive(kCircularArc3PointClose, {3, 1}, Outline::kClosedShape,
              [](Interpreter& in) { arc3PointElement(in, true); }),
    primitive(kCircularArcCentre, {1, 0, 0, 0, 0, 5}, Outline::kFigurePiece,
              [](Interpreter& in) { arcCentreElement(in, false); }),
    primitive(kCircularArcCentreClose, {1, 1, 0, 0, 0, 5}, Outline::kClosedShape,
              [](Interpreter& in) { arcCentreElement(in, true); }),
    primitive(kEllipse, {3}, Outline::kClosedShape, ellipseElement),
    primitive(kEllipticalArc, {3, 0, 0, 0, 0, 4}, Outline::kFigurePiece,
              [](Interpreter& in) { ellipticalArcElement(in, false); }),
    primitive(kEllipticalArcClose, {3, 1, 0, 0, 0, 4}, Outline::kClosedShape,
              [](Interpreter& in) { ellipticalArcElement(in, true); }),
    primitive(kCircularArcCentreReversed, {1, 0, 0, 0, 0, 5}, Outline::kFigurePiece,
              arcCentreReversedElement),
    primitive(kConnectingEdge, {}, Outline::kNone,
              [](Interpreter& in) { connectingEdgeElement(in.figure); }),
    primitive(kHyperbolicArc, {3, 0, 0, 0, 0, 4}, Outline::kFigurePiece, hyperbolicArcElement),
    primitive(kParabolicArc, {3}, Outline::kFigurePiece, parabolicArcElement),
    primitive(kNonUniformBSpline, {2, 0, 2}, Outline::kFigurePiece,
              [](Interpreter& in) { splineElement(in, false); }),
    primitive(kNonUniformRationalBSpline, {2, 0, 2}, Outline::kFigurePiece,
              [](Interpreter& in) { splineElement(in, true); }),
    primitive(kPolybezier, {4, 0, 0, 1}, Outline::kFigurePiece, polybezierElement),
    primitive(kBitonalTile, {0, 0, 1, 1}, Outline::kNone, bitonalTile),
    primitive(kTile, {0, 0, 2, 1}, Outline::kNone, colourTile),

    // Attributes.
    {kLineType, {0, 0, 0, 1}, [](Interpreter& in) { lineTypeElement(in, false, readIndex(in.reader)); }},
    {kLineWidth, {}, [](Interpreter& in) { sizeAttributeElement(in, SizeAttribute::kLineWidth); }},
    {kLineColour, {}, [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kLine); }},
    {kMarkerType, {0, 0, 0, 1}, [](Interpreter& in) {
       setMarkerType(in.picture.marker, remapMarkerType(in.settings, readIndex(in.reader)));
     }},
    {kMarkerSize, {}, [](Interpreter& in) { sizeAttributeElement(in, SizeAttribute::kMarkerSize); }},
    {kMarkerColour, {}, [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kMarker); }},
    {kTextFontIndex, {0, 0, 0, 1},
     [](Interpreter& in) {
       in.picture.text.fontIndex = readIndex(in.reader);
       in.picture.text.font = selectFont(in.settings, in.picture.text.fontIndex);
     }},
    {kCharacterExpansionFactor, {0, 0, 0, 0, 1},
     [](Interpreter& in) { in.picture.text.characterExpansion = readReal(in.reader); }},
    {kCharacterSpacing, {0, 0, 0, 0, 1},
     [](Interpreter& in) { in.picture.text.characterSpacing = readReal(in.reader); }},
    {kTextColour, {}, [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kText); }},
    {kCharacterHeight, {0, 0, 0, 0, 0, 1},
     [](Interpreter& in) { in.picture.text.characterHeight = readVdcSize(in.reader); }},
    {kCharacterOrientation, {0, 0, 0, 0, 0, 4}, characterOrientationElement},
    {kTextPath, {0, 1}, [](Interpreter& in) { in.picture.text.textPath = readEnum(in.reader); }},
    {kTextAlignment, {0, 2, 0, 0, 2}, textAlignmentElement},
    // The modern screen reads a 96-character set as an 8-bit code's upper half.
    {kCharacterSetIndex, {0, 0, 0, 1}, [](Interpreter& in) {
       MetafileState& m = in.metafile;
       selectCharacterSet(in.characterTables, m.characterSets, m.characterSetCount, readIndex(in.reader),
                          in.surface.metrics().mappedWidths);
     }},
    {kAlternateCharacterSetIndex, {0, 0, 0, 1}, [](Interpreter& in) {
       MetafileState& m = in.metafile;
       selectAlternateCharacterSet(in.characterTables, m.characterSets, m.characterSetCount,
                                   readIndex(in.reader));
     }},
    {kInteriorStyle, {0, 1},
     [](Interpreter& in) { interiorStyleElement(in.picture, readEnum(in.reader)); }},
    {kFillColour, {}, [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kFill); }},
    {kHatchIndex, {0, 0, 0, 1}, [](Interpreter& in) {
       setHatchIndex(in.picture.fill, remapHatchIndex(in.settings, readIndex(in.reader)));
     }},
    {kPatternIndex, {0, 0, 0, 1}, [](Interpreter& in) { in.patterns.index = readIndex(in.reader); }},
    {kEdgeType, {0, 0, 0, 1}, [](Interpreter& in) { lineTypeElement(in, true, readIndex(in.reader)); }},
    {kEdgeWidth, {}, [](Interpreter& in) { sizeAttributeElement(in, SizeAttribute::kEdgeWidth); }},
    {kEdgeColour, {}, [](Interpreter& in) { colourAttributeElement(in, ColourAttribute::kEdge); }},
    {kEdgeVisibility, {0, 1}, [](Interpreter& in) { setEdgeVisibility(in.picture, readEnum(in.reader)); }},
    {kFillReferencePoint, {1}, fillReferencePointElement},
    {kPatternTable, {0, 0, 3, 1}, patternTableElement},
    {kPatternSize, {0, 0, 0, 0, 0, 4}, [](Interpreter& in) { patternSizeElement(in.reader, in.patterns); }},
    {kColourTable, {}, colourTable},
    {kLineCap, {0, 0, 0, 1}, [](Interpreter& in) { setLineCap(in.picture.line, readIndex(in.reader)); }},
    {kLineJoin, {0, 0, 0, 1}, [](Interpreter& in) { setLineJoin(in.picture.line, readIndex(in.reader)); }},
    {kLineTypeContinuation, {0, 0, 0, 1}, [](Interpreter& in) { lineTypeContinuationElement(in, false); }},
    {kLineTypeInitialOffset, {0, 0, 0, 0, 1},
     [](Interpreter& in) { lineTypeInitialOffsetElement(in, false); }},
    {kRestrictedTextType, {0, 0, 0, 1},
     [](Interpreter& in) { in.picture.text.restrictedTextType = readIndex(in.reader); }},
    {kInterpolatedInterior, {0, 0, 0, 1}, interpolatedInteriorElement},
    {kEdgeCap, {0, 0, 0, 1},
     [](Interpreter& in) { setLineCap(in.picture.edge.line, readIndex(in.reader)); }},
    {kEdgeJoin, {0, 0, 0, 1},
     [](Interpreter& in) { setLineJoin(in.picture.edge.line, readIndex(in.reader)); }},
    {kEdgeTypeContinuation, {0, 0, 0, 1}, [](Interpreter& in) { lineTypeContinuationElement(in, true); }},
    {kEdgeTypeInitialOffset, {0, 0, 0, 0, 1},
     [](Interpreter& in) { lineTypeInitialOffsetElement(in, true); }},

    // Escape: only in a picture body.
    {kEscape, {}, [](Interpreter& in) {
       if (in.dispatcher.inPictureBody != 0) escapeElement(in);
     }},

    // Application structure descriptor.
    {kApplicationStructureAttribute, {}, applicationStructureAttribute},
};

// Every code the header's 4-bit class and 7-bit id can give.
constexpr int kElementCodes = elementCode(16, 0);

// The table is what the dispatcher relies on: no code twice, every code
// one the reader can give, and a primitive exactly when its class is the
// primitives' (the keyboard is peeked at before each element of that class,
// whether it has a row or not).
constexpr bool tableIsSound() {
  for (std::size_t i = 0; i < std::size(kElementHandlers); ++i) {
    const ElementHandler& h = kElementHandlers[i];
    if (h.code < 0 || h.code >= kElementCodes) return false;
    if ((h.draws == Draws::kPrimitive) != (classOfCode(h.code) == kClassPrimitive)) return false;
    if (h.outline != Outline::kNone && h.draws != Draws::kPrimitive) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kElementHandlers[j].code == h.code) return false;
    }
  }
  return true;
}
static_assert(tableIsSound(),
              "a code twice or out of range, a primitive out of its class, or an outline of no primitive");
static_assert(std::size(kElementHandlers) < 255, "rows are numbered in a byte");

// Each code's row, counted from 1; 0: no row.
constexpr std::array<std::uint8_t, kElementCodes> kRowOfCode = [] {
  std::array<std::uint8_t, kElementCodes> rows{};
  for (std::size_t i = 0; i < std::size(kElementHandlers); ++i) {
    rows[static_cast<std::size_t>(kElementHandlers[i].code)] = static_cast<std::uint8_t>(i + 1);
  }
  return rows;
}();

constexpr ElementHandler kPassedOver{-1, {}};
constexpr ElementHandler kPrimitivePassedOver = primitive(-1, {}, Outline::kNone, passOver);

const ElementHandler& handlerOf(int code) {
  if (code >= 0 && code < kElementCodes) {
    const std::uint8_t row = kRowOfCode[static_cast<std::size_t>(code)];
    if (row != 0) return kElementHandlers[row - 1];
  }
  return classOfCode(code) == kClassPrimitive ? kPrimitivePassedOver : kPassedOver;
}

const ElementHandler& currentHandler(const ElementReader& r) {
  return handlerOf(elementCode(r.elementClass, r.elementId));
}

// False while a primitive must not be drawn: inside an invisible
// application structure, or while a protection region is being defined
// (whose closed primitives are kept as its outline instead).
bool primitiveShown(const Interpreter& in) {
  return !definingRegion(in.protection) && structureVisible(in.structures);
}

// While a region is being defined, whether the primitive becomes part of
// its outline: every closed shape, and, inside a figure, each piece of the
// figure. The primitives pass these on to the region instead of drawing
// them; other primitives are left out.
bool regionTakes(const Interpreter& in, const ElementHandler& h) {
  if (!definingRegion(in.protection)) return false;
  return h.outline == Outline::kClosedShape || (h.outline == Outline::kFigurePiece && in.figure.open);
}

void actOnElement(Interpreter& in) {
  ElementReader& r = in.reader;
  const ElementHandler& h = currentHandler(r);
  if (r.remaining < parameterBytes(r.precisions, h.minimum)) return;
  if (h.draws == Draws::kPrimitive && !primitiveShown(in)) {
    // A region being defined takes its closed shapes as its outline.
    if (regionTakes(in, h)) h.act(in);
    return;
  }
  const bool draws = h.draws != Draws::kNothing;
  // Over what lies beneath at the opacity an escape set, as one layer.
  const int opacity = draws ? in.opacity : kOpaque;
  if (opacity != kOpaque) in.surface.beginLayer(opacity);
  // Inside or outside a protection region only.
  bool inside = true;
  if (draws && protectionInForce(in, &inside)) {
    in.surface.beginLimit(inside);
    h.act(in);
    in.surface.endLimit();
  } else {
    h.act(in);
  }
  if (opacity != kOpaque) in.surface.endLayer();
}

// One element as the element loop acts on it: a primitive's lines end
// with it (a figure's with END FIGURE).
void stepElement(Interpreter& in) {
  const bool draws = currentHandler(in.reader).draws != Draws::kNothing;
  actOnElement(in);
  if (draws) in.surface.endPath();
}

// After END METAFILE: true when another metafile follows in the same file,
// its BEGIN METAFILE header then being the current element.
bool anotherMetafileFollows(ElementReader& r) {
  if (skipElement(r) == 0) return false;
  readElementHeader(r);
  return !streamFailed(r) && elementCode(r.elementClass, r.elementId) == kBeginMetafile;
}

// The start of a file's run: nothing carried over from another file.
void startFile(Interpreter& in) {
  ElementReader& r = in.reader;
  in.dispatcher = DispatcherState{};
  r.precisions = Precisions{};
  r.scaling = defaultVdcScaling(r.precisions);
  in.metafile.characterSetCount = 0;
  discardRuns(in.text);  // nothing pending from another file
  discardFigurePath(in.figure);
  resetCompoundTextPath(in.textPath);
}

void readPast(Interpreter& in, int code);

}  // namespace

std::int32_t countPictures(Interpreter& in) {
  DispatcherState& d = in.dispatcher;
  if (d.pictureTotal >= 0) return d.pictureTotal;
  const ElementReader kept = in.reader;
  const std::int64_t position = in.stream->tell();
  in.stream->seek(0);
  ElementReader r;
  r.stream = in.stream;
  std::int32_t total = 0;
  readElementHeader(r);
  while (!streamFailed(r)) {
    if (elementCode(r.elementClass, r.elementId) == kBeginPicture) ++total;
    if (skipElement(r) == 0) break;
    readNextElementHeader(r);
  }
  in.stream->seek(position);
  in.reader = kept;
  d.pictureTotal = total;
  return total;
}

DispatchOutcome dispatchElements(Interpreter& in) {
  ElementReader& r = in.reader;
  DispatcherState& d = in.dispatcher;
  startFile(in);
  if (in.device.countsPictures()) in.device.picturesCounted(countPictures(in));
  for (;;) {
    while (d.metafileDone == 0 && !streamFailed(r)) {
      if (d.goToPicture > 0) {
        // Going back or ahead: the pictures before the one asked for are
        // read past.
        if (d.pictureNumber < d.goToPicture) {
          const int code = elementCode(r.elementClass, r.elementId);
          if (code == kEndMetafile) {
            if (!anotherMetafileFollows(r)) {
              d.metafileDone = 1;
              d.metafileEnded = 1;
            }
            continue;
          }
          readPast(in, code);
          if (d.metafileDone == 0 && skipElement(r) == 0) d.metafileDone = 1;
          if (d.metafileDone == 0) readNextElementHeader(r);
          continue;
        }
        d.goToPicture = 0;
      }
      if (currentHandler(r).draws == Draws::kPrimitive && drawingInterrupted(in.device)) {
        skipElement(r);
        r.elementClass = kClassDelimiter;
        r.elementId = static_cast<std::int16_t>(idOfCode(kEndPicture));
      }
      if (elementCode(r.elementClass, r.elementId) == kEndMetafile) {
        if (!anotherMetafileFollows(r)) {
          d.metafileDone = 1;
          d.metafileEnded = 1;
        }
        continue;
      }
      stepElement(in);
      if (d.metafileDone == 0 && skipElement(r) == 0) d.metafileDone = 1;
      if (d.metafileDone == 0) readNextElementHeader(r);
    }
    // Ended by the end of the stream (or a read failure) inside a metafile.
    if (d.metafileEnded != 0 || d.quitRequested != 0) break;
    const bool inPicture = d.inPictureBody != 0;
    if (inPicture) finishPicture(in);  // what was drawn of a figure shows too
    in.device.fileCutShort(inPicture ? d.pictureNumber : 0);
    if (!inPicture || !in.device.waitsAtCutPicture()) break;
    // The picture the file ends in is waited at as at its end, with the same
    // keys; a redraw or a restart reads the stream again from where they moved it.
    const PictureEndOutcome outcome = waitAtPictureEnd(in);
    if (outcome == PictureEndOutcome::kQuit) d.quitRequested = 1;
    if (outcome != PictureEndOutcome::kShownAgain) break;
    d.metafileDone = 0;
    readElementHeader(r);
  }
  endOpenStructures(in);  // begun after the last picture
  return d.quitRequested != 0 ? DispatchOutcome::kQuit : DispatchOutcome::kFileDone;
}

// --- pictures by number ------------------------------------------------------

namespace {

// Past the current element to the next one's header, as the element loop
// goes on.
void nextElement(Interpreter& in) {
  DispatcherState& d = in.dispatcher;
  if (d.metafileDone == 0 && skipElement(in.reader) == 0) d.metafileDone = 1;
  if (d.metafileDone == 0) readNextElementHeader(in.reader);
}

// An element of a picture read past: what draws is passed over, a picture
// body starts without clearing the screen, and its end shows nothing.
void readPast(Interpreter& in, int code) {
  DispatcherState& d = in.dispatcher;
  if (handlerOf(code).draws != Draws::kNothing) return;
  if (code == kBeginPictureBody) {
    d.inPictureBody = 1;
    beginPictureBody(in, false);
    return;
  }
  if (code == kEndPicture) {
    d.inPictureBody = 0;
    return;
  }
  in.structures.readingPast = true;
  actOnElement(in);
  in.structures.readingPast = false;
}

// More pan steps than this cross no picture: at the deepest zoom a step is
// a 256th of the extent.
constexpr int kMostPanSteps = 256;

// The zoom and pan keys' commands of a view, on the zoom state.
void applyView(Interpreter& in, const PictureView& view) {
  ZoomState& zoom = in.zoom;
  const VdcRect extent = in.vdc.extent;
  for (int i = 0; i < std::min(view.zoomIns, kDeepestZoomLevel - 1); ++i) zoomIn(zoom);
  const auto steps = [](int n) {
    const int kept = std::clamp(n, -kMostPanSteps, kMostPanSteps);
    return kept < 0 ? -kept : kept;
  };
  for (int i = 0; i < steps(view.right); ++i) {
    pan(zoom, view.right > 0 ? PanMove::kRight : PanMove::kLeft, extent);
  }
  for (int i = 0; i < steps(view.up); ++i) pan(zoom, view.up > 0 ? PanMove::kUp : PanMove::kDown, extent);
}

// Reads on to the next END PICTURE of a picture numbered `from` or later,
// reading past the pictures before it, and stops on it; at `view` (nullptr:
// as drawn) the picture is drawn again from its body before it is left.
DrawnPicture walkToPictureEnd(Interpreter& in, std::int32_t from, const PictureView* view) {
  ElementReader& r = in.reader;
  DispatcherState& d = in.dispatcher;
  if (d.picturesOver != 0) return {PictureOutcome::kNone, d.pictureNumber, d.metafileEnded == 0};
  bool viewDrawn = view == nullptr || view->whole();
  if (d.atPictureEnd != 0) {
    d.atPictureEnd = 0;
    nextElement(in);
  }
  for (;;) {
    while (d.metafileDone == 0 && !streamFailed(r)) {
      const int code = elementCode(r.elementClass, r.elementId);
      if (code == kEndMetafile) {
        if (!anotherMetafileFollows(r)) {
          d.metafileDone = 1;
          d.metafileEnded = 1;
        }
        continue;
      }
      const bool past = d.pictureNumber < from;
      if (code == kEndPicture && !past) {
        finishPicture(in);
        d.inPictureBody = 0;
        if (!viewDrawn) {
          viewDrawn = true;
          applyView(in, *view);
          redrawPicture(in);
          nextElement(in);
          continue;
        }
        d.atPictureEnd = 1;
        return {PictureOutcome::kComplete, d.pictureNumber, false};
      }
      if (past) {
        readPast(in, code);
      } else {
        stepElement(in);
      }
      nextElement(in);
    }
    // The file is over: at its END METAFILE, or ended (or unreadable)
    // inside a metafile.
    const bool inPicture = d.metafileEnded == 0 && d.inPictureBody != 0 && d.pictureNumber >= from;
    if (!inPicture) {
      endOpenStructures(in);  // begun after the last picture
      d.picturesOver = 1;
      return {PictureOutcome::kNone, d.pictureNumber, d.metafileEnded == 0};
    }
    finishPicture(in);  // what was drawn of a figure shows too
    if (!viewDrawn) {
      // As the window, which waits at the picture the file ends in: drawn
      // again from its body.
      viewDrawn = true;
      applyView(in, *view);
      redrawPicture(in);
      d.metafileDone = 0;
      readElementHeader(r);
      continue;
    }
    d.picturesOver = 1;
    return {PictureOutcome::kCutShort, d.pictureNumber, true};
  }
}

// Back to the file's first element, as when it was opened.
void rewindPictures(Interpreter& in) {
  ElementReader& r = in.reader;
  in.stream->seek(0);
  r = ElementReader{};
  r.stream = in.stream;
  readElementHeader(r);
  if (isNoOp(r)) {
    skipElement(r);
    readElementHeader(r);
  }
  startFile(in);
}

}  // namespace

void startPictures(Interpreter& in) { startFile(in); }

DrawnPicture drawNextPicture(Interpreter& in) { return walkToPictureEnd(in, 0, nullptr); }

DrawnPicture drawPicture(Interpreter& in, std::int32_t number, const PictureView& view) {
  if (number < 1) return {};
  if (number <= in.dispatcher.pictureNumber) rewindPictures(in);
  return walkToPictureEnd(in, number, &view);
}

}  // namespace zant
