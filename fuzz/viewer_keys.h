// The keys the whole-viewer fuzz target (and its regression test) answers
// the viewer's waits with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_script.h"

namespace zant::fuzz {

// Zoom in to the deepest level, pan every way, zoom out twice, then flip
// every setting, each of which shows the file again from its start, then go
// to the last picture, back one, and to the first. The waits after the
// script are answered with Space.
inline constexpr const char* kViewerScript =
    "KP+ KP+ KP+ KP+ KP+ Up Down Left Right KP- KP- F G M D T H L J S End PgUp Home";

// The keys typed ahead when the selector byte asks for them.
inline constexpr const char* kTypedAheadKeys[8] = {"Space", "KP+", "KP-", "Up",
                                                    "Esc",   "F",   "x",   "Enter"};

// The script for the input `data`: the plain script, or, when the last
// byte has its two top bits set, the same with key (bits 3-5) typed ahead
// after (bits 0-2) x 37 peeks into the first drawing and into the redraw
// at the deepest zoom.
inline std::string viewerScriptText(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t selector = size > 0 ? data[size - 1] : 0;
  if ((selector & 0xC0) != 0xC0) return kViewerScript;
  const std::string ahead = std::string(kTypedAheadKeys[(selector >> 3) & 7]) + "@" +
                            std::to_string((selector & 7) * 37);
  return ahead + " KP+ KP+ KP+ KP+ KP+ " + ahead +
         " Up Down Left Right KP- KP- F G M D T H L J S End PgUp Home";
}

inline std::vector<ScriptedKey> viewerKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptedKey> keys;
  if (!parseKeyScript(viewerScriptText(data, size), &keys, nullptr)) std::abort();
  return keys;
}

}  // namespace zant::fuzz
