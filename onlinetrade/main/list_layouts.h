// The main window's lists: their row layouts (field descriptors and the page each sits on), and
// the per-user store of their column layouts and looks, one INI file under the user's
// configuration folder. A list's key is "_<form>_<list>"; its look values sit in that section,
// each column in "<key>\Columns\<column>" (Visible, Index, Width) and the band in
// "<key>\Band\Band0" (ID, Visible, Width, Index).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/new_list.h"

namespace deltrex {

struct ListRowLayout {
  const char* List;
  const char* Page;                  // the page of the main window that holds the list
  std::vector<std::string> Fields;   // "Name|ftType", in row order
};
// Every list of the main window, in the window's order.
const std::vector<ListRowLayout>& MainWindowLists();
const ListRowLayout* FindListRowLayout(std::string_view list);
// The component name of the column showing field tag - 1 of the list.
std::string ListColumnName(std::string_view list, int tag);
// Builds the list's columns from its descriptors, each headed as the user reads it, and records
// the form it belongs to. Fields without a heading get a hidden column.
void SetUpListColumns(TCustomNewList& list, std::string_view formName, const ListRowLayout& layout);
// Widens the column to show its whole heading.
void FitColumnToHeading(TCustomNewList& list, int c);
// Hides again the columns without a heading (a stored layout may have shown them).
void HideUnheadedColumns(TCustomNewList& list, const ListRowLayout& layout);

// The store file (Deltrex/ListLayouts.ini in the user's configuration folder).
std::string LayoutStoreFile();
std::string LayoutKey(std::string_view formName, std::string_view listName);
std::string ColumnKey(std::string_view formName, std::string_view listName, std::string_view column);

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
// Writes the list's columns, band and look values.
bool SaveTreeListLayout(const TCustomNewList& list, std::string_view listName, const std::string& store);
// Forgets every stored layout of the form (the lists open in their design layout next time).
bool DeleteFormLayouts(const std::string& store, std::string_view formName);

}  // namespace deltrex
