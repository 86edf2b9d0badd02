#include "window_links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "driver/startup.h"
#include "objects/object_collector.h"
#include "platform/pc_keys.h"

extern char** environ;

namespace zant {

namespace {

class CollectingDevice final : public HeadlessDevice {
 public:
  CollectingDevice() : HeadlessDevice(HeadlessOptions{}), collector(HeadlessDevice::surface()) {}
  Surface& surface() override { return collector; }
  ObjectCollector collector;
};

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Whether a key may show the picture at another view or start the file
// again: the zoom and pan keys (and the keys without a character, such as
// the pointer's), the setting letters, the digits.
bool changesView(std::uint16_t key) {
  const int c = keyCharacter(key);
  if (c == 0 || c == '+' || c == '-' || (c >= '0' && c <= '9')) return true;
  const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  for (const char letter : std::string_view("JFTLHSMGD")) {
    if (upper == letter) return true;
  }
  return false;
}

}  // namespace

// The second viewer that draws the picture shown for its objects, on the
// 640 x 480 screen: positions are fractions of the picture, so the
// window's own screen need not be the same size.
struct LinkedWindowDevice::Objects {
  Objects() : viewer(device, console) {}
  ~Objects() {
    linked.reset();
    if (open) closePictureFile(viewer);
  }
  CollectingDevice device;
  StringConsole console;
  Viewer viewer;
  std::unique_ptr<LinkedObjects> linked;
  bool open = false;
};

LinkedWindowDevice::LinkedWindowDevice(bool modern, bool strokedText, std::vector<std::string> files,
                                       std::string fragment)
    : WindowDevice(modern, strokedText), files_(std::move(files)), pendingFragment_(std::move(fragment)) {}

LinkedWindowDevice::~LinkedWindowDevice() = default;

void LinkedWindowDevice::startOn(const FollowedFile& file) {
  files_ = {file.path};
  pendingFragment_ = file.fragment;
  followed_ = FollowedFile{};
  objects_.reset();
}

void LinkedWindowDevice::openObjects(const std::string& path) {
  objects_ = std::make_unique<Objects>();
  HostEnvironment host;
  host.programPath = "zant";
  if (openPictureFile(objects_->viewer, host, {}, path) != PictureFile::kOpen) {
    objects_.reset();
    return;
  }
  objects_->open = true;
  objects_->linked = std::make_unique<LinkedObjects>(objects_->viewer, objects_->device.collector, path);
}

void LinkedWindowDevice::fileShown(const std::string& name) {
  WindowDevice::fileShown(name);
  picture_ = 0;
  std::string path;
  for (const std::string& f : files_) {
    if (sameLetters(baseName(f), baseName(name)) || f == name) path = f;
  }
  if (path.empty() && files_.size() == 1) path = files_.front();
  if (objects_ == nullptr || objects_->linked->path() != path) {
    objects_.reset();
    if (!path.empty()) openObjects(path);
  }
}

void LinkedWindowDevice::pictureShown(int number) {
  WindowDevice::pictureShown(number);
  baseTitle_ = title();
  if (number != picture_) unknownView_ = false;
  picture_ = number;
  if (objects_ == nullptr) return;
  if (waitsToTarget_ > 0) {
    if (--waitsToTarget_ > 0) return;
    objects_->linked->show(number, targetView_);
  } else if (objects_->linked->picture() != number || !objects_->linked->view().whole()) {
    objects_->linked->show(number);
  }
  if (!pendingFragment_.empty()) {
    const std::string fragment = std::move(pendingFragment_);
    pendingFragment_.clear();
    if (objects_->linked->apply(fragment)) typeKeysTo(objects_->linked->picture(), objects_->linked->view(), {});
  }
}

std::int32_t LinkedWindowDevice::objectAt(double x, double y) const {
  if (objects_ == nullptr || picture_ <= 0 || unknownView_ || objects_->linked->picture() != picture_) return -1;
  const PictureFrame& f = objects_->linked->objects().frame;
  return objects_->linked->objectAt(x * f.width, y * f.height);
}

void LinkedWindowDevice::pointerHovered(double x, double y) {
  const std::string tip = objects_ != nullptr ? objects_->linked->tipOf(objectAt(x, y)) : std::string();
  setTitle(tip.empty() ? baseTitle_ : baseTitle_ + " - " + tip);
}

void LinkedWindowDevice::typeKeysTo(std::int32_t picture, const PictureView& view, const PictureView& shown) {
  std::vector<std::uint16_t> keys;
  if (picture > picture_) {
    keys.assign(static_cast<std::size_t>(picture - picture_), kKeySpace);
  } else if (picture < picture_) {
    keys.push_back(makeKey(0, kScanHome));
    keys.insert(keys.end(), static_cast<std::size_t>(picture - 1), kKeySpace);
  } else if (!shown.whole()) {
    keys.push_back(pcKeyForCharacter('1'));  // the whole picture first
  }
  for (int i = 0; i < view.zoomIns; ++i) keys.push_back(makeKey('+', kScanKeypadPlus));
  for (int i = 0; i < std::abs(view.right); ++i) keys.push_back(makeKey(0, view.right > 0 ? kScanRight : kScanLeft));
  for (int i = 0; i < std::abs(view.up); ++i) keys.push_back(makeKey(0, view.up > 0 ? kScanUp : kScanDown));
  typingOwn_ = true;
  for (const std::uint16_t key : keys) typeKey(key);
  typingOwn_ = false;
  unknownView_ = false;
  waitsToTarget_ = static_cast<int>(keys.size());
  targetView_ = view;
}

bool LinkedWindowDevice::pointerClicked(double x, double y) {
  const std::int32_t index = objectAt(x, y);
  if (index < 0) return false;
  const std::vector<ApsLink>& links = objects_->linked->linksOf(index);
  if (links.empty()) return false;
  // The first link is followed; the others are said.
  for (std::size_t i = 1; i < links.size(); ++i) std::printf("zant: another link: %s\n", links[i].uri.c_str());
  const LinkStep step = objects_->linked->stepOf(links.front());
  switch (step.plan.kind) {
    case LinkKind::kThisFile: {
      const PictureView shown = objects_->linked->view();
      if (objects_->linked->apply(step.plan.fragment)) {
        typeKeysTo(objects_->linked->picture(), objects_->linked->view(), shown);
      }
      return true;
    }
    case LinkKind::kMetafile:
      followed_ = FollowedFile{step.path, step.plan.fragment};
      typeKey(kKeyEscape);
      return true;
    case LinkKind::kPage:
    case LinkKind::kOther:
      break;
  }
  toOpen_ = links.front().uri;
  std::printf("zant: link: %s (O opens it)\n", toOpen_.c_str());
  std::fflush(stdout);
  return true;
}

bool LinkedWindowDevice::keyTaken(std::uint16_t key) {
  const int c = keyCharacter(key);
  if ((c != 'o' && c != 'O') || toOpen_.empty()) {
    if (!typingOwn_ && changesView(key)) unknownView_ = true;
    return false;
  }
  const char* named = std::getenv("ZANT_OPENER");
  const std::string opener = named != nullptr && *named != '\0' ? named : "xdg-open";
  std::string uri = std::move(toOpen_);
  toOpen_.clear();
  char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(uri.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "zant: cannot run %s\n", opener.c_str());
    return true;
  }
  waitpid(pid, nullptr, 0);
  return true;
}

}  // namespace zant
