// zant-png-near A.png B.png [TOLERANCE]: compares two pictures of the same
// size allowing the differences anti-aliasing makes. A pixel of either
// matches when some pixel of the other within one pixel of it has every
// channel within TOLERANCE (default 64). Prints the share of pixels that
// match in neither direction (in thousandths) and exits 0; 1 when the
// sizes differ, 2 when one cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/png_read.h"

namespace {

using zant::testing::Picture;

bool near(const Picture& a, int x, int y, const Picture& b, int tolerance) {
  const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int bx = x + dx;
      const int by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
      const std::size_t bt = (static_cast<std::size_t>(by) * b.width + bx) * 3;
      bool close = true;
      for (int c = 0; c < 3 && close; ++c) close = std::abs(int(a.rgb[at + c]) - int(b.rgb[bt + c])) <= tolerance;
      if (close) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zant-png-near A.png B.png [TOLERANCE]\n");
    return 2;
  }
  const Picture a = zant::testing::readPicture(argv[1]);
  const Picture b = zant::testing::readPicture(argv[2]);
  if (!a.ok || !b.ok) {
    std::fprintf(stderr, "zant-png-near: cannot read %s\n", !a.ok ? argv[1] : argv[2]);
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("size %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  const int tolerance = argc == 4 ? std::atoi(argv[3]) : 64;
  long off = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!near(a, x, y, b, tolerance) || !near(b, x, y, a, tolerance)) ++off;
    }
  }
  const long total = static_cast<long>(a.width) * a.height;
  std::printf("%ld\n", total > 0 ? off * 1000 / total : 0);
  return 0;
}
