// The main window's lists: their row layouts (field descriptors and the page each sits on), and
// the per-user store of their column layouts and looks, one INI file under the user's
// configuration folder. A list's key is "_<form>_<list>"; its look values sit in that section,
// each column in "<key>\Columns\<column>" (Visible, Index, Width) and each band in
// "<key>\Band\Band<n>" (ID, Visible, Width, Index).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/main/pages/frame_pages.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {

struct ListRowLayout {
  FrameList List;
  FramePage Page;                    // the page of the main window that holds the list
  std::vector<std::string> Fields;   // "Name|ftType", in row order
};
// Every list of the main window, in the window's order.
const std::vector<ListRowLayout>& MainWindowLists();
const ListRowLayout* FindListRowLayout(FrameList list);
// Columns of a list by the field they show: each value is the field's tag (its place in the
// list's row layout, from 1).
enum class FillColumn { Fee = 12 };
enum class AgentOrderColumn { FilledAmount = 10, CancelledAmount = 11 };
enum class ContractColumn { MarginRatio = 8 };
enum class QuoteColumn { Code = 1, Name = 2, LastPrice = 3 };
// The index of the list's column showing that field, -1 when the list has none.
template <class Column>
int ColumnOf(const TCustomNewList& list, Column column) {
  for (int c = 0; c < list.ColumnCount(); ++c)
    if (list.Column(c).tag == static_cast<int>(column)) return c;
  return -1;
}
// The component name of the column showing field tag - 1 of the list.
std::string ListColumnName(std::string_view list, int tag);
// Builds the list's columns from its descriptors, each headed as the user reads it, and records
// the form it belongs to. Fields without a heading get a hidden column.
void SetUpListColumns(TCustomNewList& list, std::string_view formName, const ListRowLayout& layout);
// Gives the list its bands: the quote lists keep code and name (the combination list its two
// legs) in a band fixed at the left; the agent settings lists and the speed test list show one
// band caption over their columns. Other lists have none.
void SetUpListBands(TCustomNewList& list, std::string_view listName);
// Widens the column to show its whole heading.
void FitColumnToHeading(TCustomNewList& list, int c);
// Hides again the columns without a heading (a stored layout may have shown them).
void HideUnheadedColumns(TCustomNewList& list, const ListRowLayout& layout);

// The store file (Deltrex/ListLayouts.ini in the user's configuration folder).
std::string LayoutStoreFile();
std::string LayoutKey(std::string_view formName, std::string_view listName);
std::string ColumnKey(std::string_view formName, std::string_view listName, std::string_view column);
std::string BandKey(std::string_view formName, std::string_view listName, int band);

// Writes one column's "Visible" ("1" or "0") before any layout loads.
bool ForceColumnVisible(const std::string& store, std::string_view formName, std::string_view listName,
                        std::string_view column, bool visible);
// The four columns whose visibility the login decides (fee, the agent list's filled and
// cancelled lots, margin ratio).
struct ForcedColumns {
  bool ShowFee = true;
  bool ShowMarginRatio = true;
};
bool WriteForcedColumns(const std::string& store, const ForcedColumns& f);

// Tags the columns, applies what the store holds (columns, then look values), widens columns to
// their headings, clears every sort mark. True when the list had stored values.
bool LoadTreeListLayout(TCustomNewList& list, std::string_view listName, const std::string& store);
// Writes the list's columns, bands and look values (a list without bands as one band).
bool SaveTreeListLayout(const TCustomNewList& list, std::string_view listName, const std::string& store);
// Forgets every stored layout of the form (the lists open in their design layout next time).
bool DeleteFormLayouts(const std::string& store, std::string_view formName);

}  // namespace deltrex
