#include "surface/recording_surface.h"

namespace zant {

std::vector<SurfaceCall> RecordingSurface::callsOf(SurfaceCall::Kind kind) const {
  std::vector<SurfaceCall> found;
  for (const SurfaceCall& call : calls_) {
    if (call.kind == kind) found.push_back(call);
  }
  return found;
}

SurfaceCall& RecordingSurface::add(SurfaceCall::Kind kind) {
  calls_.emplace_back();
  calls_.back().kind = kind;
  return calls_.back();
}

void RecordingSurface::pixelAspect(int* xAspect, int* yAspect) const {
  if (xAspect != nullptr) *xAspect = 10000;
  if (yAspect != nullptr) *yAspect = 10000;
}

void RecordingSurface::clear() { add(SurfaceCall::Kind::kClear); }

void RecordingSurface::setBackground(DeviceColour colour) { add(SurfaceCall::Kind::kBackground).colour = colour; }

void RecordingSurface::defineCellColour(int value, DeviceColour colour) {
  SurfaceCall& call = add(SurfaceCall::Kind::kCellColour);
  call.value = value;
  call.colour = colour;
}

void RecordingSurface::setClip(const SurfaceRect& clip) { add(SurfaceCall::Kind::kClip).clip = clip; }

void RecordingSurface::fillArea(const Rings& rings, FillRule rule, const Paint& paint, const StrokeStyle* edge) {
  SurfaceCall& call = add(SurfaceCall::Kind::kFill);
  call.points.assign(rings.points.begin(), rings.points.end());
  call.counts.assign(rings.counts.begin(), rings.counts.end());
  call.rule = rule;
  call.paint = paint.kind;
  call.colour = paint.colour;
  call.edged = edge != nullptr;
  if (edge != nullptr) call.stroke = *edge;
}

void RecordingSurface::strokePath(std::span<const SurfacePoint> points, const StrokeStyle& stroke, PathLink link) {
  SurfaceCall& call = add(SurfaceCall::Kind::kStroke);
  call.points.assign(points.begin(), points.end());
  call.stroke = stroke;
  call.link = link;
}

void RecordingSurface::endPath() { add(SurfaceCall::Kind::kEndPath); }

void RecordingSurface::drawCells(const CellArray& cells) {
  SurfaceCall& call = add(SurfaceCall::Kind::kCells);
  call.points = {cells.p, cells.q, cells.r};
  call.grid = cells.grid;
}

void RecordingSurface::drawMarkers(std::span<const SurfacePoint> centres, const MarkerShape& marker) {
  SurfaceCall& call = add(SurfaceCall::Kind::kMarkers);
  call.points.assign(centres.begin(), centres.end());
  call.value = marker.type;
  call.stroke = marker.stroke;
}

void RecordingSurface::drawText(const TextStrokes& text) {
  SurfaceCall& call = add(SurfaceCall::Kind::kText);
  call.points.assign(text.strokes.points.begin(), text.strokes.points.end());
  call.counts.assign(text.strokes.counts.begin(), text.strokes.counts.end());
  call.stroke = text.stroke;
  call.text = std::string(text.characters);
}

void RecordingSurface::drawOutlineText(const OutlineText& text) {
  SurfaceCall& call = add(SurfaceCall::Kind::kOutlineText);
  call.points.assign(text.glyphs.points.begin(), text.glyphs.points.end());
  call.counts.assign(text.glyphs.counts.begin(), text.glyphs.counts.end());
  call.rule = FillRule::kNonZero;
  call.paint = text.paint.kind;
  call.colour = text.paint.colour;
  call.text = std::string(text.characters);
  call.type = std::string(text.font.family);
  call.file = std::string(text.font.file);
  call.positions.assign(text.positions.begin(), text.positions.end());
}

void RecordingSurface::beginRegion() { add(SurfaceCall::Kind::kBeginRegion); }
void RecordingSurface::endRegion() { add(SurfaceCall::Kind::kEndRegion); }
void RecordingSurface::beginLimit(bool inside) { add(SurfaceCall::Kind::kBeginLimit).value = inside ? 1 : 0; }
void RecordingSurface::endLimit() { add(SurfaceCall::Kind::kEndLimit); }
void RecordingSurface::beginLayer(int opacity) { add(SurfaceCall::Kind::kBeginLayer).value = opacity; }
void RecordingSurface::endLayer() { add(SurfaceCall::Kind::kEndLayer); }

void RecordingSurface::beginObject(std::string_view id, std::string_view type) {
  SurfaceCall& call = add(SurfaceCall::Kind::kBeginObject);
  call.text = std::string(id);
  call.type = std::string(type);
}

void RecordingSurface::endObject() { add(SurfaceCall::Kind::kEndObject); }

}  // namespace zant
