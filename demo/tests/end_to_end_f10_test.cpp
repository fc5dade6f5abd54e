// zenterm on the demo market, offscreen: after the login the empty pane's 背景资料 choice opens
// the F10 view, which is shown a copper contract, asks the information server for its index and
// first section, and shows that section's text; command 52 opens the ranking of a market group,
// whose chain of answers fills all nine panels.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "analysis/app/program.h"
#include "analysis/controls/xp_button.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/quotes/inte_sort.h"
#include "analysis/quotes/text_form.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using EndToEndF10 = EndToEndLoggedIn;

// The lambda is a small state machine: it runs again on each driver tick, returns false to wait
// for a later tick, and returns true to end the run.
TEST_F(EndToEndF10, TheF10ViewShowsTheFirstSectionOfAContract) {
  enum class Step { Connected, Opening, Reading } step = Step::Connected;
  std::string name, title, text;
  int tabs = 0;
  STKPTR contract;
  const std::string failure = RunLoggedIn([&](TMFrame&, TMultiViewMain& page) {
    if (step == Step::Connected) {
      contract = DemoCopperContract(Context().Markets());
      // Ending the run here leaves contract empty, so the test stops at its own assertion with a
      // clear message instead of waiting for the deadline.
      if (contract.IsEmpty()) return true;
      plat::PostMessage(page.Handle(), WM_PANE_SHOW + 4, 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
      step = Step::Opening;
      return false;
    }
    TTextForm* f10 = FindView<TTextForm>(page);
    if (!f10 || !f10->initialised) return false;
    // The view gets the contract once, on the first tick that finds it initialised; moving to
    // Reading keeps later ticks from sending the command again.
    if (step == Step::Opening) {
      f10->ViewCommand(kCmdShowStock, contract, 0, 0);
      step = Step::Reading;
      return false;
    }
    // The text is filled while the program runs on between ticks, so an empty one means the
    // section has not come yet.
    if (f10->Text()->Text().empty()) return false;
    const NameTableEntry* entry = Context().Markets().GetNameEntry(contract.Packed());
    name = entry ? plat::FieldToUtf8(entry->name, sizeof entry->name) : "";
    title = plat::GbkToUtf8(f10->Entry(0).TitleGbk());
    text = f10->Text()->Text();
    // Each entry that is not empty adds 1, so the sum is the number of sections among the 16
    // slots.
    for (int k = 0; k < 16; ++k) tabs += !f10->Entry(k).Empty();
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_FALSE(contract.IsEmpty()) << "no copper contract in the demo market";
  EXPECT_EQ(title, "公司概况");
  EXPECT_EQ(text, name + "：合约概况与交易规则。");
  EXPECT_EQ(tabs, 8) << "the copper contracts have the further demo sections";
}

// The F10 view's hidden 联动 item, on while the main window's 联动 links every pane: unlinking
// the view unticks the main window's item.
TEST_F(EndToEndF10, UnlinkingTheF10ViewUnticksTheMainMenusLink) {
  bool opened = false, ticked = false, unticked = false;
  int waits = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    TMenuItem* item = frame.Menus()->Item("N11");
    if (!item) return true;
    TTextForm* f10 = OpenedView<TTextForm>(page, 4, opened);   // 背景资料
    if (!f10) return false;
    if (!ticked) {
      // A link that is already on is switched off first, so the next toggle always goes from off
      // to on: ticked, unticked, ticked.
      if (item->Checked) frame.Menus()->Views().ToggleLink();
      frame.Menus()->Views().ToggleLink();   // on: every pane follows
      ticked = item->Checked && f10->linked;
      // Without the link there is nothing to undo; the run ends with ticked false, which fails the
      // expectation below.
      if (!ticked) return true;
      f10->NTXTS1Click();
      return false;
    }
    unticked = !f10->linked && !item->Checked;
    // Later ticks poll for the result. The 101st unsuccessful look gives up, after about two
    // seconds at 20 ms a tick, well before the run's deadline.
    return unticked || ++waits > 100;
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(unticked);
}

TEST_F(EndToEndF10, TheRankingOfAMarketGroupFillsItsPanels) {
  bool asked = false, ranked = true;
  std::vector<std::size_t> rows;
  std::vector<double> dayRise;
  std::size_t members = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    if (!asked) {
      page.panes.GetAt(0)->Activate();
      frame.ExecCommand(52);
      asked = true;
      return false;
    }
    TInteSort* ranking = FindView<TInteSort>(page);
    // Panel 8 is the last of the nine, so rows in it are taken as the sign that the chain of
    // answers is through.
    if (!ranking || ranking->Model().Panel(8).empty()) return false;
    members = ranking->Model().Members().size();
    // These vectors are filled in a single tick, since the lambda returns true right after; a
    // second pass would append duplicates.
    for (int p = 0; p < kRankingPanels; ++p) rows.push_back(ranking->Model().Panel(p).size());
    for (const ISCI& item : ranking->Model().Panel(0)) {
      dayRise.push_back(item.value2);
      // One row with the missing flag turns ranked false for good.
      ranked = ranked && (item.flags & kValue1Missing) == 0;
    }
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_GT(members, 0u);
  // A panel holds at most 20 rows: 35 members give 20, 12 members give 12.
  EXPECT_EQ(rows, std::vector<std::size_t>(kRankingPanels, std::min<std::size_t>(members, 20)));
  // Ascending order read from the back is descending order from the front; equal neighbours pass.
  EXPECT_TRUE(std::is_sorted(dayRise.rbegin(), dayRise.rend())) << "the day's rise ranking is descending";
  // A column of zeros would also count as sorted, so at least one figure must differ from zero.
  EXPECT_TRUE(std::any_of(dayRise.begin(), dayRise.end(), [](double v) { return v != 0; }))
      << "the figures come from the answers";
  EXPECT_TRUE(ranked) << "every ranked row has a live last price";
}

}  // namespace
}  // namespace zenterm
