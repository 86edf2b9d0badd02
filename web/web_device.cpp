#include "web_device.h"

#include <emscripten.h>

#include <utility>

#include "platform/pc_keys.h"
#include "platform/text_panel.h"

namespace zant {
namespace {

// While a picture is drawn, the browser gets its events and the canvas the
// drawing so far at least this often.
constexpr double kYieldIntervalMs = 50;
// ... but the time between two such shows is at least this many times what
// showing took (a large or smooth modern screen is slow to turn into RGBA).
constexpr double kPresentCostShare = 4;

// The page's side (web_page.js keeps the canvas, the counter and the tone).
EM_JS(void, pageShowFrame, (const std::uint8_t* rgba, int width, int height, int red, int green,
                            int blue),
      {
        zantPage.showFrame(HEAPU8.slice(rgba, rgba + width * height * 4), width, height, red, green,
                           blue);
      });
EM_JS(void, pageWaits, (int number, int idle), { zantPage.waiting(number, idle !== 0); });
EM_JS(void, pageFileShown, (const char* name), { zantPage.fileShown(UTF8ToString(name)); });
EM_JS(void, pagePictureShown, (int number), { zantPage.pictureShown(number); });
EM_JS(void, pageFileCutShort, (int number), { zantPage.fileCutShort(number); });
EM_JS(void, pageTone, (int hertz), { zantPage.tone(hertz); });
// Sleeps until the page has a key for the viewer (or stops it).
EM_ASYNC_JS(void, pageKeyAwaited, (), {
  await new Promise(function(resolve) { zantPage.keyAwaited(resolve); });
});

}  // namespace

WebDevice::WebDevice(AdapterCode adapter, std::vector<ScriptedKey> script,
                     const ModernScreen& modern)
    : RasterDevice(adapter) {
  if (modern.width > 0) useModernScreen(modern);
  // Keys typed ahead count the peeks, as in zant-export, so that the page
  // shows the screens zant-export --screens records for the same script.
  startKeyScript(keys_, std::move(script), TypedAhead::kAfterPeeks);
  lastYield_ = emscripten_get_now();
}

void WebDevice::typeKey(std::uint16_t key) {
  if (key != 0 && keys_.queue.size() < kKeyboardBufferKeys) keys_.queue.push_back(key);
}

void WebDevice::typeCharacter(unsigned char character) {
  if (character < 0x20 || character >= 0x7F) return;
  typeKey(pcKeyForCharacter(character));
}

void WebDevice::yieldIfDue() {
  const double now = emscripten_get_now();
  if (now - lastYield_ < kYieldIntervalMs) return;
  // The drawing so far, unless showing it would take a good part of the time.
  if (graphicsActive() && framePresentable() &&
      now - lastPresent_ >= kPresentCostShare * presentCostMs_) {
    present();
    lastPresent_ = emscripten_get_now();
    presentCostMs_ = lastPresent_ - now;
  }
  emscripten_sleep(0);
  lastYield_ = emscripten_get_now();
}

int WebDevice::bioskey(int command) {
  if (command == kKeyPeek) {
    if (stopping_) {
      if (keys_.queue.empty()) keys_.queue.push_back(kKeyEscape);
    } else {
      scriptPeek(keys_);
      if (keys_.queue.empty()) yieldIfDue();
    }
    return queuedKeyValue(keys_);
  }
  if (command == kKeyRead) {
    for (;;) {
      if (keys_.queue.empty()) waitForKey();
      const int key = takeQueuedKey(keys_);
      if (key != kKeyRedraw) return key;
      // A new size is drawn at a picture's end; elsewhere the redraw it
      // asked for is no key, and the size waits for the next picture's end.
      if (!waitingAtPictureEnd_) continue;
      if (pendingWidth_ > 0 && modernScreen() != nullptr) {
        const TrueColourRaster* modern = modernScreen();
        if (modern->screen().width != pendingWidth_ || modern->screen().height != pendingHeight_) {
          resizeModernScreen(pendingWidth_, pendingHeight_);
        }
        pendingWidth_ = pendingHeight_ = 0;
      }
      return key;
    }
  }
  return 0;
}

void WebDevice::waitForKey() {
  waitingAtPictureEnd_ = atPictureEnd_;
  atPictureEnd_ = false;
  ++keyWaits_;
  if (graphicsActive()) present();
  scriptWaitBegins(keys_);
  if (keys_.queue.empty() && !stopping_ && scriptHasKeys(keys_)) {
    pageWaits(keyWaits_, 0);
    queueScriptKey(keys_);
    return;
  }
  // After the script the waits wait for the page's keys.
  pageWaits(keyWaits_, keys_.queue.empty() && !stopping_ ? 1 : 0);
  while (keys_.queue.empty() && !stopping_) pageKeyAwaited();
  if (keys_.queue.empty()) keys_.queue.push_back(kKeyEscape);
  lastYield_ = emscripten_get_now();
}

void WebDevice::delay(int milliseconds) {
  if (milliseconds <= 0 || stopping_) return;
  if (graphicsActive() && framePresentable()) present();
  emscripten_sleep(static_cast<unsigned>(milliseconds));
  lastYield_ = emscripten_get_now();
}

void WebDevice::sound(int hertz) {
  if (hertz <= 0) {
    nosound();
    return;
  }
  pageTone(hertz);
}

void WebDevice::nosound() { pageTone(0); }

void WebDevice::fileShown(const std::string& name) {
  pageFileShown(name.c_str());
}

void WebDevice::pictureShown(int number) {
  atPictureEnd_ = true;
  pagePictureShown(number);
}

bool WebDevice::showHelp(const std::vector<std::string>& lines) {
  if (!graphicsActive()) return false;
  panel_ = lines;
  present();
  return true;
}

void WebDevice::hideHelp() {
  if (panel_.empty()) return;
  panel_.clear();
  present();
}

void WebDevice::pointer(const PointerAction& action) {
  if (keys_.queue.size() >= kKeyboardBufferKeys) return;
  if (action.kind == PointerAction::Kind::kMove && !pointerActions_.empty() &&
      pointerActions_.back().kind == PointerAction::Kind::kMove) {
    // A drag's moves not yet taken are one move.
    pointerActions_.back().dx += action.dx;
    pointerActions_.back().dy += action.dy;
    return;
  }
  pointerActions_.push_back(action);
  typeKey(kKeyPointer);
}

bool WebDevice::takePointerAction(PointerAction* action) {
  if (pointerActions_.empty()) return false;
  *action = pointerActions_.front();
  pointerActions_.erase(pointerActions_.begin());
  return true;
}

void WebDevice::resize(int width, int height) {
  if (modernScreen() == nullptr || width <= 0 || height <= 0) return;
  pendingWidth_ = width;
  pendingHeight_ = height;
  typeKey(kKeyRedraw);
}

void WebDevice::fileCutShort(int number) {
  pageFileCutShort(number);
}

void WebDevice::present() {
  const Rgb6 border = borderColour();
  if (TrueColourRaster* modern = modernScreen(); modern != nullptr) {
    ShownColours shown = shownColours();
    shown.transparent = false;
    const int mw = modern->screen().width;
    const int mh = modern->screen().height;
    rgba_.resize(static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh) * 4);
    modern->writeRows(0, mh, shown, rgba_.data());
    if (!panel_.empty()) drawTextPanel({rgba_.data(), mw, mh, 4}, panel_, panelScale(mh));
    pageShowFrame(rgba_.data(), mw, mh, eightBit(border.red), eightBit(border.green),
                  eightBit(border.blue));
    return;
  }
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) return;
  std::uint8_t colours[16][3];
  for (int value = 0; value < 16; ++value) {
    const Rgb6 shown = shownColour(value);
    colours[value][0] = eightBit(shown.red);
    colours[value][1] = eightBit(shown.green);
    colours[value][2] = eightBit(shown.blue);
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  rgba_.resize(pixels * 4);
  const std::uint8_t* from = frame();
  std::uint8_t* to = rgba_.data();
  for (std::size_t i = 0; i < pixels; ++i, to += 4) {
    const std::uint8_t* c = colours[from[i] & 15];
    to[0] = c[0];
    to[1] = c[1];
    to[2] = c[2];
    to[3] = 255;
  }
  if (!panel_.empty()) drawTextPanel({rgba_.data(), w, h, 4}, panel_, 1);
  pageShowFrame(rgba_.data(), w, h, eightBit(border.red), eightBit(border.green),
                eightBit(border.blue));
}

}  // namespace zant
