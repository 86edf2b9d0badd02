// The window with linked objects: the screentip of the object under the
// pointer in the title; a click on an object that links to a picture of
// the file follows it (the keys that get there are typed for the viewer),
// one that links to another CGM file ends the file's run so that the
// window shows that file next, with the link's fragment. A link to
// anything else is printed on standard output, and handed to the system's
// opener (xdg-open, or what ZANT_OPENER names) only when O is typed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/linked_objects.h"
#include "driver/viewer.h"
#include "platform/console.h"
#include "platform/headless_device.h"
#include "platform/window_device.h"

namespace zant {

// A file to show next and the fragment to apply to it.
struct FollowedFile {
  std::string path;
  std::string fragment;
};

class LinkedWindowDevice : public WindowDevice {
 public:
  // `files`: the file arguments of the run, to find the file shown by name.
  LinkedWindowDevice(bool modern, bool strokedText, std::vector<std::string> files, std::string fragment = {});
  ~LinkedWindowDevice() override;

  void fileShown(const std::string& name) override;
  void pictureShown(int number) override;

  // After a run: the file a link asked for (path empty: none).
  const FollowedFile& followed() const { return followed_; }
  // Starts the next run on `file` (its fragment applied when it shows).
  void startOn(const FollowedFile& file);

 protected:
  void pointerHovered(double x, double y) override;
  bool pointerClicked(double x, double y) override;
  bool keyTaken(std::uint16_t key) override;

 private:
  struct Objects;
  void openObjects(const std::string& path);
  std::int32_t objectAt(double x, double y) const;
  // Types the keys that take the viewer from the picture shown (at `shown`)
  // to `picture` at `view`.
  void typeKeysTo(std::int32_t picture, const PictureView& view, const PictureView& shown);

  std::vector<std::string> files_;
  std::string pendingFragment_;
  std::unique_ptr<Objects> objects_;
  std::int32_t picture_ = 0;
  std::string baseTitle_;
  std::string toOpen_;  // the last link printed, for O
  FollowedFile followed_;
  // Keys typed to reach a link's picture and view: the pictures shown on
  // the way are not the objects' until the last.
  int waitsToTarget_ = 0;
  bool typingOwn_ = false;
  // The user's keys zoomed or moved the picture shown (or started the
  // file again): nothing is picked until the next picture.
  bool unknownView_ = false;
  PictureView targetView_;
};

}  // namespace zant
