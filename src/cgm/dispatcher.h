// The element dispatcher: reads element after element of an open metafile
// and acts on each by its class and id, until END METAFILE, the end of the
// file, a read error or a request to stop.
#pragma once

namespace zant {

struct Viewer;

// Called with the BEGIN METAFILE header already read as the current element.
void dispatchElements(Viewer& v);

}  // namespace zant
