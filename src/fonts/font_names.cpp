#include "fonts/font_names.h"

#include <array>
#include <cstddef>
#include <vector>

#include "platform/utf8.h"

namespace zant {

namespace {

// One word of a name: its letters as written, and in lower case for
// comparing (bytes above 127, of names in UTF-8, are kept as they are).
struct Word {
  std::string text;
  std::string key;
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isAsciiAlnum(char c) { return isUpper(c) || isLowerLetter(c) || (c >= '0' && c <= '9'); }
bool partOfWord(char c) { return isAsciiAlnum(c) || static_cast<unsigned char>(c) >= 0x80; }

// The name as 8-bit text: a name in UTF-16 (with its byte order mark, or
// with a zero byte before each ASCII letter, as some producers write
// "Arial Unicode MS") becomes UTF-8; other zero bytes are dropped.
std::string cleanName(std::string_view name) {
  if (name.size() > kFontNameMax) name = name.substr(0, kFontNameMax);
  std::string out;
  bool bigEndian = name.size() >= 2 && static_cast<unsigned char>(name[0]) == 0xFE &&
                   static_cast<unsigned char>(name[1]) == 0xFF;
  bool zeroFirst = name.size() >= 2 && name[0] == '\0' && name[1] != '\0';
  if (bigEndian || zeroFirst) {
    for (std::size_t i = bigEndian ? 2 : 0; i + 1 < name.size(); i += 2) {
      auto c = static_cast<std::uint32_t>((static_cast<unsigned char>(name[i]) << 8) |
                                          static_cast<unsigned char>(name[i + 1]));
      if (c != 0 && (c < 0xD800 || c > 0xDFFF)) appendUtf8(out, c);
    }
    return out;
  }
  for (char c : name) {
    if (c != '\0') out += c;
  }
  return out;
}

// Words parted by anything but letters and digits, and by capitals: a
// capital after a small letter starts a word ("TimesRoman"), and so does
// the last capital of a run when a small letter follows it ("PSBold").
void splitWords(std::string_view text, std::vector<Word>& words) {
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    Word word;
    word.text = current;
    for (char c : current) word.key += lower(c);
    words.push_back(word);
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!partOfWord(c)) {
      flush();
      continue;
    }
    if (isUpper(c) && !current.empty()) {
      char before = current.back();
      bool smallNext = i + 1 < text.size() && isLowerLetter(text[i + 1]);
      if (isLowerLetter(before) || (isUpper(before) && smallNext)) flush();
    }
    current += c;
  }
  flush();
}

// An X logical font description: "-foundry-family-weight-slant-setwidth-...".
// Its family, weight, slant and set width become words as in any name
// ("medium" is that format's regular weight).
bool splitXlfd(std::string_view text, std::vector<Word>& words) {
  if (text.empty() || text[0] != '-') return false;
  std::vector<std::string_view> fields;
  std::size_t start = 1;
  while (start <= text.size()) {
    std::size_t end = text.find('-', start);
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (fields.size() < 5) return false;
  splitWords(fields[1], words);
  std::string weight(fields[2]);
  for (char& c : weight) c = lower(c);
  splitWords(weight == "medium" ? std::string_view("regular") : fields[2], words);
  if (fields[3] == "i" || fields[3] == "I") splitWords("italic", words);
  if (fields[3] == "o" || fields[3] == "O") splitWords("oblique", words);
  std::string width(fields[4]);
  for (char& c : width) c = lower(c);
  if (width != "normal") splitWords(fields[4], words);
  return true;
}

struct FamilyRow {
  const char* key;  // the family's words in lower case, run together
  const char* family;
  GenericFamily generic;
  FontEncoding encoding;
  const char* language;
};

constexpr GenericFamily kSans = GenericFamily::kSans;
constexpr GenericFamily kSerif = GenericFamily::kSerif;
constexpr GenericFamily kMono = GenericFamily::kMono;
constexpr GenericFamily kCursive = GenericFamily::kCursive;
constexpr FontEncoding kUni = FontEncoding::kUnicode;

// The families names ask for. The 35 PostScript base fonts (WebCGM's 13
// core fonts among them) are the URW base 35, whose widths are the
// originals'; Microsoft's names the Liberation fonts of the same widths;
// generic names and the names of Chinese, Japanese and Korean faces only a
// generic family (and a language).
constexpr std::array kFamilies = {
    FamilyRow{"helvetica", "Nimbus Sans", kSans, kUni, ""},
    FamilyRow{"helv", "Nimbus Sans", kSans, kUni, ""},
    FamilyRow{"nimbussans", "Nimbus Sans", kSans, kUni, ""},
    FamilyRow{"helveticanarrow", "Nimbus Sans Narrow", kSans, kUni, ""},
    FamilyRow{"helveticacondensed", "Nimbus Sans Narrow", kSans, kUni, ""},
    FamilyRow{"arialnarrow", "Nimbus Sans Narrow", kSans, kUni, ""},
    FamilyRow{"nimbussansnarrow", "Nimbus Sans Narrow", kSans, kUni, ""},
    FamilyRow{"times", "Nimbus Roman", kSerif, kUni, ""},
    FamilyRow{"timesroman", "Nimbus Roman", kSerif, kUni, ""},
    FamilyRow{"tmsrmn", "Nimbus Roman", kSerif, kUni, ""},
    FamilyRow{"nimbusroman", "Nimbus Roman", kSerif, kUni, ""},
    FamilyRow{"courier", "Nimbus Mono PS", kMono, kUni, ""},
    FamilyRow{"nimbusmono", "Nimbus Mono PS", kMono, kUni, ""},
    FamilyRow{"nimbusmonops", "Nimbus Mono PS", kMono, kUni, ""},
    FamilyRow{"symbol", "Standard Symbols PS", kSerif, FontEncoding::kSymbol, ""},
    FamilyRow{"standardsymbolsps", "Standard Symbols PS", kSerif, FontEncoding::kSymbol, ""},
    FamilyRow{"zapfdingbats", "D050000L", kSans, FontEncoding::kDingbats, ""},
    FamilyRow{"itczapfdingbats", "D050000L", kSans, FontEncoding::kDingbats, ""},
    FamilyRow{"dingbats", "D050000L", kSans, FontEncoding::kDingbats, ""},
    FamilyRow{"d050000l", "D050000L", kSans, FontEncoding::kDingbats, ""},
    FamilyRow{"avantgarde", "URW Gothic", kSans, kUni, ""},
    FamilyRow{"itcavantgarde", "URW Gothic", kSans, kUni, ""},
    FamilyRow{"avantgardegothic", "URW Gothic", kSans, kUni, ""},
    FamilyRow{"itcavantgardegothic", "URW Gothic", kSans, kUni, ""},
    FamilyRow{"bookman", "URW Bookman", kSerif, kUni, ""},
    FamilyRow{"itcbookman", "URW Bookman", kSerif, kUni, ""},
    FamilyRow{"newcenturyschlbk", "C059", kSerif, kUni, ""},
    FamilyRow{"newcenturyschoolbook", "C059", kSerif, kUni, ""},
    FamilyRow{"centuryschoolbook", "C059", kSerif, kUni, ""},
    FamilyRow{"palatino", "P052", kSerif, kUni, ""},
    FamilyRow{"palatinolinotype", "P052", kSerif, kUni, ""},
    FamilyRow{"bookantiqua", "P052", kSerif, kUni, ""},
    FamilyRow{"zapfchancery", "Z003", kCursive, kUni, ""},
    FamilyRow{"itczapfchancery", "Z003", kCursive, kUni, ""},
    FamilyRow{"arial", "Liberation Sans", kSans, kUni, ""},
    FamilyRow{"timesnewroman", "Liberation Serif", kSerif, kUni, ""},
    FamilyRow{"couriernew", "Liberation Mono", kMono, kUni, ""},
    // Generic names.
    FamilyRow{"sans", "", kSans, kUni, ""},
    FamilyRow{"sansserif", "", kSans, kUni, ""},
    FamilyRow{"swiss", "", kSans, kUni, ""},
    FamilyRow{"default", "", kSans, kUni, ""},
    FamilyRow{"system", "", kSans, kUni, ""},
    FamilyRow{"serif", "", kSerif, kUni, ""},
    FamilyRow{"roman", "", kSerif, kUni, ""},
    FamilyRow{"mono", "", kMono, kUni, ""},
    FamilyRow{"monospace", "", kMono, kUni, ""},
    FamilyRow{"monospaced", "", kMono, kUni, ""},
    FamilyRow{"fixed", "", kMono, kUni, ""},
    FamilyRow{"typewriter", "", kMono, kUni, ""},
    FamilyRow{"cursive", "", kCursive, kUni, ""},
    FamilyRow{"script", "", kCursive, kUni, ""},
    // Chinese, Japanese and Korean faces.
    FamilyRow{"simsun", "", kSerif, kUni, "zh-cn"},
    FamilyRow{"nsimsun", "", kSerif, kUni, "zh-cn"},
    FamilyRow{"songti", "", kSerif, kUni, "zh-cn"},
    FamilyRow{"\xe5\xae\x8b\xe4\xbd\x93", "", kSerif, kUni, "zh-cn"},  // Songti
    FamilyRow{"simhei", "", kSans, kUni, "zh-cn"},
    FamilyRow{"heiti", "", kSans, kUni, "zh-cn"},
    FamilyRow{"\xe9\xbb\x91\xe4\xbd\x93", "", kSans, kUni, "zh-cn"},  // Heiti
    FamilyRow{"microsoftyahei", "", kSans, kUni, "zh-cn"},
    FamilyRow{"mingliu", "", kSerif, kUni, "zh-tw"},
    FamilyRow{"pmingliu", "", kSerif, kUni, "zh-tw"},
    FamilyRow{"microsoftjhenghei", "", kSans, kUni, "zh-tw"},
    FamilyRow{"msmincho", "", kSerif, kUni, "ja"},
    FamilyRow{"mspmincho", "", kSerif, kUni, "ja"},
    FamilyRow{"mincho", "", kSerif, kUni, "ja"},
    FamilyRow{"msgothic", "", kSans, kUni, "ja"},
    FamilyRow{"mspgothic", "", kSans, kUni, "ja"},
    FamilyRow{"meiryo", "", kSans, kUni, "ja"},
    FamilyRow{"batang", "", kSerif, kUni, "ko"},
    FamilyRow{"gungsuh", "", kSerif, kUni, "ko"},
    FamilyRow{"gulim", "", kSans, kUni, "ko"},
    FamilyRow{"dotum", "", kSans, kUni, "ko"},
    FamilyRow{"malgungothic", "", kSans, kUni, "ko"},
};

const FamilyRow* findFamily(std::string_view key) {
  for (const FamilyRow& row : kFamilies) {
    if (key == row.key) return &row;
  }
  return nullptr;
}

// The words of weights, slants and widths, and the parts they are made of.
enum class Style : std::uint8_t {
  kLight, kRegular, kMedium, kDemi, kBold, kBlack, kExtra, kItalic, kOblique, kWidth
};

struct StyleWord {
  const char* text;
  Style style;
};

// Longer words first, so that a run of them is split at the longest.
constexpr std::array kStyleWords = {
    StyleWord{"extralight", Style::kLight}, StyleWord{"ultralight", Style::kLight},
    StyleWord{"condensed", Style::kWidth},  StyleWord{"compressed", Style::kWidth},
    StyleWord{"extended", Style::kWidth},   StyleWord{"demibold", Style::kDemi},
    StyleWord{"semibold", Style::kDemi},    StyleWord{"extrabold", Style::kBlack},
    StyleWord{"ultrabold", Style::kBlack},  StyleWord{"hairline", Style::kLight},
    StyleWord{"inclined", Style::kOblique}, StyleWord{"slanted", Style::kOblique},
    StyleWord{"oblique", Style::kOblique},  StyleWord{"regular", Style::kRegular},
    StyleWord{"upright", Style::kRegular},  StyleWord{"italic", Style::kItalic},
    StyleWord{"kursiv", Style::kItalic},    StyleWord{"medium", Style::kMedium},
    StyleWord{"normal", Style::kRegular},   StyleWord{"narrow", Style::kWidth},
    StyleWord{"light", Style::kLight},      StyleWord{"black", Style::kBlack},
    StyleWord{"heavy", Style::kBlack},      StyleWord{"extra", Style::kExtra},
    StyleWord{"ultra", Style::kExtra},      StyleWord{"plain", Style::kRegular},
    StyleWord{"roman", Style::kRegular},    StyleWord{"thin", Style::kLight},
    StyleWord{"book", Style::kRegular},     StyleWord{"bold", Style::kBold},
    StyleWord{"demi", Style::kDemi},        StyleWord{"semi", Style::kDemi},
    StyleWord{"ital", Style::kItalic},      StyleWord{"cond", Style::kWidth},
    StyleWord{"wide", Style::kWidth},       StyleWord{"obl", Style::kOblique},
    StyleWord{"med", Style::kMedium},       StyleWord{"bd", Style::kBold},
    StyleWord{"it", Style::kItalic},
};

// The style words a word is made of ("boldoblique": bold, oblique), or
// false when it is not made of them only.
bool styleParts(std::string_view key, std::vector<Style>& parts) {
  std::size_t at = 0;
  std::size_t first = parts.size();
  while (at < key.size()) {
    bool found = false;
    for (const StyleWord& word : kStyleWords) {
      std::string_view text(word.text);
      if (key.substr(at, text.size()) == text) {
        parts.push_back(word.style);
        at += text.size();
        found = true;
        break;
      }
    }
    if (!found) {
      parts.resize(first);
      return false;
    }
  }
  return !key.empty();
}

// Words after a family that say nothing of its style: vendors, encodings.
bool vendorWord(std::string_view key) {
  static constexpr std::array kVendors = {"ms", "mt", "ps", "psmt", "std", "pro", "lt", "itc",
                                          "adobe", "urw", "bt", "fontspecific", "unicode",
                                          "ansi", "ascii", "oem", "iso", "isolatin"};
  for (std::string_view vendor : kVendors) {
    if (key == vendor) return true;
  }
  // Encodings with their numbers: "iso8859", "latin1", "cp1252", "utf8".
  static constexpr std::array kNumbered = {"iso", "latin", "cp", "win", "ucs", "utf"};
  bool digits = key.find_first_of("0123456789") != std::string_view::npos;
  for (std::string_view prefix : kNumbered) {
    if (digits && key.starts_with(prefix)) return true;
  }
  return false;
}

void applyStyle(const std::vector<Style>& parts, FontChoice& choice) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Style s = parts[i];
    bool boldNext = i + 1 < parts.size() && parts[i + 1] == Style::kBold;
    bool lightNext = i + 1 < parts.size() && parts[i + 1] == Style::kLight;
    switch (s) {
      case Style::kLight: choice.weight = FontWeight::kLight; break;
      case Style::kRegular: choice.weight = FontWeight::kRegular; break;
      case Style::kMedium: choice.weight = FontWeight::kMedium; break;
      case Style::kDemi:
        choice.weight = FontWeight::kDemiBold;
        if (boldNext) ++i;  // "Demi Bold", "SemiBold"
        break;
      case Style::kBold: choice.weight = FontWeight::kBold; break;
      case Style::kBlack: choice.weight = FontWeight::kBlack; break;
      case Style::kExtra:
        if (boldNext) {
          choice.weight = FontWeight::kBlack;
          ++i;
        } else if (lightNext) {
          choice.weight = FontWeight::kLight;
          ++i;
        }
        break;
      case Style::kItalic: choice.slant = FontSlant::kItalic; break;
      case Style::kOblique: choice.slant = FontSlant::kOblique; break;
      case Style::kWidth: break;
    }
  }
}

// A Hershey font's nearest outline face: the roman and italic sets in the
// URW faces of their kind (simplex and duplex sans, complex and triplex
// serif), Greek and the symbol sets through the Symbol encoding (their
// letters stand for Greek ones as the Symbol font's do), script in the
// chancery face.
FontChoice chooseHershey(const std::vector<Word>& words) {
  FontChoice choice;
  choice.hershey = true;
  choice.family = "Nimbus Roman";
  choice.generic = GenericFamily::kSerif;
  auto has = [&](std::string_view key) {
    for (const Word& w : words) {
      if (w.key == key) return true;
    }
    return false;
  };
  if (has("simplex") || has("duplex") || has("cartographic")) {
    choice.family = "Nimbus Sans";
    choice.generic = GenericFamily::kSans;
  }
  if (has("italic")) choice.slant = FontSlant::kItalic;
  if (has("script")) {
    choice.family = "Z003";
    choice.generic = GenericFamily::kCursive;
  }
  if (has("greek") || has("symbol") || has("math")) {
    choice.family = "Standard Symbols PS";
    choice.generic = GenericFamily::kSerif;
    choice.encoding = FontEncoding::kSymbol;
  }
  return choice;
}

}  // namespace

const char* genericFamilyName(GenericFamily generic) {
  switch (generic) {
    case GenericFamily::kSans: return "sans-serif";
    case GenericFamily::kSerif: return "serif";
    case GenericFamily::kMono: return "monospace";
    case GenericFamily::kCursive: return "cursive";
  }
  return "sans-serif";
}

FontChoice chooseFont(std::string_view fontListName) {
  std::string text = cleanName(fontListName);
  std::vector<Word> words;
  if (!splitXlfd(text, words)) splitWords(text, words);

  FontChoice choice;
  if (words.empty()) return choice;
  if (words[0].key == "hershey") return chooseHershey(words);

  // The longest run of words from the start that names a known family.
  std::size_t familyWords = 0;
  for (std::size_t n = words.size(); n > 0 && familyWords == 0; --n) {
    std::string key;
    for (std::size_t i = 0; i < n; ++i) key += words[i].key;
    if (const FamilyRow* row = findFamily(key)) {
      choice.family = row->family;
      choice.generic = row->generic;
      choice.encoding = row->encoding;
      choice.language = row->language;
      familyWords = n;
    }
  }
  // Another family: its words up to the first of a style or a vendor, as
  // written (fontconfig compares families without case or spaces).
  if (familyWords == 0) {
    std::vector<Style> ignored;
    while (familyWords < words.size() && !styleParts(words[familyWords].key, ignored) &&
           (familyWords == 0 || !vendorWord(words[familyWords].key))) {
      if (!choice.family.empty()) choice.family += ' ';
      choice.family += words[familyWords].text;
      ++familyWords;
    }
  }
  std::vector<Style> parts;
  for (std::size_t i = familyWords; i < words.size(); ++i) styleParts(words[i].key, parts);
  applyStyle(parts, choice);
  return choice;
}

}  // namespace zant
