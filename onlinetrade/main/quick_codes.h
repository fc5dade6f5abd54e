// Quick codes: ten quick contracts and ten quick products per client, one set in force, the
// expansion of a digit typed into a code edit and the code box's list of saved codes. The twenty
// edit texts are held here as arrays; the main window mirrors them in its edits. UTF-8 texts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace deltrex {

inline constexpr int kQuickCodeCount = 10;
using QuickCodeTexts = std::array<std::string, kQuickCodeCount>;

// The set in force as its two menu items and two option boxes show it.
struct QuickCodeChoice {
  bool MenuCode = true, MenuType = false;   // "快捷合约", "快捷品种"
  bool BoxCode = true, BoxType = false;     // "使用快捷合约", "使用快捷品种"

  // The four clicks; each leaves the boxes following the menu items. The box clicks return true
  // because they end in a refresh of the code box's list.
  void MenuCodeClick();
  void MenuTypeClick();
  bool BoxCodeClick(bool checked);
  bool BoxTypeClick(bool checked);
  bool operator==(const QuickCodeChoice&) const = default;
};

struct QuickCodeExpansion {
  bool Expanded = false;
  std::string Text;
  bool SelectAll = false;   // contracts: typing on replaces the code
  int Caret = 0;            // products: the caret after the product (bytes)
};

// What a digit typed into a code edit becomes: the text must trim to one digit, and the digit
// as typed (blanks around it find nothing) names the edit of the set in force.
QuickCodeExpansion ExpandQuickCode(std::string_view editText, const QuickCodeChoice& choice,
                                   const QuickCodeTexts& contracts, const QuickCodeTexts& products);

// The code box's list: drop-down items and hint text of the saved set in force.
struct QuickCodeHints {
  std::string Hint;
  std::vector<std::string> Items;
};
// `edits` are the set's edit texts (they decide the title); the values come from the file.
QuickCodeHints BuildQuickCodeHints(const std::string& clientIni, bool contracts, const QuickCodeTexts& edits);

// Writes [QuickCode] (contracts) or [QuickCodeType] (products) "0" to "9", untrimmed.
bool SaveQuickCodes(const std::string& clientIni, bool contracts, const QuickCodeTexts& texts);

}  // namespace deltrex
