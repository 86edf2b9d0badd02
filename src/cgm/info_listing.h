// The text listing of what a metafile says about itself in its opening
// elements: name, version, description, font list, character sets and
// character coding. It stops at the first picture or the end of the metafile.
#pragma once

#include "cgm/element_reader.h"
#include "text/character_sets.h"

namespace zant {

class Console;

// Runs on an open file whose current element, already read, is BEGIN
// METAFILE; returns when the listing of the file is over.
void listMetafile(ElementReader& reader, Console& console);

// Goes on from where listMetafile stopped to the end of the file: the
// number of pictures and the name of each (from BEGIN PICTURE), over every
// metafile that follows the first in the file, numbered on.
void listPictures(ElementReader& reader, Console& console);

// What one element contributes; sets metafileDone at END METAFILE and
// BEGIN PICTURE. `encoding` is how the strings read: the encoding of the
// first entry of the character set list once one is given (UTF-8 or UTF-16
// for an ISO 10646 set), bytes before.
void listElement(ElementReader& reader, Console& console, bool& metafileDone);
void listElement(ElementReader& reader, Console& console, bool& metafileDone,
                 TextEncoding& encoding);

}  // namespace zant
