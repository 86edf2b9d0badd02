#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace zant {

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

StdoutConsole::StdoutConsole() : terminal_(isatty(STDOUT_FILENO) == 1) {}

void StdoutConsole::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdoutConsole::clrscr() {
  // Only a terminal has a screen to clear; a pipe or a file gets exactly the
  // messages.
  if (terminal_) std::fputs("\x1b[H\x1b[2J", stdout);
}

void StdoutConsole::flush() { std::fflush(stdout); }

}  // namespace zant
