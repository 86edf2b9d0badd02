// zant: the viewer in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/config.h"
#include "driver/options.h"
#include "driver/startup.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/window_device.h"
#include "window_links.h"

int main(int argc, char** argv) {
  zant::ensureStandardDescriptors();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  switch (zant::takeLongOptions(args)) {
    case zant::LongOption::kHelp:
      std::fputs(zant::helpText().c_str(), stdout);
      return 0;
    case zant::LongOption::kVersion:
      std::printf("zant (ZANT) %s\n", zant::kZantVersion);
      return 0;
    case zant::LongOption::kNone:
      break;
  }
  bool modern = zant::takeModernOption(args);
  const bool strokedText = zant::takeFontsOption(args);
  const zant::HostEnvironment host = zant::currentHostEnvironment(argc > 0 ? argv[0] : "zant");
  if (!modern) {
    // MODERN in the configuration file chooses the window's mode; the run
    // reads the file again for everything else (and says what is wrong in it).
    zant::ViewerSettings configured;
    if (zant::readConfiguration(configured, host) == 0) modern = configured.modernViewer != 0;
  }
  std::vector<std::string> options;
  std::vector<std::string> files;
  for (const std::string& a : args) (a.size() > 1 && a[0] == '-' ? options : files).push_back(a);
  zant::LinkedWindowDevice device(modern, strokedText, files);
  zant::StdoutConsole console;
  int status = zant::runZant(device, console, host, args);
  // A link to another CGM file: the window shows it next, with the link's fragment.
  while (!device.followed().path.empty()) {
    const zant::FollowedFile next = device.followed();
    device.startOn(next);
    std::vector<std::string> nextArgs = options;
    nextArgs.push_back(next.path);
    status = zant::runZant(device, console, host, nextArgs);
  }
  return status;
}
