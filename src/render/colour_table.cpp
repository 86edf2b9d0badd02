#include "render/colour_table.h"

#include <algorithm>
#include <cstdlib>

#include "render/colour_rows.h"
#include "render/fixed_point.h"
#include "surface/surface.h"

namespace zant {

namespace {

// A 6-bit component as 8 bits.
int eightBit6(int sixBit) { return ((sixBit & 63) * 255 + 31) / 63; }

enum class ColourMode { kVga, kEgaPalette, kEgaDither };

ColourMode colourModeOf(const ViewerSettings& settings) {
  if (settings.egaColor == 0) return ColourMode::kVga;
  return settings.egaDither == 0 ? ColourMode::kEgaPalette : ColourMode::kEgaDither;
}

// The first colour register of the colour page selected in VGA mode: slot s
// is programmed in register 64 + s and shown by palette value s.
constexpr int kVgaSlotRegister = 64;
constexpr int kVgaColourPage = 1;
constexpr int kBorderByte = 16;
constexpr std::int16_t kSolidLevel = 5;
constexpr std::int16_t kLastSlot = kDeviceColours - 1;
constexpr std::int16_t kInteriorSolid = 1;
constexpr int kNoDistance = 32767;

// One component scaled from its extent to 0..63. The product is taken in 64
// bits so that a colour outside the extent is clamped instead of wrapping;
// inside the extent it is the 32-bit result.
std::int16_t sixBitComponent(std::uint16_t colour, std::uint16_t minimum, std::uint16_t maximum) {
  const std::int32_t width = std::int32_t{maximum} - std::int32_t{minimum};
  if (width == 0) return 0;
  const std::int32_t scale = (63 * kFixedOne) / width;
  const std::int64_t scaled =
      std::int64_t{scale} * (std::int32_t{colour} - std::int32_t{minimum}) + kFixedHalf;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(scaled >> kFixedFractionBits, 0, 63));
}

// One component scaled from its extent to 0..255, as sixBitComponent does.
int eightBitComponent(std::uint16_t colour, std::uint16_t minimum, std::uint16_t maximum) {
  const std::int32_t width = std::int32_t{maximum} - std::int32_t{minimum};
  if (width == 0) return 0;
  const std::int64_t scaled =
      (std::int64_t{255} * (std::int32_t{colour} - std::int32_t{minimum}) * 2 + width) / (2 * width);
  return static_cast<int>(std::clamp<std::int64_t>(scaled, 0, 255));
}

int component(DeviceColour c, int shift) { return (c >> shift) & 255; }

// One EGA level: q = 0..3 for the component, which becomes q x 21.
std::int16_t quantiseComponent(std::int16_t& value, int oneThirdBit, int twoThirdsBit) {
  const int q = (value + 10) / 21;
  value = static_cast<std::int16_t>(q * 21);
  int code = 0;
  if (q == 1 || q == 3) code |= oneThirdBit;
  if (q == 2 || q == 3) code |= twoThirdsBit;
  return static_cast<std::int16_t>(code);
}

// The largest component difference plus a quarter of their sum.
int colourDistance(const SixBit& colour, const ColourRow& row) {
  const int red = std::abs(colour.red - row.red);
  const int green = std::abs(colour.green - row.green);
  const int blue = std::abs(colour.blue - row.blue);
  return std::max({red, green, blue}) + (red + green + blue) / 4;
}

int lastSearchedRow(const ColourTable& table, MatchKind kind) {
  switch (kind) {
    case MatchKind::kNearestStandard:
      return kDeviceColours - 1;
    case MatchKind::kNearestDither:
      return kColourRows - 1;
    case MatchKind::kNewSlot:
    case MatchKind::kVgaSlot:
    case MatchKind::kEgaSlot:
      break;
  }
  return std::min<int>(table.slotsUsed, kLastSlot);
}

// The colour that contrasts with the background in indexed mode: the black
// end of the extent on a bright background, the white end otherwise.
Rgb16 contrastColour(const ColourContext& context, Rgb16 background) {
  return brightness(toSixBit(context, background)) > 315 ? context.extent.minimum
                                                         : context.extent.maximum;
}

void setEntry(ColourTable& table, int index, std::int16_t row) {
  table.entries[index] = {row, row};
}

// The device colour a row is drawn in: its fore, which in EGA dither mode is
// a standard colour shown by deviceOf of it.
std::int16_t deviceColourOfRow(const ColourTable& table, ColourMode mode, std::int16_t row) {
  const std::int16_t fore = table.colourRows[row].fore;
  return mode == ColourMode::kEgaDither ? table.deviceOf[fore & 15] : fore;
}

// The line, marker, text, edge and auxiliary colours: an index through its
// entry's solid row, or three values matched for the mode.
DeviceColour solidDeviceColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                               const ColourParameter& colour, std::int16_t& rememberedIndex) {
  if (table.trueColour) {
    if (colour.direct) return toTrueColour(context, colour.value);
    rememberedIndex = colour.index;
    return indexTrueColour(table, colour.index);
  }
  const ColourMode mode = colourModeOf(context.settings);
  std::int16_t row = 0;
  if (!colour.direct) {
    rememberedIndex = colour.index;
    row = entryRow(table, 0, colour.index);
  } else {
    const MatchKind kind = mode == ColourMode::kEgaDither    ? MatchKind::kNearestStandard
                           : mode == ColourMode::kEgaPalette ? MatchKind::kEgaSlot
                                                             : MatchKind::kVgaSlot;
    row = matchColour(table, device, context, kind, colour.value);
  }
  return deviceColourOfRow(table, mode, row);
}

}  // namespace

ColourTable::ColourTable() {
  std::copy(std::begin(kDefaultRows), std::end(kDefaultRows), colourRows);
  for (int pair = 0; pair < kDitherPairs; ++pair) {
    const DitherPair& dither = kDitherPairTable[pair];
    const SixBit& fore = kStandardColours[dither.fore];
    const SixBit& back = kStandardColours[dither.back];
    for (std::int16_t level = 2; level <= 4; ++level) {
      const auto mix = [level](std::int16_t f, std::int16_t b) {
        return static_cast<std::int16_t>(((level - 1) * f + (5 - level) * b) / 4);
      };
      ColourRow& row = colourRows[kFirstDitherRow + 3 * pair + level - 2];
      row = {dither.fore,
             dither.back,
             level,
             mix(fore.red, back.red),
             mix(fore.green, back.green),
             mix(fore.blue, back.blue)};
    }
  }
  std::copy(std::begin(kDeviceOfDefault), std::end(kDeviceOfDefault), deviceOf);
  std::copy(std::begin(kEgaCodes), std::end(kEgaCodes), paletteBytes);
  paletteBytes[kBorderByte] = 0;
  for (int i = 0; i < kColourEntries; ++i) setEntry(*this, i, static_cast<std::int16_t>(i & 15));
}

SixBit toSixBit(const ColourContext& context, Rgb16 colour) {
  const ColourValueExtent& extent = context.extent;
  SixBit result{sixBitComponent(colour.red, extent.minimum.red, extent.maximum.red),
                sixBitComponent(colour.green, extent.minimum.green, extent.maximum.green),
                sixBitComponent(colour.blue, extent.minimum.blue, extent.maximum.blue)};
  if (context.settings.monochrome != 0) {
    const auto grey = static_cast<std::int16_t>(brightness(result) / 10);
    result = {grey, grey, grey};
  }
  return result;
}

DeviceColour toTrueColour(const ColourContext& context, Rgb16 colour) {
  const ColourValueExtent& extent = context.extent;
  int red = eightBitComponent(colour.red, extent.minimum.red, extent.maximum.red);
  int green = eightBitComponent(colour.green, extent.minimum.green, extent.maximum.green);
  int blue = eightBitComponent(colour.blue, extent.minimum.blue, extent.maximum.blue);
  if (context.settings.monochrome != 0) red = green = blue = (3 * red + 6 * green + blue) / 10;
  return trueColour(red, green, blue);
}

namespace {

// The entry an index stands for: on the 640-wide screen its magnitude
// modulo the table's size; on a modern screen an index the table does not
// hold is taken as index 1, as an index with no colour is drawn in the
// default foreground.
int entryOf(const ColourTable& table, std::int16_t index) {
  const int size = std::min<int>(table.colourTableSize, kColourEntries);
  if (size <= 0) return 0;
  if (table.modern && (index < 0 || index >= size)) return size > 1 ? 1 : 0;
  return std::abs(int{index}) % size;
}

}  // namespace

DeviceColour indexTrueColour(const ColourTable& table, std::int16_t index) {
  return table.indexColours[entryOf(table, index)];
}

std::uint8_t cellColourOf(ColourTable& table, ViewerConsole& device, DeviceColour colour) {
  int best = 0;
  int smallest = 1 << 30;
  for (int i = 0; i < table.cellColoursUsed; ++i) {
    const DeviceColour c = table.cellColours[i];
    if (c == colour) return static_cast<std::uint8_t>(kFirstCellColour + i);
    const int dr = component(c, 16) - component(colour, 16);
    const int dg = component(c, 8) - component(colour, 8);
    const int db = component(c, 0) - component(colour, 0);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < smallest) {
      smallest = distance;
      best = i;
    }
  }
  if (table.cellColoursUsed < kCellColours) {
    const int i = table.cellColoursUsed++;
    table.cellColours[i] = colour;
    device.surface().defineCellColour(kFirstCellColour + i, colour);
    return static_cast<std::uint8_t>(kFirstCellColour + i);
  }
  return static_cast<std::uint8_t>(kFirstCellColour + best);
}

std::int16_t quantiseEga(SixBit& colour) {
  return static_cast<std::int16_t>(quantiseComponent(colour.red, 32, 4) |
                                   quantiseComponent(colour.green, 16, 2) |
                                   quantiseComponent(colour.blue, 8, 1));
}

std::int16_t matchColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                         MatchKind kind, Rgb16 colour) {
  SixBit target = toSixBit(context, colour);
  std::int16_t egaCode = 0;
  if (kind == MatchKind::kEgaSlot) egaCode = quantiseEga(target);

  std::int16_t best = 0;
  int smallest = kNoDistance;
  const int last = lastSearchedRow(table, kind);
  for (int row = 0; row <= last; ++row) {
    const int distance = colourDistance(target, table.colourRows[row]);
    if (distance < smallest) {
      smallest = distance;
      best = static_cast<std::int16_t>(row);
    }
  }

  if (kind == MatchKind::kNearestStandard || kind == MatchKind::kNearestDither) return best;
  if (table.slotsUsed >= kLastSlot) return best;  // every slot taken: the nearest one
  if (kind != MatchKind::kNewSlot && smallest < context.settings.colorDiscrimination) return best;

  const auto slot = static_cast<std::int16_t>(std::max<int>(table.slotsUsed, -1) + 1);
  table.slotsUsed = slot;
  if (kind == MatchKind::kEgaSlot) {
    device.setPaletteRegister(slot, egaCode);
    table.paletteBytes[slot] = static_cast<std::uint8_t>(egaCode);
    if (slot == 0) {
      device.setBorder(egaCode);
      table.paletteBytes[kBorderByte] = static_cast<std::uint8_t>(egaCode);
    }
  } else {
    device.setrgbpalette(kVgaSlotRegister + slot, target.red, target.green, target.blue);
  }
  table.colourRows[slot] = {slot, slot, kSolidLevel, target.red, target.green, target.blue};
  return slot;
}

int setUpPalette(ColourTable& table, ViewerConsole& device, const ColourContext& context, bool direct,
                 std::int16_t maximumColourIndex, Rgb16 backgroundColour) {
  if (device.getmaxcolor() != 15) return -1;
  // A true-colour screen keeps the VGA palette for device colours (the
  // prompts between files, the background slot) and its own colours for
  // everything else.
  table.trueColour = device.surface().metrics().trueColour;
  table.modern = device.surface().metrics().modern;
  table.cellColoursUsed = 0;
  const ColourMode mode = table.trueColour ? ColourMode::kVga : colourModeOf(context.settings);

  table.slotsUsed = -1;
  std::copy(std::begin(kDefaultRows), std::end(kDefaultRows), table.colourRows);
  if (mode == ColourMode::kVga) {
    for (int i = 0; i < kDeviceColours; ++i) table.paletteBytes[i] = static_cast<std::uint8_t>(i);
  } else {
    std::copy(std::begin(kDeviceOfDefault), std::end(kDeviceOfDefault), table.deviceOf);
    std::copy(std::begin(kEgaCodes), std::end(kEgaCodes), table.paletteBytes);
  }

  switch (mode) {
    case ColourMode::kEgaDither: {
      // Device colour 0 is the screen's background: let it show the standard
      // colour nearest the background, and the device colour that showed that
      // one show black instead.
      table.backgroundShownBy = 0;
      const std::int16_t nearest =
          matchColour(table, device, context, MatchKind::kNearestStandard, backgroundColour);
      if (nearest != 0) {
        const std::int16_t standard = table.colourRows[nearest].fore;
        const std::int16_t shownBy = table.deviceOf[standard];
        table.paletteBytes[0] = kEgaCodes[shownBy];
        table.paletteBytes[shownBy] = 0;
        std::swap(table.deviceOf[standard], table.deviceOf[0]);
        table.backgroundShownBy = shownBy;
      }
      break;
    }
    case ColourMode::kEgaPalette:
      table.backgroundRow = matchColour(table, device, context, MatchKind::kEgaSlot, backgroundColour);
      break;
    case ColourMode::kVga: {
      const std::int16_t slot =
          matchColour(table, device, context, MatchKind::kNewSlot, backgroundColour);
      if (slot != 0) return -2;
      table.backgroundRow = 0;
      break;
    }
  }

  if (table.trueColour) {
    const DeviceColour background = toTrueColour(context, backgroundColour);
    device.surface().setBackground(background);
    table.fillColour = background;
  }
  table.indexedEntriesSet = false;
  if (!direct) setUpIndexedEntries(table, device, context, maximumColourIndex, backgroundColour);

  if (mode == ColourMode::kVga) {
    table.paletteBytes[kBorderByte] = kVgaSlotRegister;
    device.selectColourPage(kVgaColourPage);
  } else {
    table.paletteBytes[kBorderByte] = table.paletteBytes[0];
  }
  device.setAllPalette(table.paletteBytes);
  return 0;
}

void setUpIndexedEntries(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                         std::int16_t maximumColourIndex, Rgb16 backgroundColour) {
  if (table.indexedEntriesSet) return;
  table.indexedEntriesSet = true;
  const int size = std::clamp(maximumColourIndex + 1, 0, kColourEntries);
  table.colourTableSize = static_cast<std::int16_t>(size);
  for (int i = 0; i < size; ++i) setEntry(table, i, static_cast<std::int16_t>(i & 15));
  const Rgb16 contrast = contrastColour(context, backgroundColour);
  const ColourMode mode = table.trueColour ? ColourMode::kVga : colourModeOf(context.settings);
  switch (mode) {
    case ColourMode::kEgaDither:
      if (table.backgroundShownBy != 0) {
        setEntry(table, 0, table.backgroundShownBy);
        setEntry(table, table.backgroundShownBy, 0);
      }
      break;
    case ColourMode::kEgaPalette:
      setEntry(table, 0, table.backgroundRow);
      setEntry(table, 1, matchColour(table, device, context, MatchKind::kEgaSlot, contrast));
      break;
    case ColourMode::kVga:
      setEntry(table, 0, table.backgroundRow);
      setEntry(table, 1, matchColour(table, device, context, MatchKind::kVgaSlot, contrast));
      break;
  }
  if (table.trueColour) {
    // Every index shows its default slot's colour until a COLOUR TABLE
    // says otherwise; 0 the background, 1 its contrast.
    for (int i = 0; i < table.colourTableSize; ++i) {
      const ColourRow& row = kDefaultRows[i & 15];
      table.indexColours[i] = trueColour(eightBit6(row.red), eightBit6(row.green), eightBit6(row.blue));
    }
    table.indexColours[0] = toTrueColour(context, backgroundColour);
    if (table.colourTableSize > 1) table.indexColours[1] = toTrueColour(context, contrast);
  }
}

std::int16_t entryRow(const ColourTable& table, int which, std::int16_t index) {
  const ColourEntry& entry = table.entries[entryOf(table, index)];
  return which == 1 ? entry.fillRow : entry.solidRow;
}

void setLineColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour) {
  table.lineColour = solidDeviceColour(table, device, context, colour, table.lineIndex);
}

void setMarkerColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                     const ColourParameter& colour) {
  table.markerColour = solidDeviceColour(table, device, context, colour, table.markerIndex);
}

void setTextColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour) {
  table.textColour = solidDeviceColour(table, device, context, colour, table.textIndex);
}

void setEdgeColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour) {
  table.edgeColour = solidDeviceColour(table, device, context, colour, table.edgeIndex);
}

void setAuxiliaryColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                        const ColourParameter& colour) {
  table.auxColour = solidDeviceColour(table, device, context, colour, table.auxIndex);
}

void setFillColour(ColourTable& table, ViewerConsole& device, const ColourContext& context,
                   const ColourParameter& colour, std::int16_t interiorStyle) {
  if (table.trueColour) {
    if (colour.direct) {
      table.fillColour = toTrueColour(context, colour.value);
    } else {
      table.fillIndex = colour.index;
      table.fillColour = indexTrueColour(table, colour.index);
    }
    return;
  }
  const ColourMode mode = colourModeOf(context.settings);
  if (!colour.direct) {
    table.fillIndex = colour.index;
    const bool dithered = mode == ColourMode::kEgaDither && interiorStyle == kInteriorSolid;
    table.fillRow = entryRow(table, dithered ? 1 : 0, colour.index);
    return;
  }
  const MatchKind kind = mode == ColourMode::kEgaDither    ? MatchKind::kNearestDither
                         : mode == ColourMode::kEgaPalette ? MatchKind::kEgaSlot
                                                           : MatchKind::kVgaSlot;
  table.fillRow = matchColour(table, device, context, kind, colour.value);
}

ColourTableMode colourTableMode(const ViewerSettings& settings) {
  switch (colourModeOf(settings)) {
    case ColourMode::kEgaPalette:
      return kModeEgaPalette;
    case ColourMode::kEgaDither:
      return kModeEgaDither;
    case ColourMode::kVga:
      break;
  }
  return kModeVga;
}

int applyColourTable(ColourTable& table, ViewerConsole& device, const ColourContext& context, bool direct,
                     ColourTableMode mode, std::int16_t start, int count,
                     const std::uint16_t* colours, std::int16_t interiorStyle) {
  if (direct) return 0;
  const int size = std::min<int>(table.colourTableSize, kColourEntries);
  if (start < 0 || count < 0 || start + count > size) return 1;

  for (int k = 0; k < count; ++k) {
    const std::uint16_t* components = colours + 3 * k;
    const Rgb16 colour{components[0], components[1], components[2]};
    if (table.trueColour) {
      table.indexColours[start + k] = toTrueColour(context, colour);
      continue;
    }
    ColourEntry& entry = table.entries[start + k];
    switch (mode) {
      case kModeEgaPalette:
        entry.solidRow = matchColour(table, device, context, MatchKind::kEgaSlot, colour);
        entry.fillRow = entry.solidRow;
        break;
      case kModeEgaDither:
        entry.solidRow = matchColour(table, device, context, MatchKind::kNearestStandard, colour);
        entry.fillRow = matchColour(table, device, context, MatchKind::kNearestDither, colour);
        break;
      case kModeVga:
      default:  // any other mode is taken as VGA
        entry.solidRow = matchColour(table, device, context, MatchKind::kVgaSlot, colour);
        entry.fillRow = entry.solidRow;
        break;
    }
  }

  // The entries behind the current colours may have changed.
  setLineColour(table, device, context, ColourParameter::ofIndex(table.lineIndex));
  setEdgeColour(table, device, context, ColourParameter::ofIndex(table.edgeIndex));
  setFillColour(table, device, context, ColourParameter::ofIndex(table.fillIndex), interiorStyle);
  setMarkerColour(table, device, context, ColourParameter::ofIndex(table.markerIndex));
  setTextColour(table, device, context, ColourParameter::ofIndex(table.textIndex));
  if (context.settings.hgCompat == 0) {
    setAuxiliaryColour(table, device, context, ColourParameter::ofIndex(table.auxIndex));
  }
  return 0;
}

}  // namespace zant
