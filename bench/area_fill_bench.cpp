// How fast the scan-line area fill writes spans on the headless raster: one
// large star with many crossings per row, and many small triangles where
// the per-fill work (edges, row lists) outweighs the pixels. The counters
// are filled spans per second (device fillSpan calls) and pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/headless_device.h"
#include "render/area_fill.h"
#include "raster/fill_pool.h"

namespace {

using zant::FillContext;

class CountingDevice : public zant::HeadlessDevice {
 public:
  CountingDevice() : zant::HeadlessDevice(zant::HeadlessOptions{}) {}
  void fillSpan(int xl, int y, int xr, int colour, std::uint8_t mask) override {
    ++spans;
    pixels += xr - xl + 1;
    zant::HeadlessDevice::fillSpan(xl, y, xr, colour, mask);
  }
  std::int64_t spans = 0;
  std::int64_t pixels = 0;
};

struct Bench {
  CountingDevice device;
  zant::MemorySource memory;
  zant::FillNodePool pool;
  zant::ColourTable colours;
  zant::ViewerSettings settings;

  Bench() {
    device.initgraph(zant::kDriverVga, zant::kModeVgaHigh);
    zant::allocateFillPool(pool, memory, 16000);
    device.attachFillPool(&pool);
    colours.fillRow = 2;
  }
  FillContext context(std::int16_t interiorStyle) const {
    return FillContext{colours, settings, {interiorStyle, 4}, 0, {0, 0, 639, 479}};
  }
};

void report(benchmark::State& state, const CountingDevice& device) {
  state.counters["spans"] = benchmark::Counter(static_cast<double>(device.spans),
                                               benchmark::Counter::kIsRate);
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(device.pixels),
                                                benchmark::Counter::kIsRate);
}

// A 200-pointed star (400 points) around the screen's centre, its points
// reaching past the screen's edges.
std::vector<std::int16_t> star() {
  std::vector<std::int16_t> points;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 400; ++i) {
    const double radius = i % 2 == 0 ? 420.0 : 180.0;
    const double angle = 2.0 * pi * i / 400.0;
    points.push_back(static_cast<std::int16_t>(320.0 + radius * std::cos(angle)));
    points.push_back(static_cast<std::int16_t>(240.0 + radius * std::sin(angle)));
  }
  return points;
}

void BM_FillLargeStar(benchmark::State& state) {
  Bench bench;
  const FillContext context = bench.context(static_cast<std::int16_t>(state.range(0)));
  const std::vector<std::int16_t> points = star();
  for (auto _ : state) {
    zant::fillPolygon(bench.device, context, 400, points.data());
  }
  report(state, bench.device);
}

// 10000 triangles of a few pixels (legs of 3 to 7), spread over the screen.
void BM_FillSmallTriangles(benchmark::State& state) {
  Bench bench;
  const FillContext context = bench.context(static_cast<std::int16_t>(state.range(0)));
  std::vector<std::int16_t> triangles;
  for (int i = 0; i < 10000; ++i) {
    const int x = (i % 100) * 6 + 10;
    const int y = (i / 100) * 4 + 20;
    const int size = 3 + i % 5;
    for (int v : {x, y, x + size, y + 1, x + 1, y + size}) {
      triangles.push_back(static_cast<std::int16_t>(v));
    }
  }
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      zant::fillPolygon(bench.device, context, 3, triangles.data() + 6 * i);
    }
  }
  report(state, bench.device);
  state.counters["triangles"] =
      benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Argument: the interior style, 1 solid or 3 hatch (opaque: two spans a row).
BENCHMARK(BM_FillLargeStar)->Arg(zant::kInteriorSolid)->Arg(zant::kInteriorHatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillSmallTriangles)->Arg(zant::kInteriorSolid)->Arg(zant::kInteriorHatch)->Unit(benchmark::kMillisecond);

}  // namespace
