#include "cgm/app_structures.h"

#include <algorithm>
#include <string_view>

#include "cgm/element_reader.h"
#include "cgm/interpreter.h"
#include "surface/surface.h"

namespace zant {
namespace {

// Roughly what a record takes in memory.
std::size_t footprint(const SdrRecord& record) {
  std::size_t bytes = sizeof(SdrRecord);
  for (const SdrMember& m : record.members) {
    bytes += sizeof(SdrMember) + m.integers.size() * sizeof(std::int64_t) +
             m.reals.size() * sizeof(Fixed32x32) + m.colours.size() * sizeof(Rgb16) + m.bytes.size();
    for (const std::string& s : m.strings) bytes += sizeof(std::string) + s.size();
    for (const SdrRecord& r : m.records) bytes += footprint(r);
  }
  return bytes;
}

// A string parameter into the scratch buffer, at most `capacity` bytes.
std::string_view readRawString(Interpreter& in, std::size_t capacity) {
  std::vector<std::uint8_t>& scratch = in.structures.scratch;
  if (scratch.size() < capacity) scratch.resize(capacity);
  const int kept = readStringBytes(in.reader, scratch.data(), static_cast<int>(capacity));
  return {reinterpret_cast<const char*>(scratch.data()), static_cast<std::size_t>(kept)};
}

// Read whole (so that the parameter after it is found), kept to its first
// kApsNameBytesMax bytes.
std::string readName(Interpreter& in) {
  if (in.reader.remaining < 1) return {};
  std::string_view bytes = readRawString(in, kApsRecordBytesMax);
  if (bytes.size() > kApsNameBytesMax) bytes = bytes.substr(0, kApsNameBytesMax);
  return utf8OfString(bytes, sdrContextOf(in).encoding);
}

bool isStringType(std::int16_t type) { return type == kSdrString || type == kSdrFixedString; }

bool isNumberType(std::int16_t type) {
  switch (type) {
    case kSdrEnumerated:
    case kSdrInteger:
    case kSdrInteger8:
    case kSdrInteger16:
    case kSdrInteger32:
    case kSdrIndex:
    case kSdrUnsigned8:
    case kSdrUnsigned16:
    case kSdrUnsigned32:
      return true;
    default:
      return false;
  }
}

// The strings of a record's string members, one after another.
std::vector<std::string> stringsOf(const SdrRecord& record) {
  std::vector<std::string> strings;
  for (const SdrMember& m : record.members) {
    if (isStringType(m.type)) strings.insert(strings.end(), m.strings.begin(), m.strings.end());
  }
  return strings;
}

std::string firstString(const SdrRecord& record) {
  const std::vector<std::string> strings = stringsOf(record);
  return strings.empty() ? std::string() : strings.front();
}

std::vector<Fixed32x32> vdcOf(const SdrRecord& record) {
  std::vector<Fixed32x32> values;
  for (const SdrMember& m : record.members) {
    if (m.type == kSdrVdc) values.insert(values.end(), m.reals.begin(), m.reals.end());
  }
  return values;
}

// A 'region': region kinds (an index), each with the VDC values after it.
std::vector<ApsRegion> regionsOf(const SdrRecord& record) {
  std::vector<ApsRegion> regions;
  for (const SdrMember& m : record.members) {
    if (isNumberType(m.type) && !m.integers.empty()) {
      regions.push_back(ApsRegion{m.integers.front(), {}});
    } else if (m.type == kSdrVdc && !regions.empty()) {
      std::vector<Fixed32x32>& vdc = regions.back().vdc;
      vdc.insert(vdc.end(), m.reals.begin(), m.reals.end());
    }
  }
  return regions;
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What the WebCGM attributes say, into the object.
void readWebCgmAttribute(ApsObject& object, const ApsAttribute& a) {
  const std::string& t = a.type;
  if (t == "name") {
    object.name = firstString(a.record);
  } else if (t == "screentip") {
    object.screentip = firstString(a.record);
  } else if (t == "layername") {
    object.layername = firstString(a.record);
  } else if (t == "layerdesc") {
    object.layerdesc = firstString(a.record);
  } else if (t == "content") {
    object.content = firstString(a.record);
  } else if (t == "linkuri") {
    const std::vector<std::string> strings = stringsOf(a.record);
    if (!strings.empty()) {
      ApsLink link;
      link.uri = strings[0];
      if (strings.size() > 1) link.description = strings[1];
      if (strings.size() > 2) link.behaviour = strings[2];
      object.links.push_back(std::move(link));
    }
  } else if (t == "region") {
    std::vector<ApsRegion> regions = regionsOf(a.record);
    object.regions.insert(object.regions.end(), regions.begin(), regions.end());
  } else if (t == "viewcontext") {
    object.viewcontext = vdcOf(a.record);
  } else if (t == "visibility") {
    const ApsSwitch s = switchOf(a.record);
    if (s != ApsSwitch::kUnset) object.visibility = s;
  } else if (t == "interactivity") {
    const ApsSwitch s = switchOf(a.record);
    if (s != ApsSwitch::kUnset) object.interactivity = s;
  }
}

ApsObject* currentObject(ApplicationStructures& s) {
  if (s.depth == 0 || s.deeper > 0) return nullptr;
  const std::int32_t index = s.object[s.depth - 1];
  if (index < 0 || static_cast<std::size_t>(index) >= s.picture.objects.size()) return nullptr;
  return &s.picture.objects[static_cast<std::size_t>(index)];
}

// Whether the model may take `bytes` more; if not it is cut from here.
bool modelTakes(ApplicationStructures& s, std::size_t bytes) {
  PictureStructures& picture = s.picture;
  if (picture.cut || picture.bytes + bytes > s.modelBytesMax) {
    picture.cut = true;
    return false;
  }
  picture.bytes += bytes;
  return true;
}

}  // namespace

namespace {

// Whether `object` is a layer the user hid, by its identifier or its name.
bool isHiddenLayer(const ApplicationStructures& s, const ApsObject* object) {
  if (s.hiddenLayers.empty() || object == nullptr || object->type != "layer") return false;
  for (const std::string& name : s.hiddenLayers) {
    if (name == object->id || (!object->layername.empty() && name == object->layername)) return true;
  }
  return false;
}

}  // namespace

SdrContext sdrContextOf(const Interpreter& in) {
  const MetafileState& m = in.metafile;
  return {in.reader.precisions, m.colourPrecision, m.colourIndexPrecision,
          currentEncoding(in.characterTables, m.characterSets, m.characterSetCount)};
}


void resetApplicationStructures(ApplicationStructures& structures) {
  structures.depth = 0;
  structures.deeper = 0;
  structures.picture = PictureStructures{};
}

bool structureVisible(const ApplicationStructures& s) {
  return s.depth == 0 || s.visible[std::min(s.depth, kStructureDepthMax) - 1] != 0;
}

ApsSwitch switchOf(const SdrRecord& record) {
  if (record.members.empty()) return ApsSwitch::kUnset;
  const SdrMember& m = record.members.front();
  if (isStringType(m.type) && !m.strings.empty()) {
    if (sameLetters(m.strings.front(), "on")) return ApsSwitch::kOn;
    if (sameLetters(m.strings.front(), "off")) return ApsSwitch::kOff;
    return ApsSwitch::kUnset;
  }
  if (isNumberType(m.type) && !m.integers.empty()) {
    return m.integers.front() != 0 ? ApsSwitch::kOn : ApsSwitch::kOff;
  }
  return ApsSwitch::kUnset;
}

// BEGIN APPLICATION STRUCTURE: identifier, type, inheritance flag. A
// structure is as visible as the one around it until it says otherwise.
void beginApplicationStructure(Interpreter& in) {
  ApplicationStructures& s = in.structures;
  const bool shown = structureVisible(s);
  ApsObject object;
  object.id = readName(in);
  object.type = readName(in);
  if (!s.readingPast) {
    in.surface.beginObject(object.id, object.type);
    ++s.onSurface;
  }
  if (s.depth >= kStructureDepthMax) {
    ++s.deeper;
    return;
  }
  if (in.reader.remaining >= 2) object.inheritance = readEnum(in.reader);
  object.parent = s.depth > 0 ? s.object[s.depth - 1] : -1;
  object.depth = s.depth + 1;
  PictureStructures& picture = s.picture;
  const std::size_t bytes = sizeof(ApsObject) + object.id.size() + object.type.size();
  std::int32_t index = -1;
  if (picture.objects.size() < s.objectsMax && modelTakes(s, bytes)) {
    index = static_cast<std::int32_t>(picture.objects.size());
    picture.objects.push_back(std::move(object));
  } else {
    picture.cut = true;
  }
  const bool hidden = isHiddenLayer(s, index >= 0 ? &picture.objects[static_cast<std::size_t>(index)] : nullptr);
  s.visible[s.depth] = shown && !hidden ? 1 : 0;
  s.object[s.depth] = index;
  ++s.depth;
}

// APPLICATION STRUCTURE ATTRIBUTE: its type, then its record.
void applicationStructureAttribute(Interpreter& in) {
  ApplicationStructures& s = in.structures;
  if (s.depth == 0 || s.deeper > 0) return;
  ApsAttribute a;
  a.type = readName(in);
  if (in.reader.remaining >= 1) {
    const std::string_view bytes = readRawString(in, kApsRecordBytesMax);
    a.record = readStructuredData(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        sdrContextOf(in));
  }
  if (a.type == "visibility") {
    const ApsSwitch v = switchOf(a.record);
    if (v != ApsSwitch::kUnset) s.visible[s.depth - 1] = v == ApsSwitch::kOn ? 1 : 0;
  }
  ApsObject* object = currentObject(s);
  if (object == nullptr) return;
  // The record, and the copies of its strings in the object's own fields.
  if (!modelTakes(s, sizeof(ApsAttribute) + a.type.size() + 2 * footprint(a.record))) return;
  readWebCgmAttribute(*object, a);
  object->attributes.push_back(std::move(a));
  if (isHiddenLayer(s, object)) s.visible[s.depth - 1] = 0;
}

void endApplicationStructure(Interpreter& in) {
  ApplicationStructures& s = in.structures;
  if (s.onSurface > 0 && !s.readingPast) {
    in.surface.endObject();
    --s.onSurface;
  }
  if (s.deeper > 0) {
    --s.deeper;
  } else if (s.depth > 0) {
    --s.depth;
  }
}

void endOpenStructures(Interpreter& in) {
  ApplicationStructures& s = in.structures;
  for (; s.onSurface > 0; --s.onSurface) in.surface.endObject();
  s.depth = 0;
  s.deeper = 0;
}

}  // namespace zant
