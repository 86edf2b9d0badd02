#include "platform/window_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <system_error>

#include "platform/console.h"
#include "platform/key_script.h"
#include "platform/pc_keys.h"
#include "platform/png_writer.h"
#include "platform/terminal_keyboard.h"
#include "platform/text_panel.h"

namespace zant {
namespace {

// The picture is shown 640 x 480 per scale step, framed by this much border
// on each side.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kFrame = 8;
// While a picture is drawn it is shown at least this often.
constexpr std::uint32_t kPresentIntervalMs = 50;
// How long one wait for an event may sleep before the window is looked at
// again.
constexpr int kEventWaitMs = 250;

constexpr int kToneSampleRate = 44100;
constexpr std::int16_t kToneAmplitude = 3000;

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::uint16_t functionKey(int number) { return makeKey(0, kScanF1 + number - 1); }

// Standard error sent to /dev/null while it lives: the sound and display
// libraries under SDL report a missing sound card or session bus there
// themselves, where SDL's log setting does not reach.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// SDL's own log messages are not for the user of a viewer.
void dropLogMessage(void* /*userdata*/, int /*category*/, SDL_LogPriority /*priority*/,
                    const char* /*message*/) {}

}  // namespace

ShownRect fitPicture(int outputWidth, int outputHeight) {
  ShownRect picture;
  if (outputWidth < 1 || outputHeight < 1) return picture;
  // The largest 4:3 rectangle inside the window.
  if (static_cast<std::int64_t>(outputWidth) * 3 <= static_cast<std::int64_t>(outputHeight) * 4) {
    picture.w = outputWidth;
    picture.h = std::max(1, outputWidth * 3 / 4);
  } else {
    picture.h = outputHeight;
    picture.w = std::max(1, outputHeight * 4 / 3);
  }
  // Within a frame of its own scale of a whole multiple of 640 x 480, the
  // whole multiple: its pixels stay square and even.
  const int scale = picture.w / kPictureWidth;
  if (scale >= 1 && kPictureWidth * scale >= picture.w - 2 * kFrame * scale) {
    picture.w = kPictureWidth * scale;
    picture.h = kPictureHeight * scale;
  }
  picture.x = (outputWidth - picture.w) / 2;
  picture.y = (outputHeight - picture.h) / 2;
  return picture;
}

WindowDevice::WindowDevice(bool modern, bool strokedText)
    : RasterDevice(kAdapterVgaColour), modernWindow_(modern), strokedText_(strokedText) {
  if (modernWindow_) {
    // The largest screen the window may show: the fill's row table is
    // sized for it at start-up; each initgraph takes the window's own size.
    useModernScreen(
        ModernScreen{kWindowModernHeight * 4 / 3, kWindowModernHeight, true, false, false, strokedText_});
  }
  if (const char* dir = environment("ZANT_WINDOW_SNAPSHOT")) {
    snapshotDirectory_ = dir;
    snapshotAsShown_ = environment("ZANT_WINDOW_SNAPSHOT_SHOWN") != nullptr;
    std::error_code error;
    std::filesystem::create_directories(snapshotDirectory_, error);
  }
  if (const char* keys = environment("ZANT_WINDOW_KEYS")) {
    std::string error;
    std::vector<ScriptedKey> script;
    if (!parseKeyScript(keys, &script, &error)) {
      std::fprintf(stderr, "zant: ZANT_WINDOW_KEYS: %s\n", error.c_str());
      script.clear();
    }
    // Keys typed ahead are waiting at once: the window's drawing peeks at
    // the pace of its events, not of the script.
    startKeyScript(keys_, std::move(script), TypedAhead::kAtOnce);
  }
}

WindowDevice::~WindowDevice() {
  closeWindow();
  if (audioReady_) {
    SDL_CloseAudioDevice(audioDevice_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (videoReady_ || audioReady_) SDL_Quit();
}

// --- adapter and window ------------------------------------------------------

bool WindowDevice::initVideo() {
  if (videoReady_) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_LogSetOutputFunction(dropLogMessage, nullptr);
  {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      displayProblem_ = std::string("No display could be opened (SDL: ") + SDL_GetError() + ")";
      return false;
    }
  }
  // SDL falls back to drivers that show nothing when there is no display;
  // those count as no display unless SDL_VIDEODRIVER asked for them.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  const bool invisible = name == "offscreen" || name == "dummy" || name == "evdev";
  if (SDL_GetNumVideoDisplays() < 1 || (invisible && environment("SDL_VIDEODRIVER") == nullptr)) {
    displayProblem_ = "No display could be opened (SDL: only the driver \"" + std::string(name) +
                      "\", which shows nothing; is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  videoReady_ = true;
  return true;
}

int WindowDevice::detectAdapter() {
  if (!initVideo()) {
    setAdapter(kAdapterNone);
    return kAdapterNone;
  }
  AdapterCode adapter = kAdapterVgaColour;
  if (const char* name = environment("ZANT_ADAPTER")) {
    if (!parseAdapterName(name, &adapter)) {
      std::fprintf(stderr, "zant: ZANT_ADAPTER=%s is not vga, ega, vga-mono or none; using vga\n",
                   name);
      adapter = kAdapterVgaColour;
    }
  }
  setAdapter(adapter);
  return adapter;
}

ModernScreen WindowDevice::windowScreen() const {
  int outputWidth = kPictureWidth + 2 * kFrame;
  int outputHeight = kPictureHeight + 2 * kFrame;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const ShownRect fit = fitModernPicture(outputWidth, outputHeight);
  return ModernScreen{fit.w, fit.h, true, false, false, strokedText_};
}

bool WindowDevice::followWindowSize() {
  if (!modernWindow_ || !resized_ || !atPictureEnd_ || !graphicsActive()) return false;
  resized_ = false;
  const ModernScreen screen = windowScreen();
  const TrueColourRaster* modern = modernScreen();
  if (modern == nullptr ||
      (modern->screen().width == screen.width && modern->screen().height == screen.height)) {
    return false;
  }
  resizeModernScreen(screen.width, screen.height);
  keys_.queue.push_front(kKeyRedraw);
  return true;
}

void WindowDevice::initgraph(int driver, int mode) {
  if (modernWindow_) {
    // The screen takes the window's size (the window is made first).
    if (createWindow()) useModernScreen(windowScreen());
    resized_ = false;
  }
  RasterDevice::initgraph(driver, mode);
  if (!graphicsActive()) return;
  if (!openWindow()) {
    if (displayProblem_.empty()) {
      displayProblem_ = std::string("No window could be opened (SDL: ") + SDL_GetError() + ")";
    }
    closeWindow();
    abandonGraphics(kGrNotDetected);
  }
}

void WindowDevice::closegraph() {
  RasterDevice::closegraph();
  closeWindow();
}

bool WindowDevice::createWindow() {
  if (!initVideo()) return false;
  if (window_ == nullptr) {
    SDL_Rect usable{0, 0, kPictureWidth + 2 * kFrame, kPictureHeight + 2 * kFrame};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Leave room for the window's title bar.
    const int scaleX = usable.w / (kPictureWidth + 2 * kFrame);
    const int scaleY = (usable.h - 40) / (kPictureHeight + 2 * kFrame);
    const int scale = std::max(1, std::min(scaleX, scaleY));
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               (kPictureWidth + 2 * kFrame) * scale,
                               (kPictureHeight + 2 * kFrame) * scale, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    SDL_StartTextInput();
  }
  return true;
}

bool WindowDevice::openWindow() {
  if (!createWindow()) return false;
  if (texture_ == nullptr || textureHeight_ != height() || textureWidth_ != width()) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 width(), height());
    if (texture_ == nullptr) return false;
    textureHeight_ = height();
    textureWidth_ = width();
  }
  closed_ = false;
  keys_.queue.clear();
  present();
  return true;
}

void WindowDevice::closeWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  textureHeight_ = 0;
  textureWidth_ = 0;
}

// --- presenting --------------------------------------------------------------

void WindowDevice::present(bool capture) {
  if (renderer_ == nullptr || texture_ == nullptr) return;
  if (textureWidth_ != width() || textureHeight_ != height()) {
    // The modern screen took a new size.
    SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 width(), height());
    textureWidth_ = width();
    textureHeight_ = height();
    if (texture_ == nullptr) return;
  }
  renderRgb(rgb_);
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const ShownRect fit = modernWindow_ ? fitModernPicture(outputWidth, outputHeight)
                                      : fitPicture(outputWidth, outputHeight);
  const SDL_Rect picture{fit.x, fit.y, fit.w, fit.h};
  shown_ = fit;
  const Rgb6 border = borderColour();
  const auto draw = [&] {
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), width() * 3);
    SDL_SetRenderDrawColor(renderer_, eightBit(border.red), eightBit(border.green),
                           eightBit(border.blue), 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  };
  const bool overlaid = !note_.empty() || !panel_.empty();
  if (capture && overlaid && !snapshotAsShown_) {
    // The snapshot is the screen as zant-export writes it: without the text
    // shown over it.
    draw();
    capturePicture(picture);
    capture = false;
  }
  if (overlaid) {
    const int scale = modernWindow_ ? panelScale(height()) : 1;
    if (!note_.empty()) drawTextPanel({rgb_.data(), width(), height(), 3}, note_, scale, true);
    if (!panel_.empty()) drawTextPanel({rgb_.data(), width(), height(), 3}, panel_, scale);
  }
  draw();
  if (capture) capturePicture(picture);
  SDL_RenderPresent(renderer_);
  lastPresent_ = SDL_GetTicks();
  dirty_ = false;
}

void WindowDevice::presentIfDue() {
  if (dirty_ && SDL_GetTicks() - lastPresent_ >= kPresentIntervalMs) present();
}

void WindowDevice::screenChanged() {
  if (window_ == nullptr || !framePresentable()) return;
  dirty_ = true;
  // A long picture keeps showing its progress, and the window keeps
  // answering its events, even between two key polls.
  if (SDL_GetTicks() - lastPresent_ >= kPresentIntervalMs) {
    pollEvents();
    present();
  }
}

// Reads back what the window shows of the picture (before it is presented,
// while the back buffer still holds it) and samples the middle of every
// screen pixel's rectangle, so the snapshot is the screen as the user sees
// it, at one window pixel per screen pixel.
void WindowDevice::capturePicture(const SDL_Rect& picture) {
  if (snapshotDirectory_.empty() || picture.w <= 0 || picture.h <= 0) return;
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h) * 4);
  if (SDL_RenderReadPixels(renderer_, &picture, SDL_PIXELFORMAT_RGBA32, shown.data(), picture.w * 4) != 0) {
    std::fprintf(stderr, "zant: cannot read the window back: %s\n", SDL_GetError());
    return;
  }
  int w = width();
  int h = height();
  if (snapshotAsShown_) {
    // The picture as the window shows it, pixel for pixel.
    w = picture.w;
    h = picture.h;
  }
  std::vector<std::uint8_t> sampled(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * picture.h / (2LL * h));
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>((2LL * x + 1) * picture.w / (2LL * w));
      const std::uint8_t* from = shown.data() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(picture.w) + static_cast<std::size_t>(sx)) * 4;
      std::uint8_t* to = sampled.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  char name[24];
  std::snprintf(name, sizeof name, "/%04d.png", ++snapshots_);
  const std::string path = snapshotDirectory_ + name;
  if (writePng(path, sampled.data(), w, h, 1) != kPngOk) {
    std::fprintf(stderr, "zant: cannot write %s\n", path.c_str());
  }
  // The title the window has at each snapshot, one line each.
  if (std::FILE* titles = std::fopen((snapshotDirectory_ + "/titles.txt").c_str(), "a")) {
    std::fprintf(titles, "%04d %s\n", snapshots_, SDL_GetWindowTitle(window_));
    std::fclose(titles);
  }
}

// --- keyboard ----------------------------------------------------------------

TerminalKeyboard& WindowDevice::terminal() {
  if (!terminal_) terminal_ = std::make_unique<TerminalKeyboard>();
  return *terminal_;
}

void WindowDevice::pollEvents() {
  if (!videoReady_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handleEvent(event);
}

void WindowDevice::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closed_ = true;
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized_ = true;
        present();
      }
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event);
      break;
    case SDL_TEXTINPUT:
      handleText(event.text.text);
      break;
    case SDL_MOUSEWHEEL: {
      // Each notch zooms about the pointer: away from the user zooms in.
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      for (int i = 0; i < std::min(std::abs(notches), static_cast<int>(kKeyboardBufferKeys)); ++i) {
        pointerZoom(notches > 0);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        buttonDown_ = true;
        dragging_ = false;
        pressX_ = dragX_ = event.button.x;
        pressY_ = dragY_ = event.button.y;
      }
      break;
    case SDL_MOUSEMOTION:
      if (buttonDown_ && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
        pointerMoved(event.motion.x, event.motion.y);
      } else {
        double fx = 0;
        double fy = 0;
        if (pictureFraction(event.motion.x, event.motion.y, &fx, &fy)) pointerHovered(fx, fy);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A left click that did not drag goes on as Space does: the next
      // picture, or at a prompt the file shown; unless a subclass takes it.
      if (event.button.button == SDL_BUTTON_LEFT && buttonDown_) {
        buttonDown_ = false;
        double fx = 0;
        double fy = 0;
        if (!dragging_ &&
            !(pictureFraction(event.button.x, event.button.y, &fx, &fy) && pointerClicked(fx, fy))) {
          typeKey(kKeySpace);
        }
        dragging_ = false;
      }
      break;
    default:
      break;
  }
  if (closed_ && window_ != nullptr) SDL_HideWindow(window_);
}

void WindowDevice::handleKeyDown(const SDL_Event& event) {
  const SDL_Keycode sym = event.key.keysym.sym;
  const auto mod = static_cast<unsigned>(event.key.keysym.mod);
  const bool numLock = (mod & KMOD_NUM) != 0;
  suppressedText_ = 0;
  // F11 and Alt+Enter switch between the window and the full screen; the
  // viewer does not see them.
  if (sym == SDLK_F11 ||
      ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0)) {
    if (event.key.repeat == 0) toggleFullScreen();
    return;
  }
  std::uint16_t key = 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: key = kKeyEnter; break;
    case SDLK_ESCAPE: key = kKeyEscape; break;
    case SDLK_BACKSPACE: key = makeKey(8, kScanBackspace); break;
    case SDLK_TAB: key = makeKey(9, kScanTab); break;
    case SDLK_UP: key = makeKey(0, kScanUp); break;
    case SDLK_DOWN: key = makeKey(0, kScanDown); break;
    case SDLK_LEFT: key = makeKey(0, kScanLeft); break;
    case SDLK_RIGHT: key = makeKey(0, kScanRight); break;
    case SDLK_HOME: key = makeKey(0, kScanHome); break;
    case SDLK_END: key = makeKey(0, kScanEnd); break;
    case SDLK_PAGEUP: key = makeKey(0, kScanPageUp); break;
    case SDLK_PAGEDOWN: key = makeKey(0, kScanPageDown); break;
    case SDLK_INSERT: key = makeKey(0, kScanInsert); break;
    case SDLK_DELETE: key = makeKey(0, kScanDelete); break;
    case SDLK_F1: key = functionKey(1); break;
    case SDLK_F2: key = functionKey(2); break;
    case SDLK_F3: key = functionKey(3); break;
    case SDLK_F4: key = functionKey(4); break;
    case SDLK_F5: key = functionKey(5); break;
    case SDLK_F6: key = functionKey(6); break;
    case SDLK_F7: key = functionKey(7); break;
    case SDLK_F8: key = functionKey(8); break;
    case SDLK_F9: key = functionKey(9); break;
    case SDLK_F10: key = functionKey(10); break;
    case SDLK_F12: key = makeKey(0, kScanF12); break;
    case SDLK_KP_PLUS:
      key = makeKey('+', kScanKeypadPlus);
      suppressedText_ = '+';
      break;
    case SDLK_KP_MINUS:
      key = makeKey('-', kScanKeypadMinus);
      suppressedText_ = '-';
      break;
    default:
      break;
  }
  // The keypad without Num Lock moves the cursor; with it, its digits come
  // as text.
  if (key == 0 && !numLock) {
    switch (sym) {
      case SDLK_KP_8: key = makeKey(0, kScanUp); break;
      case SDLK_KP_2: key = makeKey(0, kScanDown); break;
      case SDLK_KP_4: key = makeKey(0, kScanLeft); break;
      case SDLK_KP_6: key = makeKey(0, kScanRight); break;
      case SDLK_KP_5: key = makeKey(0, kScanKeypad5); break;
      case SDLK_KP_7: key = makeKey(0, kScanHome); break;
      case SDLK_KP_1: key = makeKey(0, kScanEnd); break;
      case SDLK_KP_9: key = makeKey(0, kScanPageUp); break;
      case SDLK_KP_3: key = makeKey(0, kScanPageDown); break;
      case SDLK_KP_0: key = makeKey(0, kScanInsert); break;
      case SDLK_KP_PERIOD: key = makeKey(0, kScanDelete); break;
      default: break;
    }
  }
  // Ctrl+W and Ctrl+Q close the window, as its close button does.
  if ((mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT)) == 0 && (sym == SDLK_w || sym == SDLK_q)) {
    closed_ = true;
    if (window_ != nullptr) SDL_HideWindow(window_);
    return;
  }
  // Ctrl with a letter types a control character (Ctrl+J is line feed); no
  // text event comes for it.
  if (key == 0 && (mod & KMOD_CTRL) != 0 && sym >= SDLK_a && sym <= SDLK_z) {
    const auto letter = static_cast<unsigned char>(sym);
    key = makeKey(letter & 0x1F, pcKeyForCharacter(letter) >> 8);
  }
  if (key != 0) typeKey(key);
}

void WindowDevice::typeKey(std::uint16_t key) {
  if (keyTaken(key)) return;
  if (keys_.queue.size() < kKeyboardBufferKeys) keys_.queue.push_back(key);
}

// --- pointer -----------------------------------------------------------------

// The shown rectangle is in the renderer's pixels, events in the window's.
std::int32_t WindowDevice::fractionX(int windowX) const {
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (window_ != nullptr) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (shown_.w <= 0 || windowWidth <= 0) return kPointerWhole / 2;
  const std::int64_t x = std::int64_t{windowX} * outputWidth / windowWidth - shown_.x;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(x * kPointerWhole / shown_.w, 0, kPointerWhole));
}

std::int32_t WindowDevice::fractionY(int windowY) const {
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (window_ != nullptr) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (shown_.h <= 0 || windowHeight <= 0) return kPointerWhole / 2;
  const std::int64_t y = std::int64_t{windowY} * outputHeight / windowHeight - shown_.y;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(y * kPointerWhole / shown_.h, 0, kPointerWhole));
}

void WindowDevice::pointerZoom(bool in) {
  if (keys_.queue.size() >= kKeyboardBufferKeys) return;
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  PointerAction action;
  action.kind = in ? PointerAction::Kind::kZoomIn : PointerAction::Kind::kZoomOut;
  action.x = fractionX(x);
  action.y = fractionY(y);
  pointerActions_.push_back(action);
  typeKey(kKeyPointer);
}

// A drag: once the pointer has gone a few pixels from where the button
// went down, each motion moves the view with it. Moves not yet taken are
// added together, so that a fast drag does not queue a redraw per event.
void WindowDevice::pointerMoved(int x, int y) {
  constexpr int kDragStart = 4;  // window pixels
  if (!dragging_) {
    if (std::abs(x - pressX_) < kDragStart && std::abs(y - pressY_) < kDragStart) return;
    dragging_ = true;
  }
  const std::int32_t dx = fractionX(x) - fractionX(dragX_);
  const std::int32_t dy = fractionY(y) - fractionY(dragY_);
  dragX_ = x;
  dragY_ = y;
  if (dx == 0 && dy == 0) return;
  if (!pointerActions_.empty() && pointerActions_.back().kind == PointerAction::Kind::kMove) {
    pointerActions_.back().dx += dx;
    pointerActions_.back().dy += dy;
    return;
  }
  if (keys_.queue.size() >= kKeyboardBufferKeys) return;
  PointerAction action;
  action.kind = PointerAction::Kind::kMove;
  action.dx = dx;
  action.dy = dy;
  pointerActions_.push_back(action);
  typeKey(kKeyPointer);
}

bool WindowDevice::takePointerAction(PointerAction* action) {
  if (pointerActions_.empty()) return false;
  *action = pointerActions_.front();
  pointerActions_.erase(pointerActions_.begin());
  return true;
}

// --- text over the picture -----------------------------------------------------

bool WindowDevice::showHelp(const std::vector<std::string>& lines) {
  if (window_ == nullptr) return false;
  panel_ = lines;
  present();
  return true;
}

void WindowDevice::hideHelp() {
  if (panel_.empty()) return;
  panel_.clear();
  present();
}

bool WindowDevice::showMessage(const std::string& text) {
  bool opened = false;
  if (!graphicsActive()) {
    // A message before any picture (a file not found): a window of its own.
    const int adapter = detectAdapter();
    if (adapter == kAdapterNone) return false;
    initgraph(adapter == kAdapterEga ? kDriverEga : kDriverVga,
              adapter == kAdapterEga ? kModeEgaHigh : kModeVgaHigh);
    if (graphresult() != kGrOk || window_ == nullptr) return false;
    opened = true;
    setTitle("ZANT - " + text);
  }
  if (window_ == nullptr) return false;
  panel_ = {"ZANT", text, "", "Press any key to close."};
  waitForKey();
  bioskey(kKeyRead);
  panel_.clear();
  if (opened) closegraph();
  return true;
}

bool WindowDevice::pictureFraction(int x, int y, double* fx, double* fy) const {
  // The shown rectangle is in the renderer's pixels, events in the window's.
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (window_ != nullptr) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (shown_.w <= 0 || shown_.h <= 0 || windowWidth <= 0 || windowHeight <= 0) return false;
  const double px = static_cast<double>(x) * outputWidth / windowWidth;
  const double py = static_cast<double>(y) * outputHeight / windowHeight;
  if (px < shown_.x || py < shown_.y || px >= shown_.x + shown_.w || py >= shown_.y + shown_.h) return false;
  *fx = (px - shown_.x + 0.5) / shown_.w;
  *fy = (py - shown_.y + 0.5) / shown_.h;
  return true;
}

void WindowDevice::handleText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x7F) continue;  // only plain ASCII has a PC key here
    if (c == suppressedText_) {
      suppressedText_ = 0;
      continue;
    }
    typeKey(pcKeyForCharacter(c));
  }
}

int WindowDevice::bioskey(int command) {
  if (command == kKeyPeek) {
    if (keys_.queue.empty()) {
      if (graphicsActive()) {
        pollEvents();
        presentIfDue();
        if (keys_.queue.empty() && closed_) keys_.queue.push_back(kKeyEscape);
      } else if (!scriptHasKeys(keys_) && terminal().keyWaiting()) {
        keys_.queue.push_back(terminal().readKey());
      }
    }
    return queuedKeyValue(keys_);
  }
  if (command == kKeyRead) {
    if (keys_.queue.empty()) {
      if (graphicsActive() || scriptHasKeys(keys_)) {
        waitForKey();
      } else {
        return terminal().readKey();
      }
    }
    const int key = takeQueuedKey(keys_);
    // The note stays through redraws and the pointer, until a key is pressed.
    if (!note_.empty() && key != kKeyRedraw && key != kKeyPointer) {
      note_.clear();
      dirty_ = true;
    }
    return key;
  }
  return 0;
}

void WindowDevice::waitForKey() {
  const bool pictureEnd = atPictureEnd_;
  atPictureEnd_ = false;
  if (pictureEnd && modernWindow_) {
    // A size the window took while the picture was drawn.
    pollEvents();
    atPictureEnd_ = true;
    const bool redraw = followWindowSize();
    atPictureEnd_ = false;
    if (redraw) return;
  }
  if (graphicsActive()) present(true);
  if (!keys_.queue.empty() || queueScriptKey(keys_)) return;
  if (!graphicsActive()) {
    terminal().waitForKey();
    return;
  }
  for (;;) {
    pollEvents();
    if (pictureEnd && keys_.queue.empty()) {
      atPictureEnd_ = true;
      const bool redraw = followWindowSize();
      atPictureEnd_ = false;
      if (redraw) return;
    }
    if (keys_.queue.empty() && closed_) keys_.queue.push_back(kKeyEscape);
    if (!keys_.queue.empty()) return;
    presentIfDue();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kEventWaitMs) != 0) handleEvent(event);
  }
}

void WindowDevice::delay(int milliseconds) {
  if (milliseconds <= 0) return;
  if (window_ == nullptr) {
    SDL_Delay(static_cast<std::uint32_t>(milliseconds));
    return;
  }
  const std::uint32_t start = SDL_GetTicks();
  const auto length = static_cast<std::uint32_t>(milliseconds);
  for (;;) {
    const std::uint32_t passed = SDL_GetTicks() - start;
    if (passed >= length) break;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(length - passed)) != 0) handleEvent(event);
  }
  presentIfDue();
}

void WindowDevice::toggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  present();
}

// --- title -------------------------------------------------------------------

void WindowDevice::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

ShownRect fitModernPicture(int outputWidth, int outputHeight) {
  ShownRect picture;
  const int w = outputWidth - 2 * kFrame;
  const int h = outputHeight - 2 * kFrame;
  if (w < 4 || h < 3) {
    picture.w = std::max(1, outputWidth);
    picture.h = std::max(1, outputHeight);
    return picture;
  }
  if (static_cast<std::int64_t>(w) * 3 <= static_cast<std::int64_t>(h) * 4) {
    picture.w = w;
    picture.h = std::max(1, w * 3 / 4);
  } else {
    picture.h = h;
    picture.w = std::max(1, h * 4 / 3);
  }
  if (picture.h > kWindowModernHeight) {
    picture.h = kWindowModernHeight;
    picture.w = kWindowModernHeight * 4 / 3;
  }
  picture.x = (outputWidth - picture.w) / 2;
  picture.y = (outputHeight - picture.h) / 2;
  return picture;
}

void WindowDevice::fileShown(const std::string& name) {
  cutReported_ = false;
  note_.clear();
  fileName_ = name;
  pictureNumber_ = 0;
  pictureTotal_ = -1;
  updateTitle();
}

void WindowDevice::picturesCounted(int total) {
  pictureTotal_ = total;
  updateTitle();
}

void WindowDevice::updateTitle() {
  std::string title = "ZANT - " + fileName_;
  if (pictureNumber_ > 0) {
    title += " - picture " + std::to_string(pictureNumber_);
    if (pictureTotal_ >= pictureNumber_) title += " of " + std::to_string(pictureTotal_);
  }
  setTitle(std::move(title));
}

void WindowDevice::pictureShown(int number) {
  atPictureEnd_ = true;
  pictureNumber_ = number;
  updateTitle();
}

void WindowDevice::fileCutShort(int number) {
  if (number > 0) pictureShown(number);
  // Said once for the file, though a redraw of the cut picture ends there again.
  if (cutReported_) return;
  cutReported_ = true;
  if (number > 0) {
    note_ = {fileName_ + " ends early", "picture " + std::to_string(number) + " is shown as far as it goes"};
    dirty_ = true;
  }
  if (number > 0) {
    std::fprintf(stderr, "zant: %s: warning: the file ends inside picture %d (shown as far as it goes)\n",
                 standardErrorName(fileName_).c_str(), number);
  } else {
    std::fprintf(stderr, "zant: %s: warning: the file ends before its END METAFILE\n",
                 standardErrorName(fileName_).c_str());
  }
}

// --- speaker -----------------------------------------------------------------

bool WindowDevice::openAudio() {
  if (audioReady_) return true;
  if (audioFailed_) return false;
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audioFailed_ = true;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kToneSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = fillAudio;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audioDevice_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioFailed_ = true;
    return false;
  }
  audioRate_ = obtained.freq > 0 ? obtained.freq : kToneSampleRate;
  audioReady_ = true;
  return true;
}

// A square wave of the current frequency; silence when it is 0.
void WindowDevice::fillAudio(void* self, std::uint8_t* stream, int length) {
  auto* device = static_cast<WindowDevice*>(self);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const int count = length / 2;
  for (int i = 0; i < count; ++i) {
    if (device->phaseStep_ == 0) {
      samples[i] = 0;
      continue;
    }
    device->phase_ += device->phaseStep_;
    samples[i] = (device->phase_ & 0x80000000u) != 0 ? kToneAmplitude
                                                     : static_cast<std::int16_t>(-kToneAmplitude);
  }
}

void WindowDevice::sound(int hertz) {
  if (hertz <= 0) {
    nosound();
    return;
  }
  if (!openAudio()) return;  // no audio: the beep is silent
  hertz = std::min(hertz, audioRate_ / 2);
  const std::uint64_t step = (static_cast<std::uint64_t>(hertz) << 32) /
                             static_cast<std::uint64_t>(audioRate_);
  SDL_LockAudioDevice(audioDevice_);
  phaseStep_ = static_cast<std::uint32_t>(step);
  SDL_UnlockAudioDevice(audioDevice_);
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void WindowDevice::nosound() {
  if (!audioReady_) return;
  SDL_LockAudioDevice(audioDevice_);
  phaseStep_ = 0;
  SDL_UnlockAudioDevice(audioDevice_);
}

}  // namespace zant
