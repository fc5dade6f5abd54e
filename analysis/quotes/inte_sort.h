// The integrated ranking view (view kind 8192): nine rankings of one market-group block in a
// 3 x 3 grid of panels, filled from a chain of six sorted-list answers (kinds 1, 6, 2, 3, 4, 5),
// with a keyboard and mouse selection that opens a chart of the chosen instrument. GUI thread.
#pragma once

#include <QMenu>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/command_views.h"
#include "platform/gdi_handles.h"

class QAction;

namespace zenterm {

class ISortRequests;
class MarketRegistry;

inline constexpr int kRankingPanels = 9;
inline constexpr int kMaxRankingMembers = 7168;

// Colour bits of ISCI::flags.
enum : std::uint32_t {
  kValue2Rising = 0x02, kValue2Neutral = 0x04, kValue2Unchanged = 0x08,
  kValue1Rising = 0x20, kValue1Missing = 0x40, kValue1Unchanged = 0x80,
};

// One ranking row.
struct ISCI {
  char name[12];   // GBK, zero-filled
  double value1;   // last price
  double value2;   // the ranking's figure
  std::uint32_t flags;
  STKPTR stock;
};

// The panels' titles as stored (UTF-8 here).
extern const char* const kInteSortTitles[kRankingPanels];

// The right a block id needs to be ranked (market, kind for HasMarketRight), or nothing when the
// id is not one of the six market-group blocks N+1, N+2, N+5, N+G+1, N+G+2, N+G+5.
struct RankingRight {
  int market;
  int kind;
};
std::optional<RankingRight> EligibleRankingBlock(int block, int marketCount, int groupCount0);

// Layout: the font height for a client width (15..25) and the data rows of a panel.
int RankingFontHeight(int clientWidth);
int RankingRowsPerPanel(int clientHeight, int rowHeight);

// The selection after an arrow key (plat::VK_LEFT..VK_DOWN).
struct PanelRow {
  int panel;
  int row;
  friend bool operator==(const PanelRow&, const PanelRow&) = default;
};
PanelRow MoveRankingSelection(int key, PanelRow at, int rowsPerPanel);

// The request that follows an answer of the kind: {kind, column}; nothing after kind 5.
struct RankingRequest {
  int kind;
  int column;
};
std::optional<RankingRequest> NextRankingRequest(int answeredKind);

// The rankings of one block from the answer files. Prices stored from an answer (kinds 1 and 3)
// stay in the model's own snapshot: the live quotes are never written.
class InteSortModel {
 public:
  struct Snapshot {
    std::uint32_t last = 0, previousClose = 0, high = 0, low = 0;
  };

  // The names and live quotes of the ranked rows come from markets.
  explicit InteSortModel(const MarketRegistry& markets) : markets_(markets) {}

  // The block's members in block order (at most 7168).
  void SetMembers(std::vector<STKPTR> members);
  const std::vector<STKPTR>& Members() const { return members_; }
  // Rows the panels keep: max(20, rowsPerPanel).
  void SetRowsPerPanel(int rows) { rowsPerPanel_ = rows; }
  // Computes the panels of the kind from the answer's records; the panels filled (empty for a
  // kind outside 1-6 or no members). elapsed/total: the trading minutes of the members' group.
  std::vector<int> Compute(int kind, std::span<const std::uint8_t> file, int elapsedMinutes, int totalMinutes);

  const std::vector<ISCI>& Panel(int i) const { return panels_[static_cast<std::size_t>(i)]; }
  const Snapshot& SnapshotOf(int member) const { return snapshots_[static_cast<std::size_t>(member)]; }

 private:
  struct Pass {
    int panel;
    bool descending;
    double initial;
  };
  void RunPass(int kind, const Pass& pass, std::span<const std::uint8_t> file, int elapsed, int total);
  void FillPanel(int kind, const Pass& pass, int n);

  const MarketRegistry& markets_;
  std::vector<STKPTR> members_;
  std::vector<Snapshot> snapshots_;
  std::vector<STKPTR> ranked_;
  std::vector<double> values_;
  int rowsPerPanel_ = 0;
  std::array<std::vector<ISCI>, kRankingPanels> panels_;
};

class TInteSort : public TChildView, public RankingViewOps {
 public:
  TInteSort(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
            SplitNode* node);
  ~TInteSort() override;

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void InitView() override;
  void ApplyColors() override;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  std::optional<STKPTR> SelectedItem() const override;

  void SetBlock(int block);
  void RequestRankings();
  void ComputeRanking(int kind, const std::string& file);
  // The answer file of a WM_SORTED_LIST_READY number.
  static std::string AnswerFile(int number);

  // The requests go here instead of the connected client (tests); null: the connected one.
  void SetSortRequests(ISortRequests* requests) { requests_ = requests; }
  int Block() const { return static_cast<int>(attributes.currentBlock); }
  int CurrentPanel() const { return currentPanel; }
  int SelectedRow(int panel) const { return selectedRow[static_cast<std::size_t>(panel)]; }
  int RowsPerPanel() const { return rowsPerPanel; }
  int FontHeight() const { return fontHeight; }
  const InteSortModel& Model() const { return model_; }
  const VIEW_ATTR_12& OpenAttr() const { return openAttr; }

 protected:
  void FormPaint(plat::HDC dc) override;
  void FormResize() override;
  void FormClose(CloseAction& action) override;

 private:
  void LoadMembers();
  ISortRequests* Requests() const;
  void Ask(ISortRequests& client, int kind, int column);
  void KeyDown(int key);
  void Select(PanelRow to);
  void MouseDown(int x, int y);
  void PaintPanel(plat::HDC dc, int panel, const plat::RECT& area);
  // The text of a value in its allowance, measured in the panel font selected into dc: "*" when
  // it does not fit.
  static std::string FittedValue(plat::HDC dc, double value, int panel, bool second, int allowance);
  void StartRequestDelay();

  InteSortModel model_;
  int currentPanel = 0;
  std::array<int, kRankingPanels> selectedRow{};
  VIEW_ATTR_12 openAttr;
  plat::GdiHandle<plat::HFONT> panelFont;
  int rowsPerPanel = 0, rowHeight = 16, nameWidth = 40;
  int fontHeight = 0;
  bool laidOut = false;
  int requestedRows = 0;   // rowsPerPanel when the chain was last started
  bool requestPending = false;
  ISortRequests* requests_ = nullptr;
  std::unique_ptr<QMenu> PopupMenu1;
  QAction* NISS1 = nullptr;
};

// The factory of view kind 8192.
TMultiViewChild* CreateInteSort(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                EArray<VIEW_ATTR_12>* history, SplitNode* node);

}  // namespace zenterm
