// The objects of any bytes: the file drawn through an object collector,
// its objects as JSON, picked at points across the screen, and a fragment
// made of the bytes' tail parsed and resolved in the file.
//
// The bytes are the file, whole; its last 48 bytes (or fewer) are also
// read as a fragment. With bit 7 of the last byte set the screen is a small
// modern one, else the 16-colour one.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cgm/dispatcher.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "fuzz_input.h"
#include "objects/fragments.h"
#include "objects/highlight.h"
#include "objects/object_collector.h"
#include "objects/object_json.h"
#include "objects/picture_objects.h"
#include "platform/console.h"
#include "platform/headless_device.h"

namespace {

class CollectingDevice : public zant::HeadlessDevice {
 public:
  explicit CollectingDevice(const zant::HeadlessOptions& options)
      : HeadlessDevice(options), collector(HeadlessDevice::surface()) {}
  zant::Surface& surface() override { return collector; }
  zant::ObjectCollector collector;
};

// The pictures of the open file, each drawn by number when asked for.
class File : public zant::FragmentFile {
 public:
  File(zant::Viewer& viewer, CollectingDevice& device, std::int32_t count)
      : viewer_(viewer), device_(device), count_(count) {}
  std::int32_t pictureCount() const override { return count_; }
  std::string pictureId(std::int32_t n) const override { return "Picture " + std::to_string(n); }
  const zant::PictureObjects* objectsOf(std::int32_t n) override {
    zant::drawPicture(viewer_.interpreter, n);
    objects_ = zant::pictureObjectsOf(viewer_.interpreter.structures.picture, device_.collector,
                                      zant::pictureFrameOf(viewer_.interpreter));
    return &objects_;
  }
  zant::PictureObjects objects_;

 private:
  zant::Viewer& viewer_;
  CollectingDevice& device_;
  std::int32_t count_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t tail = std::min<std::size_t>(size, 48);
  const std::string_view text(reinterpret_cast<const char*>(data) + size - tail, tail);
  zant::Fragment fragment;
  const bool parsed = zant::parseFragment(text, &fragment);
  (void)zant::splitLink(text);
  (void)zant::objectJsonString(text);

  static zant::fuzz::InputFile input;
  const std::string& path = input.write(data, size);
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  zant::HeadlessOptions options;  // no pictures written
  if ((last & 0x80) != 0) options.modern = zant::ModernScreen{160, 120, true, false, false};
  CollectingDevice device(options);
  zant::StringConsole console;
  zant::Viewer viewer(device, console);
  zant::HostEnvironment host;
  if (zant::openPictureFile(viewer, host, {}, path) != zant::PictureFile::kOpen) return 0;
  zant::Interpreter& in = viewer.interpreter;
  std::int32_t count = 0;
  for (;;) {
    const zant::DrawnPicture drawn = zant::drawNextPicture(in);
    if (drawn.outcome == zant::PictureOutcome::kNone) break;
    count = std::max(count, drawn.number);
    zant::PictureObjects objects =
        zant::pictureObjectsOf(in.structures.picture, device.collector, zant::pictureFrameOf(in));
    zant::ObjectJsonOptions json;
    json.pixelsPerDrawingPixel = 1;
    (void)zant::objectEntries(objects, json);
    const int width = std::max(objects.frame.width, 1);
    const int height = std::max(objects.frame.height, 1);
    for (int y = 0; y < height; y += std::max(height / 8, 1)) {
      for (int x = 0; x < width; x += std::max(width / 8, 1)) (void)zant::pickObject(objects, x, y);
    }
    std::vector<std::int32_t> all;
    for (std::size_t i = 0; i < objects.objects.size() && i < 64; ++i) all.push_back(static_cast<std::int32_t>(i));
    zant::HighlightStyle style = zant::highlightStyleFor(device.surface());
    style.outline = (last & 1) != 0 ? zant::HighlightOutline::kShapes : zant::HighlightOutline::kExtent;
    zant::drawHighlights(device.surface(), objects, all, style);
    if (drawn.outcome != zant::PictureOutcome::kComplete) break;
  }
  if (parsed) {
    File file(viewer, device, count);
    (void)zant::resolveFragment(fragment, file, 1);
  }
  zant::closePictureFile(viewer);
  return 0;
}
