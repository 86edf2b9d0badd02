// The page's linked objects: the functions objects_panel.js calls. Beside
// the viewer's run, a second viewer on the file shown draws each picture
// the run shows (at the same screen, options, view and hidden layers) on a
// device of its own that never waits, through an object collector, and
// answers what is under the pointer, where links lead, what fragments show,
// the layers and searches. The page calls these directly, never through
// ccall: the run may be asleep in a key wait, and none of them sleeps.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/linked_objects.h"
#include "driver/screen_options.h"
#include "driver/startup.h"
#include "driver/viewer.h"
#include "objects/object_json.h"
#include "platform/console.h"
#include "raster/raster_device.h"

namespace {

// Draws without keys, delays or sound.
class QuietDevice final : public zant::RasterDevice {
 public:
  QuietDevice(zant::AdapterCode adapter, const zant::ModernScreen& modern)
      : RasterDevice(adapter), collector(RasterDevice::surface()) {
    if (modern.width > 0) useModernScreen(modern);
  }
  zant::Surface& surface() override { return collector; }
  int detectAdapter() override { return adapter(); }
  int bioskey(int command) override {
    (void)command;
    return 0;
  }
  void waitForKey() override {}
  void delay(int milliseconds) override { (void)milliseconds; }
  void sound(int hertz) override { (void)hertz; }
  void nosound() override {}

  zant::ObjectCollector collector;
};

std::vector<std::string> lines(const char* text) {
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += *p;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

const char* kindName(zant::LinkKind kind) {
  switch (kind) {
    case zant::LinkKind::kThisFile:
      return "picture";
    case zant::LinkKind::kMetafile:
      return "metafile";
    case zant::LinkKind::kPage:
      return "page";
    case zant::LinkKind::kOther:
      break;
  }
  return "other";
}

std::string numbers(const std::vector<std::int32_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text + "]";
}

}  // namespace

// One file's objects for the page: the viewer that draws it and its answers.
struct PageObjects {
  PageObjects(zant::AdapterCode adapter, const zant::ModernScreen& modern)
      : device(adapter, modern), viewer(device, console) {}
  ~PageObjects() {
    linked.reset();
    if (open) zant::closePictureFile(viewer);
  }
  QuietDevice device;
  zant::StringConsole console;
  zant::Viewer viewer;
  std::unique_ptr<zant::LinkedObjects> linked;
  bool open = false;
  std::string answer;  // the last text handed to the page
};

extern "C" {

// Opens `path` for its objects with the run's viewer options (one a line),
// adapter and screen (as zant_run takes them) and hidden layers (one a
// line); null when it cannot be drawn.
EMSCRIPTEN_KEEPALIVE PageObjects* zant_objects_open(const char* path, const char* options, const char* adapter,
                                                    int modernWidth, int modernHeight, int smooth,
                                                    const char* hiddenLayers) {
  zant::ScreenOptions screen;
  const zant::ScreenOptionRules rules;
  std::string error;
  if (!zant::applyScreenOption(screen, "--adapter", adapter, rules, &error)) return nullptr;
  if (modernWidth != 0 || modernHeight != 0) {
    const std::string size = std::to_string(modernWidth) + "x" + std::to_string(modernHeight);
    if (!zant::applyScreenOption(screen, "--size", size, rules, &error)) return nullptr;
    zant::applyScreenOption(screen, "--colour", "true", rules, &error);
    if (smooth != 0) zant::applyScreenOption(screen, "--smooth", "", rules, &error);
  }
  zant::finishScreenOptions(screen, &error);
  auto objects = std::make_unique<PageObjects>(screen.adapter, screen.modern);
  zant::HostEnvironment host;
  host.programPath = "/zant/zant";
  std::vector<std::string> viewerOptions;
  for (const std::string& option : lines(options)) {
    if (option != "-?") viewerOptions.push_back(option);
  }
  if (zant::openPictureFile(objects->viewer, host, viewerOptions, path) != zant::PictureFile::kOpen) return nullptr;
  objects->open = true;
  objects->viewer.interpreter.structures.hiddenLayers = lines(hiddenLayers);
  objects->linked = std::make_unique<zant::LinkedObjects>(objects->viewer, objects->device.collector, path);
  return objects.release();
}

EMSCRIPTEN_KEEPALIVE void zant_objects_close(PageObjects* objects) { delete objects; }

// Draws picture `number` at the view of `zoomIns` zooms and pan steps;
// 0 when it cannot be drawn.
EMSCRIPTEN_KEEPALIVE int zant_objects_show(PageObjects* objects, int number, int zoomIns, int right, int up) {
  zant::PictureView view;
  view.zoomIns = zoomIns;
  view.right = right;
  view.up = up;
  return objects->linked->show(number, view) ? 1 : 0;
}

// The picture shown and its objects, as JSON: {"picture", "pictures",
// "width", "height" (drawing pixels), "view": [zoomIns, right, up],
// "highlighted": [indices], "layers": [{"name", "shown"}], "objects":
// [zant-export --objects entries, "pixels" in drawing pixels]}.
EMSCRIPTEN_KEEPALIVE const char* zant_objects_json(PageObjects* objects) {
  const zant::LinkedObjects& l = *objects->linked;
  const zant::PictureObjects& o = l.objects();
  std::string& a = objects->answer;
  a = "{\"picture\":" + std::to_string(l.picture()) + ",\"pictures\":" + std::to_string(l.pictureCount()) +
      ",\"width\":" + std::to_string(o.frame.width) + ",\"height\":" + std::to_string(o.frame.height) +
      ",\"view\":[" + std::to_string(l.view().zoomIns) + "," + std::to_string(l.view().right) + "," +
      std::to_string(l.view().up) + "],\"highlighted\":" + numbers(l.highlighted()) + ",\"layers\":[";
  const std::vector<zant::LayerEntry> layers = l.layers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) a += ',';
    a += "{\"name\":" + zant::objectJsonString(layers[i].name) + ",\"shown\":" + (layers[i].shown ? "true" : "false") +
         "}";
  }
  a += "],\"objects\":[";
  zant::ObjectJsonOptions json;
  json.input = l.path();
  json.pixelsPerDrawingPixel = 1;
  const std::vector<std::string> entries = zant::objectEntries(o, json);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) a += ',';
    a += entries[i];
  }
  a += "]}";
  return a.c_str();
}

// The object at a point of drawing pixels that has a link or a screentip; -1 none.
EMSCRIPTEN_KEEPALIVE int zant_objects_pick(PageObjects* objects, double x, double y) {
  return objects->linked->objectAt(x, y);
}

// Where link `link` of object `index` leads: {"kind": "picture" |
// "metafile" | "page" | "other", "uri", "target", "fragment", "newWindow",
// "path"}; "null" when there is no such link.
EMSCRIPTEN_KEEPALIVE const char* zant_objects_link(PageObjects* objects, int index, int link) {
  const std::vector<zant::ApsLink>& links = objects->linked->linksOf(index);
  std::string& a = objects->answer;
  if (link < 0 || static_cast<std::size_t>(link) >= links.size()) return (a = "null").c_str();
  const zant::ApsLink& l = links[static_cast<std::size_t>(link)];
  const zant::LinkStep step = objects->linked->stepOf(l);
  a = std::string("{\"kind\":\"") + kindName(step.plan.kind) + "\",\"uri\":" + zant::objectJsonString(l.uri) +
      ",\"target\":" + zant::objectJsonString(step.plan.target) +
      ",\"fragment\":" + zant::objectJsonString(step.plan.fragment) +
      ",\"newWindow\":" + (step.plan.newWindow ? "true" : "false") + ",\"path\":" + zant::objectJsonString(step.path) +
      "}";
  return a.c_str();
}

// Shows what a fragment names (its picture, view and highlighting); the
// reason it cannot be read, or "" when it was applied.
EMSCRIPTEN_KEEPALIVE const char* zant_objects_apply(PageObjects* objects, const char* fragment) {
  std::string error;
  objects->answer = objects->linked->apply(fragment, &error) ? std::string() : (error.empty() ? "not shown" : error);
  return objects->answer.c_str();
}

// Highlights the one object `index` (none for -1).
EMSCRIPTEN_KEEPALIVE void zant_objects_select(PageObjects* objects, int index) {
  const std::int32_t count = static_cast<std::int32_t>(objects->linked->objects().objects.size());
  objects->linked->setHighlighted(index >= 0 && index < count ? std::vector<std::int32_t>{index}
                                                               : std::vector<std::int32_t>{});
}

// Hides or shows a layer and draws the picture again.
EMSCRIPTEN_KEEPALIVE void zant_objects_layer(PageObjects* objects, const char* name, int shown) {
  objects->linked->setLayerShown(name, shown != 0);
}

// The objects whose name, identifier or content holds `text`: [indices].
EMSCRIPTEN_KEEPALIVE const char* zant_objects_search(PageObjects* objects, const char* text) {
  objects->answer = numbers(objects->linked->search(text));
  return objects->answer.c_str();
}

}  // extern "C"
