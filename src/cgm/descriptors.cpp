#include "cgm/descriptors.h"

#include <algorithm>
#include <cstring>

namespace zant {

void resetMetafileDefaults(Interpreter& in) {
  MetafileState& m = in.metafile;
  in.reader.precisions = Precisions{};
  in.reader.scaling = defaultVdcScaling(in.reader.precisions);
  m.defaultsLength = 0;
  m.colourValueExtent = ColourValueExtent{};
  m.colourIndexPrecision = 8;
  m.colourPrecision = 8;
  in.colours.colourTableSize = 64;
  m.maximumColourIndex = 63;
  m.colourSelectionMode = kColourIndexed;
  resetCharacterSets(in.characterTables, in.settings.charSet);
  in.fontList.clear();
}

void fontListElement(Interpreter& in) {
  in.fontList.clear();
  while (in.reader.remaining > 1 && in.fontList.size() < kFontListMax) {
    const int length = readString(in.reader);
    if (length < 0) break;
    const auto kept = std::min<std::size_t>(static_cast<std::size_t>(length), kFontNameMax);
    in.fontList.emplace_back(in.reader.lastString, kept);
  }
}

Rgb16 contrastingColour(const ColourContext& context, Rgb16 background) {
  const SixBit six = toSixBit(context, background);
  return brightness(six) > 310 ? context.extent.minimum : context.extent.maximum;
}

void resetPictureDefaults(Interpreter& in) {
  resetVdcExtent(in.vdc);
  resetLineDefinitions(in.lineTypes);
  in.reader.scaling = defaultVdcScaling(in.reader.precisions);
  if (!plainVdc(in.reader.precisions)) {
    // The default extent of the declared VDC form, scaled like any extent.
    const VdcScaling& s = in.reader.scaling;
    const Fixed32x32 high = defaultVdcExtentCorner(in.reader.precisions);
    setVdcExtent(in.vdc, in.settings,
                 VdcRect{scaleVdcX(s, 0), scaleVdcY(s, 0), scaleVdcX(s, high), scaleVdcY(s, high)});
  }
  PictureState& p = in.picture;
  p.lineWidthMode = 1;
  p.markerSizeMode = 1;
  p.edgeWidthMode = 1;
  const ColourValueExtent& extent = in.metafile.colourValueExtent;
  // Without a BACKGROUND COLOUR the background is black on the 640-wide
  // screen and white (WebCGM's default) on a modern one; the user's flip
  // turns either round; one the configuration or --background chose is
  // what was asked for.
  const ViewerSettings& s = in.settings;
  bool white = (s.background & kBackgroundWhite) != 0;
  const bool chosen = s.backgroundConfigured != 0 || (s.background & kBackgroundForced) != 0;
  if (!chosen && in.surface.metrics().modern) white = !white;
  if (!white) {
    p.backgroundColour = extent.minimum;
    p.defaultDrawingColour = extent.maximum;
  } else {
    p.backgroundColour = extent.maximum;
    p.defaultDrawingColour = extent.minimum;
  }
  if ((s.background & kBackgroundForced) != 0 && s.forcedBackgroundRgb >= 0) {
    // A colour of the user's, in the file's colour value extent.
    const auto component = [&](int shift, std::uint16_t low, std::uint16_t high) {
      const std::int64_t value = (s.forcedBackgroundRgb >> shift) & 0xFF;
      const std::int64_t span = std::int64_t{high} - low;
      const std::int64_t half = span < 0 ? -127 : 127;
      return static_cast<std::uint16_t>(low + (span * value + half) / 255);
    };
    p.backgroundColour = Rgb16{component(16, extent.minimum.red, extent.maximum.red),
                               component(8, extent.minimum.green, extent.maximum.green),
                               component(0, extent.minimum.blue, extent.maximum.blue)};
    p.defaultDrawingColour = contrastingColour(in.colourContext(), p.backgroundColour);
  }
}

bool readColourIndex(ElementReader& reader, const MetafileState& metafile, std::int16_t* index) {
  if (metafile.colourIndexPrecision == 8) {
    if (reader.remaining < 1) return false;
    *index = readByte(reader);
    return true;
  }
  if (reader.remaining < 2) return false;
  *index = readInt16(reader);
  return true;
}

bool readDirectColour(ElementReader& reader, const MetafileState& metafile, Rgb16* colour) {
  if (metafile.colourPrecision == 8) {
    if (reader.remaining < 3) return false;
    colour->red = readByte(reader);
    colour->green = readByte(reader);
    colour->blue = readByte(reader);
    return true;
  }
  if (reader.remaining < 6) return false;
  colour->red = static_cast<std::uint16_t>(readInt16(reader));
  colour->green = static_cast<std::uint16_t>(readInt16(reader));
  colour->blue = static_cast<std::uint16_t>(readInt16(reader));
  return true;
}

void setCharacterSetList(ElementReader& reader, MetafileState& metafile) {
  int stored = 0;
  while (reader.remaining > 3 && stored < kCharacterSetSlots) {
    CharacterSetEntry& entry = metafile.characterSets[stored];
    entry.type = readInt16(reader);
    const int read = readString(reader);
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(read), kDesignationLength);
    std::memcpy(entry.designation, reader.lastString, length);
    entry.designation[length] = '\0';
    entry.length = static_cast<std::int16_t>(length);
    ++stored;
  }
  metafile.characterSetCount = static_cast<std::int16_t>(stored);
}

void setBackgroundColour(Interpreter& in) {
  if ((in.settings.background & kBackgroundForced) != 0) return;
  PictureState& p = in.picture;
  readDirectColour(in.reader, in.metafile, &p.backgroundColour);
  p.defaultDrawingColour = contrastingColour(in.colourContext(), p.backgroundColour);
}

void setClipRectangle(Interpreter& in, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                      std::int16_t y2) {
  invalidateProtectionMask(in.protection);  // a region's mask is made within the clip
  const DeviceMapping& m = in.mapping;
  const DevicePoint a = mapPointOnScreen(m, x1, y1);
  const DevicePoint b = mapPointOnScreen(m, x2, y2);
  ScreenRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  r.left = std::max<std::int16_t>(r.left, 0);
  r.top = std::max<std::int16_t>(r.top, 0);
  r.right = std::min(r.right, m.screenMaxX);
  r.bottom = std::min(r.bottom, m.screenMaxY);
  if (r.left >= r.right || r.top >= r.bottom) {
    // Nothing of the picture is visible but a 2 x 2 square in the
    // bottom-right corner of the screen.
    r = ScreenRect{static_cast<std::int16_t>(m.screenMaxX - 1),
                   static_cast<std::int16_t>(m.screenMaxY - 1), m.screenMaxX, m.screenMaxY};
  }
  in.picture.clipRectangle = r;
  if (in.picture.clipIndicator == 1) setClipIndicator(in, 1);
}

void setClipIndicator(Interpreter& in, std::int16_t value) {
  invalidateProtectionMask(in.protection);
  PictureState& p = in.picture;
  DeviceMapping& m = in.mapping;
  p.clipIndicator = value == 1 ? 1 : 0;
  if (p.clipIndicator == 1) {
    // The device draws relative to its viewport while clipping.
    const ScreenRect& r = p.clipRectangle;
    m.drawOriginX = m.originX - r.left;
    m.drawOriginY = m.originY - r.top;
    in.surface.setClip(SurfaceRect{r.left, r.top, r.right, r.bottom});
  } else {
    m.drawOriginX = m.originX;
    m.drawOriginY = m.originY;
    in.surface.setClip(SurfaceRect{0, 0, m.screenMaxX, m.screenMaxY});
  }
}

}  // namespace zant
