/*
 * Exercises a live TReport list inside a real page: block tabs, row selection, sorting, block
 * edits, drag and drop, quote highlights, printing and saved pane records. The fixture builds
 * markets, two user blocks and one pane, and the tests then drive the list through ViewCommand,
 * window messages or its command objects. Much of that work is posted, so testing::Drain has to
 * run before results are read. Effects outside the list are read from testing::Calls or the
 * messages the frame saw. Rows come in two counts: grid rows start at 1 below the header, list
 * rows at 0.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/report_drop.h"
#include "analysis/quotes/report_register.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/block_steps.h"
#include <QGroupBox>

#include "analysis/controls/xp_combo.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/tests/alarm_fixture.h"
#include "analysis/shell/tests/shell_fixture.h"
#include "platform/modal_form.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/profile.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// SHFE is market 1 (cu0601, al0601, ru0601), CZCE market 3; the user has two blocks, one
// holding cu0601 twice and one empty.
class ReportViewTest : public testing::PageFixture {
 protected:
  // The order matters: markets and blocks must exist before the page is made, because opening the
  // page creates the list that reads them. The drain lets the list finish its posted start-up,
  // which the initialised check then confirms. The two blocks are looked up by name because their
  // ids are given out at load time.
  void SetUp() override {
    PageFixture::SetUp();
    StartWithMarkets();
    blocks = std::make_unique<testing::ShellBlocks>(
        shell.Get(), "[自选一]\r\nI1=SHFE cu0601\r\nI2=SHFE al0601\r\nI3=SHFE cu0601\r\n[空块]\r\nI1=\r\n");
    RegisterReportView(shell.Get(), tables);
    testing::RegisterFakeViews(shell.Get(), {kViewTrend, kViewKLine});
    RegisterReportView(shell.Get(), tables);
    NewPage(600, 400, kPageDefault);
    testing::Drain();
    list = dynamic_cast<TReport*>(Pane(0));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->initialised);
    user = blocks->table->FindGroupByName("自选一");
    empty = blocks->table->FindGroupByName("空块");
    ASSERT_TRUE(user && empty);
  }
  // The responder goes first, since a test's lambda captures locals that are already gone. The
  // page is torn down before the blocks are released, as the list holds pointers into them, such
  // as currentBlock.
  void TearDown() override {
    plat::SetMessageBoxResponder(nullptr);
    list = nullptr;
    PageFixture::TearDown();
    blocks.reset();
  }
  // Opens a block's tab by id, with an unset instrument so that no particular row is asked for.
  // The ids used here are 0, 1 and 3 for market blocks, and user->id or empty->id for the user's
  // own.
  void Show(int block) {
    list->ViewCommand(kCmdShowStock, STKPTR(), block, 0);
    testing::Drain();
  }
  // Sends the key straight to the grid window, so it needs no keyboard focus, then drains what the
  // handler posted.
  void Key(plat::WORD key) {
    plat::SendMessage(list->GridWindow(), plat::WM_KEYDOWN, key, 0);
    testing::Drain();
  }
  // Takes a list row, so the selected one is Code(GridRow() - 1). The name entry is used without a
  // check: the row must hold a member, which rules out the blank row of an empty block.
  std::string Code(int row) const { return list->Shell().App().Markets().GetNameEntry(list->RowStock(row).Packed())->code; }
  // Gives the centre of a cell in screen coordinates, the form drops arrive in. The row is a grid
  // row here, with 0 being the header.
  plat::POINT ScreenOf(int col, int row) const {
    const plat::RECT r = list->Grid->CellRect(col, row);
    const QPoint p = list->Grid->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return {p.x(), p.y()};
  }
  // Reads the block itself and not the list, keeping order and repeats, so a test sees what was
  // stored whatever the grid shows.
  std::vector<std::string> Members(const BlockGroupEntry* b) const {
    std::vector<std::string> out;
    for (int i = 0; i < b->itemCount; ++i) out.push_back(list->Shell().App().Markets().GetNameEntry(STKPTR(b->items[i].market, 0, b->items[i].index).Packed())->code);
    return out;
  }

  // Constructed before SetUp runs, and handed to the view's registration by reference. Tests
  // change a table's ids here before calling Show, and the list then opens with those columns.
  ColumnTableSet tables{Context().Settings()};
  std::unique_ptr<testing::ShellBlocks> blocks;
  // Not owned: the pane's current list. A test that rebuilds or splits the pane has to fetch it
  // again, or this points at a list that is gone.
  TReport* list = nullptr;
  BlockGroupEntry* user = nullptr;
  BlockGroupEntry* empty = nullptr;
};

// The grid counts its header, so three members give four rows. An empty block still gives two, the
// header and a blank row, and painting that blank row must not look up an instrument.
TEST_F(ReportViewTest, ABlockShowsItsMembersAndAnEmptyOneASingleBlankRow) {
  Show(1);
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->Grid->RowCount(), 4);
  EXPECT_EQ(Code(0), "cu0601");
  Show(empty->id);
  EXPECT_EQ(list->RowCount(), 0);
  EXPECT_EQ(list->Grid->RowCount(), 2) << "the grid never has fewer than 2 rows";
  list->Grid->Repaint();   // paints the blank row without a member
}

// With three members the data rows are 1 to 3, so Down on 3 gives 1 and Up on 1 gives 3. The
// instrument in the attributes has to move along with the row, since other commands read it from
// there.
TEST_F(ReportViewTest, DownAndUpWrapAroundTheRows) {
  Show(1);
  list->Grid->SetRow(3);
  Key(plat::VK_DOWN);
  EXPECT_EQ(list->GridRow(), 1) << "Down on the last row selects the first data row";
  EXPECT_EQ(list->attributes.stock.index, list->RowStock(0).index);
  Key(plat::VK_UP);
  EXPECT_EQ(list->GridRow(), 3);
}

TEST_F(ReportViewTest, LeftTwiceThenEscReturnsToTheLoadedTab) {
  Show(0);
  Show(1);
  Show(3);
  const int loaded = list->loadedTab;
  // Two steps to the left need two tabs before the loaded one; with fewer, loaded - 2 would be no
  // valid index.
  ASSERT_GE(loaded, 2);
  Key(plat::VK_LEFT);
  Key(plat::VK_LEFT);
  // Browsing moves the tab control's index and leaves loadedTab alone. The two differ until Enter
  // loads the browsed tab or Esc puts the index back, and the teal tab colour marks that state.
  EXPECT_EQ(list->Tabs->TabIndex(), loaded - 2);
  EXPECT_EQ(list->loadedTab, loaded) << "browsing loads nothing";
  EXPECT_EQ(list->Tabs->SelectedColor(), clTeal);
  Key(plat::VK_ESCAPE);
  EXPECT_EQ(list->Tabs->TabIndex(), loaded);
  EXPECT_EQ(list->Tabs->SelectedColor(), clBtnFace);
  Key(plat::VK_LEFT);
  Key(plat::VK_RETURN);
  EXPECT_EQ(list->loadedTab, loaded - 1) << "Enter loads the browsed tab";
}

TEST_F(ReportViewTest, EnterOpensAChartWithEveryRowToBrowse) {
  Show(empty->id);
  Key(plat::VK_RETURN);
  EXPECT_EQ(Pane(0), list) << "an empty list opens nothing";
  Show(1);
  list->Grid->SetRow(2);
  Key(plat::VK_RETURN);
  testing::Drain();
  testing::FakeView* chart = View(0);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->ViewKind(), kViewTrend);
  ASSERT_TRUE(chart->held);
  // The chart receives the whole list and not just the chosen instrument. Grid row 2 becomes
  // position 1, because the held list counts from 0 and has no header.
  EXPECT_EQ(chart->held->count, 3u);
  EXPECT_EQ(chart->heldPos, 1);
  EXPECT_EQ(chart->attributes.stock.index, 1);
}

TEST_F(ReportViewTest, HeaderDoubleClicksSortBelowColumnThirtyOnly) {
  ColumnTable& table = tables.Table(ChooseColumnTable(Markets(), blocks->table->FindGroup(1)));
  // Puts a column with id 30 into the table before Show, so the list is certain to have one on the
  // far side of the limit.
  table.ids[table.count - 1] = 30;   // 仓差
  Show(1);
  const int count = static_cast<int>(list->attributes.columnCount);
  int high = -1, code = -1;
  for (int c = 0; c < count; ++c) {
    if (list->attributes.columns[c] >= 30 && high < 0) high = c;
    if (list->attributes.columns[c] == kColCode) code = c;
  }
  ASSERT_GE(high, 0);
  ASSERT_GE(code, 0);
  // Column 30 and up must leave the sort column at 0, while the code column, whose id is below 30,
  // starts a descending sort.
  list->Input().HeaderDblClick(high);
  EXPECT_EQ(list->SortColumn(), 0);
  list->Input().HeaderDblClick(code);
  EXPECT_EQ(list->SortColumn(), kColCode);
  EXPECT_TRUE(list->Model().descending);
  const plat::RECT title = list->Grid->CellRect(code, 0);
  const plat::LPARAM at = plat::MAKELPARAM((title.left + title.right) / 2, (title.top + title.bottom) / 2);
  // A real double click arrives as down, up, double click, up. If both the press and the double
  // click turned the direction, the two turns would cancel out and the list would still be
  // descending.
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0, at);
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, at);
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(list->Model().descending) << "the same column again turns the direction, once";
}

TEST_F(ReportViewTest, PopupCommandsEditTheUsersBlocks) {
  Show(1);
  list->Grid->SetRow(3);   // ru0601
  testing::Calls().clear();
  list->AddCurrentToBlock(user->id);
  EXPECT_EQ(Members(user), (std::vector<std::string>{"cu0601", "al0601", "cu0601", "ru0601"}));
  // The log was cleared just before the add, so exactly one broadcast naming the changed block may
  // be in it. More than one would make other views reload repeatedly for a single edit.
  EXPECT_EQ(testing::CountCalls("broadcast 10 0:65535 " + std::to_string(user->id) + " 0"), 1);
  list->AddCurrentToBlock(user->id);
  EXPECT_EQ(user->itemCount, 4) << "a member already held is not added again";

  Show(user->id);
  // Grid row 2 is al0601. Removing it shifts the later members down, and their stored positions
  // must follow: ru0601 goes from index 3 to index 2, and its position becomes 2.
  list->Grid->SetRow(2);
  list->Commands().RemoveFromBlock();
  EXPECT_EQ(Members(user), (std::vector<std::string>{"cu0601", "cu0601", "ru0601"}));
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_EQ(user->items[2].position, 2);
}

TEST_F(ReportViewTest, AltZAddsTheSelectedRowToTheChosenBlockOnce) {
  int asked = 0;
  // Stands in for the block dialog and picks the user's block each time. Being asked twice while
  // the block grows by one shows that the duplicate is turned away after the choice, not before
  // it.
  SetBlockChooser(list->Shell(), [&](plat::HWND) {
    ++asked;
    return std::optional<int>(user->id);
  });
  // Alt+Z arrives as a system key, and the override reports Alt as held while it is handled. Both
  // hooks outlive the test body unless cleared, and the chooser captures locals by reference.
  plat::SetKeyStateOverride([](int vk) { return vk == plat::VK_MENU; });
  Show(1);
  list->Grid->SetRow(3);   // ru0601
  for (int i = 0; i < 2; ++i) {
    plat::SendMessage(list->GridWindow(), plat::WM_SYSKEYDOWN, 'Z', 0);
    testing::Drain();
  }
  plat::SetKeyStateOverride(nullptr);
  SetBlockChooser(list->Shell(), nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Members(user), (std::vector<std::string>{"cu0601", "al0601", "cu0601", "ru0601"}));
}

// A popup item by its caption.
QAction* MenuItem(QMenu* menu, const char* caption) {
  // Compares the full caption, including the accelerator mark, so "删除(&D)" matches and "删除" does
  // not. Without a match the result is null, which callers must check before using it.
  for (QAction* a : menu->actions()) {
    if (a->text() == QString::fromUtf8(caption)) return a;
  }
  return nullptr;
}

TEST_F(ReportViewTest, PopupMenuOffersTheBlocksOwnEditsAndRunsThem) {
  QMenu* menu = list->PopupMenu().Menu();
  Show(1);
  // The menu sets its items' visibility when it is about to show. Emitting the signal does that
  // without opening a popup, which would block the test.
  emit menu->aboutToShow();
  ASSERT_TRUE(MenuItem(menu, "删除(&D)") && MenuItem(menu, "隐藏(&H)"));
  EXPECT_FALSE(MenuItem(menu, "删除(&D)")->isVisible()) << "a system block's members are not deleted";
  EXPECT_TRUE(MenuItem(menu, "隐藏(&H)")->isVisible());
  Show(user->id);
  emit menu->aboutToShow();
  EXPECT_FALSE(MenuItem(menu, "隐藏(&H)")->isVisible());
  QAction* remove = MenuItem(menu, "删除(&D)");
  ASSERT_TRUE(remove->isVisible());
  // The row is the first of two cu0601 entries. Deleting must go by row and not by code, so the
  // later cu0601 stays in the block.
  list->Grid->SetRow(1);
  remove->trigger();
  EXPECT_EQ(Members(user), (std::vector<std::string>{"al0601", "cu0601"}));
}

TEST_F(ReportViewTest, HiddenCodesLeaveASystemBlockUntilTheyAreCleared) {
  Show(1);
  list->Grid->SetRow(1);
  list->Commands().HideRow();
  EXPECT_EQ(list->RowCount(), 2);
  const BlockGroupEntry* shfe = blocks->table->FindGroup(1);
  // Hidden codes are kept per block, under the block's UTF-8 name in the user's HideCode.ini, so
  // they last beyond the open tab. Switching to block 0 and back reads them again.
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "HideCode.ini"), "Hide", shfe->NameUtf8(), ""), "cu0601");
  Show(0);
  Show(1);
  EXPECT_EQ(list->RowCount(), 2) << "the hidden code stays out after a reload";
  list->Commands().UnhideRows();
  EXPECT_EQ(list->RowCount(), 3);
}

TEST_F(ReportViewTest, DropsOnSystemAndUserBlocks) {
  std::vector<std::string> boxes;
  // Collects the text of each message box and answers OK. The final count of one shows that just
  // the foreign instrument dropped on a system block brought up a box; the other refusals are
  // silent.
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return plat::IDOK;
  });
  Show(1);
  EXPECT_EQ(list->Input().DropCodes("CZCE,CF1601", ScreenOf(1, 1)), -1);
  EXPECT_EQ(boxes, std::vector<std::string>{kSystemBlockDropText});
  EXPECT_EQ(list->Input().DropCodes("SHFE,al0601", ScreenOf(1, 1)), -1) << "a member of a system block stays where it is";
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->Input().DropCodes("NOPE,cu0601", ScreenOf(1, 1)), -1);

  Show(user->id);
  // A point near the grid's bottom edge, below the last row, so the drop appends. A point on a row
  // inserts at that row instead.
  const QPoint below = list->Grid->mapToGlobal(QPoint(5, list->Grid->height() - 2));
  EXPECT_EQ(list->Input().DropCodes("czce,ta1601", {below.x(), below.y()}), 0) << "the folder compares without case";
  EXPECT_EQ(Members(user), (std::vector<std::string>{"cu0601", "al0601", "cu0601", "TA1601"}));
  // al0601 is already a member, so the drop moves it: it leaves index 1 and goes in at index 0,
  // where grid row 1 was hit. The count stays at four and the selection follows the moved row.
  EXPECT_EQ(list->Input().DropCodes("SHFE,al0601", ScreenOf(1, 1)), 0);
  EXPECT_EQ(Members(user), (std::vector<std::string>{"al0601", "cu0601", "cu0601", "TA1601"}));
  EXPECT_EQ(list->GridRow(), 1);
  EXPECT_EQ(boxes.size(), 1u);

  // The drop target hands the text to the view by message.
  CReportViewDropTarget target(list->Handle(), list->Shell().drops);
  plat::DragData data;
  // Clipboard text carries its terminating zero, which has to be taken off before the code is
  // looked up.
  data.formats[plat::CF_TEXT] = std::string("SHFE,ru0601") + '\0';
  EXPECT_EQ(target.DragEnter(data, 0, {below.x(), below.y()}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_COPY);
  target.Drop(data, 0, {below.x(), below.y()}, plat::DROPEFFECT_COPY);
  testing::Drain();
  EXPECT_EQ(user->itemCount, 5);
  // 64 characters plus ",1" make 66, past the limit of 63. The text is dropped as a whole and not
  // cut short, so the block keeps its five members.
  data.formats[plat::CF_TEXT] = std::string(64, 'x') + ",1";
  target.Drop(data, 0, {below.x(), below.y()}, plat::DROPEFFECT_COPY);
  testing::Drain();
  EXPECT_EQ(user->itemCount, 5) << "a text longer than 63 characters is ignored";
}

TEST_F(ReportViewTest, AQuoteChangeMarksTheFirstRowOfItsInstrumentForSixteenTicks) {
  Show(user->id);
  const STKPTR cu = list->RowStock(0);
  list->ViewCommand(kCmdQuoteChanged, cu, 0, 1);
  EXPECT_EQ(list->Model().rows[0].key32, 1u);
  EXPECT_EQ(list->Model().rows[2].key32, 0u) << "only the first row of an instrument shown twice";
  // Sends 15 of the 16 ticks, after which the mark must still be there. The next tick is the 16th
  // and clears it, which pins the limit from both sides.
  for (int i = 0; i < kFreshTicks - 1; ++i) plat::SendMessage(list->Handle(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(list->Model().rows[0].key32, 1u);
  plat::SendMessage(list->Handle(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(list->Model().rows[0].key32, 0u);
}

TEST_F(ReportViewTest, LocateStockOpensTheMarketTabWhenNoTabHoldsIt) {
  Show(1);
  const STKPTR cf(3, 0, 0);
  list->LocateStock(cf);
  EXPECT_EQ(list->TabBlock(list->loadedTab), 3);
  EXPECT_EQ(list->attributes.stock.index, 0);
  EXPECT_EQ(list->attributes.stock.market, 3);
  // Block 1 still has its tab from the start, so finding ru0601 must switch to that tab without
  // adding one. Its index 2 lands on grid row 3.
  const int tabs = list->TabCount();
  list->LocateStock(STKPTR(1, 0, 2));
  EXPECT_EQ(list->TabCount(), tabs) << "a tab holding it is reused";
  EXPECT_EQ(list->TabBlock(list->loadedTab), 1);
  EXPECT_EQ(list->GridRow(), 3);
}

TEST_F(ReportViewTest, PrintsThePictureToPdf) {
  Show(1);
  plat::Printer printer;
  const std::string pdf = tmp.path() + "list.pdf";
  printer.SetOutputFile(pdf);
  EXPECT_TRUE(list->PrintTo(printer));
  EXPECT_GT(plat::FileSizeOf(pdf).value_or(0), 0u);
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

TEST_F(ReportViewTest, ClickingARowSelectsItAndHandsItToTheTradingPanel) {
  Show(1);
  list->Activate();
  // Cleared after Activate, so that what activation hands over is not counted. The click on grid
  // row 2 then gives market 1, index 1 exactly once, although both a press and a release are sent.
  testing::Calls().clear();
  const plat::RECT cell = list->Grid->CellRect(1, 2);
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON,
                    plat::MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0,
                    plat::MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  EXPECT_EQ(list->GridRow(), 2);
  EXPECT_EQ(testing::CountCalls("contract 1:1"), 1);
  testing::Calls().clear();
  Show(0);
  // 255:65535 is the unset instrument. A tab change must send that and not 0:0, which names a real
  // one, the first of market 0.
  EXPECT_GE(testing::CountCalls("contract 255:65535"), 1) << "a tab change hands over no contract";
  EXPECT_EQ(testing::CountCalls("contract 0:0"), 0);
}

TEST_F(ReportViewTest, DeletingTheOnlyOpenBlockBringsBackTheFirstSystemBlock) {
  // The names are separated by a space and the first one is used. Listing the empty block first
  // makes the replacement tab easy to tell from a market's own.
  ASSERT_TRUE(plat::IniWriteString(ProgramFile("..\\CFG\\SETTING.INI"), "PARAMETER", "SysBlocks", "空块 上海期货"));
  // The loop below closes tabs until just the user's is left. It removes tab 0, or tab 1 when the
  // user's tab is the one at 0.
  Show(user->id);
  while (list->TabCount() > 1) list->RemoveTab(list->TabBlock(0) == user->id ? 1 : 0);
  ASSERT_EQ(list->TabBlock(0), user->id);
  list->RemoveBlockTab(user->id);
  EXPECT_EQ(list->TabCount(), 1);
  EXPECT_EQ(list->TabBlock(0), empty->id);
  EXPECT_EQ(list->Tabs->Title(0), "空块");
  EXPECT_EQ(list->currentBlock, empty);
}

TEST_F(ReportViewTest, AnAlarmConfirmedInItsDialogJoinsTheEngine) {
  Show(1);
  list->Grid->SetRow(1);
  Key(plat::VK_DOWN);
  list->Commands().AddAlarm();   // without the engine nothing opens
  auto sounds = std::make_shared<testing::FakeSoundPlayer::Log>();
  TAlarm engine(Context().Settings(), Context().Markets(), &list->Shell(), frame.FrameHandle(), std::make_unique<testing::FakeSoundPlayer>(sounds), AlarmSoundTiming{5, 0});
  int dialogs = 0;
  // Cancels the first dialog and confirms the second. The earlier responder is put back
  // afterwards, because this one refers to a local counter.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog&) {
    ++dialogs;
    return dialogs == 1 ? plat::mrCancel : plat::mrOk;
  });
  list->Commands().AddAlarm();
  EXPECT_EQ(engine.alarms.GetCount(), 0) << "a cancelled dialog adds nothing";
  list->Commands().AddAlarm();
  plat::SetModalFormResponder(std::move(previous));
  ASSERT_EQ(engine.alarms.GetCount(), 1);
  EXPECT_EQ(engine.alarms.GetAt(0).stock, list->RowStock(1));
  EXPECT_EQ(dialogs, 2);
}

TEST_F(ReportViewTest, AChangedLastPriceIsPaintedInvertedAndABidOnlyWithTheSetting) {
  ColumnTable& table = tables.Table(ChooseColumnTable(Markets(), blocks->table->FindGroup(1)));
  table.ids[2] = 6;    // 最新
  table.ids[3] = 25;   // 买价
  // Gives theme colour n a red part of n, so the red value of a painted pixel tells which colour
  // was used.
  for (int n = 1; n <= 64; ++n) Context().Settings().colors[n - 1] = plat::RGB(n, 100, 200);
  Show(1);
  list->Grid->SetRow(1);
  // Moves the selection off row 1, which would otherwise be painted in the selection's colours and
  // hide the effect under test.
  Key(plat::VK_DOWN);   // the selected row is the second
  const auto background = [&](int col) {
    // Repaints first so the image shows the present state, then samples one pixel inside the
    // cell's top left corner, away from the border and the text.
    list->Grid->Repaint();
    const plat::RECT r = list->Grid->CellRect(col, 1);
    const QRgb p = list->Grid->BackingImage().pixel(r.left + 1 + list->Grid->NcInset(), r.top + 1 + list->Grid->NcInset());
    return qRed(p);   // the theme colour's number
  };
  EXPECT_EQ(background(2), 17) << "an odd data row";
  // Both columns are reported as changed at once. The last price goes from colour 17 to 25
  // straight away, and the bid stays at 17 until invertDisplay is set. After sixteen ticks the
  // plain colour returns even with that setting on.
  list->ViewCommand(kCmdQuoteChanged, list->RowStock(0), 0, 1 | 8);
  EXPECT_EQ(background(2), 25) << "a changed 最新 is inverted whatever the setting";
  EXPECT_EQ(background(3), 17) << "a changed 买价 only changes its text colour";
  list->invertDisplay = 1;
  EXPECT_EQ(background(3), 25);
  for (int i = 0; i < kFreshTicks; ++i) plat::SendMessage(list->Handle(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(background(2), 17) << "the highlight ends with the change's freshness";
}

TEST_F(ReportViewTest, ThePageTimerPagesDownAndWrapsToTheFirstRow) {
  Show(0);   // 30 instruments, more than fit
  ASSERT_GT(list->RowCount(), list->Grid->VisibleRowCount());
  list->Grid->SetRow(1);
  // The page timer posts a Page Down key to the grid, so nothing moves until the drain. The
  // matching key up must be posted too, or KeyScrolling would stay set and hold back
  // subscriptions.
  list->ViewCommand(kCmdTimer, STKPTR(), 0, 0);
  testing::Drain();
  EXPECT_GT(list->Grid->TopRow(), 1);
  EXPECT_EQ(list->GridRow(), list->Grid->TopRow()) << "the selection keeps its place on the page";
  EXPECT_FALSE(list->KeyScrolling()) << "the posted key goes up again";
  // From the last row the timer goes to row 1 itself, not to the row at the same distance from the
  // top of the first page, as PageDownMove would.
  list->Grid->SetRow(list->RowCount());
  list->ViewCommand(kCmdTimer, STKPTR(), 0, 0);
  testing::Drain();
  EXPECT_EQ(list->GridRow(), 1) << "from the last row back to the first";
  EXPECT_EQ(list->Grid->TopRow(), 1);
}

TEST_F(ReportViewTest, APaneRecordOfSeventyBlocksOpensSixtyFourTabsOfExistingOnes) {
  MVCDATA_12& record = *list->data;
  // The count claims 70, but at most 64 ids are used. Id 499 at index 5 names no block and is
  // skipped, leaving 63 tabs.
  record.tabCount = 70;
  for (int i = 0; i < 64; ++i) record.tabIds[i] = static_cast<std::uint16_t>(i % 2 == 0 ? 1 : 3);
  record.tabIds[5] = 499;   // a deleted block
  record.currentBlock = 3;
  VIEW_ATTR_12 attr;
  InitViewAttr(shell.Get(), kViewReport, &attr);
  attr.stock.Set(3, 0, 0);   // CF1601, a member of the current block
  // Taken before the pane is rebuilt, since list is replaced by the call below and can't be asked
  // for its node afterwards.
  SplitNode* node = list->splitNode;
  page->ShowViewInPane(node, &attr, 0);   // the record stays as written
  testing::Drain();
  auto* fresh = dynamic_cast<TReport*>(Pane(0));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->TabCount(), 63);
  EXPECT_EQ(fresh->Tabs->Count(), 63);
  EXPECT_EQ(fresh->TabBlock(fresh->loadedTab), 3);
  EXPECT_EQ(fresh->attributes.tabCount, 60u) << "the view attributes hold 60 ids";
  EXPECT_EQ(fresh->ReportState().tabIds.size(), 63u) << "the pane keeps them all";
  list = fresh;

  // An instrument none of the blocks holds brings its market's tab in place of the 64th.
  record.tabCount = 64;
  // This time each id exists, so the 64 places are full. The instrument is in market 0, which
  // neither block 1 nor block 3 holds, so block 0 takes over the last place, index 63, and
  // instrument index 4 is selected at grid row 5.
  for (int i = 0; i < 64; ++i) record.tabIds[i] = static_cast<std::uint16_t>(i % 2 == 0 ? 1 : 3);
  attr.stock.Set(0, 0, 4);
  page->ShowViewInPane(node, &attr, 0);
  testing::Drain();
  fresh = dynamic_cast<TReport*>(Pane(0));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->TabCount(), 64);
  EXPECT_EQ(fresh->TabBlock(63), 0);
  EXPECT_EQ(fresh->loadedTab, 63);
  EXPECT_EQ(fresh->GridRow(), 5);
  list = fresh;
}

TEST_F(ReportViewTest, ASortedListAnswerReordersTheRowsOnlyForTheLatestRequest) {
  Show(1);
  // 涨跌 keys from (A - B) / divisor: cu0601 1, al0601 3, ru0601 (divisor 1) 200.
  const auto record = [](int index, float a, float b) {
    // One answer record has 11 bytes: the market, a two-byte index with the low byte first, then
    // two floats at offsets 3 and 7. Those offsets are not aligned for a float, hence memcpy.
    std::string r(11, '\0');
    r[0] = 1;
    r[1] = static_cast<char>(index);
    std::memcpy(r.data() + 3, &a, 4);
    std::memcpy(r.data() + 7, &b, 4);
    return r;
  };
  const std::string answer = record(0, 300, 200) + record(1, 600, 300) + record(2, 400, 200);
  list->Model().sortColumn = kColChange;
  // Raising the id makes this the latest request. The message carries the answer file's number and
  // the request id; an answer with a lower id must not touch the rows, yet its file is still
  // deleted so that none pile up.
  const std::uint32_t id = ++list->Model().SortRequestId;
  const std::string stale = ReportSortModel::AnswerFile(7);
  ASSERT_TRUE(plat::WriteFileAtomic(stale, answer));
  plat::SendMessage(list->Handle(), WM_SORTED_LIST_READY, 7, id - 1);
  EXPECT_FALSE(plat::FileExists(stale)) << "an older answer is deleted unread";
  EXPECT_EQ(Code(0), "cu0601");
  testing::Calls().clear();
  list->Activate();
  const std::string file = ReportSortModel::AnswerFile(8);
  ASSERT_TRUE(plat::WriteFileAtomic(file, answer));
  plat::SendMessage(list->Handle(), WM_SORTED_LIST_READY, 8, id);
  EXPECT_FALSE(plat::FileExists(file));
  // The sort is descending, so the keys 200, 3 and 1 give ru0601, al0601, cu0601.
  EXPECT_EQ(Code(0), "ru0601");
  EXPECT_EQ(Code(1), "al0601");
  EXPECT_EQ(Code(2), "cu0601");
  EXPECT_GE(testing::CountCalls("contract 255:65535"), 1);
}

TEST_F(ReportViewTest, SubscriptionsTakeTheVisibleRowsOnceEach) {
  Show(user->id);   // cu0601, al0601, cu0601
  EArray<STKMS> codes;
  // Three rows show two instruments, and the repeat is left out. The second call also leaves out
  // cu0601, whose statistics are marked as loaded, so just al0601 remains.
  list->AddRealtimeCodes(&codes);
  ASSERT_EQ(codes.GetCount(), 2);
  EXPECT_EQ(codes.GetAt(0), (STKMS{1, 0}));
  EXPECT_EQ(codes.GetAt(1), (STKMS{1, 1}));
  Markets().GetMarket(1)->staticInfo[0].loaded = 1;
  EArray<STKMS> missing;
  list->AddMissingStatCodes(&missing);
  ASSERT_EQ(missing.GetCount(), 1) << "statistics already loaded are not asked again";
  EXPECT_EQ(missing.GetAt(0), (STKMS{1, 1}));
}

TEST_F(ReportViewTest, ThePropertyDialogSetsHowPagesScroll) {
  struct Case {
    int choice;
    std::uint32_t bits;
  } cases[] = {{2, 0x100}, {1, 0x80}, {0, 0}};
  // Each round starts from the bits the last one left, so the dialog must first show the earlier
  // choice: 2 in the second round, 1 in the third. The two bits exclude each other, and choosing 0
  // clears both.
  for (const Case& c : cases) {
    int shown = -1;
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
      auto& dialog = dynamic_cast<TQuoteOptionDlg&>(form);
      shown = dialog.XPComboBox2->ItemIndex();
      // isVisibleTo asks whether the control would show if the dialog did, which works although
      // the responder answers without the dialog being on screen.
      EXPECT_FALSE(dialog.GroupBox1->isVisibleTo(&dialog));
      EXPECT_TRUE(dialog.Panel2->isVisibleTo(&dialog));
      dialog.XPComboBox2->SetItemIndex(c.choice);
      return plat::mrOk;
    });
    const std::uint32_t before = list->attributes.property;
    list->Commands().EditScrolling();
    plat::SetModalFormResponder(std::move(previous));
    EXPECT_EQ(shown, (before & 0x100) ? 2 : (before & 0x80) ? 1 : 0);
    EXPECT_EQ(list->attributes.property & 0x180u, c.bits) << c.choice;
  }
}

TEST_F(ReportViewTest, PageKeysJumpBetweenProductsOfAFuturesListWithTheProperty) {
  Show(1);   // SHFE, a futures market: cu0601, al0601, ru0601 in block order
  Markets().GetMarket(1)->quotes[1].volume = 10;
  list->attributes.property |= 0x100;
  list->Grid->SetRow(1);
  Key(plat::VK_NEXT);
  EXPECT_EQ(Code(list->GridRow() - 1), "al0601");
  Key(plat::VK_NEXT);
  EXPECT_EQ(Code(list->GridRow() - 1), "ru0601");
  Key(plat::VK_NEXT);
  EXPECT_EQ(Code(list->GridRow() - 1), "cu0601") << "from the last product to the first";
  Key(plat::VK_PRIOR);
  EXPECT_EQ(Code(list->GridRow() - 1), "ru0601");
  // With the bit off, Page Up on three rows that all fit leaves row 3 selected. A product jump
  // would have gone to al0601 on row 2.
  list->attributes.property &= ~0x100u;
  Key(plat::VK_PRIOR);
  EXPECT_EQ(list->GridRow(), 3) << "without the property a page key pages";
}

TEST_F(ReportViewTest, DraggingARowCarriesItsMarketFolderAndCode) {
  Show(1);
  std::vector<std::string> texts;
  plat::DragDropResponder previous = plat::SetDragDropResponder([&](const plat::DragRequest& r) {
    if (const std::string* t = r.data->Get(plat::CF_TEXT)) texts.push_back(*t);
    EXPECT_EQ(r.allowed, plat::DROPEFFECT_COPY);
    return plat::DragDropAnswer{};   // cancelled
  });
  const plat::RECT cell = list->Grid->CellRect(1, 2);
  const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
  plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(x, y));
  // The first move is far enough from the press to start a drag. The second comes with the button
  // still down and must not start another, even though the first was cancelled.
  plat::SendMessage(list->GridWindow(), plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MAKELPARAM(x + 8, y + 8));
  plat::SendMessage(list->GridWindow(), plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MAKELPARAM(x + 9, y + 9));
  plat::SetDragDropResponder(std::move(previous));
  EXPECT_EQ(texts, std::vector<std::string>{std::string("SHFE,al0601") + '\0'}) << "one drag per press";
}

// Holding one list's row bar keeps only that list from subscribing: another list scrolled
// meanwhile still asks for its new rows.
TEST_F(ReportViewTest, AHeldRowBarHoldsBackOnlyItsOwnList) {
  Send(WM_PANE_SPLIT_H, list);
  Send(WM_PANE_SHOW, Pane(1));
  testing::Drain();
  auto* other = dynamic_cast<TReport*>(Pane(1));
  ASSERT_TRUE(other);
  // Fetched again after the split, so that both pointers name the lists now in the panes.
  list = dynamic_cast<TReport*>(Pane(0));
  ASSERT_TRUE(list);
  Show(0);   // 30 rows
  other->ViewCommand(kCmdShowStock, STKPTR(), 0, 0);
  testing::Drain();
  ASSERT_FALSE(list->ScrollBars().RowBar->isHidden());
  ASSERT_GT(other->RowCount(), other->Grid->VisibleRowCount());
  const auto subscribes = [this] {
    int n = 0;
    for (const auto& seen : frame.window.seen) n += seen.msg == WM_SUBSCRIBE;
    return n;
  };
  const plat::RECT thumb = list->ScrollBars().RowBar->ThumbRect();
  const plat::LPARAM at = plat::MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  plat::SendMessage(list->ScrollBars().RowBar->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
  ASSERT_TRUE(list->KeyScrolling());
  // Flushes subscriptions already on their way before the count is taken, so that a rise can come
  // only from scrolling the other list.
  testing::Drain();
  const int before = subscribes();
  other->Grid->SetTopRow(3);
  testing::Drain();
  EXPECT_GT(subscribes(), before) << "the other list's new rows are asked for";
  EXPECT_FALSE(other->KeyScrolling());
  plat::SendMessage(list->ScrollBars().RowBar->Handle(), plat::WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(list->KeyScrolling());
}

TEST_F(ReportViewTest, TheRowBarShowsOnlyWhileRowsAreHiddenAndMovesTheTopRow) {
  Show(1);
  EXPECT_TRUE(list->ScrollBars().RowBar->isHidden());
  Show(0);   // 30 rows
  ASSERT_FALSE(list->ScrollBars().RowBar->isHidden());
  EXPECT_EQ(list->ScrollBars().RowBar->Position(), 0);
  const int rh = list->Grid->DefaultRowHeight();
  int pos = 0;
  // Calls the handler directly. The position goes in by reference and comes back snapped: one line
  // down makes row 2 the top, which starts one row height along.
  list->ScrollBars().RowBar->OnScroll(list->ScrollBars().RowBar.get(), scLineDown, pos);
  EXPECT_EQ(list->Grid->TopRow(), 2);
  EXPECT_EQ(pos, rh) << "the thumb snaps to the row's start";
  // Just over five and a half row heights rounds to six, so the top row is 1 + 6 = 7.
  pos = 5 * rh + rh / 2 + 1;
  list->ScrollBars().RowBar->OnScroll(list->ScrollBars().RowBar.get(), scPosition, pos);
  EXPECT_EQ(list->Grid->TopRow(), 7);
  list->ScrollBars().RowBar->OnScroll(list->ScrollBars().RowBar.get(), scPageDown, pos);
  // The last page starts at rows - visible + 1: with 30 rows and, say, 10 visible, that is row 21.
  EXPECT_EQ(list->Grid->TopRow(), list->RowCount() - list->Grid->VisibleRowCount() + 1) << "not past the last page";
  // Holding the bar keeps top-row changes from asking for subscriptions until it is let go.
  const plat::RECT thumb = list->ScrollBars().RowBar->ThumbRect();
  const plat::LPARAM at = plat::MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  // Uses real mouse messages, because the hold begins with a press on the thumb and ends with its
  // release, which calling OnScroll directly would not bring about.
  plat::SendMessage(list->ScrollBars().RowBar->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
  EXPECT_TRUE(list->KeyScrolling());
  plat::SendMessage(list->ScrollBars().RowBar->Handle(), plat::WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(list->KeyScrolling());
  Show(1);
  EXPECT_TRUE(list->ScrollBars().RowBar->isHidden());
}

}  // namespace
}  // namespace zenterm
