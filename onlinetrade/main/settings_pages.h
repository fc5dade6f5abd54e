// The settings pages' own rules: moving and saving the ticket field order, restore-defaults'
// file part, and what the show-mode window offers. UTF-8 texts; no widgets.
#pragma once

#include <string>
#include <vector>

namespace deltrex {

// The field-order list: row texts with their selection.
struct OrderRows {
  std::vector<std::string> Names;
  std::vector<bool> Selected;   // same size as Names
  int Focused = -1;
};
// Each selected row moves one place up (a selected first row stays) or down (a selected last row
// stays); the moved rows stay selected and the last moved one takes the focus. False when no row
// is selected (then nothing changes and the save button stays as it is).
bool MoveOrderRowsUp(OrderRows& rows);
bool MoveOrderRowsDown(OrderRows& rows);

// [EntrustOrder] Order: every name followed by '|'.
std::string EntrustOrderText(const std::vector<std::string>& names);
// Writes the field order and [FormSize] CombinePrice to the client's HalvixNormal.ini.
bool SaveEntrustOrder(const std::string& clientIni, const std::vector<std::string>& names, bool combinePrice);

inline constexpr const char* kRestoreDefaultsQuestion = "恢复系统默认设置程序必须重新登录，是否继续？";
// The files' part of restore-defaults: every stored list layout is dropped and the field order
// emptied; no other key of HalvixNormal.ini changes. The file that could not be written, or
// empty when both were.
std::string RestoreDefaultFiles(const std::string& clientIni, const std::string& layoutStore);

// The show-mode window's two boxes.
struct ShowModeBoxes {
  bool ShowPrice = false, ShowPriceEnabled = true, ShowReal = false;
};
ShowModeBoxes ShowModeFor(bool showQuoteBoard, bool showReturnsPanel, bool quotesAllowed);

}  // namespace deltrex
