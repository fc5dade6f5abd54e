/*
 * Keeps the choice between quick contracts and quick products, expands a typed digit into the
 * saved text and reads and writes both sets in the client's ini file. The click methods keep two
 * menu flags and two box flags in step, and the expansion looks only at the menu flags. Saving and
 * building hints share the section names and the keys "0" to "9", so they must change together.
 */
#include "onlinetrade/main/quick_codes.h"

#include <cctype>

#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// Both reading and saving take the section from here.
const char* Section(bool contracts) { return contracts ? "QuickCode" : "QuickCodeType"; }

}  // namespace

// Toggles rather than selects: a click on the item already in force switches to the other set.
void QuickCodeChoice::MenuCodeClick() {
  MenuCode = !MenuCode;
  MenuType = !MenuCode;
  BoxCode = MenuCode;
  BoxType = MenuType;
}

void QuickCodeChoice::MenuTypeClick() {
  MenuType = !MenuType;
  MenuCode = !MenuType;
  BoxCode = MenuCode;
  BoxType = MenuType;
}

// Unchecking one box checks the other, so one set is always in force.
bool QuickCodeChoice::BoxCodeClick(bool checked) {
  BoxCode = checked;
  BoxType = !checked;
  MenuCode = BoxCode;
  MenuType = BoxType;
  return true;
}

bool QuickCodeChoice::BoxTypeClick(bool checked) {
  BoxType = checked;
  BoxCode = !checked;
  MenuCode = BoxCode;
  MenuType = BoxType;
  return true;
}

QuickCodeExpansion ExpandQuickCode(std::string_view editText, const QuickCodeChoice& choice,
                                   const QuickCodeTexts& contracts, const QuickCodeTexts& products) {
  QuickCodeExpansion e;
  std::string_view digit = plat::Trim(editText, plat::kAsciiSpaces);
  if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return e;
  // The edit is named by the text as typed: "1 " names no edit.
  if (editText.size() != 1) return e;
  // The digit is the array index: "3" picks the text at index 3, and an empty text there expands
  // nothing.
  int n = editText[0] - '0';
  if (choice.MenuCode) {
    if (contracts[n].empty()) return e;
    e.Expanded = true;
    e.Text = contracts[n];
    e.SelectAll = true;
  } else if (choice.MenuType) {
    if (products[n].empty()) return e;
    e.Expanded = true;
    e.Text = products[n];
    // In bytes, so a two-letter product puts the caret at 2, ready for typing on.
    e.Caret = static_cast<int>(e.Text.size());
  }
  return e;
}

QuickCodeHints BuildQuickCodeHints(const std::string& clientIni, bool contracts, const QuickCodeTexts& edits) {
  QuickCodeHints h;
  // One non-empty edit is enough for the title; the items below come from the file, so unsaved
  // edits do not show.
  for (const std::string& t : edits)
    if (!t.empty()) {
      h.Hint = contracts ? "快捷合约：\r\n" : "快捷品种：\r\n";
      break;
    }
  plat::IniFile ini(clientIni);
  for (int i = 0; i < kQuickCodeCount; ++i) {
    std::string value(plat::Trim(ini.GetString(Section(contracts), std::to_string(i), ""), plat::kAsciiSpaces));
    if (value.empty()) continue;
    // Empty keys are skipped, so an item's place in the list need not equal its digit; the hint
    // line names the digit.
    h.Items.push_back(value);
    h.Hint += value + " -> " + std::to_string(i) + "\r\n";
  }
  return h;
}

bool SaveQuickCodes(const std::string& clientIni, bool contracts, const QuickCodeTexts& texts) {
  plat::IniFile ini(clientIni);
  for (int i = 0; i < kQuickCodeCount; ++i) ini.SetString(Section(contracts), std::to_string(i), texts[i]);
  return ini.Save();
}

}  // namespace deltrex
