// The palette hardware: the colour registers (setrgbpalette), the palette
// registers, border and colour page (video service 10h), their state after a
// mode set, and what the screen shows through them.
#include "raster/raster_device.h"

#include <algorithm>
#include <iterator>

#include <cstring>

namespace zant {
namespace {

// The palette registers after a 16-colour mode is set.
constexpr std::uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The weights add up to 100, so a grey made from 6-bit components stays within 0 to 63. The
// division rounds down: full red, 63, gives 1890 / 100 = 18.
Rgb6 greyOf(Rgb6 c) {
  const auto grey = static_cast<std::uint8_t>((30 * c.red + 59 * c.green + 11 * c.blue) / 100);
  return {grey, grey, grey};
}

}  // namespace

// Each component takes two bits of the 6-bit code, one worth 42 and one worth 21, so both together
// reach the full 63. Code 20 has bits 4 and 2 set: bit 2 gives red 42, bit 4 gives green 21, and
// blue stays 0. Bits above the sixth are ignored.
Rgb6 egaColour(int code) {
  const auto component = [code](int twoThirdsBit, int oneThirdBit) {
    return static_cast<std::uint8_t>(42 * ((code >> twoThirdsBit) & 1) +
                                     21 * ((code >> oneThirdBit) & 1));
  };
  return {component(2, 5), component(1, 4), component(0, 3)};
}

void RasterDevice::resetPalette() {
  std::memcpy(paletteRegisters_, kDefaultPalette, sizeof paletteRegisters_);
  border_ = 0;
  colourPage_ = 0;
  // The four pages of 64 registers start out alike, so selecting another page shows no difference
  // until setrgbpalette changes a register. The colour adapter then also shows the same colours as
  // the EGA path, which works them out from the code.
  for (int i = 0; i < 256; ++i) colourRegisters_[i] = egaColour(i % 64);
}

// An index outside 0 to 255 is ignored. Components keep their low six bits rather than being
// clamped, so 64 becomes 0 and 255 becomes 63.
void RasterDevice::setrgbpalette(int colourRegister, int red, int green, int blue) {
  if (colourRegister < 0 || colourRegister > 255) return;
  colourRegisters_[colourRegister] = {static_cast<std::uint8_t>(red & 63),
                                      static_cast<std::uint8_t>(green & 63),
                                      static_cast<std::uint8_t>(blue & 63)};
  screenChanged();
}

// --- video service 10h ----------------------------------------------------

void RasterDevice::setAllPalette(const std::uint8_t bytes[17]) {
  if (bytes == nullptr) return;
  for (int i = 0; i < 16; ++i) paletteRegisters_[i] = static_cast<std::uint8_t>(bytes[i] & 63);
  // The border keeps all eight bits, unlike the palette registers, because borderColour uses it as
  // an index into the 256 colour registers.
  border_ = bytes[16];
  screenChanged();
}

void RasterDevice::setPaletteRegister(int reg, int value) {
  if (reg >= 0 && reg < 16) {
    // Six bits at most: shownColour adds this code to the start of a 64-register page, and a
    // larger one would run into the next page.
    paletteRegisters_[reg] = static_cast<std::uint8_t>(value & 63);
  } else if (reg == 17) {  // the overscan register, as the service numbers it
    border_ = static_cast<std::uint8_t>(value);
  } else {
    // Other register numbers change nothing, so the screen is not marked as changed either.
    return;
  }
  screenChanged();
}

void RasterDevice::setBorder(int value) {
  border_ = static_cast<std::uint8_t>(value);
  screenChanged();
}

void RasterDevice::selectColourPage(int page) {
  // With pages 0 to 3 and codes up to 63, the highest register reached is 3 * 64 + 63 = 255, the
  // last one there is.
  if (page < 0 || page > 3) return;
  colourPage_ = page;
  screenChanged();
}

// --- what the screen shows -------------------------------------------------

ShownColours RasterDevice::shownColours() const {
  ShownColours shown;
  for (int v = 0; v < 16; ++v) {
    const Rgb6 c = shownColour(v);
    shown.device[v][0] = eightBit(c.red);
    shown.device[v][1] = eightBit(c.green);
    shown.device[v][2] = eightBit(c.blue);
  }
  // Without a modern screen the -1 fails the test below, and the background becomes device colour
  // 0. That copy relies on the loop above having filled the device colours already.
  const DeviceColour background = modern_ ? modern_->trueBackground() : -1;
  if (background >= 0 && isTrueColour(background)) {
    shown.background[0] = static_cast<std::uint8_t>(background >> 16);
    shown.background[1] = static_cast<std::uint8_t>(background >> 8);
    shown.background[2] = static_cast<std::uint8_t>(background);
  } else {
    std::copy(std::begin(shown.device[0]), std::end(shown.device[0]), shown.background);
  }
  shown.transparent = modern_ && modern_->screen().transparent;
  return shown;
}

// Gives the stored value, not a shown colour; -1 means outside the raster, which shownPixel tests
// for.
int RasterDevice::pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  if (modern_) return static_cast<int>(modern_->at(x, y));
  return frame_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)];
}

// Two steps lead from a pixel to its colour: the low four bits pick a palette register, and the
// code held there picks a colour. EGA reads the colour straight from the code's bits, so the
// colour registers and the page have no effect there; the VGA adapters look it up in the selected
// page.
Rgb6 RasterDevice::shownColour(int value) const {
  const int code = paletteRegisters_[value & 15];
  switch (adapter_) {
    case kAdapterEga:
    case kAdapterNone:
      return egaColour(code);
    case kAdapterVgaMono:
      return greyOf(colourRegisters_[colourPage_ * 64 + code]);
    case kAdapterVgaColour:
      break;
  }
  return colourRegisters_[colourPage_ * 64 + code];
}

Rgb6 RasterDevice::shownPixel(int x, int y) {
  const int value = pixel(x, y);
  return value < 0 ? Rgb6{} : shownColour(value);
}

// The border bypasses the palette registers and the colour page: on VGA its value is the colour
// register's own number, on EGA its low six bits are the code.
Rgb6 RasterDevice::borderColour() const {
  switch (adapter_) {
    case kAdapterEga:
    case kAdapterNone:
      return egaColour(border_ & 63);
    case kAdapterVgaMono:
      return greyOf(colourRegisters_[border_]);
    case kAdapterVgaColour:
      break;
  }
  return colourRegisters_[border_];
}

void RasterDevice::renderRgb(std::vector<std::uint8_t>& out) {
  if (modern_) {
    // The picture as written: averaged when smooth, background opaque.
    ShownColours shown = shownColours();
    // An opaque background also counts in the averages of smoothed edges; left transparent, it
    // would have no weight there, and edges would lose their blend into the background once alpha
    // is dropped below.
    shown.transparent = false;
    const int w = modern_->screen().width;
    const int h = modern_->screen().height;
    // One RGBA row is reused for the whole picture, so no second full frame is held.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * 4);
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
      modern_->writeRows(y, 1, shown, rgba.data());
      const auto width = static_cast<std::size_t>(w);
      std::uint8_t* dest = out.data() + static_cast<std::size_t>(y) * width * 3;
      for (std::size_t x = 0; x < width; ++x) {
        dest[3 * x] = rgba[4 * x];
        dest[3 * x + 1] = rgba[4 * x + 1];
        dest[3 * x + 2] = rgba[4 * x + 2];
      }
    }
    return;
  }
  // Colours are worked out once per device value, leaving a table lookup for each pixel.
  std::uint8_t table[16][3];
  for (int v = 0; v < 16; ++v) {
    const Rgb6 c = shownColour(v);
    table[v][0] = eightBit(c.red);
    table[v][1] = eightBit(c.green);
    table[v][2] = eightBit(c.blue);
  }
  out.resize(frame_.size() * 3);
  std::uint8_t* dest = out.data();
  for (const std::uint8_t value : frame_) {
    const std::uint8_t* rgb = table[value & 15];
    dest[0] = rgb[0];
    dest[1] = rgb[1];
    dest[2] = rgb[2];
    dest += 3;
  }
}

void RasterDevice::screenPalette(std::vector<PngColour>& palette, std::uint8_t entryOf[256]) const {
  // The 16 device colours in order, two that show the same colour sharing
  // one entry: no pass over the pixels is needed.
  palette.clear();
  std::fill(entryOf, entryOf + 256, std::uint8_t{0});
  for (int v = 0; v < 16; ++v) {
    const Rgb6 c = shownColour(v);
    const PngColour shown{eightBit(c.red), eightBit(c.green), eightBit(c.blue)};
    std::size_t k = 0;
    while (k < palette.size() && !(palette[k] == shown)) ++k;
    // Here k is the size before the push, hence the new entry's index. If values 0 and 1 show the
    // same colour, both map to entry 0 and the next different colour becomes entry 1.
    if (k == palette.size()) palette.push_back(shown);
    // The high four bits of a pixel byte are ignored, as in shownColour: 0x0A, 0x1A and 0xFA all
    // get the entry of value 10.
    for (int high = 0; high < 16; ++high) entryOf[(high << 4) | v] = static_cast<std::uint8_t>(k);
  }
}

std::vector<std::uint8_t> RasterDevice::renderRgb() {
  std::vector<std::uint8_t> out;
  renderRgb(out);
  return out;
}

int RasterDevice::paletteRegister(int reg) const {
  return reg >= 0 && reg < 16 ? paletteRegisters_[reg] : -1;
}

// An index out of range gives a default Rgb6, which the caller cannot tell from a register holding
// that same colour.
Rgb6 RasterDevice::colourRegister(int index) const {
  return index >= 0 && index < 256 ? colourRegisters_[index] : Rgb6{};
}

}  // namespace zant
