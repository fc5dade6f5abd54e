/*
 * Edits in-memory copies of the quote lists' column schemes. Load and LoadNames fill the copies,
 * the editing calls change one scheme by index, and Store and SaveNames write the layouts and the
 * names out separately. Throughout, ids and widths are parallel: row r of one belongs to row r of
 * the other, so each edit changes both. The scheme index is used unchecked, so callers must keep
 * it below kColumnTables.
 */
#include "analysis/quotes/column_chooser.h"

#include <algorithm>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/row_moves.h"
#include "platform/profile.h"

namespace zenterm {

// Leading spaces are skipped and text after the digits is ignored, so " 12ab" gives 12. On failure
// value is left untouched, which lets SetWidth and SetFixed preset their fallback.
bool ParseTypedNumber(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
  long long n = 0;
  // Capping at each digit, not at the end, keeps n from overflowing however long the text is.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = std::min(n * 10 + (text[i] - '0'), 1000000LL);
  value = static_cast<int>(n);
  return true;
}

namespace {
std::string NameSection(int scheme) { return "TableDef" + std::to_string(scheme + 1); }
}  // namespace

void ColumnChooser::LoadNames(const UtilSettings& settings) {
  const std::string file = UserFile(settings, "SETTING.INI");
  for (int i = 0; i < kColumnTables; ++i) SetName(i, plat::IniGetString(file, NameSection(i), "Name", "未命名"));
}

void ColumnChooser::SaveNames(const UtilSettings& settings) const {
  const std::string file = UserFile(settings, "SETTING.INI");
  for (int i = 0; i < kColumnTables; ++i) plat::IniWriteString(file, NameSection(i), "Name", schemes_[i].name);
}

void ColumnChooser::Load(const ColumnTableSet& tables) {
  for (int i = 0; i < kColumnTables; ++i) {
    const ColumnTable& table = tables.Table(i);
    ColumnScheme& scheme = schemes_[i];
    // The clamp keeps a bad stored count from reading past the table's arrays.
    const int count = std::clamp(table.count, 0, kMaxTableColumns);
    scheme.ids.assign(table.ids, table.ids + count);
    scheme.widths.assign(table.widths, table.widths + count);
    scheme.fixed = table.fixedColumns;
  }
}

void ColumnChooser::Store(ColumnTableSet& tables) const {
  for (int i = 0; i < kColumnTables; ++i) {
    ColumnTable& table = tables.Table(i);
    const ColumnScheme& scheme = schemes_[i];
    table.count = static_cast<int>(scheme.ids.size());
    table.fixedColumns = scheme.fixed;
    // Fits because Load and Add both hold a scheme to kMaxTableColumns.
    std::copy(scheme.ids.begin(), scheme.ids.end(), table.ids);
    std::copy(scheme.widths.begin(), scheme.widths.end(), table.widths);
  }
}

std::vector<int> ColumnChooser::Available(int scheme) const {
  std::vector<int> ids;
  const auto& held = schemes_[scheme].ids;
  for (int id = 0; id < kQuoteColumnIds; ++id) {
    if (std::find(held.begin(), held.end(), id) == held.end()) ids.push_back(id);
  }
  return ids;
}

bool ColumnChooser::Add(int scheme, const std::vector<int>& ids) {
  ColumnScheme& s = schemes_[scheme];
  for (int id : ids) {
    if (static_cast<int>(s.ids.size()) >= kMaxTableColumns) return false;
    s.ids.push_back(id);
    s.widths.push_back(kDefaultColumnWidth);
  }
  return true;
}

void ColumnChooser::Remove(int scheme, const std::vector<bool>& selected) {
  ColumnScheme& s = schemes_[scheme];
  // Runs from the last row up so an erase does not shift rows still to be tested.
  for (int row = static_cast<int>(s.ids.size()) - 1; row >= 0; --row) {
    if (row >= static_cast<int>(selected.size()) || !selected[row]) continue;
    s.ids.erase(s.ids.begin() + row);
    s.widths.erase(s.widths.begin() + row);
  }
  // With 3 fixed columns and 2 left, fixed becomes 2.
  s.fixed = std::min(s.fixed, static_cast<int>(s.ids.size()));
}

void ColumnChooser::MoveSelected(int scheme, std::vector<bool>& selected, bool up) {
  ColumnScheme& s = schemes_[scheme];
  // Gives each row a flag, as the dialog reads selected[i] for every row afterwards.
  selected.resize(s.ids.size());
  MoveSelectedRows(selected, up, [&](int a, int b) {
    std::swap(s.ids[a], s.ids[b]);
    std::swap(s.widths[a], s.widths[b]);
  });
}

void ColumnChooser::SetWidth(int scheme, int row, std::string_view text) {
  ColumnScheme& s = schemes_[scheme];
  if (row < 0 || row >= static_cast<int>(s.widths.size())) return;
  int width = kUnreadableColumnDigits;
  // "25" is stored as 20 and "0" as 1; empty text keeps the preset 9.
  if (ParseTypedNumber(text, width)) width = std::clamp(width, kMinColumnDigits, kMaxColumnDigits);
  s.widths[row] = width;
}

void ColumnChooser::SetFixed(int scheme, std::string_view text) {
  ColumnScheme& s = schemes_[scheme];
  int fixed = 0;
  // "7" with 4 columns gives 4. A minus sign fails to parse, so no lower bound is needed.
  if (ParseTypedNumber(text, fixed)) fixed = std::min({fixed, kMaxFixedColumns, static_cast<int>(s.ids.size())});
  s.fixed = fixed;
}

void ColumnChooser::SetName(int scheme, std::string_view utf8) {
  // Counts characters, not bytes, so a Chinese name keeps whole characters.
  std::size_t end = 0;
  int chars = 0;
  while (end < utf8.size() && chars < kSchemeNameChars) {
    const auto b = static_cast<unsigned char>(utf8[end]);
    // The lead byte tells the length of the UTF-8 sequence; the min below covers one cut short at
    // the end.
    end += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    ++chars;
  }
  schemes_[scheme].name = std::string(utf8.substr(0, std::min(end, utf8.size())));
}

}  // namespace zenterm
