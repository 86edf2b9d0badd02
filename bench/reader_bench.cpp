// How fast the element reader walks large metafiles: every element's header,
// its point list read in bulk where it has one, and the skip to the next.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "cgm/element_reader.h"
#include "platform/files.h"

namespace {

void walkFile(benchmark::State& state, const std::string& name) {
  const std::string path = std::string(ZANT_CORPUS_DIR) + "/" + name;
  auto buffer = std::make_unique<std::uint8_t[]>(20000);
  auto points = std::make_unique<std::int16_t[]>(32000);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    zant::FileStream stream;
    if (!stream.open(path)) {
      state.SkipWithError("corpus file missing");
      return;
    }
    stream.setBuffer(buffer.get(), 20000);
    zant::ElementReader reader;
    reader.stream = &stream;
    long values = 0;
    zant::readElementHeader(reader);
    while (!zant::streamFailed(reader)) {
      if (reader.elementClass == 4 && reader.elementId == 1) {
        values += zant::readPointRun(reader, 16000, {points.get(), 32000});
      }
      if (zant::skipElement(reader) == 0) break;
      zant::readElementHeader(reader);
    }
    benchmark::DoNotOptimize(values);
    bytes += stream.tell();
  }
  state.SetBytesProcessed(bytes);
}

void BM_ReadDenseGnuplot(benchmark::State& state) { walkFile(state, "large/L1_gnuplot_dense_1M.cgm"); }
void BM_ReadDenseLibplot(benchmark::State& state) { walkFile(state, "large/L2_libplot_dense_1M.cgm"); }
void BM_ReadManyPictures(benchmark::State& state) { walkFile(state, "large/L3_libplot_1500pages.cgm"); }

BENCHMARK(BM_ReadDenseGnuplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDenseLibplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyPictures)->Unit(benchmark::kMillisecond);

}  // namespace
