// Runs the whole viewer in the test's process on the headless device, in a
// directory of its own, and keeps what it printed and drew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "support/temp_files.h"

namespace zant::testing {

// The headless device as a window stands in for it: it counts the pictures,
// shows the key help and the messages about files (kept here), and in the
// modern mode is a modern viewer.
class WindowLikeDevice : public HeadlessDevice {
 public:
  WindowLikeDevice(HeadlessOptions options, bool modern) : HeadlessDevice(std::move(options)), modern_(modern) {}
  bool countsPictures() const override { return true; }
  void picturesCounted(int total) override { totals.push_back(total); }
  bool modernViewer() const override { return modern_; }
  bool showHelp(const std::vector<std::string>& lines) override {
    helpLines = lines;
    ++helpShown;
    return true;
  }
  void hideHelp() override { ++helpHidden; }
  bool showMessage(const std::string& text) override {
    messages.push_back(text);
    return true;
  }

  std::vector<int> totals;  // what each file was counted to hold
  std::vector<std::string> helpLines;
  int helpShown = 0;
  int helpHidden = 0;
  std::vector<std::string> messages;

 private:
  bool modern_;
};

enum class FrontEnd { kExporter, kWindow, kModernWindow };

class ViewerRun {
 public:
  // keys: a key script as zant-export takes it ("Space,Esc"). frontEnd: the
  // headless device as the exporter has it, or a WindowLikeDevice.
  explicit ViewerRun(const std::string& keys = "", AdapterCode adapter = kAdapterVgaColour,
                     bool writePictures = false, bool waitAtCutPicture = false,
                     FrontEnd frontEnd = FrontEnd::kExporter);

  // The directory the viewer runs in; fixtures go here.
  TempDir& dir() { return dir_; }
  // Runs with the arguments after the program name; returns the status.
  int run(const std::vector<std::string>& args);

  // Everything printed, in order; what of it went to standard error.
  const std::string& output() const { return console_.text(); }
  const std::string& errorOutput() const { return console_.errorText(); }
  int screenClears() const { return console_.clears(); }
  HeadlessDevice& device() { return *device_; }
  // The device as a window (a WindowLikeDevice); for FrontEnd kWindow and
  // kModernWindow only.
  WindowLikeDevice& window() { return static_cast<WindowLikeDevice&>(*device_); }
  Viewer& viewer() { return viewer_; }
  std::string picturesDir() const { return dir_.file("png"); }

 private:
  TempDir dir_;
  StringConsole console_;
  std::unique_ptr<HeadlessDevice> device_;
  Viewer viewer_;
  HostEnvironment host_;
};

}  // namespace zant::testing
