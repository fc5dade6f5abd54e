// The self-selected quote codes: the two lists of the settings page ("code|name" rows, GBK),
// the moves between them and within the chosen one, and SelectPriceCode.ini, which keeps the
// chosen rows of a client in display order. GUI thread only.
#pragma once

#include <set>
#include <string>

#include "onlinetrade/protocol/new_function.h"

namespace deltrex {

// The messages a move can answer with (UTF-8); empty when it moved.
inline constexpr const char* kNoRecords = "没有记录！";
inline constexpr const char* kNoSelection = "没有选择记录！";

// The self-selected quote list's row for a chosen code: 12 placeholder fields.
std::string ChosenQuoteRow(const std::string& codeRow);

class QuoteCodeLists {
 public:
  StringList Selectable, Selected;
  // Row indices selected in each list.
  std::set<int> SelectableMarks, SelectedMarks;
  bool SaveEnabled = false;

  // The moves; each returns the message to show, or empty. Moved rows keep their order and go
  // to the end of the other list.
  std::string MoveRight();
  std::string MoveRightAll();
  std::string MoveLeft();
  std::string MoveLeftAll();
  // Each selected row moves one place; the first (up) or last (down) stays. Needs a selection.
  void MoveUp();
  void MoveDown();

  // Replaces the file with the chosen rows (CR LF lines); false (save stays enabled) when it
  // cannot be written. On success fills `quoteRows` with the self-selected quote list's rows.
  bool Save(const std::string& path, StringList& quoteRows);
  // The chosen rows of a file; none when it is missing.
  static StringList Load(const std::string& path);
};

}  // namespace deltrex
