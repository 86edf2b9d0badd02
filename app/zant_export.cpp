// zant-export: converts binary CGM files to PNG pictures, without a screen
// (driver/batch_export.h); --help says how.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/batch_export.h"
#include "driver/options.h"
#include "driver/startup.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  zant::ensureStandardDescriptors();
  // Memory freed after a picture (the PNG compressor's tables, a frame) is
  // kept for the next instead of going back to the system and being faulted
  // in again: 33 page faults a picture fewer on the 640-wide screen.
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  zant::ExportOptions options;
  std::string error;
  switch (zant::parseExportArguments(args, &options, &error)) {
    case zant::ExportCommand::kHelp:
      std::fputs(zant::exportHelpText().c_str(), stdout);
      return 0;
    case zant::ExportCommand::kVersion:
      std::printf("zant-export (ZANT) %s\n", zant::kZantVersion);
      return 0;
    case zant::ExportCommand::kUsageError:
      std::fprintf(stderr, "zant-export: %s\n", error.c_str());
      std::fputs(zant::exportUsageLine().c_str(), stderr);
      return 2;
    case zant::ExportCommand::kRun:
      break;
  }
  const zant::HostEnvironment host =
      zant::currentHostEnvironment(argc > 0 ? argv[0] : "zant-export");
  return zant::runExport(options, host, stdout, stderr);
}
