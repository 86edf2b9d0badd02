// The wait at the end of a picture and the commands its keys give.
#pragma once

namespace zant {

struct Viewer;

// Called for END PICTURE, also for the one put in place of a primitive when
// a key interrupts the drawing.
void waitAtPictureEnd(Viewer& v);

// sound(1000), delay(100), speaker off; nothing when the beep is silenced.
void beep(Viewer& v);

}  // namespace zant
