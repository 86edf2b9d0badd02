// The vector surface cairo draws for PDF and EPS: each picture kept in a
// cairo recording surface (so that a picture cleared and drawn again keeps
// only its last drawing), then played onto a page of a PDF document (one
// page a picture, each with its outline entry) or into an EPS file.
//
// Text runs are drawn as their glyph strokes; their characters are also
// shown in a base-35 face (Helvetica, as fontconfig finds it) at an alpha just above what cairo
// drops as clear, placed on the run's baseline at its size, so that they
// can be searched and selected while the strokes are what is seen. Cairo
// has no invisible text mode, and a fully transparent or fully clipped run
// is left out of the file. Application structures are not marked in the
// PDF yet: cairo 1.16 fails on tags kept in a recording surface.
#pragma once

#include <string>

#include <cairo.h>

#include "vector/vector_surface.h"

namespace zant {

class CairoSurface final : public VectorSurface {
 public:
  // `pageScale`: page units (points) a drawing pixel. The picture is kept
  // in page units: a pattern kept in other units than the page's is
  // placed in the wrong space when the recording is played onto the page.
  CairoSurface(const Surface& screen, double pageScale);
  ~CairoSurface() override;
  CairoSurface(const CairoSurface&) = delete;
  CairoSurface& operator=(const CairoSurface&) = delete;

  // Plays the picture drawn since the surface was last cleared onto `cr`,
  // its background first.
  void playOnto(cairo_t* cr);

 protected:
  void startPicture(Rgb background) override;
  void drawArea(const Rings& rings, FillRule rule, const Paint& paint) override;
  void drawLines(const Polylines& lines, const StrokeStyle& stroke) override;
  void drawCircle(SurfacePoint centre, std::int32_t radiusX, std::int32_t radiusY, bool filled,
                  const StrokeStyle& stroke) override;
  void drawImage(const CellArray& cells, const RgbaImage& image) override;
  void keepText(const TextStrokes& text, const std::string& characters) override;
  void defineRegion(const std::vector<Polylines>& areas, const std::vector<FillRule>& rules) override;
  void openGroup(GroupKind kind, int opacity, bool inside, std::string_view id) override;
  void closeGroup(GroupKind kind) override;

 private:
  void release();
  bool begin();  // saves, clips to the clip in force; false when nothing draws
  void end();
  bool setPaint(const Paint& paint);
  void drawHatch(const Rings& rings, FillRule rule, const Paint& paint);

  double pageScale_;
  cairo_font_face_t* textFace_ = nullptr;  // Helvetica's installed face
  bool textFaceLooked_ = false;
  cairo_surface_t* recording_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<Polylines> regionAreas_;
  std::vector<FillRule> regionRules_;
  bool regionDefined_ = false;
  std::vector<int> layerOpacity_;
};

// A PDF document of pictures: a page each, the page the picture's size.
class PdfDocument {
 public:
  PdfDocument() = default;
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Opens `path` for writing; false when cairo cannot.
  bool open(const std::string& path);
  bool isOpen() const { return surface_ != nullptr; }
  // The picture on `picture` as the next page, `widthPoints` x
  // `heightPoints`, with an outline entry named `name` (the picture's
  // number when it has none).
  bool addPage(CairoSurface& picture, double widthPoints, double heightPoints, const std::string& name);
  // Writes the document out; false when anything failed.
  bool close();

 private:
  cairo_surface_t* surface_ = nullptr;
  int pages_ = 0;
  bool failed_ = false;
};

// The picture as an EPS file of `widthPoints` x `heightPoints`.
bool writeEps(CairoSurface& picture, const std::string& path, double widthPoints, double heightPoints);

}  // namespace zant
