// The query pages of the main window: the order, fill, journal and funds/holdings lists with the
// filter bars over them and the footers under them, the 1 s re-query timer, the export of a
// page's list, and the selected order's detail below the order query list.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/main/query_pages.h"

class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace deltrex {

class PageFrame;
enum class FramePage;
class TCustomNewList;

// What the query pages need of the main window and of the other pages.
class QueryHost {
 public:
  // The funds panel and the holdings panel of the funds/holdings page.
  virtual QWidget* FundPanel() = 0;
  virtual QWidget* HoldPanel() = 0;
  // The trading panel's page control, whose page changes the pages follow.
  virtual QTabWidget* MainPageControl() = 0;
  // "资金流水" of the journal kind.
  virtual QRadioButton* FundJournalButton() = 0;
  // A list made here joins the window's lists (layouts, rows from `state`).
  virtual void AddList(FrameList id, TCustomNewList* list, ListState* state) = 0;
  virtual void ExpandQuickCode(QLineEdit* edit, std::string_view name) = 0;
  // "全部撤单" of the order list.
  virtual void WithdrawAllOrders() = 0;

 protected:
  ~QueryHost() = default;
};

class QueryController {
 public:
  QueryController(PageFrame& frame, QueryHost& host);
  ~QueryController();

  QueryPages& Pages() { return *pages_; }
  // The page state from the settings, the lists' keys and colours, the bars and the order detail.
  void Build();
  // Footers, the holdings lists shown, the lists' enabled state and the order detail.
  void Sync();
  // The list an export label of the current page writes: the order, fill or holdings list.
  std::optional<FrameList> ExportList() const;
  // "导出…查询数据": the list of the current page into a file the user picks (the documents folder
  // offered); the path written, empty when nothing was.
  std::string ExportQueryList();
  // The 1 s re-query timer's tick (the QTimer calls it; tests call it directly).
  void tmrRecvMessageTimer();
  // The order query list's click or key-up: the selected order's detail below the list.
  void ShowQueriedOrder();

 private:
  struct Bar {
    QHBoxLayout* row = nullptr;
    QLabel* footer = nullptr;
  };
  void ApplySettings();
  void AddFundList();
  void ConnectListEvents();
  void BuildQueryBars();
  Bar BarredPage(FramePage page, FrameList listId);
  QDateEdit* DateEdit(QWidget* parent, const char* name, int* value);
  QPushButton* Button(QWidget* parent, const char* name, const char* caption, std::function<void()> onClick);
  QPushButton* ExportLabel(QWidget* parent, const char* name, const char* caption);
  void CodeEdit(QWidget* parent, QHBoxLayout* bar, const char* name, std::string* code, bool orders);
  // "查历史" with its dates and 查询 button, shown while the box is on.
  QCheckBox* HistoryBox(QWidget* parent, QHBoxLayout* bar, const char* box, const char* start, const char* end,
                        const char* query, int* from, int* to, std::function<void(bool)> onToggle,
                        std::function<void()> onQuery);
  void BuildOrderBar();
  void BuildFillBar();
  void BuildJournalBar();
  void BuildHoldingsBar();
  void BuildOrderDetail();
  void SyncOrderDetail();

  PageFrame& f_;
  QueryHost& host_;
  std::unique_ptr<QueryPages> pages_;
  std::vector<std::pair<QLabel*, bool>> queryFooters_;   // footer, true for the order list
  std::vector<QRadioButton*> queryBusinModes_;
  // The order detail's labels below the order query list and the controls they show.
  std::vector<std::pair<QLabel*, const ControlState*>> orderDetailLabels_;
  QWidget* orderDetail_ = nullptr;
  QTimer tmrRecvMessage;
  // The context of the pages' connections: gone before the members they use.
  QObject signals_;
};

}  // namespace deltrex
