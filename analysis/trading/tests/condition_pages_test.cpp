/*
 * These tests work the condition order window as a user would: fill in the editor, press its
 * commands, and read back the list, the history and the event log. The pages share one set of
 * tables with the test, so an order placed in the editor can be checked in memory, in the list
 * rows and in the account's files. Dialogs do not wait for anyone: message boxes take the replies
 * queued in answers and are kept in boxes, while input forms and popup menus go to responders set
 * by the test. A reply must therefore be queued before the command that asks for it.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/tests/helpers/engines_fixture.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/testing/gui_support.h"
#include "platform/msgwindow.h"
#include "platform/winctl.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Plays both host roles in one object, handing itself out as the condition host. Its boxes go
// through the platform call so that they reach the fixture's recorder and take the queued answers.
class FakeEditorHost : public ConditionEditorHost, public ConditionOrderHost {
 public:
  FakeEditorHost(std::string dir, TradeLibrary& lib) : account(std::move(dir)), library(lib) {}
  TradeLibrary& Library() override { return library; }
  ConditionOrderHost& Conditions() override { return *this; }
  std::string ConditionAccountDir() const override { return account; }
  // A fixed trade date: orders valid for the day get it as their valid date, and the expected
  // values below rely on it.
  std::uint32_t ConditionTradeDate() const override { return 20261218; }
  void StartConditionScripts() override { ++scriptRuns; }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return plat::MessageBox(0, text, caption, flags);
  }
  // Automatic firing is off, so an order leaves the list only through a command of the test.
  bool AutoOrdersEnabled() const override { return false; }
  void LogConditionSettings() override {}
  void ConditionOrdersFired() override {}
  void ConditionInstrumentsChanged() override { ++renewals; }

  std::string account;
  int scriptRuns = 0;
  int renewals = 0;
  TradeLibrary& library;
};

// What a test types into the editor; null leaves the box as it is.
struct Entry {
  const char* contract = "CF1601";
  int direction = 0;   // 0 买入, 1 卖出
  int offset = 0;      // 0 开仓, 1 平仓, 2 平今
  int priceMode = 0;   // 0 opposite best price, 1 指定价
  const char* trigger = "3000";
  const char* specified = "";
  const char* stop = "";
  const char* trailing = "";
  const char* take = "";
  // Null here keeps the lots that the editor's reset put in. The other texts are always written,
  // so their empty defaults clear the box.
  const char* lots = nullptr;
};

class ConditionPagesTest : public testing::EnginesFixture {
 protected:
  void SetUp() override {
    EnginesFixture::SetUp();
    LoadContracts();
    // The host is built with an empty folder as a member, so the real one must be set before the
    // pages are made and can ask for it.
    host.account = account;
    pages = std::make_unique<TConditionPages>(nullptr, tables, host);
    pages->resize(640, 220);
    // Borrowed from the pages, which own the editor; it must not be used after they are reset.
    editor = pages->Panel18;
  }
  void TearDown() override {
    // The pages work on the tables and the host, so they go before the fixture takes its own state
    // down.
    pages.reset();
    // Responders outlive a test unless cleared, and the ones set here capture local variables that
    // are gone by now.
    plat::SetModalFormResponder(nullptr);
    plat::SetPopupMenuResponder(nullptr);
    EnginesFixture::TearDown();
  }
  // Enters a whole order from a clean editor. The change handlers are called by hand after each
  // selection, so that the boxes depending on side, offset and price choice are in their final
  // state before prices are typed.
  void Type(const Entry& e) {
    editor->ResetEditor();
    editor->XPComboBox6->SetText(e.contract);
    editor->XPComboBox3->SetItemIndex(e.direction);
    editor->SideChanged();
    editor->ComboBox3->SetItemIndex(e.offset);
    editor->OpenCloseChanged();
    editor->ComboBox6->SetItemIndex(e.priceMode);
    editor->PriceChoiceChanged();
    editor->XPPriceEdit1->SetText(e.trigger);
    editor->XPPriceEdit4->SetText(e.specified);
    editor->XPPriceEdit3->SetText(e.stop);
    editor->XPPriceEdit5->SetText(e.trailing);
    editor->XPPriceEdit6->SetText(e.take);
    if (e.lots) editor->Edit13->SetText(e.lots);
  }
  bool Shown(const std::string& text) const {
    return std::any_of(boxes.begin(), boxes.end(), [&](const testing::ShownBox& b) { return b.text == text; });
  }
  std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }
  // A condition order as the list holds it.
  void Add(const char* code, double trigger) {
    ConditionOrder o{};
    std::strncpy(o.ContractCode, code, 7);
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    o.TickCount = 1;
    o.PriceMode = 1;
    o.Volume = 1;
    o.TimeOut = -1;
    o.TriggerPrice = trigger;
    o.stock = Stock(code);
    ASSERT_GE(tables.conditionOrders.Add(o), 0);
  }
  // Returns triggers in stored order, oldest first. The list on screen runs the other way, with
  // row 0 the newest.
  std::vector<double> Triggers() const {
    std::vector<double> t;
    for (int i = 0; i < tables.conditionOrders.GetCount(); ++i) t.push_back(tables.conditionOrders.GetData()[i].TriggerPrice);
    return t;
  }
  std::string Decimals(double value) const {
    return TradeFormat("%.*f", InstrumentDecimals(tradeLibrary.Markets(), Stock("CF1601")), value);
  }

  FakeEditorHost host{"", tradeLibrary};
  std::unique_ptr<TConditionPages> pages;
  TConditionEditor* editor = nullptr;
};

// ---- The editor

// The direction, offset and hedge lists show every item in its colour, in the closed field and
// in the open list, where the chosen item takes the highlight colours.
TEST_F(ConditionPagesTest, DirectionOffsetAndHedgeItemsShowInTheirColours) {
  using plat::RGB;
  struct Case {
    TXPComboBox* box;
    std::vector<plat::COLORREF> colours;
  };
  pages->show();
  // The window has to be on screen before its pictures are taken; the wait ends after ten seconds
  // at the latest.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return pages->isVisible(); }, 10000));
  for (const Case& c : {Case{editor->XPComboBox3, {RGB(255, 0, 0), RGB(0, 128, 0)}},
                        Case{editor->ComboBox3, {RGB(0, 0, 0), RGB(210, 0, 210), RGB(0, 0, 255)}},
                        Case{editor->XPComboBox5, {RGB(0, 0, 0), RGB(0, 0, 255)}}}) {
    // Counts the pixels of exactly one colour. Smoothed text edges blend into other colours, so
    // the checks ask for more than zero and not for a certain number.
    auto inked = [](const QImage& img, QRect area, plat::COLORREF colour) {
      int n = 0;
      // Cuts the area to the picture, so that no pixel outside it is read.
      area &= img.rect();
      for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) n += plat::testing::PixelOf(img, x, y) == colour;
      return n;
    };
    for (int chosen = 0; chosen < int(c.colours.size()); ++chosen) {
      const std::string what = c.box->Items()[std::size_t(chosen)];
      c.box->SetItemIndex(chosen);
      const plat::RECT field = c.box->ItemRect();
      EXPECT_GT(inked(testing::Picture(*c.box), QRect(field.left, field.top, field.right - field.left, field.bottom - field.top),
                      c.colours[std::size_t(chosen)]), 0)
          << what;
      c.box->SetDroppedDown(true);
      plat::COMBOBOXINFO info;
      // The drop-down is a window of its own, so its handle is asked from the combo box and then
      // turned back into the list widget.
      c.box->Perform(plat::CB_GETCOMBOBOXINFO, 0, reinterpret_cast<plat::LPARAM>(&info));
      auto* list = qobject_cast<QListWidget*>(plat::WidgetOf(info.hwndList));
      ASSERT_NE(list, nullptr);
      const QImage open = list->grab().toImage();
      for (int i = 0; i < list->count(); ++i) {
        // Item rectangles are relative to the viewport, but the picture covers the whole list with
        // its frame, so they are shifted by the viewport's position.
        const QRect row = list->visualItemRect(list->item(i)).translated(list->viewport()->pos());
        if (i == chosen) {
          EXPECT_GT(inked(open, row, plat::GetSysColor(plat::COLOR_HIGHLIGHT)), 0) << what;
          EXPECT_GT(inked(open, row, plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT)), 0) << what;
        } else {
          EXPECT_GT(inked(open, row, c.colours[std::size_t(i)]), 0) << what << " shows item " << i;
        }
      }
      c.box->SetDroppedDown(false);
    }
  }
}

// Each entry breaks one rule, and the message shows which check stopped it. Prices must differ
// strictly: a buy stop equal to the trigger of 3000 is refused. A stop of 2995 passes against that
// trigger but fails against the specified price of 2990, so both are tested.
TEST_F(ConditionPagesTest, PlacementIsRefusedWithTheFirstFaultsMessage) {
  struct Case {
    const char* what;
    Entry entry;
    std::string message;
  };
  // CF1601 moves in steps of 1, so the 3000.5 used below is off its grid. The tick is printed with
  // the contract's own number of decimals.
  const std::string tickText = "下单价格应为 " + TradeFormat("%.*f", InstrumentDecimals(tradeLibrary.Markets(), Stock("CF1601")), 1.0) + " 的倍数。  ";
  const Case cases[] = {
      {"no contract", {.contract = ""}, "请选择合约。  "},
      {"unknown contract", {.contract = "XX1601"}, "请选择合约。  "},
      {"no trigger", {.trigger = ""}, "请指定条件价格。  "},
      {"no specified price", {.priceMode = 1}, "请指定下单价格。  "},
      {"specified price off the grid", {.priceMode = 1, .specified = "3000.5"}, tickText},
      {"buy stop at the trigger", {.stop = "3000"}, "止损价应小于触发价格。  "},
      {"buy take below the trigger", {.stop = "2990", .take = "2980"}, "止盈价应大于触发价格。  "},
      {"sell stop below the trigger", {.direction = 1, .stop = "2990"}, "止损价应大于触发价格。  "},
      {"sell take above the trigger", {.direction = 1, .take = "3010"}, "止盈价应小于触发价格。  "},
      {"buy stop at the specified price", {.priceMode = 1, .specified = "2990", .stop = "2995"}, "止损价应小于下单价格。  "},
      {"trailing without a stop", {.trailing = "5"}, "浮动止损必须与止损同时指定，单独使用时浮动止损无效。  "},
      {"emptied lots box", {.lots = ""}, "下单数量应为 1 到 32767 手。  "},
      {"lots box of blanks", {.lots = "  "}, "下单数量应为 1 到 32767 手。  "},
  };
  for (const Case& c : cases) {
    // Cleared on each pass so that LastBox cannot return the message of the case before.
    boxes.clear();
    Type(c.entry);
    editor->PlaceOrder();
    EXPECT_EQ(LastBox(), c.message) << c.what;
    EXPECT_EQ(tables.conditionOrders.GetCount(), 0) << c.what;
  }
  // A refusal keeps what was typed, clamped to the steppers' ranges.
  Type({.trigger = ""});
  // Numbers outside the range are pulled to its nearest end, 0 lots to 1 and 9 ticks to 6. An
  // empty or blank lots box is refused instead, as the cases above show.
  editor->Edit13->SetText("0");
  editor->XPEdit15->SetText("9");
  editor->PlaceOrder();
  EXPECT_EQ(editor->Edit13->Text(), "1");
  EXPECT_EQ(editor->XPEdit15->Text(), "6");
  EXPECT_EQ(editor->XPComboBox6->Text(), "CF1601");
}

TEST_F(ConditionPagesTest, PlacedOrderIsSavedListedFirstAndTheEditorStartsAgain) {
  Type({.contract = "cf1601", .stop = "2990", .take = "3010"});
  // The same clamping applies to an accepted order, so it is stored with 1 lot and 6 ticks.
  editor->Edit13->SetText("0");
  editor->XPEdit15->SetText("9");
  // Entry 1 is validity for the day. It gives the order the host's trade date and is remembered in
  // Consign.ini, which is why it also survives the editor's reset.
  editor->XPComboBox7->SetItemIndex(1);
  editor->PlaceOrder();
  ASSERT_EQ(tables.conditionOrders.GetCount(), 1) << LastBox();
  const ConditionOrder& o = tables.conditionOrders.GetData()[0];
  // The contract was typed in small letters and is stored as the contract table spells it.
  EXPECT_STREQ(o.ContractCode, "CF1601");
  EXPECT_EQ(o.Volume, 1u);
  EXPECT_EQ(o.TickCount, 6);
  EXPECT_EQ(o.PriceMode, 1);
  EXPECT_EQ(o.TimeOut, 5);
  EXPECT_EQ(o.Reorder, 1);
  EXPECT_EQ(o.StopLossPrice, 2990);
  EXPECT_EQ(o.TakeProfitPrice, 3010);
  EXPECT_EQ(o.ValidDate, 20261218u);
  EXPECT_EQ(plat::ReadFileBytes(account + "DEALLIST.SET")->size(), 6u + 104u);
  EXPECT_TRUE(Logged("添加条件单。", 's'));
  EXPECT_EQ(plat::IniGetInt(account + "Consign.ini", "Script", "COExpiredDefault", -1), 1);
  EXPECT_GT(host.renewals, 0);
  // The list tab shows it; the editor is back to its first state, the validity kept.
  EXPECT_EQ(pages->Tab(), 1);
  const auto rows = pages->ListRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], "CF1601(最新价) >= " + Decimals(3000));
  // Price mode 1 is shown by the side it takes: a buy goes to the best ask.
  EXPECT_EQ(rows[0][3], "卖一价");
  EXPECT_EQ(rows[0][4], "买开仓 1 (投机)");
  EXPECT_EQ(rows[0][6], "当日");
  EXPECT_EQ(editor->XPComboBox6->Text(), "");
  EXPECT_EQ(editor->XPPriceEdit1->Text(), "");
  EXPECT_EQ(editor->XPComboBox7->ItemIndex(), 1);
}

TEST_F(ConditionPagesTest, ClosingOrdersIgnoreTheProtectionBoxesAndOffGridValuesAsk) {
  // Close today: the stop boxes are hidden and not read, so a stop above a buy's trigger passes.
  Type({.offset = 2, .stop = "3005"});
  EXPECT_TRUE(editor->XPPriceEdit3->isHidden());
  editor->PlaceOrder();
  ASSERT_EQ(tables.conditionOrders.GetCount(), 1) << LastBox();
  // The third offset choice, close today, is stored as the character 3, not as its list index.
  EXPECT_EQ(tables.conditionOrders.GetData()[0].OffsetFlag, '3');
  EXPECT_EQ(tables.conditionOrders.GetData()[0].StopLossPrice, 0);

  // A stop-loss off the tick grid asks; Cancel adds nothing, OK places it.
  Type({.contract = "SR1601", .stop = "2990.2"});
  // Queued ahead of the command, since the box takes its answer while PlaceOrder is still running.
  // SR1601's tick is 0.5, so 2990.2 is off the grid and only needs a confirmation, unlike an
  // off-grid order price, which is refused.
  answers.push_back(plat::IDCANCEL);
  editor->PlaceOrder();
  EXPECT_EQ(tables.conditionOrders.GetCount(), 1);
  EXPECT_NE(LastBox().find("止损价不是 "), std::string::npos) << LastBox();
  EXPECT_TRUE(boxes.back().flags & plat::MB_OKCANCEL);
  Type({.contract = "SR1601", .stop = "2990.2"});
  answers.push_back(plat::IDOK);
  editor->PlaceOrder();
  EXPECT_EQ(tables.conditionOrders.GetCount(), 2);
}

TEST_F(ConditionPagesTest, ShortCutCodeBecomesTheContractAndPriceStepsFollowTheTick) {
  ShortContractName name{};
  std::strcpy(name.ShortCode, "sr");
  std::strcpy(name.ContractCode, "SR1601");
  tables.shortNames.Add(name);
  // The short code was stored in small letters, so finding it by SR shows that case does not
  // matter.
  editor->XPComboBox6->SetText("SR");
  editor->ContractChanged();
  EXPECT_EQ(editor->XPComboBox6->Text(), "SR1601");

  const int decimals = InstrumentDecimals(tradeLibrary.Markets(), Stock("SR1601"));
  // Stepping up from a price between two ticks goes to the next grid value, 3000.5, and does not
  // add a full tick to reach 3000.7.
  editor->XPPriceEdit1->SetText("3000.2");
  editor->StepPrice(editor->XPPriceEdit1, true);
  // The tiny addend keeps a binary fraction from being printed one digit too low; at two decimals
  // 3000.50001 still reads 3000.50.
  EXPECT_EQ(editor->XPPriceEdit1->Text(), TradeFormat("%.*f", decimals, 3000.5 + 0.00001));
  // The first step down reaches 0 and the second stays there, so a distance cannot become
  // negative.
  editor->XPPriceEdit5->SetText("0.5");
  editor->StepPrice(editor->XPPriceEdit5, false);
  editor->StepPrice(editor->XPPriceEdit5, false);
  EXPECT_EQ(editor->XPPriceEdit5->Text(), TradeFormat("%.*f", decimals, 0.0));
}

// ---- Presets

TEST_F(ConditionPagesTest, PresetsAreNamedKeptInTheFileOverwrittenAndDeleted) {
  const std::string name(31, 'p');
  int prompts = 0;
  // Answers the name dialog with an empty text the first time and the long name after that. The
  // cast requires that no other form opens while this responder is set.
  plat::SetModalFormResponder([&](QDialog& form) {
    auto& dialog = static_cast<TInputTextDlg&>(form);
    dialog.Edit->SetText(++prompts == 1 ? "" : name);
    return int(plat::mrOk);
  });
  Type({.stop = "2990"});
  // Command numbers carry both the action and the preset: 1999 makes a new one, 1 loads the first,
  // 1001 overwrites it and 2001 deletes it.
  editor->RunPresetCommand(1999);
  EXPECT_EQ(prompts, 2);
  EXPECT_TRUE(Shown("预设条件单的名称不能为空。  "));
  ASSERT_EQ(tables.presets.GetCount(), 1);
  EXPECT_EQ(plat::ReadFileBytes(account + "pcorder.dat")->size(), 6u + 120u);

  // The file gives the same name back; overwriting keeps it.
  TradingTables reread;
  // Reading into separate tables proves what is in the file, not what the editor still holds in
  // memory.
  LoadConditionPresets(reread, account, host);
  ASSERT_EQ(reread.presets.GetCount(), 1);
  EXPECT_EQ(std::string(reread.presets.GetData()[0].Name), name);
  Type({.trigger = "3100"});
  editor->RunPresetCommand(1001);
  LoadConditionPresets(reread, account, host);
  EXPECT_EQ(std::string(reread.presets.GetData()[0].Name), name);
  EXPECT_EQ(reread.presets.GetData()[0].TriggerPrice, 3100);

  // The menu lists it in all three places.
  std::vector<std::string> texts;
  // Collects the menu texts and returns 0, which stands for closing the menu without a choice.
  plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) {
    for (const auto& item : r.items) texts.push_back(item.text);
    return plat::UINT(0);
  });
  editor->ShowPresets();
  for (const std::string& t : {name, "覆盖“" + name + "”", std::string("新建(&N)"), "删除“" + name + "”"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

  // Empties the boxes first, so the values that follow can only come from the preset.
  editor->ResetEditor();
  editor->RunPresetCommand(1);
  EXPECT_EQ(editor->XPComboBox6->Text(), "CF1601");
  EXPECT_EQ(editor->XPPriceEdit1->Text(), "3100.00");

  answers.push_back(plat::IDYES);
  editor->RunPresetCommand(2001);
  EXPECT_TRUE(Shown("删除“" + name + "”？  "));
  EXPECT_EQ(tables.presets.GetCount(), 0);
  // Deleting the last preset leaves a file with just its six byte mark.
  EXPECT_EQ(plat::ReadFileBytes(account + "pcorder.dat")->size(), 6u);
}

// ---- The list

TEST_F(ConditionPagesTest, ModifyKeepsTheOrderUntilItsEditedFormIsPlaced) {
  Add("CF1601", 3000);
  Add("CF1601", 3200);
  pages->ShowTab(1);
  pages->SelectRows({0});   // the newest, 3200
  pages->EditSelected();
  EXPECT_EQ(pages->Tab(), 0);
  EXPECT_EQ(editor->XPPriceEdit1->Text(), Decimals(3200));
  // Leaving the editor keeps it.
  pages->ShowTab(1);
  // Opening an order for editing does not take it out of the list, so leaving the editor loses
  // nothing.
  EXPECT_EQ(Triggers(), (std::vector<double>{3000, 3200}));

  pages->SelectRows({0});
  pages->EditSelected();
  editor->XPPriceEdit1->SetText("3250");
  editor->PlaceOrder();
  // Placing replaces the 3200 order, so there are still two and not three.
  EXPECT_EQ(Triggers(), (std::vector<double>{3000, 3250}));
  EXPECT_TRUE(Logged("修改条件单。", 's'));
}

TEST_F(ConditionPagesTest, DeleteRemovesExactlyTheSelectedRows) {
  // Five distinct triggers make each element recognisable. Row r shows element 4 - r, so removing
  // rows 0, 2 and 4 takes 5, 3 and 1 and leaves 2 and 4. The gaps matter: each removal shifts the
  // elements behind it, and a wrong order of removal would hit a neighbour.
  for (double t : {1, 2, 3, 4, 5}) Add("CF1601", t);
  pages->ShowTab(1);
  pages->SelectRows({0, 2, 4});   // elements 4, 2 and 0
  answers.push_back(plat::IDYES);
  pages->DeleteOrders();
  EXPECT_TRUE(Shown("删除选中的条件单？  "));
  EXPECT_EQ(Triggers(), (std::vector<double>{2, 4}));
  EXPECT_EQ(pages->ListRows().size(), 2u);
  EXPECT_TRUE(Logged("删除条件单。", 's'));
  EXPECT_EQ(plat::ReadFileBytes(account + "DEALLIST.SET")->size(), 6u + 2 * 104u);

  // Without a selection the commands only point the user at the list.
  pages->SelectRows({});
  boxes.clear();
  pages->DeleteOrders();
  pages->SendSelectedNow();
  pages->EditSelected();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "请先选中要删除的条件单。按住 Ctrl 键可进行多选。  ");
  EXPECT_EQ(boxes[1].text, "请先选中要立即发出的条件单。按住 Ctrl 键可进行多选。  ");
  EXPECT_EQ(boxes[2].text, "请先选中要修改的条件单。  ");
}

TEST_F(ConditionPagesTest, PlaceNowFiresTradableOrdersAndDropsTheOthers) {
  Add("XX1601", 3000);
  Add("CF1601", 3100);
  pages->ShowTab(1);
  // Row 0 is CF1601, the newest, and row 1 the unknown XX1601. One confirmation covers both.
  pages->SelectRows({0, 1});
  answers.push_back(plat::IDYES);
  pages->SendSelectedNow();
  EXPECT_TRUE(Shown("合约 XX1601 不可交易。  "));
  // Both orders leave the list, but only CF1601 becomes a script and a history record. The scripts
  // are started once for the whole command.
  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  EXPECT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_EQ(host.scriptRuns, 1);
  EXPECT_TRUE(Logged("用户点击“立即下单”，手工触发条件单。", '2'));
  EXPECT_TRUE(pages->ListRows().empty());
  EXPECT_EQ(plat::ReadFileBytes(account + "Dealed.dat")->size(), 6u + 88u);
}

TEST_F(ConditionPagesTest, HistoryShowsTheNewestHundredAndCutsTheFileFrom151) {
  struct Case {
    int records;
    std::size_t keptRecords;
  };
  // The list shows 100 rows at most, while the file is cut only when it holds more than 150
  // records. So 150 records stay as they are, 151 shrink to the newest 100, and 3 are left alone.
  for (const Case c : {Case{150, 150}, Case{151, 100}, Case{3, 3}}) {
    std::string bytes = "ZKDD11";
    for (int i = 0; i < c.records; ++i) {
      // The bytes are laid out by hand: the code at 0, three flag characters from 8, the trigger
      // at 32 and the set time at 72, 88 bytes in all. The zeroes in between make the row read as
      // last price and at or above.
      char record[88] = {};
      std::strcpy(record, "CF1601");
      record[8] = '0';
      record[9] = '0';
      record[10] = '1';
      // A trigger of 1000 plus the index marks each record, so the first row shows whether the
      // newest came out on top. With 151 records that is 1150, set at second 150 % 60 = 30.
      const double trigger = 1000 + i;
      std::memcpy(record + 32, &trigger, 8);
      const StoredTime at{2026, 12, 5, 18, 9, 30, std::uint16_t(i % 60), 0};
      std::memcpy(record + 72, &at, sizeof at);
      bytes.append(record, sizeof record);
    }
    ASSERT_TRUE(plat::WriteFileAtomic(account + "Dealed.dat", bytes));
    // From the second pass on this tab is already open, so showing it again has to read the file
    // anew.
    pages->ShowTab(2);
    const auto rows = pages->ListRows();
    ASSERT_EQ(rows.size(), std::min<std::size_t>(std::size_t(c.records), 100)) << c.records;
    EXPECT_EQ(rows[0][0], TradeFormat("2026-12-18 09:30:%02d", (c.records - 1) % 60)) << c.records;
    EXPECT_EQ(rows[0][2], TradeFormat("CF1601(最新价) >= %.2f", 1000.0 + c.records - 1));
    EXPECT_EQ(plat::ReadFileBytes(account + "Dealed.dat")->size(), 6 + c.keptRecords * 88) << c.records;
  }
  // 全部删除 of the history removes the file without asking.
  boxes.clear();
  pages->DeleteOrders();
  EXPECT_FALSE(plat::FileExists(account + "Dealed.dat"));
  EXPECT_TRUE(pages->ListRows().empty());
  EXPECT_TRUE(boxes.empty());
  // A foreign file shows nothing and stays.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "Dealed.dat", "ZKDD10" + std::string(88, 'x')));
  pages->ShowTab(2);
  EXPECT_TRUE(pages->ListRows().empty());
  // The size is right for one record, 6 + 88 = 94, so only the version mark tells the file apart,
  // and showing it must not change it.
  EXPECT_EQ(plat::ReadFileBytes(account + "Dealed.dat")->size(), 94u);
}

// ---- The event-log page

TEST_F(ConditionPagesTest, EventLogShowsTheChosenDaysFile) {
  // The tab number picks the file name: tab 0 has the general name and tab 3 ends in 2. Without an
  // account folder there is no path at all.
  EXPECT_EQ(EventLogFile("/a/", "20261218", 0), "/a/tradelog/20261218traderec.txt");
  EXPECT_EQ(EventLogFile("/a/", "20261218", 3), "/a/tradelog/20261218tradere2.txt");
  EXPECT_EQ(EventLogFile("", "20261218", 0), "");
  TEventLogPage page(nullptr);
  page.SetTab(3);
  page.LoadLog(account, "20261218");
  EXPECT_EQ(page.Text(), "");   // nothing logged yet that day
  // Kind 2 is written to the file that tab 3 reads, so the page finds the line once it loads
  // again.
  TradeLogWrite(tradeLibrary, '2', "条件单日志", false);
  page.LoadLog(account, "20261218");
  // Five Chinese characters take three bytes each in UTF-8, hence 15; what follows the message is
  // not compared.
  EXPECT_EQ(page.Text().substr(0, 15), "条件单日志");
}

}  // namespace
}  // namespace zenterm
