/*
 * Turns a typed text into one capped list of hits, in the order commands, indicators, pages,
 * stocks. SmartKBSearch reads what it looks through from the sources passed in and compares names
 * with PrefixMatch; instruments that fail it get a second chance through MatchPinyinInitials.
 * CodeCompletions and ContractCompletion first widen short codes into full ones. Stock rows are
 * collected in their own vector and become hits last, because an exact match may still be put in
 * front of rows found earlier.
 */
#include "analysis/quotes/smart_kb_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// First GBK code of the level-1 characters whose pinyin begins with 'A' + i; the last entry ends Z.
constexpr std::uint16_t kInitialFrom[27] = {
    0xB0A1, 0xB0C5, 0xB2C1, 0xB4EE, 0xB6EA, 0xB7A2, 0xB8C1, 0xB9FE, 0xBBF7, 0xBBF7, 0xBFA6, 0xC0AC, 0xC2E8, 0xC4C3,
    0xC5B6, 0xC5BE, 0xC6DA, 0xC8BB, 0xC8F6, 0xCBFA, 0xCDDA, 0xCDDA, 0xCDDA, 0xCEF4, 0xD1B9, 0xD4D1, 0xD7F9};

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && PrefixMatch(a, b);
}

// strnlen stops at size, so a field filled to its last byte without a terminating zero is still
// read within bounds.
std::string Field(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

struct Element {
  std::uint16_t code;   // two-byte character, or the single byte
  bool wide;
};

// Compares one typed byte with one character of a name. A letter is tried against the code range
// of its initial, then the full-width letter, then the level-2 extras.
bool ElementMatches(unsigned char typed, const Element& e, const PinyinLevel2& level2) {
  if (typed == '.') return true;
  if (IsLetter(typed) && e.wide) {
    const int letter = Upper(typed) - 'A';
    // The range is half-open, so Z needs the 27th entry. Code 0xBBA6 answers to 'h' because 0xB9FE
    // <= 0xBBA6 < 0xBBF7. I, U and V start where the next letter starts, so their ranges are
    // empty.
    if (e.code >= kInitialFrom[letter] && e.code < kInitialFrom[letter + 1]) return true;
    // GBK keeps the full-width capitals from 0xA3C1 on, so 'c' gives 0xA3C3.
    if (e.code == ((0xA3 << 8) | (0xC1 + letter))) return true;
    if (level2.loaded) {
      const auto& extra = level2.chars[letter];
      if (std::find(extra.begin(), extra.end(), e.code) != extra.end()) return true;
    }
    return false;
  }
  // Typed bytes are ASCII by now, so a digit cannot equal the lead byte of a wide character, which
  // is at least 160. It can only match a single-byte element.
  const unsigned first = e.wide ? e.code >> 8 : e.code;
  return Upper(typed) == first;
}

}  // namespace

PinyinLevel2 ParsePinyinLevel2(const std::array<std::string, 26>& values) {
  PinyinLevel2 table;
  for (int letter = 0; letter < 26; ++letter) {
    const std::string_view value = std::string_view(values[letter]).substr(0, kPinyinLevel2ValueBytes);
    auto& slot = table.chars[letter];
    for (std::size_t i = 0; i + 1 < value.size() && slot.size() < kPinyinLevel2PerLetter; i += 2) {
      const auto hi = static_cast<unsigned char>(value[i]);
      const auto lo = static_cast<unsigned char>(value[i + 1]);
      // Pairs are counted from the start of the value, and a skipped pair does not use up one of
      // the letter's places.
      if (hi < 160 || lo < 160) continue;
      slot.push_back(static_cast<std::uint16_t>((hi << 8) | lo));
      // One accepted pair for any letter switches the table on; with none, ElementMatches does not
      // look at the extras.
      table.loaded = true;
    }
  }
  return table;
}

PinyinLevel2 LoadPinyinLevel2() {
  std::array<std::string, 26> values;
  const std::string file = ProgramFile("..\\CFG\\SETTING.INI");
  for (int letter = 0; letter < 26; ++letter) {
    const char key[2] = {static_cast<char>('A' + letter), 0};
    values[letter] = plat::Utf8ToGbk(plat::IniGetString(file, "PYLEVEL2", key, ""));
  }
  return ParsePinyinLevel2(values);
}

bool PrefixMatch(std::string_view typed, std::string_view candidate) {
  if (candidate.size() < typed.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (Upper(static_cast<unsigned char>(typed[i])) != Upper(static_cast<unsigned char>(candidate[i]))) return false;
  }
  return true;
}

bool MatchPinyinInitials(std::string_view name, std::string_view typed, const PinyinLevel2& level2) {
  if (name.empty() || typed.empty()) return false;
  bool letter = false;
  for (char c : typed) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    letter = letter || IsLetter(static_cast<unsigned char>(c));
  }
  // Digits and dots alone are refused: without a letter the text is no search by initials.
  if (!letter) return false;

  // The last byte is never examined on its own, so a lone trailing byte is no element.
  std::vector<Element> elements;
  for (std::size_t i = 0; i + 1 < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 160) {
      elements.push_back({static_cast<std::uint16_t>((b << 8) | static_cast<unsigned char>(name[i + 1])), true});
      i += 2;
      continue;
    }
    // Letters are stored in upper case because ElementMatches folds only the typed side. Other
    // single bytes give no element, so initials run on across a space or a hyphen.
    if (IsLetter(b) || IsDigit(b)) elements.push_back({Upper(b), false});
    ++i;
  }
  if (elements.size() < typed.size()) return false;
  // The run may start at any element, so initials from the middle of a name match too.
  for (std::size_t k = 0; k + typed.size() <= elements.size(); ++k) {
    bool all = true;
    for (std::size_t i = 0; all && i < typed.size(); ++i) {
      all = ElementMatches(static_cast<unsigned char>(typed[i]), elements[k + i], level2);
    }
    if (all) return true;
  }
  return false;
}

std::string ContractCompletion(std::string_view t, int year) {
  if (t.size() < 3) return {};
  const auto c0 = static_cast<unsigned char>(t[0]);
  // Text that starts with a capital is taken only up to five bytes; a small first letter sets no
  // length limit here.
  const bool upperStart = c0 >= 'A' && c0 <= 'Z' && t.size() < 6;
  const bool lowerStart = c0 >= 'a' && c0 <= 'z';
  if (!upperStart && !lowerStart) return {};
  if (!IsLetter(static_cast<unsigned char>(t[1])) || !IsDigit(static_cast<unsigned char>(t[2]))) return {};
  if (t.size() > 3) {
    if (!IsDigit(static_cast<unsigned char>(t[3]))) return {};
    if (t.size() > 4 && !IsDigit(static_cast<unsigned char>(t[4]))) return {};
  }
  std::string candidate(t.substr(0, 2));
  // For 2026, 2026 % 100 is 26 and 26 / 10 is 2, so "sr605" becomes "sr2605".
  candidate += static_cast<char>('0' + (year % 100) / 10);
  candidate += t.substr(2);
  return candidate;
}

std::vector<std::string> CodeCompletions(std::string_view typed) {
  if (!std::all_of(typed.begin(), typed.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); })) {
    return {};
  }
  const std::string digits(typed);
  // The order is the order of lookup: "519" is tried as "600519" and then as "000519".
  if (typed.size() == 3) return {"600" + digits, "000" + digits};
  if (typed.size() == 4) return {"00" + digits, "60" + digits};
  return {};
}

// Built on the first call and then shared by reference. The ranges and single ids together hold
// each id from 0 to 81 once; a command left out here would never be offered by the search.
const std::vector<std::uint16_t>& SmartKBCommandOrder() {
  static const std::vector<std::uint16_t> order = [] {
    std::vector<std::uint16_t> ids{0, 81};
    auto range = [&](int from, int to) {
      for (int id = from; id <= to; ++id) ids.push_back(static_cast<std::uint16_t>(id));
    };
    range(1, 42);
    ids.push_back(73);
    range(43, 60);
    ids.push_back(74);
    range(61, 72);
    range(76, 80);
    ids.push_back(75);
    return ids;
  }();
  return order;
}

SmartKBResult SmartKBSearch(std::string_view typed, const SmartKBSources& sources, const PinyinLevel2& level2) {
  SmartKBResult result;
  if (typed.empty()) return result;
  // Hits over the limit are dropped silently, so the passes that run first keep their places.
  auto add = [&](SmartKBKind kind, int index) {
    if (static_cast<int>(result.hits.size()) < kSmartKBMaxHits) {
      result.hits.push_back({kind, static_cast<std::uint16_t>(index)});
    }
  };

  if (sources.hotkeys) {
    for (std::uint16_t id : SmartKBCommandOrder()) {
      for (const HotkeyDef* h = sources.hotkeys; h->command != 0; ++h) {
        if (h->command != id) continue;
        const std::string keys = Field(h->keys, sizeof h->keys);
        if (h->keyFlags == HK_ENTER && !keys.empty() && PrefixMatch(typed, keys)) add(kHitCommand, id);
        // The first row with this id decides, whether or not it matched; later rows of the same
        // command are not tried.
        break;
      }
    }
  }

  for (std::size_t i = 0; i < sources.indicatorNames.size(); ++i) {
    if (PrefixMatch(typed, sources.indicatorNames[i])) add(kHitIndicator, static_cast<int>(i));
  }

  for (int n = 0; n <= sources.pageCount; ++n) {
    char candidate[16];
    std::snprintf(candidate, sizeof candidate, ".%d", n);
    if (!PrefixMatch(typed, candidate)) continue;
    // Page 0 is offered without asking pageExists. Typing ".1" finds page 1 and also 10 to 19
    // where they exist.
    if (n == 0 || (sources.pageExists && sources.pageExists(n))) add(kHitPage, n);
  }

  auto& stocks = result.stocks;
  auto full = [&] { return static_cast<int>(stocks.size()) >= kSmartKBMaxStocks; };
  if (sources.findCode) {
    for (const std::string& code : CodeCompletions(typed)) {
      if (full()) break;
      if (const NameTableEntry* found = sources.findCode(code)) stocks.push_back(*found);
    }
  }
  const std::string contract = ContractCompletion(typed, sources.year);
  for (const auto& market : sources.markets) {
    for (const SmartKBInstrument& instrument : market) {
      // This leaves the inner loop only; each further market then stops at its first instrument.
      if (full()) break;
      const NameTableEntry& e = *instrument.entry;
      const std::string code = Field(e.code, sizeof e.code);
      const std::string name = Field(e.name, sizeof e.name);
      const std::string& shortName = instrument.shortName;
      const bool hasShort = !shortName.empty();
      const bool hit = PrefixMatch(typed, code) || PrefixMatch(typed, name) ||
                       (hasShort && PrefixMatch(typed, shortName)) ||
                       (hasShort && !contract.empty() && PrefixMatch(contract, shortName));
      if (hit) {
        if (EqualNoCase(typed, code) || (hasShort && EqualNoCase(typed, shortName))) {
          // Each exact match goes to the very front, so of two the one found later is listed
          // first, ahead of the completed codes as well.
          stocks.insert(stocks.begin(), e);
        } else {
          stocks.push_back(e);
        }
      } else if (MatchPinyinInitials(name, typed, level2)) {
        stocks.push_back(e);
      }
    }
  }
  // Indexes are given out only now, when no insertion at the front can shift the rows any more.
  for (std::size_t i = 0; i < stocks.size(); ++i) add(kHitStock, static_cast<int>(i));
  return result;
}

}  // namespace zenterm
