// The whole viewer on the headless device over any bytes: the file loop,
// the dispatcher and everything it draws.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "driver/viewer.h"
#include "fuzz_input.h"
#include "platform/console.h"
#include "platform/headless_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zant::fuzz::InputFile input;
  const std::string& path = input.write(data, size);
  zant::HeadlessOptions options;  // no pictures written; every wait gets Space
  zant::HeadlessDevice device(options);
  zant::StringConsole console;
  zant::Viewer viewer(device, console);
  zant::HostEnvironment host;
  zant::runViewer(viewer, host, {path});
  return 0;
}
