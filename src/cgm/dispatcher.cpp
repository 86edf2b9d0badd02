#include "cgm/dispatcher.h"

#include "cgm/element_reader.h"
#include "cgm/picture_end.h"
#include "driver/viewer.h"
#include "platform/device.h"

namespace zant {
namespace {

constexpr int kClassDelimiter = 0;
constexpr int kClassPrimitive = 4;

// A key other than line feed, Enter and Space, pressed while a picture is
// drawn, stops the drawing before the next primitive; it stays queued for the
// wait at the end of the picture.
bool drawingInterrupted(Device& device) {
  int key = device.bioskey(kKeyPeek);
  if (key == 0) return false;
  int character = key & 0xFF;
  return character != 10 && character != 13 && character != 32;
}

void beginPictureBody(Viewer& v) {
  DispatcherState& d = v.dispatcher;
  if (skipElement(v.reader) == 0) {
    d.metafileDone = 1;
    return;
  }
  d.bodyPosition = v.stream.tell();
  v.device.cleardevice();
}

}  // namespace

void dispatchElements(Viewer& v) {
  ElementReader& r = v.reader;
  DispatcherState& d = v.dispatcher;
  d.metafileDone = 0;
  d.bodyPosition = 0;
  while (d.metafileDone == 0 && !streamFailed(r)) {
    if (r.elementClass == kClassPrimitive && drawingInterrupted(v.device)) {
      skipElement(r);
      r.elementClass = kClassDelimiter;
      r.elementId = 5;
    }
    if (r.elementClass == kClassDelimiter) {
      switch (r.elementId) {
        case 2:  // END METAFILE
          d.metafileDone = 1;
          break;
        case 4:  // BEGIN PICTURE BODY
          beginPictureBody(v);
          break;
        case 5:  // END PICTURE
          waitAtPictureEnd(v);
          break;
        default:
          break;
      }
    }
    if (d.metafileDone == 0 && skipElement(r) == 0) d.metafileDone = 1;
    if (d.metafileDone == 0) readElementHeader(r);
  }
}

}  // namespace zant
