// The objects of a picture as JSON, one object an entry, for zant-export's
// --objects: where each is (its extent in VDC and, when asked, in the
// pixels of the picture's PNG), what it is and what it says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "objects/picture_objects.h"

namespace zant {

struct ObjectJsonOptions {
  std::string input;  // the file as given
  // Pixels of the written picture per drawing pixel of the surface (a
  // smooth screen draws more); 0: no pixel extents.
  double pixelsPerDrawingPixel = 0;
};

// One line each (no line feed): {"input":...,"picture":N,"pictureId":...,
// "index":I,"id":...,"type":...,"parent":P,"depth":D,"name":...,
// "links":[{"uri":...,"title":...,"behaviour":...}],"screentip":...,
// "layer":...,"layername":...,"layerdesc":...,"visibility":"on"|"off",
// "visible":B,"interactivity":...,"interactive":B,"content":...,
// "regions":[{"kind":"rectangle","vdc":[x,y,...]}],"viewcontext":[x1,y1,x2,y2],
// "extent":[x1,y1,x2,y2],"pixels":[left,top,right,bottom]}; what is not
// there is null.
std::vector<std::string> objectEntries(const PictureObjects& objects, const ObjectJsonOptions& options);

// A JSON string: UTF-8 as it stands, quotes and controls escaped, a byte
// that is not part of a UTF-8 character as the character of its value.
std::string objectJsonString(std::string_view bytes);

}  // namespace zant
