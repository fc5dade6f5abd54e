// Test doubles of the page model's neighbours: a main frame that records what the pages ask of
// it, and content views of every kind that record the pane operations they get.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <string>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_factory.h"
#include "analysis/shell/view_services.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {

// What the fake views and frame were asked, one line per call ("8193 init").
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline int CountCalls(const std::string& line) {
  int n = 0;
  for (const std::string& c : Calls()) n += c == line;
  return n;
}

class FakeFrame : public PageFrame {
 public:
  plat::HWND FrameHandle() const override { return window.Handle(); }
  void ShowToolsForPane(TMultiViewChild& pane) override { Calls().push_back("tools " + std::to_string(pane.ViewKind())); }
  void MarkChartPeriod(std::string_view item, std::string_view button) override {
    Calls().push_back("period " + std::string(item) + " " + std::string(button));
  }
  void MarkChartAxis(std::string_view item) override { Calls().push_back("axis " + std::string(item)); }
  bool SetTradeContract(const STKPTR& stock) override {
    Calls().push_back("contract " + std::to_string(stock.market) + ":" + std::to_string(stock.index));
    return true;
  }
  bool AutoSavePage() const override { return autoSave; }
  void BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2) override {
    Calls().push_back("broadcast " + std::to_string(code) + " " + std::to_string(stock.market) + ":" +
                      std::to_string(stock.index) + " " + std::to_string(p1) + " " + std::to_string(p2));
  }
  void RebuildPageMenus(int position) override { Calls().push_back("menus " + std::to_string(position)); }
  void ActivateFrame() override { ++frameActivations; }

  MessageLog window;
  bool autoSave = false;
  int frameActivations = 0;
 public:
  bool ModifyIndexFormula(plat::HWND, std::string_view) override { return false; }
  bool SetOrderPriceFromChart(const zenterm::STKPTR&, double, bool) override { return false; }
  const zenterm::CZkIndexManager* IndexManager() const override { return nullptr; }
  void RunIndexManager() override {}
  void ToggleDrawingPalette() override {}
  zenterm::IInfoDialogs* InfoDialogs() const override { return nullptr; }
  zenterm::InstrumentPicker* Picker() const override { return nullptr; }
  zenterm::LinePalette* DrawingPalette() override { return nullptr; }
};

// A content view of any kind that records its operations. It takes over a handed RowList the
// way the chart and F10 views do, and answers the page's state and chart calls.
class FakeView : public TChildView,
                 public TrendViewOps,
                 public ChartKeyOps,
                 public RowListOps,
                 public ReportStateOps,
                 public KLineStateOps {
 public:
  FakeView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history, SplitNode* node,
           int kind)
      : TChildView(page, attr, data, history, node) {
    if (attr) {
      attributes = *attr;
    } else {
      InitViewAttr(Shell(), kind, &attributes);
    }
    attributes.kind = static_cast<std::uint16_t>(kind);
    TakeRowList(attributes);
    Log("create");
  }
  ~FakeView() override { ReleaseRowList(held); }

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override {
    Log("command " + std::to_string(code) + " " + std::to_string(stock.market) + ":" + std::to_string(stock.index) +
        " " + std::to_string(p1));
    if (code == 1 && p2) {
      VIEW_ATTR_12 given = *reinterpret_cast<VIEW_ATTR_12*>(p2);
      attributes.stock = given.stock;
      TakeRowList(given);
    }
    return 0;
  }
  void InitView() override { Log("init"); }
  void ViewActivated() override { Log("activated"); }
  void ViewDeactivated() override { Log("deactivated"); }
  void ToggleTickChart() override {
    attributes.viewFlags ^= kViewFlagTickChart;
    Log("toggle");
  }
  void ShowHistoryDay(std::uint32_t day) override { Log("day " + std::to_string(day)); }
  bool InfoPanelVisible() const override { return info; }
  void FormKeyDown(std::uint16_t key, unsigned shift) override {
    Log("key " + std::to_string(key) + " " + std::to_string(shift));
  }
  RowList* HeldRowList() const override { return held; }
  int RowListPosition() const override { return heldPos; }
  ReportPaneState ReportState() const override { return report; }
  KLinePaneState KLineState() const override { return kline; }

  void Log(const std::string& what) { Calls().push_back(std::to_string(ViewKind()) + " " + what); }

  RowList* held = nullptr;
  int heldPos = 0;
  bool info = true;
  ReportPaneState report;
  KLinePaneState kline;

 private:
  void TakeRowList(VIEW_ATTR_12& a) {
    if (RowList* list = Shell().rowLists.Of(a.rowList)) {
      ReleaseRowList(held);
      held = list;
      heldPos = a.rowListPos;
    }
    a.rowList = 0;
  }
};

inline void RegisterFakeViews(ShellContext& shell, std::initializer_list<int> kinds) {
  for (int kind : kinds) {
    shell.views.Register(kind, [kind](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                     EArray<VIEW_ATTR_12>* history, SplitNode* node) -> TMultiViewChild* {
      return new FakeView(page, attr, data, history, node, kind);
    });
  }
}

inline void UnregisterViews(ShellContext& shell) {
  for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes}) {
    shell.views.Register(kind, nullptr);
  }
}

// Panes that left a page are deleted once control is back in the loop.
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Handles every message waiting, and those their handlers post in turn.
inline void Drain() {
  for (int i = 0; i < 4; ++i) plat::ProcessMessages();
}

// Writes the user's blocks.ini with the sections given (UTF-8) and makes a block table of it the
// shell's; the table goes back out with the returned object.
struct ShellBlocks {
  ShellBlocks(ShellContext& shell, const std::string& sections) : shell(shell) {
    const std::string file = "[FileInfo]\r\nVersion=1\r\n\r\n" + sections;
    EXPECT_TRUE(plat::WriteFileAtomic(UserFile(shell.App().Settings(), "blocks.ini"), plat::Utf8ToGbk(file)));
    table = std::make_unique<TBlockGroup>(shell.App().Settings(), shell.App().Markets());
    shell.blockTable = table.get();
  }
  ~ShellBlocks() { shell.blockTable = nullptr; }
  std::uint16_t Id(const char* name) const { return table->FindGroupByName(name)->id; }
  ShellContext& shell;
  std::unique_ptr<TBlockGroup> table;
};
// Two user blocks of one member each.
inline constexpr char kTwoBlocks[] = "[自选一]\r\nI1=SHFE cu0601\r\n[自选二]\r\nI1=CZCE TA1601\r\n";

// A settings folder (and markets when a test starts them), a recording frame and colours that
// tell the frames apart.
class ShellFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    Calls().clear();
    Context().Settings().colors[0] = plat::RGB(0, 0, 0);         // COLOR01 background
    Context().Settings().colors[39] = plat::RGB(128, 128, 128);  // COLOR40 pane frame
    Context().Settings().colors[40] = plat::RGB(255, 0, 0);      // COLOR41 active pane frame
    shell.Get().pageFrame = &frame;
  }
  void TearDown() override {
    shell.Get().pageFrame = nullptr;
    UnregisterViews(shell.Get());
    FlushDeletes();
    DataRootFixture::TearDown();
  }

  ScopedContext<ShellContext> shell{Context()};   // the tests' own, over the fixture's
  FakeFrame frame;
};

// A page window of the given size with its panes.
class PageFixture : public ShellFixture {
 protected:
  void TearDown() override {
    page.reset();
    ShellFixture::TearDown();
  }
  TMultiViewMain& NewPage(int width, int height, std::uint32_t kind = kPageNew) {
    page = std::make_unique<TMultiViewMain>(shell.Get(), nullptr, kind, "");
    Resize(width, height);
    page->show();
    return *page;
  }
  void Resize(int width, int height) { plat::MoveWindow(page->Handle(), 0, 0, width, height, false); }
  plat::LRESULT Send(plat::UINT msg, TMultiViewChild* pane, plat::WPARAM w = 0) {
    return plat::SendMessage(page->Handle(), msg, w, reinterpret_cast<plat::LPARAM>(pane));
  }
  TMultiViewChild* Pane(int i) { return page->panes.GetAt(i); }
  FakeView* View(int i) { return dynamic_cast<FakeView*>(Pane(i)); }

  std::unique_ptr<TMultiViewMain> page;
};

}  // namespace zenterm::testing
