#include "cgm/picture_end.h"

#include "driver/viewer.h"
#include "platform/device.h"

namespace zant {

void beep(Viewer& v) {
  if (v.settings.noBeep != 0) return;
  v.device.sound(1000);
  v.device.delay(100);
  v.device.nosound();
}

void waitAtPictureEnd(Viewer& v) {
  Device& device = v.device;
  device.delay(100);
  for (;;) {
    device.waitForKey();
    int key = device.bioskey(kKeyRead);
    int character = key & 0xFF;
    if (character == 13 || character == 10 || character == 32) return;
    if (character == 27) {
      v.dispatcher.metafileDone = 1;
      v.run.quitRequested = 1;
      return;
    }
    // Any other key leaves the picture as it is.
    beep(v);
  }
}

}  // namespace zant
