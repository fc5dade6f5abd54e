/*
 * Drives a chart view and its quote panel as a user would, by resizing, toggling, printing,
 * dropping text, opening menus and double-clicking depth rows. TestChart stands in for the
 * concrete views, and DrawViewTest owns it together with the records it is given. Dialogs and
 * menus are answered by responders installed for the test, message boxes are recorded, and Drain
 * delivers queued work before results are read. A responder is put back at the end of its test,
 * because it is global and captures locals by reference.
 */
#include "analysis/charts/draw_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <QAction>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/charts/chart_drop.h"
#include "analysis/charts/chart_print.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_string_grid.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/tests/shell_fixture.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/printer.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using testing::Calls;
using testing::Drain;
using testing::ShellFixture;

// A chart as the trend and K-line views derive it: it records the instruments it is shown.
class TestChart : public TDrawView {
 public:
  using TDrawView::TDrawView;
  // Notes the instrument and stores it in the attributes before the base class sees the command,
  // so the base already works with the new one. Commands of other kinds go straight through.
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override {
    if (code == kCmdShowStock) {
      shown.push_back(stock);
      attributes.stock.Set(stock);
    }
    return TDrawView::ViewCommand(code, stock, p1, p2);
  }
  // Counts calls from the view's info window toggle; a panel hidden by a narrow width must not
  // raise it.
  void PanelToggled() override { ++toggles; }
  // The chart operations below do nothing, so these tests run the shared view code without series,
  // zoom or indicators.
  void RefreshChart() override {}
  void RequestData() override {}
  void HandleViewKey(int) override {}
  void SetZoomLevel(int) override {}
  void RecalcAll() override {}

  std::vector<STKPTR> shown;
  int toggles = 0;
};

class DrawViewTest : public ShellFixture {
 protected:
  // The chart goes first because it refers to the shell that the fixture then takes down.
  void TearDown() override {
    DropChart();
    ShellFixture::TearDown();
  }
  // The pane's records belong to the pane position, which the test plays.
  void DropChart() {
    if (!chart) return;
    // The pointers are fetched while the chart still exists, and the records are deleted after it,
    // so its destructor can still use them. A null history needs no check, as delete accepts null.
    MVCDATA_12* record = chart->data;
    EArray<VIEW_ATTR_12>* history = chart->history;
    chart.reset();
    delete record;
    delete history;
  }
  // Replaces the previous chart, which makes a reference returned by an earlier call invalid. The
  // record is handed over raw and is freed by DropChart. Property 4 puts the panel on the left, 0
  // on the right; attr may be null for a view without handed-in attributes.
  TestChart& NewChart(bool infoVisible, std::uint32_t property = 0, VIEW_ATTR_12* attr = nullptr) {
    DropChart();
    auto* record = new MVCDATA_12(shell.Get().App().Settings());
    record->infoVisible = infoVisible ? 1 : 0;
    record->property = property;
    chart = std::make_unique<TestChart>(shell.Get(), attr, record, nullptr, nullptr);
    chart->show();
    return *chart;
  }
  void Resize(int width, int height) {
    chart->resize(width, height);
    // The resize has to be delivered before a test looks at the panel, since its visibility
    // follows the width.
    Drain();
  }

  // Null until NewChart and again after DropChart.
  std::unique_ptr<TestChart> chart;
};

TEST_F(DrawViewTest, NarrowViewHidesThePanelAndWideningShowsItOnlyWhileChecked) {
  TestChart& view = NewChart(true);
  // The steps are relative to the panel's own width: it shows when the view is more than 100
  // pixels wider, so panel + 100 hides it and panel + 101 shows it.
  const int panel = view.QuotePart().Width();
  ASSERT_GT(panel, 0);
  ChartFrameOps& ops = view;   // the frame's 信息窗口 reaches the view this way

  struct Step {
    const char* what;
    int width;            // 0: toggle 信息窗口 instead
    bool visible;
    bool checked;
  } steps[] = {
      {"wide", panel + 150, true, true},
      {"exactly panel + 100", panel + 100, false, true},
      {"one wider again", panel + 101, true, true},
      {"narrow", panel + 20, false, true},
      {"wide again", panel + 300, true, true},
      {"unchecked", 0, false, false},
      {"unchecked stays hidden when widened", panel + 400, false, false},
      {"checked again", 0, true, true},
  };
  // The steps build on one another and must stay in order: widening after the toggle proves that
  // the user's choice outlives the width, and the last toggle finds the view already wide.
  for (const Step& s : steps) {
    if (s.width) {
      Resize(s.width, 300);
    } else {
      ops.ToggleInfoWindow();
    }
    EXPECT_EQ(view.QuotePart().Visible(), s.visible) << s.what;
    EXPECT_EQ(view.QuotePart().InfoChecked(), s.checked) << s.what;
  }
  // Two of the steps toggle. The changes of visibility caused by the width alone are not counted.
  EXPECT_EQ(view.toggles, 2);
}

TEST_F(DrawViewTest, PanelSitsOnItsSideAndTheStepStripBesideIt) {
  // Each round builds a new chart, since the side comes from the record's property.
  for (bool left : {false, true}) {
    TestChart& view = NewChart(true, left ? 4 : 0);
    Resize(view.QuotePart().Width() + 300, 300);
    view.InitView();
    ASSERT_TRUE(view.StepBox());
    const int width = view.width();
    if (left) {
      EXPECT_EQ(view.QuotePart().Panel()->Left(), 0);
      // Against the client's right edge, left of the pane's own strip.
      EXPECT_EQ(view.StepBox()->x(), width - 17 * (1 + 2) - 3);
    } else {
      EXPECT_EQ(view.QuotePart().Panel()->Left(), width - view.QuotePart().Width());
      // With the panel on the right the strip starts 17 * 2 + 1 = 35 pixels left of it.
      EXPECT_EQ(view.StepBox()->x(), view.QuotePart().Panel()->Left() - 17 * 2 - 1);
    }
  }
}

TEST_F(DrawViewTest, PrintViewWritesThePageAfterTheDialog) {
  TestChart& view = NewChart(false);
  Resize(400, 200);
  const std::string pdf = tmp.path() + "chart.pdf";
  bool answer = false;
  int asked = 0;
  // Plays the print dialog. It sends the job to a file and returns the current value of answer, so
  // the same responder first cancels and later confirms.
  auto previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    ++asked;
    if (r.kind == plat::CommonDialogRequest::Kind::Print && r.printer) r.printer->SetOutputFile(pdf);
    return answer;
  });
  plat::testing::MessageBoxRecorder boxes;
  view.PrintView();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(plat::FileExists(pdf));   // cancelled: nothing printed
  answer = true;
  view.PrintView();
  EXPECT_TRUE(plat::FileExists(pdf));
  EXPECT_GT(plat::FileSizeOf(pdf).value_or(0), 0u);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(view.RedrawFlags(), kRedrawRebuild);   // the chart rebuilds its picture after printing

  // A job that cannot start is a failure to prepare, not a shortage.
  const std::string nowhere = tmp.path() + "no/such/folder/chart.pdf";
  // Confirms the dialog but names a folder that doesn't exist, so the job fails at its start. The
  // handle returned here is the first responder of this test; the one to restore at the end is
  // still previous.
  auto blocked = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    if (r.kind == plat::CommonDialogRequest::Kind::Print && r.printer) r.printer->SetOutputFile(nowhere);
    return true;
  });
  view.PrintView();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "准备打印时出现错误。  ");
  // The printer is global and would keep the output file for later tests.
  plat::GlobalPrinter().SetOutputFile("");
  plat::SetCommonDialogResponder(previous);
}

// A comma has to stand before the first zero, and the text may have at most 63 characters: 58
// letters and the 5 of ',1234' just fit. The closing zero itself may be there or not.
TEST(DropText, TakesShortTextsWithAComma) {
  struct Case {
    std::string raw;
    bool taken;
  } cases[] = {
      {std::string("SHFE,al0601") + '\0', true},
      {"SHFEal0601", false},
      {std::string("SH") + '\0' + ",600010", false},   // the text ends at its zero
      {std::string(58, 'A') + ",1234", true},           // 63 characters
      {std::string(59, 'A') + ",1234", false},          // 64 characters
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptDropText(c.raw).has_value(), c.taken) << c.raw;
}

TEST_F(DrawViewTest, DroppedInstrumentTextSwitchesTheViewAndLeavesNothingBehind) {
  StartWithMarkets();
  TestChart& view = NewChart(false);
  // The target knows the view only by its handle and passes the text on through the shell's store
  // of drops, which is why the store is checked after each case.
  CDrawViewDropTarget target(view.Handle(), view.Shell().drops);
  struct Case {
    std::string text;
    int index;   // of the SHFE instrument shown, -1 none
  } cases[] = {
      {"SHFE,al0601", 1},
      {"shfe,CU0601", 0},
      {"SHFE al0601", -1},
      {"NONE,al0601", -1},
      {"SHFE,xx0000", -1},
      {"SHFE," + std::string(59, '1'), -1},
  };
  const std::string root = Root();
  for (const Case& c : cases) {
    // Forgets the instrument of the case before, so that an empty list really means that this text
    // showed nothing.
    view.shown.clear();
    plat::DragData data;
    data.formats[plat::CF_TEXT] = c.text + '\0';
    EXPECT_EQ(target.DragEnter(data, 0, plat::POINT{5, 5}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_COPY);
    EXPECT_EQ(target.DragOver(0, plat::POINT{6, 6}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_COPY);
    // Drop reports no effect even for a text it accepts; whether an instrument was found shows
    // only after Drain.
    EXPECT_EQ(target.Drop(data, 0, plat::POINT{6, 6}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_NONE);
    Drain();
    if (c.index < 0) {
      EXPECT_TRUE(view.shown.empty()) << c.text;
    } else {
      ASSERT_EQ(view.shown.size(), 1u) << c.text;
      EXPECT_EQ(view.shown[0].market, 1);
      EXPECT_EQ(view.shown[0].index, c.index);
    }
    // The store must be empty in the refused and unmatched cases too, or a dropped text would stay
    // behind. The last text has 5 + 59 = 64 characters and is already too long.
    EXPECT_EQ(view.Shell().drops.Pending(), 0u) << c.text;
  }
  // Other data than text is refused.
  plat::DragData picture;
  picture.formats[plat::CF_BITMAP] = "x";
  EXPECT_EQ(target.DragEnter(picture, 0, plat::POINT{}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_NONE);
  // DragOver is given no data, so its answer depends on what DragEnter decided.
  EXPECT_EQ(target.DragOver(0, plat::POINT{}, plat::DROPEFFECT_COPY), plat::DROPEFFECT_NONE);
  // The texts never go through files.
  EXPECT_TRUE(plat::ListDir(root, "*.txt").empty());
}

TEST_F(DrawViewTest, ClosingTheChartReleasesItsRowList) {
  // The number of lists before this one is made; closing the view must bring it back.
  const int before = shell.Get().rowLists.Live();
  RowList* list = shell.Get().rowLists.New(3);
  ASSERT_NE(list, nullptr);
  VIEW_ATTR_12 attr(shell.Get().App().Settings());
  attr.rowList = list->handle;
  attr.rowListPos = 2;
  AddRowListRef(list);   // the page's reference for the view it builds
  TestChart& view = NewChart(false, 0, &attr);
  // The handle is cleared in the attributes when the view takes it, so the one reference has a
  // single holder.
  EXPECT_EQ(attr.rowList, 0u);   // taken over
  EXPECT_EQ(view.HeldRowList(), list);
  EXPECT_EQ(view.RowListPosition(), 2);
  EXPECT_EQ(list->refCount, 1u) << "the view takes the handed reference over";
  // Sent, not posted, so the close is handled before the next check. The chart object itself lives
  // on and can still be asked for its list.
  plat::SendMessage(view.Handle(), plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(view.HeldRowList(), nullptr);
  EXPECT_EQ(shell.Get().rowLists.Live(), before);
}

TEST_F(DrawViewTest, AddingToABlockNeverDuplicatesButAlwaysTellsThePanes) {
  StartWithMarkets();
  testing::ShellBlocks blocks(shell.Get(), testing::kTwoBlocks);
  TestChart& view = NewChart(false);
  view.attributes.stock.Set(1, 0, 0);   // SHFE cu0601, already in 自选一
  const std::uint16_t first = blocks.Id("自选一");
  const std::uint16_t second = blocks.Id("自选二");
  view.AddToBlock(first);
  view.AddToBlock(second);
  // The instrument was already in the first block, so its count stays 1; the second block grows to
  // 2.
  EXPECT_EQ(blocks.table->FindGroup(first)->itemCount, 1);
  EXPECT_EQ(blocks.table->FindGroup(second)->itemCount, 2);
  // The broadcast names market 1, index 0 and the block. It is expected once for the first block
  // as well, although nothing was added there.
  EXPECT_EQ(testing::CountCalls("broadcast 10 1:0 " + std::to_string(first) + " 0"), 1);
  EXPECT_EQ(testing::CountCalls("broadcast 10 1:0 " + std::to_string(second) + " 0"), 1);
}

TEST_F(DrawViewTest, ContextMenuTogglesTheInfoWindowAndAddsToUserBlocks) {
  StartWithMarkets();
  testing::ShellBlocks blocks(shell.Get(), testing::kTwoBlocks);
  TestChart& view = NewChart(true);
  view.attributes.stock.Set(1, 0, 0);
  Resize(view.QuotePart().Width() + 300, 400);
  view.InitView();
  ASSERT_TRUE(view.QuotePart().Visible());
  std::vector<plat::PopupMenuItem> seen;
  std::string choose;
  // Plays the menu: keeps a copy of the items as they were offered and answers with the id of the
  // entry whose text is in choose. Changing choose between two menus picks another entry.
  auto previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) {
    seen = r.items;
    return r.IdOf(choose);
  });
  // Finds an entry of the latest menu, or null. The pointer leads into seen and is no longer valid
  // once another menu has been shown.
  auto item = [&](const std::string& text) -> const plat::PopupMenuItem* {
    for (const auto& i : seen) {
      if (i.text == text) return &i;
    }
    return nullptr;
  };
  // A right press on the sheet opens the menu there.
  choose = "信息窗口      Ctrl+L";
  const plat::LPARAM at = plat::MAKELPARAM(10, 10);
  plat::SendMessage(view.QuotePart().Sheet()->Handle(), plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, at);
  ASSERT_NE(item(choose), nullptr);
  // The mark was set when the menu was built, before the choice took effect, so it still reads
  // checked while the panel is already hidden.
  EXPECT_TRUE(item(choose)->state & plat::MFS_CHECKED);
  EXPECT_FALSE(view.QuotePart().Visible());
  EXPECT_FALSE(view.QuotePart().InfoChecked());
  ASSERT_NE(item("自选二"), nullptr);
  // Depth 1: the block is an entry of a submenu, not of the menu itself.
  EXPECT_EQ(item("自选二")->depth, 1);

  choose = "自选二";
  view.PopupContextMenu(0, 0);
  // The second menu is built after the toggle and shows the new state.
  EXPECT_FALSE(item("信息窗口      Ctrl+L")->state & plat::MFS_CHECKED);
  EXPECT_EQ(blocks.table->FindGroup(blocks.Id("自选二"))->itemCount, 2);
  plat::SetPopupMenuResponder(previous);
}

TEST_F(DrawViewTest, BigOrderThresholdListsOnlyTradesAtLeastThatLarge) {
  StartWithMarkets();
  const std::string tickFile = DataFile("SHFE", "tick/cu0601.tik");
  std::vector<TickRecord> ticks(3);
  // The file holds running totals, so the single trades are 2, 12 - 2 = 10 and 15 - 12 = 3.
  const float cumulative[] = {2, 12, 15};
  for (int i = 0; i < 3; ++i) {
    ticks[i].time = (9u << 6) | static_cast<std::uint32_t>(31 + i);
    ticks[i].price = 3000;
    ticks[i].volume = cumulative[i];
    ticks[i].amount = 100;
  }
  WriteRecords(tickFile, ticks);
  Freshen(tickFile);
  TestChart& view = NewChart(true);
  view.attributes.stock.Set(1, 0, 0);
  Resize(view.QuotePart().Width() + 300, 500);
  ASSERT_TRUE(view.QuotePart().Visible());
  std::string typed;
  // Answers the threshold form with the text in typed and cancels any other form, which keeps an
  // unexpected dialog from blocking the test.
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* dialog = dynamic_cast<TBigAmount*>(&form);
    if (!dialog) return static_cast<int>(plat::mrCancel);
    EXPECT_EQ(dialog->Label1->text().toStdString(), "大单标准:");
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 1) << "确定 only";
    dialog->Edit1->setText(QString::fromStdString(typed));
    return static_cast<int>(plat::mrOk);
  });
  struct Step {
    const char* typed;
    int threshold;
    // With trades of 2, 10 and 3, a threshold of 5 leaves one row under the header, 3 leaves two
    // and 11 none. The comparison includes equality, as the trade of 3 shows. Too large a number
    // and text that is no number both end at 32767; 0 lists all three.
    int rows;   // header included
  } steps[] = {{"5", 5, 2}, {"3", 3, 3}, {"11", 11, 1}, {"99999", 32767, 1}, {"abc", 32767, 1}, {"0", 0, 4}};
  for (const Step& step : steps) {
    typed = step.typed;
    view.QuotePart().ExtractBigOrders();
    EXPECT_EQ(view.QuotePart().BigOrderThreshold(), step.threshold) << step.typed;
    EXPECT_GE(view.TickSeries(), 0);
    EXPECT_EQ(view.QuotePart().DetailList()->RowCount(), step.rows) << step.typed;
  }
  // Not while the panel is hidden.
  view.ToggleInfoWindow();
  // The last step left 0. With the panel hidden the 7 must not be taken, so the threshold still
  // reads 0.
  typed = "7";
  view.QuotePart().ExtractBigOrders();
  EXPECT_EQ(view.QuotePart().BigOrderThreshold(), 0);
  plat::SetModalFormResponder(previous);
}

TEST_F(DrawViewTest, MenuCaptionsCarryTheCurrentHotKeys) {
  // The keys have to be read before the captions are built from them.
  ReadHotKeys(Context().Settings());   // the defaults: no HotKey.ini yet
  TestChart& view = NewChart(false);
  view.UpdateHotkeyCaptions();
  const std::vector<std::pair<QAction*, std::string>> captions = {
      {view.MenuItems().klineForm, "K线图         F5"},   {view.MenuItems().newsForm, "新闻资讯      F9"},
      {view.MenuItems().detailForm, "成交报表      F1"}, {view.MenuItems().barForm, "价量分布      F2"},
      {view.MenuItems().addAlarm, "加入预警(&A)"},          // its command has no key
  };
  for (const auto& [item, text] : captions) EXPECT_EQ(item->text().toStdString(), text);
  const UtilSettings& settings = view.Shell().App().Settings();
  // These captions are compared with the key text the settings give, not with a fixed one.
  EXPECT_EQ(view.MenuItems().tickForm->text().toStdString(), "闪电图        " + HotkeyCaptionOf(settings, 1));
  EXPECT_EQ(view.MenuItems().infoWindow->text().toStdString(), "信息窗口      " + HotkeyCaptionOf(settings, 66));
  EXPECT_EQ(view.MenuItems().addToBlock->menuAction()->text().toStdString(), "加入自选      " + HotkeyCaptionOf(settings, 65));
  // Without this check an empty key text would let the comparisons above pass with no key in the
  // caption.
  EXPECT_FALSE(HotkeyCaptionOf(settings, 66).empty());
}

TEST_F(DrawViewTest, AlarmItemAddsAnAlarmOnlyWhileTheEngineRuns) {
  StartWithMarkets();
  TestChart& view = NewChart(false);
  view.attributes.stock.Set(1, 0, 0);
  int forms = 0;
  auto previous = plat::SetModalFormResponder([&](QDialog&) {
    ++forms;
    return static_cast<int>(plat::mrOk);
  });
  // The shell's alarm pointer is null until an engine exists, and the menu command must then do
  // nothing, not even open its form.
  ASSERT_EQ(view.Shell().alarms, nullptr);
  view.ContextMenu().AddAlarm();
  EXPECT_EQ(forms, 0);
  {
    // The constructor enters the engine in the shell. The inner block ends its life before the
    // responder is put back and the fixture is taken down.
    TAlarm engine(Context().Settings(), Context().Markets(), &view.Shell(), frame.FrameHandle());
    ASSERT_EQ(view.Shell().alarms, &engine);
    const int before = engine.alarms.GetCount();
    view.ContextMenu().AddAlarm();
    EXPECT_EQ(forms, 1);
    ASSERT_EQ(engine.alarms.GetCount(), before + 1);
    // The new alarm is appended, so it stands at the index that equalled the old count, and it
    // carries the view's instrument.
    EXPECT_EQ(engine.alarms.GetAt(before).stock, STKPTR(1, 0, 0));
    // The subscription reaches the frame's window as a queued message, so it can be looked for
    // only after Drain.
    Drain();
    EXPECT_NE(std::find_if(frame.window.seen.begin(), frame.window.seen.end(),
                           [](const auto& m) { return m.msg == WM_SUBSCRIBE; }),
              frame.window.seen.end());
  }
  plat::SetModalFormResponder(previous);
}

// A dBase table of broker numbers and names, as ..\cfg\Brokerlist.dbf holds them.
std::string BrokerFile(const std::vector<std::pair<int, std::string>>& brokers) {
  const int idLength = 6, nameLength = 20;
  // A dBase record starts with one byte for the deletion mark: 1 + 6 + 20 = 27 bytes.
  const int recordLength = 1 + idLength + nameLength;
  std::string header(32, '\0');
  header[0] = 3;
  const std::uint32_t count = static_cast<std::uint32_t>(brokers.size());
  // The 32-byte file header, two 32-byte field descriptors and the closing carriage return: 97
  // bytes, which is where the first record starts.
  const std::uint16_t headerLength = 32 + 2 * 32 + 1;
  const std::uint16_t length = static_cast<std::uint16_t>(recordLength);
  std::memcpy(&header[4], &count, 4);
  std::memcpy(&header[8], &headerLength, 2);
  std::memcpy(&header[10], &length, 2);
  // Builds one field descriptor: the name from byte 0, padded with zeros, the type letter at byte
  // 11 and the field length at byte 16.
  auto field = [](const char* name, char type, int size) {
    std::string d(32, '\0');
    std::memcpy(&d[0], name, std::strlen(name));
    d[11] = type;
    d[16] = static_cast<char>(size);
    return d;
  };
  std::string bytes = header + field("IDS", 'N', idLength) + field("BROKERNAME", 'C', nameLength) + "\r";
  for (const auto& [id, name] : brokers) {
    std::string number = std::to_string(id);
    std::string gbk = plat::Utf8ToGbk(name);
    // A space marks the record as not deleted. The number is right-aligned and the name filled up
    // with spaces, counted in GBK bytes: three Chinese characters take 6 and leave 14. An id over
    // 6 digits or a name over 20 bytes would make the padding count wrap around.
    bytes += " " + std::string(idLength - number.size(), ' ') + number + gbk + std::string(nameLength - gbk.size(), ' ');
  }
  return bytes;
}

TEST_F(DrawViewTest, BrokerQueueNamesABrokerOnlyOnItsExactNumber) {
  StartWithMarkets();
  TMarketData* hk = Markets().GetMarket(2);
  ASSERT_TRUE(hk && hk->extQuotes);
  ASSERT_EQ(hk->info.marketType, kMarketStockHk);
  ExtQuote& ext = hk->extQuotes[0];
  ext.bidCount = 3;
  ext.bids[0] = {0, 101};
  ext.bids[1] = {1, 2};     // the second price level starts
  ext.bids[2] = {0, 150};   // no such broker: 101 is only the nearest lower
  ext.askCount = 1;
  ext.asks[0] = {0, 300};   // the file's last record
  TestChart& view = NewChart(true);
  view.attributes.stock.Set(2, 0, 0);
  const std::string file = Cfg("Brokerlist.dbf");
  plat::testing::MessageBoxRecorder boxes;

  // No file has been written yet. A failed toggle reports its reason and leaves the queue off, so
  // the next try starts from the same state.
  view.QuotePart().ToggleBrokerQueue();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "经纪商序号文件丢失，无法显示经纪队列。  ");
  EXPECT_EQ(boxes.last().caption, "警告");
  EXPECT_FALSE(view.QuotePart().BrokerQueueShown());

  // Three bytes can't hold the 32-byte header, so the file exists but can't be read as a table.
  ASSERT_TRUE(plat::WriteFileAtomic(file, "dbf"));
  view.QuotePart().ToggleBrokerQueue();
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "经纪商序号文件格式错误，无法显示经纪队列。  ");
  EXPECT_FALSE(view.QuotePart().BrokerQueueShown());

  // The next toggle succeeds without a new view, so the failed attempts are not remembered.
  ASSERT_TRUE(plat::WriteFileAtomic(file, BrokerFile({{100, "甲证券"}, {101, "乙证券"}, {300, "丙证券"}})));
  view.QuotePart().ToggleBrokerQueue();
  EXPECT_EQ(boxes.count(), 2u);
  EXPECT_TRUE(view.QuotePart().BrokerQueueShown());
  EXPECT_EQ(view.MenuItems().brokerQueue->text().toStdString(), "显示成交明细(&B)");

  // Row 0 has no broker and row r shows entry r - 1. Bid row 2 is the entry that starts a price
  // level, row 3 holds the unknown 150, and row 4 lies beyond the three entries.
  struct Cell {
    int side, row;
    const char* name;
  } cells[] = {{0, 0, ""}, {0, 1, "乙证券"}, {0, 2, ""}, {0, 3, ""}, {0, 4, ""}, {1, 1, "丙证券"}, {1, 2, ""}};
  for (const Cell& c : cells) EXPECT_EQ(view.QuotePart().GetBrokerName(c.side, c.row), c.name) << c.side << " " << c.row;

  view.QuotePart().ToggleBrokerQueue();
  EXPECT_FALSE(view.QuotePart().BrokerQueueShown());
  EXPECT_EQ(view.MenuItems().brokerQueue->text().toStdString(), "显示经纪队列(&B)");
}

TEST_F(DrawViewTest, DepthRowDoubleClickHandsItsPriceOn) {
  StartWithMarkets();
  TMarketData* shfe = Markets().GetMarket(1);
  RealQuote& q = shfe->quotes[0];
  // Quotes hold whole numbers and the handler gets them divided by 100: 999 arrives as 9.99 and
  // 1002 as 10.02.
  q.previousClose = 1000;
  q.last = 1001;
  q.bids[0] = {999, 3};
  q.asks[0] = {1002, 4};
  TestChart& view = NewChart(true);
  view.attributes.stock.Set(1, 0, 0);
  Resize(view.QuotePart().Width() + 300, 600);
  view.QuotePart().PaintSheet();
  std::vector<std::pair<double, int>> handed;
  // Takes the place of the frame's order entry and collects price and side, 0 for a bid and 1 for
  // an ask.
  view.QuotePart().SetOrderPriceHandler([&](const STKPTR& stock, double price, int side) {
    EXPECT_EQ(stock.index, 0);
    handed.push_back({price, side});
  });
  // Row 5 is the best bid and row 4, directly above it, the best ask.
  const plat::RECT bid = view.QuotePart().LevelRowRect(5);
  const plat::RECT ask = view.QuotePart().LevelRowRect(4);
  ASSERT_GT(bid.bottom, bid.top);
  ASSERT_GT(ask.bottom, ask.top);
  view.active = 0;
  EXPECT_FALSE(view.QuotePart().SheetDoubleClick(bid.left + 1, bid.top));   // only in the active pane
  view.active = 1;
  // A real double click on the sheet goes the same way.
  view.InitView();
  const plat::LPARAM at = plat::MAKELPARAM(static_cast<std::uint16_t>(bid.left + 1), static_cast<std::uint16_t>(bid.top));
  // The message sequence of a real double click. It must hand the price over once, so the two
  // ordinary presses and releases around it may not add entries.
  plat::SendMessage(view.QuotePart().Sheet()->Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
  plat::SendMessage(view.QuotePart().Sheet()->Handle(), plat::WM_LBUTTONUP, 0, at);
  plat::SendMessage(view.QuotePart().Sheet()->Handle(), plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, at);
  plat::SendMessage(view.QuotePart().Sheet()->Handle(), plat::WM_LBUTTONUP, 0, at);
  // The last pixel still inside the row, as the right and bottom edges of a rectangle don't belong
  // to it.
  EXPECT_TRUE(view.QuotePart().SheetDoubleClick(ask.right - 1, ask.bottom - 1));
  EXPECT_FALSE(view.QuotePart().SheetDoubleClick(ask.left, ask.bottom + 1000));
  EXPECT_EQ(handed, (std::vector<std::pair<double, int>>{{9.99, 0}, {10.02, 1}}));
}

// The main frame's order entry, recorded.
class OrderEntryFrame : public PageFrame {
 public:
  // Registers itself as the shell's page frame for as long as it lives; the destructor clears the
  // pointer so that the shell doesn't keep the address of a destroyed frame. The shell must
  // therefore outlive it.
  explicit OrderEntryFrame(ShellContext& shell) : shell_(shell) { shell_.pageFrame = this; }
  ~OrderEntryFrame() override { shell_.pageFrame = nullptr; }
  plat::HWND FrameHandle() const override { return 0; }
  void ShowToolsForPane(TMultiViewChild&) override {}
  void MarkChartPeriod(std::string_view, std::string_view) override {}
  void MarkChartAxis(std::string_view) override {}
  bool SetTradeContract(const STKPTR&) override { return false; }
  // Records the order and answers true, which tells the caller that the price was accepted. The
  // other overrides are there to make the class complete and do nothing or return an empty answer.
  bool SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) override {
    orders.push_back({stock.index, price, buy});
    return true;
  }
  bool AutoSavePage() const override { return false; }
  void BroadcastViewCommand(int, const STKPTR&, int, std::intptr_t) override {}
  void RebuildPageMenus(int) override {}
  void ActivateFrame() override {}
  struct Order {
    int index;
    double price;
    bool buy;
  };
  std::vector<Order> orders;

 public:
  bool ModifyIndexFormula(plat::HWND, std::string_view) override { return false; }
  const zenterm::CZkIndexManager* IndexManager() const override { return nullptr; }
  void RunIndexManager() override {}
  void ToggleDrawingPalette() override {}
  zenterm::IInfoDialogs* InfoDialogs() const override { return nullptr; }
  zenterm::InstrumentPicker* Picker() const override { return nullptr; }
  zenterm::LinePalette* DrawingPalette() override { return nullptr; }

 private:
  ShellContext& shell_;
};

TEST_F(DrawViewTest, DepthRowsGoToTheFramesOrderEntryByDefault) {
  StartWithMarkets();
  RealQuote& q = Markets().GetMarket(1)->quotes[0];
  q.last = 1001;
  q.bids[0] = {999, 3};
  q.asks[0] = {1002, 4};
  TestChart& view = NewChart(true);
  view.attributes.stock.Set(1, 0, 0);
  Resize(view.QuotePart().Width() + 300, 600);
  view.InitView();
  view.QuotePart().PaintSheet();
  view.active = 1;
  // Hides the fixture's member of the same name within this test. No price handler is set on the
  // panel, so the double clicks fall through to this frame.
  OrderEntryFrame frame{shell.Get()};
  const plat::RECT bid = view.QuotePart().LevelRowRect(5);
  const plat::RECT ask = view.QuotePart().LevelRowRect(4);
  // The ask is clicked first and becomes order 0: taking an ask is a buy at 10.02, taking a bid a
  // sale at 9.99.
  ASSERT_TRUE(view.QuotePart().SheetDoubleClick(ask.left + 1, ask.top));
  ASSERT_TRUE(view.QuotePart().SheetDoubleClick(bid.left + 1, bid.top));
  ASSERT_EQ(frame.orders.size(), 2u);
  EXPECT_DOUBLE_EQ(frame.orders[0].price, 10.02);
  EXPECT_TRUE(frame.orders[0].buy);
  EXPECT_DOUBLE_EQ(frame.orders[1].price, 9.99);
  EXPECT_FALSE(frame.orders[1].buy);
}

}  // namespace
}  // namespace zenterm
