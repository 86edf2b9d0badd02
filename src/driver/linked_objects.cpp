#include "driver/linked_objects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cgm/clear_text.h"
#include "cgm/element_codes.h"
#include "cgm/element_reader.h"
#include "driver/viewer.h"

namespace zant {

std::vector<std::string> pictureIdsOf(const std::string& path) {
  std::vector<std::string> ids;
  FileStream stream;
  if (!stream.open(path)) return ids;
  std::vector<std::uint8_t> buffer(kStreamBufferSize);
  stream.setBuffer(buffer.data(), buffer.size());
  ClearTextSource clearText;
  openClearText(stream, clearText, path);
  ElementReader reader;
  reader.stream = &stream;
  readElementHeader(reader);
  if (elementCode(reader.elementClass, reader.elementId) == kNoOp && !streamFailed(reader)) {
    skipElement(reader);
    readElementHeader(reader);
  }
  if (streamFailed(reader) || elementCode(reader.elementClass, reader.elementId) != kBeginMetafile) return ids;
  for (;;) {
    if (elementCode(reader.elementClass, reader.elementId) == kBeginPicture) {
      reader.lastStringLength = 0;
      if (reader.remaining > 0) readString(reader);
      ids.emplace_back(reader.lastString, static_cast<std::size_t>(reader.lastStringLength));
    }
    if (skipElement(reader) == 0) break;
    readNextElementHeader(reader);
    if (streamFailed(reader)) break;
  }
  return ids;
}

PictureView viewForBox(const VdcBox& extent, const VdcBox& box) {
  PictureView view;
  const double width = extent.x2 - extent.x1;
  const double height = extent.y2 - extent.y1;
  const double boxWidth = std::abs(box.x2 - box.x1);
  const double boxHeight = std::abs(box.y2 - box.y1);
  if (width == 0 || height == 0) return view;
  int zoomIns = 0;
  while (zoomIns < kDeepestZoomLevel - 1 && std::abs(width) / std::ldexp(1.0, zoomIns + 1) >= boxWidth &&
         std::abs(height) / std::ldexp(1.0, zoomIns + 1) >= boxHeight) {
    ++zoomIns;
  }
  if (zoomIns == 0) return view;
  view.zoomIns = zoomIns;
  // After n halvings a pan moves a quarter of the window, signed as the
  // extent's axis runs.
  const double stepX = width / std::ldexp(1.0, zoomIns) / 4;
  const double stepY = height / std::ldexp(1.0, zoomIns) / 4;
  const double dx = (box.x1 + box.x2) / 2 - (extent.x1 + extent.x2) / 2;
  const double dy = (box.y1 + box.y2) / 2 - (extent.y1 + extent.y2) / 2;
  const double limit = 64;  // more steps than any zoom has room for
  view.right = static_cast<int>(std::clamp(std::round(dx / stepX), -limit, limit));
  view.up = static_cast<int>(std::clamp(std::round(dy / stepY), -limit, limit));
  return view;
}

std::string pathBeside(const std::string& shownPath, const std::string& target) {
  std::string t = target;
  if (t.rfind("file://", 0) == 0) {
    t = t.substr(7);
    if (!t.empty() && t[0] != '/') t = t.substr(std::min(t.size(), t.find('/')));
  }
  if (t.empty() || t[0] == '/') return t;
  const std::size_t slash = shownPath.rfind('/');
  return slash == std::string::npos ? t : shownPath.substr(0, slash + 1) + t;
}

LinkedObjects::LinkedObjects(Viewer& viewer, const ObjectCollector& collector, std::string path)
    : viewer_(viewer), collector_(collector), path_(std::move(path)), ids_(pictureIdsOf(path_)) {}

bool LinkedObjects::show(std::int32_t number, const PictureView& view) {
  const DrawnPicture drawn = drawPicture(viewer_.interpreter, number, view);
  if (drawn.outcome == PictureOutcome::kNone) return false;
  if (drawn.number != picture_) highlighted_.clear();
  picture_ = drawn.number;
  view_ = view;
  objects_ = pictureObjectsOf(viewer_.interpreter.structures.picture, collector_, pictureFrameOf(viewer_.interpreter));
  objects_.picture = picture_;
  objects_.pictureId = pictureId(picture_);
  return true;
}

std::string LinkedObjects::pictureId(std::int32_t picture) const {
  if (picture < 1 || static_cast<std::size_t>(picture) > ids_.size()) return std::string();
  return ids_[static_cast<std::size_t>(picture) - 1];
}

const PictureObjects* LinkedObjects::objectsOf(std::int32_t picture) {
  if (picture != picture_ && !show(picture)) return nullptr;
  return &objects_;
}

std::int32_t LinkedObjects::objectAt(double x, double y) const {
  const std::int32_t index = pickObject(objects_, x, y);
  if (index < 0) return -1;
  // A hidden layer's objects drew nothing, but their regions stay.
  const std::vector<std::string>& hidden = viewer_.interpreter.structures.hiddenLayers;
  const std::string& layer = objects_.objects[static_cast<std::size_t>(index)].layer;
  if (!layer.empty() && std::find(hidden.begin(), hidden.end(), layer) != hidden.end()) return -1;
  return index;
}

std::string LinkedObjects::tipOf(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= objects_.objects.size()) return std::string();
  const ApsObject& o = objects_.objects[static_cast<std::size_t>(index)].structure;
  return o.screentip.empty() ? o.name : o.screentip;
}

const std::vector<ApsLink>& LinkedObjects::linksOf(std::int32_t index) const {
  static const std::vector<ApsLink> kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= objects_.objects.size()) return kNone;
  return objects_.objects[static_cast<std::size_t>(index)].structure.links;
}

LinkStep LinkedObjects::stepOf(const ApsLink& link) const {
  LinkStep step;
  step.plan = planLink(link);
  if (step.plan.kind == LinkKind::kMetafile) step.path = pathBeside(path_, step.plan.target);
  return step;
}

bool LinkedObjects::apply(std::string_view text, std::string* error) {
  Fragment fragment;
  if (!parseFragment(text, &fragment, error)) return false;
  const std::int32_t from = picture_ > 0 ? picture_ : 1;
  const FragmentTarget target = resolveFragment(fragment, *this, from);
  PictureView view = target.picture == picture_ ? view_ : PictureView{};
  if (target.fullView) view = PictureView{};
  if (target.hasView && !target.fullView) {
    // The view is worked out on the whole picture's frame: its drawing
    // pixels' corners in VDC are the extent the zoom halves.
    if (!show(target.picture, PictureView{})) return false;
    const PictureFrame& f = objects_.frame;
    const VdcBox extent{f.vdcX(0), f.vdcY(f.height - 1), f.vdcX(f.width - 1), f.vdcY(0)};
    view = viewForBox(extent, target.view);
  }
  std::vector<std::int32_t> marked;
  if (!target.replaceHighlight && target.picture == picture_) marked = highlighted_;
  if (!show(target.picture, view)) return false;
  for (const std::int32_t i : target.highlighted) {
    if (std::find(marked.begin(), marked.end(), i) == marked.end()) marked.push_back(i);
  }
  highlighted_ = std::move(marked);
  return true;
}

std::vector<LayerEntry> LinkedObjects::layers() const {
  std::vector<LayerEntry> entries;
  const std::vector<std::string>& hidden = viewer_.interpreter.structures.hiddenLayers;
  for (const PictureObject& o : objects_.objects) {
    if (o.structure.type != "layer") continue;
    const std::string& name = o.layer;
    if (std::any_of(entries.begin(), entries.end(), [&](const LayerEntry& e) { return e.name == name; })) continue;
    entries.push_back({name, std::find(hidden.begin(), hidden.end(), name) == hidden.end()});
  }
  return entries;
}

bool LinkedObjects::setLayerShown(const std::string& name, bool shown) {
  std::vector<std::string>& hidden = viewer_.interpreter.structures.hiddenLayers;
  const auto at = std::find(hidden.begin(), hidden.end(), name);
  if (shown && at != hidden.end()) hidden.erase(at);
  if (!shown && at == hidden.end()) hidden.push_back(name);
  return redraw();
}

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool holds(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < part.size() && folded(text[i + k]) == folded(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

}  // namespace

std::vector<std::int32_t> LinkedObjects::search(std::string_view text) const {
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < objects_.objects.size(); ++i) {
    const ApsObject& o = objects_.objects[i].structure;
    if (holds(o.name, text) || holds(o.id, text) || holds(o.content, text)) {
      found.push_back(static_cast<std::int32_t>(i));
    }
  }
  return found;
}

}  // namespace zant
