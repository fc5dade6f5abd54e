// What the quote lists share for one run of the program: the column tables, written back when
// the main frame closes, and the pane services through which the information answers reach
// the panes. Both are installed while the object lives. GUI thread.
#pragma once

#include <functional>

#include "analysis/quotes/quote_columns.h"
#include "analysis/quotes/quote_panes.h"

namespace zenterm {

class QuoteListContext {
 public:
  // settings: whose SETTING.INI keeps the column tables (borrowed); currentPage: the frame's
  // page shown now.
  QuoteListContext(const UtilSettings& settings, std::function<TMultiViewMain*()> currentPage);
  ~QuoteListContext();
  QuoteListContext(const QuoteListContext&) = delete;
  QuoteListContext& operator=(const QuoteListContext&) = delete;

  ColumnTableSet tables;
  QuotePaneServices panes;
};

}  // namespace zenterm
