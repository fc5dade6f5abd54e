// The keyboard wizard's search: what a typed text finds among the hot-key commands, the
// indicators, the pages and the instruments of every market, in the order the wizard lists
// them. Texts are GBK bytes as the records hold them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/hotkey_text.h"
#include "analysis/core/market_records.h"

namespace zenterm {

inline constexpr int kSmartKBMaxHits = 1024;
inline constexpr int kSmartKBMaxStocks = 512;
inline constexpr int kPinyinLevel2PerLetter = 16;
inline constexpr int kPinyinLevel2ValueBytes = 511;

enum SmartKBKind : std::int16_t { kHitCommand = 0, kHitStock = 1, kHitIndicator = 2, kHitPage = 3 };

struct SmartKBHit {
  std::int16_t kind;
  std::uint16_t index;   // command id, stock hit row, indicator ordinal or page number
};

// Extra characters, per initial letter, that the GBK ranges of the level-1 characters miss.
struct PinyinLevel2 {
  std::array<std::vector<std::uint16_t>, 26> chars;
  bool loaded = false;
};
// values[i] is the setting of letter 'A' + i; only double-byte pairs count, 16 per letter.
PinyinLevel2 ParsePinyinLevel2(const std::array<std::string, 26>& values);
// Reads the "PYLEVEL2" section of the program's settings file.
PinyinLevel2 LoadPinyinLevel2();

// The candidate is at least as long as the typed text and begins with it, ASCII letters in any case.
bool PrefixMatch(std::string_view typed, std::string_view candidate);
// The typed letters (with '.' for any character) are the initials of consecutive characters of the name.
bool MatchPinyinInitials(std::string_view nameGbk, std::string_view typed, const PinyinLevel2& level2);
// Typed "sr605" also finds the contract "SR2605" of the current decade; empty when the text has
// no such form. year is the full year (2026).
std::string ContractCompletion(std::string_view typed, int year);
// The full stock codes that three or four typed digits stand for.
std::vector<std::string> CodeCompletions(std::string_view typed);

// What the search looks through; the wizard fills it from the registries once per showing.
struct SmartKBInstrument {
  const NameTableEntry* entry;
  std::string shortName;   // empty when the instrument has none
};
struct SmartKBSources {
  const HotkeyDef* hotkeys = nullptr;   // ends at command 0
  std::vector<std::string> indicatorNames;   // every group's indicators, in library order
  int pageCount = 0;
  std::function<bool(int)> pageExists;       // page n >= 1 has a file path
  std::vector<std::vector<SmartKBInstrument>> markets;   // each market's all-instruments block
  std::function<const NameTableEntry*(std::string_view code)> findCode;   // markets 0 then 1
  int year = 2026;
};

struct SmartKBResult {
  std::vector<SmartKBHit> hits;
  std::vector<NameTableEntry> stocks;   // rows of the kind-1 hits
};

// The command ids in the order the wizard lists them.
const std::vector<std::uint16_t>& SmartKBCommandOrder();

SmartKBResult SmartKBSearch(std::string_view typed, const SmartKBSources& sources, const PinyinLevel2& level2);

}  // namespace zenterm
