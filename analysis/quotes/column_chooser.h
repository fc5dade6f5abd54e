// The column chooser's model: the seven column schemes of the quote lists, edited as copies
// and put back into the shared column tables only when the user confirms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/quotes/quote_columns.h"

namespace zenterm {

inline constexpr int kSchemeNameChars = 8;
inline constexpr int kMinColumnDigits = 1;
inline constexpr int kMaxColumnDigits = 20;
inline constexpr int kMaxFixedColumns = 5;
// Width of a column whose width text is no number.
inline constexpr int kUnreadableColumnDigits = 9;

struct ColumnScheme {
  std::string name;            // UTF-8, at most 8 characters
  std::vector<int> ids;        // column ids in display order
  std::vector<int> widths;     // digits, one per id
  int fixed = 0;
};

class ColumnChooser {
 public:
  // Copies table i of the set for scheme i.
  void Load(const ColumnTableSet& tables);
  // Writes the count, fixed count and the used ids and widths back; other slots keep their values.
  void Store(ColumnTableSet& tables) const;
  // The scheme names of the user's settings ("未命名" when unset), cut to 8 characters.
  void LoadNames(const UtilSettings& settings);
  void SaveNames(const UtilSettings& settings) const;

  ColumnScheme& Scheme(int i) { return schemes_[i]; }
  const ColumnScheme& Scheme(int i) const { return schemes_[i]; }

  // The ids 0..39 the scheme does not hold, in increasing order.
  std::vector<int> Available(int scheme) const;
  // Appends the ids with the default width in the order given; false when the scheme filled
  // up before all were added (the dialog beeps).
  bool Add(int scheme, const std::vector<int>& ids);
  // Removes the chosen rows that are selected.
  void Remove(int scheme, const std::vector<bool>& selected);
  void MoveSelected(int scheme, std::vector<bool>& selected, bool up);
  // The width typed for a row: 9 when no number, else kept within 1..20.
  void SetWidth(int scheme, int row, std::string_view text);
  // The fixed-column count typed: 0 when no number, else within 0..5 and not above the column count.
  void SetFixed(int scheme, std::string_view text);
  // The first 8 characters of the typed name.
  void SetName(int scheme, std::string_view utf8);

 private:
  ColumnScheme schemes_[kColumnTables];
};

// The leading decimal number of a typed text; false when it starts with none.
bool ParseTypedNumber(std::string_view text, int& value);

}  // namespace zenterm
