// The vector outputs: the SVG writer's document stays well-formed whatever
// it is handed, paths are chained and thinned as the raster chains them,
// and zant-export writes SVG, PDF and EPS files of a metafile's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "driver/batch_export.h"
#include "driver/startup.h"
#include "support/temp_files.h"
#include "surface/recording_surface.h"
#include "vector/cairo_surface.h"
#include "vector/svg_surface.h"

namespace zant {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A modern smooth screen of 640 x 480 pictures pixels the writer stands in for.
struct SvgPicture {
  RecordingSurface screen{2560, 1920, modernScreenMetrics(2560, 1920, true)};
  SvgSurface svg{screen, 4};
  SvgPicture() { svg.clear(); }
};

TEST(SvgWriter, TextAndIdsAreEscapedAndInvalidCharactersReplaced) {
  struct Case {
    const char* name;
    std::string given;
    std::string written;
  };
  const Case cases[] = {
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"UTF-8 kept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"a sequence cut short", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a control character", std::string("x\x01y\0z", 5), "x\xEF\xBF\xBDy\xEF\xBF\xBDz"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgPicture picture;
    const SurfacePoint stroke[] = {pixelPoint(10, 10), pixelPoint(20, 10)};
    const std::int32_t counts[] = {2};
    TextStrokes text;
    text.strokes = Rings{stroke, counts};
    text.characters = c.given;
    text.across = pixelPoint(16, 0);
    text.up = pixelPoint(0, -16);
    picture.svg.beginObject(c.given, "grobject");
    picture.svg.drawText(text);
    picture.svg.endObject();
    const std::string document = picture.svg.document();
    EXPECT_NE(document.find(">" + c.written + "</text>"), std::string::npos) << document;
    EXPECT_NE(document.find("<g id=\"" + c.written + "\">"), std::string::npos) << document;
  }
}

TEST(SvgWriter, OutlineTextIsItsGlyphsAndItsCharactersInItsFamily) {
  struct Case {
    const char* name;
    bool ownEncoding;
    const char* kept;  // the text element's start
  };
  const Case cases[] = {
      {"a family the viewer can name", false, "<text xml:space=\"preserve\" font-family=\"'Nimbus Sans'\""},
      {"a font of its own encoding", true, "<text xml:space=\"preserve\" font-family=\"sans-serif\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgPicture picture;
    const SurfacePoint glyph[] = {pixelPoint(10, 10), pixelPoint(20, 10), pixelPoint(20, 20)};
    const std::int32_t counts[] = {3};
    const SurfacePoint positions[] = {pixelPoint(10, 20), pixelPoint(20, 20), pixelPoint(30, 20)};
    OutlineText text;
    text.glyphs = Rings{glyph, counts};
    text.paint = solidPaint(trueColour(0, 0, 255));
    text.characters = "a<b";
    text.positions = positions;
    text.origin = pixelPoint(10, 20);
    text.across = pixelPoint(10, 0);
    text.up = pixelPoint(0, -10);
    text.font.family = "Nimbus \"Sans\"";
    text.font.ownEncoding = c.ownEncoding;
    picture.svg.drawOutlineText(text);
    const std::string document = picture.svg.document();
    EXPECT_NE(document.find("fill=\"#0000ff\""), std::string::npos) << document;
    EXPECT_NE(document.find(c.kept), std::string::npos) << document;
    EXPECT_NE(document.find(">a&lt;b</text>"), std::string::npos) << document;
  }
}

TEST(SvgWriter, GroupsStayNestedWhateverTheCallsDo) {
  SvgPicture picture;
  const SurfacePoint line[] = {pixelPoint(0, 0), pixelPoint(100, 0)};
  picture.svg.endLayer();  // nothing open: passed over
  picture.svg.beginLayer(128);
  picture.svg.beginObject("a", "grobject");
  picture.svg.strokePath(line, StrokeStyle{}, PathLink::kAlone);
  picture.svg.endLayer();  // closes the object inside it too
  picture.svg.endObject();  // nothing open any more
  picture.svg.beginObject("b", "grobject");
  picture.svg.beginLimit(true);  // left open: closed with the document
  const std::string document = picture.svg.document();
  EXPECT_EQ(countOf(document, "<g"), countOf(document, "</g>")) << document;
  EXPECT_EQ(countOf(document, "<g opacity=\"0.502\">"), 1u) << document;
}

TEST(SvgWriter, ChainedPathsAreOnePathAndOthersStayApart) {
  const SurfacePoint a[] = {pixelPoint(0, 0), pixelPoint(100, 0)};
  const SurfacePoint b[] = {pixelPoint(100, 0), pixelPoint(100, 100)};
  const SurfacePoint c[] = {pixelPoint(100, 100), pixelPoint(0, 0)};
  StrokeStyle red;
  red.colour = trueColour(255, 0, 0);
  red.width = 8;
  StrokeStyle dashed = red;
  dashed.pattern = 0x00FF;
  struct Case {
    const char* name;
    StrokeStyle second;
    PathLink link;
    std::size_t paths;
    bool closed;
  };
  const Case cases[] = {
      {"chained and closed", red, PathLink::kChained, 1, true},
      {"alone", red, PathLink::kAlone, 3, false},
      {"a dashed piece is not joined", dashed, PathLink::kChained, 3, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    SvgPicture picture;
    picture.svg.strokePath(a, red, t.link);
    picture.svg.strokePath(b, t.second, t.link);
    picture.svg.strokePath(c, red, t.link);
    picture.svg.endPath();
    const std::string document = picture.svg.document();
    EXPECT_EQ(countOf(document, "stroke=\"#ff0000\""), t.paths) << document;
    EXPECT_EQ(document.find("Z\"/>") != std::string::npos, t.closed) << document;
  }
}

TEST(VectorPaths, DenseChainsAreThinnedAsTheRasterThinsThem) {
  struct Case {
    const char* name;
    std::vector<SurfacePoint> points;
    std::vector<SurfacePoint> thinned;
  };
  const Case cases[] = {
      {"points on a line", {{0, 0}, {16, 1}, {32, 0}, {48, 2}, {64, 0}}, {{0, 0}, {64, 0}}},
      {"a corner stays", {{0, 0}, {160, 0}, {160, 160}}, {{0, 0}, {160, 0}, {160, 160}}},
      {"repeated points go", {{0, 0}, {0, 0}, {160, 0}, {160, 0}}, {{0, 0}, {160, 0}}},
      {"a dot stays two points", {{5, 5}, {5, 5}}, {{5, 5}, {5, 5}}},
      {"a point off the line by more than a quarter pixel stays", {{0, 0}, {80, 5}, {160, 0}},
       {{0, 0}, {80, 5}, {160, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thinnedChain(c.points, kSubpixel / 4), c.thinned);
  }
}

// Structures with any id, layers and limits nested or not keep the cairo
// context out of its error state, so the page is written.
TEST(CairoSurfaceTest, GroupsOfAnyKindLeaveAPageThatIsWritten) {
  testing::TempDir dir;
  RecordingSurface screen{2560, 1920, modernScreenMetrics(2560, 1920, true)};
  CairoSurface picture(screen, 0.25);
  picture.clear();
  const SurfacePoint line[] = {pixelPoint(0, 0), pixelPoint(100, 100)};
  const SurfacePoint box[] = {pixelPoint(10, 10), pixelPoint(90, 10), pixelPoint(90, 90)};
  const std::int32_t counts[] = {3};
  picture.beginObject("it's \\ \x80 odd", "grobject");
  picture.beginLayer(100);
  picture.beginRegion();
  picture.fillArea(Rings{box, counts}, FillRule::kEvenOdd, solidPaint(trueColour(0, 0, 255)), nullptr);
  picture.endRegion();
  picture.beginLimit(false);
  picture.strokePath(line, StrokeStyle{}, PathLink::kAlone);
  picture.endObject();  // closes the limit and the layer inside it
  picture.beginObject("", "grobject");
  picture.endLimit();  // none open: passed over
  picture.beginLayer(10);  // left open
  PdfDocument pdf;
  ASSERT_TRUE(pdf.open(dir.file("a.pdf")));
  EXPECT_TRUE(pdf.addPage(picture, 640, 480, "a \xFF name"));
  EXPECT_TRUE(pdf.close());
}

TEST(VectorExportArguments, TheFormatFollowsTheNameAndNamesThePictures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    PictureFormat format;
    const char* pattern;
  };
  const Case cases[] = {
      {"PNG by default", {"a.cgm"}, PictureFormat::kPng, "%f-%p.png"},
      {"--format svg", {"--format", "svg", "a.cgm"}, PictureFormat::kSvg, "%f-%p.svg"},
      {"--format pdf: a file a metafile", {"--format=pdf", "a.cgm"}, PictureFormat::kPdf, "%f.pdf"},
      {"--format eps", {"--format", "eps", "a.cgm"}, PictureFormat::kEps, "%f-%p.eps"},
      {"-o's extension", {"-o", "x.PDF", "a.cgm"}, PictureFormat::kPdf, "%f.pdf"},
      {"--name's extension", {"--name", "%p.svg", "a.cgm"}, PictureFormat::kSvg, "%p.svg"},
      {"--format with a name of no known extension", {"--format", "svg", "--name", "%p.img", "a.cgm"},
       PictureFormat::kSvg, "%p.img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    std::string error;
    ASSERT_EQ(parseExportArguments(c.args, &options, &error), ExportCommand::kRun) << error;
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.namePattern, c.pattern);
  }
}

// A conversion of a two-picture metafile with text and a structure.
class VectorExport : public ::testing::Test {
 protected:
  std::string fixture() {
    using namespace cgmw;
    Metafile m;
    m.beginMetafile("vector").metafileVersion(1);
    for (const char* name : {"First view", "Second view"}) {
      m.beginPicture(name).colourSelectionMode(1).vdcExtent(0, 0, 32767, 32767).beginPictureBody();
      m.lineColour(Colour(cgmw::Rgb{255, 0, 0})).polyline({{1000, 1000}, {30000, 30000}});
      m.characterHeight(2000).text({2000, 20000}, std::string("Hello <") + name + ">");
      m.endPicture();
    }
    return dir.write("two.cgm", m.endMetafile().bytes());
  }
  int run(const std::vector<std::string>& args) {
    ExportOptions options;
    std::string error;
    EXPECT_EQ(parseExportArguments(args, &options, &error), ExportCommand::kRun) << error;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    HostEnvironment host;
    host.programPath = dir.file("bin/zant-export");
    const int status = runExport(options, host, out, err);
    std::fclose(out);
    std::fclose(err);
    return status;
  }
  std::string text(const std::string& name) {
    const std::vector<std::uint8_t> bytes = testing::readFileBytes(dir.file(name));
    return std::string(bytes.begin(), bytes.end());
  }
  testing::TempDir dir;
};

TEST_F(VectorExport, SvgAPictureAFileWithItsTextKept) {
  const std::string file = fixture();
  ASSERT_EQ(run({"--out", dir.file("out"), "--format", "svg", "--size", "320x240", file}), 0);
  const std::string first = text("out/two-001.svg");
  const std::string second = text("out/two-002.svg");
  EXPECT_NE(first.find("width=\"320\" height=\"240\" viewBox=\"0 0 1280 960\""), std::string::npos) << first;
  EXPECT_NE(first.find(">Hello &lt;First view&gt;</text>"), std::string::npos) << first;
  EXPECT_NE(second.find(">Hello &lt;Second view&gt;</text>"), std::string::npos) << second;
  EXPECT_NE(first.find("stroke=\"#ff0000\""), std::string::npos) << first;
}

TEST_F(VectorExport, PdfAFileAPageAPictureEpsAFileAPicture) {
  const std::string file = fixture();
  ASSERT_EQ(run({"--out", dir.file("out"), "--format", "pdf", file}), 0);
  const std::string pdf = text("out/two.pdf");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(countOf(pdf, "/Type /Page\n") + countOf(pdf, "/Type /Page "), 2u);
  EXPECT_NE(pdf.find("(First view)"), std::string::npos);
  EXPECT_NE(pdf.find("(Second view)"), std::string::npos);
  ASSERT_EQ(run({"--out", dir.file("eps"), "--name", "%p.eps", file}), 0);
  EXPECT_EQ(text("eps/001.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  EXPECT_EQ(text("eps/002.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
}

}  // namespace
}  // namespace zant
