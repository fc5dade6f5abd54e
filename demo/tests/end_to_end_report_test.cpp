// zenterm on the demo market, offscreen: the start page's quote list shows the demo's
// instruments, a live quote change reaches its row, and the column tables are written back to
// the user's SETTING.INI when the program closes.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "analysis/app/program.h"
#include "analysis/controls/xp_button.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/quotes/quote_cells.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Adds nothing to the fixture; it only gives this test a suite name of its own.
class EndToEndReport : public EndToEnd {};

TEST_F(EndToEndReport, StartPageListShowsTheDemoInstrumentsWithLiveQuotes) {
  // Kept in an optional so that it can be ended by hand once the run is over, before the checks.
  std::optional<ConnectAndQuit> answers(std::in_place);

  // These outlive the timer's callback, which captures them by reference and runs again every 20
  // ms; the checks after the run read what its last pass left.
  bool closing = false;
  std::string failure;
  int rows = 0, members = 0, named = 0;
  bool liveChange = false;
  std::string settingFile;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;

  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TMFrame* frame = RunningShell().frame;
    // The close is only posted, so ticks may still come after it; without this flag they could
    // post a second close or overwrite the results.
    if (!frame || closing) return;
    const auto close = [&] {
      closing = true;
      // The path is taken while the program still runs; the file is read after the run, once the
      // close has written it.
      settingFile = UserFile(Context().Settings(), "SETTING.INI");
      plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
    };
    // Tested before the link and page conditions, so a run that never connects ends too.
    if (std::chrono::steady_clock::now() > deadline) {
      failure = rows == 0 ? "the quote list showed no rows" : "no live quote change reached the list";
      close();
      return;
    }
    TMultiViewMain* page = frame->Page();
    if (QuoteLinkState() != 3 || !page) return;
    TReport* list = nullptr;
    for (int i = 0; i < page->panes.GetCount() && !list; ++i) list = dynamic_cast<TReport*>(page->panes.GetAt(i));
    if (!list || !list->initialised || !list->currentBlock) return;
    const MarketRegistry& markets = list->Shell().App().Markets();
    rows = list->RowCount();
    members = list->currentBlock->itemCount;
    // Counted afresh on each tick; otherwise the rows of earlier ticks would add up and exceed the
    // row count.
    named = 0;
    for (int r = 0; r < rows; ++r) named += markets.GetNameEntry(list->RowStock(r).Packed()) != nullptr;
    for (std::size_t r = 0; r < list->Model().rows.size(); ++r) {
      const ReportRow& row = list->Model().rows[r];
      if (row.key32 == 0) continue;
      // The changed quote is live in the store and its 最新 cell shows a price.
      const STKPTR stock = row.stock.Get();
      // The cell takes a row number counted from 1, so r = 0 asks for row 1.
      liveChange = markets.GetMarket(stock.market)->quotes[stock.index].last != 0 &&
                   QuoteCellOf(list->Shell().App().Settings(), markets, stock, 6, static_cast<int>(r) + 1).text != "---";
    }
    if (rows > 0 && liveChange) close();
  });
  RunZentermDriven(driver);
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_GT(rows, 0);
  EXPECT_EQ(rows, members) << "a system block without hidden codes shows every member";
  EXPECT_EQ(named, rows) << "every row is an instrument of the demo market";
  EXPECT_TRUE(liveChange);
  // The sections are numbered from 1, and the default of 0 makes a missing file, section or key
  // fail the check.
  for (int t = 1; t <= kColumnTables; ++t) {
    EXPECT_GT(plat::IniGetInt(settingFile, "TableDef" + std::to_string(t), "Count", 0), 0) << t;
  }
}

}  // namespace
}  // namespace zenterm
