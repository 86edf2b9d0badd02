// The window front end's keyboard, through SDL's own event queue: what the
// window takes from key events and how much of them it holds.
#include "platform/window_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include "platform/pc_keys.h"
#include "support/png_read.h"
#include "support/temp_files.h"

namespace zant {
namespace {

// A window on the display the environment names (Xvfb under ctest), or on
// SDL's offscreen driver when there is none.
class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (device_.detectAdapter() == kAdapterNone) GTEST_SKIP() << "no display for SDL here";
    device_.initgraph(kDriverVga, kModeVgaHigh);
    if (!device_.graphicsActive()) GTEST_SKIP() << "no window could be opened here";
  }

  static void pushKeyDown(SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.repeat = 1;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushWheel(int y, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushClick(Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushRelease(Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushKeyDown(SDL_Keycode sym, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static void pushText(char c) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = c;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // Takes every key the window holds now.
  std::vector<std::uint16_t> takeAll() {
    std::vector<std::uint16_t> keys;
    while (device_.bioskey(kKeyPeek) != 0 && keys.size() < 1000) keys.push_back(
        static_cast<std::uint16_t>(device_.bioskey(kKeyRead)));
    return keys;
  }

  // Ctrl with the letter closes the window: every wait from then on is
  // answered with Escape, as after the close button.
  void expectControlCloses(SDL_Keycode sym) {
    pushKeyDown(sym, KMOD_LCTRL);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(device_.bioskey(kKeyPeek), 0);
      EXPECT_EQ(device_.bioskey(kKeyRead), kKeyEscape);
    }
  }

  WindowDevice device_;
};

TEST_F(WindowKeys, AHeldKeyQueuesNoMoreThanTheKeyboardHolds) {
  // Keypad plus held at the deepest zoom: the auto-repeat floods the queue.
  for (int i = 0; i < 300; ++i) pushKeyDown(SDLK_KP_PLUS);
  const std::vector<std::uint16_t> keys = takeAll();
  ASSERT_EQ(keys.size(), kKeyboardBufferKeys);
  for (const std::uint16_t key : keys) EXPECT_EQ(keyScanCode(key), kScanKeypadPlus);

  // Escape typed after the flood is the next key, not one behind hundreds.
  pushKeyDown(SDLK_ESCAPE);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{kKeyEscape});
}

TEST_F(WindowKeys, TypedLettersAreHeldUpToTheSameBound) {
  for (int i = 0; i < 300; ++i) pushText('x');
  const std::vector<std::uint16_t> keys = takeAll();
  ASSERT_EQ(keys.size(), kKeyboardBufferKeys);
  EXPECT_EQ(keyCharacter(keys.front()), 'x');
  // Room again once the keys were taken.
  pushText('q');
  pushKeyDown(SDLK_RETURN);
  EXPECT_EQ(takeAll().size(), 2u);
}

TEST_F(WindowKeys, TheWheelZoomsADragMovesAndALeftClickGoesOn) {
  using Kind = PointerAction::Kind;
  struct Case {
    const char* label;
    std::function<void()> push;
    std::vector<std::uint16_t> keys;
    std::vector<Kind> actions;
  };
  const std::vector<std::uint16_t> flood(kKeyboardBufferKeys, kKeyPointer);
  const Case cases[] = {
      {"wheel away", [] { pushWheel(1); }, {kKeyPointer}, {Kind::kZoomIn}},
      {"wheel towards", [] { pushWheel(-1); }, {kKeyPointer}, {Kind::kZoomOut}},
      {"two notches", [] { pushWheel(2); }, {kKeyPointer, kKeyPointer}, {Kind::kZoomIn, Kind::kZoomIn}},
      {"flipped wheel", [] { pushWheel(1, true); }, {kKeyPointer}, {Kind::kZoomOut}},
      {"left click", [] { pushClick(SDL_BUTTON_LEFT, 300, 200); pushRelease(SDL_BUTTON_LEFT, 300, 200); },
       {kKeySpace}, {}},
      {"a click that shakes a little", [] {
         pushClick(SDL_BUTTON_LEFT, 300, 200);
         pushMotion(302, 201);
         pushRelease(SDL_BUTTON_LEFT, 302, 201);
       }, {kKeySpace}, {}},
      {"right click", [] { pushClick(SDL_BUTTON_RIGHT, 300, 200); pushRelease(SDL_BUTTON_RIGHT, 300, 200); },
       {}, {}},
      // A drag is one move however many motions it has, and no click.
      {"drag", [] {
         pushClick(SDL_BUTTON_LEFT, 300, 200);
         for (int x = 310; x <= 400; x += 10) pushMotion(x, 180);
         pushRelease(SDL_BUTTON_LEFT, 400, 180);
       }, {kKeyPointer}, {Kind::kMove}},
      {"a flood of notches", [] { pushWheel(500); }, flood,
       std::vector<Kind>(kKeyboardBufferKeys, Kind::kZoomIn)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.push();
    EXPECT_EQ(takeAll(), c.keys);
    std::vector<Kind> actions;
    PointerAction action;
    std::vector<PointerAction> moves;
    while (device_.takePointerAction(&action)) {
      actions.push_back(action.kind);
      if (action.kind == Kind::kMove) moves.push_back(action);
    }
    EXPECT_EQ(actions, c.actions);
    // The drag went right and up: the move says so, as fractions of the screen.
    for (const PointerAction& move : moves) {
      EXPECT_GT(move.dx, 0);
      EXPECT_LT(move.dy, 0);
      EXPECT_LT(move.dx, kPointerWhole / 2);
    }
  }
}

TEST_F(WindowKeys, ControlWClosesTheWindow) { expectControlCloses(SDLK_w); }
TEST_F(WindowKeys, ControlQClosesTheWindow) { expectControlCloses(SDLK_q); }

TEST_F(WindowKeys, TheTitleSaysThePictureOfHowMany) {
  device_.fileShown("A.CGM");
  EXPECT_EQ(device_.title(), "ZANT - A.CGM");
  device_.picturesCounted(5);
  device_.pictureShown(2);
  EXPECT_EQ(device_.title(), "ZANT - A.CGM - picture 2 of 5");
  // The next file's prompt: its own name and no picture.
  device_.fileShown("B.CGM");
  EXPECT_EQ(device_.title(), "ZANT - B.CGM");
  device_.pictureShown(1);
  EXPECT_EQ(device_.title(), "ZANT - B.CGM - picture 1");
}

TEST_F(WindowKeys, FullScreenKeysAreTheWindowsOwn) {
  pushKeyDown(SDLK_F11, KMOD_NONE);
  pushKeyDown(SDLK_RETURN, KMOD_LALT);
  pushKeyDown(SDLK_RETURN, KMOD_NONE);
  EXPECT_EQ(takeAll(), std::vector<std::uint16_t>{kKeyEnter});
}

TEST(WindowFit, TheLargestFourByThreeRectangleWholeMultiplesKeptSquare) {
  struct Case {
    int width, height;
    ShownRect shown;
  };
  const Case cases[] = {
      {1280, 1024, {0, 32, 1280, 960}},  // a whole multiple that fits exactly
      {656, 496, {8, 8, 640, 480}},      // the first window: the screen in its frame
      {1312, 992, {16, 16, 1280, 960}},  // twice that
      {1500, 1125, {0, 0, 1500, 1125}},  // between multiples: the largest fit
      {1920, 1080, {240, 0, 1440, 1080}},
      {400, 300, {0, 0, 400, 300}},      // smaller than the screen
      {800, 1000, {0, 200, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(fitPicture(c.width, c.height), c.shown);
  }
}

// The window resized: the snapshot of what it shows, at its own pixels.
TEST(WindowFit, AResizedWindowShowsThePictureAtTheLargestFit) {
  testing::TempDir dir;
  const std::string shots = dir.file("shots");
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ZANT_WINDOW_SNAPSHOT", shots.c_str(), 1);
  setenv("ZANT_WINDOW_SNAPSHOT_SHOWN", "1", 1);
  WindowDevice device;
  unsetenv("ZANT_WINDOW_SNAPSHOT");
  unsetenv("ZANT_WINDOW_SNAPSHOT_SHOWN");
  if (device.detectAdapter() == kAdapterNone) GTEST_SKIP() << "no display for SDL here";
  device.initgraph(kDriverVga, kModeVgaHigh);
  if (!device.graphicsActive()) GTEST_SKIP() << "no window could be opened here";
  // A one-pixel checkerboard in the top-left corner shows any pixel lost
  // or doubled by the scaling; a bar of another colour the rest.
  device.setfillstyle(1, 4);
  device.bar(100, 100, 539, 379);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if ((x + y) % 2 == 0) device.fillSpan(x, y, x, 15, 0xFF);
    }
  }
  SDL_SetWindowSize(device.window(), 1280, 1024);
  int w = 0;
  int h = 0;
  for (int i = 0; i < 200; ++i) {
    SDL_PumpEvents();
    SDL_GetRendererOutputSize(SDL_GetRenderer(device.window()), &w, &h);
    if (w == 1280 && h == 1024) break;
    SDL_Delay(10);
  }
  if (w != 1280 || h != 1024) GTEST_SKIP() << "the window stays " << w << " x " << h << " here";
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  device.waitForKey();
  EXPECT_EQ(device.shownPicture(), (ShownRect{0, 32, 1280, 960}));
  const testing::Picture shown = testing::readPicture(shots + "/0001.png");
  ASSERT_TRUE(shown.ok);
  ASSERT_EQ(shown.width, 1280);
  ASSERT_EQ(shown.height, 960);
  const std::vector<std::uint8_t> screen = device.renderRgb();
  int wrong = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const std::uint8_t* got = shown.at(x, y);
      const std::uint8_t* want = screen.data() + (static_cast<std::size_t>(y / 2) * 640 + x / 2) * 3;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "window pixels that are not their screen pixel, doubled";
}

}  // namespace
}  // namespace zant
