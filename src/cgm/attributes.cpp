#include "cgm/attributes.h"

#include <algorithm>

#include "cgm/descriptors.h"
#include "cgm/element_reader.h"
#include "cgm/parameters.h"
#include "text/fonts.h"

namespace zant {
namespace {

// Values remapped for files written by Lotus Freelance Plus and Harvard
// Graphics: the value read, then what each producer means by it; kKeep
// passes the value unchanged.
constexpr std::int16_t kKeep = -32768;
struct Remap {
  std::int16_t value;
  std::int16_t lotus;
  std::int16_t harvard;
};

constexpr Remap kMarkerRemaps[] = {
    {0, 3, 3},     {1, 1, 1},     {2, 6, 2},        {3, 3, 3},        {4, 4, 6},
    {5, 7, 5},     {-1, 6, 12},   {-2, 3, 7},       {-3, 3, 13},      {-4, 3, 4},
    {-5, 3, 11},   {-6, 8, 9},    {-7, 1, 14},      {-8, 9, 10},      {-9, 10, 8},
    {-10, kKeep, 1}, {-11, kKeep, 2}, {-12, kKeep, 3}, {-13, kKeep, 4}, {-14, kKeep, 5},
};

constexpr Remap kHatchRemaps[] = {
    {0, 1, 1},     {1, 6, 3},     {2, 3, 20},    {3, 14, 4},    {4, 15, 26},   {5, 4, 27},
    {6, 6, 8},     {-1, 4, 14},   {-2, 3, 20},   {-3, 15, 26},  {-4, 6, 10},   {-5, 5, 11},
    {-6, 6, 9},    {-7, 7, 6},    {-8, 8, 12},   {-9, 9, 16},   {-10, 24, 15}, {-11, 23, 7},
    {-12, 22, 13}, {-13, 21, kKeep}, {-14, 20, kKeep}, {-15, 19, kKeep},
};

template <std::size_t N>
std::int16_t remap(const Remap (&table)[N], const ViewerSettings& settings, std::int16_t value) {
  if (settings.flCompat == 0 && settings.hgCompat == 0) return value;
  for (const Remap& row : table) {
    if (row.value != value) continue;
    const std::int16_t mapped = settings.flCompat != 0 ? row.lotus : row.harvard;
    return mapped == kKeep ? value : mapped;
  }
  return value;
}

// Interior styles by the value of INTERIOR STYLE: pattern fills are drawn
// solid; unknown styles are hollow.
constexpr std::int16_t kInteriorStyles[] = {kInteriorHollow, kInteriorSolid, kInteriorSolid,
                                            kInteriorHatch, kInteriorEmpty};

// The larger side of the extent, in VDC units.
std::int32_t extentSide(const VdcRect& e) {
  const std::int32_t width = std::int32_t{e.x2} - e.x1;
  const std::int32_t height = std::int32_t{e.y2} - e.y1;
  return std::max(width < 0 ? -width : width, height < 0 ? -height : height);
}

// The nominal marker size of a modern screen: a hundredth of the extent's
// larger side, in 1/256 VDC units.
std::int64_t nominalFineMarkerSize(const VdcRect& e) { return std::int64_t{extentSide(e)} * 256 / 100; }

// Sets a line width, marker size or edge width from the sizes given in
// `mode` (defined below).
void applySize(Interpreter& in, SizeAttribute which, std::int16_t mode, const SizesByMode& given);

}  // namespace

void setTransparency(PictureState& picture, std::int16_t value) {
  picture.transparency = value == 1 ? 1 : 0;
}

void setEdgeVisibility(PictureState& picture, std::int16_t value) {
  picture.edge.visibility = value == 1 ? 1 : 0;
}

void setLineType(LineStyle& style, std::int16_t type) {
  style.patterns = dashPatternsForType(type);
  style.dashes = DashLengths{};
  style.type = type;
}

void setLineWidth(LineStyle& style, const DeviceMapping& mapping, std::int16_t width) {
  const DeviceSize size = mapWidth(mapping, width);
  style.thickness = lineThickness(mapping.screen, std::max(size.x, size.y));
  style.dashScale = mapping.screen.scale;
  style.modern = mapping.screen.modern;
}

void setLineWidthPixels(LineStyle& style, const DeviceMapping& mapping, std::int64_t pixels) {
  if (pixels < 0) pixels = -pixels;
  const std::int64_t whole = std::min<std::int64_t>((pixels + kFixedHalf) >> kFixedFractionBits, 32767);
  style.thickness = lineThickness(mapping.screen, static_cast<std::int32_t>(whole));
  style.dashScale = mapping.screen.scale;
  style.modern = mapping.screen.modern;
}

void setLineCap(LineStyle& style, std::int16_t indicator) {
  switch (indicator) {
    case 3:
      style.cap = kCapRound;
      break;
    case 4:
      style.cap = kCapSquare;
      break;
    case 5:
      style.cap = kCapTriangle;
      break;
    default:
      style.cap = kCapButt;
      break;
  }
}

void setLineJoin(LineStyle& style, std::int16_t indicator) {
  switch (indicator) {
    case 3:
      style.join = kJoinRound;
      break;
    case 4:
      style.join = kJoinBevel;
      break;
    default:
      style.join = kJoinMitre;
      break;
  }
}

void setMarkerType(MarkerStyle& marker, std::int16_t type) {
  std::int32_t m = type;
  if (m < 1) m = m == 0 ? 3 : 5 - m;
  marker.type = static_cast<std::int16_t>((m - 1) % 14 + 1);
}

void setMarkerSize(MarkerStyle& marker, std::int16_t size) {
  // |-32768| does not fit 16 bits; it is kept as the largest size.
  marker.size = size == -32768 ? 32767 : static_cast<std::int16_t>(size < 0 ? -size : size);
  marker.fineSize = std::int32_t{marker.size} * 256;
}

void setFineMarkerSize(MarkerStyle& marker, std::int64_t fineSize) {
  const std::int64_t fine = std::clamp<std::int64_t>(fineSize < 0 ? -fineSize : fineSize, 0, std::int64_t{32767} * 256);
  marker.size = static_cast<std::int16_t>((fine + 128) / 256);
  marker.fineSize = static_cast<std::int32_t>(fine);
}

void setInteriorStyle(FillStyle& fill, std::int16_t style) {
  fill.interiorStyle =
      style >= 0 && style <= 4 ? kInteriorStyles[style] : std::int16_t{kInteriorHollow};
}

void interiorStyleElement(PictureState& picture, std::int16_t value) {
  setInteriorStyle(picture.fill, value);
  picture.interiorStyle = value;
}

void setHatchIndex(FillStyle& fill, std::int16_t index) {
  std::int32_t h = index;
  if (h <= 0) h = 6 - h;
  fill.hatchRow = static_cast<std::int16_t>((h - 1) % 27);
}

std::int16_t remapMarkerType(const ViewerSettings& settings, std::int16_t type) {
  return remap(kMarkerRemaps, settings, type);
}

std::int16_t remapHatchIndex(const ViewerSettings& settings, std::int16_t index) {
  return remap(kHatchRemaps, settings, index);
}

void resetAttributes(Interpreter& in) {
  endOpenStructures(in);
  in.surface.clear();
  resetAttributeValues(in);
}

void resetAttributeValues(Interpreter& in) {
  PictureState& p = in.picture;
  p.interiorStyle = 0;
  resetPatterns(in.patterns, in.vdc.extent);
  resetDashChoices(in.lineTypes);
  in.ramp.defined = 0;
  resetProtection(in.protection);
  in.opacity = kOpaque;
  endOpenStructures(in);
  resetApplicationStructures(in.structures);
  discardFigurePath(in.figure);  // a figure never runs on into a picture or a redraw
  resetCompoundTextPath(in.textPath);  // nor a text path
  p.clipIndicator = 1;
  const VdcRect& e = in.vdc.extent;
  setClipRectangle(in, e.x1, e.y1, e.x2, e.y2);

  setLineType(p.line, 1);
  setMarkerType(p.marker, 3);
  setLineType(p.edge.line, 1);
  p.line.typeOffset = 0;
  p.edge.line.typeOffset = 0;
  setLineCap(p.line, 1);
  setLineJoin(p.line, 1);
  setLineCap(p.edge.line, 1);
  setLineJoin(p.edge.line, 1);
  setInteriorStyle(p.fill, 0);
  setHatchIndex(p.fill, 1);
  p.text.font = selectFont(in.settings, in.settings.defaultFontIndex);
  p.text.fontIndex = in.settings.defaultFontIndex;
  setEdgeVisibility(p, 0);
  setTransparency(p, 1);

  p.text.horizontalAlignment = 0;
  p.text.verticalAlignment = 0;
  p.text.continuousHorizontalAlignment = 0;
  p.text.continuousVerticalAlignment = 0;
  p.text.characterExpansion = kFixedOne;
  p.text.characterSpacing = 0;
  p.text.textPath = 0;
  p.text.restrictedTextType = 0;
  p.text.generalizedTextPathMode = kTextPathOff;

  // The extent's larger side sets the default sizes.
  const std::int32_t d = extentSide(e);
  const std::int16_t thousandth = low16(d / 1000);
  const std::int16_t hundredth = low16(d / 100);
  p.nominalLineWidth = thousandth;
  p.nominalEdgeWidth = thousandth;
  p.nominalMarkerSize = hundredth;
  setMarkerSize(p.marker, hundredth);
  setLineWidth(p.line, in.mapping, thousandth);
  setLineWidth(p.edge.line, in.mapping, thousandth);
  p.text.characterHeight = hundredth;
  p.text.characterUpX = 0;
  p.text.characterUpY = hundredth;
  p.text.characterBaseX = hundredth;
  p.text.characterBaseY = 0;

  p.lineWidths = {thousandth, thousandth};
  p.edgeWidths = {thousandth, thousandth};
  p.markerSizes = {hundredth, hundredth};
  if (in.mapping.screen.modern) {
    // Kept finer than whole VDC units: a thousandth of the extent in the
    // absolute mode, the nominal width (1.0) in the scaled one, a
    // hundredth of the extent for markers.
    applySize(in, SizeAttribute::kLineWidth, p.lineWidthMode, p.lineWidths);
    applySize(in, SizeAttribute::kEdgeWidth, p.edgeWidthMode, p.edgeWidths);
    applySize(in, SizeAttribute::kMarkerSize, p.markerSizeMode, p.markerSizes);
  }

  ColourTable& colours = in.colours;
  const ColourContext context = in.colourContext();
  ViewerConsole& device = in.device;
  // The defaults of both colour selection modes, for a mode changed in the
  // body: index 1 (0 for the auxiliary colour), the default drawing colour
  // (the background).
  const Rgb16 drawing = p.defaultDrawingColour;
  p.directColours = {drawing, drawing, drawing, drawing, drawing, p.backgroundColour};
  colours.lineIndex = colours.markerIndex = colours.textIndex = 1;
  colours.edgeIndex = colours.fillIndex = 1;
  colours.auxIndex = 0;
  if (!directColour(in.metafile)) {
    const ColourParameter one = ColourParameter::ofIndex(1);
    setAuxiliaryColour(colours, device, context, ColourParameter::ofIndex(0));
    setLineColour(colours, device, context, one);
    setEdgeColour(colours, device, context, one);
    setMarkerColour(colours, device, context, one);
    setTextColour(colours, device, context, one);
    setFillColour(colours, device, context, one, p.fill.interiorStyle);
  } else {
    const ColourParameter value = ColourParameter::ofValue(drawing);
    setAuxiliaryColour(colours, device, context, ColourParameter::ofValue(p.backgroundColour));
    setTextColour(colours, device, context, value);
    setLineColour(colours, device, context, value);
    setMarkerColour(colours, device, context, value);
    setEdgeColour(colours, device, context, value);
    setFillColour(colours, device, context, value, p.fill.interiorStyle);
  }
}

namespace {

Rgb16& directColourOf(DirectColours& colours, ColourAttribute which) {
  switch (which) {
    case ColourAttribute::kLine: return colours.line;
    case ColourAttribute::kMarker: return colours.marker;
    case ColourAttribute::kText: return colours.text;
    case ColourAttribute::kEdge: return colours.edge;
    case ColourAttribute::kFill: return colours.fill;
    case ColourAttribute::kAuxiliary: break;
  }
  return colours.auxiliary;
}

void setColourAttribute(Interpreter& in, ColourAttribute which, const ColourParameter& colour) {
  ColourTable& t = in.colours;
  ViewerConsole& d = in.device;
  const ColourContext c = in.colourContext();
  switch (which) {
    case ColourAttribute::kLine: return setLineColour(t, d, c, colour);
    case ColourAttribute::kMarker: return setMarkerColour(t, d, c, colour);
    case ColourAttribute::kText: return setTextColour(t, d, c, colour);
    case ColourAttribute::kEdge: return setEdgeColour(t, d, c, colour);
    case ColourAttribute::kFill: return setFillColour(t, d, c, colour, in.picture.fill.interiorStyle);
    case ColourAttribute::kAuxiliary: return setAuxiliaryColour(t, d, c, colour);
  }
}

struct SizeSlots {
  std::int16_t& mode;
  std::int16_t nominal;
  SizesByMode& given;
};

SizeSlots sizeSlotsOf(PictureState& p, SizeAttribute which) {
  switch (which) {
    case SizeAttribute::kLineWidth: return {p.lineWidthMode, p.nominalLineWidth, p.lineWidths};
    case SizeAttribute::kMarkerSize: return {p.markerSizeMode, p.nominalMarkerSize, p.markerSizes};
    case SizeAttribute::kEdgeWidth: break;
  }
  return {p.edgeWidthMode, p.nominalEdgeWidth, p.edgeWidths};
}

void applySize(Interpreter& in, SizeAttribute which, std::int16_t mode, const SizesByMode& given) {
  PictureState& p = in.picture;
  const DeviceMapping& m = in.mapping;
  LineStyle& style = which == SizeAttribute::kEdgeWidth ? p.edge.line : p.line;
  if (m.screen.modern) {
    // The scaled sizes from their factor: a width of one pixel of the 640 x
    // 480 screen in proportion a unit (so that a width of 1 is a visible
    // thin line on any extent), a marker of a hundredth of the extent; the
    // absolute default a thousandth of the extent, not of whole units.
    const bool scaled = mode != 0 && given.factor != kNoFactor;
    if (scaled && which == SizeAttribute::kMarkerSize) {
      return setFineMarkerSize(p.marker, (std::int64_t{given.factor} * nominalFineMarkerSize(in.vdc.extent)) >>
                                             kFixedFractionBits);
    }
    if (scaled) return setLineWidthPixels(style, m, (std::int64_t{given.factor} * m.screen.scale) >> kFixedFractionBits);
    if (mode == 0 && !given.absoluteGiven) {
      const std::int64_t side = extentSide(in.vdc.extent);
      if (which == SizeAttribute::kMarkerSize) return setFineMarkerSize(p.marker, nominalFineMarkerSize(in.vdc.extent));
      return setLineWidthPixels(style, m, side * std::max(m.sizeScaleX, m.sizeScaleY) / 1000);
    }
  }
  const std::int16_t size = mode == 0 ? given.absolute : given.scaled;
  if (which == SizeAttribute::kMarkerSize) return setMarkerSize(p.marker, size);
  setLineWidth(style, m, size);
}

}  // namespace

void colourAttributeElement(Interpreter& in, ColourAttribute which) {
  ColourParameter colour;
  if (!readColourParameter(in.reader, in.metafile, &colour)) return;
  if (colour.direct) directColourOf(in.picture.directColours, which) = colour.value;
  setColourAttribute(in, which, colour);
}

void sizeAttributeElement(Interpreter& in, SizeAttribute which) {
  const SizeSlots slots = sizeSlotsOf(in.picture, which);
  ElementReader& r = in.reader;
  std::int16_t size = 0;
  if (slots.mode != 0 && r.remaining >= realBytes(r.precisions.real)) {
    // The factor is kept too: a modern screen draws from it.
    const Fixed16 factor = readReal(r);
    slots.given.factor = factor;
    size = scaleBy(factor, slots.nominal);
  } else {
    if (!readSizeParameter(in.reader, slots.mode, slots.nominal, &size)) return;
    if (slots.mode == 0) {
      slots.given.absoluteGiven = true;
    } else {
      slots.given.factor = kNoFactor;  // too short for a factor: a VDC size
    }
  }
  slots.given.of(slots.mode) = size;
  applySize(in, which, slots.mode, slots.given);
}

void colourSelectionModeElement(Interpreter& in, std::int16_t mode) {
  const bool wasDirect = directColour(in.metafile);
  in.metafile.colourSelectionMode = mode;
  const bool direct = directColour(in.metafile);
  if (in.dispatcher.inPictureBody == 0 || direct == wasDirect) return;
  ColourTable& t = in.colours;
  if (!direct) {
    setUpIndexedEntries(t, in.device, in.colourContext(), in.metafile.maximumColourIndex,
                        in.picture.backgroundColour);
  }
  DirectColours& given = in.picture.directColours;
  const auto colourOf = [&](ColourAttribute which, std::int16_t index) {
    return direct ? ColourParameter::ofValue(directColourOf(given, which)) : ColourParameter::ofIndex(index);
  };
  // An auxiliary colour index is not taken again for Harvard Graphics files
  // (as after a colour table).
  if (in.settings.hgCompat == 0 || direct) {
    setColourAttribute(in, ColourAttribute::kAuxiliary, colourOf(ColourAttribute::kAuxiliary, t.auxIndex));
  }
  setColourAttribute(in, ColourAttribute::kLine, colourOf(ColourAttribute::kLine, t.lineIndex));
  setColourAttribute(in, ColourAttribute::kEdge, colourOf(ColourAttribute::kEdge, t.edgeIndex));
  setColourAttribute(in, ColourAttribute::kMarker, colourOf(ColourAttribute::kMarker, t.markerIndex));
  setColourAttribute(in, ColourAttribute::kText, colourOf(ColourAttribute::kText, t.textIndex));
  setColourAttribute(in, ColourAttribute::kFill, colourOf(ColourAttribute::kFill, t.fillIndex));
}

void sizeSpecificationModeElement(Interpreter& in, SizeAttribute which, std::int16_t mode) {
  const SizeSlots slots = sizeSlotsOf(in.picture, which);
  slots.mode = mode;
  if (in.dispatcher.inPictureBody == 0) return;
  applySize(in, which, mode, slots.given);
}

}  // namespace zant
