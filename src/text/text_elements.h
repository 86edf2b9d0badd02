// The text elements: TEXT and RESTRICTED TEXT start a text, APPEND TEXT adds
// to it; each string is translated into the fonts' character set and kept
// as a run with the attributes in force when it arrived. The run that
// carries the final flag completes the text, which is then drawn as one
// line and discarded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "surface/screen_metrics.h"
#include "render/fixed_point.h"
#include "settings/viewer_settings.h"
#include "text/character_sets.h"
#include "text/text_attributes.h"

namespace zant {

struct TextRun {
  Fixed16 expansion = kFixedOne;  // character expansion x widthPercent / 100
  Fixed16 spacing = 0;            // of the character height: spacingOffset / 100 + character spacing
  DeviceColour colour = 1;        // device colour
  std::int16_t thickness = 0;     // the font map entry's stroke thickness
  std::int16_t font = 2;          // stroked font number
  std::int16_t charHeight = 0;    // VDC
  // What outline text reads instead of the font map's stroked font: the
  // TEXT FONT INDEX, the string's bytes as the file gave them (before the
  // translation into the stroked fonts' codes), and the file's own
  // expansion and spacing.
  std::int16_t fontIndex = 1;
  std::string bytes;
  Fixed16 fileExpansion = kFixedOne;
  Fixed16 fileSpacing = 0;
  std::string text;               // translated (a run of bytes)
  // A run of ISO 10646 text: its code points instead of bytes.
  bool unicode = false;
  std::u32string codes;
  // Set when the text is laid out.
  Fixed16 scale = 0;              // VDC units per font unit
  Fixed16 xScale = 0;             // extra factor along the baseline
  std::int16_t spacingVdc = 0;    // VDC added after every character
  Fixed16 pathSpacing = 0;        // the same along the up vector (16.16 VDC), for vertical paths
  Fixed16 spacingFine = 0;        // spacingVdc in 16.16, for the modern screen's layouts along a path
  std::int32_t face = -1;         // the outline face it is laid out in; -1: its stroked font
};

// The text waiting for its final element. Pending runs hold at most this
// many bytes (strings and runs together); a text that would need more is
// discarded as if memory had run out.
inline constexpr std::size_t kPendingTextBudget = 65536;

struct PendingText {
  std::vector<TextRun> runs;
  std::size_t bytesHeld = 0;
  std::int16_t textX = 0;  // offset VDC
  std::int16_t textY = 0;
  std::int16_t restricted = 0;
  std::int16_t boxWidth = 0;
  std::int16_t boxHeight = 0;
  // A TEXT or RESTRICTED TEXT was taken, with or without characters, and no
  // final run has come yet: APPEND TEXT adds to it.
  bool started = false;
};

// What a run copies when it is appended.
struct RunAttributes {
  const TextAttributes& text;
  DeviceColour colour;  // the text colour, a device colour
  const CharacterTables& tables;
  TextEncoding encoding = TextEncoding::kBytes;  // of the string given
};

enum TextResult : int { kTextDone = 0, kTextRefused = 1, kTextOutOfMemory = 2 };

// Appends a run for a non-empty string (bytes translated in place, or the
// code points of a UTF-8 or UTF-16 string); false when the text would hold
// more than its budget, after discarding every run.
bool appendRun(PendingText& pending, const RunAttributes& attributes, std::string text);
void discardRuns(PendingText& pending);

// The element operations. Each returns a TextResult; when a text is
// complete, `draw` is called with it before its runs are discarded.
template <typename Draw>
int startText(PendingText& pending, const RunAttributes& attributes, std::int16_t x,
              std::int16_t y, std::int16_t final, std::string text, Draw draw);
template <typename Draw>
int startRestrictedText(PendingText& pending, const RunAttributes& attributes,
                        std::int16_t deltaWidth, std::int16_t deltaHeight, std::int16_t x,
                        std::int16_t y, std::int16_t final, std::string text, Draw draw);
template <typename Draw>
int appendText(PendingText& pending, const RunAttributes& attributes, std::int16_t final,
               std::string text, Draw draw);

// --- templates ----------------------------------------------------------

namespace text_detail {

template <typename Draw>
int addToText(PendingText& pending, const RunAttributes& attributes, std::int16_t final,
              std::string text, Draw& draw) {
  if (!appendRun(pending, attributes, std::move(text))) return kTextOutOfMemory;
  // Only 1 is final.
  if (final == 1) {
    if (!pending.runs.empty()) draw(pending);
    discardRuns(pending);
  } else {
    pending.started = true;
  }
  return kTextDone;
}

}  // namespace text_detail

template <typename Draw>
int startText(PendingText& pending, const RunAttributes& attributes, std::int16_t x,
              std::int16_t y, std::int16_t final, std::string text, Draw draw) {
  pending.textX = x;
  pending.textY = y;
  pending.restricted = 0;
  if (!pending.runs.empty()) return kTextRefused;
  pending.started = false;  // an empty text before it is replaced
  return text_detail::addToText(pending, attributes, final, std::move(text), draw);
}

template <typename Draw>
int startRestrictedText(PendingText& pending, const RunAttributes& attributes,
                        std::int16_t deltaWidth, std::int16_t deltaHeight, std::int16_t x,
                        std::int16_t y, std::int16_t final, std::string text, Draw draw) {
  pending.textX = x;
  pending.textY = y;
  pending.restricted = 1;
  pending.boxWidth = deltaWidth;
  pending.boxHeight = deltaHeight;
  if (!pending.runs.empty()) return kTextRefused;
  pending.started = false;
  return text_detail::addToText(pending, attributes, final, std::move(text), draw);
}

template <typename Draw>
int appendText(PendingText& pending, const RunAttributes& attributes, std::int16_t final,
               std::string text, Draw draw) {
  if (!pending.started) return kTextRefused;
  return text_detail::addToText(pending, attributes, final, std::move(text), draw);
}

}  // namespace zant
