// A surface that draws nothing and keeps every call it receives, with
// copies of its points, for the tests: what the drawing code hands the
// surface, shape by shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "surface/surface.h"

namespace zant {

struct SurfaceCall {
  enum class Kind : std::uint8_t {
    kClear, kBackground, kCellColour, kClip,
    kFill, kStroke, kEndPath, kCells, kMarkers, kText, kOutlineText,
    kBeginRegion, kEndRegion, kBeginLimit, kEndLimit,
    kBeginLayer, kEndLayer, kBeginObject, kEndObject,
  };
  Kind kind = Kind::kClear;
  // Fills, strokes, cells (p, q, r), markers (their centres) and text (its
  // strokes): the points, and the count of each ring or polyline.
  std::vector<SurfacePoint> points;
  std::vector<std::int32_t> counts;
  FillRule rule = FillRule::kEvenOdd;
  Paint::Kind paint = Paint::Kind::kSolid;
  DeviceColour colour = 0;  // the paint's colour, the background, a cell colour
  bool edged = false;       // a fill with its edge
  StrokeStyle stroke{};     // strokes, an edged fill's edge, markers, text
  PathLink link = PathLink::kAlone;
  CellGrid grid{};
  int value = 0;  // a marker's type, a layer's opacity, a limit's inside, a cell colour's value
  SurfaceRect clip{};
  std::string text;  // a text run's characters, an object's id
  std::string type;  // an object's type; an outline text's family
  // An outline text: where each character stands, and its font file.
  std::vector<SurfacePoint> positions;
  std::string file;
};

class RecordingSurface : public Surface {
 public:
  explicit RecordingSurface(int width = 640, int height = 480, ScreenMetrics metrics = kProfileScreen)
      : width_(width), height_(height), metrics_(metrics) {}

  const std::vector<SurfaceCall>& calls() const { return calls_; }
  // The calls of one kind.
  std::vector<SurfaceCall> callsOf(SurfaceCall::Kind kind) const;
  void forget() { calls_.clear(); }

  int surfaceWidth() const override { return width_; }
  int surfaceHeight() const override { return height_; }
  void pixelAspect(int* xAspect, int* yAspect) const override;
  ScreenMetrics metrics() const override { return metrics_; }
  void clear() override;
  void setBackground(DeviceColour colour) override;
  void defineCellColour(int value, DeviceColour colour) override;
  void setClip(const SurfaceRect& clip) override;
  void fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) override;
  void strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) override;
  void endPath() override;
  void drawCells(const CellArray& cells) override;
  void drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) override;
  void drawText(const TextStrokes& text) override;
  // Kept as one call: the glyphs' rings (points, counts), paint and colour,
  // characters, family and positions.
  void drawOutlineText(const OutlineText& text) override;
  void beginRegion() override;
  void endRegion() override;
  void beginLimit(bool inside) override;
  void endLimit() override;
  void beginLayer(int opacity) override;
  void endLayer() override;
  void beginObject(std::string_view id, std::string_view type) override;
  void endObject() override;

 private:
  SurfaceCall& add(SurfaceCall::Kind kind);
  int width_;
  int height_;
  ScreenMetrics metrics_;
  std::vector<SurfaceCall> calls_;
};

}  // namespace zant
