/*
 * Turns the text of a link into something a viewer can act on. planLink cuts a link at its '#' and
 * sorts the part before it by scheme or file ending. parseFragment reads the part after it into a
 * Fragment without needing a file, and resolveFragment then matches that Fragment against a
 * FragmentFile to give the picture, the objects, the highlighting and the view. The two are
 * separate because some questions, such as whether a dot parts two identifiers or belongs to one,
 * can be settled only with the file's pictures at hand.
 */
#include "objects/fragments.h"

#include <algorithm>
#include <limits>

namespace zant {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so the '%' of "ab%4" is copied as it stands, as is one
    // not followed by two hexadecimal digits. "%2E" gives 2 * 16 + 14 = 46, a '.'.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // The loop's own step passes the '%', these two pass the digits. Output is not read again,
        // so "%2541" gives "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z only, whatever the locale; other bytes must match exactly.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// substr stops at the end of `s`, so a text shorter than the prefix compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// reason.
bool fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

// Letter case is ignored, so "newhighlight" is found too. `*b` is left as it was when no row
// matches.
bool behaviourOf(std::string_view word, FragmentBehaviour* b) {
  struct Row {
    const char* word;
    FragmentBehaviour behaviour;
  };
  static constexpr Row kRows[] = {
      {"highlight", FragmentBehaviour::kHighlight},       {"highlight_all", FragmentBehaviour::kHighlightAll},
      {"view_context", FragmentBehaviour::kViewContext},  {"zoom", FragmentBehaviour::kZoom},
      {"move", FragmentBehaviour::kMove},                 {"full", FragmentBehaviour::kFull},
      {"newHighlight", FragmentBehaviour::kNewHighlight}, {"addHighlight", FragmentBehaviour::kAddHighlight},
  };
  for (const Row& r : kRows) {
    if (sameLetters(word, r.word)) {
      *b = r.behaviour;
      return true;
    }
  }
  return false;
}

// Works by exclusion: a behaviour added to the enum counts as a later form unless it is listed
// here. parseObjectTerm uses this to judge combinations, resolveFragment to choose objects and
// highlighting.
bool isLaterForm(FragmentBehaviour b) {
  return b != FragmentBehaviour::kHighlight && b != FragmentBehaviour::kHighlightAll &&
         b != FragmentBehaviour::kViewContext;
}

// "word(" ... ")": what lies between, when `s` is that and nothing more.
bool call(std::string_view s, std::string_view word, std::string_view* inside) {
  // The size test comes before s[word.size()] is read and guarantees room for both parentheses.
  // "id()" passes with nothing inside, so callers check for an empty name themselves.
  if (!startsWith(s, word) || s.size() < word.size() + 2 || s[word.size()] != '(' || s.back() != ')') return false;
  *inside = s.substr(word.size() + 1, s.size() - word.size() - 2);
  // A further parenthesis, as in "id(a)(b)", is refused here, although `*inside` has been set by
  // then.
  return inside->find_first_of("()") == std::string_view::npos;
}

// The text before a comma and after it (empty without one).
void splitComma(std::string_view s, std::string_view* first, std::string_view* rest) {
  // Only the first comma divides: "a,b,c" gives "a" and "b,c". Without one, npos as the length
  // takes the whole text.
  const std::size_t comma = s.find(',');
  *first = trimmed(s.substr(0, comma));
  *rest = comma == std::string_view::npos ? std::string_view() : trimmed(s.substr(comma + 1));
}

// Fills `*f` as it goes and can leave it half filled on failure; parseFragment therefore hands it
// a local Fragment that is dropped in that case.
bool parseObjectTerm(std::string_view s, Fragment* f, std::string* error) {
  std::string_view inside;
  if (call(s, "id", &inside)) {
    f->objectBy = Fragment::ObjectBy::kId;
  } else if (call(s, "name", &inside)) {
    f->objectBy = Fragment::ObjectBy::kName;
  } else {
    return fail(error, "an object is id(...) or name(...)");
  }
  std::string_view object;
  std::string_view behaviours;
  splitComma(inside, &object, &behaviours);
  if (object.empty()) return fail(error, "no object is named");
  f->object = std::string(object);
  // Nothing after the name has two causes: "id(a)" has no comma and is accepted with no
  // behaviours, while "id(a,)" has one and is refused.
  if (behaviours.empty()) return inside.find(',') == std::string_view::npos || fail(error, "an empty behaviour");
  // Later forms join a view and a highlighting with '+'; the first forms stand alone.
  std::size_t start = 0;
  // The bound is inclusive so that a trailing '+' is noticed: after "zoom+" start is 5, equal to
  // the size, and the empty word found there is refused as unknown.
  while (start <= behaviours.size()) {
    const std::size_t plus = behaviours.find('+', start);
    const std::string_view word = trimmed(behaviours.substr(start, plus == std::string_view::npos ? plus : plus - start));
    FragmentBehaviour b{};
    if (!behaviourOf(word, &b)) return fail(error, "an unknown behaviour");
    f->behaviours.push_back(b);
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // "zoom+highlight" fails here. Later forms are not compared with one another, so "zoom+full"
  // passes and resolveFragment decides which view wins.
  if (f->behaviours.size() > 1) {
    for (FragmentBehaviour b : f->behaviours) {
      if (!isLaterForm(b)) return fail(error, "highlight, highlight_all and view_context stand alone");
    }
  }
  return true;
}

// Refusing parentheses and commas keeps a misspelt call such as "idd(a)" from being read as a bare
// identifier.
bool isNameChars(std::string_view s) { return !s.empty() && s.find_first_of("(),") == std::string_view::npos; }

}  // namespace

LinkReference splitLink(std::string_view link) {
  const std::size_t hash = link.find('#');
  // A link without '#' and one ending in '#' both come out with an empty fragment.
  if (hash == std::string_view::npos) return {std::string(link), {}};
  return {std::string(link.substr(0, hash)), std::string(link.substr(hash + 1))};
}

LinkPlan planLink(const ApsLink& link) {
  const LinkReference r = splitLink(link.uri);
  LinkPlan plan;
  plan.target = r.target;
  plan.fragment = r.fragment;
  for (const char* b : {"_blank", "_new_window", "$$new_window", "_newWindow"}) {
    if (sameLetters(trimmed(link.behaviour), b)) plan.newWindow = true;
  }
  std::string_view path = trimmed(r.target);
  // The query is cut off for the comparison only, so "a.cgm?x=1" still ends in ".cgm"; plan.target
  // keeps it.
  path = path.substr(0, path.find('?'));
  const auto endsWith = [&](std::string_view suffix) {
    return path.size() >= suffix.size() && sameLetters(path.substr(path.size() - suffix.size()), suffix);
  };
  const auto scheme = [&](std::string_view s) {
    return path.size() >= s.size() && sameLetters(path.substr(0, s.size()), s);
  };
  // The order matters: the ".cgm" ending is tested before the scheme, so a metafile reached over
  // http is a kMetafile and not a kPage. When no test matches, the default kOther stays.
  if (path.empty()) {
    plan.kind = LinkKind::kThisFile;
  } else if (endsWith(".cgm")) {
    plan.kind = LinkKind::kMetafile;
  } else if (scheme("http:") || scheme("https:") || endsWith(".html") || endsWith(".htm") || endsWith(".xhtml")) {
    plan.kind = LinkKind::kPage;
  }
  return plan;
}

bool parseFragment(std::string_view text, Fragment* fragment, std::string* error) {
  // Everything is gathered here and moved out at the end, so the caller's fragment is unchanged
  // when parsing fails.
  Fragment f;
  const std::string decoded = percentDecoded(text);
  // `s` and the pieces cut from it are views into `decoded`; whatever goes into `f` is copied to a
  // string first.
  std::string_view s = trimmed(decoded);
  if (s.empty()) return fail(error, "an empty fragment");
  if (startsWith(s, "pictid(") || startsWith(s, "pictseqno(")) {
    // The first ')' ends the picture's part. In "pictid(p).id(a)" it is at 8, so the picture is
    // the first 9 characters and ".id(a)" is left for the object.
    const std::size_t close = s.find(')');
    if (close == std::string_view::npos) return fail(error, "a picture's ')' is missing");
    const bool byId = startsWith(s, "pictid(");
    std::string_view inside;
    if (!call(s.substr(0, close + 1), byId ? "pictid" : "pictseqno", &inside)) {
      return fail(error, "a picture is pictid(...) or pictseqno(...)");
    }
    std::string_view picture;
    std::string_view behaviour;
    splitComma(inside, &picture, &behaviour);
    if (picture.empty()) return fail(error, "no picture is named");
    f.pictureBehaviour = std::string(behaviour);
    if (byId) {
      f.pictureBy = Fragment::PictureBy::kId;
      f.pictureId = std::string(picture);
    } else {
      std::int64_t n = 0;
      for (char c : picture) {
        if (c < '0' || c > '9') return fail(error, "a picture's number is its digits");
        // Limiting the value at each digit keeps n * 10 within 64 bits however many digits there
        // are. "99999999999" becomes 2147483647, which resolveFragment then lowers to the last
        // picture.
        n = std::min<std::int64_t>(n * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
      }
      if (n < 1) return fail(error, "pictures are numbered from 1");
      f.pictureBy = Fragment::PictureBy::kNumber;
      f.pictureNumber = static_cast<std::int32_t>(n);
    }
    std::string_view rest = trimmed(s.substr(close + 1));
    if (!rest.empty()) {
      if (rest.front() != '.') return fail(error, "a picture and an object are joined by '.'");
      if (!parseObjectTerm(trimmed(rest.substr(1)), &f, error)) return false;
    }
  } else if (startsWith(s, "id(") || startsWith(s, "name(")) {
    if (!parseObjectTerm(s, &f, error)) return false;
  } else {
    if (!isNameChars(s)) return fail(error, "not a fragment");
    const std::size_t dot = s.find('.');
    f.objectBy = Fragment::ObjectBy::kId;
    // A dot counts as a separator only with text on both sides, so ".a" and "a." are plain
    // identifiers. "a.b.c" divides at the first dot into picture "a" and object "b.c", and `whole`
    // keeps the undivided text for resolveFragment.
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < s.size()) {
      f.pictureBy = Fragment::PictureBy::kId;
      f.pictureId = std::string(s.substr(0, dot));
      f.object = std::string(s.substr(dot + 1));
      f.whole = std::string(s);
    } else {
      f.object = std::string(s);
    }
  }
  *fragment = std::move(f);
  return true;
}

namespace {

// The first box is copied, not merged, so whatever `*into` held before has no part in the union.
void addBox(VdcBox* into, bool* any, const VdcBox& b) {
  if (!*any) {
    *into = b;
    *any = true;
    return;
  }
  into->x1 = std::min(into->x1, b.x1);
  into->y1 = std::min(into->y1, b.y1);
  into->x2 = std::max(into->x2, b.x2);
  into->y2 = std::max(into->y2, b.y2);
}

// Pictures count from 1, which leaves 0 free to mean that none matched. Of several with the same
// identifier the first is taken.
std::int32_t pictureOfId(FragmentFile& file, const std::string& id) {
  for (std::int32_t n = 1; n <= file.pictureCount(); ++n) {
    if (file.pictureId(n) == id) return n;
  }
  return 0;
}

}  // namespace

FragmentTarget resolveFragment(const Fragment& fragment, FragmentFile& file, std::int32_t currentPicture) {
  FragmentTarget t;
  // A copy, because the object may be replaced by the whole text below.
  Fragment f = fragment;
  switch (f.pictureBy) {
    case Fragment::PictureBy::kNone:
      t.picture = currentPicture;
      break;
    case Fragment::PictureBy::kNumber:
      // Past the last picture: the last.
      t.picture = std::min(f.pictureNumber, file.pictureCount());
      break;
    case Fragment::PictureBy::kId:
      t.picture = pictureOfId(file, f.pictureId);
      if (t.picture == 0 && !f.whole.empty()) {
        // "a.b" where no picture is "a": an identifier with a dot in it.
        t.picture = currentPicture;
        f.object = f.whole;
      } else if (t.picture == 0) {
        t.picture = 1;  // no picture of that id: the first
      }
      break;
  }
  // Also stops a file without pictures and a currentPicture out of range. `found` is still false
  // here, so a caller must check it before using t.picture.
  if (t.picture < 1 || t.picture > file.pictureCount()) return t;
  if (f.objectBy == Fragment::ObjectBy::kNone) {
    t.found = true;
    return t;
  }
  const PictureObjects* objects = file.objectsOf(t.picture);
  if (objects == nullptr) return t;
  std::vector<FragmentBehaviour> behaviours = f.behaviours;
  if (behaviours.empty()) behaviours.push_back(FragmentBehaviour::kViewContext);
  const auto has = [&](FragmentBehaviour b) { return std::find(behaviours.begin(), behaviours.end(), b) != behaviours.end(); };
  const bool laterForm = std::any_of(behaviours.begin(), behaviours.end(), isLaterForm);
  // An identifier stops at its first match even if the file repeats it; a name collects every
  // match only for highlight_all or a later form.
  const bool all = f.objectBy == Fragment::ObjectBy::kName && (has(FragmentBehaviour::kHighlightAll) || laterForm);
  for (std::size_t i = 0; i < objects->objects.size(); ++i) {
    const ApsObject& o = objects->objects[i].structure;
    const bool named = f.objectBy == Fragment::ObjectBy::kId ? o.id == f.object : o.name == f.object;
    if (!named) continue;
    t.objects.push_back(static_cast<std::int32_t>(i));
    if (!all) break;
  }
  if (t.objects.empty()) return t;
  t.found = true;
  // The first forms all highlight, view_context included. Of the later forms only newHighlight and
  // addHighlight do, so "zoom" alone leaves `highlighted` empty.
  if (!laterForm || has(FragmentBehaviour::kNewHighlight) || has(FragmentBehaviour::kAddHighlight)) {
    t.highlighted = t.objects;
  }
  t.replaceHighlight = !has(FragmentBehaviour::kAddHighlight);
  // One view is chosen, in this order: full, then zoom or move, then view_context. "zoom+full"
  // therefore shows the whole picture, and a lone highlight or newHighlight leaves the view as it
  // is.
  if (has(FragmentBehaviour::kFull)) {
    t.hasView = true;
    t.fullView = true;
  } else if (has(FragmentBehaviour::kZoom) || has(FragmentBehaviour::kMove)) {
    bool any = false;
    for (std::int32_t i : t.objects) {
      VdcBox b;
      if (extentInVdc(*objects, static_cast<std::size_t>(i), &b)) addBox(&t.view, &any, b);
    }
    // Objects without an extent are passed over; when none has one, the view does not change.
    t.hasView = any;
  } else if (has(FragmentBehaviour::kViewContext)) {
    const std::size_t first = static_cast<std::size_t>(t.objects.front());
    const std::vector<Fixed32x32>& vc = objects->objects[first].structure.viewcontext;
    if (vc.size() >= 4) {
      // The two corners may come in any order: 100, 80, 20, 10 becomes the box from (20, 10) to
      // (100, 80).
      const double x1 = vdcValue(vc[0]), y1 = vdcValue(vc[1]), x2 = vdcValue(vc[2]), y2 = vdcValue(vc[3]);
      t.view = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
      t.hasView = true;
    } else {
      t.hasView = extentInVdc(*objects, first, &t.view);
    }
  }
  return t;
}

}  // namespace zant
