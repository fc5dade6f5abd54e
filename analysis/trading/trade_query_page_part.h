// The trading panel's query page: its widgets inside the page's place (made at first use), the
// dates and result of its queries, and the statements the library hands back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/trading/trade_query_page_widgets.h"

class QWidget;

namespace zenterm {

class TradeLibrary;
class QueryGate;

// What the page needs of the panel.
class QueryPagePartHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The keyboard goes back to the panel.
  virtual void ReturnFocus() = 0;
  // The interval the panel's queries share.
  virtual QueryGate& Gate() = 0;

 protected:
  ~QueryPagePartHost() = default;
};

class QueryPagePart : public QueryPageWidgetsHost {
 public:
  QueryPagePart(QWidget* place, QueryPagePartHost& host);
  ~QueryPagePart() override;
  QueryPagePart(const QueryPagePart&) = delete;
  QueryPagePart& operator=(const QueryPagePart&) = delete;

  QueryPageWidgets& Widgets();
  // The tab switch to the page: its first tab again with the trading day's dates.
  void Open();
  // After a query's answer: the page shows the result text and the hint.
  void Refresh();
  // The statement asked for on the page: its file shown and deleted, the date box emptied for the
  // next query of the chosen kind; or the failure in red.
  void ShowStatement(const std::string& file, const std::string& failure);
  // 查询 of the tab; tradingTime: market 3 trades now. True once the interval had passed (the
  // last report text goes).
  bool RunQuery(int tab, bool dailyStatement, bool tradingTime);

  std::string startDate, endDate;   // the dates the last query went with
  std::string resultText;           // what the last 查询 said
  bool resultError = false;
  std::string reportText;           // the answer's text
  std::string hint;                 // the hint under the dates, in its colour
  std::uint32_t hintColor = 0xFF0000;

  // ---- QueryPageWidgetsHost
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override;
  void ReturnFocus() override;
  void FocusCurrentPassword() override;
  std::string TradeDate() const override;
  bool HasCfmmc() const override;
  int QueryCfmmc() override;
  void RunQuery(int tab, const QueryPageModel& page) override;
  void PrintResult(const std::string& text) override;
  const TradeAdapterTable& Table() const override;

 private:
  QWidget* place_;
  QueryPagePartHost& host_;
  std::unique_ptr<QueryPageWidgets> widgets_;
};

}  // namespace zenterm
