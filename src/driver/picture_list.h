// zant-export's --pictures: the pictures of each file to convert, by
// number as the viewer counts them (over every metafile of the file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

// The largest picture number a list may name.
inline constexpr std::int32_t kMostPictureNumber = 999999999;

// Numbers first to last; last 0 is open (every picture from first on).
struct PictureRange {
  std::int32_t first = 1;
  std::int32_t last = 0;
  friend bool operator==(const PictureRange&, const PictureRange&) = default;
};

// Ranges in order, none touching another. Empty: every picture.
struct PictureSelection {
  std::vector<PictureRange> ranges;

  bool all() const { return ranges.empty(); }
  bool contains(std::int32_t number) const;
  // The first number picked at or after `number`; 0 when there is none.
  std::int32_t firstFrom(std::int32_t number) const;
  // Whether exactly one picture is picked.
  bool single() const { return ranges.size() == 1 && ranges[0].first == ranges[0].last; }
};

// Reads a list such as "2-5,8", "3-" or "-4" (1 to 4): numbers and ranges
// separated by commas, in any order, overlapping or not. False, with
// *error saying why, for anything else.
bool parsePictureList(std::string_view text, PictureSelection* selection, std::string* error);

// The part of the selection past a file of `count` pictures, as a list
// ("8, 10-12, 14-"); empty when every number picked is in the file (an
// open range that starts in it runs to its end).
std::string picturesPast(const PictureSelection& selection, std::int32_t count);

}  // namespace zant
