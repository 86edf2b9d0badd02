#include "objects/object_json.h"

#include <cmath>
#include <cstdio>

namespace zant {
namespace {

// The length of the UTF-8 character at s[i], or 0 when the bytes there are
// none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  std::uint32_t value = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    value = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  const bool overlong = (n == 3 && value < 0x800) || (n == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  if (v == 0) v = 0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

std::string optionalString(const std::string& s) { return s.empty() ? "null" : objectJsonString(s); }

std::string onOff(ApsSwitch s) {
  switch (s) {
    case ApsSwitch::kOn: return "\"on\"";
    case ApsSwitch::kOff: return "\"off\"";
    default: return "null";
  }
}

const char* regionKind(std::int64_t kind) {
  switch (kind) {
    case 1: return "\"rectangle\"";
    case 2: return "\"ellipse\"";
    case 3: return "\"polygon\"";
    case 4: return "\"polybezier\"";
    default: return "null";
  }
}

std::string vdcList(const std::vector<Fixed32x32>& values) {
  std::string s = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) s += ",";
    s += number(vdcValue(values[i]));
  }
  return s + "]";
}

}  // namespace

std::string objectJsonString(std::string_view bytes) {
  std::string json = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = utf8Length(bytes, i);
    if (n > 1) {
      json.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      json += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    }
    ++i;
  }
  return json + "\"";
}

std::vector<std::string> objectEntries(const PictureObjects& objects, const ObjectJsonOptions& options) {
  std::vector<std::string> entries;
  entries.reserve(objects.objects.size());
  for (std::size_t i = 0; i < objects.objects.size(); ++i) {
    const PictureObject& po = objects.objects[i];
    const ApsObject& o = po.structure;
    std::string e = "{\"input\":" + objectJsonString(options.input);
    e += ",\"picture\":" + std::to_string(objects.picture);
    e += ",\"pictureId\":" + optionalString(objects.pictureId);
    e += ",\"index\":" + std::to_string(i);
    e += ",\"id\":" + objectJsonString(o.id);
    e += ",\"type\":" + objectJsonString(o.type);
    e += ",\"parent\":" + (o.parent >= 0 ? std::to_string(o.parent) : std::string("null"));
    e += ",\"depth\":" + std::to_string(o.depth);
    e += ",\"name\":" + optionalString(o.name);
    e += ",\"links\":[";
    for (std::size_t k = 0; k < o.links.size(); ++k) {
      const ApsLink& l = o.links[k];
      if (k > 0) e += ",";
      e += "{\"uri\":" + objectJsonString(l.uri) + ",\"title\":" + optionalString(l.description) +
           ",\"behaviour\":" + optionalString(l.behaviour) + "}";
    }
    e += "]";
    e += ",\"screentip\":" + optionalString(o.screentip);
    e += ",\"layer\":" + optionalString(po.layer);
    e += ",\"layername\":" + optionalString(o.layername);
    e += ",\"layerdesc\":" + optionalString(o.layerdesc);
    e += ",\"visibility\":" + onOff(o.visibility);
    e += std::string(",\"visible\":") + (po.visible ? "true" : "false");
    e += ",\"interactivity\":" + onOff(o.interactivity);
    e += std::string(",\"interactive\":") + (po.interactive ? "true" : "false");
    e += ",\"content\":" + optionalString(o.content);
    e += ",\"regions\":[";
    for (std::size_t k = 0; k < o.regions.size(); ++k) {
      if (k > 0) e += ",";
      e += std::string("{\"kind\":") + regionKind(o.regions[k].kind) + ",\"vdc\":" + vdcList(o.regions[k].vdc) + "}";
    }
    e += "]";
    e += ",\"viewcontext\":" + (o.viewcontext.size() >= 4 ? vdcList(o.viewcontext) : std::string("null"));
    VdcBox box;
    if (extentInVdc(objects, i, &box)) {
      e += ",\"extent\":[" + number(box.x1) + "," + number(box.y1) + "," + number(box.x2) + "," + number(box.y2) + "]";
    } else {
      e += ",\"extent\":null";
    }
    if (options.pixelsPerDrawingPixel > 0) {
      const ShapeBounds& b = po.extent;
      if (b.empty) {
        e += ",\"pixels\":null";
      } else {
        const double k = options.pixelsPerDrawingPixel / kSubpixel;
        const auto px = [&](std::int64_t v, bool low) {
          const double p = static_cast<double>(v) * k;
          return std::to_string(static_cast<long long>(low ? std::floor(p) : std::ceil(p)));
        };
        e += ",\"pixels\":[" + px(b.left, true) + "," + px(b.top, true) + "," + px(b.right, false) + "," +
             px(b.bottom, false) + "]";
      }
    }
    e += "}";
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace zant
