// zant-thumbnail: the first picture of a CGM file as a PNG thumbnail, for
// file managers (driver/thumbnail.h).
#include <cstdio>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "driver/thumbnail.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  zant::ensureStandardDescriptors();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const zant::HostEnvironment host =
      zant::currentHostEnvironment(argc > 0 ? argv[0] : "zant-thumbnail");
  return zant::runThumbnail(args, host, stdout, stderr);
}
