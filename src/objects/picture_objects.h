// The objects of one drawn picture: the interpreter's model of its
// application structures (identifiers, types, nesting, the WebCGM
// attributes) joined with the shapes each drew, and the map between the
// picture's VDC and the surface it was drawn on. What picking, fragments,
// highlighting and the converter's listing work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cgm/app_structures.h"
#include "objects/object_collector.h"

namespace zant {

struct Interpreter;

// Drawing pixels of the surface from VDC as the file writes them, on each
// axis: pixel = scale * vdc + offset (x to the right, y down the surface;
// a pixel's centre at its whole coordinate). Kept in floating point: it
// only places objects, it draws nothing.
struct PictureFrame {
  double xScale = 1;
  double xOffset = 0;
  double yScale = 1;
  double yOffset = 0;
  int width = 0;   // the surface's drawing pixels
  int height = 0;
  double pixelX(double vdcX) const { return xScale * vdcX + xOffset; }
  double pixelY(double vdcY) const { return yScale * vdcY + yOffset; }
  double vdcX(double pixelX) const { return xScale != 0 ? (pixelX - xOffset) / xScale : 0; }
  double vdcY(double pixelY) const { return yScale != 0 ? (pixelY - yOffset) / yScale : 0; }
};

// The frame of the picture the interpreter drew last (at its zoom and pan).
PictureFrame pictureFrameOf(const Interpreter& in);

// A rectangle of VDC, as the file writes them; x1, y1 one corner, x2, y2
// the opposite one.
struct VdcBox {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  friend bool operator==(const VdcBox&, const VdcBox&) = default;
};

double vdcValue(Fixed32x32 v);

struct PictureObject {
  ApsObject structure;        // as the file gave it
  bool visible = true;        // its visibility in effect (its own, else its parent's)
  bool interactive = true;    // its interactivity in effect, the same way
  std::string layer;          // the layer it lies in (its name, else its id); empty: none
  std::vector<ObjectShape> shapes;  // what it drew itself
  ShapeBounds own;            // of those shapes, 1/16 pixels
  ShapeBounds extent;         // of its shapes and its descendants'
  std::vector<std::int32_t> children;
};

struct PictureObjects {
  std::int32_t picture = 0;  // as the viewer numbers it
  std::string pictureId;     // from BEGIN PICTURE, when known
  PictureFrame frame;
  std::vector<PictureObject> objects;  // in the order they began
  bool cut = false;  // the model or the shapes were bounded
};

// The objects of the picture just drawn: the model and what the collector
// kept, which count objects in the same order.
PictureObjects pictureObjectsOf(const PictureStructures& model, const ObjectCollector& collected,
                                const PictureFrame& frame);

// The extent of an object in VDC; false when it drew nothing.
bool extentInVdc(const PictureObjects& objects, std::size_t index, VdcBox* box);

// --- picking --------------------------------------------------------------------

struct PickOptions {
  // How far outside a stroke's half width a point still touches it, in
  // drawing pixels.
  double tolerance = 2.0;
};

// Whether the point (drawing pixels) lies in the object's 'region' (when
// it has one) or else on what it and its descendants drew: inside a fill,
// or within a stroke's half width and the tolerance of its line.
bool objectContains(const PictureObjects& objects, std::size_t index, double x, double y,
                    const PickOptions& options = {});

// The object a point picks: the innermost (and, between equals, the last
// drawn) that has a link or a screentip and contains the point, leaving
// out those whose visibility or interactivity is off; -1 when none.
std::int32_t pickObject(const PictureObjects& objects, double x, double y, const PickOptions& options = {});

}  // namespace zant
