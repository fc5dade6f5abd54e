// Hot-key entries and their text form ("CTRL+P", "F10", "61+ENTER", "SHIFT+CTRL+S"), as the
// hot-key dialog shows them and HotKey.ini stores them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zenterm {

// Key flags of a hot-key entry. Bits 4 and up name one key each; at most one is meant to be set.
enum HotkeyFlag : std::uint32_t {
  HK_CTRL = 1u << 0,
  HK_SHIFT = 1u << 1,
  HK_ALT = 1u << 2,
  HK_ENTER = 1u << 3,   // alone, after modifiers, or after the typed keys
  HK_TAB = 1u << 4,
  HK_BACKSPACE = 1u << 5,
  HK_INSERT = 1u << 6,
  HK_DELETE = 1u << 7,
  HK_HOME = 1u << 8,
  HK_END = 1u << 9,
  HK_PAGEUP = 1u << 10,
  HK_PAGEDOWN = 1u << 11,
  HK_UP = 1u << 12,
  HK_LEFT = 1u << 13,
  HK_DOWN = 1u << 14,
  HK_RIGHT = 1u << 15,
  HK_SPACE = 1u << 16,
  HK_F1 = 1u << 17,     // F1..F12 are bits 17..28
  HK_F12 = 1u << 28,
  HK_ESC = 1u << 29,    // formatted only: the parser has no word for it
};
constexpr std::uint32_t HK_MODIFIERS = HK_CTRL | HK_SHIFT | HK_ALT;
constexpr std::uint32_t HK_NAMED_KEYS = ~std::uint32_t{0xF} & ((HK_ESC << 1) - 1);
constexpr std::uint32_t HotkeyF(int n) { return HK_F1 << (n - 1); }   // n = 1..12

#pragma pack(push, 1)
struct HotkeyDef {
  std::uint16_t row;       // row in the hot-key dialog
  std::uint16_t command;   // 1-82; 0 ends the table
  std::uint32_t keyFlags;
  char keys[16];           // typed characters, upper case, zero-terminated (at most 15)
  char name[16];           // the command's name, GBK
};
#pragma pack(pop)
static_assert(sizeof(HotkeyDef) == 40);

// The entry's key as text.
std::string FormatHotkeyText(const HotkeyDef& entry);
// The entry's key as menu captions show it: modifiers held with ENTER without the "+ENTER",
// and ENTER only for an entry that has no other key.
std::string FormatHotkeyCaptionText(const HotkeyDef& entry);
// Sets the entry's key flags and typed keys from the text; words are matched after the text
// is upper-cased and stripped of blanks and other characters a key cannot be.
void ParseHotkeyText(HotkeyDef& entry, std::string_view text);

}  // namespace zenterm
