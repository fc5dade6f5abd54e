// The main frame's commands and message hook over a real page window whose content views are
// fakes: every view of every kind answers the operations the commands and the hook ask of it
// and logs them, and the frame's menus, dialogs and trading panel are logging stand-ins.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "analysis/core/hotkeys.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/messages.h"

namespace zenterm::commandtest {

using namespace frametest;

inline std::string StockText(const STKPTR& s) { return std::to_string(s.market) + ":" + std::to_string(s.index); }

// The menus' handlers, captions and hints.
struct LoggingShell : IShellCommands {
  explicit LoggingShell(CallLog& log) : log(log) {}
  void TradingButton() override { log.push_back("TradingButton"); }
  void TradingItem() override { log.push_back("TradingItem"); }
  void QuoteCycling() override { log.push_back("QuoteCycling"); }
  void ToggleFullScreen() override {
    fullScreen = !fullScreen;
    log.push_back("ToggleFullScreen");
  }
  bool FullScreen() const override { return fullScreen; }
  void CyclePages() override { log.push_back("CyclePages"); }
  void RefreshData() override { log.push_back("RefreshData"); }
  void InfoWindow() override { log.push_back("InfoWindow"); }
  void ExitProgram() override { log.push_back("ExitProgram"); }
  void AlarmSettings() override { log.push_back("AlarmSettings"); }
  void OpenPageClick() override { log.push_back("OpenPageClick"); }
  void SetPageNumber(int page) override { log.push_back("page " + std::to_string(page)); }
  void BuildUserBlockMenu() override { log.push_back("BuildUserBlockMenu"); }
  void SetItemCaption(std::string_view item, std::string_view text) override { captions[std::string(item)] = text; }
  void SetHint(std::string_view control, std::string_view text) override { hints[std::string(control)] = text; }

  CallLog& log;
  bool fullScreen = false;
  std::map<std::string, std::string> captions;
  std::map<std::string, std::string> hints;
};

// The information dialogs with an instrument picker that may be open.
struct PickerDialogs : FakeInfoDialogs {
  using FakeInfoDialogs::FakeInfoDialogs;
  bool PickerChoose(const STKPTR& stock) override {
    if (!pickerOpen) return false;
    log.push_back("picker " + StockText(stock));
    return true;
  }
  bool pickerOpen = false;
 public:
  void ShowInfoLink(const zenterm::STKPTR&, int, int) override {}
  void ShowMessageOfKind(char, std::string_view) override {}
};

// A content view of any kind with every operation the commands and the hook call.
class CommandView : public FakeView,
                    public TrendViewOps,
                    public RowListOps,
                    public DrawViewOps,
                    public TechViewOps,
                    public TechViewOwner,
                    public ReportViewOps,
                    public RankingViewOps,
                    public NewsViewOps {
 public:
  CommandView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
              SplitNode* node, int kind)
      : FakeView(page, attr, data, history, node, kind) {
    // The page added the new view's reference to a handed list.
    if (attr) Take(*attr);
    attributes.rowList = 0;
  }
  ~CommandView() override { ReleaseRowList(held); }

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override {
    Log("cmd " + std::to_string(code) + " " + StockText(stock) + " " + std::to_string(p1) + (p2 ? " +attr" : ""));
    if (code == 1) {
      attributes.stock.Set(stock);
      if (p2) {
        const VIEW_ATTR_12& given = *reinterpret_cast<const VIEW_ATTR_12*>(p2);
        attributes.cycle = given.cycle;
        // A K-line chart keeps no handed list: the reference its opener added goes back.
        if (keepsRows) Take(given);
        else ReleaseRowList(Shell().rowLists.Of(given.rowList));
      }
    }
    return 0;
  }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == WM_REPORT_SORT || msg == plat::WM_KEYDOWN || msg == plat::WM_KEYUP || msg == plat::WM_NCMOUSEMOVE ||
        msg == 0xB000 || msg == 0xB001) {
      Log("message " + std::to_string(msg) + " " + std::to_string(w));
    }
    return FakeView::WndProc(h, msg, w, l);
  }
  void UpdateHotkeyCaptions() override { Log("hotkey captions"); }

  // Trend.
  void ToggleTickChart() override {
    attributes.viewFlags ^= kViewFlagTickChart;
    Log("tick toggle");
  }
  void ShowHistoryDay(std::uint32_t) override {}
  bool InfoPanelVisible() const override { return true; }
  // Row list.
  RowList* HeldRowList() const override { return held; }
  int RowListPosition() const override { return heldPos; }
  // Charts.
  void HandleViewKey(int command) override { Log("key " + std::to_string(command)); }
  void AddToBlock(int block) override { Log("chart to block " + std::to_string(block)); }
  std::uint32_t FlagWord() const override { return flagWord; }
  bool InfoListScrolling() const override { return infoScrolling; }
  // K-line.
  void SetCycle(int code) override {
    attributes.cycle = static_cast<std::uint8_t>(code);
    Log("cycle " + std::to_string(code));
  }
  void CheckCycleMenus() override {}
  bool ExRightsChecked(ExRightsItem item) const override { return exRights == item; }
  void ChooseExRights(ExRightsItem item) override {
    exRights = item;
    Log("ex-rights " + std::to_string(static_cast<int>(item)));
  }
  void OverlayInstrument() override { Log("overlay"); }
  void AnalyseSpread() override { Log("arbitrage"); }
  void ToggleLineTools() override { Log("drawing tools"); }
  void ManageIndicators() override { Log("indicator manager"); }
  void ReverseAxis() override { Log("axis reversal"); }
  void SelectIndex(std::string_view name) override { Log("index " + std::string(name)); }
  TechViewOps& TechOps() override { return *this; }
  // Quote list.
  int RowCount() const override { return static_cast<int>(rows.size()); }
  STKPTR RowStock(int row) const override { return rows[static_cast<std::size_t>(row)]; }
  int GridRow() const override { return gridRow; }
  plat::HWND GridWindow() const override { return Handle(); }
  int TabCount() const override { return static_cast<int>(tabs.size()); }
  int TabBlock(int tab) const override { return tabs[static_cast<std::size_t>(tab)]; }
  void SelectTab(int tab) override { Log("select tab " + std::to_string(tab)); }
  void RemoveTab(int tab) override {
    tabs.erase(tabs.begin() + tab);
    Log("remove tab " + std::to_string(tab));
  }
  void AppendTab(int block, std::string_view caption) override {
    tabs.push_back(block);
    Log("append tab " + std::to_string(block) + " " + std::string(caption));
  }
  void AddBlockTab() override { Log("add block tab"); }
  void CloseBlockTab() override { Log("close block tab"); }
  void AddCurrentToBlock(int block) override { Log("row to block " + std::to_string(block)); }
  // Ranking and news.
  std::optional<STKPTR> SelectedItem() const override { return selected; }
  void N8Click() override { Log("news back"); }

  RowList* held = nullptr;
  int heldPos = 0;
  bool keepsRows = true;
  std::uint32_t flagWord = 0;
  bool infoScrolling = false;
  ExRightsItem exRights = ExRightsItem::kNone;
  std::vector<STKPTR> rows;
  int gridRow = 1;
  std::vector<int> tabs;
  std::optional<STKPTR> selected;

 private:
  void Take(const VIEW_ATTR_12& attr) {
    if (RowList* list = Shell().rowLists.Of(attr.rowList)) {
      ReleaseRowList(held);
      held = list;
      heldPos = attr.rowListPos;
    }
  }
 public:
  void EditColumns() override {}
  void LocateStock(const zenterm::STKPTR&) override {}
};

inline void RegisterCommandViews(ShellContext& shell) {
  for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes}) {
    shell.views.Register(kind, [kind](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                     EArray<VIEW_ATTR_12>* history, SplitNode* node) -> TMultiViewChild* {
      return new CommandView(page, attr, data, history, node, kind);
    });
  }
}

// Handles what is waiting, and what the handlers post in turn.
inline void Drain() {
  for (int i = 0; i < 4; ++i) plat::ProcessMessages();
}

class CommandFixture : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    RegisterCommandViews(frame->Context());
    ReadHotKeys(frame->Context().App().Settings());
    // The frame again, with the menus' stand-in and the picker.
    frame.reset();
    env.commands = &shell;
    env.infoDialogs = &dialogs2;
    BeforeFrame();
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(WidgetFrame()));
    dialog.frame = frame.get();
    frame->menu.tickFirst = false;
  }
  void TearDown() override {
    FrameFixture::TearDown();
  }
  virtual bool WidgetFrame() const { return false; }
  // Neighbours a test puts into env before the frame is made.
  virtual void BeforeFrame() {}

  // A pane under the last one showing a view of the kind; the page's first pane stays empty.
  CommandView& Add(const std::string& name, int kind, STKPTR stock = STKPTR(0, 0, 0), bool linked = false) {
    CommandView& view = AddPane<CommandView>(name, kind, stock);
    view.linked = linked ? 1 : 0;
    return view;
  }
  // What the view of that name logged.
  std::vector<std::string> Of(const std::string& name) const { return Logged(name + " "); }
  CommandView* Active() const { return page ? dynamic_cast<CommandView*>(page->activePane) : nullptr; }
  // Runs a command with a fresh log; views it creates are called "new".
  void Run(int command) {
    log.clear();
    NextViewName() = "new";
    frame->ExecCommand(static_cast<std::int8_t>(command));
  }

  LoggingShell shell{log};
  PickerDialogs dialogs2{log};
};

}  // namespace zenterm::commandtest
