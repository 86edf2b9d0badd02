// WebCGM fragments: the part of a link after '#' that names a picture, an
// object in it and what the viewer does with them.
//
//   #id(obj) #id(obj,behaviour) #obj             an object by its identifier
//   #name(n) #name(n,behaviour)                  objects by their 'name'
//   #pictid(p) #pictseqno(n)                     a picture by its identifier or number
//   #pictid(p).id(obj,...) #pictseqno(2).name(n) a picture, then an object in it
//   #picture.object                              a picture's and an object's identifiers
//
// Behaviours: highlight, highlight_all, view_context (the first forms) and
// the later forms, a view (zoom, move, full) and a highlighting
// (newHighlight, addHighlight) alone or joined by '+', as zoom+newHighlight.
// A fragment is read after its %XX escapes are decoded; spaces around its
// parts are left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/picture_objects.h"

namespace zant {

enum class FragmentBehaviour : std::uint8_t {
  kHighlight,
  kHighlightAll,
  kViewContext,
  kZoom,
  kMove,
  kFull,
  kNewHighlight,
  kAddHighlight,
};

struct Fragment {
  enum class PictureBy : std::uint8_t { kNone, kId, kNumber };
  enum class ObjectBy : std::uint8_t { kNone, kId, kName };
  PictureBy pictureBy = PictureBy::kNone;
  std::string pictureId;
  std::int32_t pictureNumber = 0;
  std::string pictureBehaviour;  // as given after a picture's comma ("$$new_window"); unused
  ObjectBy objectBy = ObjectBy::kNone;
  std::string object;  // the identifier or the name
  std::vector<FragmentBehaviour> behaviours;  // in the order given; none: view_context
  // For "a.b": the whole text, in case no picture is called "a" and "a.b"
  // is an object's identifier.
  std::string whole;
};

// A link split at its first '#': what comes before (a file, a page; empty
// for a link within the file) and the fragment (empty: none).
struct LinkReference {
  std::string target;
  std::string fragment;
};
LinkReference splitLink(std::string_view link);

// Where a 'linkuri' leads, for the window and the page to follow it.
enum class LinkKind : std::uint8_t {
  kThisFile,  // "#fragment": a picture or an object of the file shown
  kMetafile,  // another CGM file (".cgm", with or without a fragment)
  kPage,      // a web page: http(s), or an HTML file
  kOther,     // anything else (mailto:, a PDF, ...): handed to the system
};
struct LinkPlan {
  LinkKind kind = LinkKind::kOther;
  std::string target;    // the link before '#'
  std::string fragment;  // after it
  // The behaviour asks for a new window or tab: "_blank" (or the older
  // "_new_window", "$$new_window", "_newWindow"); otherwise this one.
  bool newWindow = false;
};
LinkPlan planLink(const ApsLink& link);

// Reads a fragment (without its '#'); false, with `error` saying why, when
// it is none of the forms above.
bool parseFragment(std::string_view text, Fragment* fragment, std::string* error = nullptr);

// What a fragment comes to in a file.
struct FragmentTarget {
  bool found = false;          // the picture exists and, when an object is named, it too
  std::int32_t picture = 0;    // the picture to show (1 the first)
  std::vector<std::int32_t> objects;      // the objects named, in their picture's order
  std::vector<std::int32_t> highlighted;  // those to highlight
  bool replaceHighlight = true;  // false: add them to what is highlighted already
  bool hasView = false;          // the view changes
  bool fullView = false;         // to the whole picture
  VdcBox view;                   // otherwise to this rectangle of VDC
};

// The pictures of the file (their identifiers, in order) and the objects
// of one of them, for resolving.
class FragmentFile {
 public:
  virtual ~FragmentFile() = default;
  virtual std::int32_t pictureCount() const = 0;
  virtual std::string pictureId(std::int32_t picture) const = 0;
  // The picture's objects; null when it cannot be drawn.
  virtual const PictureObjects* objectsOf(std::int32_t picture) = 0;
};

// Resolves a fragment in a file. Without a picture, `currentPicture` is
// meant; a picture id no picture has means the first, a number past the
// last picture the last. An identifier names one object; a name names the first object of
// that name, or all of them for highlight_all and for the later
// behaviours. The view: view_context the object's 'viewcontext' (or, without
// one, its extent); zoom and move the extent of all the objects named;
// full the whole picture.
FragmentTarget resolveFragment(const Fragment& fragment, FragmentFile& file, std::int32_t currentPicture = 1);

}  // namespace zant
