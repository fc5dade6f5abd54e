/*
 * Reorders the rows of the ticket field list, writes that order to the client ini, and resets it
 * together with the stored layouts. The move functions change an OrderRows in place, keeping each
 * name and its selection flag paired through Swap. SaveEntrustOrder and RestoreDefaultFiles write
 * the same Order key, the first with joined names, the second with an empty text.
 */
#include "onlinetrade/main/settings_pages.h"

#include "platform/profile.h"

namespace deltrex {

namespace {

bool AnySelected(const OrderRows& rows) {
  for (bool s : rows.Selected)
    if (s) return true;
  return false;
}

void Swap(OrderRows& rows, std::size_t a, std::size_t b) {
  std::swap(rows.Names[a], rows.Names[b]);
  // vector<bool> hands out proxies instead of bool references, so the flags are exchanged through
  // a plain bool.
  bool sa = rows.Selected[a];
  rows.Selected[a] = rows.Selected[b];
  rows.Selected[b] = sa;
}

}  // namespace

bool MoveOrderRowsUp(OrderRows& rows) {
  // Brings the flags to the length of Names before they are indexed; added ones count as
  // unselected.
  rows.Selected.resize(rows.Names.size());
  if (!AnySelected(rows)) return false;
  // Going from the top lets a block follow its first row: A B C with B and C selected becomes B A
  // C, then B C A, with focus on 1.
  for (std::size_t i = 1; i < rows.Names.size(); ++i) {
    // A row only passes an unselected neighbour, so a selected block moves as one.
    if (!rows.Selected[i] || rows.Selected[i - 1]) continue;
    Swap(rows, i, i - 1);
    rows.Focused = static_cast<int>(i - 1);
  }
  return true;
}

bool MoveOrderRowsDown(OrderRows& rows) {
  rows.Selected.resize(rows.Names.size());
  if (!AnySelected(rows)) return false;
  // Runs from the last index down to 1, so a row moved down is not met again; an empty list skips
  // the loop.
  for (std::size_t i = rows.Names.size(); i-- > 1;) {
    if (!rows.Selected[i - 1] || rows.Selected[i]) continue;
    Swap(rows, i - 1, i);
    rows.Focused = static_cast<int>(i);
  }
  return true;
}

std::string EntrustOrderText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "|";
  return text;
}

bool SaveEntrustOrder(const std::string& clientIni, const std::vector<std::string>& names, bool combinePrice) {
  plat::IniFile ini(clientIni);
  ini.SetString("EntrustOrder", "Order", EntrustOrderText(names));
  ini.SetString("FormSize", "CombinePrice", combinePrice ? "1" : "0");
  return ini.Save();
}

std::string RestoreDefaultFiles(const std::string& clientIni, const std::string& layoutStore) {
  plat::IniFile store(layoutStore);
  for (const std::string& section : store.SectionNames()) store.DeleteSection(section);
  const bool stored = store.Save();
  plat::IniFile ini(clientIni);
  ini.SetString("EntrustOrder", "Order", "");
  // The client ini is handled even if the layouts could not be saved, and its path is the one
  // returned when both fail.
  if (!ini.Save()) return clientIni;
  return stored ? std::string() : layoutStore;
}

ShowModeBoxes ShowModeFor(bool showQuoteBoard, bool showReturnsPanel, bool quotesAllowed) {
  // Aggregate order is ShowPrice, ShowPriceEnabled, ShowReal, so quotesAllowed goes second.
  return {showQuoteBoard, quotesAllowed, showReturnsPanel};
}

}  // namespace deltrex
