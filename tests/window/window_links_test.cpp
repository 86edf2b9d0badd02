// The window's linked objects: the screentip in the title, a click that
// follows a link to a picture or to another file, and a web link printed
// and opened only with O.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cgm_writer.h"
#include "platform/pc_keys.h"
#include "support/temp_files.h"
#include "window_links.h"

namespace zant {
namespace {

using cgmw::Metafile;
using cgmw::Sdr;

// Three pictures on the 640 x 480 screen's own VDC; picture 1 holds the
// linked squares.
std::vector<std::uint8_t> linkedFile() {
  Metafile m;
  m.beginMetafile("WINDOW LINKS");
  m.metafileVersion(4);
  for (int n = 1; n <= 3; ++n) {
    m.beginPicture("p" + std::to_string(n));
    m.vdcExtent(0, 0, 639, 479);
    m.beginPictureBody();
    m.interiorStyle(cgmw::interior::kSolid).fillColour(1);
    const auto square = [&m](std::string_view id, int x, int y, std::string_view tip, std::string_view uri) {
      m.beginApplicationStructure(id, "grobject");
      m.applicationStructureAttribute("screentip", Sdr().strings({tip}));
      m.applicationStructureAttribute("linkuri", Sdr().strings({uri, "", ""}));
      m.beginApplicationStructureBody();
      m.rectangle({x, y}, {x + 100, y + 100});
      m.endApplicationStructure();
    };
    if (n == 1) {
      square("part", 100, 100, "Part A", "#pictseqno(3)");
      square("web", 400, 100, "Its page", "https://example.org/part");
      square("other", 100, 300, "Elsewhere", "other.cgm#id(far)");
    } else {
      square("back", 100, 100, "Back", "#pictid(p1)");
    }
    m.endPicture();
  }
  m.endMetafile();
  return m.bytes();
}

class WindowLinks : public ::testing::Test {
 protected:
  WindowLinks() : path_(dir_.write("t.cgm", linkedFile())), device_(false, false, {path_}) {}

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (device_.detectAdapter() == kAdapterNone) GTEST_SKIP() << "no display for SDL here";
    device_.initgraph(kDriverVga, kModeVgaHigh);
    if (!device_.graphicsActive()) GTEST_SKIP() << "no window could be opened here";
    // The window shows the screen at a key wait; the viewer says which
    // picture it is.
    device_.fileShown("t.cgm");
    pushKey(SDLK_RETURN);
    device_.waitForKey();
    takeAll();
    device_.pictureShown(1);
  }

  static void pushKey(SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // The window position of VDC point (x, y) of the picture.
  void windowPoint(int x, int y, int* wx, int* wy) const {
    const ShownRect r = device_.shownPicture();
    *wx = r.x + x * r.w / 640;
    *wy = r.y + (479 - y) * r.h / 480;
  }

  // A left click: the button down and up at the VDC point.
  void pushClick(int x, int y) const {
    pushPointer(SDL_MOUSEBUTTONDOWN, x, y);
    pushPointer(SDL_MOUSEBUTTONUP, x, y);
  }

  void pushPointer(Uint32 type, int x, int y) const {
    SDL_Event event{};
    event.type = type;
    int wx = 0;
    int wy = 0;
    windowPoint(x, y, &wx, &wy);
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = wx;
      event.motion.y = wy;
    } else {
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
      event.button.x = wx;
      event.button.y = wy;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::vector<std::uint16_t> takeAll() {
    std::vector<std::uint16_t> keys;
    while (device_.bioskey(kKeyPeek) != 0 && keys.size() < 1000) {
      keys.push_back(static_cast<std::uint16_t>(device_.bioskey(kKeyRead)));
    }
    return keys;
  }

  testing::TempDir dir_;
  std::string path_;
  LinkedWindowDevice device_;
};

TEST_F(WindowLinks, TheScreentipUnderThePointerIsInTheTitle) {
  const std::string shown = device_.title();
  pushPointer(SDL_MOUSEMOTION, 150, 150);
  takeAll();
  EXPECT_EQ(device_.title(), shown + " - Part A");
  pushPointer(SDL_MOUSEMOTION, 300, 20);
  takeAll();
  EXPECT_EQ(device_.title(), shown);
}

// Zoomed by the user's keys the objects are not where they were: nothing
// is picked until the next picture.
TEST_F(WindowLinks, NothingIsPickedInAViewTheKeysChanged) {
  pushKey(SDLK_KP_PLUS);
  takeAll();
  device_.pictureShown(1);
  pushClick(150, 150);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{kKeySpace});
  device_.pictureShown(2);
  const std::string shown = device_.title();
  pushPointer(SDL_MOUSEMOTION, 150, 150);
  takeAll();
  EXPECT_EQ(device_.title(), shown + " - Back");
}

TEST_F(WindowLinks, AClickFollowsALinkToAPicture) {
  // Picture 1's part links to picture 3: two pictures on.
  pushClick(150, 150);
  EXPECT_EQ(takeAll(), (std::vector<std::uint16_t>{kKeySpace, kKeySpace}));
  device_.pictureShown(2);
  device_.pictureShown(3);
  // Picture 3's square links back to picture 1: Home.
  pushClick(150, 150);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{makeKey(0, kScanHome)});
  device_.pictureShown(1);
  // Beside the objects a click goes on as before.
  device_.pictureShown(2);
  pushClick(300, 20);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{kKeySpace});
}

TEST_F(WindowLinks, ALinkToAnotherFileEndsTheRunForIt) {
  pushClick(150, 350);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{kKeyEscape});
  EXPECT_EQ(device_.followed().path, dir_.file("other.cgm"));
  EXPECT_EQ(device_.followed().fragment, "id(far)");
}

TEST_F(WindowLinks, AWebLinkIsPrintedAndOpenedOnlyWithO) {
  const std::string opened = dir_.file("opened");
  const std::string opener = dir_.writeText("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  setenv("ZANT_OPENER", opener.c_str(), 1);
  // O with no link printed is the viewer's key as before.
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = 'o';
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{pcKeyForCharacter('o')});

  ::testing::internal::CaptureStdout();
  pushClick(450, 150);
  EXPECT_TRUE(takeAll().empty());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("https://example.org/part"), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(opened).good()) << "opened before O was typed";

  ASSERT_EQ(SDL_PushEvent(&text), 1);
  EXPECT_TRUE(takeAll().empty());
  std::ifstream in(opened);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "https://example.org/part");
  unsetenv("ZANT_OPENER");
}

}  // namespace
}  // namespace zant
