// The SVG writer: a vector surface that keeps a picture as an SVG document
// of its own making (plain paths, patterns, embedded PNG images, clip
// paths, groups with opacity and application structures as groups with
// their ids, text kept in text elements). Coordinates are the drawing
// pixels of the screen it stands in for; the document's width and height
// are the picture's pixels, the view box the drawing pixels (a smooth
// screen's samples), so that the picture is the size the PNG would be.
#pragma once

#include <map>
#include <string>

#include "vector/vector_surface.h"

namespace zant {

class SvgSurface final : public VectorSurface {
 public:
  // `factor`: drawing pixels per picture pixel (a smooth screen's 4).
  SvgSurface(const Surface& screen, int factor) : VectorSurface(screen), factor_(factor < 1 ? 1 : factor) {}

  // The picture drawn since the surface was last cleared, as a document.
  std::string document();

 protected:
  void startPicture(Rgb background) override;
  void drawArea(const Rings& rings, FillRule rule, const Paint& paint) override;
  void drawLines(const Polylines& lines, const StrokeStyle& stroke) override;
  void drawCircle(SurfacePoint centre, std::int32_t radiusX, std::int32_t radiusY, bool filled,
                  const StrokeStyle& stroke) override;
  void drawImage(const CellArray& cells, const RgbaImage& image) override;
  void keepText(const TextStrokes& text, const std::string& characters) override;
  // A run in an outline font: its glyphs' outlines, and its characters in
  // a text element of the font's family (not filled), each where it stands,
  // so that the family is named and the text found and selected where it
  // is seen; a font of its own encoding (Symbol, Dingbats) keeps its
  // characters as a stroked run's are.
  void writeOutlineText(const OutlineText& text, const std::string& characters) override;
  void defineRegion(const std::vector<Polylines>& areas, const std::vector<FillRule>& rules) override;
  void openGroup(GroupKind kind, int opacity, bool inside, std::string_view id) override;
  void closeGroup(GroupKind kind) override;

 private:
  // The clip in force as an attribute (its clip path defined first).
  std::string clipAttribute();
  std::string paintReference(const Paint& paint);
  std::string imagePattern(const RgbaImage& image, const std::string& transform, double width, double height);
  std::string newId(char prefix);

  int factor_;
  std::string body_;
  int ids_ = 0;
  std::map<std::string, std::string> clipIds_;     // clip rectangle -> id
  std::map<std::string, std::string> paintIds_;    // a pattern's or gradient's form -> id
  std::string region_;      // the clip path of the region in force ("" none)
  std::string regionMask_;  // its mask (outside), made when first asked for
  std::vector<Polylines> regionAreas_;
  std::vector<FillRule> regionRules_;
};

}  // namespace zant
