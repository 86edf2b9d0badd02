// Zooming and panning the view window.
#include "cgm/zoom.h"

#include <gtest/gtest.h>

namespace zant {
namespace {

constexpr VdcRect kDefaultExtent{-16383, -16383, 16384, 16384};

ZoomState wholePicture(VdcRect extent = kDefaultExtent) {
  ZoomState zoom;
  resetZoom(zoom, extent);
  return zoom;
}

TEST(Zoom, FirstZoomOfTheDefaultExtent) {
  ZoomState zoom = wholePicture();
  ASSERT_TRUE(zoomIn(zoom));
  EXPECT_EQ(zoom.zoomLevel, 2);
  EXPECT_EQ(zoom.viewWindow, (VdcRect{-8191, -8191, 8191, 8191}));
  EXPECT_EQ(zoom.panStepX, 4095);
  EXPECT_EQ(zoom.panStepY, 4095);
  EXPECT_EQ(zoom.previousWindow, kDefaultExtent);
}

TEST(Zoom, FiveLevelsDeepAndNoFurther) {
  ZoomState zoom = wholePicture();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(zoomIn(zoom)) << i;
  EXPECT_EQ(zoom.zoomLevel, 6);
  const ZoomState before = zoom;
  EXPECT_FALSE(zoomIn(zoom));
  EXPECT_EQ(zoom.viewWindow, before.viewWindow);
  EXPECT_EQ(zoom.zoomLevel, 6);
}

TEST(Zoom, OneStepOfHistory) {
  struct Case {
    int in, out;
    bool whole;  // back to the whole picture at level 1
  };
  const Case cases[] = {{1, 1, true}, {2, 2, true}, {3, 2, true}, {4, 2, true}, {3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " in, " << c.out << " out");
    ZoomState zoom = wholePicture();
    for (int i = 0; i < c.in; ++i) ASSERT_TRUE(zoomIn(zoom));
    for (int i = 0; i < c.out; ++i) ASSERT_TRUE(zoomOut(zoom, kDefaultExtent));
    EXPECT_EQ(zoom.viewWindow == kDefaultExtent && zoom.zoomLevel == 1, c.whole);
  }
  ZoomState zoom = wholePicture();
  EXPECT_FALSE(zoomOut(zoom, kDefaultExtent));  // level 1
}

TEST(Zoom, ZoomingOutRestoresThePanSteps) {
  ZoomState zoom = wholePicture();
  ASSERT_TRUE(zoomIn(zoom));
  ASSERT_TRUE(zoomIn(zoom));
  EXPECT_EQ(zoom.panStepX, 2047);
  ASSERT_TRUE(zoomOut(zoom, kDefaultExtent));
  EXPECT_EQ(zoom.zoomLevel, 2);
  EXPECT_EQ(zoom.panStepX, 4095);
  EXPECT_EQ(zoom.viewWindow, (VdcRect{-8191, -8191, 8191, 8191}));
}

TEST(Zoom, WindowsNarrowerThanTwentyUnitsAreNotZoomed) {
  ZoomState narrow = wholePicture(VdcRect{0, 0, 19, 1000});
  EXPECT_FALSE(zoomIn(narrow));
  ZoomState flat = wholePicture(VdcRect{0, 0, 1000, 19});
  EXPECT_FALSE(zoomIn(flat));
  ZoomState enough = wholePicture(VdcRect{0, 0, 20, 20});
  EXPECT_TRUE(zoomIn(enough));
}

TEST(Pan, RefusedAtLevelOne) {
  ZoomState zoom = wholePicture();
  for (PanMove move : {PanMove::kUp, PanMove::kDown, PanMove::kLeft, PanMove::kRight}) {
    EXPECT_FALSE(pan(zoom, move, kDefaultExtent));
  }
}

TEST(Pan, StopsAtTheEdgeOfTheExtent) {
  // After one zoom the window is (-8191, ..., 8191) and a step is 4095: two
  // moves right reach 16381, a third would pass 16384.
  ZoomState zoom = wholePicture();
  ASSERT_TRUE(zoomIn(zoom));
  EXPECT_TRUE(pan(zoom, PanMove::kRight, kDefaultExtent));
  EXPECT_TRUE(pan(zoom, PanMove::kRight, kDefaultExtent));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{-1, -8191, 16381, 8191}));
  EXPECT_FALSE(pan(zoom, PanMove::kRight, kDefaultExtent));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{-1, -8191, 16381, 8191}));
  // The other three ways, from the middle.
  ZoomState up = wholePicture();
  ASSERT_TRUE(zoomIn(up));
  EXPECT_TRUE(pan(up, PanMove::kUp, kDefaultExtent));
  EXPECT_EQ(up.viewWindow, (VdcRect{-8191, -4096, 8191, 12286}));
  EXPECT_TRUE(pan(up, PanMove::kDown, kDefaultExtent));
  EXPECT_TRUE(pan(up, PanMove::kDown, kDefaultExtent));
  EXPECT_TRUE(pan(up, PanMove::kDown, kDefaultExtent));
  EXPECT_EQ(up.viewWindow.y1, -16381);
  EXPECT_FALSE(pan(up, PanMove::kDown, kDefaultExtent));
  EXPECT_TRUE(pan(up, PanMove::kLeft, kDefaultExtent));
  EXPECT_EQ(up.viewWindow.x1, -12286);
}

TEST(Pan, ReachingTheEdgeExactlyIsAllowed) {
  // Extent 0..1600: one zoom gives the window 400..1200 and steps of 200;
  // two moves right end exactly at 1600.
  const VdcRect extent{0, 0, 1600, 1600};
  ZoomState zoom = wholePicture(extent);
  ASSERT_TRUE(zoomIn(zoom));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{400, 400, 1200, 1200}));
  EXPECT_TRUE(pan(zoom, PanMove::kRight, extent));
  EXPECT_TRUE(pan(zoom, PanMove::kRight, extent));
  EXPECT_EQ(zoom.viewWindow.x2, 1600);
  EXPECT_FALSE(pan(zoom, PanMove::kRight, extent));
}

TEST(Zoom, InvertedAxesZoomAndPanTheWayTheArrowsPoint) {
  // x runs from 1600 on the left to 0 on the right: the window keeps its
  // orientation, and a move right goes towards 0.
  const VdcRect extent{1600, 0, 0, 1600};
  ZoomState zoom = wholePicture(extent);
  ASSERT_TRUE(zoomIn(zoom));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{1200, 400, 400, 1200}));
  EXPECT_EQ(zoom.panStepX, -200);
  EXPECT_TRUE(pan(zoom, PanMove::kRight, extent));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{1000, 400, 200, 1200}));
  EXPECT_TRUE(pan(zoom, PanMove::kRight, extent));
  EXPECT_FALSE(pan(zoom, PanMove::kRight, extent));  // it would pass 0
  EXPECT_TRUE(pan(zoom, PanMove::kLeft, extent));
  EXPECT_EQ(zoom.viewWindow.x1, 1000);
  // Zooming out returns to the whole inverted extent.
  ASSERT_TRUE(zoomOut(zoom, extent));
  EXPECT_EQ(zoom.viewWindow, extent);
}

TEST(Zoom, AboutAPointKeepsThePointWhereItWas) {
  struct Case {
    const char* label;
    VdcRect extent;
    std::int32_t px, py;
    VdcRect window;
  };
  const Case cases[] = {
      // At the centre: as zoomIn.
      {"centre", kDefaultExtent, 0, 0, {-8191, -8191, 8191, 8191}},
      // A point at a quarter: the new centre half way to it; the point
      // stays at the same fraction of the window.
      {"quarter", kDefaultExtent, 8000, -4000, {-4191, -10191, 12191, 6191}},
      // Near a corner: still inside the extent.
      {"corner", kDefaultExtent, 16000, 16000, {-191, -191, 16191, 16191}},
      // An extent with inverted axes: the same, the other way round.
      {"inverted", {16384, 16384, -16383, -16383}, 16000, 16000, {16191, 16191, -191, -191}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZoomState zoom = wholePicture(c.extent);
    ASSERT_TRUE(zoomInAbout(zoom, c.extent, c.px, c.py));
    EXPECT_EQ(zoom.viewWindow, c.window);
    EXPECT_EQ(zoom.zoomLevel, 2);
    // Zooming out returns to where the zoom began.
    ASSERT_TRUE(zoomOut(zoom, c.extent));
    EXPECT_EQ(zoom.viewWindow, c.extent);
  }
  // Deeper, near the edge: the point still stays, inside the extent.
  ZoomState edge = wholePicture();
  ASSERT_TRUE(zoomInAbout(edge, kDefaultExtent, 16000, 0));
  ASSERT_TRUE(zoomInAbout(edge, kDefaultExtent, 16380, 0));
  EXPECT_EQ(edge.viewWindow.x1, 3905 + 4190);
  EXPECT_EQ(edge.viewWindow.x2, 12095 + 4190);
  ZoomState deepest = wholePicture();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(zoomIn(deepest));
  EXPECT_FALSE(zoomInAbout(deepest, kDefaultExtent, 100, 100));
}

TEST(Zoom, MovingTheViewStopsAtTheExtent) {
  ZoomState zoom = wholePicture();
  EXPECT_FALSE(moveView(zoom, kDefaultExtent, 100, 100));  // the whole picture does not move
  ASSERT_TRUE(zoomIn(zoom));
  ASSERT_TRUE(moveView(zoom, kDefaultExtent, 1000, -2000));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{-7191, -10191, 9191, 6191}));
  // Far past the edge: up to it, no further; then nothing moves.
  ASSERT_TRUE(moveView(zoom, kDefaultExtent, 30000, 30000));
  EXPECT_EQ(zoom.viewWindow, (VdcRect{2, 2, 16384, 16384}));
  EXPECT_FALSE(moveView(zoom, kDefaultExtent, 5, 5));
  ASSERT_TRUE(moveView(zoom, kDefaultExtent, -30000, 0));
  EXPECT_EQ(zoom.viewWindow.x1, -16383);
}

}  // namespace
}  // namespace zant
