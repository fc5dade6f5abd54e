// The main window's services for other programs and the desktop: copy-data orders, holdings and
// handle requests from a small sender in the test, the close command, the tray mode, the hot key
// and the idle lock, with the main timer ticked by hand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/ipc.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/tray.h"

namespace deltrex {
namespace {

// The requesting program's reply window.
class ReplyWindow : public plat::MessageWindow {
 public:
  ReplyWindow() { Create(kReplyWindowClass, kReplyWindowTitle); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg != plat::WM_COPYDATA) return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
    const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
    kinds.push_back(static_cast<int>(cds->dwData));
    // The bytes are copied out because lpData belongs to the sender and is valid only while the
    // message is handled. Each message adds one entry to both vectors, so kinds[i] always
    // describes blocks[i].
    blocks.emplace_back(static_cast<const char*>(cds->lpData), cds->cbData);
    // A nonzero result is how a WM_COPYDATA receiver tells the sender that it took the data.
    return 1;
  }
  std::vector<int> kinds;
  std::vector<std::string> blocks;
};

// Runs the window on a clock that moves only when a test calls After, so delays can be checked to
// the millisecond. The reply window lives as long as the fixture and collects what the window
// sends back.
class WindowProcWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  WindowProcWindow() { plat::SetTickCountSource([this] { return now; }); }
  ~WindowProcWindow() override {
    // The window has to go before the clock and the reply window: this body runs ahead of the
    // members' destruction, while the base would close the window only after them. With the
    // pointer reset, the base destructor finds nothing left to close. A test may have called
    // FormClose already, so a repeated call must do no harm.
    if (window) window->FormClose();
    window.reset();
    plat::SetTickCountSource(nullptr);
  }
  // Counts over everything sent since the fixture began, answered or not, so tests compare it with
  // an earlier count.
  int Sent(int fn) const {
    int n = 0;
    for (const std::string& p : link.sent) n += testing::FakeLink::FunctionOf(p) == fn;
    return n;
  }
  // What another program sends: one record with the text at byte 20.
  plat::LRESULT Request(int kind, const std::string& textGbk, std::size_t size = kCopyDataRecordSize) {
    CopyDataRecord r;
    r.RequestNo = 77;
    r.Text = textGbk;
    std::string block = r.Encode();
    // A size other than the record's cuts the block or pads it with zero bytes, which is how a
    // test makes a block of the wrong length.
    block.resize(size);
    // The target is looked up by class name, as a separate program would have to do it; the check
    // after it makes sure that the window found is this test's own.
    plat::HWND main = plat::FindWindowGlobal(kMainWindowClassName, "");
    EXPECT_EQ(main, window->ClassWindow());
    // Starts at a value that is neither of the handler's answers, 0 for refused and 1 for taken,
    // so an unset result shows up.
    plat::LRESULT result = -1;
    EXPECT_TRUE(plat::SendCopyData(main, replies.Handle(), static_cast<plat::ULONG_PTR>(kind), block.data(), block.size(),
                                   &result));
    return result;
  }
  void After(std::uint32_t ms) {
    // The clock moves before the single poll, so the poll already sees the new time. After(999)
    // followed by After(1) therefore polls at 999 and at 1000 ms.
    now += ms;
    window->Services().ExternalOrders().Poll();
  }
  // Takes the first contract of exchange '2' that has a price; the result is empty when there is
  // none, so the caller checks it before use.
  std::string Code() {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) return c.code;
    return {};
  }

  std::uint32_t now = 1000;
  ReplyWindow replies;
};

TEST_F(WindowProcWindow, OrderRequestSubmitsOnlyWithThePasswordAndTheUsersConsent) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = Open();
  const std::string code = Code();
  ASSERT_FALSE(code.empty());
  struct Case {
    const char* password;
    bool direct;
    int answer;   // to the question, when one comes
    // The number of 5202 packets the case must add. Only the right password together with direct
    // mode or a Yes gives 1; the wrong password gives 0 even in direct mode, and without a
    // question.
    int orders;
  } cases[] = {{"123456", true, 0, 1}, {"123456", false, plat::IDNO, 0}, {"123456", false, plat::IDYES, 1},
               {"654321", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + (c.direct ? " direct" : " asks"));
    w.Services().SetExternalOrdersDirect(c.direct);
    const std::size_t shown = boxes.count();
    // Direct cases carry 0 and queue no answer, because no box is expected to use it up.
    if (c.answer) boxes.Answer(c.answer);
    const int before = Sent(5202);
    const int checks = Sent(5200);
    // The password travels with a blank on either side and must still match the operator's, so the
    // comparison has to ignore surrounding blanks.
    EXPECT_EQ(Request(kCopyDataOrder, code + "|||1|1||1|| " + c.password + " |1"), 1);
    EXPECT_GT(Sent(5200), checks);   // the code check at once
    Pump();
    // The code check is answered first, yet the order still waits: nothing goes out at 999 ms, and
    // the form is filled once a full 1000 ms have passed since the request.
    After(999);
    EXPECT_EQ(Sent(5202), before);
    After(1);
    // Filled before any answer to the order clears it.
    EXPECT_EQ(w.NormalTicketPage().TicketView().ComboBoxNormalEntrustCode->currentText().toStdString(), code);
    EXPECT_EQ(w.Model().ticket.normal.side.ItemIndex, 0);
    Pump();
    EXPECT_EQ(Sent(5202) - before, c.orders);
    EXPECT_EQ(boxes.count() - shown, c.direct ? 0u : 1u);
    // A declined or wrongly signed order must free the service as well, or the next case would
    // meet one that is still busy.
    EXPECT_FALSE(w.Services().ExternalOrders().Busy());
  }
  // A block of another length is refused unread.
  const std::size_t sent = link.sent.size();
  EXPECT_EQ(Request(kCopyDataOrder, code + "|||1|1||1||123456|1", 1000), 0);
  EXPECT_EQ(link.sent.size(), sent);
  EXPECT_FALSE(w.Services().ExternalOrders().Busy());
  // The last case switched direct mode on, so "1" is the value the client's ini file must hold.
  EXPECT_EQ(plat::IniGetString(w.ClientIni(), "configs", "bExternalOrderDirect", ""), "1");
}

TEST_F(WindowProcWindow, HandlesAndHoldingsAnswerTheRequestersWindow) {
  sim::deltrex::Account* account = book.FindAccount(10001);
  ASSERT_NE(account, nullptr);
  TfrmMain& w = Open();
  const std::size_t sent = link.sent.size();
  // The reply is already there when the send returns: no pump and no clock step comes between the
  // request and the check of the block count.
  EXPECT_EQ(Request(kCopyDataHandles, "x"), 1);
  EXPECT_EQ(link.sent.size(), sent);   // no traffic
  ASSERT_EQ(replies.blocks.size(), 1u);
  std::optional<CopyDataRecord> r = CopyDataRecord::Decode(replies.blocks[0]);
  ASSERT_TRUE(r);
  EXPECT_EQ(replies.kinds[0], 110);
  EXPECT_EQ(r->Status, 110);
  // The number that Request put into the record comes back, so a requester can match a reply to
  // its question.
  EXPECT_EQ(r->RequestNo, 77);
  EXPECT_EQ(r->RowCount, 1);
  EXPECT_EQ(r->Text, HandleLine(plat::HandleOf(w.NormalTicketPage().TicketView().EdtNormalEntrustAmount),
                                plat::HandleOf(w.NormalTicketPage().TicketView().EdtNormalEntrustPrice)));

  // No holdings: no reply, also not after the two seconds.
  account->holdings.clear();
  // The request is accepted with 1 although no reply will follow; after 2000 ms the service must
  // have given up waiting, and the one block is still that of the handles request.
  EXPECT_EQ(Request(kCopyDataHoldings, ""), 1);
  Pump();
  After(2000);
  EXPECT_FALSE(w.Services().ExternalOrders().Busy());
  EXPECT_EQ(replies.blocks.size(), 1u);

  int i = 0;
  // Braced initialisers are evaluated left to right, so i++ has taken effect before 1200 + i is
  // read. The three holdings get sides '1', '2', '1' and the numbers 1201, 1202, 1203.
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (i < 3 && c.last > 0) account->holdings.push_back({c.code, i++ == 1 ? '2' : '1', 1200 + i, 1, c.last});
  ASSERT_EQ(account->holdings.size(), 3u);
  EXPECT_EQ(Request(kCopyDataHoldings, ""), 1);
  Pump();
  After(100);
  ASSERT_EQ(replies.blocks.size(), 2u);
  r = CopyDataRecord::Decode(replies.blocks[1]);
  EXPECT_EQ(replies.kinds[1], 102);
  EXPECT_EQ(r->Status, 102);
  EXPECT_EQ(r->RowCount, 3);
  EXPECT_EQ(ReplyRowCount(r->Text), 3);
  EXPECT_EQ(r->Text.substr(r->Text.size() - 2), "\r\n");
  // The numbers 1201 to 1203 are written with a thousands separator, so "1,20" is the start they
  // share.
  EXPECT_NE(r->Text.find("1,20"), std::string::npos) << r->Text;
}

TEST_F(WindowProcWindow, RestoreAndCloseFromAnotherProgram) {
  TfrmMain& w = Open();
  ASSERT_NE(w.Services().SharedHandle(), 0u);
  // The restore message brings a minimised terminal back.
  w.showMinimized();
  // Posted messages are handled only when events run, hence the pumping until the effect shows.
  EXPECT_TRUE(plat::PostMessageGlobal(w.Services().SharedHandle(), WindowServices::WM_RESTORE_APP, 0, 0));
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !w.isMinimized(); }));
  EXPECT_TRUE(plat::PostMessageGlobal(w.Services().SharedHandle(), plat::WM_COMMAND, 66, 0));
  // The dropped link is the sign that command 66 really closed the terminal.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !link.connected; }));
  EXPECT_EQ(w.Services().SharedHandle(), 0u);   // no longer reachable
}

TEST_F(WindowProcWindow, TrayModeHidesOnMinimiseAndADoubleClickShowsWindowAndGeneralForm) {
  TfrmMain& w = Open();
  w.OptionBox(FrameOption::MinimizeToTray)->setChecked(true);
  w.show();
  w.CombinationPages().btnNewCombineEntrustClick();   // the general order form, as its button opens it
  ASSERT_NE(w.CombinationPages().GeneralFormWindow(), nullptr);
  QWidget& general = *w.CombinationPages().GeneralFormWindow();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return general.isVisible(); }));
  std::optional<plat::NOTIFYICONDATA> icon = plat::TrayIconState(w.ClassWindow(), WindowServices::kTrayIconId);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->uCallbackMessage, 2025u);
  EXPECT_EQ(icon->szTip, w.ApplicationTitle());

  w.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w.isHidden(); }));
  // Hidden must not also mean minimised, or the window would come back from the tray still
  // minimised. The general form has to vanish along with it.
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(general.isHidden());
  EXPECT_EQ(w.Services().PopupMenuName(), "TrayPopMenu");
  ASSERT_TRUE(plat::TrayIconClicked(w.ClassWindow(), WindowServices::kTrayIconId, plat::WM_LBUTTONDBLCLK));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !w.isHidden(); }));
  EXPECT_FALSE(general.isHidden());
  EXPECT_EQ(w.Services().PopupMenuName(), "PopupMenuMain");

  // The right button offers the tray menu; "显示主窗口" shows both again, "退出程序" closes.
  std::vector<std::vector<std::string>> offered;
  std::string choice = "显示主窗口";
  // Stands in for the user at the popup: it notes the offered texts and picks the entry named by
  // choice. That variable is captured by reference, so changing it later steers the next popup.
  auto previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) {
    offered.emplace_back();
    for (const plat::PopupMenuItem& item : r.items) offered.back().push_back(item.text);
    return r.IdOf(choice);
  });
  w.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w.isHidden() && general.isHidden(); }));
  ASSERT_TRUE(plat::TrayIconClicked(w.ClassWindow(), WindowServices::kTrayIconId, plat::WM_RBUTTONUP));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !w.isHidden(); }));
  EXPECT_FALSE(general.isHidden());
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], (std::vector<std::string>{"显示主窗口", "退出程序"}));
  choice = "退出程序";
  ASSERT_TRUE(plat::TrayIconClicked(w.ClassWindow(), WindowServices::kTrayIconId, plat::WM_RBUTTONUP));
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !link.connected; }));
  // The responder refers to local variables of this test, so the previous one is put back before
  // they go out of scope.
  plat::SetPopupMenuResponder(previous);

  w.FormClose();
  EXPECT_FALSE(plat::TrayIconState(w.ClassWindow(), WindowServices::kTrayIconId));
}

TEST_F(WindowProcWindow, HotKeyBringsTheWindowForwardWhereTheDesktopOffersOne) {
  {
    TfrmMain& w = Open();
    EXPECT_FALSE(w.Services().HotKeyRegistered());
    // Open constructs the new window before the old one is destroyed, so the first is closed here
    // to keep two from being active together.
    w.FormClose();
  }
  // Has to come before Open, since the window is expected to hold the key as soon as it is open.
  plat::SetGlobalHotKeysAvailable(true);
  TfrmMain& w = Open();
  ASSERT_TRUE(w.Services().HotKeyRegistered());
  w.show();
  w.setWindowState(Qt::WindowMinimized);
  // The modifiers must match exactly: one extra Shift and the key is not the window's. After
  // FormClose even the right combination finds no taker.
  EXPECT_FALSE(plat::HotKeyPressed(plat::MOD_CONTROL | plat::MOD_ALT | plat::MOD_SHIFT, 'A'));
  ASSERT_TRUE(plat::HotKeyPressed(plat::MOD_CONTROL | plat::MOD_ALT, 'A'));
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !w.isMinimized(); }));
  w.FormClose();
  EXPECT_FALSE(plat::HotKeyPressed(plat::MOD_CONTROL | plat::MOD_ALT, 'A'));
  plat::SetGlobalHotKeysAvailable(false);
}

TEST_F(WindowProcWindow, IdleLockOpensAfterTheIdleSpellAndTicksGoOnWhileItIsShown) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = Open();
  auto* flag = w.findChild<QCheckBox*>("chkLockScreen");
  auto* minutes = w.findChild<QLineEdit*>("edtLockTime");
  ASSERT_TRUE(flag && minutes);
  flag->setChecked(true);
  minutes->setText("0");
  w.Services().btnSaveLockScreenClick();
  EXPECT_EQ(boxes.last().text, "保存成功！");
  // Zero minutes is raised to the minimum of 1, and the ini file stores it in seconds, as 60.
  EXPECT_EQ(minutes->text(), "1");
  EXPECT_EQ(plat::IniGetInt(w.ClientIni(), "Configs", "LockTime", 0), 60);

  int locks = 0, keepAlivesWhileLocked = 0;
  // Runs in place of the user while the lock form is up. Its three ticks must each reach the
  // keep-alive count, and they must not open a second lock, which would raise locks above 1.
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    ++locks;
    EXPECT_TRUE(w.Services().Locked());
    const int before = w.TimerState().KeepConnectTicks;
    for (int i = 0; i < 3; ++i) w.TmrSystemTimer();
    keepAlivesWhileLocked = w.TimerState().KeepConnectTicks - before;
    // The blanks around the password are part of the check: unlocking must work in spite of them.
    form.findChild<QLineEdit*>("edt1")->setText(" 123456 ");
    form.findChild<QPushButton*>("btnOK")->click();
    return plat::mrNone;
  });
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) w.TmrSystemTimer();
  };
  tick(200);
  plat::MSG keyUp;
  keyUp.message = plat::WM_KEYUP;
  // The key release restarts the idle count. Without it the lock would come 100 ticks into the
  // next 150, because one minute equals 300 ticks here.
  plat::RunPreDispatchHook(keyUp);
  tick(150);
  plat::MSG move;
  move.message = plat::WM_MOUSEMOVE;
  // A mouse move does not restart the count: 150 ticks before it and 149 after make 299 and no
  // lock, and the next tick is the 300th.
  plat::RunPreDispatchHook(move);
  tick(149);
  EXPECT_EQ(locks, 0);
  tick(1);
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(keepAlivesWhileLocked, 3);
  EXPECT_FALSE(w.Services().Locked());
  tick(10);   // never again at once
  EXPECT_EQ(locks, 1);
  plat::SetModalFormResponder(previous);
}

TEST_F(WindowProcWindow, ShowModeWindowIsOneAndWithoutQuoteRightsOffersOnlyTheReturns) {
  // Set before Open so that the window is built without the right to quotes.
  op.ShowQuotes = false;
  TfrmMain& w = Open();
  w.LoginInfo().pnlShowModeClick();
  TfrmShowMode* mode = w.LoginInfo().ShowModeWindow();
  ASSERT_NE(mode, nullptr);
  w.LoginInfo().pnlShowModeClick();
  EXPECT_EQ(w.LoginInfo().ShowModeWindow(), mode);
  EXPECT_FALSE(mode->CheckBoxShowPrice->isEnabled());
  EXPECT_TRUE(mode->CheckBoxShowReal->isEnabled());
  // The starting state is remembered instead of assumed, as the click only has to reverse it.
  const bool returns = w.ShowReturnsPanel;
  mode->CheckBoxShowReal->click();
  EXPECT_EQ(w.ShowReturnsPanel, !returns);
  mode->close();
  // The pointer is cleared only once the events of the close have run, so the test pumps for it.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w.LoginInfo().ShowModeWindow() == nullptr; }));
}

TEST_F(WindowProcWindow, LoginInformationPageShowsWhatTheStartUpWrote) {
  TfrmMain& w = Open();
  w.TimerState().LastTradeDate = "2026-12-17";
  w.TimerState().LastLoginIp = "10.0.0.8";
  w.Model().system.info.Text = plat::Utf8ToGbk("系统维护");
  // The values above are written by hand in place of the start-up; this call carries them to the
  // widgets. The model holds GBK text, while the page must show it as Unicode.
  w.SyncFromModel();
  QWidget* page = w.Page(FramePage::LoginInfo);
  EXPECT_EQ(page->findChild<QLabel*>("StxtLastTradeDate")->text().toStdString(), "2026-12-17");
  EXPECT_EQ(page->findChild<QLabel*>("StxtLastLoginIp")->text().toStdString(), "10.0.0.8");
  EXPECT_EQ(page->findChild<QPlainTextEdit*>("MemoSystemInfo")->toPlainText().toStdString(), "系统维护");
  // The contract information page holds the contract list the start-up asks for.
  ASSERT_NE(w.List(FrameList::ContractMargins), nullptr);
  EXPECT_TRUE(w.Page(FramePage::ContractInfo)->isAncestorOf(w.List(FrameList::ContractMargins)));
  auto* confirm = page->findChild<QCheckBox*>("ChbLoginButton");
  ASSERT_NE(confirm, nullptr);
  // Inverting the box guarantees a real change, since setting a check box to the state it already
  // has emits no signal.
  confirm->setChecked(!confirm->isChecked());
  EXPECT_EQ(w.Program().LoginConfirmButton, confirm->isChecked());
}

TEST_F(WindowProcWindow, OrderListsOfferTheirPopupItemsWhileFocused) {
  TfrmMain& w = Open();
  std::vector<std::string> items;
  // Replaces the page's own handler, so choosing an item only records its name and cancels
  // nothing.
  w.NavigationPages().OnOrderListItem = [&](FocusMenuItem item) { items.emplace_back(FocusMenuItemName(item)); };
  QWidget* orders = w.List(FrameList::Orders);
  QWidget* quotes = w.List(FrameList::ShanghaiQuotes);
  ASSERT_TRUE(orders && quotes);
  EXPECT_FALSE(w.FocusMenus().FocusMenuAction(FocusMenuItem::Cancel)->isVisible());
  // The focus change is reported by hand, so the menu logic runs without real keyboard focus.
  w.FocusMenus().FocusMoved(nullptr, orders);
  EXPECT_TRUE(w.FocusMenus().FocusMenuAction(FocusMenuItem::Cancel)->isVisible());
  EXPECT_FALSE(w.FocusMenus().FocusMenuAction(FocusMenuItem::QuoteSettings)->isVisible());
  // A right click on the list pops pmDel up; its item runs the list's handler.
  auto previous = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest& r) { return r.IdOf("撤单"); });
  emit orders->customContextMenuRequested(QPoint(5, 5));
  plat::SetPopupMenuResponder(previous);
  EXPECT_EQ(items, std::vector<std::string>{"mnuEntrustDel"});
  w.FocusMenus().FocusMoved(orders, quotes);
  EXPECT_FALSE(w.FocusMenus().FocusMenuAction(FocusMenuItem::Cancel)->isVisible());
  // CancelAll stays on offer over the quotes, unlike Cancel, which goes when the focus leaves the
  // order list.
  EXPECT_TRUE(w.FocusMenus().FocusMenuAction(FocusMenuItem::CancelAll)->isVisible());
  EXPECT_TRUE(w.FocusMenus().FocusMenuAction(FocusMenuItem::QuoteSettings)->isVisible());
}

}  // namespace
}  // namespace deltrex
