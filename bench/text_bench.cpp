// How fast text is laid out and stroked: a label of 20 characters in each
// font, drawn again and again on the headless device.
#include <benchmark/benchmark.h>

#include "platform/headless_device.h"
#include <string>

#include "fonts/outline_fonts.h"
#include "text/character_sets.h"
#include "text/font_images.h"
#include "text/stroked_text.h"

namespace {

void BM_TextStrings(benchmark::State& state) {
  zant::MemorySource memory;
  zant::StrokedFontTable fonts;
  zant::registerStrokedFont(fonts, memory, zant::tripFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::tscrFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::simpFontImage(), 28);
  zant::HeadlessDevice device(zant::HeadlessOptions{});
  device.initgraph(zant::kDriverVga, zant::kModeVgaHigh);
  zant::DeviceMapping mapping;
  zant::computeMapping(mapping, device, zant::VdcRect{-16383, -16383, 16384, 16384});
  zant::TextAttributes attributes;
  attributes.characterUpY = 327;
  attributes.characterBaseX = 327;
  attributes.horizontalAlignment = 2;
  std::int64_t strings = 0;
  for (auto _ : state) {
    zant::PendingText pending;
    zant::TextRun run;
    run.font = static_cast<std::int16_t>(strings % 3);
    run.charHeight = 600;
    run.expansion = zant::kFixedOne;
    run.spacing = 6553;
    run.text = "Quarterly sales 1987";
    pending.runs.push_back(run);
    zant::drawText(device, mapping, fonts, pending, attributes);
    ++strings;
  }
  state.counters["strings"] = benchmark::Counter(static_cast<double>(strings), benchmark::Counter::kIsRate);
  zant::releaseStrokedFonts(fonts);
}

BENCHMARK(BM_TextStrings);

// The same label along each text path (0 right, 1 left, 2 up, 3 down), and
// as a UTF-16 string of Latin, Greek and kana (path 4: right, code points).
void BM_TextPaths(benchmark::State& state) {
  zant::MemorySource memory;
  zant::StrokedFontTable fonts;
  zant::registerStrokedFont(fonts, memory, zant::tripFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::tscrFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::simpFontImage(), 28);
  zant::registerExtensionFont(fonts, 0, zant::tripExtensionImage());
  zant::registerExtensionFont(fonts, 1, zant::tscrExtensionImage());
  zant::registerExtensionFont(fonts, 2, zant::simpExtensionImage());
  zant::HeadlessDevice device(zant::HeadlessOptions{});
  device.initgraph(zant::kDriverVga, zant::kModeVgaHigh);
  zant::DeviceMapping mapping;
  zant::computeMapping(mapping, device, zant::VdcRect{-16383, -16383, 16384, 16384});
  zant::TextAttributes attributes;
  attributes.characterUpY = 327;
  attributes.characterBaseX = 327;
  const bool unicode = state.range(0) == 4;
  attributes.textPath = static_cast<std::int16_t>(unicode ? 0 : state.range(0));
  // "Quarterly \u03A3\u03B1 \u3042\u30AB 1987": 20 characters in UTF-16.
  const std::string utf16("\0Q\0u\0a\0r\0t\0e\0r\0l\0y\0 \x03\xA3\x03\xB1\0 \x30\x42\x30\xAB"
                          "\0 \0\x31\0\x39\0\x38",
                          40);
  const std::u32string codes = zant::decodeString(zant::TextEncoding::kUtf16, utf16);
  std::int64_t strings = 0;
  for (auto _ : state) {
    zant::PendingText pending;
    zant::TextRun run;
    run.font = static_cast<std::int16_t>(strings % 3);
    run.charHeight = 600;
    run.expansion = zant::kFixedOne;
    run.spacing = 6553;
    if (unicode) {
      run.unicode = true;
      run.codes = codes;
    } else {
      run.text = "Quarterly sales 1987";
    }
    pending.runs.push_back(run);
    zant::drawText(device, mapping, fonts, pending, attributes);
    ++strings;
  }
  state.counters["strings"] = benchmark::Counter(static_cast<double>(strings), benchmark::Counter::kIsRate);
  zant::releaseStrokedFonts(fonts);
}

BENCHMARK(BM_TextPaths)->DenseRange(0, 4);

// The label on a modern screen (1280 x 960, true colour): in the stroked
// fonts (0) or in Helvetica, Times-Roman and Courier from the outline fonts
// (1), their glyphs cached after the first strings.
void BM_TextModern(benchmark::State& state) {
  zant::MemorySource memory;
  zant::StrokedFontTable fonts;
  zant::registerStrokedFont(fonts, memory, zant::tripFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::tscrFontImage(), 30);
  zant::registerStrokedFont(fonts, memory, zant::simpFontImage(), 28);
  zant::HeadlessOptions options;
  options.modern.width = 1280;
  options.modern.height = 960;
  options.modern.trueColour = true;
  zant::HeadlessDevice device(options);
  zant::FillNodePool pool;
  zant::allocateFillPool(pool, memory, 32000, 960);
  device.attachFillPool(&pool);
  device.initgraph(zant::kDriverVga, zant::kModeVgaHigh);
  zant::DeviceMapping mapping;
  zant::computeMapping(mapping, device, zant::VdcRect{-16383, -16383, 16384, 16384});
  zant::TextAttributes attributes;
  attributes.characterUpY = 327;
  attributes.characterBaseX = 327;
  attributes.horizontalAlignment = 2;
  zant::OutlineFonts outlineFonts;
  const std::string names[] = {"Helvetica", "Times-Roman", "Courier"};
  zant::OutlineTextFonts outline{outlineFonts, names};
  const bool outlined = state.range(0) == 1;
  std::int64_t strings = 0;
  for (auto _ : state) {
    zant::PendingText pending;
    zant::TextRun run;
    run.font = static_cast<std::int16_t>(strings % 3);
    run.fontIndex = static_cast<std::int16_t>(strings % 3 + 1);
    run.charHeight = 600;
    run.expansion = zant::kFixedOne;
    run.spacing = 6553;
    run.text = "Quarterly sales 1987";
    run.bytes = run.text;
    pending.runs.push_back(run);
    zant::drawText(device, mapping, fonts, pending, attributes, {}, outlined ? &outline : nullptr);
    ++strings;
  }
  state.counters["strings"] = benchmark::Counter(static_cast<double>(strings), benchmark::Counter::kIsRate);
  device.attachFillPool(nullptr);
  zant::releaseFillPool(pool);
  zant::releaseStrokedFonts(fonts);
}

BENCHMARK(BM_TextModern)->DenseRange(0, 1);

}  // namespace
