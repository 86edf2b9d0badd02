// The keyboard of the text console, for the modes that draw nothing.
//
// On a terminal, one key is taken at a time without waiting for Enter: the
// terminal is in raw mode (no line editing, no echo) from the first key read
// until this object goes away, and is put back also when the program is
// stopped by a signal. Escape
// sequences of the cursor and function keys become the PC key codes (0 and a
// scan code), so an arrow key is not mistaken for Escape.
//
// When standard input is not a terminal, every byte read is one key, and the
// end of the input counts as Escape.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace zant {

class TerminalKeyboard {
 public:
  explicit TerminalKeyboard(int fd = 0);
  ~TerminalKeyboard();
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  // Non-zero when a key waits (it stays queued); never blocks.
  bool keyWaiting();
  // Waits for a key and takes it: character in the low byte, scan code high.
  std::uint16_t readKey();
  // Waits until a key waits.
  void waitForKey();

 private:
  // Reads what the input holds; waits up to timeoutMs (-1: forever).
  void fill(int timeoutMs);
  void decode();
  void gather(int timeoutMs);

  class RawMode;

  int fd_;
  bool terminal_;
  std::unique_ptr<RawMode> raw_;
  bool ended_ = false;
  std::deque<unsigned char> bytes_;
  std::deque<std::uint16_t> keys_;
};

// Turns the escape sequence after an Escape byte into a PC key code; 0 when
// the bytes are not a sequence this knows. `length` receives how many bytes
// after the Escape belong to the sequence (0 when incomplete or unknown).
std::uint16_t decodeTerminalSequence(const unsigned char* bytes, int count, int* length);

}  // namespace zant
