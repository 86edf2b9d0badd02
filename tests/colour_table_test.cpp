#include "render/colour_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/headless_device.h"
#include "raster/raster_device.h"
#include "render/colour_rows.h"

namespace zant {

std::ostream& operator<<(std::ostream& out, const Rgb6& c) {
  return out << "(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}
std::ostream& operator<<(std::ostream& out, const SixBit& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

namespace {

enum class Mode { kVga, kEgaPalette, kEgaDither };

const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::kVga:
      return "VGA";
    case Mode::kEgaPalette:
      return "EGA palette";
    case Mode::kEgaDither:
      return "EGA dither";
  }
  return "?";
}

constexpr Rgb16 kBlack16{0, 0, 0};
constexpr Rgb16 kWhite16{255, 255, 255};
constexpr Rgb6 kBlack{0, 0, 0};
constexpr Rgb6 kWhite{63, 63, 63};
constexpr ColourValueExtent kSixBitExtent{{0, 0, 0}, {63, 63, 63}};  // metafile units = 6 bits

constexpr std::int16_t kHollow = 0;
constexpr std::int16_t kSolid = 1;

HeadlessOptions optionsFor(AdapterCode adapter) {
  HeadlessOptions options;
  options.adapter = adapter;
  return options;
}

// A screen in one colour mode with its colour table: the device is the
// headless raster, so what reaches the palette and what the screen shows can
// be read back.
struct Screen {
  explicit Screen(Mode mode, AdapterCode adapter = kAdapterVgaColour)
      : device(optionsFor(adapter)) {
    settings.egaColor = mode == Mode::kVga ? 0 : 1;
    settings.egaDither = mode == Mode::kEgaDither ? 1 : 0;
    if (adapter == kAdapterEga) {
      device.initgraph(kDriverEga, kModeEgaHigh);
    } else {
      device.initgraph(kDriverVga, kModeVgaHigh);
    }
  }

  ColourContext context() const { return {settings, extent}; }
  int setUp(bool direct, Rgb16 background = kBlack16, std::int16_t maximumColourIndex = 63) {
    return setUpPalette(table, device, context(), direct, maximumColourIndex, background);
  }
  Rgb6 shown(int deviceColour) const { return device.shownColour(deviceColour); }
  // The device colour an index draws lines in.
  int lineOfIndex(std::int16_t index) {
    setLineColour(table, device, context(), ColourParameter::ofIndex(index));
    return table.lineColour;
  }
  int lineOfValue(Rgb16 value) {
    setLineColour(table, device, context(), ColourParameter::ofValue(value));
    return table.lineColour;
  }
  int apply(std::int16_t start, const std::vector<std::uint16_t>& colours,
            std::int16_t interiorStyle = kSolid) {
    return applyColourTable(table, device, context(), false, colourTableMode(settings), start,
                            static_cast<int>(colours.size() / 3), colours.data(), interiorStyle);
  }

  ViewerSettings settings;
  ColourValueExtent extent;
  ColourTable table;
  HeadlessDevice device;
};

// Everything the palette hardware holds, to check that nothing was sent.
struct PaletteSnapshot {
  explicit PaletteSnapshot(const RasterDevice& device)
      : border(device.borderValue()), page(device.colourPage()) {
    for (int i = 0; i < 16; ++i) registers.push_back(device.paletteRegister(i));
    for (int i = 0; i < 256; ++i) colours.push_back(device.colourRegister(i));
  }
  bool operator==(const PaletteSnapshot&) const = default;

  int border;
  int page;
  std::vector<int> registers;
  std::vector<Rgb6> colours;
};

// ---------------------------------------------------------------------------
// Conversions

TEST(ColourToSixBit, ScalesClampsAndGuards) {
  struct Case {
    const char* what;
    ColourValueExtent extent;
    Rgb16 colour;
    bool monochrome;
    SixBit expected;
  };
  const Case cases[] = {
      {"default extent", {}, {128, 210, 0}, false, {32, 52, 0}},
      {"default extent ends", {}, {255, 0, 255}, false, {63, 0, 63}},
      {"half a step rounds up", {{0, 0, 0}, {126, 126, 126}}, {1, 3, 0}, false, {1, 2, 0}},
      {"six-bit extent", kSixBitExtent, {37, 63, 1}, false, {37, 63, 1}},
      // The scale 4128768 / 100 truncates to 41287, so the middle falls just short of 32.
      {"below, above and inside the extent",
       {{100, 100, 100}, {200, 200, 200}},
       {50, 250, 150},
       false,
       {0, 63, 31}},
      // 4128768 x 65535 does not fit 32 bits; wrapped it would give 0.
      {"far above a narrow extent", {{0, 0, 0}, {1, 1, 1}}, {65535, 1, 0}, false, {63, 63, 0}},
      {"inverted extent", {{255, 255, 255}, {0, 0, 0}}, {0, 255, 128}, false, {63, 0, 31}},
      {"extent without width", {{0, 100, 0}, {255, 100, 255}}, {255, 200, 0}, false, {63, 0, 0}},
      {"monochrome red", {}, {255, 0, 0}, true, {18, 18, 18}},
      {"monochrome white", {}, {255, 255, 255}, true, {63, 63, 63}},
  };
  for (const Case& c : cases) {
    ViewerSettings settings;
    settings.monochrome = c.monochrome ? 1 : 0;
    EXPECT_EQ(toSixBit({settings, c.extent}, c.colour), c.expected) << c.what;
  }
}

TEST(ColourQuantiseEga, LevelsAndCodes) {
  struct Case {
    SixBit colour;
    SixBit levels;
    int code;
  };
  const Case cases[] = {
      {{63, 32, 0}, {63, 42, 0}, 38},   {{10, 11, 31}, {0, 21, 21}, 24},
      {{32, 52, 53}, {42, 42, 63}, 15}, {{0, 0, 0}, {0, 0, 0}, 0},
      {{63, 63, 63}, {63, 63, 63}, 63}, {{21, 21, 21}, {21, 21, 21}, 56},
      {{42, 21, 0}, {42, 21, 0}, 20},
  };
  for (const Case& c : cases) {
    SixBit colour = c.colour;
    EXPECT_EQ(quantiseEga(colour), c.code) << c.colour;
    EXPECT_EQ(colour, c.levels) << c.colour;
  }
}

// ---------------------------------------------------------------------------
// The constant tables agree with each other

TEST(ColourTables, StandardColoursCodesAndDefaultRowsAgree) {
  const ColourTable table;
  for (int n = 0; n < 16; ++n) {
    // Each component is one of the EGA levels, so quantising leaves the
    // colour as it is and gives its code.
    const SixBit& standard = kStandardColours[n];
    for (const std::int16_t component : {standard.red, standard.green, standard.blue}) {
      EXPECT_TRUE(component == 0 || component == 21 || component == 42 || component == 63)
          << "standard colour " << n << " has the component " << component << " off the EGA levels";
    }
    SixBit colour = standard;
    EXPECT_EQ(quantiseEga(colour), kStandardEgaCodes[n]) << n;
    EXPECT_EQ(colour, standard) << "quantising moves standard colour " << n;
    const Rgb6 shown = egaColour(kStandardEgaCodes[n]);
    EXPECT_EQ((SixBit{shown.red, shown.green, shown.blue}), kStandardColours[n]) << n;

    // The device colour showing standard colour n starts with n's code, and
    // its row is n, solid.
    const int device = kDeviceOfDefault[n];
    EXPECT_EQ(kEgaCodes[device], kStandardEgaCodes[n]) << n;
    const ColourRow& row = table.colourRows[device];
    EXPECT_EQ(row.fore, n);
    EXPECT_EQ(row.back, n);
    EXPECT_EQ(row.level, 5);
    EXPECT_EQ((SixBit{row.red, row.green, row.blue}), kStandardColours[n]) << n;
    EXPECT_EQ(table.deviceOf[n], device);
  }
}

TEST(ColourTables, DitherRows) {
  struct Case {
    int row;
    ColourRow expected;
  };
  const Case cases[] = {
      {16, {1, 0, 2, 0, 0, 10}},     {17, {1, 0, 3, 0, 0, 21}},     {18, {1, 0, 4, 0, 0, 31}},
      {19, {9, 1, 2, 5, 5, 47}},     {109, {7, 8, 2, 26, 26, 26}},  {110, {7, 8, 3, 31, 31, 31}},
      {112, {15, 7, 2, 47, 47, 47}}, {114, {15, 7, 4, 57, 57, 57}},
  };
  const ColourTable table;
  for (const Case& c : cases) {
    const ColourRow& row = table.colourRows[c.row];
    EXPECT_EQ(row.fore, c.expected.fore) << c.row;
    EXPECT_EQ(row.back, c.expected.back) << c.row;
    EXPECT_EQ(row.level, c.expected.level) << c.row;
    EXPECT_EQ((SixBit{row.red, row.green, row.blue}),
              (SixBit{c.expected.red, c.expected.green, c.expected.blue}))
        << c.row;
  }
}

// ---------------------------------------------------------------------------
// Palette set-up

TEST(ColourPaletteSetUp, BackgroundAndContrastInEveryMode) {
  struct Case {
    Mode mode;
    AdapterCode adapter;
    Rgb16 background;
    Rgb6 index0;  // also device colour 0 and the border
    Rgb6 index1;
  };
  const Rgb6 blue{0, 0, 42};
  const Rgb16 blue16{0, 0, 170};
  const Case cases[] = {
      {Mode::kVga, kAdapterVgaColour, kBlack16, kBlack, kWhite},
      {Mode::kVga, kAdapterVgaColour, kWhite16, kWhite, kBlack},  // the -f background
      {Mode::kVga, kAdapterVgaColour, blue16, blue, kWhite},
      {Mode::kEgaPalette, kAdapterEga, kBlack16, kBlack, kWhite},
      {Mode::kEgaPalette, kAdapterEga, kWhite16, kWhite, kBlack},
      {Mode::kEgaPalette, kAdapterEga, blue16, blue, kWhite},
      {Mode::kEgaPalette, kAdapterVgaColour, kWhite16, kWhite, kBlack},
      {Mode::kEgaDither, kAdapterEga, kBlack16, kBlack, kWhite},
      {Mode::kEgaDither, kAdapterEga, kWhite16, kWhite, kBlack},
      {Mode::kEgaDither, kAdapterEga, blue16, blue, kWhite},
      {Mode::kEgaDither, kAdapterVgaColour, kWhite16, kWhite, kBlack},
  };
  for (const Case& c : cases) {
    Screen screen(c.mode, c.adapter);
    SCOPED_TRACE(testing::Message()
                 << modeName(c.mode) << " adapter " << c.adapter << " background "
                 << c.background.red << "," << c.background.green << "," << c.background.blue);
    ASSERT_EQ(screen.setUp(false, c.background), 0);
    EXPECT_EQ(screen.shown(0), c.index0);
    EXPECT_EQ(screen.device.borderColour(), c.index0);
    EXPECT_EQ(screen.shown(screen.lineOfIndex(0)), c.index0);
    EXPECT_EQ(screen.shown(screen.lineOfIndex(1)), c.index1);
  }
}

TEST(ColourPaletteSetUp, VgaProgramsSlotsThroughColourPageOne) {
  Screen screen(Mode::kVga);
  ASSERT_EQ(screen.setUp(false), 0);
  EXPECT_EQ(screen.device.colourPage(), 1);
  EXPECT_EQ(screen.device.borderValue(), 64);
  EXPECT_EQ(screen.table.paletteBytes[16], 64);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen.device.paletteRegister(i), i) << i;
  EXPECT_EQ(screen.device.colourRegister(64), kBlack);
  EXPECT_EQ(screen.device.colourRegister(65), kWhite);
  EXPECT_EQ(screen.table.slotsUsed, 1);
  EXPECT_EQ(screen.lineOfIndex(1), 1);
}

TEST(ColourPaletteSetUp, EgaPaletteBackgroundSetsSlotZeroAndBorder) {
  Screen screen(Mode::kEgaPalette, kAdapterEga);
  ASSERT_EQ(screen.setUp(false, {0, 0, 170}), 0);
  EXPECT_EQ(screen.device.paletteRegister(0), 1);
  EXPECT_EQ(screen.device.borderValue(), 1);
  EXPECT_EQ(screen.table.paletteBytes[0], 1);
  EXPECT_EQ(screen.table.paletteBytes[16], 1);
  EXPECT_EQ(screen.device.paletteRegister(1), 63);  // the contrast slot
  // Unallocated device colours keep the codes they start with.
  for (int i = 2; i < 16; ++i) EXPECT_EQ(screen.device.paletteRegister(i), kEgaCodes[i]) << i;
}

TEST(ColourPaletteSetUp, EgaDitherWhiteBackgroundExchangesBlackAndWhite) {
  Screen screen(Mode::kEgaDither, kAdapterEga);
  ASSERT_EQ(screen.setUp(false, kWhite16), 0);
  EXPECT_EQ(screen.device.paletteRegister(0), 63);
  EXPECT_EQ(screen.device.paletteRegister(1), 0);
  EXPECT_EQ(screen.table.entries[1].solidRow, 0);
  EXPECT_EQ(screen.table.entries[0].solidRow, 1);
  EXPECT_EQ(screen.table.deviceOf[0], 1);  // standard black is shown by device colour 1
  EXPECT_EQ(screen.table.deviceOf[15], 0);
  EXPECT_EQ(screen.lineOfIndex(1), 1);
  EXPECT_EQ(screen.table.slotsUsed, -1);  // no slot in this mode
  // A direct black line goes to device colour 1 as well.
  EXPECT_EQ(screen.lineOfValue(kBlack16), 1);
}

TEST(ColourPaletteSetUp, ContrastThresholdIs315) {
  struct Case {
    ColourValueExtent extent;
    Rgb16 background;  // 3 red + 6 green + blue of its six bits in the comment
    Rgb6 index1;
  };
  const Case cases[] = {
      {{}, {0, 210, 0}, kWhite},            // 312
      {kSixBitExtent, {0, 52, 3}, kWhite},  // 315
      {kSixBitExtent, {0, 52, 4}, kBlack},  // 316
  };
  for (const Mode mode : {Mode::kVga, Mode::kEgaPalette}) {
    for (const Case& c : cases) {
      Screen screen(mode);
      screen.extent = c.extent;
      ASSERT_EQ(screen.setUp(false, c.background), 0);
      EXPECT_EQ(screen.shown(screen.lineOfIndex(1)), c.index1)
          << modeName(mode) << " " << c.background.green << "," << c.background.blue;
    }
  }
}

TEST(ColourPaletteSetUp, DirectModeHasNoContrastSlotAndKeepsTheTableSize) {
  Screen screen(Mode::kVga);
  screen.table.colourTableSize = 64;
  ASSERT_EQ(screen.setUp(true, kBlack16, 600), 0);
  EXPECT_EQ(screen.table.slotsUsed, 0);
  EXPECT_EQ(screen.table.colourTableSize, 64);
  EXPECT_EQ(screen.lineOfValue(kWhite16), 1);
  EXPECT_EQ(screen.device.colourRegister(65), kWhite);
}

TEST(ColourPaletteSetUp, ColourTableSizeFromMaximumIndex) {
  struct Case {
    std::int16_t maximumIndex;
    int size;
  };
  const Case cases[] = {{600, 512}, {511, 512}, {510, 511}, {63, 64},
                        {0, 1},     {-1, 0},    {-5, 0},    {32767, 512}};
  for (const Case& c : cases) {
    Screen screen(Mode::kVga);
    ASSERT_EQ(screen.setUp(false, kBlack16, c.maximumIndex), 0);
    EXPECT_EQ(screen.table.colourTableSize, c.size) << c.maximumIndex;
  }
  Screen screen(Mode::kVga);
  screen.setUp(false, kBlack16, 600);
  EXPECT_EQ(screen.table.entries[37].solidRow, 5);
  EXPECT_EQ(screen.table.entries[511].fillRow, 15);
}

TEST(ColourPaletteSetUp, EachPictureStartsAfresh) {
  Screen screen(Mode::kVga);
  screen.extent = kSixBitExtent;
  screen.setUp(true);
  for (std::uint16_t red = 10; red <= 50; red += 10) screen.lineOfValue({red, 0, 0});
  ASSERT_EQ(screen.table.slotsUsed, 5);
  screen.setUp(true);
  EXPECT_EQ(screen.table.slotsUsed, 0);
  for (int row = 1; row < 16; ++row) {
    EXPECT_EQ(screen.table.colourRows[row].fore, kDefaultRows[row].fore) << row;
    EXPECT_EQ(screen.table.colourRows[row].red, kDefaultRows[row].red) << row;
  }
}

// A device with fewer than 16 colours.
class FourColourDevice : public HeadlessDevice {
 public:
  FourColourDevice() : HeadlessDevice(HeadlessOptions{}) {}
  int getmaxcolor() const override { return 3; }
};

TEST(ColourPaletteSetUp, RefusedWithoutSixteenColours) {
  FourColourDevice device;
  device.initgraph(kDriverVga, kModeVgaHigh);
  const ViewerSettings settings;
  const ColourValueExtent extent;
  ColourTable table;
  table.slotsUsed = 4;
  table.colourTableSize = 64;
  const PaletteSnapshot before(device);
  EXPECT_EQ(setUpPalette(table, device, {settings, extent}, false, 600, kWhite16), -1);
  EXPECT_EQ(table.slotsUsed, 4);
  EXPECT_EQ(table.colourTableSize, 64);
  EXPECT_TRUE(PaletteSnapshot(device) == before);
}

// ---------------------------------------------------------------------------
// Matching colours to slots

TEST(ColourMatch, EgaPaletteDirectColourGetsNearestEgaColour) {
  for (const AdapterCode adapter : {kAdapterEga, kAdapterVgaColour}) {
    Screen screen(Mode::kEgaPalette, adapter);
    ASSERT_EQ(screen.setUp(true), 0);
    const int colour = screen.lineOfValue({255, 128, 0});
    EXPECT_EQ(colour, 1) << adapter;
    EXPECT_EQ(screen.device.paletteRegister(1), 38) << adapter;
    EXPECT_EQ(screen.table.paletteBytes[1], 38) << adapter;
    EXPECT_EQ(screen.shown(colour), (Rgb6{63, 42, 0})) << adapter;
    const ColourRow& row = screen.table.colourRows[1];
    EXPECT_EQ((SixBit{row.red, row.green, row.blue}), (SixBit{63, 42, 0})) << adapter;
  }
}

TEST(ColourMatch, SeventeenthColourTakesTheNearestSlot) {
  for (const Mode mode : {Mode::kVga, Mode::kEgaPalette}) {
    Screen screen(mode);
    screen.extent = kSixBitExtent;
    ASSERT_EQ(screen.setUp(true), 0);  // black on slot 0
    for (int n = 1; n < 16; ++n) {
      const SixBit& c = kStandardColours[n];
      const Rgb16 colour{static_cast<std::uint16_t>(c.red), static_cast<std::uint16_t>(c.green),
                         static_cast<std::uint16_t>(c.blue)};
      EXPECT_EQ(screen.lineOfValue(colour), n) << modeName(mode);
    }
    ASSERT_EQ(screen.table.slotsUsed, 15);
    const PaletteSnapshot before(screen.device);
    // 0, 0, 63 is on no slot; blue (0, 0, 42, slot 1) is the nearest.
    EXPECT_EQ(screen.lineOfValue({0, 0, 63}), 1) << modeName(mode);
    EXPECT_EQ(screen.table.slotsUsed, 15);
    EXPECT_TRUE(PaletteSnapshot(screen.device) == before) << modeName(mode);
  }
}

TEST(ColourMatch, DiscriminationDecidesSharing) {
  struct Case {
    std::int16_t discrimination;
    Rgb16 second;  // against 40, 40, 40 on slot 1
    int distance;
    bool shares;
  };
  const Case cases[] = {
      {1, {40, 40, 40}, 0, true},    {1, {41, 40, 40}, 1, false}, {25, {59, 41, 40}, 24, true},
      {25, {60, 40, 40}, 25, false}, {25, {40, 40, 40}, 0, true},
  };
  for (const Case& c : cases) {
    Screen screen(Mode::kVga);
    screen.extent = kSixBitExtent;
    screen.settings.colorDiscrimination = c.discrimination;
    ASSERT_EQ(screen.setUp(true), 0);
    ASSERT_EQ(screen.lineOfValue({40, 40, 40}), 1);
    EXPECT_EQ(screen.lineOfValue(c.second), c.shares ? 1 : 2)
        << "discrimination " << c.discrimination << " distance " << c.distance;
  }
}

TEST(ColourMatch, NewSlotIgnoresDiscrimination) {
  Screen screen(Mode::kVga);
  screen.extent = kSixBitExtent;
  screen.setUp(true);
  const ColourContext context = screen.context();
  EXPECT_EQ(matchColour(screen.table, screen.device, context, MatchKind::kNewSlot, {0, 0, 0}), 1);
  EXPECT_EQ(matchColour(screen.table, screen.device, context, MatchKind::kVgaSlot, {0, 0, 0}), 0);
}

TEST(ColourMatch, EgaDitherFillTakesADitherLineTheNearestStandard) {
  Screen screen(Mode::kEgaDither, kAdapterEga);
  ASSERT_EQ(screen.setUp(true), 0);
  const PaletteSnapshot before(screen.device);
  const ColourContext context = screen.context();
  setFillColour(screen.table, screen.device, context, ColourParameter::ofValue({128, 128, 128}),
                kSolid);
  EXPECT_EQ(screen.table.fillRow, 110);
  EXPECT_EQ(screen.lineOfValue({128, 128, 128}), 7);
  EXPECT_EQ(screen.table.slotsUsed, -1);
  EXPECT_TRUE(PaletteSnapshot(screen.device) == before);
}

// ---------------------------------------------------------------------------
// Entries

TEST(ColourEntryRow, IndexByMagnitudeModuloTableSize) {
  ColourTable table;
  for (int i = 0; i < kColourEntries; ++i) {
    table.entries[i] = {static_cast<std::int16_t>(i % 115),
                        static_cast<std::int16_t>(114 - i % 115)};
  }
  table.colourTableSize = 64;
  struct Case {
    std::int16_t index;
    int entry;
  };
  const Case cases[] = {{-3, 3}, {70, 6}, {63, 63}, {64, 0}, {-32768, 0}, {32767, 63}, {0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(entryRow(table, 0, c.index), table.entries[c.entry].solidRow) << c.index;
    EXPECT_EQ(entryRow(table, 1, c.index), table.entries[c.entry].fillRow) << c.index;
  }
  table.colourTableSize = 0;
  EXPECT_EQ(entryRow(table, 0, 5), table.entries[0].solidRow);
  EXPECT_EQ(entryRow(table, 1, -7), table.entries[0].fillRow);
}

TEST(ColourSetters, EgaDitherIndexedFillUsesTheDitherRowOnlyWhenSolid) {
  Screen screen(Mode::kEgaDither, kAdapterEga);
  ASSERT_EQ(screen.setUp(false), 0);
  ASSERT_EQ(screen.apply(5, {128, 128, 128}), 0);
  EXPECT_EQ(screen.table.entries[5].solidRow, 7);
  EXPECT_EQ(screen.table.entries[5].fillRow, 110);
  const ColourContext context = screen.context();
  setFillColour(screen.table, screen.device, context, ColourParameter::ofIndex(5), kSolid);
  EXPECT_EQ(screen.table.fillRow, 110);
  EXPECT_EQ(screen.table.fillIndex, 5);
  setFillColour(screen.table, screen.device, context, ColourParameter::ofIndex(5), kHollow);
  EXPECT_EQ(screen.table.fillRow, 7);
  EXPECT_EQ(screen.lineOfIndex(5), 7);
}

// ---------------------------------------------------------------------------
// COLOUR TABLE

TEST(ColourTableElement, RefusedWhenOutsideTheTable) {
  struct Case {
    std::int16_t maximumIndex;
    std::int16_t start;
    int count;
    int result;
  };
  const Case cases[] = {
      // clang-format off
      {600, 500, 21, 1},  // 500..520 of 512 entries
      {600, 500, 12, 0},  // 500..511
      {63, -1, 1, 1},
      {63, 63, 1, 0},
      {63, 63, 2, 1},
      {-1, 0, 1, 1},      // no entries at all
      // clang-format on
  };
  for (const Case& c : cases) {
    Screen screen(Mode::kVga);
    ASSERT_EQ(screen.setUp(false, kBlack16, c.maximumIndex), 0);
    const ColourTable before = screen.table;
    const PaletteSnapshot palette(screen.device);
    const std::vector<std::uint16_t> colours(static_cast<std::size_t>(3 * c.count), 200);
    EXPECT_EQ(screen.apply(c.start, colours), c.result) << c.start << "+" << c.count;
    if (c.result == 1) {
      EXPECT_EQ(screen.table.slotsUsed, before.slotsUsed);
      for (int i = 0; i < kColourEntries; ++i) {
        EXPECT_EQ(screen.table.entries[i].solidRow, before.entries[i].solidRow) << i;
        EXPECT_EQ(screen.table.entries[i].fillRow, before.entries[i].fillRow) << i;
      }
      EXPECT_TRUE(PaletteSnapshot(screen.device) == palette);
    } else {
      EXPECT_EQ(screen.table.entries[c.start].solidRow, 2) << c.start;
    }
  }
}

TEST(ColourTableElement, IgnoredInDirectMode) {
  Screen screen(Mode::kVga);
  ASSERT_EQ(screen.setUp(true), 0);
  const PaletteSnapshot palette(screen.device);
  const std::uint16_t red[3] = {255, 0, 0};
  EXPECT_EQ(applyColourTable(screen.table, screen.device, screen.context(), true, kModeVga, 1, 1,
                             red, kSolid),
            0);
  EXPECT_EQ(screen.table.slotsUsed, 0);
  EXPECT_EQ(screen.table.entries[1].solidRow, 1);
  EXPECT_TRUE(PaletteSnapshot(screen.device) == palette);
}

TEST(ColourTableElement, CurrentColoursFollowTheirIndices) {
  for (const int hgCompat : {0, 1}) {
    Screen screen(Mode::kVga);
    screen.settings.hgCompat = static_cast<std::int16_t>(hgCompat);
    ASSERT_EQ(screen.setUp(false), 0);
    const ColourContext context = screen.context();
    setAuxiliaryColour(screen.table, screen.device, context, ColourParameter::ofIndex(0));
    setLineColour(screen.table, screen.device, context, ColourParameter::ofIndex(1));
    setEdgeColour(screen.table, screen.device, context, ColourParameter::ofIndex(1));
    setMarkerColour(screen.table, screen.device, context, ColourParameter::ofIndex(1));
    setTextColour(screen.table, screen.device, context, ColourParameter::ofIndex(1));
    setFillColour(screen.table, screen.device, context, ColourParameter::ofIndex(1), kSolid);

    // Index 0 blue, index 1 red: slots 2 and 3.
    ASSERT_EQ(screen.apply(0, {0, 0, 255, 255, 0, 0}), 0);
    EXPECT_EQ(screen.table.lineColour, 3) << hgCompat;
    EXPECT_EQ(screen.table.edgeColour, 3) << hgCompat;
    EXPECT_EQ(screen.table.markerColour, 3) << hgCompat;
    EXPECT_EQ(screen.table.textColour, 3) << hgCompat;
    EXPECT_EQ(screen.table.fillRow, 3) << hgCompat;
    EXPECT_EQ(screen.table.auxColour, hgCompat ? 0 : 2) << hgCompat;
    EXPECT_EQ(screen.shown(3), (Rgb6{63, 0, 0})) << hgCompat;
  }
}

// Slots are programmed when they are allocated, so what was drawn in a
// device colour changes with it; a second definition takes a slot of its
// own and leaves the first one showing.
TEST(ColourTableElement, DefiningAColourRecoloursWhatIsDrawn) {
  struct Case {
    Mode mode;
    AdapterCode adapter;
  };
  const Case cases[] = {{Mode::kVga, kAdapterVgaColour}, {Mode::kEgaPalette, kAdapterEga}};
  for (const Case& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    Screen screen(c.mode, c.adapter);
    ASSERT_EQ(screen.setUp(false), 0);
    screen.device.setcolor(screen.lineOfIndex(2));
    screen.device.line(10, 10, 100, 10);
    ASSERT_EQ(screen.device.pixel(50, 10), 2);
    const Rgb6 before = screen.device.shownPixel(50, 10);
    EXPECT_NE(before, (Rgb6{63, 0, 0}));

    ASSERT_EQ(screen.apply(2, {255, 0, 0}), 0);
    EXPECT_EQ(screen.device.pixel(50, 10), 2);
    EXPECT_EQ(screen.device.shownPixel(50, 10), (Rgb6{63, 0, 0}));

    ASSERT_EQ(screen.apply(2, {0, 0, 255}), 0);
    EXPECT_EQ(screen.table.lineColour, 3);
    EXPECT_EQ(screen.shown(3), (Rgb6{0, 0, 63}));
    EXPECT_EQ(screen.device.shownPixel(50, 10), (Rgb6{63, 0, 0}));
  }
}

}  // namespace
}  // namespace zant
