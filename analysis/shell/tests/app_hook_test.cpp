/*
 * Drives the frame's application message hook with made-up keys, clicks, wheel turns and system
 * commands, and checks what it swallows, passes on or turns into other calls. Hook builds a
 * message, hands it to AppMessage and returns the handled flag with the possibly changed key. The
 * trading panel and the keyboard wizard are fakes that write into the same call log as the views,
 * so one comparison covers both which calls were made and their order. Posted messages appear only
 * after Drain. Key state comes from the fixture's down set and not from the real keyboard.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <set>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/command_fixture.h"
#include "analysis/shell/trading_keys.h"
#include "platform/keystate.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/gui_support.h"
#include "platform/vkeys.h"

namespace zenterm::commandtest {
namespace {

using C = TradeCtl;
using plat::testing::TestWindow;

// The trading panel as real child windows of the frame, in the nesting of the frame's form.
class FakeTradingKeys : public ITradingKeys {
 public:
  // The two outer windows start without a parent and are put into the frame by Attach. The rest
  // are nested inside them, so moving or hiding an outer window takes its controls along.
  explicit FakeTradingKeys(CallLog& log) : log_(log) {
    panel7_ = Make(C::Panel7, nullptr, 0, 0, 800, 200);
    Make(C::XPTreeView1, panel7_, 0, 0, 100, 200);
    TestWindow* login = Make(C::Panel11, panel7_, 100, 0, 100, 60);
    for (C c : {C::XPEdit4, C::XPEdit5}) Make(c, login);
    TestWindow* standard = Make(C::Panel12, panel7_, 200, 0, 300, 200);
    for (C c : {C::ComboBox1, C::XPEdit1, C::UpDown1, C::ComboBox5, C::XPEdit2, C::XPUpDown3, C::XPEdit6, C::XPEdit7}) {
      Make(c, standard);
    }
    // Plays the edit inside the instrument combo. It is kept out of windows_, so Control never
    // returns its handle and a test must focus it through this pointer.
    comboEdit = new TestWindow(Window(C::ComboBox1), 20, 10);
    comboEdit->setFocusPolicy(Qt::StrongFocus);
    TestWindow* orders = Make(C::OwnerDrawPanel1, standard, 0, 100, 300, 100);
    for (C c : {C::XPButton33, C::XPButton34, C::XPButton37, C::XPButton32, C::XPButton2, C::XPButton35, C::XPButton38,
                C::XPButton39, C::CheckBox4, C::CheckBox1}) {
      Make(c, orders);
    }
    TestWindow* simple = Make(C::Panel1012, panel7_, 500, 0, 300, 200);
    for (C c : {C::ComboBox1001, C::ComboBox1002, C::XPEdit1001, C::UpDown1001, C::ComboBox1005, C::XPEdit1002,
                C::XPUpDown1003, C::XPButton1032, C::XPButton1033}) {
      Make(c, simple);
    }
    quick_ = Make(C::PanelQuickDeal, nullptr, 0, 0, 800, 30);
    for (C c : {C::XPComboBox8, C::XPEdit12, C::XPUpDown1, C::XPPriceEdit2, C::XPButton42, C::XPButton45, C::XPButton47,
                C::XPButton43, C::XPButton44, C::XPButton46}) {
      Make(c, quick_);
    }
  }
  // Deleting the two outer windows deletes their children too. The guarded pointers turn null if
  // the frame destroyed the windows first, so deleting again does nothing.
  ~FakeTradingKeys() override {
    delete panel7_.data();
    delete quick_.data();
  }
  // The trading panel at the bottom of the frame, the quick-deal bar at its top.
  void Attach(QWidget* frame) {
    panel7_->setParent(frame);
    // The parts do not overlap in the 600 high frame: the quick-deal bar covers 0 to 30, the page
    // 40 to 370 and this panel 380 to 580.
    panel7_->move(0, 380);
    quick_->setParent(frame);
    quick_->move(0, 0);
  }

  TestWindow* Window(C c) const {
    auto it = windows_.find(c);
    return it == windows_.end() ? nullptr : it->second;
  }
  // A control that was never made gives handle 0.
  plat::HWND Control(C c) const override { return Window(c) ? Window(c)->Handle() : 0; }
  bool KeyboardOp() const override { return keyboardOp; }
  bool SimpleUI() const override { return simpleUI; }
  bool FloatUIAutoHide() const override { return autoHide; }
  int StateNumber() const override { return state; }
  bool Docked() const override { return docked; }
  int CollapseTag() const override { return collapseTag; }
  int TreeNodeCount() const override { return treeNodes; }
  int SelectedTreeNode() const override { return selectedNode; }
  // Can veto the change: with allowChange off the hook must not go on to TreeNodeChanged.
  void TreeNodeChanging(int node, bool& allow) override {
    log_.push_back("changing " + std::to_string(node));
    allow = allowChange;
  }
  void TreeNodeChanged(int node) override { log_.push_back("change " + std::to_string(node)); }
  // Logs the enumerator's number, so inserting a value into TradeCtl shifts the numbers expected
  // in the tests.
  void PressOrderButton(C button) override { log_.push_back("order " + std::to_string(static_cast<int>(button))); }
  void OnOrderCancelAllClick() override { log_.push_back("cancel all"); }
  void AskOpenableVolume() override { log_.push_back("open-able lots"); }
  void ComboChange(C box) override { log_.push_back("change box " + std::to_string(static_cast<int>(box))); }
  // Also writes a text that names the direction, so a test can see the price being copied on to
  // the quick-deal bar.
  void StepMainPrice(int direction) override {
    log_.push_back("price " + std::to_string(direction));
    texts[C::XPEdit2] = "price" + std::to_string(direction);
  }
  void StepSimplePrice(int direction) override { log_.push_back("simple price " + std::to_string(direction)); }
  void OnTradeMinimizeClick() override { log_.push_back("hide trading panel"); }
  // A text nobody set reads as empty and is not added to the map, so looking leaves no trace.
  std::string Text(C c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetText(C c, std::string_view text) override { texts[c] = text; }
  // Gives the same range for every control; tests that need other limits change the range field.
  Range UpDownRange(C) const override { return range; }
  void SetUpDownPosition(C c, int position) override { positions[c] = position; }

  bool keyboardOp = false;
  bool simpleUI = false;
  bool autoHide = false;
  int state = 0;
  bool docked = true;
  int collapseTag = 0;
  int treeNodes = 9;
  // Matches no node, so the first function key counts as a real change of selection.
  int selectedNode = -1;
  bool allowChange = true;
  Range range{1, 10, 1};
  std::map<C, std::string> texts;
  std::map<C, int> positions;
  TestWindow* comboEdit = nullptr;

 private:
  // Windows made with a parent belong to it. windows_ keeps plain pointers, which are good only as
  // long as the outer windows live.
  TestWindow* Make(C c, QWidget* parent, int x = 0, int y = 0, int w = 40, int h = 20) {
    auto* window = new TestWindow(parent, w, h);
    window->move(x, y);
    window->setFocusPolicy(Qt::StrongFocus);
    windows_[c] = window;
    return window;
  }

  CallLog& log_;
  std::map<C, TestWindow*> windows_;
  QPointer<TestWindow> panel7_;
  QPointer<TestWindow> quick_;
};

// The keyboard wizard: its window and edit box record what they get; the modal run chooses what
// the test says.
class FakeWizard : public ISmartKB {
 public:
  explicit FakeWizard(CallLog& log) : log_(log) {}
  plat::HWND Handle() const override { return window.Handle(); }
  bool Visible() const override { return visible; }
  int Width() const override { return 200; }
  int Height() const override { return 100; }
  void MoveTo(int left, int top) override { log_.push_back("wizard at " + std::to_string(left) + "," + std::to_string(top)); }
  plat::HWND EditBox() const override { return edit.Handle(); }
  void ClearEdit() override { log_.push_back("wizard cleared"); }
  void SetViewKind(int kind) override { log_.push_back("wizard kind " + std::to_string(kind)); }
  VIEW_ATTR_12& Attributes() override { return attr; }
  int PageNumber() const override { return 3; }
  void SetPageNumber(int) override {}
  // Returns at once and logs the frame's modal flag as it stands during the run. input must be set
  // before this is called, which SetUp does.
  void ShowModal() override { log_.push_back("wizard modal " + std::to_string(input->modal)); }
  bool Chosen() const override { return choice != Choice::kNone; }
  Choice ChoiceKind() const override { return choice; }
  STKPTR Instrument() const override { return STKPTR(1, 0, 2); }
  std::string IndexName() const override { return "KDJ"; }
  int HotkeyRow() const override { return 58; }   // command 59, 全屏

  TestWindow window;
  TestWindow edit;
  bool visible = false;
  Choice choice = Choice::kNone;
  VIEW_ATTR_12 attr;
  const InputState* input = nullptr;   // the frame's

 private:
  CallLog& log_;
};

// Puts a shown frame, one page, the trading panel and the wizard together for each test. The frame
// is made active because the hook's answers depend on which window has the focus.
class HookTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    QWidget* widget = frame->Widget();
    widget->setGeometry(100, 50, 800, 600);
    trading->Attach(widget);
    page = std::make_unique<TMultiViewMain>(frame->Context(), widget, kPageNew, "");
    page->setGeometry(0, 40, 800, 330);
    frame->SetPage(page.get());
    widget->show();
    plat::SetForegroundWindow(frame->Handle());
    QApplication::setActiveWindow(widget);
    frame->Env().smartKB = &wizard;
    wizard.input = &frame->Context().input;
    // The lambda reads down at each query, so a test changes the held keys just by assigning the
    // set. It holds this and must be removed in TearDown.
    plat::SetKeyStateOverride([this](int vk) { return down.count(vk) > 0; });
  }
  // The trading panel has to exist before the frame, since the environment given to the frame
  // carries a pointer to it.
  void BeforeFrame() override {
    trading = std::make_unique<FakeTradingKeys>(log);
    env.tradingKeys = trading.get();
  }
  // Undoes SetUp from the outside in: the frame lets go of the wizard and the page before the page
  // is destroyed, and the trading panel goes before the frame.
  void TearDown() override {
    plat::SetKeyStateOverride(nullptr);
    frame->Env().smartKB = nullptr;
    frame->SetPage(nullptr);
    page.reset();
    trading.reset();
    CommandFixture::TearDown();
  }
  bool WidgetFrame() const override { return true; }

  // The hook's answer for a message to the window that has the focus.
  struct Outcome {
    bool handled;
    plat::WPARAM key;
  };
  // Clears the log first, so afterwards it holds only the calls of this one message. A target of 0
  // stands for the window with the focus. The returned key is read back after the call, because
  // the hook sets it to 0 when it takes a key.
  Outcome Hook(plat::UINT message, plat::WPARAM wParam, plat::HWND target = 0) {
    log.clear();
    plat::MSG msg;
    msg.hwnd = target ? target : plat::GetFocus();
    msg.message = message;
    msg.wParam = wParam;
    bool handled = false;
    frame->AppMessage(msg, handled);
    return {handled, msg.wParam};
  }
  // Replaces the held keys on each call, so leaving out the second argument also releases what an
  // earlier step held. The set stays in force afterwards.
  Outcome Key(int vk, std::set<int> held = {}) {
    down = std::move(held);
    return Hook(plat::WM_KEYDOWN, static_cast<plat::WPARAM>(vk));
  }
  void Focus(C c) { plat::SetFocus(trading->Control(c)); }
  // Looks the focused handle up among the controls. Panel7 is also the answer when none matches,
  // and the scan ends at XPButton46, so an enumerator placed after it would not be found.
  C Focused() const {
    for (int c = 0; c <= static_cast<int>(C::XPButton46); ++c) {
      if (trading->Control(static_cast<C>(c)) == plat::GetFocus()) return static_cast<C>(c);
    }
    return C::Panel7;
  }

  std::unique_ptr<FakeTradingKeys> trading;
  FakeWizard wizard{log};
  std::set<int> down;
};

TEST_F(HookTest, HotKeysInAndOutOfEdits) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  auto* edit = new QLineEdit(frame->Widget());
  edit->show();
  plat::SetFocus(plat::HandleOf(edit));
  // Function keys work in an edit; other keys and characters are the edit's.
  Outcome f1 = Key(plat::VK_F1);
  EXPECT_TRUE(f1.handled);
  EXPECT_EQ(f1.key, 0u);
  EXPECT_EQ(log, CallLog{"kline key 28"});
  EXPECT_FALSE(Key('P', {plat::VK_CONTROL}).handled);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Hook(plat::WM_CHAR, 'A').handled);
  EXPECT_TRUE(log.empty());

  plat::SetFocus(kline.Handle());
  EXPECT_TRUE(Key('P', {plat::VK_CONTROL}).handled);
  EXPECT_EQ(log, CallLog{"ToggleFullScreen"});
  // No command is bound to Ctrl+Q, so the key passes through untouched.
  EXPECT_FALSE(Key('Q', {plat::VK_CONTROL}).handled);
  down = {plat::VK_MENU};
  // A key pressed with Alt arrives as a system key message, so Alt+F4 is sent this way.
  EXPECT_TRUE(Hook(plat::WM_SYSKEYDOWN, plat::VK_F4).handled);
  EXPECT_EQ(log, CallLog{"ExitProgram"});

  // A key taken while the wizard shows closes it.
  wizard.visible = true;
  Key(plat::VK_F1);
  EXPECT_EQ(wizard.window.Count(plat::WM_CLOSE), 1u);

  // A modal dialog has the keyboard.
  frame->Context().input.modal = 1;
  for (plat::UINT message : {plat::WM_KEYDOWN, plat::WM_SYSKEYDOWN, plat::WM_CHAR}) {
    EXPECT_FALSE(Hook(message, plat::VK_F1).handled);
    EXPECT_TRUE(log.empty());
  }
}

// While a box or a dialog is up its keys are its own: Enter presses its default button, Esc
// cancels, and neither a function key nor a held Alt+F4 runs a command behind it.
TEST_F(HookTest, BoxesAndDialogsKeepTheirKeys) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  frame->InstallAppMessageHook();
  // Null takes out the test responders, so real boxes and forms open and run their own event loops
  // with the hook installed.
  plat::testing::Scoped<plat::MessageBoxResponder> real(plat::SetMessageBoxResponder, nullptr);
  plat::testing::Scoped<plat::ModalFormResponder> realForms(plat::SetModalFormResponder, nullptr);
  // Types into the window in front; a window the keys did not end is closed so the test goes on.
  auto typeInto = [&](int key) {
    QTimer::singleShot(0, [&, key] {
      QPointer<QWidget> front = QApplication::activeModalWidget();
      ASSERT_NE(front, nullptr);
      const plat::HWND h = plat::HandleOf(front);
      log.clear();
      down = {plat::VK_MENU};
      // Sends F4 twice with Alt down and no release between, as a held key repeats, then F1. None
      // may reach a command behind the box; F1 is tried again without Alt.
      for (int vk : {plat::VK_F4, plat::VK_F4, plat::VK_F1}) plat::SendKeyInput(h, vk, true);
      down.clear();
      plat::SendKeyInput(h, plat::VK_F1, true);
      EXPECT_TRUE(log.empty()) << log.front();
      plat::SendKeyInput(h, key, true);
      plat::SendKeyInput(h, key, false);
      // The guarded pointer is null if the key already destroyed the window. If it is still
      // showing, the modal loop would never return, so done ends it after the failure is recorded.
      if (front && front->isVisible()) {
        ADD_FAILURE() << "the key did not reach the window in front";
        qobject_cast<QDialog*>(front.data())->done(-1);
      }
    });
  };
  struct Case {
    unsigned flags;
    int key;
    int answer;
  };
  // Enter must give the default button, so a Yes/No box with the second button as default answers
  // No. Esc gives Cancel where there is one and OK in a box that has only OK.
  const Case cases[] = {
      {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::VK_RETURN, plat::IDNO},
      {plat::MB_YESNOCANCEL, plat::VK_RETURN, plat::IDYES},
      {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::VK_ESCAPE, plat::IDCANCEL},
      {plat::MB_OK, plat::VK_ESCAPE, plat::IDOK},
  };
  for (const Case& c : cases) {
    typeInto(c.key);
    EXPECT_EQ(plat::MessageBox(frame->Handle(), "退出金融投资分析系统？  ", "确认", c.flags), c.answer) << c.flags;
  }

  // A form of the shell run without the modal-input flag.
  for (const auto& [key, result] : {std::pair{plat::VK_RETURN, plat::mrOk}, std::pair{plat::VK_ESCAPE, plat::mrNone}}) {
    QDialog form(frame->Widget());
    auto* ok = new QPushButton("确定", &form);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    typeInto(key);
    EXPECT_EQ(plat::ShowModalForm(form), result) << key;
  }
  // The flag was not left raised by any of the boxes or forms.
  EXPECT_EQ(frame->Context().input.modal, 0);
}

TEST_F(HookTest, KeysReachTheHookFromTheKeyboard) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  frame->InstallAppMessageHook();
  plat::SetFocus(kline.Handle());
  log.clear();
  plat::SendKeyInput(kline.Handle(), plat::VK_F2, true);
  plat::SendKeyInput(kline.Handle(), plat::VK_F2, false);
  // The hook took the key: the view sees its release only.
  EXPECT_EQ(log, (CallLog{"kline key 30", "kline message 257 113"}));
}

TEST_F(HookTest, TypingOpensTheWizardAtTheBottomRight) {
  Add("kline", kViewKLine).Activate();
  plat::SetFocus(page->activePane->Handle());
  EXPECT_TRUE(Hook(plat::WM_CHAR, '6').handled);
  plat::RECT outer{};
  plat::GetWindowRect(frame->Handle(), outer);
  // The wizard is 200 by 100 and sits 3 from the right and 19 from the bottom of the outer frame.
  // For a frame ending at 900, 650 that gives 697, 531. The flag is 1 only while the modal run
  // lasts.
  EXPECT_EQ(log, (CallLog{"wizard at " + std::to_string(outer.right - 200 - 3) + "," + std::to_string(outer.bottom - 100 - 19),
                          "wizard cleared", "wizard kind 4098", "wizard modal 1"}));
  EXPECT_EQ(frame->Context().input.modal, 0);
  // The character that opened the wizard is posted to its edit box, so it arrives only once the
  // queue is drained and is not lost.
  Drain();
  ASSERT_EQ(wizard.edit.Count(plat::WM_CHAR), 1u);
  EXPECT_EQ(wizard.edit.Messages(plat::WM_CHAR)[0].wParam, static_cast<plat::WPARAM>('6'));

  // Enter and Esc are swallowed, a blank and Ctrl+letters pass, and so does all while it shows.
  EXPECT_TRUE(Hook(plat::WM_CHAR, 27).handled);
  EXPECT_TRUE(Hook(plat::WM_CHAR, 13).handled);
  EXPECT_FALSE(Hook(plat::WM_CHAR, ' ').handled);
  down = {plat::VK_CONTROL};
  // Character code 1 is what Ctrl+A produces.
  EXPECT_FALSE(Hook(plat::WM_CHAR, 1).handled);
  down.clear();
  wizard.visible = true;
  EXPECT_FALSE(Hook(plat::WM_CHAR, 'A').handled);
  EXPECT_TRUE(log.empty());
}

TEST_F(HookTest, WizardChoices) {
  using Choice = ISmartKB::Choice;
  CommandView& kline = Add("kline", kViewKLine);
  CommandView& report = Add("report", kViewReport);

  // A chart takes the instrument itself and tells the linked charts; the key stays unhandled.
  kline.Activate();
  // The fake wizard returns from ShowModal at once, so the choice set here is what the hook finds
  // right after opening it.
  wizard.choice = Choice::kInstrument;
  EXPECT_FALSE(Hook(plat::WM_CHAR, 'C', kline.Handle()).handled);
  EXPECT_EQ(Of("kline"), CallLog{"kline cmd 1 1:2 1"});
  EXPECT_EQ(kline.attributes.currentBlock, 1u);

  // Another pane gets a trend of it.
  report.Activate();
  EXPECT_TRUE(Hook(plat::WM_CHAR, 'C', report.Handle()).handled);
  // The pane is read again through Active, because the report has been replaced by a trend and the
  // old reference is no longer the active pane.
  ASSERT_EQ(Active()->ViewKind(), kViewTrend);
  EXPECT_EQ(Active()->attributes.stock.Get(), STKPTR(1, 0, 2));
  EXPECT_EQ(Active()->attributes.currentBlock, 1u);

  // An open instrument picker takes it first.
  dialogs2.pickerOpen = true;
  EXPECT_TRUE(Hook(plat::WM_CHAR, 'C', Active()->Handle()).handled);
  EXPECT_EQ(Logged("picker"), CallLog{"picker 1:2"});
  dialogs2.pickerOpen = false;

  kline.Activate();
  wizard.choice = Choice::kIndicator;
  EXPECT_TRUE(Hook(plat::WM_CHAR, 'K', kline.Handle()).handled);
  EXPECT_EQ(Of("kline"), CallLog{"kline index KDJ"});
  // The page choice uses the fake's page number 3, and the command choice its hot key row, one
  // less than the command's number.
  wizard.choice = Choice::kPage;
  Hook(plat::WM_CHAR, '.', kline.Handle());
  EXPECT_EQ(Logged("Open").size(), 1u);
  EXPECT_EQ(Logged("page"), CallLog{"page 3"});
  wizard.choice = Choice::kCommand;
  Hook(plat::WM_CHAR, 'Q', kline.Handle());
  EXPECT_EQ(Logged("ToggleFullScreen"), CallLog{"ToggleFullScreen"});
}

TEST_F(HookTest, SystemCommands) {
  // Reads only the resizing border bit, so the result is nonzero exactly when the frame can be
  // resized by its edge.
  const auto style = [&] { return plat::GetWindowLong(frame->Handle(), plat::GWL_STYLE) & plat::WS_THICKFRAME; };
  EXPECT_TRUE(Hook(plat::WM_SYSCOMMAND, 0xF140, frame->Handle()).handled);
  shell.fullScreen = true;
  // Restoring out of full screen toggles it off and brings the border back, yet the message passes
  // on so that the restore itself still happens. Maximizing takes the border away again.
  EXPECT_FALSE(Hook(plat::WM_SYSCOMMAND, plat::SC_RESTORE, frame->Handle()).handled);
  EXPECT_EQ(log, CallLog{"ToggleFullScreen"});
  EXPECT_NE(style(), 0);
  Hook(plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, frame->Handle());
  EXPECT_TRUE(log.empty());   // full screen is off now
  EXPECT_EQ(style(), 0);
  EXPECT_FALSE(Hook(plat::WM_SYSCOMMAND, plat::SC_CLOSE, frame->Handle()).handled);
}

TEST_F(HookTest, MouseMovesEraseTheOtherChartsCrossHairs) {
  CommandView& a = Add("a", kViewKLine);
  Add("b", kViewTrend);
  EXPECT_FALSE(Hook(plat::WM_MOUSEMOVE, 0, a.Handle()).handled);
  // The message goes out through the queue. Only b gets it; a, the chart under the mouse, keeps
  // its cross hair.
  Drain();
  EXPECT_EQ(log, CallLog{"b message 160 0"});
}

TEST_F(HookTest, FloatingTradingPanelHidesOnClicksElsewhereInTheFrame) {
  CommandView& report = Add("report", kViewReport);
  trading->Window(C::Panel7)->show();
  // A window of its own outside the frame, so a click on it is not a click elsewhere in the frame.
  TestWindow other;
  struct Case {
    bool autoHide, docked;
    plat::HWND target;
    bool hides;
  };
  // The panel hides only when it floats, auto-hide is on and the click lands in the frame but
  // outside the panel. Each further row breaks one of these. The click itself is not swallowed in
  // any row.
  const Case cases[] = {
      {true, false, report.Handle(), true},
      {true, false, trading->Control(C::XPButton32), false},
      {true, false, other.Handle(), false},
      {true, true, report.Handle(), false},
      {false, false, report.Handle(), false},
  };
  for (const Case& c : cases) {
    trading->autoHide = c.autoHide;
    trading->docked = c.docked;
    for (plat::UINT button : {plat::WM_LBUTTONDOWN, plat::WM_RBUTTONDOWN}) {
      EXPECT_FALSE(Hook(button, 0, c.target).handled);
      EXPECT_EQ(log, c.hides ? CallLog{"hide trading panel"} : CallLog{});
    }
  }
}

TEST_F(HookTest, WheelBecomesPagingKeys) {
  CommandView& kline = Add("kline", kViewKLine);
  CommandView& report = Add("report", kViewReport);
  // The wheel distance is a signed 16-bit number in the upper half of wParam. Going through int16
  // and uint16 keeps the sign bits within that half: -120 becomes 0xFF88.
  const auto wheel = [&](int delta) {
    return Hook(plat::WM_MOUSEWHEEL, plat::MAKEWPARAM(0, static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))),
                frame->Handle());
  };
  kline.Activate();
  ASSERT_EQ(plat::GetActiveWindow(), frame->Handle());
  EXPECT_TRUE(wheel(120).handled);
  Drain();
  // 256 and 257 are key down and key up, and 33 is Page Up: one wheel step gives one full press.
  EXPECT_EQ(log, (CallLog{"kline message 256 33", "kline message 257 33"}));
  kline.flagWord = 2;   // the trade-detail list scrolls itself
  EXPECT_FALSE(wheel(120).handled);
  kline.flagWord = 0;
  kline.infoScrolling = true;
  EXPECT_FALSE(wheel(120).handled);

  report.Activate();
  wheel(-120);
  Drain();
  EXPECT_EQ(log, (CallLog{"report message 256 40", "report message 257 40"}));
  // With this property bit set a step down sends Page Down, 34, to the report instead of the Down
  // arrow, 40.
  report.attributes.property = 0x80;
  wheel(-120);
  Drain();
  EXPECT_EQ(log, (CallLog{"report message 256 34", "report message 257 34"}));

  Focus(C::XPEdit1);   // the trading panel keeps its wheel
  EXPECT_FALSE(wheel(-120).handled);
}

TEST_F(HookTest, TradingPanelFunctionKeys) {
  Add("kline", kViewKLine).Activate();
  Focus(C::XPEdit1);
  // In this state F1 remains the chart's hot key even with the focus in the panel. In state 12 it
  // selects a tree node instead.
  trading->state = 11;
  EXPECT_TRUE(Key(plat::VK_F1).handled);
  EXPECT_EQ(log, CallLog{"kline key 28"});
  trading->state = 12;
  EXPECT_TRUE(Key(plat::VK_F1).handled);
  // Function key n stands for node n - 1. The change is first asked for and only reported when it
  // was allowed.
  EXPECT_EQ(log, (CallLog{"changing 0", "change 0"}));
  trading->allowChange = false;
  Key(plat::VK_F3);
  EXPECT_EQ(log, CallLog{"changing 2"});
  // The node is already selected, so the key is taken but no call is made.
  trading->selectedNode = 2;
  EXPECT_TRUE(Key(plat::VK_F3).handled);
  EXPECT_TRUE(log.empty());
  trading->treeNodes = 1;   // no second node: F2 is the hot key again
  Key(plat::VK_F2);
  EXPECT_EQ(log, CallLog{"kline key 30"});
  // Other keys in the panel are its own.
  EXPECT_FALSE(Key('P', {plat::VK_CONTROL}).handled);
  EXPECT_TRUE(log.empty());
}

// Each row sets the focus, sends one key and checks whether it was taken, where the focus went and
// which calls were made. A taken key must show both as handled and as key 0.
TEST_F(HookTest, OrderPanelKeys) {
  struct Case {
    C focus;
    int key;
    bool keyboardOp;
    bool consumed;
    C after;
    CallLog calls;
  };
  // Arrows that have nowhere to go are still taken and leave the focus alone, such as Down on
  // CheckBox1. Enter on XPButton32 is not taken, so the button can react to it. Digit 1 on that
  // button does nothing until keyboardOp is on, when it gives an order.
  const Case cases[] = {
      {C::XPEdit1, plat::VK_RETURN, false, true, C::XPEdit2, {}},
      {C::ComboBox5, plat::VK_RETURN, false, true, C::XPEdit2, {}},
      {C::XPEdit7, plat::VK_RETURN, false, true, C::ComboBox1, {}},
      {C::XPButton32, plat::VK_RETURN, false, false, C::XPButton32, {}},
      {C::ComboBox1002, plat::VK_RETURN, false, true, C::XPEdit1001, {}},
      {C::XPButton33, plat::VK_DOWN, false, true, C::XPButton32, {}},
      {C::XPButton35, plat::VK_DOWN, false, true, C::XPButton39, {}},
      {C::XPEdit1001, plat::VK_DOWN, false, true, C::ComboBox1005, {}},
      {C::CheckBox1, plat::VK_DOWN, false, true, C::CheckBox1, {}},
      {C::CheckBox1, plat::VK_UP, false, true, C::XPButton35, {}},
      {C::XPButton34, plat::VK_UP, false, true, C::XPEdit2, {}},
      {C::XPButton1032, plat::VK_UP, false, true, C::XPEdit1002, {}},
      {C::ComboBox1, plat::VK_UP, false, true, C::ComboBox1, {}},
      {C::XPButton34, plat::VK_LEFT, false, true, C::XPButton33, {}},
      {C::XPButton33, plat::VK_RIGHT, false, true, C::XPButton34, {}},
      {C::XPButton37, plat::VK_RIGHT, false, true, C::XPButton37, {}},
      {C::XPButton39, plat::VK_LEFT, false, true, C::XPButton38, {}},
      {C::CheckBox4, plat::VK_LEFT, false, true, C::XPButton39, {}},
      {C::XPEdit2, plat::VK_RIGHT, false, true, C::XPEdit2, {"price 1"}},
      {C::XPEdit1002, plat::VK_LEFT, false, true, C::XPEdit1002, {"simple price -1"}},
      {C::XPEdit6, plat::VK_LEFT, false, true, C::XPEdit6, {}},
      // Digits: boxes and the simple panel's buttons; orders only with keyboard orders on.
      {C::ComboBox5, '3', false, true, C::ComboBox5, {}},
      {C::ComboBox1005, plat::VK_NUMPAD1, false, true, C::ComboBox1005, {"change box 30"}},
      {C::ComboBox1002, '2', false, true, C::ComboBox1002, {"change box 27"}},
      {C::XPButton1033, '1', false, true, C::XPButton1032, {}},
      {C::XPButton1032, '3', false, true, C::XPButton1033, {}},
      {C::XPButton32, '1', false, false, C::XPButton32, {}},
      {C::XPButton32, '1', true, true, C::XPButton32, {"order 18"}},
      {C::XPButton38, '6', true, true, C::XPButton38, {"order 17"}},
      {C::CheckBox1, plat::VK_NUMPAD0, true, true, C::CheckBox1, {"cancel all"}},
      {C::XPButton2, plat::VK_DECIMAL, true, true, C::XPButton2, {"open-able lots"}},
      {C::XPButton2, plat::VK_ADD, true, true, C::ComboBox1, {}},
      {C::XPEdit2, plat::VK_OEM_PLUS, true, true, C::XPButton39, {}},
      {C::XPEdit1, '5', true, false, C::XPEdit1, {}},
  };
  for (const Case& c : cases) {
    trading->keyboardOp = c.keyboardOp;
    // Gives each row the same starting text in this box, whatever an earlier row did.
    trading->texts[C::ComboBox5] = "1.限价";
    Focus(c.focus);
    const Outcome outcome = Key(c.key);
    const std::string what = std::to_string(static_cast<int>(c.focus)) + " key " + std::to_string(c.key);
    EXPECT_EQ(outcome.key == 0, c.consumed) << what;
    EXPECT_EQ(outcome.handled, c.consumed) << what;
    EXPECT_EQ(Focused(), c.after) << what;
    EXPECT_EQ(log, c.calls) << what;
  }
  // The digits also picked the entry beginning with the same number: 1 in the first box and 2 in
  // the second.
  EXPECT_EQ(trading->texts[C::ComboBox1005], "1.限价");
  EXPECT_EQ(trading->texts[C::ComboBox1002], "2.平今");

  // The instrument combo's own edit counts as the combo; a disabled price edit is skipped.
  plat::SetFocus(trading->comboEdit->Handle());
  Key(plat::VK_RETURN);
  EXPECT_EQ(Focused(), C::XPEdit1);
  // Enter went from XPEdit1 to XPEdit2 in the table above; with that edit disabled the focus goes
  // on to ComboBox5.
  plat::EnableWindow(trading->Control(C::XPEdit2), false);
  Key(plat::VK_RETURN);
  EXPECT_EQ(Focused(), C::ComboBox5);
}

TEST_F(HookTest, LotsStepWithinTheUpDownsRange) {
  Focus(C::XPEdit1);
  trading->texts[C::XPEdit1] = "5";
  // Left takes 5 down to 4, and the up-down control is moved along so that it agrees with the
  // text.
  Key(plat::VK_LEFT);
  EXPECT_EQ(trading->texts[C::XPEdit1], "4");
  EXPECT_EQ(trading->positions[C::UpDown1], 4);
  trading->texts[C::XPEdit1] = "10";
  // 10 is the top of the range, so the key is taken but the number stays.
  EXPECT_TRUE(Key(plat::VK_RIGHT).handled);
  EXPECT_EQ(trading->texts[C::XPEdit1], "10");

  // The quick-deal bar steps the active order panel's lots and copies them.
  trading->simpleUI = true;
  trading->texts[C::XPEdit1001] = "2";
  Focus(C::XPEdit12);
  Key(plat::VK_UP);
  EXPECT_EQ(trading->texts[C::XPEdit1001], "3");
  EXPECT_EQ(trading->texts[C::XPEdit12], "3");
  EXPECT_EQ(trading->positions[C::XPUpDown1], 3);
  // Now the main panel is in use, so the step goes to its price, and the text that this leaves in
  // XPEdit2 is copied to the quick-deal bar.
  trading->simpleUI = false;
  Focus(C::XPPriceEdit2);
  Key(plat::VK_DOWN);
  EXPECT_EQ(log, CallLog{"price -1"});
  EXPECT_EQ(trading->texts[C::XPPriceEdit2], "price-1");
}

TEST_F(HookTest, LoginPanelAndQuickDealKeys) {
  struct Case {
    C focus;
    int key;
    bool consumed;
    C after;
  };
  // In the quick-deal bar a digit picks a button by its place from the left, so 4 goes to
  // XPButton43, after 42, 45 and 47. In an edit the digit is left to be typed. Enter on the last
  // login edit passes through, while Down there is taken and does nothing.
  const Case cases[] = {
      {C::XPEdit4, plat::VK_RETURN, true, C::XPEdit5},  {C::XPEdit5, plat::VK_UP, true, C::XPEdit4},
      {C::XPEdit5, plat::VK_DOWN, true, C::XPEdit5},    {C::XPEdit5, plat::VK_RETURN, false, C::XPEdit5},
      {C::XPEdit4, 'A', false, C::XPEdit4},             {C::XPEdit12, plat::VK_RETURN, true, C::XPPriceEdit2},
      {C::XPButton46, plat::VK_LEFT, true, C::XPButton44}, {C::XPButton42, plat::VK_LEFT, true, C::XPPriceEdit2},
      {C::XPEdit12, plat::VK_LEFT, true, C::XPComboBox8}, {C::XPComboBox8, plat::VK_LEFT, true, C::XPComboBox8},
      {C::XPButton47, plat::VK_RIGHT, true, C::XPButton43}, {C::XPButton46, plat::VK_RIGHT, true, C::XPButton46},
      {C::XPButton45, '4', true, C::XPButton43},        {C::XPEdit12, '4', false, C::XPEdit12},
      {C::XPButton42, plat::VK_RETURN, false, C::XPButton42}, {C::XPComboBox8, plat::VK_UP, false, C::XPComboBox8},
  };
  for (const Case& c : cases) {
    Focus(c.focus);
    const Outcome outcome = Key(c.key);
    const std::string what = std::to_string(static_cast<int>(c.focus)) + " key " + std::to_string(c.key);
    EXPECT_EQ(outcome.key == 0, c.consumed) << what;
    EXPECT_EQ(Focused(), c.after) << what;
  }
  // Left from the first button normally stops at the price edit; a disabled one is passed over and
  // the lots edit gets the focus.
  plat::EnableWindow(trading->Control(C::XPPriceEdit2), false);
  Focus(C::XPButton42);
  Key(plat::VK_LEFT);
  EXPECT_EQ(Focused(), C::XPEdit12);
}

TEST_F(HookTest, TradingCommandClicksTheOrderPanel) {
  trading->Window(C::Panel7)->show();
  // The click must not leave the cursor moved, so a known position is set here and compared
  // afterwards.
  plat::SetCursorPos(5, 5);
  Run(48);
  EXPECT_EQ(log, CallLog{"TradingItem"});
  TestWindow* orders = trading->Window(C::OwnerDrawPanel1);
  EXPECT_EQ(orders->Sequence({plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP}),
            (std::vector<plat::UINT>{plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP}));
  plat::POINT cursor{};
  plat::GetCursorPos(cursor);
  EXPECT_EQ(cursor.x, 5);
  EXPECT_EQ(cursor.y, 5);

  // Not for the simple panel, a collapsed panel or a button that is up.
  for (int i = 0; i < 3; ++i) {
    trading->simpleUI = i == 0;
    trading->collapseTag = i == 1 ? 1 : 0;
    frame->menu.tradeButtonDown = i != 2;
    // Drops the messages of earlier runs, so the count shows only what this run sent.
    orders->seen.clear();
    Run(48);
    EXPECT_EQ(orders->Count(plat::WM_LBUTTONDOWN), 0u) << i;
  }
}

}  // namespace
}  // namespace zenterm::commandtest
