// Tray icon, clipboard and screen grabs.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/clipboard.h"
#include "platform/screen.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/tray.h"

namespace {

using namespace plat;
using plat::testing::PixelOf;
using plat::testing::PumpUntil;
using plat::testing::TestWindow;

// Lies above WM_USER, so it cannot be mistaken for one of the system messages the window also
// receives.
constexpr UINT kTrayMessage = WM_USER + 200;

TEST(TrayIcon, ClicksComeAsTheCallbackMessageAndBalloonsAreKept) {
  TestWindow main;
  NOTIFYICONDATA nid;
  nid.hWnd = main.Handle();
  nid.uID = 7;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = LoadIcon(IDI_APPLICATION);
  nid.szTip = "期货下单";
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, nid));
  // Window handle and uID together identify an icon, so adding the same pair again is refused.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nid));

  // Simulates the user's click. Asking for the button-up yields two callback messages, down and
  // then up, with the icon's uID in wParam and the mouse message in lParam.
  ASSERT_TRUE(TrayIconClicked(main.Handle(), 7, WM_RBUTTONUP));
  ASSERT_TRUE(PumpUntil([&] { return main.Count(kTrayMessage) == 2; }));
  auto msgs = main.Messages(kTrayMessage);
  EXPECT_EQ(msgs[0].wParam, 7u);
  EXPECT_EQ(msgs[0].lParam, static_cast<LPARAM>(WM_RBUTTONDOWN));
  EXPECT_EQ(msgs[1].lParam, static_cast<LPARAM>(WM_RBUTTONUP));

  NOTIFYICONDATA info;
  info.hWnd = main.Handle();
  info.uID = 7;
  // Only the balloon fields are named here. szTip is not set in this struct, and the modify must
  // not carry it over the tip given at NIM_ADD.
  info.uFlags = NIF_INFO;
  info.szInfo = "委托已成交";
  info.szInfoTitle = "成交回报";
  info.dwInfoFlags = NIIF_INFO;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, info));
  auto state = TrayIconState(main.Handle(), 7);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->szTip, "期货下单");   // untouched fields stay
  EXPECT_EQ(state->szInfo, "委托已成交");

  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, nid));
  EXPECT_FALSE(TrayIconClicked(main.Handle(), 7, WM_LBUTTONUP));
  EXPECT_FALSE(TrayIconState(main.Handle(), 7));
  NOTIFYICONDATA orphan;
  // No window has this handle, so there is nothing to attach an icon to.
  orphan.hWnd = 12345;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, orphan));
}

TEST(Clipboard, TextAndBitmapsRoundTrip) {
  ASSERT_TRUE(SetClipboardText("铜 cu2401"));
  EXPECT_EQ(GetClipboardText(), "铜 cu2401");
  plat::testing::Canvas c(4, 3, RGB(10, 200, 30));
  ASSERT_TRUE(SetClipboardBitmap(c.bitmap));
  HBITMAP back = GetClipboardBitmap();
  ASSERT_NE(back, nullptr);
  // (3, 2) is the last pixel of the 4 by 3 canvas, so the size has to survive the round trip as
  // well as the colour.
  EXPECT_EQ(PixelOf(BitmapImage(back), 3, 2), RGB(10, 200, 30));
  // The handle from GetClipboardBitmap belongs to the caller, who deletes it.
  DeleteObject(back);
}

TEST(ScreenGrab, WindowsAndTheScreenShowWhatWasDrawn) {
  TestWindow frame(nullptr, 60, 40);
  frame.move(30, 20);
  // The child covers x 40 to 49 and y 20 to 29 of the frame. The probe at (45, 25) falls inside it
  // and the one at (5, 5) on the bare frame.
  TestWindow child(&frame, 10, 10);
  child.move(40, 20);
  frame.onPaint = [](HDC dc, const RECT&) {
    RECT all{0, 0, 60, 40};
    FillRect(dc, all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  child.onPaint = [](HDC dc, const RECT&) {
    RECT all{0, 0, 10, 10};
    FillRect(dc, all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  };
  frame.show();
  // Both windows must have painted before the grab, or it could show them without their fills.
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_PAINT) > 0 && child.Count(WM_PAINT) > 0; }));
  QImage window = GrabWindow(frame.Handle());
  EXPECT_EQ(PixelOf(window, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(window, 45, 25), RGB(255, 255, 255));   // the child is in the picture

  // The screen's DC, as the capture reads it: the window at its place.
  POINT origin{0, 0};
  // Turns the client corner (0, 0) into its place on the screen, so the blit follows the window
  // wherever it was really put.
  ClientToScreen(frame.Handle(), origin);
  HDC screen = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  plat::testing::Canvas copy(60, 40);
  ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 60, 40, screen, origin.x, origin.y, SRCCOPY));
  ReleaseDC(0, screen);
  EXPECT_EQ(copy.Pixel(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(copy.Pixel(45, 25), RGB(255, 255, 255));
}

}  // namespace
