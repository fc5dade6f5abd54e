// What the quote lists share for one run of the program: the column tables, written back when
// the main frame closes, and the pane services through which the information answers reach
// the panes. Both are installed while the object lives. GUI thread.
#pragma once

#include <functional>

#include "analysis/quotes/quote_columns.h"
#include "analysis/quotes/quote_panes.h"

namespace zenterm {

class AppContext;

class QuoteListContext {
 public:
  // app: whose settings' SETTING.INI keeps the column tables and where the pane services are
  // installed (borrowed); currentPage: the frame's page shown now.
  QuoteListContext(AppContext& app, std::function<TMultiViewMain*()> currentPage);
  ~QuoteListContext();
  QuoteListContext(const QuoteListContext&) = delete;
  QuoteListContext& operator=(const QuoteListContext&) = delete;

  ColumnTableSet tables;
  QuotePaneServices panes;

 private:
  AppContext& app_;
};

}  // namespace zenterm
