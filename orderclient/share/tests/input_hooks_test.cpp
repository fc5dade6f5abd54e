/*
 * Checks that one HookProc serves both the keyboard hook and the mouse hook, picking the handler
 * by message number, and that the installed pair sees events sent inside the application. Handlers
 * are callables assigned to OnHook. A hook lives as long as its owner, and while one key hook is
 * installed a second stays uninstalled, so scopes decide who receives input.
 */
#include "orderclient/share/input_hooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <vector>

#include "platform/vkeys.h"

namespace corvord {
namespace {

TEST(HookProcRouting, ByMessageNumber) {
  TKeyHook keys;
  TMouseHook mouse;
  ASSERT_TRUE(keys.Installed());
  ASSERT_TRUE(mouse.Installed());
  keys.OnHook = [](plat::UINT, const HookRecord&) -> plat::LRESULT { return 11; };
  mouse.OnHook = [](plat::UINT, const HookRecord&) -> plat::LRESULT { return 22; };

  struct Case {
    int code;
    plat::UINT message;
    plat::LRESULT result;
    bool nextAsked;
  } cases[] = {
      {0, plat::WM_KEYDOWN, 11, true},
      {0, 265, 11, true},
      {0, plat::WM_MOUSEMOVE, 22, true},
      {0, 522, 22, true},
      {0, 0xA0, 0, false},   // a non-client mouse move is no hooked message
      {0, 523, 0, false},
      {1, plat::WM_KEYUP, 5, true},   // not an action: the next hook answers
  };
  for (const auto& c : cases) {
    bool asked = false;
    // The lambda plays the next hook. A handled message still calls it but returns the handler's
    // value: WM_KEYDOWN gives 11, not 5. With code 1 no handler answers, so its 5 comes back.
    const plat::LRESULT r = HookProc(c.code, c.message, HookRecord{}, [&] {
      asked = true;
      return plat::LRESULT{5};
    });
    EXPECT_EQ(r, c.result) << c.message;
    EXPECT_EQ(asked, c.nextAsked) << c.message;
  }
}

TEST(InputHooks, OnePairForTheProgramAndTheySeeItsInput) {
  std::vector<std::pair<plat::UINT, int>> seen;
  {
    TKeyHook hook;
    TKeyHook second;
    EXPECT_TRUE(hook.Installed());
    EXPECT_FALSE(second.Installed());
    TMouseHook mouse;
    hook.OnHook = [&](plat::UINT m, const HookRecord& r) -> plat::LRESULT {
      if (m == plat::WM_KEYDOWN || m == plat::WM_KEYUP) seen.emplace_back(m, r.vk);
      return 0;
    };
    int moves = 0;
    mouse.OnHook = [&](plat::UINT m, const HookRecord&) -> plat::LRESULT {
      // The comparison adds 1 for a mouse move and 0 for other messages.
      moves += m == plat::WM_MOUSEMOVE;
      return 0;
    };
    QLineEdit edit;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&edit, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&edit, &up);
    EXPECT_EQ(edit.text(), "a");  // the key went on to the edit
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &move);
    EXPECT_EQ(moves, 1);
  }
  // Qt::Key_A must arrive as virtual key 'A', press before release.
  const std::vector<std::pair<plat::UINT, int>> expected = {{plat::WM_KEYDOWN, 'A'}, {plat::WM_KEYUP, 'A'}};
  EXPECT_EQ(seen, expected);

  // Gone with their owners: a new pair installs.
  TKeyHook again;
  EXPECT_TRUE(again.Installed());
}

}  // namespace
}  // namespace corvord
