// The terminal keyboard of the text modes: bytes from a pipe, the end of the
// input, and the escape sequences of cursor and function keys.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/pc_keys.h"
#include "platform/terminal_keyboard.h"

namespace zant {
namespace {

TEST(TerminalKeyboard, EveryByteOfAPipeIsOneKeyAndTheEndIsEscape) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string typed = "  \rq\x1b[A";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(fds[1]);
  TerminalKeyboard keys(fds[0]);
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), makeKey(' ', kScanSpace));
  EXPECT_EQ(keys.readKey(), makeKey(' ', kScanSpace));
  EXPECT_EQ(keys.readKey(), makeKey(13, kScanEnter));
  EXPECT_EQ(keys.readKey(), makeKey('q', 16));
  // A pipe is no terminal: its escape sequences are plain bytes.
  EXPECT_EQ(keys.readKey() & 0xFF, 27);
  EXPECT_EQ(keys.readKey() & 0xFF, '[');
  EXPECT_EQ(keys.readKey() & 0xFF, 'A');
  // The end of the input answers every further wait with Escape.
  EXPECT_EQ(keys.readKey(), makeKey(27, kScanEscape));
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), makeKey(27, kScanEscape));
  close(fds[0]);
}

TEST(TerminalKeyboard, OnATerminalKeysComeOneAtATimeAndSequencesAreDecoded) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal here";
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    TerminalKeyboard keys(slave);
    // No Enter is needed: a single key is there at once.
    ASSERT_EQ(write(master, "q", 1), 1);
    EXPECT_EQ(keys.readKey(), makeKey('q', 16));
    // An arrow key is not Escape; a lone Escape is.
    ASSERT_EQ(write(master, "\x1b[A\x1bOk\r", 7), 7);
    EXPECT_EQ(keys.readKey(), makeKey(0, kScanUp));
    EXPECT_EQ(keys.readKey(), makeKey('+', kScanKeypadPlus));
    EXPECT_EQ(keys.readKey(), makeKey(13, kScanEnter));
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    EXPECT_EQ(keys.readKey(), makeKey(27, kScanEscape));
    EXPECT_FALSE(keys.keyWaiting());
  }
  // The terminal is as it was: canonical input with echo.
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(after.c_iflag & ICRNL, before.c_iflag & ICRNL);
  close(master);
  close(slave);
}

TEST(TerminalKeyboard, EscapeSequencesBecomePcKeys) {
  struct Case {
    const char* bytes;  // after the Escape byte
    std::uint16_t key;
    int length;
  };
  const Case cases[] = {
      {"[A", makeKey(0, kScanUp), 2},           {"[B", makeKey(0, kScanDown), 2},
      {"[D", makeKey(0, kScanLeft), 2},         {"OC", makeKey(0, kScanRight), 2},
      {"[5~", makeKey(0, kScanPageUp), 3},      {"[4~", makeKey(0, kScanEnd), 3},
      {"[E", makeKey(0, kScanKeypad5), 2},      {"OP", makeKey(0, kScanF1), 2},
      {"[21~", makeKey(0, kScanF1 + 9), 4},     {"[24~", makeKey(0, kScanF12), 4},
      {"Ok", makeKey('+', kScanKeypadPlus), 2}, {"Om", makeKey('-', kScanKeypadMinus), 2},
      {"[1;5A", 0, 5},                          // unknown, swallowed whole
      {"[", 0, 0},                              // incomplete
      {"x", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int length = -1;
    const std::string text = c.bytes;
    EXPECT_EQ(decodeTerminalSequence(reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()), &length),
              c.key);
    EXPECT_EQ(length, c.length);
  }
}

TEST(PcKeys, CharactersGetTheScanCodesOfTheirKeys) {
  struct Case {
    unsigned char c;
    int scan;
  };
  const Case cases[] = {{'J', 36}, {'j', 36}, {'f', 33}, {'+', kScanEquals}, {'-', kScanMinus},
                        {'1', 2},  {'0', 11}, {'m', 50}, {'Q', 16},          {'/', 53}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(pcKeyForCharacter(c.c), makeKey(c.c, c.scan));
  }
}

}  // namespace
}  // namespace zant
