// The browser front end: the raster device shown in the page's canvas, with
// the page's key events, a Web Audio tone and the browser's clock.
//
// The viewer's code blocks in its key waits and delays. Built with Asyncify,
// those waits sleep (emscripten_sleep): the call stack is put aside, the
// browser runs its events, and the viewer goes on where it stopped when a
// key has come. While a picture is drawn, the keyboard peeks let the browser
// run its events about every kYieldIntervalMs, and the canvas shows the
// drawing so far; so the page stays responsive through long pictures.
//
// Keys come from the page (typeKey, typeCharacter) into a keyboard of
// kKeyboardBufferKeys keys. A key script (the page's keys= parameter) answers
// the waits first, exactly as the headless front end answers them (KEY@N
// counts keyboard peeks); after the script, the waits wait for the page's
// keys. stop() answers every wait and peek with Escape, so that a run ends
// soon, wherever it is.
//
// A message about a file (not found, no CGM file) is shown on the text
// screen in the canvas, as the run ends. F1 and "?" draw the key help over
// the picture; the pointer's commands come from the page (pointer).
//
// What the page shows is handed to its script through the functions of
// web_page.js: each presented frame (8-bit RGBA, the screen's own size), the
// border colour, the file and picture numbers, the waits, the tone.
//
// With a modern screen (true colour at the canvas's size, smooth or not)
// the frame handed over is that screen's picture as zant-export writes it,
// background opaque. Turning it into RGBA costs a pass over the whole
// drawing frame (16 times the picture on a smooth one), so while a picture
// is drawn it is shown no more often than every few times that cost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "raster/raster_device.h"

namespace zant {

class WebDevice : public RasterDevice {
 public:
  // `modern`: a modern screen (width above 0) instead of the 16-colour one.
  WebDevice(AdapterCode adapter, std::vector<ScriptedKey> script, const ModernScreen& modern = {});

  int detectAdapter() override { return adapter(); }
  int bioskey(int command) override;
  void waitForKey() override;
  void delay(int milliseconds) override;
  void sound(int hertz) override;
  void nosound() override;
  void fileShown(const std::string& name) override;
  void pictureShown(int number) override;
  void fileCutShort(int number) override;
  bool waitsAtCutPicture() const override { return true; }
  // The modern screen is the page's modern viewer: the last picture stays,
  // Left at the whole picture goes back, a pattern's files need no prompt.
  bool modernViewer() const override { return modernScreen() != nullptr; }
  bool showHelp(const std::vector<std::string>& lines) override;
  void hideHelp() override;
  bool takePointerAction(PointerAction* action) override;

  // The pointer on the canvas (web_page.js): queued with the key kKeyPointer.
  void pointer(const PointerAction& action);
  // The canvas has a new size: the modern screen takes it at the picture's
  // end and the picture is drawn again.
  void resize(int width, int height);

  // A key from the page: a whole PC key (character low, scan code high), or
  // a typed ASCII character (with the scan code of the key that types it).
  void typeKey(std::uint16_t key);
  void typeCharacter(unsigned char character);
  // Ends the run: every wait and peek from now on finds Escape.
  void stop() { stopping_ = true; }

  // Shows the screen in the canvas now.
  void present();
  int keyWaits() const { return keyWaits_; }

 private:
  // Lets the browser run its events when the last chance is long enough ago.
  void yieldIfDue();

  KeyScriptPlayer keys_;  // the script, then the page's keys
  bool stopping_ = false;
  int keyWaits_ = 0;
  double lastYield_ = 0;
  double lastPresent_ = 0;
  double presentCostMs_ = 0;  // what the last present of a drawing took
  std::vector<std::uint8_t> rgba_;
  std::vector<PointerAction> pointerActions_;
  std::vector<std::string> panel_;  // the text shown over the picture
  bool atPictureEnd_ = false;         // the next key wait is a picture's end
  bool waitingAtPictureEnd_ = false;  // the key wait in progress (or last) is one
  int pendingWidth_ = 0;  // a size the canvas took, not yet drawn at
  int pendingHeight_ = 0;
};

}  // namespace zant
