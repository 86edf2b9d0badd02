// The window front end: the raster device shown in an SDL2 window, with the
// keyboard, a delay that sleeps and a speaker tone.
//
// detectAdapter finds no adapter when no display can be opened; otherwise
// the adapter is VGA colour, or what ZANT_ADAPTER names ("vga", "ega",
// "vga-mono", "none"). initgraph opens the window: the screen at the largest
// whole scale that fits the desktop, 640 x 350 stretched to 4:3, framed in
// the border colour. While the window is open the keys are its key events;
// closing it answers this and every later key wait with Escape. Without
// graphics (the text modes) keys come from the terminal. The keyboard holds
// kKeyboardBufferKeys typed keys and drops those typed while it is full.
//
// Two environment variables serve tests: ZANT_WINDOW_SNAPSHOT=DIR writes the
// frame presented at each key wait to DIR/0001.png, DIR/0002.png, ... (the
// screen at scale 1, as zant-export writes it; with ZANT_WINDOW_SNAPSHOT_SHOWN
// set, the picture as the window shows it, at the window's pixels), and ZANT_WINDOW_KEYS=KEYS
// answers the key waits with a key script before the real keyboard (a key
// typed ahead, KEY@N, is queued together with the wait's key before it, as if
// N were 0).
//
// The title names the file and "picture N of M". F1 and "?" show the key
// help over the picture, a message about the file (not found, no CGM file)
// is shown in the window until a key is pressed, and a file that ends early
// says so at the foot of the picture. The wheel zooms about the pointer, a
// drag moves the zoomed view, a click goes on; Ctrl+W and Ctrl+Q close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "raster/raster_device.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_Rect;

namespace zant {

class TerminalKeyboard;

// Where the window shows the screen, in window pixels.
struct ShownRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const ShownRect&) const = default;
};

// The screen's place in a window of the given size: the largest 4:3
// rectangle that fits, centred, the rest in the border colour; within a
// thin frame of a whole multiple of 640 x 480, that multiple, so that every
// screen pixel is a square of whole window pixels. The window scales to it
// by the nearest pixel, never smoothing.
ShownRect fitPicture(int outputWidth, int outputHeight);

// The modern screen's place in a window of the given size: the largest 4:3
// rectangle inside a frame of 8 pixels, centred, at most
// kWindowModernHeight rows. The modern screen is drawn at that size.
inline constexpr int kWindowModernHeight = 8192;
ShownRect fitModernPicture(int outputWidth, int outputHeight);

class WindowDevice : public RasterDevice {
 public:
  // modern: the window shows a modern screen (true colour) of its own size,
  // drawn again at the new size when the window's size changes.
  // `strokedText`: the modern window's text in the stroked fonts
  // (--fonts stroke), not the files' outline fonts.
  explicit WindowDevice(bool modern = false, bool strokedText = false);
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  void initgraph(int driver, int mode) override;
  void closegraph() override;

  int detectAdapter() override;
  std::string displayProblem() const override { return displayProblem_; }
  int bioskey(int command) override;
  void waitForKey() override;
  void delay(int milliseconds) override;
  void sound(int hertz) override;
  void nosound() override;
  void fileShown(const std::string& name) override;
  void pictureShown(int number) override;
  void fileCutShort(int number) override;
  bool waitsAtCutPicture() const override { return true; }
  bool countsPictures() const override { return true; }
  void picturesCounted(int total) override;
  bool modernViewer() const override { return modernWindow_; }
  bool showHelp(const std::vector<std::string>& lines) override;
  void hideHelp() override;
  bool showMessage(const std::string& text) override;
  bool takePointerAction(PointerAction* action) override;

  // The window's title: "ZANT", then the file and the picture shown.
  const std::string& title() const { return title_; }
  // Where the screen was last shown in the window, and the window itself
  // (nullptr when closed); for tests.
  ShownRect shownPicture() const { return shown_; }
  SDL_Window* window() const { return window_; }

 protected:
  void screenChanged() override;
  // The pointer over the shown picture, as fractions of its width and
  // height (0 at the left and top, 1 at the right and bottom). A click a
  // subclass takes (true) does not go on as Space does.
  virtual void pointerHovered(double x, double y) {
    (void)x;
    (void)y;
  }
  virtual bool pointerClicked(double x, double y) {
    (void)x;
    (void)y;
    return false;
  }
  // A key typed in the window, before it is queued; true: a subclass took it.
  virtual bool keyTaken(std::uint16_t key) {
    (void)key;
    return false;
  }
  // A key typed on the keyboard: queued unless the keyboard is full.
  void typeKey(std::uint16_t key);
  void setTitle(std::string title);

 private:
  bool initVideo();
  bool createWindow();
  bool openWindow();
  // The modern screen the window's size calls for.
  ModernScreen windowScreen() const;
  // At a picture's end, after the window changed size: the modern screen
  // takes the new size and the picture is drawn again. True when it was.
  bool followWindowSize();
  void closeWindow();
  void present(bool capture = false);
  void capturePicture(const SDL_Rect& picture);
  void presentIfDue();
  void pollEvents();
  void handleEvent(const SDL_Event& event);
  void handleKeyDown(const SDL_Event& event);
  void handleText(const char* text);
  // A window position as fractions of the shown picture; false outside it.
  bool pictureFraction(int x, int y, double* fx, double* fy) const;
  TerminalKeyboard& terminal();
  bool openAudio();
  static void fillAudio(void* self, std::uint8_t* stream, int length);

  void toggleFullScreen();

  // The pointer: a wheel notch or a drag becomes an action and the key
  // kKeyPointer; a left click that does not drag goes on as Space does.
  void pointerZoom(bool in);
  void pointerMoved(int x, int y);
  // A window position as a fraction of the shown screen (PointerAction).
  std::int32_t fractionX(int windowX) const;
  std::int32_t fractionY(int windowY) const;
  void updateTitle();

  std::vector<PointerAction> pointerActions_;
  bool buttonDown_ = false;
  bool dragging_ = false;
  int pressX_ = 0;  // window pixels where the left button went down
  int pressY_ = 0;
  int dragX_ = 0;   // where the drag was last turned into a move
  int dragY_ = 0;
  // Text shown over the picture: the key help or a message (middle), a note
  // that the file ends early (bottom) until the next key.
  std::vector<std::string> panel_;
  std::vector<std::string> note_;
  int pictureNumber_ = 0;
  int pictureTotal_ = -1;
  std::string fileName_;
  std::string displayProblem_;
  bool cutReported_ = false;  // the file shown was said to end early
  std::string title_ = "ZANT";
  bool videoReady_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureHeight_ = 0;
  int textureWidth_ = 0;
  bool modernWindow_ = false;
  bool strokedText_ = false;
  bool resized_ = false;        // the window's size changed since the screen took it
  bool atPictureEnd_ = false;   // the next key wait is a picture's end
  std::vector<std::uint8_t> rgb_;
  ShownRect shown_;
  std::uint32_t lastPresent_ = 0;
  bool dirty_ = true;
  bool closed_ = false;
  int suppressedText_ = 0;  // the character a keypad key's own text event repeats
  // The keys: ZANT_WINDOW_KEYS's script, then those typed in the window.
  KeyScriptPlayer keys_;
  std::unique_ptr<TerminalKeyboard> terminal_;

  std::string snapshotDirectory_;
  bool snapshotAsShown_ = false;
  int snapshots_ = 0;

  bool audioReady_ = false;
  bool audioFailed_ = false;
  std::uint32_t audioDevice_ = 0;
  int audioRate_ = 0;
  std::uint32_t phase_ = 0;      // touched by the audio thread only
  std::uint32_t phaseStep_ = 0;  // written under the audio device lock
};

}  // namespace zant
