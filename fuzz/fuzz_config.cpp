// The configuration scanner and statements over any text.
#include <cstdint>
#include <cstdio>

#include "driver/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (file == nullptr) return 0;
  zant::ViewerSettings settings;
  zant::readConfigurationFile(file, settings);
  std::fclose(file);
  return 0;
}
