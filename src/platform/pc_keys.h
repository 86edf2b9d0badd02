// PC keyboard codes as the BIOS reports them: character in the low byte,
// scan code in the high byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/viewer_console.h"  // makeKey

namespace zant {

// The characters (low byte of a keystroke) the viewer acts on.
enum PcCharacter : int {
  kCharLineFeed = 10,  // Ctrl+J
  kCharEnter = 13,
  kCharEscape = 27,
  kCharSpace = 32,
  kCharBackspace = 8,
};

// The character of a keystroke, and its scan code.
constexpr int keyCharacter(int key) { return key & 0xFF; }
constexpr int keyScanCode(int key) { return (key >> 8) & 0xFF; }

// Scan codes the viewer and the front ends name.
enum PcScanCode : int {
  kScanEscape = 1,
  kScanMinus = 12,
  kScanEquals = 13,  // the main keyboard's "+" is shifted "="
  kScanBackspace = 14,
  kScanTab = 15,
  kScanEnter = 28,
  kScanLineFeed = 36,  // Ctrl+J: the J key
  kScanSpace = 57,
  kScanF1 = 59,  // F1 to F10 are 59 to 68
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanKeypadMinus = 74,
  kScanLeft = 75,
  kScanKeypad5 = 76,
  kScanRight = 77,
  kScanKeypadPlus = 78,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

// The keystrokes of the keys the viewer acts on, whole.
inline constexpr std::uint16_t kKeyEnter = makeKey(kCharEnter, kScanEnter);
inline constexpr std::uint16_t kKeyLineFeed = makeKey(kCharLineFeed, kScanLineFeed);
inline constexpr std::uint16_t kKeyEscape = makeKey(kCharEscape, kScanEscape);
inline constexpr std::uint16_t kKeySpace = makeKey(kCharSpace, kScanSpace);
// No keyboard's: a front end whose screen changed size asks the picture
// shown to be drawn again with it (the window of a modern screen).
inline constexpr std::uint16_t kKeyRedraw = makeKey(0, 0xFE);
// No keyboard's either: the pointer did something (ViewerConsole::takePointerAction).
inline constexpr std::uint16_t kKeyPointer = makeKey(0, 0xFD);

// How many typed keystrokes the keyboard holds; one typed while it is full
// is dropped, so that no backlog of auto-repeated keys can build up.
inline constexpr std::size_t kKeyboardBufferKeys = 15;

// The key a typed character gives on the main keyboard: the character with
// the scan code of the key that types it (0 when the character has no key of
// its own). Control characters 8, 9, 10, 13 and 27 give Backspace, Tab,
// Ctrl+J, Enter and Escape.
std::uint16_t pcKeyForCharacter(unsigned char character);

// The key a command wait acts on for a typed key. Keyboards without a keypad
// zoom with the main keyboard: its "+" (and "=", the same key unshifted)
// stands for keypad +, its "-" for keypad -; "q" or "Q" ends the run as
// Escape does. Every other key is itself.
std::uint16_t commandKey(std::uint16_t key);

}  // namespace zant
