// The trading options dialog: the Script keys that 确定 writes, the dependent controls of the
// offsets and time-outs, and the per-contract tabs that write at once.
#include "analysis/trading/trade_params_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QListWidget>

#include "analysis/controls/tests/list_rows.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_panel.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// The structure starts zeroed and at most one character less than the field is copied, so the code
// stays terminated even when it is too long. The volume of 1 is the default that the lists compare
// against.
CContractInfo Contract(const char* code) {
  CContractInfo c{};
  std::strncpy(c.ContractCode, code, sizeof c.ContractCode - 1);
  c.DefaultVolume = 1;
  c.PriceTick = 1;
  return c;
}

// Keeps the account file, settings, contracts and short-cuts that a dialog works on. The
// environment holds pointers into these members, so tests change contracts in place: growing the
// vector after SetUp could move its data away from env.contracts.
class TradeOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    env.accountIni = dir / "Consign.ini";
    env.tradeSystem = 1;
    env.contracts = contracts.data();
    env.contractCount = int(contracts.size());
    env.shortNames = &shortNames;
  }
  // Returns the dialog on the wanted tab but not yet shown. Tests that ask for visibility or row
  // positions have to call show() themselves, since a child of a hidden window never counts as
  // visible.
  std::unique_ptr<TOptionDlg> Open(int tab = 0) {
    auto dialog = std::make_unique<TOptionDlg>(nullptr, settings, env);
    dialog->SelectTab(tab);
    return dialog;
  }

  plat::testing::TempDir dir;
  plat::testing::MessageBoxRecorder boxes;
  TradeSessionSettings settings;
  std::vector<CContractInfo> contracts{Contract("CF1601"), Contract("TA1601")};
  EArray<ShortContractName> shortNames{8};
  TradeOptionEnv env;
};

TEST_F(TradeOptions, SaveWritesTheThirtyThreeScriptKeysInOrderWithOneRewrite) {
  ASSERT_EQ(TradeScriptKeys().size(), 33u);
  settings.DealSound = ".\\叮.wav";
  settings.TimeOutS = 9;
  ASSERT_TRUE(SaveTradeScriptSettings(env.accountIni, settings));
  const std::vector<std::string> keys = plat::IniKeyNames(env.accountIni, "Script");
  ASSERT_EQ(keys.size(), 33u);
  // Comparing by position and not just by presence makes the order of the keys part of the
  // contract; a new key has to be added to TradeScriptKeys at the place where it is written.
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], TradeScriptKeys()[i]) << i;
  EXPECT_EQ(plat::IniGetString(env.accountIni, "Script", "DealSound", ""), ".\\叮.wav");
  // What the login reads back is what was saved.
  const TradeSessionSettings back = LoadTradeSessionSettings(env.accountIni, dir / "none.ini", 1);
  EXPECT_EQ(back.TimeOutS, 9);
  EXPECT_EQ(back.StopTriggerMethodP, 1);
  EXPECT_FALSE(SaveTradeScriptSettings("", settings));
}

TEST_F(TradeOptions, OkLimitsNumbersAndClearedBoxesSaveZero) {
  auto dialog = Open(1);
  EXPECT_TRUE(dialog->XPCheckBox4->Checked());   // TimeOut 5
  // Clearing the box greys the edit but leaves its 5 standing. What is saved for TimeOut is then
  // 0, not the number still visible in the field.
  dialog->XPCheckBox4->SetChecked(false);
  EXPECT_EQ(dialog->XPEdit7->Text(), "5");
  EXPECT_FALSE(dialog->XPEdit7->Enabled());
  dialog->XPEdit12->SetText("9");    // stop-loss trigger count
  dialog->XPEdit4->SetText("0");     // take-profit trigger count
  dialog->XPCheckBox1->SetChecked(true);
  EXPECT_TRUE(dialog->XPEdit6->Enabled());
  dialog->XPEdit6->SetText("40000");
  dialog->XPCheckBox15->SetChecked(true);
  dialog->Accept();
  EXPECT_EQ(dialog->result(), plat::mrOk);

  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"TimeOut", "0"}, {"StopTrigger", "6"}, {"StopTriggerP", "1"}, {"PriceOffset", "32767"},
               {"FloatUI", "1"}, {"TimeOutS", "5"},    {"ManualOffset", "0"}};
  // Typed values are pulled into range on saving: 9 becomes 6, 0 becomes 1 and 40000 becomes
  // 32767. The "?" fallback keeps a key that was not written from passing as a value.
  for (const Case& c : cases) EXPECT_EQ(plat::IniGetString(env.accountIni, "Script", c.key, "?"), c.value) << c.key;
  EXPECT_EQ(settings.TimeOut, 0);
  EXPECT_EQ(settings.StopTrigger, 6);

  // Opened again: the time-out box is clear with a greyed 5.
  auto again = Open(1);
  EXPECT_FALSE(again->XPCheckBox4->Checked());
  EXPECT_EQ(again->XPEdit7->Text(), "5");
  EXPECT_FALSE(again->XPEdit7->Enabled());
  // The limited number is shown on reopening, not the 40000 that was typed, because the dialog
  // fills its fields from the updated settings.
  EXPECT_EQ(again->XPEdit6->Text(), "32767");
}

TEST_F(TradeOptions, CancelWritesNoScriptKeys) {
  auto dialog = Open(0);
  // The change stays in the control until it is accepted. Cancelling therefore leaves both the
  // file and the caller's settings untouched.
  dialog->XPCheckBox14->SetChecked(false);
  dialog->done(plat::mrCancel);
  EXPECT_TRUE(plat::IniKeyNames(env.accountIni, "Script").empty());
  EXPECT_EQ(settings.SimpleUI, 1);
}

TEST_F(TradeOptions, FloatingBoxShowsItsTwoOptionsAndPendingControlsNeedTheFirstKind) {
  auto dialog = Open(0);
  dialog->show();
  EXPECT_FALSE(dialog->XPCheckBox16->isVisible());
  dialog->XPCheckBox15->SetChecked(true);
  EXPECT_TRUE(dialog->XPCheckBox16->isVisible());
  EXPECT_TRUE(dialog->XPComboBoxAutopending->isVisible());

  env.tradeSystem = 2;
  // The settings are loaded again for system 2 so that Autopending1 holds 2. Accepting must write
  // that value back although its combo box is hidden; taking the selection of the hidden box
  // instead would lose it.
  settings = LoadTradeSessionSettings(env.accountIni, dir / "none.ini", 2);
  auto other = Open(0);
  other->show();
  EXPECT_FALSE(other->XPComboBoxAutopending->isVisible());
  EXPECT_FALSE(other->LabelAutopending->isVisible());
  other->Accept();
  EXPECT_EQ(plat::IniGetInt(env.accountIni, "Script", "Autopending1", -1), 2);
  EXPECT_EQ(plat::IniGetInt(env.accountIni, "Script", "Autopending3", -1), 0);
}

TEST_F(TradeOptions, DefaultVolumesWriteAtOnceAndResetSurvivesCancel) {
  auto dialog = Open(2);
  ASSERT_EQ(dialog->XPListBox1->Count(), 2);
  EXPECT_EQ(dialog->XPListBox1->Item(0), "  CF1601 : 1");
  dialog->XPListBox1->SetItemIndex(1);
  // Choosing the row loads its contract into the edit, and StoreEntry then writes to that
  // contract. The value 99999 is limited to 32767 and reaches the table and the file before the
  // dialog is accepted.
  dialog->RowChosen();
  dialog->XPEdit16->SetText("99999");
  dialog->StoreEntry();
  EXPECT_EQ(contracts[1].DefaultVolume, 32767);
  EXPECT_EQ(plat::IniGetInt(env.accountIni, "DefVol", "TA1601", 0), 32767);

  boxes.Answer(plat::IDYES);
  dialog->ResetAll();
  EXPECT_EQ(boxes.last().text, "将所有品种的默认手数恢复为 1，是否确认？  ");
  dialog->done(plat::mrCancel);
  // Cancel does not bring the old volumes back, because this tab has already written them. CF1601
  // also gets its key although it stood at 1 all along; the fallback of 0 proves that the key
  // exists.
  EXPECT_EQ(contracts[1].DefaultVolume, 1);
  EXPECT_EQ(plat::IniGetInt(env.accountIni, "DefVol", "TA1601", 0), 1);
  EXPECT_EQ(plat::IniGetInt(env.accountIni, "DefVol", "CF1601", 0), 1);
}

TEST_F(TradeOptions, ShortCutsRefuseEmptyTextsAndAddModifyDelete) {
  auto dialog = Open(3);
  // The short-cut is checked before the text it stands for, so with both fields empty the first
  // message appears, and once the short-cut is filled in, the second.
  dialog->StoreEntry();
  EXPECT_EQ(boxes.last().text, "请输入快捷键。  ");
  dialog->XPEdit17->SetText("cf");
  dialog->StoreEntry();
  EXPECT_EQ(boxes.last().text, "请输入被代表的字符串。  ");
  EXPECT_EQ(dialog->XPButton34->Caption(), "添加");
  dialog->XPEdit18->SetText("CF1601");
  dialog->StoreEntry();
  ASSERT_EQ(shortNames.GetCount(), 1);
  EXPECT_EQ(dialog->XPListBox1->Item(0), "cf = CF1601");
  EXPECT_EQ(dialog->XPEdit17->Text(), "");
  dialog->XPEdit17->SetText("CF");   // any case names the same entry
  EXPECT_EQ(dialog->XPButton34->Caption(), "修改");
  dialog->XPEdit18->SetText("CF1605");
  dialog->StoreEntry();
  ASSERT_EQ(shortNames.GetCount(), 1);
  // The entry keeps its first spelling "cf" and its place as sc1; only the text behind it changes.
  // Without the match that ignores case there would be two entries here.
  EXPECT_EQ(plat::IniGetString(env.accountIni, "ShortCut", "sc1", ""), "cf,CF1605");

  dialog->XPListBox1->SetItemIndex(0);
  boxes.Answer(plat::IDYES);
  dialog->DeleteShortcut();
  EXPECT_EQ(shortNames.GetCount(), 0);
  EXPECT_EQ(dialog->XPListBox1->Count(), 0);
  EXPECT_EQ(dialog->XPEdit17->Text(), "");
}

TEST_F(TradeOptions, AutomaticStopsNeedAStopLossForATrailingDistance) {
  auto dialog = Open(4);
  ASSERT_EQ(dialog->XPListBox2->Count(), 4);
  dialog->StoreAutoStop(true);
  EXPECT_EQ(boxes.last().text, "请先选择合约。  ");
  // Each contract has two rows, buy before sell, so two contracts give four rows and row 3 is the
  // sell side of the second one.
  dialog->XPListBox2->SetItemIndex(3);   // TA1601, sell
  dialog->AutoStopRowChosen();
  dialog->XPEdit20->SetText("0");
  dialog->XPEdit23->SetText("5");
  dialog->StoreAutoStop(true);
  EXPECT_EQ(boxes.last().text, "浮动止损必须与止损配合使用，请填写止损数值。  ");
  // The refusal comes before any writing: the key is still missing, so the fallback "none" is
  // returned.
  EXPECT_EQ(plat::IniGetString(env.accountIni, "AutoSellStop", "TA1601", "none"), "none");

  dialog->XPEdit20->SetText("10");
  dialog->XPEdit22->SetText("20");
  const std::size_t shown = boxes.count();
  dialog->Accept();   // 确定 on this tab stores the row silently
  EXPECT_EQ(boxes.count(), shown);
  // The three numbers are stored in the order stop-loss, XPEdit22, trailing distance. The 5 typed
  // before the refusal is still in its field and becomes valid now that the stop-loss is 10. The
  // buy side of the same contract stays at 0.
  EXPECT_EQ(plat::IniGetString(env.accountIni, "AutoSellStop", "TA1601", ""), "10,20,5");
  EXPECT_EQ(contracts[1].AutoSellStop1, 10u);
  EXPECT_EQ(contracts[1].AutoSellStop3, 5u);
  EXPECT_EQ(contracts[1].AutoBuyStop1, 0u);
}

// The two contract lists draw their rows themselves: light blue for a contract that differs from
// the defaults, white otherwise (short-cut rows always), the selection of a list without the
// focus in the face colour; the default volumes run in four columns, the stops in two.
TEST_F(TradeOptions, ContractListsMarkChangedRowsAndRunInColumns) {
  contracts[0].DefaultVolume = 3;
  contracts[1].AutoSellStop1 = 8;
  using testing::ListRowColour;
  const QRgb white = testing::PictureRgb(plat::RGB(255, 255, 255)), blue = testing::PictureRgb(plat::RGB(185, 218, 255));
  const struct {
    int tab;
    int count;
    int columns;
    std::vector<QRgb> rows;
  } cases[] = {
      {2, 2, 4, {blue, white}},                  // CF1601 takes 3 lots by default
      {3, 2, 4, {white, white}},                 // short-cuts are never marked
      {4, 4, 2, {white, white, white, blue}},    // TA1601 sells with a stop-loss
  };
  shortNames.Add(ShortContractName{"cf", "CF1601"});
  shortNames.Add(ShortContractName{"ta", "TA1601"});
  for (const auto& c : cases) {
    auto dialog = Open(c.tab);
    dialog->resize(560, 480);
    dialog->show();
    TXPListBox& list = c.tab == 4 ? *dialog->XPListBox2 : *dialog->XPListBox1;
    ASSERT_EQ(list.Count(), c.count) << c.tab;
    // Row rectangles are empty until the list has been laid out, so the messages are pumped until
    // the first row has a width. Measuring earlier would compare against nothing.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return list.ItemRect(0).right > 0; }, 10000)) << c.tab;
    const plat::RECT first = list.ItemRect(0);
    EXPECT_EQ(first.right - first.left, list.List()->viewport()->width() / c.columns) << c.tab;
    for (int row = 0; row < c.count; ++row) EXPECT_EQ(ListRowColour(list, row), c.rows[row]) << c.tab << " row " << row;
    // Selected while another control has the focus: the face colour, not the highlight.
    dialog->XPButton1->SetFocus();
    list.SetItemIndex(0);
    EXPECT_EQ(ListRowColour(list, 0), testing::PictureRgb(clBtnFace)) << c.tab;
  }
}

TEST_F(TradeOptions, RunsModallyOnTheTabItIsGiven) {
  int tab = -1;
  // The responder runs in place of the user, reads the tab and answers with cancel. It holds a
  // reference to the local tab, so the previous responder has to be put back before the test ends.
  const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    tab = static_cast<TOptionDlg&>(form).XPTabControl1->TabIndex();
    return plat::mrCancel;
  });
  EXPECT_EQ(RunTradeOptions(nullptr, settings, env, 1), plat::mrCancel);
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(tab, 1);
}

// The hidden transparency bar only tells the frame, which leaves the panel as it is.
TEST_F(TradeOptions, TransparencyBarPostsItsPositionToTheFrame) {
  struct Frame : plat::MessageWindow {
    plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
      // The message is noted and still passed on to the default handling, so the window behaves as
      // it would without the recording.
      if (msg == WM_TRADE_PANEL_ALPHA) seen.push_back({int(w), int(l)});
      return plat::DefWindowProc(h, msg, w, l);
    }
    std::vector<std::pair<int, int>> seen;
  } frame;
  ASSERT_TRUE(frame.Create());
  env.frame = frame.Handle();
  auto dialog = Open(0);
  dialog->TrackBar1Change(40);
  dialog->TrackBar1Change(120);
  // The positions are posted, not sent, so nothing is in the list until the messages are
  // processed. 40 goes through unchanged and 120 is limited to 90, which is also the value that
  // accepting stores.
  plat::ProcessMessages();
  EXPECT_EQ(frame.seen, (std::vector<std::pair<int, int>>{{1, 40}, {1, 90}}));
  dialog->Accept();
  EXPECT_EQ(settings.Alpha, 90);
}

}  // namespace
}  // namespace zenterm
