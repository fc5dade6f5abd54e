/*
 * Moves quote codes between a selectable and a chosen list, reorders the chosen one and saves it.
 * Marks are row indices, so each operation that shifts rows also has to mend the marks. Moves set
 * SaveEnabled, and a successful Save clears it.
 */
#include "onlinetrade/main/quote_codes.h"

#include <utility>

#include "onlinetrade/main/client_settings.h"
#include "platform/files.h"

namespace deltrex {
namespace {

std::string Move(StringList& from, std::set<int>& fromMarks, StringList& to, bool all, bool& saveEnabled) {
  if (from.empty()) return kNoRecords;
  if (!all && fromMarks.empty()) return kNoSelection;
  StringList moved, kept;
  // One pass in index order keeps both the moved and the remaining rows in their order.
  for (int i = 0; i < static_cast<int>(from.size()); ++i)
    (all || fromMarks.count(i) ? moved : kept).push_back(std::move(from[i]));
  from = std::move(kept);
  // The old indices no longer fit the shortened list. Marks of the other list stay right, as rows
  // are only appended there.
  fromMarks.clear();
  for (std::string& row : moved) to.push_back(std::move(row));
  saveEnabled = true;
  return {};
}

void SwapRows(StringList& rows, std::set<int>& marks, int a, int b) {
  std::swap(rows[a], rows[b]);
  const bool ma = marks.count(a) > 0, mb = marks.count(b) > 0;
  marks.erase(a);
  marks.erase(b);
  if (ma) marks.insert(b);
  if (mb) marks.insert(a);
}

}  // namespace

std::string ChosenQuoteRow(const std::string& codeRow) { return SelectedQuoteRow(codeRow); }

std::string QuoteCodeLists::MoveRight() { return Move(Selectable, SelectableMarks, Selected, false, SaveEnabled); }
std::string QuoteCodeLists::MoveRightAll() { return Move(Selectable, SelectableMarks, Selected, true, SaveEnabled); }
std::string QuoteCodeLists::MoveLeft() { return Move(Selected, SelectedMarks, Selectable, false, SaveEnabled); }
std::string QuoteCodeLists::MoveLeftAll() { return Move(Selected, SelectedMarks, Selectable, true, SaveEnabled); }

// A selected row under a selected row that cannot move stays too, so selected rows never swap.
void QuoteCodeLists::MoveUp() {
  if (SelectedMarks.empty()) return;
  // Going down the list lets a block move as one: with rows A B C D and marks 0, 1 and 3, A and B
  // stay and D passes C, leaving marks 0, 1 and 2.
  for (int i = 1; i < static_cast<int>(Selected.size()); ++i)
    if (SelectedMarks.count(i) && !SelectedMarks.count(i - 1)) SwapRows(Selected, SelectedMarks, i - 1, i);
  SaveEnabled = true;
}

void QuoteCodeLists::MoveDown() {
  if (SelectedMarks.empty()) return;
  // Runs from the bottom for the same reason, mirrored.
  for (int i = static_cast<int>(Selected.size()) - 2; i >= 0; --i)
    if (SelectedMarks.count(i) && !SelectedMarks.count(i + 1)) SwapRows(Selected, SelectedMarks, i, i + 1);
  SaveEnabled = true;
}

bool QuoteCodeLists::Save(const std::string& path, StringList& quoteRows) {
  std::string bytes;
  for (const std::string& row : Selected) bytes += row + "\r\n";
  // On failure quoteRows is still untouched.
  if (!plat::WriteFileAtomic(path, bytes)) return false;
  SaveEnabled = false;
  quoteRows.clear();
  for (const std::string& row : Selected) quoteRows.push_back(ChosenQuoteRow(row));
  return true;
}

StringList QuoteCodeLists::Load(const std::string& path) { return ReadListFile(path); }

}  // namespace deltrex
