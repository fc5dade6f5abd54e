/*
 * Tables check both directions between hotkey text and the flags and typed keys of a HotkeyDef,
 * then the default hotkeys are put through parse, format and parse again. Neither direction is a
 * plain inverse of the other, since each drops combinations it does not accept.
 */
#include "analysis/core/hotkey_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/hotkeys.h"

namespace zenterm {
namespace {

// Both fields start with leftovers, so a parser that only added flags, or left keys alone when
// there are none, would fail even the empty text.
HotkeyDef Parsed(const std::string& text) {
  HotkeyDef e{};
  std::strcpy(e.keys, "stale");
  e.keyFlags = 0xFFFF;
  ParseHotkeyText(e, text);
  return e;
}

TEST(HotkeyText, ParseNormalisesAndCleansUp) {
  struct Case { const char* text; std::uint32_t flags; const char* keys; };
  // Typed keys count as a sequence only with "+ENTER": "81+ENTER" keeps both, while "AB" keeps
  // just "A". A sequence is cut to 15 characters, as the 17-digit row shows. "ENTER" alone is read
  // as typed text and leaves "E".
  const Case cases[] = {
      {"ctrl + a", HK_CTRL, "A"},
      {"81+ENTER", HK_ENTER, "81"},
      {"AB", 0, "A"},
      {"CTRL+F4", HK_CTRL | HotkeyF(4), ""},
      {"CTRL+ENTER", 0, ""},
      {"ENTER", 0, "E"},
      {"", 0, ""},
      {"CTRL+", 0, ""},
      {"SHIFT+CTRL+S", HK_SHIFT | HK_CTRL, "S"},
      {"F10", HotkeyF(10), ""},
      {"F1", HotkeyF(1), ""},
      {"ALT+F12", HK_ALT | HotkeyF(12), ""},
      {"HOME", HK_HOME, ""},
      {"PageDown", HK_PAGEDOWN, ""},
      {"12+F3", HotkeyF(3), ""},                 // a named key drops the typed keys
      {"CTRL+1+ENTER", HK_CTRL, "1"},           // typed keys with a modifier take no Enter
      {"+ENTER", 0, ""},                        // nothing before it: no key at all
      {"-", 0, "-"},
      {"1 2\t3#+ENTER", HK_ENTER, "123"},
      {"12345678901234567+ENTER", HK_ENTER, "123456789012345"},
      {"\xe4\xb8\xad", 0, ""},                  // nothing a key can be
  };
  for (const Case& c : cases) {
    HotkeyDef e = Parsed(c.text);
    EXPECT_EQ(e.keyFlags, c.flags) << c.text;
    EXPECT_STREQ(e.keys, c.keys) << c.text;
  }
}

TEST(HotkeyText, FormatWritesModifiersNamedKeysAndTypedKeys) {
  struct Case { std::uint32_t flags; const char* keys; const char* text; };
  // Modifiers come out in the order CTRL, ALT, SHIFT. Enter with a modifier drops the typed keys,
  // so "X" and "1" are missing from their rows.
  const Case cases[] = {
      {HK_CTRL, "P", "CTRL+P"},
      {HK_ENTER, "81", "81+ENTER"},
      {HK_CTRL | HotkeyF(4), "", "CTRL+F4"},
      {HK_ALT, "", "ALT+"},
      {HK_ENTER, "", "ENTER"},
      {HK_CTRL | HK_ALT | HK_SHIFT | HK_ENTER, "X", "CTRL+ALT+SHIFT+ENTER"},
      {HK_CTRL | HK_SHIFT | HK_ENTER, "", "CTRL+SHIFT+ENTER"},
      {HK_ALT | HK_SHIFT | HK_ENTER, "", "ALT+SHIFT+ENTER"},
      {HK_CTRL | HK_ENTER, "", "CTRL+ENTER"},
      {HK_ALT | HK_ENTER, "1", "ALT+ENTER"},
      {HK_CTRL | HK_SHIFT, "S", "CTRL+SHIFT+S"},
      {HK_SHIFT | HotkeyF(8), "", "SHIFT+F8"},
      {HK_ESC, "", "ESC"},
      {HK_UP | HK_LEFT, "", "UP"},              // the first key of a pair wins
      {HK_SPACE | HotkeyF(1), "", "SPACE"},
      {HK_TAB | HK_ESC, "", "TAB"},
      {0, "", ""},
  };
  for (const Case& c : cases) {
    HotkeyDef e{};
    e.keyFlags = c.flags;
    std::strcpy(e.keys, c.keys);
    EXPECT_EQ(FormatHotkeyText(e), c.text) << c.text;
  }
}

TEST(HotkeyText, EveryDefaultSurvivesFormatAndParse) {
  for (const HotkeyDefault& d : kHotkeyDefaults) {
    HotkeyDef first = Parsed(d.keys);
    std::string text = FormatHotkeyText(first);
    // The second parse is compared with the first, not with the table's text, so a default may be
    // spelled differently as long as it means the same key.
    HotkeyDef again = Parsed(text);
    EXPECT_EQ(again.keyFlags, first.keyFlags) << d.command << " " << d.keys;
    EXPECT_STREQ(again.keys, first.keys) << d.command;
    EXPECT_EQ(FormatHotkeyText(again), text);
    // CTRL is written before SHIFT, so this default comes back as "CTRL+SHIFT+S" and cannot match
    // its own spelling.
    if (std::string(d.keys) != "SHIFT+CTRL+S") {
      EXPECT_EQ(text, d.keys) << d.command;   // the defaults are written in the canonical form
    }
  }
}

}  // namespace
}  // namespace zenterm
