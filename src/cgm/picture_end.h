// The wait at the end of a picture and the commands its keys give: the
// next picture, the end of the run, zooming and panning (the picture is
// drawn again from its body), and switching a setting (the whole file is
// shown again from its first byte).
#pragma once

#include <string>
#include <vector>

#include "cgm/interpreter.h"

namespace zant {

enum class PictureEndOutcome {
  kGoOn,        // Enter, line feed, Space: the element after END PICTURE
  kQuit,        // Escape: the file and the run end
  kShownAgain,  // the stream was moved back: the picture body or the file again
};

// Called for END PICTURE, also for the one put in place of a primitive when
// a key interrupted the drawing (that key is then the one taken). Besides
// the keys of old, PgDn goes on, PgUp and BackSpace go back a picture, Home
// and End show the first and the last, 1 and 0 the whole picture, F1 and
// "?" the key help (when the device shows it), and the pointer zooms and
// moves the view. On a modern viewer Left at the whole picture goes back
// and the last picture of the run stays until Escape.
PictureEndOutcome waitAtPictureEnd(Interpreter& in);

// Seeks back to the picture body and resets the mapping and attributes for
// the view window; the palette stays.
void redrawPicture(Interpreter& in);
// For the letters J, F, T, L, H, S, M, G and D (upper case): clears the
// screen, switches the letter's setting and seeks back to the start of the
// file, so that it is shown again from its first picture. False, doing
// nothing, for any other key.
bool restartFile(Interpreter& in, char key);

// The key help the front ends show for F1 and "?", a line a key.
std::vector<std::string> keyHelpLines();

// sound(1000), delay(100), speaker off; nothing when the beep is silenced.
void beep(ViewerConsole& device, const ViewerSettings& settings);

}  // namespace zant
