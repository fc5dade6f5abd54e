// The options dialog's table, key groups and Config.ini round trip; the list dialogs' edits and
// files; the default volumes' table; the version notes' blue lines. Widgets only where the fault
// would be in the wiring (the hot-key radio, OK's checks, the files a dialog writes or keeps).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "orderclient/share/global.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/shell/default_volumes.h"
#include "orderclient/shell/key_code_lists.h"
#include "orderclient/shell/options_dialog.h"
#include "orderclient/shell/options_model.h"
#include "orderclient/shell/user_choice_files.h"
#include "orderclient/shell/version_notes.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// Runs `work` on the dialog a Run... function shows; message boxes are answered OK and recorded.
class DialogDriver {
 public:
  // The responder stands in for running a dialog modally. A click inside work may open a message
  // box, which enters the responder again, so boxes are told apart by type first; otherwise work
  // would run on the box. The lambda holds this, so the driver must stay in place until the Run
  // call returns.
  explicit DialogDriver(std::function<void(QDialog&)> work) : work_(std::move(work)) {
    previous_ = plat::SetModalFormResponder([this](QDialog& form) {
      if (auto* box = dynamic_cast<TMsgBox*>(&form)) {
        boxes.push_back(box->Text());
        return plat::mrOk;
      }
      work_(form);
      // Cancel is only the answer for a dialog that work left open; after a successful click on
      // OK, RunOptionsDialog still returns true.
      return plat::mrCancel;
    });
  }
  // Putting the previous responder back keeps this driver's lambda from being called after the
  // driver is gone.
  ~DialogDriver() { plat::SetModalFormResponder(std::move(previous_)); }
  std::vector<std::string> boxes;

 private:
  std::function<void(QDialog&)> work_;
  plat::ModalFormResponder previous_;
};

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns a pointer. A wrong name or widget type is recorded and null is returned.
template <class T>
T* Child(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Click(QDialog& d, const char* name) { Child<QPushButton>(d, name)->click(); }

class OptionsTest : public ::testing::Test {
 protected:
  // Each test has its own empty folder, so Config.ini is absent until a test writes it. The
  // defaults describe a personal user, '8', on a server at protocol 2.2.
  OptionsContext Ctx(bool at22 = true, char user = '8') {
    OptionsContext c;
    c.configIni = dir_ / "Config.ini";
    c.protocol22 = at22;
    c.userType = user;
    return c;
  }
  std::string Ini(const char* section, const char* key) { return plat::IniGetString(dir_ / "Config.ini", section, key, "<none>"); }
  plat::testing::TempDir dir_;
};

// With no Config.ini the values come from the option table's defaults. One default depends on the
// user type: logs are kept 30 days for '8' but 5 for '2'.
TEST_F(OptionsTest, NewInstallationShowsTheDefaults) {
  const OptionValues v = LoadOptions(Ctx());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"edDxAB1", "1"}, {"edDxBA1", "3"}, {"edDxBB2", "2"}, {"edDxAA2", "4"}, {"edDxBB1", ""},
      {"sedAAOutPrice4", "-2"}, {"edQuickCancelOKey", "-"}, {"edQuickCancelLKey", "-"}, {"cbxTb", "1"},
      {"EFillPrice", "1"}, {"cbWarning", "2"}, {"hkSwitch", "32800"}, {"hkCancelOfSysNo", "16451"},
      {"ckOpenCfmmc", "1"}, {"ckFOpenLimit", "1"}, {"spFOpenLimit", "490"}, {"sedLogSaveDay", "30"}};
  for (auto [control, value] : expected) EXPECT_EQ(v.at(control), value) << control;
  EXPECT_EQ(LoadOptions(Ctx(true, '2')).at("sedLogSaveDay"), "5");
}

// When the second key of a pair is absent, it takes the value stored for the first instead of its
// own default: the cancel key for closing becomes "=" here, not the usual "-".
TEST_F(OptionsTest, DependentDefaultsFollowTheirFirstKey) {
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "快键撤单键", "=");
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "快速买卖价差", "7");
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "最小成交量", "9");
  const OptionValues v = LoadOptions(Ctx());
  EXPECT_EQ(v.at("edQuickCancelLKey"), "=");
  EXPECT_EQ(v.at("sedQuickDockL"), "7");
  EXPECT_EQ(v.at("sedMinCVol"), "9");
}

// Names without a row number are read when the numbered ones are absent: 卖价买进 fills row 1 and
// 超买价买进 row 2. Saving writes the numbered names, so the values carry over.
TEST_F(OptionsTest, OlderKeyNamesFillRowsOneAndTwo) {
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "卖价买进", "Q");
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "超买价买进", "W");
  const OptionValues v = LoadOptions(Ctx());
  EXPECT_EQ(v.at("edDxAB1"), "Q");
  EXPECT_EQ(v.at("edDxBB2"), "W");
  SaveOptions(Ctx(), v);
  EXPECT_EQ(Ini("下单设置", "超卖价买进1"), "Q");
  EXPECT_EQ(Ini("下单设置", "超买价买进2"), "W");
}

// Below protocol 2.2 the third and fourth rows are left out of the value map altogether. That
// absence protects them: saving has no value to write, so what the file held stays, while row 1 is
// written with its default "1".
TEST_F(OptionsTest, RowsThreeAndFourSurviveOkBelowProtocol22) {
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "超卖价买进3", "7");
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "超卖价卖出4", "8");
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "快速挂单超价点数4", "5");
  OptionValues v = LoadOptions(Ctx(false));
  EXPECT_EQ(v.count("edDxAB3"), 0u);
  ApplyOptions(Ctx(false), v, v, {});
  EXPECT_EQ(Ini("下单设置", "超卖价买进3"), "7");
  EXPECT_EQ(Ini("下单设置", "超卖价卖出4"), "8");
  EXPECT_EQ(Ini("下单设置", "快速挂单超价点数4"), "5");
  EXPECT_EQ(Ini("下单设置", "超卖价买进1"), "1");
  // From 2.2 on they are the dialog's.
  v = LoadOptions(Ctx(true));
  v["edDxAB3"] = "9";
  SaveOptions(Ctx(true), v);
  EXPECT_EQ(Ini("下单设置", "超卖价买进3"), "9");
}

// The file's form can differ from the control's. ckOnlyDelSelf is stored inverted, so a ticked box
// gives "0", and slider position 3 is stored as the alpha 205. Hooks get converted values too: the
// text "16451" arrives as an int.
TEST_F(OptionsTest, OkWritesTypesAndRereadsTheOptions) {
  OptionValues v = LoadOptions(Ctx());
  v["ckHideBtn"] = "1";
  v["tbAlpha"] = std::to_string(AlphaFromPosition(3));
  v["ckOnlyDelSelf"] = "1";
  v["cbxTb"] = "3";
  bool hidden = false;
  int sysNo = 0;
  OptionsHooks hooks;
  hooks.hideButtons = [&](bool on) { hidden = on; };
  hooks.cancelOfSysNoShortCut = [&](int code) { sysNo = code; };
  ApplyOptions(Ctx(), LoadOptions(Ctx()), v, hooks);
  EXPECT_EQ(Ini("Position", "Alpha"), "205");
  EXPECT_EQ(Ini("下单设置", "HideBtn"), "1");
  EXPECT_EQ(Ini("下单设置", "OnlyDelSelf"), "0");
  EXPECT_EQ(Ini("下单设置", "开投标志"), "3");
  EXPECT_EQ(Ini("Link", "AutoOpenCfmmc"), "1");
  EXPECT_TRUE(hidden);
  EXPECT_EQ(sysNo, 16451);
  EXPECT_TRUE(Global().Config.HideBtn);
  // Global() is shared by the whole test program, so the options are put back to their defaults;
  // otherwise HideBtn would leak into later tests.
  Global().Config = TConfig{};
}

TEST_F(OptionsTest, UnwritableConfigStillChangesTheOptionsInMemory) {
  // A folder in place of the file makes the writes fail while reading still yields defaults. The
  // options in memory therefore have to come from the values passed in, not from reading the file
  // back.
  ASSERT_TRUE(plat::MakeDirs(dir_ / "Config.ini"));   // a folder: every write fails
  OptionValues v = LoadOptions(Ctx());
  v["ckHideBtn"] = "1";
  v["edDxAB1"] = "Z";
  ApplyOptions(Ctx(), LoadOptions(Ctx()), v, {});
  EXPECT_TRUE(Global().Config.HideBtn);
  EXPECT_EQ(Global().Config.QuickKeys.Counter[0].BuyKey, "Z");
  EXPECT_TRUE(plat::DirExists(dir_ / "Config.ini"));
  Global().Config = TConfig{};
}

// Each step of the slider takes 25 off 255: position 3 gives 255 - 2 * 25 = 205 and position 10
// gives 30. The loop checks that the inverse returns the same position, so opening the dialog and
// pressing OK does not shift the slider.
TEST(OptionsAlpha, TrackPositions) {
  EXPECT_EQ(AlphaFromPosition(1), 255);
  EXPECT_EQ(AlphaFromPosition(3), 205);
  EXPECT_EQ(AlphaFromPosition(10), 30);
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(PositionFromAlpha(AlphaFromPosition(p)), p);
}

TEST(OptionsPages, TraderPageByUserType) {
  OptionsContext c;
  for (char t : {'2', '3', '4'}) {
    c.userType = t;
    EXPECT_TRUE(PageVisible("交易员", c)) << t;
  }
  for (char t : {'8', '9', '1'}) {
    c.userType = t;
    EXPECT_FALSE(PageVisible("交易员", c)) << t;
  }
  // The context still holds '1' from the loop, so this checks the page for that user type.
  EXPECT_FALSE(PageVisible("自动追价", c));
}

// A key is refused only for a clash inside the control's own group. EBsB may take '2' although
// edDxBB2, EOLJ and ledSmall hold it, but not '3', which EBsS holds. Letters are compared in upper
// case, so 'q' meets "Q" and 'm' meets the multiple M. An empty warning with take false means a
// silent refusal, as for the blank or for a letter or digit as cancel key.
TEST(OptionsKeys, CaptureAndConflictGroups) {
  OptionValues v = {{"edDxAB1", "1"}, {"edDxBA1", "3"}, {"edDxBB2", "2"}, {"edDxAA2", "4"},
                    {"edQuickCancelOKey", "-"}, {"edQuickCancelLKey", "="}, {"EBsB", "1"}, {"EBsS", "3"},
                    {"EOlO", "1"}, {"EOLL", "3"}, {"EOLJ", "2"}, {"ledBig", "1"}, {"ledSmall", "2"},
                    {"edDxCoverKey", "Q"}};
  const VolMultipleList multiples = {{"M", "5"}};
  struct Case {
    const char* control;
    char key;
    bool take;
    const char* warning;
  } cases[] = {
      {"edDxBB1", '1', false, "与【超点位卖价买进】的快捷键冲突"},
      {"edDxAB1", '1', true, ""},   // the key it holds already
      {"edDxBB1", 'q', false, "与【一键清仓】的快捷键冲突"},
      {"edDxBB1", '-', false, "与【撤开仓单快捷键】的快捷键冲突"},
      {"edDxBB1", 'm', false, "与【数量倍率:5】的快捷键冲突"},
      {"edDxBB1", '9', true, ""},
      {"edDxBB1", ' ', false, ""},
      {"ledNew", '3', false, "与【超点位买价卖出】的快捷键冲突"},
      {"edQuickCancelOKey", 'A', false, ""},
      {"edQuickCancelOKey", '5', false, ""},
      {"edQuickCancelLKey", '-', true, ""},   // both cancel keys may share one
      {"EBsB", '3', false, "与【卖出】的快捷键冲突"},
      {"EOLJ", '1', false, "与【开仓】的快捷键冲突"},
      {"ledSmall", '1', false, "与【> =】的快捷键冲突"},
      {"EBsB", '2', true, ""},
  };
  for (const Case& c : cases) {
    const KeyCapture r = CaptureKey(v, c.control, c.key, multiples);
    EXPECT_EQ(r.take, c.take) << c.control << ' ' << c.key;
    EXPECT_EQ(r.warning, c.warning) << c.control << ' ' << c.key;
  }
}

TEST(OptionsKeys, OkChecksKeyGroups) {
  OptionValues v = {{"EBsB", "1"}, {"EBsS", "3"}, {"EOlO", "1"}, {"EOLL", "3"}, {"EOLJ", "2"}};
  EXPECT_FALSE(CheckOptions(v));
  // EOLJ now equals EOLL, yet the focus goes to EOlO, the first field of the group, not to either
  // of the two that clash.
  v["EOLJ"] = "3";
  ASSERT_TRUE(CheckOptions(v));
  EXPECT_EQ(CheckOptions(v)->message, "开平键值不能相同");
  EXPECT_EQ(CheckOptions(v)->focus, "EOlO");
  // Both groups are wrong now; the buy and sell pair is reported first and the other clash waits
  // for the next check.
  v["EBsS"] = "1";
  EXPECT_EQ(CheckOptions(v)->message, "买入卖出健值不能相同");
  EXPECT_EQ(CheckOptions(v)->focus, "EBsB");
}

TEST_F(OptionsTest, DialogDefaultHotKeyStoresAltSpaceAndChecksBeforeOk) {
  // A stored code other than 32800, the value for Alt+Space, makes the dialog open with the free
  // hot key chosen.
  plat::IniWriteString(dir_ / "Config.ini", "OtherHotKey", "SwitchDownForm", "16449");
  // The sell key is stored equal to the buy key's default "1", so the first OK must be refused
  // with one message box and leave the dialog open for the correction.
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "买卖卖", "1");
  bool firstTry = true;
  DialogDriver driver([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "参数设置");
    EXPECT_TRUE(Child<QRadioButton>(d, "rbtnFreeSwitch")->isChecked());
    EXPECT_EQ(d.findChild<QWidget*>("ckAutoUserNo"), nullptr);   // personal user: no trader page
    Click(d, "btnOK");   // equal buy and sell keys
    EXPECT_TRUE(d.isVisible());
    firstTry = false;
    Child<QLineEdit>(d, "EBsS")->setText("3");
    Child<QRadioButton>(d, "rbtnDefaultSwitch")->setChecked(true);
    Child<QSlider>(d, "tbAlpha")->setValue(3);
    Click(d, "btnOK");
  });
  int alpha = 0;
  OptionsHooks hooks;
  hooks.setAlpha = [&](int a) { alpha = a; };
  EXPECT_TRUE(RunOptionsDialog(Ctx(), hooks, nullptr));
  EXPECT_EQ(driver.boxes, std::vector<std::string>{"买入卖出健值不能相同"});
  EXPECT_EQ(Ini("OtherHotKey", "SwitchDownForm"), "32800");
  EXPECT_EQ(Ini("Position", "Alpha"), "205");
  // The hook receives the alpha, not the slider position: 3 becomes 205, the same value as in the
  // file.
  EXPECT_EQ(alpha, 205);
  Global().Config = TConfig{};
}

// The event goes straight to the field, without needing focus or a visible window, and is handled
// before the function returns. Letter and digit codes in Qt equal their characters, so QChar(key)
// gives the matching text.
void Press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)));
  QApplication::sendEvent(w, &e);
}

// Of these presses only the first brings up a box. Key_1 clashes with row 1's key and is refused
// aloud, while the letter A on a cancel key is refused silently and "-" stays. The closing key may
// then take "-" although the opening key holds it.
TEST_F(OptionsTest, KeyFieldsTakeKeysOnlyThroughTheirGroup) {
  DialogDriver driver([&](QDialog& d) {
    auto* bb1 = Child<QLineEdit>(d, "edDxBB1");
    Press(bb1, Qt::Key_1);   // held by edDxAB1
    EXPECT_EQ(bb1->text(), "");
    Press(bb1, Qt::Key_K);
    EXPECT_EQ(bb1->text(), "K");
    Press(bb1, Qt::Key_K);   // its own key: no warning
    auto* cancelOpen = Child<QLineEdit>(d, "edQuickCancelOKey");
    auto* cancelClose = Child<QLineEdit>(d, "edQuickCancelLKey");
    Press(cancelOpen, Qt::Key_A);
    EXPECT_EQ(cancelOpen->text(), "-");
    Press(cancelClose, Qt::Key_Equal);
    Press(cancelClose, Qt::Key_Minus);
    EXPECT_EQ(cancelClose->text(), "-");
    // The field exists but is hidden. isVisibleTo asks whether it would show along with the
    // dialog, so the answer does not depend on the dialog being on screen.
    EXPECT_FALSE(Child<QWidget>(d, "edDxAB3")->isVisibleTo(&d));   // older server
  });
  RunOptionsDialog(Ctx(false), {}, nullptr);
  EXPECT_EQ(driver.boxes, std::vector<std::string>{"与【超点位卖价买进】的快捷键冲突"});
}

// The mouse on a control, on its label or on the label behind its field shows the control's
// hint on the bottom line.
TEST_F(OptionsTest, TheMouseOnAControlShowsItsHint) {
  // Enter events are sent by hand, so no real pointer is involved and the hint must change within
  // the call. The suffix label behind sedActiveDownItem is expected to give the very hint of its
  // field.
  DialogDriver driver([&](QDialog& d) {
    QLabel* line = Child<QLabel>(d, "lbHint");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString(), "◆　鼠标移到功能项上可在此看到该功能的简单说明");
    QLabel* after = Child<QLabel>(d, "sedActiveDownItemSuffix");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text().toStdString(), "项（左起）");
    const struct {
      QWidget* on;
      const char* hint;
    } cases[] = {
        {Child<QWidget>(d, "ckMarketOrder"), "◆　委托价格为零即可下入市价单：价格填0时下市价单；不选时价格为0的委托被拒绝"},
        {Child<QWidget>(d, "EFillPrice"),
         "◆　默认价格：从行情填单时填入的价格。最新价；对盘价（买填卖价，卖填买价）；不默认（保留原价）；挂单价（买填买价，卖填卖价）"},
        {Child<QWidget>(d, "sedActiveDownItem"), "◆　委托窗口默认焦点位于第…项（左起）：自动填单和下单后光标所在的委托项"},
        {after, "◆　委托窗口默认焦点位于第…项（左起）：自动填单和下单后光标所在的委托项"},
        {Child<QWidget>(d, "sedAutoLockSleep"), "◆　离开…分钟后锁定系统：无键盘鼠标操作达到设定分钟数后锁定终端"},
        {Child<QWidget>(d, "edDxAB1"), "◆　卖价买进1：按此键以卖价加超价点数1买进"},
        {Child<QWidget>(d, "rbtnDefaultSwitch"), "◆　默认热键:  Alt + 空格：用Alt+空格在普通下单和组合下单之间切换"},
        {Child<QWidget>(d, "sedMaxVol"), "◆　单笔最大下单量：一笔委托超过此手数时下单前询问；0为不限制"},
    };
    for (const auto& c : cases) {
      // Child has already recorded a missing control, so the loop skips it and goes on to check
      // the others.
      if (!c.on) continue;
      SCOPED_TRACE(c.hint);
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(c.on, &enter);
      EXPECT_EQ(line->text().toStdString(), c.hint);
    }
  });
  RunOptionsDialog(Ctx(), {}, nullptr);
}

// Every shown option's hint tells what it does, more than the caption beside it already says.
TEST(OptionsTable, EveryHintTellsMoreThanItsCaption) {
  for (const OptionDef& d : OptionTable()) {
    // Hidden options have no control to point at, so they need no hint.
    if (d.kind == OptKind::Hidden) continue;
    SCOPED_TRACE(d.control);
    // Trailing colons and blanks are layout, not meaning. They are cut first, so that a hint
    // cannot pass merely by differing from the caption in its punctuation.
    std::string caption = d.caption;
    while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
    const std::string hint = OptionHint(d);
    EXPECT_FALSE(hint.empty());
    EXPECT_NE(hint, caption);
    EXPECT_GT(hint.size(), caption.size());
  }
  for (const char* button : {"数量倍率快捷键设置", "声音设置", "rbtnDefaultSwitch", "rbtnFreeSwitch"})
    EXPECT_FALSE(OptionMeaning(button).empty()) << button;
}

// --- list dialogs ---

TEST(KeyLists, VolumeMultiples) {
  // The result is a warning text, or nothing when there is none to show. A blank key gives no
  // warning but adds no line either, so the absence of a warning does not prove a change. Key A is
  // replaced in place, 2 becoming 1.5, and C is appended.
  ListLines lines = {"A=2"};
  EXPECT_EQ(AddVolMultiple(lines, "B", "0"), "倍率跳动点数只能是整数或小数，且必须是正数");
  EXPECT_TRUE(AddVolMultiple(lines, "B", ""));
  EXPECT_FALSE(AddVolMultiple(lines, " ", "3"));
  EXPECT_FALSE(AddVolMultiple(lines, "A", "1.5"));
  EXPECT_FALSE(AddVolMultiple(lines, "C", "3"));
  EXPECT_EQ(lines, (ListLines{"A=1.5", "C=3"}));
  // An empty step means keeping the previous one, 2.5; a zero is refused with a warning.
  EXPECT_EQ(AcceptVolMulDot("", 2.5).step, 2.5);
  EXPECT_EQ(AcceptVolMulDot("0", 2.5).warning, "输入错误，倍率跳动点数只能是整数或小数，且必须是正数！");
  EXPECT_EQ(AcceptVolMulDot("0.5", 2.5).step, 0.5);
}

// Codes are stored in upper case with "=1" behind them, and the duplicate check works on the
// upper-case form: CU0906 meets the line made from cu0906. An empty code is ignored without a
// message.
TEST(KeyLists, SwitchCodesAndHotKeys) {
  ListLines codes;
  EXPECT_FALSE(AddSwitchCode(codes, "cu0906"));
  EXPECT_FALSE(AddSwitchCode(codes, ""));
  EXPECT_EQ(AddSwitchCode(codes, "CU0906"), "该合约已经存在!");
  EXPECT_FALSE(AddSwitchCode(codes, "al0907"));
  EXPECT_EQ(codes, (ListLines{"CU0906=1", "AL0907=1"}));
  // MoveLine returns the line's index after the move. At either end it stays put, so the caller
  // can use the result directly as the new selection.
  EXPECT_EQ(MoveLine(codes, 0, -1), 0);
  EXPECT_EQ(MoveLine(codes, 1, 1), 1);
  EXPECT_EQ(MoveLine(codes, 1, -1), 0);
  EXPECT_EQ(codes.front(), "AL0907=1");

  ListLines keys = {"ab=CU0906"};
  EXPECT_EQ(AddCutKey(keys, " ", "X")->message, "快捷键不能为空!");
  EXPECT_EQ(AddCutKey(keys, "k", "")->focus, "ECode");
  // Hot keys are compared without regard to case, so AB meets the stored ab, but a new key keeps
  // the case it was typed in. Blanks around key and code are trimmed.
  EXPECT_EQ(AddCutKey(keys, "AB", "AL0907")->message, "快捷键己存在!");
  EXPECT_FALSE(AddCutKey(keys, " zz ", " AL0907 "));
  EXPECT_EQ(keys.back(), "zz=AL0907");
}

class KeyListFiles : public ::testing::Test {
 protected:
  KeyListsHost Host() { return {dir_.path(), dir_ / "Config.ini", {}, {}, {}, {}, {}}; }
  plat::testing::TempDir dir_;
};

TEST_F(KeyListFiles, ZeroMultipleLeavesTheFileAndAnEmptyStepKeepsThePrevious) {
  dir_.Write("VolMultiples.dat", "A=2\r\n");
  // A previous step of 2.5 is set so that keeping it can be seen both in memory and in the file.
  // The refused multiple 0 must leave the list as it was, so OK leaves the same bytes.
  Global().Config.VolMulDot = 2.5;
  DialogDriver driver([&](QDialog& d) {
    Child<QLineEdit>(d, "edKey")->setText("B");
    Child<QLineEdit>(d, "edVolMultiple")->setText("0");
    Click(d, "btnAdd");
    Child<QLineEdit>(d, "edVolMulDot")->setText("");
    Click(d, "btnOK");
  });
  RunVolMultipleDialog(Host(), nullptr, nullptr);
  EXPECT_EQ(plat::ReadFileBytes(dir_ / "VolMultiples.dat"), "A=2\r\n");
  EXPECT_EQ(driver.boxes.size(), 2u);
  EXPECT_EQ(Global().Config.VolMulDot, 2.5);
  EXPECT_EQ(plat::IniGetString(dir_ / "Config.ini", "下单设置", "VolMulDot", ""), "2.5");
  Global().Config = TConfig{};
}

TEST_F(KeyListFiles, CodeListOkWritesTheFileAndTheSwitch) {
  ListLines told;
  KeyListsHost host = Host();
  host.setSwitchCodes = [&](const ListLines& l) { told = l; };
  DialogDriver driver([&](QDialog& d) {
    Child<QLineEdit>(d, "ledCode")->setText("cu0906");
    Click(d, "btnAdd");
    Child<QCheckBox>(d, "ckChgCode")->setChecked(true);
    Click(d, "btnOK");
  });
  RunCodeListDialog(host, nullptr);
  // OK hands the list to the hook as well as writing it, and the code typed in lower case reaches
  // both in upper case.
  EXPECT_EQ(told, ListLines{"CU0906=1"});
  EXPECT_EQ(plat::ReadFileBytes(dir_ / "CodeList.dat"), "CU0906=1\r\n");
  EXPECT_EQ(plat::IniGetString(dir_ / "Config.ini", "下单设置", "切换代码", ""), "1");
  Global().Config = TConfig{};
}

// --- default volumes ---

TEST(DefaultVolumesModel, SubmitUpperCasesReplacesAndCuts) {
  // Submit returns the row the code ends up in. " al 0907" loses its inner blank too, becomes
  // AL0907 and sorts to row 0, which moves CU to row 1, where "cu" replaces its volumes. The
  // 22-letter code is cut to 18 letters.
  DefaultVolumes m({{"CU", 2, 3}}, true);
  EXPECT_EQ(m.Submit(" al 0907", 5, 6), 0);   // sorted before CU
  EXPECT_EQ(m.Submit("cu", 7, 8), 1);
  m.Submit("ABCDEFGHIJKLMNOPQRSTUV", 1, 1);
  ASSERT_EQ(m.Rows().size(), 3u);
  const auto table = m.Commit({{"CU", 2, 3}});
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].code, "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(table[1].code, "AL0907");
  EXPECT_EQ(table[2].openVol, 7);
  EXPECT_EQ(table[2].closeVol, 8);
}

// With closing volumes hidden, the 100 passed to Submit is ignored. Commit takes the closing
// volume from the table it is given: CU keeps 9, and ZN, which is not in it, gets 0.
TEST(DefaultVolumesModel, HiddenClosingVolumeIsKept) {
  DefaultVolumes m({{"CU", 2, 9}, {"AL", 1, 1}}, false);
  m.Submit("CU", 4, 100);
  m.Submit("ZN", 3, 100);
  // Row numbers refer to the sorted rows, so 0 is AL although CU came first in the input.
  m.Delete({0});   // AL
  const auto table = m.Commit({{"CU", 2, 9}, {"AL", 1, 1}});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].code, "CU");
  EXPECT_EQ(table[0].openVol, 4);
  EXPECT_EQ(table[0].closeVol, 9);
  EXPECT_EQ(table[1].closeVol, 0);
}

TEST(DefaultVolumesDialog, CancelAfterDeletingKeepsTheRows) {
  plat::testing::TempDir dir;
  ASSERT_TRUE(SaveDownParams(dir / "DownParam.dat", {{"CU", 2, 3}, {"AL", 1, 1}}));
  const auto before = plat::ReadFileBytes(dir / "DownParam.dat");
  bool told = false;
  // The hook for the current table is empty here, and the grid gets its two rows from
  // DownParam.dat. Deleting works on the dialog's own rows; without OK neither the file nor the
  // last hook sees it.
  DefaultVolumesHost host{dir.path(), "", true, {}, [&](const auto&) { told = true; }};
  DialogDriver cancel([&](QDialog& d) {
    auto* grid = Child<QTableWidget>(d, "cxGrid");
    EXPECT_EQ(grid->rowCount(), 2);
    grid->selectAll();
    Click(d, "btnDel");
    EXPECT_EQ(grid->rowCount(), 0);
    Click(d, "btnCancel");
  });
  RunDefaultVolumesDialog(host, nullptr);
  EXPECT_FALSE(told);
  EXPECT_EQ(plat::ReadFileBytes(dir / "DownParam.dat"), before);
}

TEST(DefaultVolumesDialog, OkWritesTheTable) {
  plat::testing::TempDir dir;
  std::vector<DownParamRecord> told;
  DefaultVolumesHost host{dir.path(), dir.path(), true, [] { return std::vector<DownParamRecord>{{"CU", 2, 3}}; },
                          [&](const auto& t) { told = t; }};
  QAbstractItemView* styled = nullptr;
  host.copyLook = [&](QAbstractItemView& list) { styled = &list; };
  DialogDriver ok([&](QDialog& d) {
    EXPECT_EQ(styled, Child<QTableWidget>(d, "cxGrid"));   // the orders window's look
    Child<QLineEdit>(d, "edCode")->setText("cu");
    // The volume fields are untouched, so their least value 1 is submitted. It replaces the
    // existing CU row and its 2, which is why one record comes back and not two.
    Click(d, "btnSubmit");
    Click(d, "btnOK");
  });
  RunDefaultVolumesDialog(host, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].openVol, 1);   // the spin field's least value
  EXPECT_EQ(DecodeDownParams(*plat::ReadFileBytes(dir / "DownParam.dat")).size(), 1u);
  EXPECT_GT(plat::IniGetInt(dir / "CodeVolSetupGrid.Ini", "cxGrid", "Width0", 0), 0);
}

// --- version notes ---

TEST(VersionNotesLines, NewInstallationThenSecondDisplayThenMoreNotes) {
  plat::testing::TempDir dir;
  dir.Write("VerFile.txt", "Corvord\r\nnotes\r\n\r\n[1.0.0.0]\r\nfix a\r\nfix b\r\n");
  const std::string cv = dir / "Version.cv";
  VersionNotes first = PrepareVersionNotes(dir / "VerFile.txt", cv, "1.0.3.0");
  EXPECT_EQ(first.caption, "版本信息 - Build1.0.3.0");
  ASSERT_EQ(first.lines.size(), 6u);
  EXPECT_EQ(first.lines[3], "[1.0.3.0]");
  EXPECT_EQ(first.blueFirst, 2);
  EXPECT_EQ(first.blueCount, 4);
  EXPECT_EQ(plat::IniGetInt(cv, "Version", "LineCount", -1), 6);
  // The same notes again must not lose their colour, although the stored count now equals the
  // number of lines.
  VersionNotes second = PrepareVersionNotes(dir / "VerFile.txt", cv, "1.0.3.0");
  EXPECT_EQ(second.blueCount, 4);

  dir.Write("VerFile.txt", "Corvord\r\nnotes\r\n\r\nfix c\r\n[1.0.0.0]\r\nfix a\r\nfix b\r\n");
  // The file now has 7 lines, and the inserted heading makes 8. Less the 6 remembered from before,
  // 2 are new and blue.
  VersionNotes grown = PrepareVersionNotes(dir / "VerFile.txt", cv, "1.0.4.0");
  EXPECT_EQ(grown.lines[3], "[1.0.4.0]");   // heading put before a line that is none
  EXPECT_EQ(grown.blueCount, 2);
  EXPECT_EQ(plat::IniGetInt(cv, "Version", "OldLineCount", -1), 6);
}

TEST(VersionNotesLines, CaptionAndMissingNotes) {
  plat::testing::TempDir dir;
  const std::string cv = dir / "Version.cv";
  plat::IniWriteString(cv, "Version", "VersionNumber", "1.0.10.0");
  VersionNotes n = PrepareVersionNotes(dir / "none.txt", cv, "1.0.9.0");
  EXPECT_TRUE(n.missing);
  EXPECT_EQ(n.caption, "1.0.9.0    您已经安装过更新的版本 - Build1.0.10.0");
  EXPECT_EQ(PrepareVersionNotes(dir / "none.txt", cv, "1.0.10.0").caption, "版本信息 - Build1.0.10.0");
}

// The owner coming back from the task bar brings the open notes back; once closed they stay shut.
TEST(VersionNotesWindowHook, RestoringTheOwnerShowsTheOpenWindowUntilItCloses) {
  QWidget owner;
  owner.show();
  // The window is declared after its owner and so destroyed before it; the other order would let
  // the owner delete a child that lives on the stack.
  VersionNotesWindow notes(VersionNotes{.caption = "版本信息", .missing = true}, &owner);
  // The notes are hidden by hand first, so that being visible afterwards can only come from the
  // hook seeing the owner's state change.
  auto restore = [&] {
    notes.hide();
    owner.setWindowState(Qt::WindowMinimized);
    owner.setWindowState(Qt::WindowNoState);
  };
  notes.show();
  restore();
  EXPECT_TRUE(notes.isVisible());
  notes.accept();
  EXPECT_FALSE(notes.Hooked());
  restore();
  EXPECT_FALSE(notes.isVisible());
}

TEST(OptionDialogsMenu, EveryActionHasItsDialog) {
  std::map<std::string, std::function<void(QWidget*)>> dialogs;
  RegisterOptionDialogs(dialogs, {});
  for (const char* action : {"actDownSet", "actCodeList", "actKindHotkey", "actKindDefNum", "actVerInfor"})
    EXPECT_TRUE(dialogs.count(action)) << action;
  plat::testing::TempDir dir;
  OptionDialogsSetup setup;
  setup.versionNotesFile = dir / "none.txt";
  setup.versionCv = dir / "Version.cv";
  setup.runningVersion = "1.0.0.1";
  RegisterOptionDialogs(dialogs, setup);
  std::string title;
  DialogDriver driver([&](QDialog& d) { title = d.windowTitle().toStdString(); });
  dialogs["actVerInfor"](nullptr);
  EXPECT_EQ(title, "版本信息 - Build1.0.0.1");
}

}  // namespace
}  // namespace corvord
