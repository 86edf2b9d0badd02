// The text console: formatted messages and clearing the screen.
#pragma once

#include <string>
#include <string_view>

namespace zant {

class Console {
 public:
  virtual ~Console() = default;
  virtual void print(std::string_view text) = 0;
  // Clears the text screen. On a terminal this is an escape sequence; when
  // the output is a pipe or a file nothing is written.
  virtual void clrscr() = 0;
  virtual void flush() {}
};

// Text from outside (a metafile's strings, file names) as the console shows
// it: control characters, which would act on a terminal instead of being
// shown, become "?". Other bytes are kept.
std::string printable(std::string_view text);

// Standard output.
class StdoutConsole final : public Console {
 public:
  StdoutConsole();
  void print(std::string_view text) override;
  void clrscr() override;
  void flush() override;

 private:
  bool terminal_;
};

// Collects everything in a string; for tests.
class StringConsole final : public Console {
 public:
  void print(std::string_view text) override { text_.append(text); }
  void clrscr() override { ++clears_; }
  const std::string& text() const { return text_; }
  int clears() const { return clears_; }

 private:
  std::string text_;
  int clears_ = 0;
};

}  // namespace zant
