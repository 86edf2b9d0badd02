// zant-export's vector outputs: a headless screen whose pictures are drawn
// on a vector surface (SVG, or cairo for PDF and EPS) instead of its
// raster. The raster stays the modern true-colour smooth screen the
// pictures would be drawn on as PNGs, so that the interpreter lays every
// shape out as for that screen; only its surface is replaced.
#pragma once

#include <memory>
#include <string>

#include "platform/headless_device.h"
#include "vector/cairo_surface.h"
#include "vector/svg_surface.h"

namespace zant {

enum class VectorFormat { kSvg, kPdf, kEps };

class VectorScreen final : public HeadlessDevice {
 public:
  // `dpi`: the page's resolution (0: a pixel is a point).
  VectorScreen(const HeadlessOptions& options, VectorFormat format, int dpi);
  ~VectorScreen() override;

  Surface& surface() override;
  // The background the colour table gives the screen goes to the vector
  // surface too.
  void setTrueBackground(DeviceColour colour) override;
  // So do the colours of pattern cells.
  void defineCellColour(int value, DeviceColour colour) override;

  // The picture on the screen written: SVG and EPS to `path`; PDF as the
  // next page of the document at `path` (opened with its first page),
  // outlined as `name`. False when it could not be written.
  bool writePicture(const std::string& path, const std::string& name);
  // The SVG document of the picture on the screen (empty for the others).
  std::string svgDocument() { return svg_ ? svg_->document() : std::string(); }
  // Closes the PDF document; false when it could not be written.
  bool finishDocument();
  // The picture's size in pixels (as its PNG would be).
  int pictureWidth() const;
  int pictureHeight() const;

 private:
  double points(int pixels) const;

  VectorFormat format_;
  int dpi_;
  int factor_;
  std::unique_ptr<SvgSurface> svg_;
  std::unique_ptr<CairoSurface> cairo_;
  PdfDocument pdf_;
};

}  // namespace zant
