// Reads a PNG file back as 8-bit RGB, for checking what was exported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zant::testing {

struct Picture {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 3;
  }
};

Picture readPicture(const std::string& path);

}  // namespace zant::testing
