#include "driver/picture_list.h"

#include <algorithm>

namespace zant {
namespace {

// A number of 1 to kMostPictureNumber; false for anything else.
bool parseNumber(std::string_view text, std::int32_t* number) {
  if (text.empty() || text.size() > 9) return false;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return false;
  *number = value;
  return true;
}

// The last number of a range, open ranges reaching past every file.
std::int64_t lastOf(const PictureRange& range) {
  return range.last == 0 ? std::int64_t{kMostPictureNumber} + 1 : range.last;
}

}  // namespace

bool PictureSelection::contains(std::int32_t number) const {
  if (all()) return number >= 0;  // 0: drawn before any BEGIN PICTURE
  for (const PictureRange& range : ranges) {
    if (number >= range.first && number <= lastOf(range)) return true;
  }
  return false;
}

std::int32_t PictureSelection::firstFrom(std::int32_t number) const {
  if (number < 1) number = 1;
  if (all()) return number;
  for (const PictureRange& range : ranges) {
    if (number <= lastOf(range)) return std::max(number, range.first);
  }
  return 0;
}

bool parsePictureList(std::string_view text, PictureSelection* selection, std::string* error) {
  const auto bad = [&](std::string_view why) {
    *error = "--pictures: " + std::string(why) + " in \"" + std::string(text) +
             "\" (numbers from 1 and ranges, as in 2-5,8 or 3-)";
    return false;
  };
  std::vector<PictureRange> ranges;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    PictureRange range;
    const std::size_t dash = item.find('-');
    if (item.empty()) return bad("an empty item");
    if (dash == std::string_view::npos) {
      if (!parseNumber(item, &range.first)) return bad("a bad number");
      range.last = range.first;
    } else {
      const std::string_view from = item.substr(0, dash);
      const std::string_view to = item.substr(dash + 1);
      if (from.empty() && to.empty()) return bad("a range without numbers");
      if (!from.empty() && !parseNumber(from, &range.first)) return bad("a bad number");
      if (!to.empty() && !parseNumber(to, &range.last)) return bad("a bad number");
      if (range.last != 0 && range.last < range.first) return bad("a range that runs backwards");
    }
    ranges.push_back(range);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // In order, each range joined with those it overlaps or touches.
  std::sort(ranges.begin(), ranges.end(),
            [](const PictureRange& a, const PictureRange& b) { return a.first < b.first; });
  selection->ranges.clear();
  for (const PictureRange& range : ranges) {
    if (!selection->ranges.empty()) {
      PictureRange& previous = selection->ranges.back();
      if (range.first <= lastOf(previous) + 1) {
        if (previous.last != 0 && (range.last == 0 || range.last > previous.last)) {
          previous.last = range.last;
        }
        continue;
      }
    }
    selection->ranges.push_back(range);
  }
  return true;
}

std::string picturesPast(const PictureSelection& selection, std::int32_t count) {
  std::string list;
  for (const PictureRange& range : selection.ranges) {
    // An open range runs to the file's end, wherever that is.
    if (range.last == 0 ? range.first <= count : range.last <= count) continue;
    const std::int32_t first = std::max(range.first, count + 1);
    if (!list.empty()) list += ", ";
    list += std::to_string(first);
    if (range.last == 0) {
      list += "-";
    } else if (range.last > first) {
      list += "-" + std::to_string(range.last);
    }
  }
  return list;
}

}  // namespace zant
