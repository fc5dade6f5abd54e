/*
 * Checks the short caption made from a hotkey's flags and typed keys, one table row per
 * combination.
 */
#include "analysis/shell/hotkey_captions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zenterm {
namespace {

// ENTER together with a modifier shows the modifiers only and drops typed keys, so ALT, ENTER and
// "X" give "ALT". Typed keys hide a lone ENTER, and TAB wins over a function key.
TEST(HotkeyCaptionTest, CaptionsShowModifiersWithEnterAloneAndEnterOnlyByItself) {
  const struct {
    std::uint32_t flags;
    const char* keys;
    const char* caption;
  } cases[] = {
      {0, "", ""},
      {HK_CTRL, "M", "CTRL+M"},
      {HK_CTRL | HK_ALT | HotkeyF(5), "", "CTRL+ALT+F5"},
      {HK_CTRL | HK_ENTER, "", "CTRL"},
      {HK_ENTER, "", "ENTER"},
      {HK_ENTER, "06", "06"},
      {HK_ALT | HK_TAB | HotkeyF(2), "", "ALT+TAB"},
      {HK_CTRL | HK_SHIFT | HK_ALT | HK_ENTER, "", "CTRL+ALT+SHIFT"},
      {HK_CTRL | HK_ALT | HK_ENTER, "", "CTRL+ALT"},
      {HK_CTRL | HK_SHIFT | HK_ENTER, "", "CTRL+SHIFT"},
      {HK_SHIFT | HK_ALT | HK_ENTER, "", "ALT+SHIFT"},
      {HK_ALT | HK_ENTER, "X", "ALT"},
      {HK_SHIFT | HK_ENTER, "", "SHIFT"},
      {HK_CTRL | HK_SHIFT | HK_ESC, "", "CTRL+SHIFT+ESC"},
      {HK_SHIFT | HK_ENTER | HK_PAGEUP, "", "SHIFT"},
  };
  for (const auto& c : cases) {
    HotkeyDef entry{};
    entry.keyFlags = c.flags;
    // The entry is zeroed and the copy stops one byte short, so the keys stay terminated.
    std::strncpy(entry.keys, c.keys, sizeof entry.keys - 1);
    EXPECT_EQ(FormatHotkeyCaption(entry), c.caption) << c.flags << " " << c.keys;
  }
}

}  // namespace
}  // namespace zenterm
