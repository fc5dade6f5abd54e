/*
 * Converts a hot-key entry to text and back. Formatting tries modifiers held with ENTER first,
 * then named keys, then the typed characters. Parsing cleans the text, scans it from left to right
 * collecting flags and characters, and finally reduces them to a combination an entry may hold.
 * Both directions share kKeyWords, whose order ties each word to its flag bit.
 */
#include "analysis/core/hotkey_text.h"

#include <cstring>

namespace zenterm {
namespace {

// Words of the named keys in bit order, from HK_TAB (bit 4) to HK_ESC (bit 29).
constexpr const char* kKeyWords[26] = {"TAB",   "BACKSPACE", "INSERT", "DELETE", "HOME", "END", "PAGEUP",
                                       "PAGEDOWN", "UP",     "LEFT",   "DOWN",   "RIGHT", "SPACE", "F1",
                                       "F2",    "F3",        "F4",     "F5",     "F6",   "F7",  "F8",
                                       "F9",    "F10",       "F11",    "F12",    "ESC"};

// Index 0 (TAB) gives bit 4, 13 (F1) gives bit 17 and 25 (ESC) gives bit 29.
std::uint32_t KeyBit(int wordIndex) { return 1u << (wordIndex + 4); }

bool Has(std::uint32_t flags, std::uint32_t all) { return (flags & all) == all; }

bool KeepsCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero, so '\0' must be ruled out first.
  return c != '\0' && std::strchr("'*+,-./;=[\\]`", c) != nullptr;
}

// The text form ends a key held with ENTER in "+ENTER"; the caption form leaves it off.
std::string FormatHotkey(const HotkeyDef& entry, bool caption) {
  const std::uint32_t f = entry.keyFlags;
  const std::string enter = caption ? "" : "+ENTER";
  struct Combo { std::uint32_t flags; const char* text; };
  for (const Combo& c : {Combo{HK_CTRL | HK_ALT | HK_SHIFT | HK_ENTER, "CTRL+ALT+SHIFT"},
                         Combo{HK_CTRL | HK_ALT | HK_ENTER, "CTRL+ALT"},
                         Combo{HK_CTRL | HK_SHIFT | HK_ENTER, "CTRL+SHIFT"},
                         Combo{HK_ALT | HK_SHIFT | HK_ENTER, "ALT+SHIFT"},
                         Combo{HK_CTRL | HK_ENTER, "CTRL"}}) {
    // Has accepts extra flags, so the larger combinations must come first: CTRL+ALT with ENTER
    // would pass the plain CTRL test too.
    if (Has(f, c.flags)) return c.text + enter;
  }
  std::string out;
  if (f & HK_CTRL) out += "CTRL+";
  if (Has(f, HK_ALT | HK_ENTER)) return out + "ALT" + enter;
  if (f & HK_ALT) out += "ALT+";
  if (Has(f, HK_SHIFT | HK_ENTER)) return out + "SHIFT" + enter;
  if (f & HK_SHIFT) out += "SHIFT+";
  // The pairs of the named keys are tested in bit order, the first key of a pair first.
  for (int i = 0; i < 26; ++i) {
    if (f & KeyBit(i)) return out + kKeyWords[i];
  }
  // strnlen stops at the field's end even when no terminator is there.
  out.append(entry.keys, strnlen(entry.keys, sizeof entry.keys));
  // Keys "61" with ENTER give "61+ENTER", or "61" as a caption; with nothing before it, ENTER
  // stands alone in both forms.
  if (f & HK_ENTER) out += out.empty() ? "ENTER" : enter;
  return out;
}

}  // namespace

std::string FormatHotkeyText(const HotkeyDef& entry) { return FormatHotkey(entry, false); }

std::string FormatHotkeyCaptionText(const HotkeyDef& entry) { return FormatHotkey(entry, true); }

void ParseHotkeyText(HotkeyDef& entry, std::string_view text) {
  entry.keyFlags = 0;
  std::memset(entry.keys, 0, sizeof entry.keys);

  std::string s;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (KeepsCharacter(c)) s.push_back(c);
  }

  // Words tested after the modifiers, in this order ("F1" after "F10".."F12").
  static constexpr const char* kParseWords[] = {"TAB",  "BACKSPACE", "INSERT", "DELETE", "HOME", "END", "PAGEUP",
                                                "PAGEDOWN", "UP",    "LEFT",   "DOWN",   "RIGHT", "SPACE", "F12",
                                                "F11",  "F10",       "F1",     "F2",     "F3",   "F4",  "F5",
                                                "F6",   "F7",        "F8",     "F9"};
  std::uint32_t flags = 0;
  std::size_t typed = 0;
  std::size_t pos = 0;
  auto at = [&](std::string_view word) { return s.compare(pos, word.size(), word) == 0; };
  struct Modifier { const char* withEnter; const char* alone; std::uint32_t flag; };
  static constexpr Modifier kModifiers[] = {{"CTRL+ENTER", "CTRL+", HK_CTRL},
                                            {"SHIFT+ENTER", "SHIFT+", HK_SHIFT},
                                            {"ALT+ENTER", "ALT+", HK_ALT}};
  bool stop = false;
  while (pos < s.size() && !stop) {
    bool matched = false;
    for (const Modifier& m : kModifiers) {
      // Tested before the short form, because "CTRL+" is also the start of "CTRL+ENTER".
      if (at(m.withEnter)) {
        flags |= m.flag | HK_ENTER;
        stop = matched = true;
        break;
      }
      if (at(m.alone)) {
        flags |= m.flag;
        pos += std::strlen(m.alone);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (at("+ENTER")) {
      // ENTER counts only after a modifier or a typed key.
      if (flags != 0 || typed > 0) flags |= HK_ENTER;
      break;
    }
    for (const char* word : kParseWords) {
      // A word is recognised at any position, not just at the start: in "XEND" the X is typed
      // first, then END matches and ends the scan.
      if (at(word)) {
        for (int i = 0; i < 26; ++i) {
          // The parse order differs from the bit order, so the bit is found by looking the word up
          // in kKeyWords.
          if (std::strcmp(kKeyWords[i], word) == 0) flags |= KeyBit(i);
        }
        stop = matched = true;
        break;
      }
    }
    if (matched) continue;
    // Characters past the 15th are skipped, which keeps the last byte of keys zero.
    if (typed < 15) entry.keys[typed++] = s[pos];
    ++pos;
  }

  // A named key stands without typed characters or ENTER, so "XEND" ends up as END alone.
  if (flags & HK_NAMED_KEYS) {
    std::memset(entry.keys, 0, sizeof entry.keys);
    typed = 0;
    flags &= ~HK_ENTER;
  }
  // Modifiers win over ENTER, and without ENTER just one typed key can remain: "CTRL+61+ENTER"
  // loses its ENTER here and its "1" in the next step, leaving CTRL+6.
  if (typed > 0 && (flags & HK_MODIFIERS) && (flags & HK_ENTER)) flags &= ~HK_ENTER;
  if (typed > 1 && !(flags & HK_ENTER)) {
    std::memset(entry.keys + 1, 0, sizeof entry.keys - 1);
    typed = 1;
  }
  // Modifiers with no key to go with them are dropped, so "CTRL+" leaves an empty entry.
  if (!(flags & HK_NAMED_KEYS) && typed == 0) flags = 0;
  entry.keyFlags = flags;
}

}  // namespace zenterm
