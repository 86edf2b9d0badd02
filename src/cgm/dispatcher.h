// The element dispatcher: reads element after element of an open metafile
// and acts on each by its class and id, until END METAFILE, the end of the
// file, a read error or the user's Escape. A file that holds several
// complete metafiles one after another (BEGIN METAFILE right after END
// METAFILE) is interpreted metafile after metafile.
//
// Before every graphical primitive the keyboard is peeked at: a waiting key
// other than Enter, line feed and Space stops the drawing, and the end of
// the picture takes the key.
#pragma once

#include "cgm/interpreter.h"

namespace zant {

enum class DispatchOutcome {
  kFileDone,  // the file is over: go on with the next one
  kQuit,      // Escape at the end of a picture: the run ends
};

// Called with the BEGIN METAFILE header already read as the current
// element.
DispatchOutcome dispatchElements(Interpreter& in);

// The pictures of the file from its first byte (every BEGIN PICTURE of
// every metafile in it), counted once; the stream and the current element
// are left as they were.
std::int32_t countPictures(Interpreter& in);

// The control and attribute elements of the metafile's defaults
// replacement, applied again after the attributes were reset (a picture
// body starts or is redrawn).
void applyBodyDefaults(Interpreter& in);

// Pictures by number: each drawn without the keyboard (no peeks, no waits),
// as the viewer shows it when every wait is answered with Space.

// The view a picture is drawn at, as the zoom and pan keys leave it: zoomed
// in `zoomIns` times (KP+), then moved `right` steps to the right (negative:
// to the left) and `up` steps up (negative: down). A step the viewer refuses
// is left out; at most 256 pan steps each way count, more cross no picture.
// Like the viewer, which draws a picture again for each such key, a view
// draws the picture whole and then again from its body at the view.
struct PictureView {
  int zoomIns = 0;
  int right = 0;
  int up = 0;
  bool whole() const { return zoomIns == 0 && right == 0 && up == 0; }
};

enum class PictureOutcome {
  kComplete,  // drawn to its END PICTURE
  kCutShort,  // the file ends inside it: drawn as far as it goes
  kNone,      // no picture: the file is over
};

struct DrawnPicture {
  PictureOutcome outcome = PictureOutcome::kNone;
  std::int32_t number = 0;  // as the viewer numbers it, from the file's start
  bool fileCutShort = false;  // the file ends before its (last) END METAFILE
};

// Called with the BEGIN METAFILE header read as the current element, as
// dispatchElements is.
void startPictures(Interpreter& in);
// Draws on from where the last call stopped (or the start) to the next END
// PICTURE the viewer would show: every picture in turn, as the viewer shows
// them.
DrawnPicture drawNextPicture(Interpreter& in);
// Draws picture `number` (1 the first, counted over every metafile in the
// file) at `view`. The pictures before it are read past, not drawn: every
// element but the primitives acts as it would, so that the metafile's
// descriptor, the precisions, the colour selection mode, the character sets
// and the palette are as the picture's drawing finds them in the viewer
// (only the colours that the cells of a picture read past would have given
// slots are not given them). A number at or before the picture the last call
// drew reads the file again from its start; a later one reads on. A picture
// with no END PICTURE is not shown on its own: the one shown after it is
// (with its number).
DrawnPicture drawPicture(Interpreter& in, std::int32_t number, const PictureView& view = {});

}  // namespace zant
