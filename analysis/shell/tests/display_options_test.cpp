/*
 * Operates the display options dialog as a user would, by setting its controls and clicking its
 * buttons, and then reads back the two INI files it writes, defui.ini and SETTING.INI. A message
 * log takes the place of the main frame and collects the change notices, and a recorder catches
 * the message boxes. Dialog() builds a dialog filled from the saved defaults, so whatever a test
 * writes to the files must be written before that call. Which controls are hidden decides what OK
 * saves, and this is how one dialog serves the general options, a view's properties and the quote
 * list's properties.
 */
#include "analysis/shell/display_options.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::PumpUntil;

// 24 numbers in display order. Items 15 and 16 exist as well but are not ticked by default, so the
// dialog lists 26.
constexpr char kDefaultDetails[] = "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,11,12,13,14";

class DisplayOptionsTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    Context().Account().mainFrame = frame.Handle();
  }
  void TearDown() override {
    // The frame log goes away with the fixture, so the account must not keep its handle.
    Context().Account().mainFrame = 0;
    DataRootFixture::TearDown();
  }
  // A small indicator library in place of the real one. A name that is not in it gives nullopt,
  // which the dialog reports as missing. std::less<> lets find take the string_view directly.
  static std::optional<IndicatorKind> Lookup(std::string_view name) {
    static const std::map<std::string, IndicatorKind, std::less<>> library{
        {"K", IndicatorKind::Main},           {"MA", IndicatorKind::MainOverlay},
        {"BOLL", IndicatorKind::MainOverlay}, {"VOL", IndicatorKind::Sub},
        {"MACD", IndicatorKind::Sub},         {"ABCDEFGHIJKLMNO", IndicatorKind::Main}};
    const auto it = library.find(name);
    return it == library.end() ? std::nullopt : std::optional(it->second);
  }
  std::unique_ptr<TQuoteOptionDlg> Dialog() {
    auto d = std::make_unique<TQuoteOptionDlg>(nullptr, &Lookup, frame.Handle(), Context().Settings(), Context().Markets());
    d->LoadDefaults();
    // Shown, because the tests tell an accepted OK from a refused one by whether the dialog is
    // still visible, and Qt reports child widgets as visible only inside a shown window.
    d->show();
    return d;
  }
  // "-" stands for a key that was never written, which the tests must tell apart from one saved as
  // an empty text.
  std::string Ui(const char* key) const { return plat::IniGetString(UserFile(UserSettings(), "defui.ini"), "UI", key, "-"); }
  std::string Parameter(const char* key) const {
    return plat::IniGetString(UserFile(UserSettings(), "SETTING.INI"), "Parameter", key, "-");
  }
  std::vector<plat::LPARAM> SettingsNotices() {
    // The notices are posted, so they are not in the log until the queue has been emptied.
    plat::ProcessMessages();
    std::vector<plat::LPARAM> out;
    for (const auto& s : frame.seen) {
      if (s.msg == WM_SETTINGS_CHANGED) out.push_back(s.l);
    }
    return out;
  }
  static std::vector<int> Numbers(const TQuoteOptionDlg& d) {
    std::vector<int> out;
    for (const auto& [n, ticked] : d.DetailItems()) out.push_back(n);
    return out;
  }

  testing::MessageLog frame;
  MessageBoxRecorder boxes;
};

TEST_F(DisplayOptionsTest, IndicatorTextsAreCheckedByKindAndTheFirstFaultStopsTheSaving) {
  // The first main-chart name has to be of kind Main and the later ones MainOverlay, so "MA,K"
  // fails at MA and "K,VOL" at VOL. Sub-chart names must be Sub. Empty entries are passed over,
  // blanks around a name are cut off, and only the main-chart text must not be empty.
  struct Case {
    const char* main;
    const char* sub;
    const char* message;   // null: saved
  } cases[] = {
      {"K,MA", "VOL,MACD", nullptr},
      {"K,,BOLL", "", nullptr},
      {"ABCDEFGHIJKLMNOPQ", "MACD", nullptr},   // looked up by its first 15 characters
      {"", "VOL", "主图指标不能为空。  "},
      {"XX", "VOL", "主图指标 XX 不存在。  "},
      {"MA,K", "VOL", "MA 不是主图指标。  "},
      {"K,VOL", "VOL", "VOL 不是主图叠加指标。  "},
      {"K, ZZ ", "VOL", "主图叠加指标 ZZ 不存在。  "},
      {"K", "VOL,K", "K 不是副图指标。  "},
      {"K", "QQ", "副图指标 QQ 不存在。  "},
  };
  for (const Case& c : cases) {
    // Removes what the previous case saved, so that "-" really means that this case wrote nothing.
    plat::RemoveFile(UserFile(Context().Settings(), "defui.ini"));
    auto d = Dialog();
    d->XPEdit1->SetText(c.main);
    d->XPEdit2->SetText(c.sub);
    // Entry 11 stands for period code 14, a value other than the default 8, so a saved DefCycle
    // must come from this dialog.
    d->XPComboBox1->SetItemIndex(11);
    // The recorder keeps the boxes of earlier cases, so only the increase is checked.
    const std::size_t before = boxes.count();
    d->XPButton1Click();
    if (!c.message) {
      EXPECT_FALSE(d->isVisible()) << c.main;
      EXPECT_EQ(Ui("MainGraph"), c.main);
      EXPECT_EQ(Ui("SubGraph"), c.sub);
      EXPECT_EQ(Ui("DefCycle"), "14");
      continue;
    }
    ASSERT_EQ(boxes.count(), before + 1) << c.main;
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Ui("DefCycle"), "-") << c.main;   // nothing after the fault was written
    // A fault in the sub-chart text comes after the main-chart text was written.
    EXPECT_EQ(Ui("MainGraph"), std::string(c.message).find("副图") != std::string::npos ? c.main : "-");
  }
}

TEST_F(DisplayOptionsTest, RestoreThenOkWritesTheDefaultsAndTellsTheFrame) {
  // Three kinds of bits: 0x10000 has no control in the dialog and must survive, while the axis and
  // wheel bits have to be cleared by the restore.
  plat::IniWriteInt(UserFile(Context().Settings(), "defui.ini"), "UI", "Property", 0x10000 | kPropAxisRight | kPropWheelPage);
  auto d = Dialog();
  d->XPCheckBox11->SetChecked(false);   // restoring leaves the tick chart's average line alone
  d->XPCheckBox1->SetChecked(true);
  d->XPEdit1->SetText("K");
  d->XPComboBox3->SetItemIndex(3);
  d->XPComboBox2->SetItemIndex(2);
  // Cut down to a single item, so that the 26 after the restore show that the whole list was built
  // anew.
  d->SetDetailItems({{1, true}});
  d->XPButton5Click();
  EXPECT_FALSE(d->XPCheckBox11->Checked());
  EXPECT_EQ(d->DetailItems().size(), 26u);
  d->XPButton1Click();
  EXPECT_EQ(Ui("MainGraph"), "K,MA");
  EXPECT_EQ(Ui("SubGraph"), "VOL,MACD");
  EXPECT_EQ(Ui("DefCycle"), "8");
  EXPECT_EQ(Ui("TodayMinOnly"), "0");
  // The average line was unticked by hand and the restore leaves it so. Its bit is therefore added
  // to the 0x10000 that was kept.
  EXPECT_EQ(Ui("Property"), std::to_string(0x10000 | kPropNoTickAverage));
  EXPECT_EQ(Ui("InfoVisible"), "1");
  EXPECT_EQ(Ui("DetailItem"), kDefaultDetails);
  EXPECT_EQ(Parameter("ZoomLevel"), "16");
  EXPECT_EQ(Parameter("KLineMode"), "1");
  EXPECT_EQ(Parameter("AntiAlias"), "1");
  // One OK sends three notices, and their order is part of the check.
  EXPECT_EQ(SettingsNotices(), (std::vector<plat::LPARAM>{3, 2, 4}));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "提示");
  // rfind from position 0 is a test for the beginning of the text only.
  EXPECT_EQ(boxes.last().text.rfind("修改仅对新创建的窗口有效。", 0), 0u);
  EXPECT_EQ(d->result(), plat::mrOk);
}

TEST_F(DisplayOptionsTest, PeriodsBarWidthAndDetailItemsAtTheirEdges) {
  auto d = Dialog();
  d->XPComboBox1->SetItemIndex(3);   // 季线
  // No selection at all. The bar width then falls back to 16, the same value a restore gives.
  d->XPComboBox3->SetItemIndex(-1);
  for (int i = 0; i < d->XPCheckListBox1->Count(); ++i) d->XPCheckListBox1->SetChecked(i, false);
  d->XPButton1Click();
  EXPECT_EQ(Ui("DefCycle"), "11");
  EXPECT_EQ(Parameter("ZoomLevel"), "16");
  // With nothing ticked the key is written with an empty text, not left out.
  EXPECT_EQ(Ui("DetailItem"), "");

  plat::RemoveFile(UserFile(Context().Settings(), "defui.ini"));
  auto all = Dialog();
  EXPECT_EQ(all->DetailItems().back(), std::make_pair(16, false));   // 15 and 16 come unticked
  for (int i = 0; i < all->XPCheckListBox1->Count(); ++i) all->XPCheckListBox1->SetChecked(i, true);
  all->XPButton1Click();
  // Items are saved in list order, so the two extra ones follow the defaults.
  EXPECT_EQ(Ui("DetailItem"), std::string(kDefaultDetails) + ",15,16");
  EXPECT_EQ(PeriodCodeOfIndex(11), 14u);
  // An index past the last period, 11, gives the default code 8.
  EXPECT_EQ(PeriodCodeOfIndex(12), 8u);
  EXPECT_EQ(PeriodIndexOfCode(14), 11);
}

TEST_F(DisplayOptionsTest, TheSavedDefaultsFillTheDialog) {
  const std::string ui = UserFile(Context().Settings(), "defui.ini");
  // 99 is no known item and the second 3 is a repeat, so both are dropped. 3 and 1 come first and
  // ticked, and the remaining items follow unticked in their usual order, starting with 2.
  plat::IniWriteString(ui, "UI", "DetailItem", "3,1,99,3");
  plat::IniWriteInt(ui, "UI", "Property", kPropWheelNextStock | kPropWheelPage | kPropNotPrevCloseCentred);
  plat::IniWriteInt(ui, "UI", "DefCycle", 2);
  plat::IniWriteInt(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "ZoomLevel", 40);
  auto d = Dialog();
  const auto items = d->DetailItems();
  ASSERT_EQ(items.size(), 26u);
  EXPECT_EQ(items[0], std::make_pair(3, true));
  EXPECT_EQ(items[1], std::make_pair(1, true));
  EXPECT_EQ(items[2], std::make_pair(2, false));
  // With both wheel bits set, the next-stock one wins and gives entry 2. The page bit alone gives
  // entry 1.
  EXPECT_EQ(d->XPComboBox2->ItemIndex(), 2);
  // The property bit says "not centred", so the box shows its opposite.
  EXPECT_FALSE(d->XPCheckBox5->Checked());
  EXPECT_EQ(d->XPComboBox1->ItemIndex(), 5);
  EXPECT_EQ(d->XPComboBox3->ItemIndex(), 16);
  EXPECT_EQ(WheelItemOfProperty(kPropWheelPage), 1);
}

TEST_F(DisplayOptionsTest, AViewsPropertiesSaveOnlyWhatItShows) {
  plat::IniWriteInt(UserFile(Context().Settings(), "defui.ini"), "UI", "Property", kPropNotPrevCloseCentred);
  // Hiding the page list and GroupBox2 turns the dialog into a view's properties. XPCheckBox100 is
  // left unticked here, so OK writes the indicator texts but neither the property bits nor the
  // detail items.
  auto d = Dialog();
  d->XPListBox1->hide();
  d->GroupBox2->hide();
  d->XPCheckBox6->SetChecked(true);
  d->XPCheckBox5->SetChecked(true);   // hidden: bit 3 keeps what the file says
  d->XPButton1Click();
  EXPECT_EQ(Ui("MainGraph"), "K,MA");
  EXPECT_EQ(Ui("Property"), std::to_string(kPropNotPrevCloseCentred));
  EXPECT_EQ(Ui("DetailItem"), "-");
  EXPECT_EQ(boxes.count(), 0u);

  auto save = Dialog();
  save->XPListBox1->hide();
  save->GroupBox2->hide();
  save->XPCheckBox6->SetChecked(true);
  save->XPCheckBox5->SetChecked(true);
  // The only difference from the first dialog. With this ticked, the view's settings become the
  // saved defaults: XPCheckBox6 adds kPropNoAxis and the detail items are written.
  save->XPCheckBox100->SetChecked(true);
  save->XPButton1Click();
  EXPECT_EQ(Ui("Property"), std::to_string(kPropNotPrevCloseCentred | kPropNoAxis));
  EXPECT_EQ(Ui("DetailItem"), kDefaultDetails);

  // The quote list's properties: only the wheel.
  plat::RemoveFile(UserFile(Context().Settings(), "defui.ini"));
  // Called only to empty the queue: a notice still under way from the dialogs above would
  // otherwise arrive after the clear and count against the quote list.
  SettingsNotices();
  frame.seen.clear();
  auto quotes = Dialog();
  quotes->XPListBox1->hide();
  quotes->Panel1->hide();
  quotes->GroupBox1->hide();
  quotes->Panel2->show();
  quotes->XPComboBox2->SetItemIndex(1);
  quotes->XPButton1Click();
  // The wheel is saved although XPCheckBox100 is not ticked, and no indicator text is written, as
  // its controls are hidden.
  EXPECT_EQ(Ui("Property"), std::to_string(kPropWheelPage));
  EXPECT_EQ(Ui("MainGraph"), "-");
  EXPECT_TRUE(SettingsNotices().empty());
}

TEST_F(DisplayOptionsTest, LabelsAreHiddenAndDisabledWithTheirFields) {
  // Made without an indicator lookup, as OK is never clicked here.
  TQuoteOptionDlg d(nullptr, nullptr, frame.Handle(), Context().Settings(), Context().Markets());
  d.show();
  struct Case {
    QLabel* label;
    QWidget* field;
  } cases[] = {{d.Label1, d.XPCheckListBox1}, {d.Label2, d.XPEdit1}, {d.Label3, d.XPEdit2},
               {d.Label4, d.XPComboBox1},     {d.Label6, d.XPComboBox3}, {d.Label7, d.XPCheckBox10}};
  for (const Case& c : cases) {
    const std::string text = c.label->text().toStdString();
    EXPECT_EQ(c.label->buddy(), c.field) << text;
    EXPECT_TRUE(c.label->isVisible()) << text;
    // The label has to follow its field by itself: only the field is disabled, hidden and shown
    // again, and the label is just looked at.
    c.field->setEnabled(false);
    EXPECT_FALSE(c.label->isEnabled()) << text;
    c.field->hide();
    EXPECT_FALSE(c.label->isVisible()) << text;
    c.field->show();
    c.field->setEnabled(true);
    EXPECT_TRUE(c.label->isVisible() && c.label->isEnabled()) << text;
  }
}

TEST_F(DisplayOptionsTest, UpAndDownMoveTheSelectedItemsPastUnselectedOnes) {
  auto d = Dialog();
  d->SetDetailItems({{1, true}, {2, false}, {3, true}, {4, true}, {5, false}});
  // Rows 1 and 2, holding items 2 and 3, are selected. One step up moves the pair past item 1 and
  // keeps its inner order.
  d->XPCheckListBox1->List()->item(1)->setSelected(true);
  d->XPCheckListBox1->List()->item(2)->setSelected(true);
  d->XPButton3Click();
  EXPECT_EQ(Numbers(*d), (std::vector<int>{2, 3, 1, 4, 5}));
  EXPECT_EQ(d->DetailItems()[0], std::make_pair(2, false));   // the tick moves with the item
  d->XPButton3Click();   // at the top already
  EXPECT_EQ(Numbers(*d), (std::vector<int>{2, 3, 1, 4, 5}));
  d->XPButton4Click();
  d->XPButton4Click();
  d->XPButton4Click();
  // Three steps take the pair from the top to the bottom: 1,2,3,4,5, then 1,4,2,3,5, then
  // 1,4,5,2,3. The fourth finds it at the end and changes nothing.
  d->XPButton4Click();
  EXPECT_EQ(Numbers(*d), (std::vector<int>{1, 4, 5, 2, 3}));
  // The selection moves with the items, or a second click would move the wrong ones.
  EXPECT_TRUE(d->XPCheckListBox1->List()->item(3)->isSelected());
}

TEST_F(DisplayOptionsTest, StockLikeMarketsShowAmountAndVolumeRatio) {
  // Has to come before Dialog(), which hands the market registry to the dialog.
  StartWithMarkets();
  auto d = Dialog();
  // Looks an item up by its number, as its row depends on the saved order. Row i of the list box
  // belongs to entry i of DetailItems().
  auto textOf = [&](int number) {
    for (int i = 0; i < d->XPCheckListBox1->Count(); ++i) {
      if (d->DetailItems()[static_cast<std::size_t>(i)].first == number) return d->XPCheckListBox1->Item(i);
    }
    return std::string();
  };
  EXPECT_EQ(textOf(11), "持仓");
  d->SetStock(STKPTR(0, 0, 0));   // SH: stock-like
  EXPECT_EQ(textOf(11), "金额");
  EXPECT_EQ(textOf(12), "量比");
  d->SetStock(STKPTR(1, 0, 0));   // SHFE: futures
  // Going back to a futures contract has to restore the futures texts. Item 27 reads the same for
  // both.
  EXPECT_EQ(textOf(12), "仓差");
  EXPECT_EQ(textOf(27), "卖一");
}

TEST_F(DisplayOptionsTest, ColoursAndFontsStartTheConfigurationProgram) {
  auto d = Dialog();
  // There is no configuration program in the program directory yet, so the start fails and says
  // so.
  d->XPButton6Click();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "启动配置程序失败。  ");
  EXPECT_EQ(boxes.last().caption, "错误");

  const std::string out = tmp.path() + "rasgun.args";
  // A shell script under the program's name writes its arguments to a file, so the command line
  // can be checked.
  const std::string script = plat::ProgramDir() + "Rasgun";
  ASSERT_TRUE(plat::WriteFileAtomic(script, "#!/bin/sh\necho \"$@\" > '" + out + "'\n"));
  ::chmod(script.c_str(), 0755);
  // The theme is read when the button is clicked, not when the dialog is made, so the dialog
  // opened earlier still passes 3.
  plat::IniWriteInt(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "LastTheme", 3);
  d->XPButton6Click();
  EXPECT_EQ(boxes.count(), 1u);
  // The shell creates the file before echo fills it, so the wait is for content and not just for
  // the file.
  ASSERT_TRUE(PumpUntil([&] { return plat::FileExists(out) && plat::ReadFileBytes(out)->size() > 0; }, 5000));
  EXPECT_EQ(*plat::ReadFileBytes(out), "HWND:" + std::to_string(frame.Handle()) + " MSG:2128 THEME:3\n");
}

}  // namespace
}  // namespace zenterm
