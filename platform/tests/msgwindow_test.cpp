/*
 * Tests windows that are Qt widgets driven by window messages: creation and destruction, sizing,
 * painting, mouse and keyboard input, focus, cursors and the pre-dispatch hook. Input is fed in
 * through SendMouseInput, SendKeyInput or keybd_event and compared with what a Recorder or
 * TestWindow logged. Those calls have delivered their messages when they return, while posts,
 * timers and first paints need pumping. Hooks and overrides are global, so the tests take them out
 * again.
 */
#include "platform/msgwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace {

using namespace plat;
using plat::testing::PixelOf;
using plat::testing::PumpFor;
using plat::testing::PumpUntil;
using plat::testing::TestWindow;

// A procedure that is not a widget: records what it gets, the way EWnd-like wrappers do.
class Recorder : public WindowProc {
 public:
  // Logs first, so a refused WM_CREATE is in the log too. onMessage only watches: its call yields
  // no result and DefWindowProc still answers. WM_SIZE packs the width in the low word of lParam
  // and the height in the high word.
  LRESULT WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) override {
    seen.push_back(msg);
    if (msg == WM_SIZE) sizes.push_back({LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l))});
    if (msg == WM_CREATE && refuse) return -1;
    if (onMessage) onMessage(h, msg);
    return DefWindowProc(h, msg, w, l);
  }
  std::vector<UINT> seen;
  std::vector<std::pair<int, int>> sizes;
  // When set, WM_CREATE is answered with -1, which makes the creation fail.
  bool refuse = false;
  std::function<void(HWND, UINT)> onMessage;
};

using HookGuard = plat::testing::Scoped<PreDispatchHook>;

TEST(KeyboardModifiers, FollowTheKeyState) {
  struct Case {
    std::vector<int> held;
    Qt::KeyboardModifiers want;
  };
  // The last case holds Num Lock as well, which must add no modifier.
  const Case cases[] = {
      {{}, Qt::NoModifier},
      {{VK_SHIFT}, Qt::ShiftModifier},
      {{VK_CONTROL, VK_MENU}, Qt::ControlModifier | Qt::AltModifier},
      {{VK_SHIFT, VK_CONTROL, VK_MENU, VK_NUMLOCK}, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier},
  };
  for (const Case& c : cases) {
    // The override refers to the current case, so it is replaced in each round and removed after
    // the loop.
    plat::SetKeyStateOverride([&](int vk) { return std::find(c.held.begin(), c.held.end(), vk) != c.held.end(); });
    EXPECT_EQ(plat::KeyboardModifiers(), c.want) << c.held.size();
  }
  plat::SetKeyStateOverride(nullptr);
}

TEST(MsgWindow, CreationAndDestructionSendTheLifecycleInOrder) {
  Recorder parentProc, childProc;
  HWND parent = CreateWindowEx(0, "EWnd", "frame", WS_POPUP, 10, 20, 120, 80, 0, &parentProc);
  ASSERT_NE(parent, 0u);
  EXPECT_EQ(GetWindowText(parent), "frame");
  // Size and position are reported during creation, after WM_CREATE, though the window has not
  // been shown.
  EXPECT_EQ(parentProc.seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(parentProc.sizes.back(), (std::pair<int, int>{120, 80}));

  HWND child = CreateWindowEx(0, "EWnd", "", WS_CHILD | WS_VISIBLE, 5, 5, 30, 20, parent, &childProc);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_TRUE(IsChild(parent, child));

  // The child goes between its parent's WM_DESTROY and WM_NCDESTROY.
  std::vector<std::pair<HWND, UINT>> order;
  // Keeps just the two destruction messages, from both windows in one list, so their order across
  // windows can be compared.
  auto note = [&](HWND h, UINT m) {
    if (m == WM_DESTROY || m == WM_NCDESTROY) order.push_back({h, m});
  };
  parentProc.onMessage = note;
  childProc.onMessage = note;
  // A QPointer turns null when its widget is deleted, which makes the deletion visible below.
  QPointer<QWidget> widget = WidgetOf(parent);
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // The widget is deleted later, not inside DestroyWindow; with no event loop running here, the
  // deferred deletion has to be flushed by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());   // the platform's widget is freed

  Recorder refusing;
  refusing.refuse = true;
  EXPECT_EQ(CreateWindowEx(0, "EWnd", "", WS_POPUP, 0, 0, 10, 10, 0, &refusing), 0u);
  // A window refused in WM_CREATE is still taken down in full, so its procedure gets the final
  // message and can free what it holds.
  EXPECT_EQ(refusing.seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST(MsgWindow, SizeMessagesComeAtOnceEvenWhileHidden) {
  Recorder proc;
  HWND h = CreateWindowEx(0, "EWnd", "", WS_POPUP, 0, 0, 50, 40, 0, &proc);
  // Drops the size reported during creation, so that only the move counts.
  proc.sizes.clear();
  MoveWindow(h, 3, 4, 70, 30, false);
  // Nothing was shown or pumped in between: the message came from within MoveWindow.
  ASSERT_EQ(proc.sizes.size(), 1u);
  EXPECT_EQ(proc.sizes[0], (std::pair<int, int>{70, 30}));
  RECT rc;
  GetClientRect(h, rc);
  EXPECT_EQ(rc, (RECT{0, 0, 70, 30}));
  DestroyWindow(h);
}

TEST(MsgWindow, PaintHandlerAndGetDcBothReachTheScreen) {
  TestWindow w(nullptr, 60, 40);
  // Fills the window white with a red box from 5 to 15. The first pixel check, at (10, 10), falls
  // inside the box and the second, at (30, 30), outside.
  w.onPaint = [](HDC dc, const RECT&) {
    RECT all{0, 0, 60, 40};
    FillRect(dc, all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box{5, 5, 15, 15};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, box, red);
    DeleteObject(red);
  };
  w.show();
  ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_PAINT) > 0; }));
  // BeginPaint erases the background first, and the picture is on screen.
  auto seq = w.Sequence({WM_ERASEBKGND, WM_PAINT});
  ASSERT_GE(seq.size(), 2u);
  // WM_PAINT is logged first because the erase request is sent while the paint is being handled.
  EXPECT_EQ(seq[0], static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(seq[1], static_cast<UINT>(WM_ERASEBKGND));
  PumpFor(20);
  QImage screen = w.grab().toImage();
  EXPECT_EQ(PixelOf(screen, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(screen, 30, 30), RGB(255, 255, 255));

  // Drawing at any time through GetDC shows too.
  HDC dc = GetDC(w.Handle());
  // Covers x 40 to 50 and y 20 to 30, so the pixel read at (45, 25) lies in its middle.
  RECT spot{40, 20, 50, 30};
  FillRect(dc, spot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(w.Handle(), dc);
  PumpFor(20);
  EXPECT_EQ(PixelOf(w.grab().toImage(), 45, 25), RGB(0, 0, 0));

  // A paint covers only the invalid part: the DC is clipped to it.
  std::size_t paints = w.Count(WM_PAINT);
  RECT part{0, 0, 10, 40};
  InvalidateRect(w.Handle(), &part, false);
  // Tries to paint the whole window grey, though only x below 10 is invalid.
  w.onPaint = [](HDC dc, const RECT& rc) {
    EXPECT_EQ(rc, (RECT{0, 0, 10, 40}));
    RECT all{0, 0, 60, 40};
    FillRect(dc, all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  };
  // Paints before it returns, so the count can be checked without pumping.
  UpdateWindow(w.Handle());
  EXPECT_EQ(w.Count(WM_PAINT), paints + 1);
  QImage img = w.BackingImage();
  // (8, 30) is inside the strip and turns grey. (12, 12) and (45, 25) lie to its right and keep
  // the red box and the black spot from before.
  EXPECT_EQ(PixelOf(img, 8, 30), RGB(128, 128, 128));
  EXPECT_EQ(PixelOf(img, 12, 12), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(img, 45, 25), RGB(0, 0, 0));
}

TEST(MsgWindow, PostedMessagesTimersAndInputPassTheHookInOrder) {
  TestWindow w;
  w.show();
  std::vector<UINT> hooked;
  // Logs a message before deciding on it, so even the one it takes is in hooked. The guard puts
  // the hook back when the test ends.
  HookGuard guard(SetPreDispatchHook, [&](MSG& m) {
    if (m.hwnd == w.Handle()) hooked.push_back(m.message);
    return m.message == WM_USER + 9;   // the hook takes this one
  });
  PostMessage(w.Handle(), WM_USER + 1, 7, 0);
  SetTimer(w.Handle(), 3, 1);
  PostMessage(w.Handle(), WM_USER + 9, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_TIMER) > 0; }));
  KillTimer(w.Handle(), 3);
  auto seq = w.Sequence({WM_USER + 1, WM_TIMER, WM_USER + 9});
  EXPECT_EQ(seq[0], static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(seq[1], static_cast<UINT>(WM_TIMER));
  // Taken by the hook, so the window never saw it.
  EXPECT_EQ(w.Count(WM_USER + 9), 0u);
  EXPECT_NE(std::find(hooked.begin(), hooked.end(), WM_TIMER), hooked.end());

  SendMouseInput(w.Handle(), WM_LBUTTONDOWN, 4, 5, MK_LBUTTON);
  EXPECT_NE(std::find(hooked.begin(), hooked.end(), WM_LBUTTONDOWN), hooked.end());
}

TEST(MsgWindow, MouseInputBecomesButtonMessagesWithCoordinatesAndFlags) {
  TestWindow w(nullptr, 80, 50);
  TestWindow plain(nullptr, 80, 50, 0);   // no CS_DBLCLKS
  w.show();
  plain.show();
  SendMouseInput(w.Handle(), WM_MOUSEMOVE, 10, 12);
  SendMouseInput(w.Handle(), WM_LBUTTONDOWN, 10, 12, MK_LBUTTON | MK_CONTROL);
  SendMouseInput(w.Handle(), WM_LBUTTONUP, 10, 12);
  SendMouseInput(w.Handle(), WM_LBUTTONDBLCLK, 11, 12, MK_LBUTTON);
  SendMouseInput(w.Handle(), WM_RBUTTONUP, 3, 4);
  auto down = w.Messages(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 12);
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
  // With the button up, no MK_LBUTTON is left in the flags.
  EXPECT_EQ(w.Messages(WM_LBUTTONUP).at(0).wParam, 0u);
  EXPECT_EQ(w.Count(WM_LBUTTONDBLCLK), 1u);
  // Moves and presses ask for the cursor first.
  auto seq = w.Sequence({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN});
  EXPECT_EQ(seq.at(0), static_cast<UINT>(WM_SETCURSOR));
  EXPECT_EQ(seq.at(1), static_cast<UINT>(WM_MOUSEMOVE));
  // The right button's release brings the context menu request, at the screen point.
  auto ctx = w.Messages(WM_CONTEXTMENU);
  ASSERT_EQ(ctx.size(), 1u);
  // The request carries screen coordinates, so the client point (3, 4) is converted before
  // comparing.
  POINT p{3, 4};
  ClientToScreen(w.Handle(), p);
  EXPECT_EQ(GET_X_LPARAM(ctx[0].lParam), p.x);

  SendMouseInput(plain.Handle(), WM_LBUTTONDBLCLK, 1, 1, MK_LBUTTON);
  // Without CS_DBLCLKS the second press of a double click arrives as an ordinary button down.
  EXPECT_EQ(plain.Count(WM_LBUTTONDBLCLK), 0u);
  EXPECT_EQ(plain.Count(WM_LBUTTONDOWN), 1u);
}

TEST(MsgWindow, CaptureTakesTheMouseFromOtherWindows) {
  TestWindow a(nullptr, 50, 50), b(nullptr, 50, 50);
  // The windows stand apart, so one screen point has different client coordinates in each.
  a.move(0, 0);
  b.move(100, 0);
  a.show();
  b.show();
  // Returns the previous holder of the capture, here none.
  EXPECT_EQ(SetCapture(a.Handle()), 0u);
  EXPECT_EQ(GetCapture(), a.Handle());
  SendMouseInput(b.Handle(), WM_MOUSEMOVE, 5, 6);
  EXPECT_EQ(b.Count(WM_MOUSEMOVE), 0u);
  auto moves = a.Messages(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // The captured move must arrive in a's coordinates. With the windows exactly at 0 and 100, x = 5
  // in b is 105 in a; going through the screen keeps the check right wherever they really stand.
  POINT bp{5, 6};
  ClientToScreen(b.Handle(), bp);
  ScreenToClient(a.Handle(), bp);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), bp.x);
  ReleaseCapture();
  ASSERT_EQ(a.Count(WM_CAPTURECHANGED), 1u);
  // A zero lParam says that no other window took the capture over.
  EXPECT_EQ(a.Messages(WM_CAPTURECHANGED)[0].lParam, 0);
  SendMouseInput(b.Handle(), WM_MOUSEMOVE, 5, 6);
  EXPECT_EQ(b.Count(WM_MOUSEMOVE), 1u);
}

TEST(MsgWindow, LeaveAndHoverTrackingReportOnce) {
  TestWindow a, b;
  a.show();
  b.show();
  // Puts the mouse over a before tracking starts, at the point the hover is to report.
  SendMouseInput(a.Handle(), WM_MOUSEMOVE, 5, 5);
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE | TME_HOVER;
  t.hwndTrack = a.Handle();
  t.dwHoverTime = 10;
  ASSERT_TRUE(TrackMouseEvent(t));
  ASSERT_TRUE(PumpUntil([&] { return a.Count(WM_MOUSEHOVER) > 0; }));
  EXPECT_EQ(GET_X_LPARAM(a.Messages(WM_MOUSEHOVER)[0].lParam), 5);
  SendMouseInput(b.Handle(), WM_MOUSEMOVE, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return a.Count(WM_MOUSELEAVE) > 0; }));
  // Enters and leaves a once more without a new TrackMouseEvent. The 30 ms wait outlasts the 10 ms
  // hover time, so a request still armed would show.
  SendMouseInput(a.Handle(), WM_MOUSEMOVE, 6, 6);
  SendMouseInput(b.Handle(), WM_MOUSEMOVE, 6, 6);
  PumpFor(30);
  EXPECT_EQ(a.Count(WM_MOUSELEAVE), 1u);   // not armed again
  EXPECT_EQ(a.Count(WM_MOUSEHOVER), 1u);
}

TEST(MsgWindow, KeysBecomeKeyAndCharMessagesAndTheHookCanTakeThem) {
  TestWindow w;
  w.show();
  SetFocus(w.Handle());
  ASSERT_EQ(GetFocus(), w.Handle());
  // A window of 0 sends the key to the one with the focus.
  SendKeyInput(0, 'A', true);
  SendKeyInput(0, 'A', false);
  SendKeyInput(0, VK_SHIFT, true);
  SendKeyInput(0, '1', true);
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  SendKeyInput(0, VK_SHIFT, false);
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
  SendKeyInput(0, VK_F5, true);
  SendKeyInput(0, VK_NUMPAD3, true);
  std::vector<WPARAM> keys, chars;
  for (const MSG& m : w.Messages(WM_KEYDOWN)) keys.push_back(m.wParam);
  for (const MSG& m : w.Messages(WM_CHAR)) chars.push_back(m.wParam);
  EXPECT_EQ(keys, (std::vector<WPARAM>{'A', VK_SHIFT, '1', VK_F5, VK_NUMPAD3}));
  // Shift and F5 give no character. 'A' without Shift gives 'a', '1' with Shift gives '!', and the
  // keypad key gives '3'.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', '!', '3'}));
  EXPECT_EQ(w.Messages(WM_KEYUP).at(0).wParam, static_cast<WPARAM>('A'));
  EXPECT_TRUE(IsNumLockOn());   // a keypad digit means Num Lock is on

  // A key the hook handles reaches neither the window nor the character translation.
  w.seen.clear();
  HookGuard guard(SetPreDispatchHook, [](MSG& m) { return m.message == WM_KEYDOWN && m.wParam == 'B'; });
  SendKeyInput(0, 'B', true);
  // Shows that keys the hook lets pass still become characters after one was taken.
  SendKeyInput(0, 'C', true);
  EXPECT_EQ(w.Count(WM_CHAR), 1u);
  EXPECT_EQ(w.Messages(WM_CHAR).at(0).wParam, static_cast<WPARAM>('c'));
}

TEST(MsgWindow, KeysForPlainWidgetsPassTheHookToo) {
  QLineEdit edit;
  edit.show();
  edit.setFocus();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == &edit; }));
  std::vector<UINT> hooked;
  HookGuard guard(SetPreDispatchHook, [&](MSG& m) {
    if (m.hwnd == HandleOf(&edit)) hooked.push_back(m.message);
    // Takes the character only, so the key down and key up of X still go through.
    return m.message == WM_CHAR && m.wParam == 'x';
  });
  keybd_event('K', 0, 0, 0);
  keybd_event('K', 0, KEYEVENTF_KEYUP, 0);
  keybd_event('X', 0, 0, 0);
  keybd_event('X', 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(edit.text(), "k");
  // Both keys give the same three messages, since the hook logs the 'x' before taking it; only the
  // edit's text differs.
  EXPECT_EQ(hooked, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST(MsgWindow, StateChangesSendTheirMessages) {
  TestWindow a, b;
  a.show();
  b.show();
  // The result tells whether the window was visible before the call, and it was.
  EXPECT_FALSE(ShowWindow(b.Handle(), SW_HIDE) == false);
  EXPECT_FALSE(IsWindowVisible(b.Handle()));
  EXPECT_EQ(b.Messages(WM_SHOWWINDOW).back().wParam, 0u);
  // The result tells whether the window was disabled before, and it was not.
  EXPECT_FALSE(EnableWindow(a.Handle(), false));
  EXPECT_EQ(a.Messages(WM_ENABLE).back().wParam, 0u);
  EnableWindow(a.Handle(), true);

  b.show();
  SetFocus(a.Handle());
  SetFocus(b.Handle());
  // Each focus message names the other window: the loser hears who gets the focus, the winner who
  // had it.
  EXPECT_EQ(a.Messages(WM_KILLFOCUS).back().wParam, b.Handle());
  EXPECT_EQ(b.Messages(WM_SETFOCUS).back().wParam, a.Handle());

  SetWindowText(a.Handle(), "报价");
  EXPECT_EQ(a.windowTitle(), QString("报价"));
  char buf[16];
  // The length is in UTF-8 bytes without the terminator: two characters of three bytes make 6.
  EXPECT_EQ(SendMessage(a.Handle(), WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 6);
  EXPECT_STREQ(buf, "报价");

  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessage(a.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
  EXPECT_EQ(SendMessage(a.Handle(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(f));

  // Closing: the default answer to WM_CLOSE destroys the window.
  a.close();
  EXPECT_GE(a.Count(WM_SYSCOMMAND), 1u);
  EXPECT_EQ(a.Count(WM_DESTROY), 1u);
  // The C++ object outlives its window, and its handle is cleared.
  EXPECT_EQ(a.Handle(), 0u);
}

}  // namespace

namespace {

using namespace plat;

TEST(MsgWindowCursor, WindowsSetTheirCursorWhenAskedAndCursorFilesKeepTheirHotSpot) {
  plat::testing::TempDir dir;
  QImage arrow(16, 16, QImage::Format_ARGB32);
  arrow.fill(Qt::black);
  ASSERT_TRUE(arrow.save(QString::fromStdString(dir / "drag.ico"), "ICO"));
  // The same picture as a .cur file: type 2 and the hot spot (5, 7) in its first entry.
  auto bytes = ReadFileBytes(dir / "drag.ico");
  ASSERT_TRUE(bytes);
  std::string cur = *bytes;
  // The file header takes 6 bytes, with the type at offset 2. In the first entry the hot spot
  // follows four bytes of size and colour data, x at 6 + 4 = 10 and y at 12. The values are
  // little-endian, so the low byte is enough for small numbers.
  cur[2] = 2;
  cur[10] = 5;
  cur[12] = 7;
  dir.Write("drag.cur", cur);
  HCURSOR drag = LoadCursorFromFile(dir / "drag.cur");
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(LoadCursorFromFile(dir / "missing.cur"), nullptr);

  plat::testing::TestWindow w;
  w.show();
  // Returning a value ends the handling with that result, while nullopt leaves the message to the
  // default procedure, which would set the arrow.
  w.handler = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_SETCURSOR) return std::nullopt;
    SetCursor(drag);
    return 1;
  };
  SendMouseInput(w.Handle(), WM_MOUSEMOVE, 3, 3);
  EXPECT_EQ(GetCursor(), drag);
  EXPECT_EQ(w.cursor().hotSpot(), QPoint(5, 7));
  // Left to the default procedure, the window shows the arrow.
  w.handler = nullptr;
  SendMouseInput(w.Handle(), WM_MOUSEMOVE, 4, 4);
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  // Loading the standard arrow again gives the same handle, so the two can be compared.
  EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));
  // Destroyed only now that the arrow has replaced it as the current cursor.
  DestroyCursor(drag);
}

TEST(MsgWindowKeys, TabReachesTheWindowProcedure) {
  plat::testing::TestWindow w;
  w.show();
  SetFocus(w.Handle());
  SendKeyInput(0, VK_TAB, true);
  ASSERT_EQ(w.Count(WM_KEYDOWN), 1u);
  EXPECT_EQ(w.Messages(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_TAB));
  EXPECT_EQ(w.Messages(WM_CHAR).at(0).wParam, static_cast<WPARAM>('\t'));
  // Qt itself uses Tab to move the focus on; here the window gets the key and keeps the focus.
  EXPECT_EQ(GetFocus(), w.Handle());
}

}  // namespace

TEST(MsgWindowPaint, RedrawOfAllChildrenReachesMessageWindowsAmongPlainWidgets) {
  TestWindow parent(nullptr, 100, 60);
  auto* plain = new QWidget(&parent);   // a Qt widget that is no message window
  plain->setGeometry(0, 0, 20, 20);
  // Owned by parent, as plain is, and deleted with it.
  auto* child = new TestWindow(&parent, 40, 30);
  child->move(50, 10);
  parent.show();
  ASSERT_TRUE(PumpUntil([&] { return child->Count(WM_PAINT) > 0; }));
  std::size_t before = child->Count(WM_PAINT);
  // RDW_UPDATENOW has the paint done before the call returns, so the count is checked without
  // pumping.
  RedrawWindow(parent.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_GT(child->Count(WM_PAINT), before);
}

namespace {

// Two key events built in the same storage share their address and time stamp.
void SendKeyA(QWidget& to) {
  // Static, so both calls use the same address, which makes the second event look like the first
  // one handed on.
  alignas(QKeyEvent) static unsigned char storage[sizeof(QKeyEvent)];
  auto* e = new (storage) QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&to, e);
  // Placement new has no matching delete, so the event is ended by hand and the storage is free
  // for the next one.
  e->~QKeyEvent();
}

// The input filter tells a key handed on to the parents from a new one; the widget that took the
// last key may be gone by the next.
TEST(InputFilter, KeyAfterItsLastReceiverWentAway) {
  plat::SendKeyInput(0, 0, true);   // the filter is in place
  QWidget parent;
  auto* child = new QLineEdit(&parent);   // takes the key, so it goes no further
  SendKeyA(*child);
  delete child;
  // The filter last saw this address and time stamp with the child, which is now deleted, so it
  // must not follow a pointer to it.
  SendKeyA(parent);
  // There is no value to compare; the test passes by getting here without a crash.
  SUCCEED();
}

}  // namespace
