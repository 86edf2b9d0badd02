// The element reader and the information listing over any bytes.
#include <cstdint>

#include "cgm/element_reader.h"
#include "cgm/info_listing.h"
#include "fuzz_input.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zant::fuzz::InputFile input;
  zant::FileStream stream;
  if (!stream.open(input.write(data, size))) return 0;
  static std::uint8_t buffer[20000];
  stream.setBuffer(buffer, sizeof buffer);
  zant::ElementReader reader;
  reader.stream = &stream;
  zant::readElementHeader(reader);
  zant::StringConsole console;
  zant::listMetafile(reader, console);
  // The point reader over whatever element comes next.
  stream.seek(0);
  zant::readElementHeader(reader);
  static std::int16_t points[32000];
  zant::readPointRun(reader, 16000, points);
  zant::skipElement(reader);
  return 0;
}
