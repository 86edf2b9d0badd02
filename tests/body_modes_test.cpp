// The colour selection mode and the width modes (scaled or absolute) changed in a
// picture body: the elements after the change are read in the new mode, the
// attributes the mode governs come back as last given in it, and a redraw
// reads the body again from the modes it began with.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "raster/raster_device.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Real;
using cgmw::Rgb;
using testing::ViewerRun;

constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kBlue{0, 0, 63};
constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kGreen{0, 63, 0};

std::unique_ptr<ViewerRun> runOn(const std::vector<std::uint8_t>& bytes, const std::string& keys = "",
                                 const std::vector<std::string>& options = {}) {
  auto r = std::make_unique<ViewerRun>(keys);
  r->dir().write("t.cgm", bytes);
  std::vector<std::string> args = options;
  args.push_back("t.cgm");
  EXPECT_EQ(r->run(args), 0);
  return r;
}

// One picture on the default extent (32767 across: the nominal line width
// is 32 VDC, the nominal marker size 327): LINE WIDTH 4.0 scaled is 128
// VDC, two pixels, a thick line; 10 VDC is a thin one.
std::vector<std::uint8_t> defaultExtentPicture(const std::function<void(Metafile&)>& body) {
  Metafile m;
  m.beginMetafile("T").beginPicture("P").beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  return m.bytes();
}

TEST(BodyModes, ASizeComesBackAsLastGivenInItsMode) {
  struct Case {
    const char* label;
    std::function<void(Metafile&)> body;
    int lineThickness;
    int edgeThickness;
    int markerSize;
  };
  // Each mode given a size of its own, scaled first; then the mode that
  // ends the body decides.
  const auto both = [](Metafile& m) {
    m.lineWidthSpecificationMode(1).markerSizeSpecificationMode(1).edgeWidthSpecificationMode(1);
    m.lineWidth(Real(4)).markerSize(Real(2)).edgeWidth(Real(4));
    m.lineWidthSpecificationMode(0).markerSizeSpecificationMode(0).edgeWidthSpecificationMode(0);
    m.lineWidthVdc(10).markerSizeVdc(50).edgeWidthVdc(10);
  };
  const Case cases[] = {
      {"back to scaled: the scaled sizes",
       [&](Metafile& m) {
         both(m);
         m.lineWidthSpecificationMode(1).markerSizeSpecificationMode(1).edgeWidthSpecificationMode(1);
       },
       3, 3, 654},
      {"scaled and absolute again: the absolute sizes",
       [&](Metafile& m) {
         both(m);
         m.lineWidthSpecificationMode(1).markerSizeSpecificationMode(1).edgeWidthSpecificationMode(1);
         m.lineWidthSpecificationMode(0).markerSizeSpecificationMode(0).edgeWidthSpecificationMode(0);
       },
       1, 1, 50},
      {"a mode given nothing: the default sizes",
       [](Metafile& m) {
         m.lineWidthSpecificationMode(0).markerSizeSpecificationMode(0).edgeWidthSpecificationMode(0);
         m.lineWidthVdc(200).markerSizeVdc(50).edgeWidthVdc(200);
         m.lineWidthSpecificationMode(1).markerSizeSpecificationMode(1).edgeWidthSpecificationMode(1);
       },
       1, 1, 327},
      {"one mode changed, the others kept",
       [&](Metafile& m) {
         both(m);
         m.markerSizeSpecificationMode(1);
       },
       1, 1, 654},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = runOn(defaultExtentPicture(c.body));
    const PictureState& p = r->viewer().interpreter.picture;
    EXPECT_EQ(p.line.thickness, c.lineThickness);
    EXPECT_EQ(p.edge.line.thickness, c.edgeThickness);
    EXPECT_EQ(p.marker.size, c.markerSize);
  }
}

// VDC are screen pixels, y up: VDC (x, y) is pixel (x, 479 - y).
std::vector<std::uint8_t> oneToOnePicture(const std::function<void(Metafile&)>& body,
                                          const std::function<void(Metafile&)>& descriptor = {}) {
  Metafile m;
  m.beginMetafile("T");
  m.beginPicture("P").vdcExtent(0, 0, 639, 479);
  if (descriptor) descriptor(m);
  m.beginPictureBody();
  body(m);
  m.endPicture().endMetafile();
  return m.bytes();
}

Rgb6 shownAt(ViewerRun& r, int x, int vdcY) { return r.device().shownPixel(x, 479 - vdcY); }

// Exports t.cgm with the options and reads the first picture back.
testing::Picture exportWith(const std::vector<std::uint8_t>& bytes, std::vector<std::string> args) {
  testing::TempDir dir;
  const std::string input = dir.write("t.cgm", bytes);
  ExportOptions options;
  std::string error;
  args.insert(args.begin(), {"--out", dir.file("out")});
  args.push_back(input);
  EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
  HostEnvironment host;
  host.programPath = dir.file("bin/zant-export");  // no configuration file
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(runExport(options, host, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  return testing::readPicture(dir.file("out/t-001.png"));
}

std::uint32_t rgbAt(const testing::Picture& p, int x, int y) {
  const std::uint8_t* c = p.at(x, y);
  return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
}

TEST(BodyModes, ColoursComeBackAsLastGivenInTheirMode) {
  // Blue by index, red given directly; each mode change brings back the
  // colour of its mode, for lines and fills alike.
  auto r = runOn(oneToOnePicture([](Metafile& m) {
    m.colourTable(2, {Rgb{0, 0, 255}});
    m.lineColour(2).fillColour(2).interiorStyle(cgmw::interior::kSolid);
    m.colourSelectionMode(1);
    m.lineColour(Rgb{255, 0, 0}).fillColour(Rgb{255, 0, 0});
    m.colourSelectionMode(0);
    m.polyline({{100, 100}, {300, 100}});
    m.rectangle({100, 200}, {150, 250});
    m.colourSelectionMode(1);
    m.polyline({{100, 150}, {300, 150}});
    m.rectangle({200, 200}, {250, 250});
  }));
  EXPECT_EQ(shownAt(*r, 200, 100), kBlue);
  EXPECT_EQ(shownAt(*r, 125, 225), kBlue);
  EXPECT_EQ(shownAt(*r, 200, 150), kRed);
  EXPECT_EQ(shownAt(*r, 225, 225), kRed);
}

TEST(BodyModes, APictureBegunInDirectColourTurnsToIndexedColour) {
  // Indexed colour met only in the body: index 1 contrasts with the
  // background (black on both screens), and the colour table has the size
  // the maximum colour index gives it, on both screens.
  const auto bytes = [] {
    Metafile m;
    m.beginMetafile("T").maximumColourIndex(255);
    m.beginPicture("P").vdcExtent(0, 0, 639, 479).colourSelectionMode(1);
    m.backgroundColour(Rgb{0, 0, 0}).beginPictureBody();
    m.lineColour(Rgb{255, 0, 0});
    m.polyline({{100, 50}, {300, 50}});
    m.colourSelectionMode(0);
    m.polyline({{100, 100}, {300, 100}});
    m.colourTable(200, {Rgb{0, 255, 0}});
    m.lineColour(200);
    m.polyline({{100, 150}, {300, 150}});
    m.endPicture().endMetafile();
    return m.bytes();
  }();
  auto r = runOn(bytes);
  EXPECT_EQ(shownAt(*r, 200, 50), kRed);
  EXPECT_EQ(shownAt(*r, 200, 100), kWhite);
  EXPECT_EQ(shownAt(*r, 200, 150), kGreen);
  const testing::Picture modern = exportWith(bytes, {"--size", "640x480", "--colour", "true"});
  ASSERT_TRUE(modern.ok);
  EXPECT_EQ(rgbAt(modern, 200, 479 - 50), 0xFF0000u);
  EXPECT_EQ(rgbAt(modern, 200, 479 - 100), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(modern, 200, 479 - 150), 0x00FF00u);
}

TEST(BodyModes, ARedrawReadsTheBodyFromTheModesItBeganWith) {
  // Zoomed in over the middle: the picture drawn again must read the
  // colours and widths before the mode changes as the first pass did, in a
  // binary file and in its clear-text twin.
  const auto binary = oneToOnePicture(
      [](Metafile& m) {
        m.colourTable(2, {Rgb{0, 0, 255}});
        m.lineColour(2).lineWidth(Real(4));
        m.polyline({{160, 200}, {479, 200}});
        m.colourSelectionMode(1).lineWidthSpecificationMode(0);
        m.lineColour(Rgb{255, 0, 0}).lineWidthVdc(1);
        m.polyline({{160, 280}, {479, 280}});
      },
      [](Metafile& m) { m.lineWidthSpecificationMode(1); });
  const std::string text =
      "BEGMF 'T'; BEGPIC 'P'; VDCEXT (0,0) (639,479); LINEWIDTHMODE scaled; BEGPICBODY; "
      "COLRTABLE 2 0 0 255; LINECOLR 2; LINEWIDTH 4.0; LINE (160,200) (479,200); "
      "COLRMODE direct; LINEWIDTHMODE abs; LINECOLR 255 0 0; LINEWIDTH 1; LINE (160,280) (479,280); "
      "ENDPIC; ENDMF;";
  for (const bool clearText : {false, true}) {
    SCOPED_TRACE(clearText ? "clear text" : "binary");
    auto r = std::make_unique<ViewerRun>("KP+ Space");
    if (clearText) {
      r->dir().writeText("t.cgm", text);
    } else {
      r->dir().write("t.cgm", binary);
    }
    ASSERT_EQ(r->run({"t.cgm"}), 0);
    // Zoomed into the middle half (VDC 160..479 x 120..359): the rows of
    // column 322 (VDC x 320) that show each line. The first line is 4.0
    // times a nominal width of 0: one pixel; read as an absolute width it
    // would be 4 VDC, a thick line.
    const auto rowsOf = [&](Rgb6 colour) {
      std::vector<int> rows;
      for (int y = 0; y < 480; ++y) {
        if (r->device().shownPixel(322, y) == colour) rows.push_back(y);
      }
      return rows;
    };
    EXPECT_EQ(rowsOf(kBlue), std::vector<int>{318});
    EXPECT_EQ(rowsOf(kRed), (std::vector<int>{156, 157, 158}));
  }
}

}  // namespace
}  // namespace zant
