// The main window's lists after each sync with the session's rows, logged in to the simulated
// back end: a sync passes over a list whose rows and lines are as it left them, so every way a
// handler writes a list's rows must still reach the screen at the next sync, and a list changed
// on screen must be given its rows again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

class ListSyncWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The lists a sync fills: one bound to its page's list state, and two copied from their own
  // fields (the picked quote codes, the contract page's rows).
  struct Bound {
    const char* name;
    FrameList list;
    std::function<RowList&(SessionModel&)> rows;
  };
  static std::vector<Bound> Lists() {
    return {{"order query", FrameList::OrderQuery, [](SessionModel& m) -> RowList& { return m.bank.query.orders.Rows; }},
            {"picked codes", FrameList::PickedQuoteCodes,
             [](SessionModel& m) -> RowList& { return m.system.chosenCodes.Rows; }},
            {"contract rows", FrameList::ContractMargins,
             [](SessionModel& m) -> RowList& { return m.marginRows.Lines; }}};
  }
  static StringList Three() { return {"1001|a|1|", "1002|b|2|", "1003|c|3|"}; }
};

TEST_F(ListSyncWindow, EveryWriteToAListsRowsShowsAtTheNextSync) {
  struct Write {
    const char* what;
    std::function<void(RowList&)> write;
  };
  const Write writes[] = {
      {"a row added", [](RowList& r) { r.push_back("1004|d|4|"); }},
      {"a row rewritten through its index", [](RowList& r) { r[1] = "1002|b|20|"; }},
      {"a row rewritten through at", [](RowList& r) { r.at(2) = "1003|c|30|"; }},
      {"the last row rewritten", [](RowList& r) { r.back() = "1003|c|31|"; }},
      {"a row taken out", [](RowList& r) { r.erase(r.begin()); }},
      {"a row put in", [](RowList& r) { r.insert(r.begin() + 1, "1009|z|9|"); }},
      {"the last row dropped", [](RowList& r) { r.pop_back(); }},
      {"the rows cleared", [](RowList& r) { r.clear(); }},
      {"the rows replaced", [](RowList& r) { r = StringList{"2001|x|1|"}; }},
      {"the rows given from another list", [](RowList& r) {
         const RowList other{"3001|y|1|", "3002|y|2|"};
         r = other;
       }},
      {"the rows sorted in place", [](RowList& r) { std::sort(r.Edit().rbegin(), r.Edit().rend()); }},
      {"a row changed through a loop", [](RowList& r) {
         for (std::string& row : r) row += "x|";
       }},
  };
  TfrmMain& w = OpenWithEveryPage();
  for (const Bound& b : Lists()) {
    TCustomNewList* list = w.List(b.list);
    ASSERT_NE(list, nullptr) << b.name;
    for (const Write& write : writes) {
      RowList& rows = b.rows(w.Model());
      rows = Three();
      w.SyncFromModel();
      ASSERT_EQ(list->Lines(), Three()) << b.name << ", before " << write.what;
      w.SyncFromModel();   // nothing changed: passed over
      write.write(rows);
      w.SyncFromModel();
      EXPECT_EQ(list->Lines(), rows.All()) << b.name << ": " << write.what;
      EXPECT_EQ(list->RowCount(), static_cast<int>(rows.size())) << b.name << ": " << write.what;
    }
  }
}

TEST_F(ListSyncWindow, AListChangedOnScreenIsGivenItsRowsAgain) {
  TfrmMain& w = OpenWithEveryPage();
  for (const Bound& b : Lists()) {
    TCustomNewList* list = w.List(b.list);
    ASSERT_NE(list, nullptr) << b.name;
    b.rows(w.Model()) = Three();
    w.SyncFromModel();
    list->ClearLines();
    w.SyncFromModel();
    EXPECT_EQ(list->Lines(), Three()) << b.name << ": cleared";
    list->SetLine(0, "1001|changed|");
    w.SyncFromModel();
    EXPECT_EQ(list->Lines(), Three()) << b.name << ": a line rewritten";
    list->AddLine("1005|e|5|");
    w.SyncFromModel();
    EXPECT_EQ(list->Lines(), Three()) << b.name << ": a line added";
  }
}

}  // namespace
}  // namespace deltrex
