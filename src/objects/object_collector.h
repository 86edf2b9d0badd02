// A surface that passes every call on to another one and keeps, for each
// application structure (beginObject ... endObject), the shapes it drew:
// its fills and strokes in the surface's 1/16 pixels, and its extent. The
// window, the page and the converter draw through one to pick, highlight
// and list the picture's objects.
//
// Objects are counted in the order they begin, as the interpreter's model
// of the picture's structures counts them; the surface being cleared (a
// picture body starts, or a redraw) forgets them. What is drawn while a
// protection region is being defined is not shown, so it is not kept.
// Markers, text and cell arrays are kept as the fills of their boxes.
//
// Bounded: past kCollectedPointsMax points in all a shape adds only to its
// object's extent (`shapesCut`); objects nested past kStructureDepthMax
// give their drawing to the deepest one kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cgm/app_structures.h"
#include "surface/surface.h"

namespace zant {

inline constexpr std::size_t kCollectedPointsMax = std::size_t{4} << 20;
inline constexpr std::size_t kCollectedObjectsMax = kStructureObjectsMax;

// A box in 1/16 pixels; empty until something is added.
struct ShapeBounds {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  bool empty = true;
  void add(std::int64_t x, std::int64_t y);
  void add(const ShapeBounds& other);
};

struct ObjectShape {
  enum class Kind : std::uint8_t { kFill, kStroke };
  Kind kind = Kind::kFill;
  FillRule rule = FillRule::kEvenOdd;
  // Rings of a fill, or one polyline of a stroke (closed: its last point
  // joins its first), in 1/16 pixels.
  std::vector<SurfacePoint> points;
  std::vector<std::int32_t> counts;
  bool closed = false;
  std::int32_t width = 1;  // a stroke's width in drawing pixels
};

struct CollectedObject {
  std::string id;
  std::string type;
  std::int32_t parent = -1;  // the enclosing object's place; -1 none
  std::vector<ObjectShape> shapes;
  ShapeBounds own;     // of its own shapes
  ShapeBounds extent;  // its own and its descendants'
};

class ObjectCollector : public Surface {
 public:
  explicit ObjectCollector(Surface& inner) : inner_(inner) {}

  const std::vector<CollectedObject>& objects() const { return objects_; }
  bool shapesCut() const { return shapesCut_; }
  bool objectsCut() const { return objectsCut_; }
  // Forgets the objects (as clear does), without clearing the surface.
  void forget();

  int surfaceWidth() const override { return inner_.surfaceWidth(); }
  int surfaceHeight() const override { return inner_.surfaceHeight(); }
  void pixelAspect(int* xAspect, int* yAspect) const override { inner_.pixelAspect(xAspect, yAspect); }
  ScreenMetrics metrics() const override { return inner_.metrics(); }
  void clear() override;
  void setBackground(DeviceColour colour) override { inner_.setBackground(colour); }
  void defineCellColour(int value, DeviceColour colour) override { inner_.defineCellColour(value, colour); }
  void setClip(const SurfaceRect& clip) override { inner_.setClip(clip); }
  void fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) override;
  void strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) override;
  void endPath() override { inner_.endPath(); }
  void drawCells(const CellArray& cells) override;
  void drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) override;
  void drawText(const TextStrokes& text) override;
  void drawOutlineText(const OutlineText& text) override;
  void beginRegion() override;
  void endRegion() override;
  void beginLimit(bool inside) override { inner_.beginLimit(inside); }
  void endLimit() override { inner_.endLimit(); }
  void beginLayer(int opacity) override { inner_.beginLayer(opacity); }
  void endLayer() override { inner_.endLayer(); }
  void beginObject(std::string_view id, std::string_view type) override;
  void endObject() override;

 private:
  // The object drawing goes to now, or null.
  CollectedObject* current();
  void keep(ObjectShape&& shape);
  void keepBox(const ShapeBounds& box);

  Surface& inner_;
  std::vector<CollectedObject> objects_;
  std::vector<std::int32_t> open_;  // the open objects' places; -1 not kept
  std::size_t points_ = 0;
  bool shapesCut_ = false;
  bool objectsCut_ = false;
  int defining_ = 0;  // inside beginRegion ... endRegion
};

}  // namespace zant
