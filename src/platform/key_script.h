// Key scripts: the keys a headless run (or a scripted window) answers its key
// waits with, written as a list of names.
//
// Items are separated by blanks or commas. A single character stands for
// itself, with the scan code of the key that types it ("J" is 'J' with scan
// code 36, "+" and "-" are the main keyboard's keys). Names, in any case:
//   Enter, LF (Ctrl+J), Space, Esc, Tab, Backspace,
//   Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, KP5,
//   KP+, KP- (the keypad's plus and minus), Comma, F1 to F12,
// and 0xHHHH for any raw bioskey value (character low, scan code high).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

// The key one item names; nothing when the item is unknown.
std::optional<std::uint16_t> keyFromName(std::string_view item);

// Parses a whole script into *keys (replacing what it held). On an unknown
// item returns false and sets *error to a message naming it.
bool parseKeyScript(std::string_view text, std::vector<std::uint16_t>* keys, std::string* error);

}  // namespace zant
