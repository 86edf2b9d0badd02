#include "support/viewer_run.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/key_script.h"

namespace zant::testing {
namespace {

std::unique_ptr<HeadlessDevice> makeDevice(const std::string& keys, AdapterCode adapter,
                                           const std::string& pictures, bool waitAtCutPicture,
                                           FrontEnd frontEnd) {
  HeadlessOptions options;
  options.waitAtCutPicture = waitAtCutPicture;
  std::string error;
  EXPECT_TRUE(parseKeyScript(keys, &options.keys, &error)) << error;
  options.adapter = adapter;
  options.outputDirectory = pictures;
  if (!pictures.empty()) std::filesystem::create_directories(pictures);
  if (frontEnd != FrontEnd::kExporter) {
    return std::make_unique<WindowLikeDevice>(options, frontEnd == FrontEnd::kModernWindow);
  }
  return std::make_unique<HeadlessDevice>(options);
}

}  // namespace

ViewerRun::ViewerRun(const std::string& keys, AdapterCode adapter, bool writePictures,
                     bool waitAtCutPicture, FrontEnd frontEnd)
    : device_(makeDevice(keys, adapter, writePictures ? dir_.file("png") : std::string(),
                         waitAtCutPicture, frontEnd)),
      viewer_(*device_, console_) {
  // No configuration file is found unless a test writes one into dir().
  host_.programPath = dir_.file("bin/zant");
}

int ViewerRun::run(const std::vector<std::string>& args) {
  WorkingDirectory here(dir_.path());
  return runViewer(viewer_, host_, args);
}

}  // namespace zant::testing
