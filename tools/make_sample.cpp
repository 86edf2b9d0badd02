// make-sample: writes the sample metafile bundled with the viewer.
//
//   make-sample samples/sample.cgm
//
// Eight pictures, one subject each, laid out for a 640 x 480 screen with 16
// colours and stroked fonts: lines, markers, polygons and fills, circles and
// arcs, direct colour, and three pages of text. Every page has its title at
// the top. VDC runs from 0 to 32000 across and 0 to 24000 up (4:3, y up), in
// the default precisions; colours use 8 bits. All geometry is integer, so the
// file comes out the same byte for byte on every machine.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cgm_writer.h"

namespace {

using namespace zant::cgmw;

constexpr int kWidth = 32000;
constexpr int kHeight = 24000;
constexpr int kPageCount = 8;
constexpr int kLeft = 1500;       // left margin of the text columns
constexpr int kRightHalf = 17000;  // left edge of the right-hand column

constexpr std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// sin(3k degrees) x 10000, k = 0..30.
constexpr std::array<int, 31> kSineTable = {0,    523,  1045, 1564, 2079, 2588, 3090, 3584, 4067, 4540, 5000,
                                            5446, 5878, 6293, 6691, 7071, 7431, 7771, 8090, 8387, 8660, 8910,
                                            9135, 9336, 9511, 9659, 9781, 9877, 9945, 9986, 10000};

// Sine and cosine x 10000 of an angle in degrees that is a multiple of 3.
int sine(int degrees) {
  int d = ((degrees % 360) + 360) % 360;
  int sign = 1;
  if (d >= 180) {
    d -= 180;
    sign = -1;
  }
  if (d > 90) d = 180 - d;
  return sign * kSineTable[static_cast<std::size_t>(d / 3)];
}
int cosine(int degrees) { return sine(degrees + 90); }

// The point at distance r and the given angle from c.
Point polar(Point c, int r, int degrees) {
  return {c.x + r * cosine(degrees) / 10000, c.y + r * sine(degrees) / 10000};
}

// The colour table every indexed page loads; index 0 is the background.
enum Ink : int {
  kBlack,
  kWhite,
  kRed,
  kGreen,
  kBlue,
  kYellow,
  kCyan,
  kMagenta,
  kOrange,
  kLightGrey,
  kDarkGrey,
  kSkyBlue,
  kBrown,
  kPink,
  kDarkGreen,
  kViolet,
};

const std::vector<Rgb> kInks = {
    {0, 0, 0},       {255, 255, 255}, {230, 40, 40},  {40, 200, 60},  {50, 80, 255},   {250, 230, 50},
    {40, 220, 230},  {220, 60, 220},  {255, 140, 0},  {170, 170, 170}, {85, 85, 85},   {120, 180, 255},
    {140, 80, 30},   {255, 150, 180}, {20, 110, 40},  {140, 70, 220},
};

constexpr std::int16_t kTitleHeight = 800;
constexpr std::int16_t kHeadingHeight = 450;
constexpr std::int16_t kLabelHeight = 380;

// One picture: writes the frame every page shares (picture descriptor, colour table,
// title, footer) and ends the picture when it goes out of scope.
class Page {
 public:
  Page(Metafile& m, int number, std::string_view name, std::string_view title, bool direct = false,
       Rgb background = {0, 0, 0})
      : m_(m), direct_(direct) {
    m.beginPicture(name);
    m.colourSelectionMode(direct ? 1 : 0);
    if (direct) m.backgroundColour(background);
    m.vdcExtent(0, 0, s16(kWidth), s16(kHeight));
    m.beginPictureBody();
    if (!direct) m.colourTable(0, kInks);

    m.textColour(ink(kWhite));
    m.characterHeight(kTitleHeight);
    m.textAlignment(align::kCentre, align::kBase);
    m.text({kWidth / 2, 22500}, title);
    m.lineColour(ink(kLightGrey));
    m.polyline({{800, 22000}, {31200, 22000}});

    m.characterHeight(300);
    m.textAlignment(align::kRight, align::kBase);
    m.textColour(ink(kDarkGrey));
    const std::string footer = "ZANT sample, page " + std::to_string(number) + " of " + std::to_string(kPageCount);
    m.text({31200, 400}, footer);
    m.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
    m.lineColour(ink(kWhite));
  }
  ~Page() { m_.endPicture(); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Colour ink(Ink i) const {
    if (direct_) return kInks[static_cast<std::size_t>(i)];
    return static_cast<int>(i);
  }

  // A section heading, left-aligned on its baseline.
  void heading(int x, int y, std::string_view text) {
    m_.textColour(ink(kSkyBlue));
    m_.characterHeight(kHeadingHeight);
    m_.text({x, y}, text);
  }

  // A small caption centred under a shape.
  void caption(int x, int y, std::string_view text) {
    m_.textColour(ink(kLightGrey));
    m_.characterHeight(kLabelHeight);
    m_.textAlignment(align::kCentre, align::kBase);
    m_.text({x, y}, text);
    m_.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
  }

  // A left-aligned label, vertically centred on y.
  void label(int x, int y, std::string_view text) {
    m_.textColour(ink(kLightGrey));
    m_.characterHeight(kHeadingHeight);
    m_.textAlignment(align::kLeft, align::kHalf);
    m_.text({x, y}, text);
    m_.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
  }

 private:
  Metafile& m_;
  bool direct_;
};

void writeDescriptor(Metafile& m) {
  m.beginMetafile("ZANT SAMPLE");
  m.metafileVersion(1);
  m.metafileDescription("ZANT sample metafile: lines, markers, polygons, curves, direct colour and text");
  m.colourPrecision(8);
  m.colourIndexPrecision(8);
  m.maximumColourIndex(63);
  m.colourValueExtent({0, 0, 0}, {255, 255, 255});
  m.fontList({"HERSHEY:SIMPLEX", "HERSHEY:TRIPLEX", "HERSHEY:SCRIPT"});
  m.characterSetList({{charset_type::k94Set, "B"}, {charset_type::k96Set, "A"}});
  m.characterCodingAnnouncer(1);  // basic 8-bit
}

// 1: line types, widths, the two line primitives, the colour table.
void writeLinesPage(Metafile& m) {
  Page page(m, 1, "Lines", "Lines: types, widths and colours");

  page.heading(kLeft, 20600, "LINE TYPE");
  struct TypeRow {
    std::int16_t type;
    const char* name;
    Ink colour;
  };
  const TypeRow types[] = {{1, "1 solid", kRed},    {2, "2 dash", kGreen},       {3, "3 dot", kSkyBlue},
                           {4, "4 dash-dot", kYellow}, {5, "5 dash-dot-dot", kCyan}, {-1, "-1 private", kPink}};
  int y = 19500;
  for (const TypeRow& row : types) {
    page.label(kLeft, y, row.name);
    m.lineType(row.type);
    m.lineColour(page.ink(row.colour));
    m.polyline({{7500, y}, {15000, y}});
    y -= 1400;
  }

  page.heading(kRightHalf, 20600, "LINE WIDTH (scaled)");
  struct WidthRow {
    std::int16_t type;
    std::int16_t width;
    const char* name;
  };
  const WidthRow widths[] = {{1, 1, "width 1"}, {1, 2, "width 2"}, {1, 3, "width 3"},
                             {1, 5, "width 5"}, {1, 8, "width 8"}, {2, 5, "dash, width 5"}};
  y = 19500;
  m.lineColour(page.ink(kOrange));
  for (const WidthRow& row : widths) {
    page.label(kRightHalf, y, row.name);
    m.lineType(row.type);
    m.lineWidth(Real(row.width));
    m.polyline({{23500, y}, {31000, y}});
    y -= 1400;
  }
  m.lineType(1);
  m.lineWidth(Real(1));

  page.heading(kLeft, 10200, "POLYLINE");
  std::vector<Point> wave;
  std::vector<Point> shifted;
  for (int k = 0; k <= 45; ++k) {
    wave.push_back({kLeft + 300 * k, 6800 + 2000 * sine(12 * k) / 10000});
    shifted.push_back({kLeft + 300 * k, 6800 + 2000 * sine(12 * k + 90) / 10000});
  }
  m.lineColour(page.ink(kCyan));
  m.lineWidth(Real(3));
  m.polyline(wave);
  m.lineColour(page.ink(kMagenta));
  m.lineWidth(Real(1));
  m.lineType(4);
  m.polyline(shifted);
  m.lineType(1);

  page.heading(kRightHalf, 10200, "DISJOINT POLYLINE");
  const Point centre{24250, 5600};
  std::vector<Point> rays;
  for (int a = 0; a < 360; a += 15) {
    rays.push_back(polar(centre, 900, a));
    rays.push_back(polar(centre, 3600, a));
  }
  m.lineColour(page.ink(kOrange));
  m.disjointPolyline(rays);

  page.heading(kLeft, 3300, "COLOUR TABLE, indices 1 to 15");
  m.lineWidth(Real(8));
  for (int i = 1; i <= 15; ++i) {
    m.lineColour(i);
    m.polyline({{kLeft + 300 + (i - 1) * 900, 1200}, {kLeft + 300 + (i - 1) * 900, 2600}});
  }
}

// 2: marker types and sizes.
void writeMarkersPage(Metafile& m) {
  Page page(m, 2, "Markers", "Markers: types and sizes");

  const char* names[] = {"1 dot", "2 plus", "3 asterisk", "4 circle", "5 cross"};
  const Ink colours[] = {kRed, kGreen, kYellow, kCyan, kPink};
  const int rowY[] = {19300, 17600, 15400, 12600};
  const std::int16_t sizes[] = {1, 2, 3, 5};
  const char* sizeNames[] = {"size 1", "size 2", "size 3", "size 5"};

  for (int t = 0; t < 5; ++t) page.caption(9000 + t * 5000, 20600, names[t]);
  for (int r = 0; r < 4; ++r) {
    page.label(kLeft, rowY[r], sizeNames[r]);
    m.markerSize(Real(sizes[r]));
    for (int t = 0; t < 5; ++t) {
      m.markerType(s16(t + 1));
      m.markerColour(page.ink(colours[t]));
      m.polymarker({{9000 + t * 5000, rowY[r]}});
    }
  }

  page.heading(kLeft, 10300, "PRIVATE TYPES -1 TO -9");
  m.markerSize(Real(3));
  m.markerColour(page.ink(kOrange));
  for (int k = 0; k < 9; ++k) {
    const int x = 4000 + k * 3000;
    m.markerType(s16(-1 - k));
    m.polymarker({{x, 8600}});
    page.caption(x, 7000, std::to_string(-1 - k));
  }

  page.heading(kLeft, 5600, "ONE POLYMARKER OF 31 POINTS");
  std::vector<Point> dots;
  for (int k = 0; k <= 30; ++k) dots.push_back({2000 + 930 * k, 2800 + 1100 * sine(18 * k) / 10000});
  m.markerType(4);
  m.markerSize(Real(1));
  m.markerColour(page.ink(kSkyBlue));
  m.polymarker(dots);
}

// 3: polygons, rectangles, polygon sets, interior styles and edges.
void writePolygonsPage(Metafile& m) {
  Page page(m, 3, "Polygons", "Polygons: fills and edges");

  page.heading(kLeft, 20600, "INTERIOR STYLE");
  struct StyleBox {
    std::int16_t style;
    std::int16_t hatch;
    Ink colour;
    const char* name;
  };
  const StyleBox boxes[] = {
      {interior::kHollow, 1, kYellow, "hollow"}, {interior::kSolid, 1, kGreen, "solid"},
      {interior::kPattern, 1, kViolet, "pattern"}, {interior::kEmpty, 1, kWhite, "empty"},
      {interior::kHatch, 1, kCyan, "hatch 1"},   {interior::kHatch, 2, kCyan, "hatch 2"},
      {interior::kHatch, 3, kCyan, "hatch 3"},   {interior::kHatch, 4, kCyan, "hatch 4"},
      {interior::kHatch, 5, kCyan, "hatch 5"},   {interior::kHatch, 6, kCyan, "hatch 6"},
  };
  int x = kLeft;
  for (const StyleBox& box : boxes) {
    m.interiorStyle(box.style);
    m.hatchIndex(box.hatch);
    m.fillColour(page.ink(box.colour));
    if (box.style == interior::kPattern) m.patternIndex(1);
    if (box.style == interior::kEmpty) {  // nothing inside: show where it is with a dotted edge
      m.edgeVisibility(1);
      m.edgeType(3);
      m.edgeColour(page.ink(kLightGrey));
    }
    m.rectangle({x, 16800}, {x + 2400, 19800});
    m.edgeVisibility(0);
    m.edgeType(1);
    page.caption(x + 1200, 16000, box.name);
    x += 2950;
  }

  page.heading(kLeft, 14700, "POLYGON AND POLYGON SET");
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kWhite));

  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kRed));
  m.polygon({{kLeft, 9800}, {5500, 9800}, {3500, 13800}});
  page.caption(3500, 9000, "triangle");

  const Point starCentre{9500, 11800};
  std::vector<Point> star;
  for (int k = 0; k < 5; ++k) star.push_back(polar(starCentre, 2100, 90 + 144 * k));
  m.fillColour(page.ink(kYellow));
  m.edgeColour(page.ink(kOrange));
  m.polygon(star);
  page.caption(9500, 9000, "even-odd star");

  m.fillColour(page.ink(kGreen));
  m.edgeColour(page.ink(kWhite));
  m.polygonSet({{13000, 9800, edge_flag::kVisible},
                {17000, 9800, edge_flag::kVisible},
                {17000, 13800, edge_flag::kVisible},
                {13000, 13800, edge_flag::kCloseVisible},
                {14000, 10800, edge_flag::kVisible},
                {16000, 10800, edge_flag::kVisible},
                {16000, 12800, edge_flag::kVisible},
                {14000, 12800, edge_flag::kCloseVisible}});
  page.caption(15000, 9000, "with a hole");

  // A house: the edge between walls and roof is invisible, so it reads as one outline.
  m.fillColour(page.ink(kSkyBlue));
  m.edgeColour(page.ink(kYellow));
  m.edgeWidth(Real(3));
  m.polygonSet({{19000, 9800, edge_flag::kVisible},
                {22000, 9800, edge_flag::kVisible},
                {22000, 12000, edge_flag::kInvisible},
                {19000, 12000, edge_flag::kCloseVisible},
                {18500, 12000, edge_flag::kVisible},
                {20500, 13900, edge_flag::kVisible},
                {22500, 12000, edge_flag::kCloseInvisible}});
  page.caption(20500, 9000, "hidden edges");

  m.interiorStyle(interior::kHatch);
  m.hatchIndex(4);
  m.fillColour(page.ink(kPink));
  m.edgeColour(page.ink(kWhite));
  m.edgeWidth(Real(6));
  m.rectangle({24500, 9800}, {30500, 13800});
  page.caption(27500, 9000, "thick edge");
  m.edgeWidth(Real(1));

  page.heading(kLeft, 7700, "EDGE TYPE");
  const std::int16_t edgeTypes[] = {1, 2, 3, 4, 5, -1};
  const Ink edgeColours[] = {kRed, kGreen, kSkyBlue, kYellow, kCyan, kPink};
  m.interiorStyle(interior::kEmpty);
  x = kLeft;
  for (int k = 0; k < 6; ++k) {
    m.edgeType(edgeTypes[k]);
    m.edgeColour(page.ink(edgeColours[k]));
    m.rectangle({x, 3000}, {x + 2300, 6600});
    page.caption(x + 1150, 2200, std::to_string(edgeTypes[k]));
    x += 2700;
  }

  page.heading(19500, 7700, "TRANSPARENCY");
  m.interiorStyle(interior::kHatch);
  m.hatchIndex(1);
  m.fillColour(page.ink(kYellow));
  m.edgeType(2);
  m.edgeColour(page.ink(kWhite));
  m.auxiliaryColour(page.ink(kDarkGrey));
  m.rectangle({19500, 3000}, {24000, 6600});
  page.caption(21750, 2200, "on");
  m.transparency(0);
  m.rectangle({25000, 3000}, {30500, 6600});
  page.caption(27750, 2200, "off: gaps in grey");
  m.transparency(1);
}

// 4: circles, ellipses, arcs and their closures, and a clip rectangle.
void writeCurvesPage(Metafile& m) {
  Page page(m, 4, "Curves", "Circles, arcs and ellipses");

  page.heading(kLeft, 20600, "CIRCLE AND ELLIPSE");
  const int rowA = 17700;
  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kRed));
  m.circle({3500, rowA}, 1900);
  page.caption(3500, 15100, "solid");

  m.interiorStyle(interior::kHollow);
  m.fillColour(page.ink(kYellow));
  m.circle({8900, rowA}, 1900);
  page.caption(8900, 15100, "hollow");

  m.interiorStyle(interior::kHatch);
  m.hatchIndex(5);
  m.fillColour(page.ink(kGreen));
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kWhite));
  m.circle({14300, rowA}, 1900);
  page.caption(14300, 15100, "hatch, edge");
  m.edgeVisibility(0);

  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kSkyBlue));
  m.ellipse({20200, rowA}, {20200 + 3000, rowA}, {20200, rowA + 1700});
  page.caption(20200, 15100, "ellipse");

  const Point tilted{27400, rowA};
  m.interiorStyle(interior::kHatch);
  m.hatchIndex(3);
  m.fillColour(page.ink(kPink));
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kPink));
  m.ellipse(tilted, polar(tilted, 3300, 30), polar(tilted, 1500, 120));
  page.caption(27400, 15100, "tilted");
  m.edgeVisibility(0);

  page.heading(kLeft, 13700, "CIRCULAR ARC");
  const int rowB = 10900;
  m.lineColour(page.ink(kYellow));
  m.lineWidth(Real(3));
  m.circularArc3Point({1600, rowB - 1500}, {3500, rowB + 1700}, {5400, rowB - 1500});
  page.caption(3500, 8300, "3 point");
  m.lineWidth(Real(1));

  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kGreen));
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kWhite));
  m.circularArc3PointClose({6800, rowB - 1500}, {8700, rowB + 1700}, {10600, rowB - 1500}, close_type::kChord);
  page.caption(8700, 8300, "3 point, chord");

  m.fillColour(page.ink(kOrange));
  m.circularArc3PointClose({12000, rowB - 1500}, {13900, rowB + 1700}, {15800, rowB - 1500}, close_type::kPie);
  page.caption(13900, 8300, "3 point, pie");
  m.edgeVisibility(0);

  m.lineColour(page.ink(kCyan));
  m.lineWidth(Real(3));
  m.circularArcCentre({19100, rowB}, polar({0, 0}, 1000, 30), polar({0, 0}, 1000, 300), 1900);
  page.caption(19100, 8300, "centre");
  m.lineWidth(Real(1));

  m.fillColour(page.ink(kYellow));
  m.circularArcCentreClose({24300, rowB}, polar({0, 0}, 1000, 30), polar({0, 0}, 1000, 330), 1900,
                           close_type::kPie);
  page.caption(24300, 8300, "centre, pie");

  m.interiorStyle(interior::kHatch);
  m.hatchIndex(2);
  m.fillColour(page.ink(kViolet));
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kWhite));
  m.circularArcCentreClose({29300, rowB}, polar({0, 0}, 1000, 60), polar({0, 0}, 1000, 300), 1900,
                           close_type::kChord);
  page.caption(29300, 8300, "centre, chord");
  m.edgeVisibility(0);

  page.heading(kLeft, 6900, "ELLIPTICAL ARC");
  const int rowC = 4200;
  m.lineColour(page.ink(kMagenta));
  m.lineWidth(Real(3));
  m.ellipticalArc({3500, rowC}, {3500 + 2300, rowC}, {3500, rowC + 1500}, {1000, 0}, {0, -1000});
  page.caption(3500, 1700, "open");
  m.lineWidth(Real(1));

  const Point pieCentre{9300, rowC};
  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kOrange));
  m.ellipticalArcClose(pieCentre, polar(pieCentre, 2300, 15), polar(pieCentre, 1400, 105), {0, 1000}, {1000, 0},
                       close_type::kPie);
  page.caption(9300, 1700, "pie");

  m.interiorStyle(interior::kHatch);
  m.hatchIndex(6);
  m.fillColour(page.ink(kSkyBlue));
  m.edgeVisibility(1);
  m.edgeColour(page.ink(kSkyBlue));
  m.ellipticalArcClose({15000, rowC}, {15000 + 2300, rowC}, {15000, rowC + 1500}, {707, 707}, {-707, -707},
                       close_type::kChord);
  page.caption(15000, 1700, "chord");
  m.edgeVisibility(0);

  page.heading(20000, 6900, "CLIP RECTANGLE");
  m.clipRectangle({20500, 2400}, {30500, 6000});
  m.clipIndicator(1);
  m.interiorStyle(interior::kSolid);
  m.fillColour(page.ink(kRed));
  m.circle({25500, 4200}, 3000);
  m.lineColour(page.ink(kYellow));
  m.lineWidth(Real(3));
  m.polyline({{19000, 1000}, {32000, 7500}});
  m.lineWidth(Real(1));
  m.clipIndicator(0);
  m.interiorStyle(interior::kEmpty);
  m.edgeVisibility(1);
  m.edgeType(3);
  m.edgeColour(page.ink(kLightGrey));
  m.rectangle({20500, 2400}, {30500, 6000});
  page.caption(25500, 1700, "clipped circle and line");
}

// 5: direct colour on a background colour, more colours than the screen has.
void writeColourPage(Metafile& m) {
  Page page(m, 5, "Direct colour", "Direct colour", true, Rgb{0, 0, 64});

  page.label(kLeft, 20800, "COLOUR SELECTION MODE 1 on a BACKGROUND COLOUR. The screen has 16");
  page.label(kLeft, 20100, "colours: later colours share the nearest one already in use.");

  m.interiorStyle(interior::kSolid);
  for (int k = 0; k < 24; ++k) {
    const int step = (k % 4) * 255 / 4;  // 0, 63, 127, 191
    const auto up = static_cast<std::uint16_t>(step);
    const auto down = static_cast<std::uint16_t>(255 - step);
    Rgb hue;
    switch (k / 4) {
      case 0: hue = {255, up, 0}; break;
      case 1: hue = {down, 255, 0}; break;
      case 2: hue = {0, 255, up}; break;
      case 3: hue = {0, down, 255}; break;
      case 4: hue = {up, 0, 255}; break;
      default: hue = {255, 0, down}; break;
    }
    m.fillColour(hue);
    m.rectangle({1000 + k * 1250, 14500}, {1000 + (k + 1) * 1250, 18500});
  }
  page.caption(kWidth / 2, 13600, "24 hues");

  for (int k = 0; k < 16; ++k) {
    const auto grey = static_cast<std::uint16_t>(17 * k);
    m.fillColour(Rgb{grey, grey, grey});
    m.rectangle({1000 + k * 1875, 8800}, {1000 + (k + 1) * 1875, 12300});
  }
  page.caption(kWidth / 2, 7900, "16 greys");

  m.edgeVisibility(1);
  m.edgeColour(Rgb{255, 255, 255});
  for (int k = 0; k < 12; ++k) {
    const auto blue = static_cast<std::uint16_t>(k * 255 / 11);
    m.fillColour(Rgb{static_cast<std::uint16_t>(255 - blue), 0, blue});
    m.circle({2300 + k * 2500, 4600}, 1100);
  }
  page.caption(kWidth / 2, 2400, "12 mixtures of red and blue");
}

// 6: character height, expansion, spacing, font index, text colour.
void writeTextAttributesPage(Metafile& m) {
  Page page(m, 6, "Text attributes", "Text attributes");

  page.heading(kLeft, 20600, "CHARACTER HEIGHT");
  m.textColour(page.ink(kWhite));
  const std::int16_t heights[] = {300, 500, 800, 1200};
  const int heightY[] = {19600, 18600, 17100, 15100};
  for (int k = 0; k < 4; ++k) {
    m.characterHeight(heights[k]);
    m.text({kLeft, heightY[k]}, "Height " + std::to_string(heights[k]));
  }

  page.heading(kRightHalf, 20600, "CHARACTER EXPANSION FACTOR");
  m.textColour(page.ink(kYellow));
  m.characterHeight(600);
  const char* expansionNames[] = {"Expand 0.5", "Expand 1.0", "Expand 1.5", "Expand 2.0"};
  for (int k = 0; k < 4; ++k) {
    m.characterExpansionFactor(Real::fromFixed((k + 1) * 0x8000));
    m.text({kRightHalf, 19500 - k * 1200}, expansionNames[k]);
  }
  m.characterExpansionFactor(Real(1));

  page.heading(kLeft, 13300, "CHARACTER SPACING");
  m.textColour(page.ink(kCyan));
  m.characterHeight(600);
  struct SpacingRow {
    double spacing;
    const char* text;
  };
  const SpacingRow spacings[] = {
      {0.0, "Spacing 0.0"}, {0.3, "Spacing 0.3"}, {0.8, "Spacing 0.8"}, {-0.2, "Spacing -0.2"}};
  for (int k = 0; k < 4; ++k) {
    m.characterSpacing(Real::fromDouble(spacings[k].spacing));
    m.text({kLeft, 12100 - k * 1200}, spacings[k].text);
  }
  m.characterSpacing(Real());

  page.heading(kRightHalf, 13300, "TEXT FONT INDEX");
  m.textColour(page.ink(kPink));
  for (int k = 1; k <= 3; ++k) {
    m.textFontIndex(s16(k));
    m.text({kRightHalf, 12100 - (k - 1) * 1200}, "Font " + std::to_string(k) + ": quick brown fox");
  }
  m.textFontIndex(1);

  page.heading(kLeft, 6900, "TEXT COLOUR");
  struct Word {
    const char* text;
    Ink colour;
  };
  const Word words[] = {{"red", kRed},   {"green", kGreen},   {"yellow", kYellow}, {"cyan", kCyan},
                        {"pink", kPink}, {"orange", kOrange}, {"violet", kViolet}, {"brown", kBrown}};
  m.characterHeight(600);
  int x = kLeft;
  for (const Word& w : words) {
    m.textColour(page.ink(w.colour));
    m.text({x, 5500}, w.text);
    x += 3700;
  }
  m.textColour(page.ink(kWhite));
  m.characterHeight(500);
  m.text({kLeft, 3700}, "The quick brown fox jumps over the lazy dog. 0123456789");
  m.text({kLeft, 2300}, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
}

// 7: character orientation (rotated, skewed, mirrored) and text alignment.
void writeTextLayoutPage(Metafile& m) {
  Page page(m, 7, "Text layout", "Text orientation and alignment");

  page.heading(kLeft, 20600, "CHARACTER ORIENTATION");
  constexpr int h = 500;
  m.characterHeight(h);

  // A fan of rotated lines around one origin.
  const Point origin{kLeft, 12500};
  const Ink fan[] = {kWhite, kYellow, kCyan, kPink};
  for (int k = 0; k < 4; ++k) {
    const int a = 30 * k;
    m.characterOrientation(polar({0, 0}, h, a + 90), polar({0, 0}, h, a));
    m.textColour(page.ink(fan[k]));
    m.text(origin, "  rotated " + std::to_string(a));
  }
  m.markerType(2);
  m.markerColour(page.ink(kRed));
  m.polymarker({origin});

  struct Oriented {
    Point up;
    Point base;
    Point at;
    const char* text;
  };
  const Oriented oriented[] = {
      {{300, h}, {h, 0}, {9000, 19000}, "Skewed forward"},
      {{-300, h}, {h, 0}, {9000, 17600}, "Skewed back"},
      {{0, -h}, {h, 0}, {9000, 15600}, "Mirrored"},
      {{0, h}, {-h, 0}, {15500, 13600}, "Reversed"},
      {{0, -h}, {-h, 0}, {15500, 11400}, "Upside down"},
      {{0, h}, {2 * h, 0}, {kLeft, 9000}, "Base vector x 2"},
      {{0, 2 * h}, {h, 0}, {kLeft, 6800}, "Up vector x 2"},
  };
  m.textColour(page.ink(kGreen));
  for (const Oriented& o : oriented) {
    m.characterOrientation(o.up, o.base);
    m.text(o.at, o.text);
  }
  m.characterOrientation({0, h}, {h, 0});

  page.heading(kRightHalf, 20600, "TEXT ALIGNMENT");
  m.lineColour(page.ink(kDarkGrey));
  m.markerType(2);
  m.markerSize(Real(2));
  m.markerColour(page.ink(kRed));
  m.characterHeight(600);
  m.textColour(page.ink(kWhite));

  const int guideX = 24500;
  m.polyline({{guideX, 19800}, {guideX, 13900}});
  struct Horizontal {
    std::int16_t alignment;
    Real continuous;
    int y;
    const char* text;
  };
  const Horizontal horizontals[] = {
      {align::kLeft, Real(), 19000, "left"},
      {align::kCentre, Real(), 17600, "centre"},
      {align::kRight, Real(), 16200, "right"},
      {align::kContinuousHorizontal, Real(0, 0x4000), 14800, "continuous 0.25"},
  };
  for (const Horizontal& a : horizontals) {
    m.textAlignment(a.alignment, align::kBase, a.continuous);
    m.text({guideX, a.y}, a.text);
    m.polymarker({{guideX, a.y}});
  }

  const int guideY = 11000;
  m.polyline({{kRightHalf - 500, guideY}, {31500, guideY}});
  struct Vertical {
    std::int16_t alignment;
    int x;
    const char* text;
  };
  const Vertical verticals[] = {{align::kTop, 17000, "Top"},
                                {align::kCap, 19500, "Cap"},
                                {align::kHalf, 22000, "Half"},
                                {align::kBase, 24800, "Base"},
                                {align::kBottom, 27600, "Bottom"}};
  m.characterHeight(700);
  for (const Vertical& a : verticals) {
    m.textAlignment(align::kLeft, a.alignment);
    m.text({a.x, guideY}, a.text);
    m.polymarker({{a.x, guideY}});
  }

  // Centred both ways on a cross.
  const Point cross{24000, 5500};
  m.polyline({{cross.x - 6000, cross.y}, {cross.x + 6000, cross.y}});
  m.polyline({{cross.x, cross.y - 2000}, {cross.x, cross.y + 2000}});
  m.textColour(page.ink(kYellow));
  m.characterHeight(900);
  m.textAlignment(align::kCentre, align::kHalf);
  m.text(cross, "centre and half");
  m.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
  page.caption(cross.x, 2500, "anchors are marked with a red plus");
}

// 8: restricted text, append text and character sets.
void writeTextAssemblyPage(Metafile& m) {
  Page page(m, 8, "Text assembly", "Text boxes, runs, character sets");

  page.heading(kLeft, 20600, "RESTRICTED TEXT");
  struct Box {
    Point corner;
    int width;
    int height;
    const char* caption;
  };
  const Box boxes[] = {{{kLeft, 17000}, 13500, 2400, "fits: not enlarged"},
                       {{16500, 17000}, 5500, 2400, "too wide: shrunk"},
                       {{23500, 17000}, 7500, 900, "too low: shrunk"}};
  for (const Box& b : boxes) {
    m.interiorStyle(interior::kEmpty);
    m.edgeVisibility(1);
    m.edgeColour(page.ink(kDarkGrey));
    m.rectangle(b.corner, {b.corner.x + b.width, b.corner.y + b.height});
    m.textColour(page.ink(kYellow));
    m.characterHeight(1000);
    m.textAlignment(align::kLeft, align::kBottom);
    m.restrictedText(s16(b.width), s16(b.height), b.corner, "Fits its box");
    m.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
    page.caption(b.corner.x + b.width / 2, 16200, b.caption);
  }

  page.heading(kLeft, 14600, "APPEND TEXT");
  m.characterHeight(600);
  m.textColour(page.ink(kWhite));
  m.text({kLeft, 13200}, "One line in runs: ", kNotFinal);
  m.textColour(page.ink(kRed));
  m.appendText("red, ", kNotFinal);
  m.textColour(page.ink(kGreen));
  m.appendText("green, ", kNotFinal);
  m.textColour(page.ink(kYellow));
  m.characterHeight(900);
  m.appendText("bigger", kNotFinal);
  m.characterHeight(600);
  m.textColour(page.ink(kSkyBlue));
  m.appendText(" and blue.");

  const Point anchor{kWidth / 2, 11700};
  m.textAlignment(align::kCentre, align::kBase);
  m.textColour(page.ink(kWhite));
  m.text(anchor, "Centred as one line: ", kNotFinal);
  m.textColour(page.ink(kOrange));
  m.appendText("two runs");
  m.textAlignment(align::kNormalHorizontal, align::kNormalVertical);
  m.markerType(2);
  m.markerColour(page.ink(kRed));
  m.polymarker({anchor});

  page.heading(kLeft, 9800, "CHARACTER SETS (list: 1 = ASCII \"B\", 2 = Latin-1 \"A\")");
  page.label(kLeft, 8800, "ALTERNATE CHARACTER SET INDEX 2, bytes 128 and up:");
  m.alternateCharacterSetIndex(2);
  m.textColour(page.ink(kCyan));
  m.characterHeight(650);
  m.text({kLeft, 7400}, "gar\xE7on  cr\xE8me  K\xF6ln  \xC5land  se\xF1or  na\xEFve");
  m.text({kLeft, 6200}, "Stra\xDF" "e  \xC4pfel  \xDC" "ber  \xE6\xF8\xE5  25\xB0  \xA3" "5  \xBD  \xBFqu\xE9?");

  page.label(kLeft, 4800, "CHARACTER SET INDEX 2 between TEXT and APPEND TEXT:");
  m.textColour(page.ink(kWhite));
  m.characterHeight(650);
  m.text({kLeft, 3500}, "the bytes dvqge become ", kNotFinal);
  m.characterSetIndex(2);
  m.textColour(page.ink(kCyan));
  m.appendText("dvqge");
  m.characterSetIndex(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sample OUTPUT.cgm\n");
    return 2;
  }
  Metafile m;
  writeDescriptor(m);
  writeLinesPage(m);
  writeMarkersPage(m);
  writePolygonsPage(m);
  writeCurvesPage(m);
  writeColourPage(m);
  writeTextAttributesPage(m);
  writeTextLayoutPage(m);
  writeTextAssemblyPage(m);
  m.endMetafile();
  if (!m.writeFile(argv[1])) {
    std::fprintf(stderr, "make-sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
