// The main window's navigation keys, ticket arrangement, settings pages and quick codes, in a
// temporary program folder with a fake trade link and a fake tick clock.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/tree_list_style.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Waves and media files go into the same list, so a test sees which files were played and in what
// order, but not by which of the two calls. StopMedia returns the text in stopError, and an empty
// text stands for a stop that worked.
struct RecordingSound : SoundDevice {
  std::vector<std::string> played;
  bool PlayWave(const std::string& p) override {
    played.push_back(p);
    return true;
  }
  void StopWave() override {}
  bool PlayMedia(const std::string& p) override {
    played.push_back(p);
    return true;
  }
  std::string StopMedia() override { return stopError; }
  std::string stopError;
  void PlayDefault() override { played.push_back("default"); }
};

// Builds a window on a temporary folder with its own clock, link and sound device. SetUp fills the
// operator and options before Open uses them, so a test that needs other rights or settings files
// changes them before it calls Open.
class WindowNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tick source is set outside the fixture and its lambda holds this, so TearDown must clear
    // it before the fixture's ticks go away. Windows held in a test body are gone by then.
    plat::SetTickCountSource([this] { return ticks; });
    op.ClientNo = 10001;
    // The source text is UTF-8 while the operator's name is given in GBK, hence the conversion.
    op.ClientName = plat::Utf8ToGbk("张三");
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ShowQuotes = true;
    op.LoginFlag5 = true;
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
  }
  void TearDown() override { plat::SetTickCountSource(nullptr); }
  // The refresh hook is set after FormActivate, so refreshes made while the window activates are
  // not counted through it.
  std::unique_ptr<TfrmMain> Open() {
    auto w = std::make_unique<TfrmMain>(op, link, options);
    w->FormActivate();
    w->NavigationPages().OnRefreshActivePage = [this] { ++refreshes; };
    w->SettingsPages().SetSoundDevice(sound);
    return w;
  }

  std::uint32_t ticks = 50000;
  int refreshes = 0;
  RecordingSound sound;
  plat::testing::TempDir dir;
  // Must stay below dir, whose path it uses while the members are being built. The folder name is
  // the client number given in SetUp.
  std::string clientIni = dir / "10001/HalvixNormal.ini";
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

// QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
// grandparent, not its parent. The cast gives null for a grandparent of another type, but a page
// without a parent would crash here.
QTabWidget* TabsOf(QWidget* page) { return qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()); }

TEST_F(WindowNavigation, KeysSwitchPagesAndAQuickSecondPressIsRefused) {
  auto w = Open();
  using enum NavItem;
  struct Case {
    NavItem action;
    const char* key;
    FramePage page;
  } cases[] = {{QueryEntrust, "F4", FramePage::OrderQuery}, {QueryReal, "F6", FramePage::FillQuery},
               {AssetHold, "F7", FramePage::FundsAndHoldings},  {Currents, "F8", FramePage::CashFlow},
               {PreEntrust, "F9", FramePage::PreEntered},       {BankZz, "F10", FramePage::BankTransfer},
               {ModiPass, "F12", FramePage::Passwords},         {Entrust, "F3", FramePage::Tickets}};
  // Entrust comes last in the cases, so the order page is reached from Passwords and its check
  // cannot pass merely because the page was already in front.
  QTabWidget* main = TabsOf(w->Page(FramePage::Tickets));
  for (const Case& c : cases) {
    QAction* a = w->NavigationPages().NavAction(c.action);
    ASSERT_NE(a, nullptr) << FindNavItem(c.action)->Name;
    EXPECT_EQ(a->shortcut(), QKeySequence(c.key));
    // 400 ms is enough for the next press to be accepted; the 300 ms used for the second Flash
    // below is not.
    ticks += 400;
    a->trigger();
    EXPECT_EQ(main->currentWidget(), w->Page(c.page)) << FindNavItem(c.action)->Name;
  }
  EXPECT_EQ(w->NavigationPages().NavAction(NavItem::NormalEntrust)->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(w->NavigationPages().NavAction(NavMenuItem::NormalOrders)->shortcut(), QKeySequence("Alt+1"));

  plat::testing::MessageBoxRecorder boxes;
  // The page keys above have raised the count too, so it starts again from zero before the two
  // Flash presses.
  refreshes = 0;
  ticks += 1000;
  w->NavigationPages().NavAction(NavItem::Flash)->trigger();
  ticks += 300;
  w->NavigationPages().NavAction(NavItem::Flash)->trigger();
  EXPECT_EQ(refreshes, 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "你查询的频率太快了，请减慢按键速度！");
}

TEST_F(WindowNavigation, EscClearsTheNormalTicketAndF1ShowsItsHelp) {
  auto w = Open();
  int cleared = 0;
  std::string help;
  w->NavigationPages().OnClearNormalTicket = [&] { ++cleared; };
  w->NavigationPages().OnShowHelp = [&](const std::string& text) { help = text; };
  // Esc clears the ticket only while the order page is in front with the normal ticket, so that
  // page is opened first.
  w->NavigationPages().NavAction(NavItem::Entrust)->trigger();
  ticks += 400;
  w->NavigationPages().NavAction(NavItem::NormalEntrust)->trigger();
  EXPECT_EQ(cleared, 1);
  ticks += 400;
  w->NavigationPages().NavAction(NavItem::Help)->trigger();
  EXPECT_EQ(help.rfind("普通委托：", 0), 0u);
  // Away from the order page Esc brings the ticket back instead.
  ticks += 400;
  w->NavigationPages().NavAction(NavItem::AssetHold)->trigger();
  ticks += 400;
  w->NavigationPages().NavAction(NavItem::NormalEntrust)->trigger();
  // The count is still 1: this Esc brought the ticket forward and left its contents alone.
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(w->AsReturnsHost().NormalTicketShown());
}

// The end of a drag works the opacity out again from the current blend settings. With no blend set
// it returns to 1.0, and with position 100 it returns to 205 / 255, about 0.80.
TEST_F(WindowNavigation, HeaderDragsLeaveTheWindowAsTransparencySaysAfterwards) {
  auto w = Open();
  w->SettingsPages().SetHeaderDragging(true);
  w->SettingsPages().SetHeaderDragging(false);
  EXPECT_DOUBLE_EQ(w->windowOpacity(), 1.0);
  w->SettingsPages().SetAlphaBlend(true, 100);
  // 305 - 100 = 205. The tolerance leaves room for rounding when the widget stores its opacity.
  EXPECT_NEAR(w->windowOpacity(), 205 / 255.0, 0.01);
  w->SettingsPages().SetHeaderDragging(true);
  EXPECT_DOUBLE_EQ(w->windowOpacity(), 1.0);
  w->SettingsPages().SetHeaderDragging(false);
  EXPECT_NEAR(w->windowOpacity(), 205 / 255.0, 0.01);
}

TEST_F(WindowNavigation, SavedFieldOrderDrivesTheTabOrder) {
  auto w = Open();
  TCustomNewList* list = w->List(FrameList::TicketFieldOrder);
  ASSERT_NE(list, nullptr);
  // Rows count from 0. The order starts as 合约, 买卖, 开平仓, 价格, 手数, so moving row 3 up swaps 价格 with
  // 开平仓 and puts it at position 2.
  list->SelectRow(3);   // 价格 above 开平仓
  w->NavigationPages().BtnUpClick();
  // Moving a row turns the save button on and saving turns it off again, so its state tells
  // whether there is an unsaved order.
  EXPECT_TRUE(w->NavigationPages().SaveEntrustOrderEnabled());
  w->NavigationPages().btnSaveEntrustOrderClick();
  EXPECT_FALSE(w->NavigationPages().SaveEntrustOrderEnabled());
  // Each field name is followed by a bar, the last one included.
  EXPECT_EQ(plat::IniGetString(clientIni, "EntrustOrder", "Order", ""), "合约|买卖|价格|开平仓|手数|");
  const std::vector<FieldPlace>& places = w->NavigationPages().TicketPlaces();
  ASSERT_EQ(places.size(), 5u);
  EXPECT_EQ(places[2].Field, "价格");
  EXPECT_EQ(places[2].TabOrder, 2);
  // Both tickets' fields take their position as their tab order, which the picks follow.
  SessionModel& m = w->Model();
  // The controls are listed in the order just saved, so the index in the array is the tab order
  // each must have. The same holds for the pre-entry ticket below.
  const ControlState* normal[] = {&m.ticket.normal.code, &m.ticket.normal.side,
                                  &m.ticket.normal.price, &m.ticket.normal.openClose,
                                  &m.ticket.normal.amount};
  const ControlState* pre[] = {&m.ticket.pre.code, &m.ticket.pre.side,
                               &m.ticket.pre.price, &m.ticket.pre.openClose,
                               &m.ticket.pre.amount};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(normal[i]->TabOrder, i) << i;
    EXPECT_EQ(pre[i]->TabOrder, i) << i;
  }
}

TEST_F(WindowNavigation, TheAppearanceItemOpensTheDialogAndTheListKeepsWhatItSets) {
  auto w = Open();
  QAction* item = w->FocusMenus().FocusMenuAction(FocusMenuItem::ListStyle);
  ASSERT_NE(item, nullptr);
  item->setVisible(true);   // as entering a list shows it
  EXPECT_TRUE(item->isEnabled());
  TCustomNewList* list = w->List(FrameList::OrderQuery);
  ASSERT_NE(list, nullptr);
  bool shown = false;
  // The responder answers in place of a user at the modal form. It returns mrCancel even after
  // unchecking a column, which shows that the list takes the change at once and that cancelling
  // does not undo it.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* dialog = dynamic_cast<TfrmTreeListSetUp*>(&form);
    // Any other form is cancelled untouched, and shown stays false, so the test fails if the wrong
    // dialog opens.
    if (!dialog) return plat::mrCancel;
    shown = true;
    dialog->CheckListBoxColumn->item(1)->setCheckState(Qt::Unchecked);
    return plat::mrCancel;
  });
  EXPECT_TRUE(w->SettingsPages().ShowListStyle(FrameList::OrderQuery));
  // The agent ticket's order list is its page's own, not one the window holds.
  EXPECT_FALSE(w->SettingsPages().ShowListStyle(FrameList::AgentOrders));
  // The responder outlives the window's call and refers to the local shown, so the previous one is
  // put back before the test ends.
  plat::SetModalFormResponder(previous);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(list->Column(1).visible);
  // The column's section name is built from the form, the list and the column, and the hidden
  // state is read back there as "0".
  const std::string column = ColumnKey("frmMain", "dxTreeListQueryEntrust", list->Column(1).name);
  EXPECT_EQ(plat::IniGetString(options.LayoutStore, column, "Visible", ""), "0");
}

// The first answer is No and must leave the order as it was. The second is Yes, which empties the
// saved order and the list layouts but keeps the quick codes.
TEST_F(WindowNavigation, RestoreDefaultsAsksThenKeepsOtherKeysAndRestarts) {
  plat::IniWriteString(options.LayoutStore, "_frmMain_dxTreeListQueryEntrust", "Width", "9");
  int restarts = 0;
  {
    auto w = Open();
    w->NavigationPages().OnRestartProgram = [&] { ++restarts; };
    plat::IniWriteString(clientIni, "EntrustOrder", "Order", "价格|合约|手数|买卖|开平仓|");
    plat::IniWriteString(clientIni, "QuickCode", "1", "cu0509");
    plat::testing::MessageBoxRecorder boxes;
    boxes.Answer(plat::IDNO);
    EXPECT_FALSE(w->SettingsPages().mnuDefaultClick());
    EXPECT_EQ(plat::IniGetString(clientIni, "EntrustOrder", "Order", ""), "价格|合约|手数|买卖|开平仓|");
    boxes.Answer(plat::IDYES);
    EXPECT_TRUE(w->SettingsPages().mnuDefaultClick());
    EXPECT_EQ(boxes.shown()[1].text, "恢复系统默认设置程序必须重新登录，是否继续？");
  }
  EXPECT_EQ(restarts, 1);
  // The fallback is "?", so an empty result means a stored empty value and not a missing key.
  EXPECT_EQ(plat::IniGetString(clientIni, "EntrustOrder", "Order", "?"), "");
  EXPECT_EQ(plat::IniGetString(clientIni, "QuickCode", "1", ""), "cu0509");
  EXPECT_TRUE(plat::IniFile(options.LayoutStore).SectionNames().empty());
}

// A settings file that cannot be written: the user is told, and the program neither closes nor
// restarts over its old files.
TEST_F(WindowNavigation, RestoreDefaultsThatCannotWriteTellsAndDoesNotRestart) {
  link.connected = true;
  int restarts = 0;
  auto w = Open();
  w->NavigationPages().OnRestartProgram = [&] { ++restarts; };
  std::filesystem::remove(clientIni);
  std::filesystem::create_directory(clientIni);   // in the file's place: nothing can be written there
  plat::testing::MessageBoxRecorder boxes;
  // The answers are used in turn: Yes for the question whether to go on, then OK for the message
  // that the file could not be written.
  boxes.Answer(plat::IDYES);
  boxes.Answer(plat::IDOK);
  EXPECT_FALSE(w->SettingsPages().mnuDefaultClick());
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "恢复系统默认值失败，不能写入文件 " + clientIni);
  EXPECT_EQ(restarts, 0);
  EXPECT_TRUE(link.connected);   // the window stays open on its link
  std::filesystem::remove(clientIni);
}

// The four stored addresses fill rows 0 to 3. Only the http and https rows reach the opener; the
// program path and the file address return false, and so does row 4, which lies past the stored
// count.
TEST_F(WindowNavigation, LinksOpenOnlyWebAddresses) {
  std::string ini = dir / "Deltrex.ini";
  const char* addresses[] = {"http://a.example/x", "C:\\Windows\\calc.exe", "https://b.example", "file:///etc/passwd"};
  // The links are written before Open, so the window finds them when it is built.
  plat::IniWriteString(ini, "characterlink", "iLinkNum", "4");
  for (int i = 0; i < 4; ++i) {
    plat::IniWriteString(ini, "characterlink", "linkcaption" + std::to_string(i), "c");
    plat::IniWriteString(ini, "characterlink", "linkaddress" + std::to_string(i), addresses[i]);
  }
  std::vector<std::string> opened;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  auto w = Open();
  std::vector<bool> results;
  for (int row = 0; row < 5; ++row) results.push_back(w->SettingsPages().OpenLink(row));
  // The opener refers to the local list opened, so it is taken out before that list goes away.
  plat::testhooks::SetDesktopOpener(nullptr);
  EXPECT_EQ(results, (std::vector<bool>{true, false, true, false, false}));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/x", "https://b.example"}));
}

TEST_F(WindowNavigation, ShowModeOffersOnlyReturnsWithoutQuoteRights) {
  // The quote right is withdrawn before Open because the window is built from op.
  op.ShowQuotes = false;
  auto w = Open();
  EXPECT_FALSE(w->SettingsPages().ShowModeOptions().ShowPriceEnabled);
}

// The gap text "x" is not a number, yet a gap still applies: the second event 500 ms later plays
// nothing. With the switch at 1 the event stays silent even 5000 ms after that, while the play
// button still sounds.
TEST_F(WindowNavigation, EventSoundsKeepTheGapAndTheSwitchSparesThePlayButtons) {
  auto w = Open();
  SoundSettingsState s = w->SettingsPages().SoundState();
  s.GapText = "x";
  s.Files[4] = "/s/fill.WAV";
  w->SettingsPages().SetSoundState(s);
  w->AsSessionHost().PlaySoundEvent(4);
  ticks += 500;
  w->AsSessionHost().PlaySoundEvent(4);
  EXPECT_EQ(sound.played, std::vector<std::string>{"/s/fill.WAV"});
  // SetSoundState also writes the settings to the client's file, where entry 4 of Files has its
  // own named key.
  EXPECT_EQ(plat::IniGetString(clientIni, "Sound", "成交回报", ""), "/s/fill.WAV");
  s.Switch = 1;
  w->SettingsPages().SetSoundState(s);
  EXPECT_EQ(plat::IniGetString(clientIni, "Sound", "声音开关", ""), "1");
  ticks += 5000;
  w->AsSessionHost().PlaySoundEvent(4);
  // Buttons count from 1 and Files from 0, so button 5 plays entry 4. That makes the second entry
  // in played, and the empty result means there was no error to report.
  EXPECT_EQ(w->SettingsPages().BtnSoundPlayClick(5), "");
  EXPECT_EQ(sound.played, (std::vector<std::string>{"/s/fill.WAV", "/s/fill.WAV"}));
}

// The sound page in its groups: "..." picks a row's file from the program's sound folder and
// stores it, 停止 tells when the media player could not stop.
TEST_F(WindowNavigation, TheSoundRowsBrowseForTheirFileAndTellAFailedStop) {
  auto w = Open();
  QWidget* page = w->Page(FramePage::SoundSettings);
  ASSERT_NE(page, nullptr);
  for (auto [name, title] : {std::pair{"RadioGroupSoundType", "声音来源"}, std::pair{"RadioGroupSoundStatus", "声音开关"},
                             std::pair{"GroupBoxSoundFile", "声音配置"}}) {
    auto* group = page->findChild<QGroupBox*>(name);
    ASSERT_NE(group, nullptr) << name;
    EXPECT_EQ(group->title().toStdString(), title);
  }
  auto* style = w->Page(FramePage::TicketSettings)->findChild<QGroupBox*>("RadioGroupShowStyle");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->title().toStdString(), "委托界面风格");
  EXPECT_EQ(style->findChildren<QRadioButton*>().size(), 2);

  // The edit, the buttons numbered 3 and the key 撤单成功 belong to the same sound row. The old path
  // is put in to show that the dialog starts from the file already chosen.
  auto* edit = page->findChild<QLineEdit*>("EditSoundWitdrwOk");
  edit->setText("/old/ok.WAV");
  plat::OPENFILENAME asked;
  std::string chosen = dir / "sound/cancel.mp3";
  auto previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    if (r.kind != plat::CommonDialogRequest::Kind::OpenFile || !r.file) return false;
    // The request is copied before its file is replaced, so asked keeps what the page passed in:
    // the old path, the start folder and the filters.
    asked = *r.file;
    r.file->file = chosen;
    return true;
  });
  page->findChild<QPushButton*>("SpeedButtonOpenSoundFile3")->click();
  plat::SetCommonDialogResponder(previous);
  EXPECT_EQ(asked.file, "/old/ok.WAV");
  // Both paths are normalised as text, so differences such as doubled separators do not matter and
  // the folder need not exist.
  EXPECT_EQ(std::filesystem::path(asked.initialDir).lexically_normal(),
            std::filesystem::path(dir / "sound").lexically_normal());
  EXPECT_EQ(asked.filters, (std::vector<std::pair<std::string, std::string>>{
                               {"声音文件(*.wav,*.mp3,*.mid)", "*.wav;*.mp3;*.mid"}, {"所有文件", "*.*"}}));
  EXPECT_EQ(edit->text().toStdString(), chosen);
  EXPECT_EQ(plat::IniGetString(clientIni, "Sound", "撤单成功", ""), chosen);

  plat::testing::MessageBoxRecorder boxes;
  // An error text from the device must appear in the message. Once it is cleared, the second click
  // stops without one and the count stays at 1.
  sound.stopError = "not open";
  page->findChild<QPushButton*>("BtnSoundStop3")->click();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "停止播放媒体文件出错：not open");
  sound.stopError.clear();
  page->findChild<QPushButton*>("BtnSoundStop3")->click();
  EXPECT_EQ(boxes.count(), 1u);
}

// The flag picks the set, false for full codes and true for families, and the number is the digit
// that is typed. Expansion reads the edits directly, so it works before anything is saved.
TEST_F(WindowNavigation, QuickCodesExpandInCodeEditsAndTheSetsStayInStep) {
  auto w = Open();
  w->SettingsPages().QuickCodeEdit(false, 1)->setText("cu0509");
  w->SettingsPages().QuickCodeEdit(true, 3)->setText("ru");
  QLineEdit code, other;
  code.setText("1");
  w->SettingsPages().ExpandQuickCode(&code, &code);
  EXPECT_EQ(code.text().toStdString(), "cu0509");
  // A full code is left selected, so the next key typed replaces it. A family such as "ru" instead
  // leaves the cursor behind it with nothing selected, so typing goes on after it.
  EXPECT_EQ(code.selectedText().toStdString(), "cu0509");
  code.setText("1");
  // The two arguments must be the same edit for a digit to expand; with different ones the text
  // stays "1".
  w->SettingsPages().ExpandQuickCode(&code, &other);   // another edit's change handler
  EXPECT_EQ(code.text().toStdString(), "1");

  w->NavigationPages().NavAction(NavMenuItem::QuickFamilies)->trigger();
  // The two menu items exclude each other: choosing families unchecks codes, and the digit 3 is
  // then looked up in the family set.
  EXPECT_FALSE(w->NavigationPages().NavAction(NavMenuItem::QuickCodes)->isChecked());
  code.setText("3");
  w->SettingsPages().ExpandQuickCode(&code, &code);
  EXPECT_EQ(code.text().toStdString(), "ru");
  EXPECT_EQ(code.cursorPosition(), 2);
  EXPECT_FALSE(code.hasSelectedText());
  w->NavigationPages().NavAction(NavMenuItem::QuickFamilies)->trigger();   // the checked item checks the other
  EXPECT_TRUE(w->SettingsPages().QuickChoice().MenuCode);
  EXPECT_TRUE(w->NavigationPages().NavAction(NavMenuItem::QuickCodes)->isChecked());

  // Saving fills the ticket's code box.
  w->SettingsPages().btnQucikCodeSaveClick(false);
  // Saving the code set hands its filled entries to both the hint list and the model's code box.
  // Only digit 1 was filled, so the empty ones add no items.
  EXPECT_EQ(w->SettingsPages().NormalCodeHints().Items, std::vector<std::string>{"cu0509"});
  EXPECT_EQ(w->Model().ticket.normal.code.Items, std::vector<std::string>{"cu0509"});
}

}  // namespace
}  // namespace deltrex
