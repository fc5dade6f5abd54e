// Global hot keys and the atoms their identifiers come from.
#include <gtest/gtest.h>

#include "platform/hot_key.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace {

using namespace plat;
using plat::testing::PumpUntil;
using plat::testing::TestWindow;

TEST(GlobalAtoms, OneValuePerNameCountedUntilTheLastDelete) {
  ATOM a = GlobalAddAtom("UserDefineHotKey");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("userdefinehotkey"), a);
  ATOM b = GlobalAddAtom("Other");
  EXPECT_NE(b, a);
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_FALSE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalDeleteAtom(b));
}

TEST(GlobalHotKeys, AbsentWithoutADesktopGrab) {
  SetGlobalHotKeysAvailable(false);
  TestWindow w;
  EXPECT_FALSE(RegisterHotKey(w.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
}

TEST(GlobalHotKeys, OnlyTheExactCombinationReachesItsHolder) {
  SetGlobalHotKeysAvailable(true);
  TestWindow w, other;
  ASSERT_TRUE(RegisterHotKey(w.Handle(), 9, MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_FALSE(RegisterHotKey(other.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));   // taken
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT | MOD_SHIFT, 'A'));
  ASSERT_TRUE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
  ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_HOTKEY) == 1; }));
  EXPECT_EQ(w.Messages(WM_HOTKEY)[0].wParam, 9u);
  EXPECT_EQ(w.Messages(WM_HOTKEY)[0].lParam, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_TRUE(UnregisterHotKey(w.Handle(), 9));
  EXPECT_FALSE(HotKeyPressed(MOD_CONTROL | MOD_ALT, 'A'));
  EXPECT_TRUE(RegisterHotKey(other.Handle(), 1, MOD_CONTROL | MOD_ALT, 'A'));
  SetGlobalHotKeysAvailable(false);
}

}  // namespace
