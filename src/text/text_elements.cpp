#include "text/text_elements.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zant {

namespace {

// v / 2^k rounded to nearest, halves away from zero (so that a vector and
// its mirror image stay mirror images).
std::int64_t roundedShift(std::int64_t v, int k) {
  const std::int64_t half = std::int64_t{1} << (k - 1);
  return v >= 0 ? (v + half) >> k : -((half - v) >> k);
}

}  // namespace

void setCharacterOrientation(TextAttributes& attributes, std::int64_t upX, std::int64_t upY,
                             std::int64_t baseX, std::int64_t baseY) {
  std::int64_t v[4] = {upX, upY, baseX, baseY};
  constexpr std::int64_t kLimit = std::int64_t{1} << 62;
  std::int64_t largest = 0;
  for (std::int64_t& c : v) {
    c = std::clamp(c, -kLimit, kLimit);
    largest = std::max(largest, c < 0 ? -c : c);
  }
  if (largest > 0) {
    int down = 0;
    while ((largest >> down) >= (std::int64_t{1} << 14)) ++down;
    int up = 0;
    while ((largest << up) < (std::int64_t{1} << 13)) ++up;
    for (std::int64_t& c : v) c = down > 0 ? roundedShift(c, down) : c * (std::int64_t{1} << up);
  }
  attributes.characterUpX = low16(v[0]);
  attributes.characterUpY = low16(v[1]);
  attributes.characterBaseX = low16(v[2]);
  attributes.characterBaseY = low16(v[3]);
}

bool orientationAsGiven(const TextAttributes& a) {
  const auto magnitude = [](std::int16_t c) { return c < 0 ? -std::int32_t{c} : std::int32_t{c}; };
  const std::int32_t up = std::max(magnitude(a.characterUpX), magnitude(a.characterUpY));
  const std::int32_t base = std::max(magnitude(a.characterBaseX), magnitude(a.characterBaseY));
  return up >= 256 && base >= 256 && up <= 23170 && base <= 23170;
}

bool appendRun(PendingText& pending, const RunAttributes& attributes, std::string text) {
  if (text.empty()) return true;
  std::u32string codes;
  TextEncoding encoding = attributes.encoding;
  std::size_t skip = 0;
  // A string of a byte set may designate ISO 10646 for itself.
  if (encoding == TextEncoding::kBytes) encoding = escapedEncoding(text, &skip);
  const bool unicode = encoding != TextEncoding::kBytes;
  if (unicode) {
    codes = decodeString(encoding, std::string_view(text).substr(skip));
    text.clear();
  }
  std::string bytes;
  if (!unicode) {
    bytes = text;
    translateString(attributes.tables, text.data(), text.size());
  }
  const std::size_t cost =
      sizeof(TextRun) + text.size() + bytes.size() + sizeof(char32_t) * codes.size();
  if (pending.bytesHeld + cost > kPendingTextBudget) {
    discardRuns(pending);
    return false;
  }
  const TextAttributes& a = attributes.text;
  TextRun run;
  run.expansion = div32(mul32(a.characterExpansion, a.font.widthPercent), 100);
  run.spacing = add32(div32(std::int32_t{a.font.spacingOffset} * 65536, 100), a.characterSpacing);
  run.colour = attributes.colour;
  run.thickness = a.font.thickness;
  run.font = a.font.font;
  run.charHeight = a.characterHeight;
  run.fontIndex = a.fontIndex;
  run.bytes = std::move(bytes);
  run.fileExpansion = a.characterExpansion;
  run.fileSpacing = a.characterSpacing;
  run.text = std::move(text);
  run.unicode = unicode;
  run.codes = std::move(codes);
  pending.runs.push_back(std::move(run));
  pending.bytesHeld += cost;
  return true;
}

void discardRuns(PendingText& pending) {
  pending.runs.clear();
  pending.bytesHeld = 0;
  pending.started = false;
}

}  // namespace zant
