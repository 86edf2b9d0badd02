// Application structures: BEGIN APPLICATION STRUCTURE, its attributes and
// END APPLICATION STRUCTURE. Each picture keeps a small model of its
// structures (objects, layers, paragraphs: their identifiers, types,
// nesting and every attribute read in full) for what comes after drawing,
// and the structures decide what is drawn: nothing inside one whose
// visibility is off.
//
// A structure is as visible as the one around it until its own
// 'visibility' attribute says otherwise ("on" or "off", or a number: 0
// off, anything else on); one with a value that is neither leaves it. The
// model starts empty at every picture body and every redraw, which reads
// the body again and makes it anew.
//
// The model is bounded: past kStructureModelBytes (strings, records and
// all) or kStructureObjectsMax objects a picture records no more of them,
// and says so (cut); visibility still holds for every structure. A record
// keeps at most kApsRecordBytesMax of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cgm/structured_data.h"

namespace zant {

struct Interpreter;

inline constexpr int kStructureDepthMax = 64;
inline constexpr std::size_t kStructureModelBytes = std::size_t{32} << 20;
inline constexpr std::size_t kStructureObjectsMax = 1u << 20;
inline constexpr std::size_t kApsRecordBytesMax = 65536;
inline constexpr std::size_t kApsNameBytesMax = 4096;  // identifiers, types, attribute names

// One attribute as the file gave it: its type ('linkuri', 'name', ...) and
// its record.
struct ApsAttribute {
  std::string type;
  SdrRecord record;
};

// A 'linkuri': where it leads, what it says, how it opens.
struct ApsLink {
  std::string uri;
  std::string description;
  std::string behaviour;
};

// A 'region': its kind (1 rectangle, 2 ellipse, 3 polygon, 4 continuous
// polybezier) and its VDC values, two a point, as the file has them.
struct ApsRegion {
  std::int64_t kind = 0;
  std::vector<Fixed32x32> vdc;
};

// On, off, or not said.
enum class ApsSwitch : std::int8_t { kUnset = -1, kOff = 0, kOn = 1 };

struct ApsObject {
  std::string id;
  std::string type;                // 'grobject', 'layer', 'para', 'subpara', 'grnode', ...
  std::int16_t inheritance = 0;    // 0 from the state list, 1 from the structure
  std::int32_t parent = -1;        // the enclosing object's place in the list; -1 none
  std::int32_t depth = 0;          // 1 for a structure of the picture itself
  std::vector<ApsAttribute> attributes;  // every one, in the file's order
  // The WebCGM attributes, read from those records.
  std::string name;
  std::string screentip;
  std::string layername;
  std::string layerdesc;
  std::string content;
  std::vector<ApsLink> links;  // each 'linkuri' in turn
  std::vector<ApsRegion> regions;
  std::vector<Fixed32x32> viewcontext;  // two VDC corners when given
  ApsSwitch visibility = ApsSwitch::kUnset;
  ApsSwitch interactivity = ApsSwitch::kUnset;
};

// The structures of the current picture, in the order they began.
struct PictureStructures {
  std::vector<ApsObject> objects;
  std::size_t bytes = 0;  // what the model holds, roughly
  bool cut = false;       // some structures or attributes were not kept
};

struct ApplicationStructures {
  // The open structures: each one's visibility and its object (-1 when the
  // model did not keep it).
  std::int32_t depth = 0;   // open
  std::int32_t deeper = 0;  // of them, those beyond kStructureDepthMax
  std::uint8_t visible[kStructureDepthMax] = {};
  std::int32_t object[kStructureDepthMax] = {};
  PictureStructures picture;
  // Layers the viewer's user hid (by 'layername' or identifier): drawn as
  // if their visibility were off. Kept across pictures.
  std::vector<std::string> hiddenLayers;
  // The structures begun on the surface and not yet ended there; none are
  // begun while pictures before the one drawn by number are read past.
  std::int32_t onSurface = 0;
  bool readingPast = false;
  std::vector<std::uint8_t> scratch;  // an attribute's record as it is read
  // The model's bounds (smaller in tests).
  std::size_t modelBytesMax = kStructureModelBytes;
  std::size_t objectsMax = kStructureObjectsMax;
};

// At every picture body and redraw: no structure open, an empty model.
void resetApplicationStructures(ApplicationStructures& structures);

// What a structured data record of the file is read with now: the reader's
// precisions, the colour precisions and the character coding in force.
SdrContext sdrContextOf(const Interpreter& in);

// The elements, with the reader on their parameters.
void beginApplicationStructure(Interpreter& in);
void applicationStructureAttribute(Interpreter& in);
void endApplicationStructure(Interpreter& in);

// At a picture's end (or where the file cuts it short, or a redraw starts):
// every structure still open is ended, on the surface too.
void endOpenStructures(Interpreter& in);

// Whether what is drawn now is shown: false inside an invisible structure.
bool structureVisible(const ApplicationStructures& structures);

// What an on/off record ('visibility', 'interactivity') says: its first
// member, a string "on" or "off" (in any case) or a number.
ApsSwitch switchOf(const SdrRecord& record);

}  // namespace zant
