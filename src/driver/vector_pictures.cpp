#include "driver/vector_pictures.h"

#include <cstdio>

namespace zant {

VectorScreen::VectorScreen(const HeadlessOptions& options, VectorFormat format, int dpi)
    : HeadlessDevice(options), format_(format), dpi_(dpi), factor_(smoothFactor(options.modern)) {
  Surface& raster = HeadlessDevice::surface();
  if (format == VectorFormat::kSvg) {
    svg_ = std::make_unique<SvgSurface>(raster, factor_);
  } else {
    // Points a drawing pixel: a picture pixel is a point, or at --dpi its inches.
    const double scale = (dpi > 0 ? 72.0 / dpi : 1.0) / factor_;
    cairo_ = std::make_unique<CairoSurface>(raster, scale);
  }
}

VectorScreen::~VectorScreen() { finishDocument(); }

Surface& VectorScreen::surface() {
  if (svg_) return *svg_;
  return *cairo_;
}

void VectorScreen::setTrueBackground(DeviceColour colour) {
  HeadlessDevice::setTrueBackground(colour);
  if (isTrueColour(colour)) surface().setBackground(colour);
}

void VectorScreen::defineCellColour(int value, DeviceColour colour) {
  HeadlessDevice::defineCellColour(value, colour);
  surface().defineCellColour(value, colour);
}

int VectorScreen::pictureWidth() const { return (HeadlessDevice::surfaceWidth() + factor_ - 1) / factor_; }
int VectorScreen::pictureHeight() const { return (HeadlessDevice::surfaceHeight() + factor_ - 1) / factor_; }

double VectorScreen::points(int pixels) const { return dpi_ > 0 ? pixels * 72.0 / dpi_ : double(pixels); }

bool VectorScreen::writePicture(const std::string& path, const std::string& name) {
  const double width = points(pictureWidth());
  const double height = points(pictureHeight());
  switch (format_) {
    case VectorFormat::kSvg: {
      const std::string text = svg_->document();
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr) return false;
      const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
      return std::fclose(file) == 0 && written;
    }
    case VectorFormat::kEps:
      return writeEps(*cairo_, path, width, height);
    case VectorFormat::kPdf:
      if (!pdf_.isOpen() && !pdf_.open(path)) return false;
      return pdf_.addPage(*cairo_, width, height, name);
  }
  return false;
}

bool VectorScreen::finishDocument() {
  if (!pdf_.isOpen()) return true;
  return pdf_.close();
}

}  // namespace zant
