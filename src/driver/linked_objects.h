// The linked objects of the file a front end shows, for the window and the
// page: a viewer opened on the file draws its pictures by number on a
// device whose surface is an object collector, and keeps the objects of
// the picture drawn last. What is under a point (its screentip and links),
// where a link leads, what a fragment shows (a picture, highlighted
// objects, a view), the picture's layers shown or hidden, and a search of
// its objects by name, identifier or content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cgm/dispatcher.h"
#include "objects/fragments.h"
#include "objects/object_collector.h"
#include "objects/picture_objects.h"

namespace zant {

struct Viewer;

// The BEGIN PICTURE identifiers of a CGM file, in the viewer's order over
// every metafile of it; empty when it is no CGM file.
std::vector<std::string> pictureIdsOf(const std::string& path);

// The zoom and pan keys' view that shows the VDC box `box` of a picture
// whose extent is `extent` (two corners each) as closely as the zoom's
// halvings can: the deepest zoom whose window holds the box, moved by
// quarter windows towards the box's centre.
PictureView viewForBox(const VdcBox& extent, const VdcBox& box);

// A layer of the picture: its name (the 'layername', else its id), and
// whether it is shown.
struct LayerEntry {
  std::string name;
  bool shown = true;
};

// What a link of an object comes to: where it leads (planLink) and, for a
// CGM file, the file's path beside the file shown.
struct LinkStep {
  LinkPlan plan;
  std::string path;  // kMetafile: the file to open
};

// Where `target` (a link's part before '#') lies, read beside `shownPath`:
// a relative one in the shown file's directory; a file: URL as its path.
std::string pathBeside(const std::string& shownPath, const std::string& target);

class LinkedObjects final : public FragmentFile {
 public:
  // `viewer` opened on `path` by openPictureFile, drawing through `collector`.
  LinkedObjects(Viewer& viewer, const ObjectCollector& collector, std::string path);

  // Draws picture `number` at `view`, leaving out the hidden layers' drawing,
  // and keeps its objects; false when it could not be drawn.
  bool show(std::int32_t number, const PictureView& view = {});
  // Draws the picture shown again (after a layer is hidden, say).
  bool redraw() { return show(picture_, view_); }

  const std::string& path() const { return path_; }
  std::int32_t picture() const { return picture_; }
  const PictureView& view() const { return view_; }
  const PictureObjects& objects() const { return objects_; }
  const std::vector<std::int32_t>& highlighted() const { return highlighted_; }
  void setHighlighted(std::vector<std::int32_t> indices) { highlighted_ = std::move(indices); }

  // The object a point in drawing pixels picks (pickObject); -1 none.
  std::int32_t objectAt(double x, double y) const;
  // The object's screentip, else its name; empty for -1.
  std::string tipOf(std::int32_t index) const;
  const std::vector<ApsLink>& linksOf(std::int32_t index) const;
  LinkStep stepOf(const ApsLink& link) const;

  // Shows what a fragment names: its picture, at its view, its objects
  // highlighted. False (with `error`) when it cannot be read.
  bool apply(std::string_view fragment, std::string* error = nullptr);

  // The picture's layers, in the order they begin (each name once).
  std::vector<LayerEntry> layers() const;
  // Hides or shows the layers of that name and draws the picture again.
  bool setLayerShown(const std::string& name, bool shown);

  // The objects whose name, identifier or content holds `text` (letters
  // in any case); all of them for an empty text.
  std::vector<std::int32_t> search(std::string_view text) const;

  // FragmentFile.
  std::int32_t pictureCount() const override { return static_cast<std::int32_t>(ids_.size()); }
  std::string pictureId(std::int32_t picture) const override;
  const PictureObjects* objectsOf(std::int32_t picture) override;

 private:
  Viewer& viewer_;
  const ObjectCollector& collector_;
  std::string path_;
  std::vector<std::string> ids_;
  std::int32_t picture_ = 0;
  PictureView view_;
  PictureObjects objects_;
  std::vector<std::int32_t> highlighted_;
};

}  // namespace zant
