// Deltrex's list control: a flat grid whose rows are delimited GBK texts (`Lines`), each column
// showing field `Tag` - 1 of its row. The owner adds and reads rows as texts and never addresses
// cells; header clicks sort, odd rows are tinted, Left and Right scroll sideways.
// Failures throw ENewListError with the message the windows show (UTF-8).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/new_function.h"
#include "platform/tree_list.h"

namespace deltrex {

class ENewListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One cell's value (GBK) and the declared type name of its field ("ftInteger").
class TBhooField {
 public:
  TBhooField(std::string value, std::string type) : value_(std::move(value)), type_(std::move(type)) {}
  const std::string& AsString() const { return value_; }
  // 0 for a blank value; EConvertError for one that is no number.
  long long AsInteger() const;
  double AsFloat() const;
  const std::string& TypeName() const { return type_; }

 private:
  std::string value_;
  std::string type_;
};

class TCustomNewList : public plat::TreeList {
 public:
  explicit TCustomNewList(QWidget* parent = nullptr);
  ~TCustomNewList() override;

  // Row texts, one per grid row, in row order.
  const StringList& Lines() const { return lines_; }
  // Field descriptors "Name|ftType[|Shown name]" by field position; the owner fills them.
  StringList Fields;
  // Names of fields whose header does not sort.
  StringList NoOrderFields;
  char MaskChar = '|';
  bool ChangeLineDrawColor = true;
  // Stored with the forms; the list's behaviour does not depend on them.
  int ShowColumnLimited = 0;
  bool SaveLastPosition = true;
  bool AutoLoadConfig = true;
  std::string MyTitle;
  StringList NoVisibalFields;
  StringList SumFileds;
  std::function<void()> OnBeforeInsertRow;
  std::function<void()> OnCalcFields;
  // The grid's own header-click handling, run after a sort (not for a field that does not sort).
  std::function<void(int column)> OnHeaderClick;

  // The owner form's name, recorded once the form is built; part of the layout key.
  void Loaded(std::string ownerFormName) { ownerForm_ = std::move(ownerFormName); }
  const std::string& OwnerFormName() const { return ownerForm_; }
  // Every column's Tag made its position + 1.
  void SetDefaultTags();

  void ClearLines();
  int AddLine(std::string_view text);
  int InsertLine(int index, std::string_view text);
  void DeleteLine(int index);
  void AddLines(const StringList& texts);
  void SetLine(int index, std::string_view text);
  // The lines made `texts` by rewriting only the lines that differ, when there are as many and
  // each differing line keeps its first field (the same rows, new values: the selection and the
  // scroll position stay with them); false, the list untouched, otherwise.
  bool UpdateLines(const StringList& texts);
  // Whether the lines are still those last noted as given from rows stamped `rowsStamp`, with no
  // change to either since: the window's sync, which runs after every answer, passes over them.
  bool ShowsRowsOf(std::uint64_t rowsStamp) const {
    return rowsStamp == shownRows_ && linesStamp_ == shownLines_ && shownRows_ != 0;
  }
  void NoteRowsShown(std::uint64_t rowsStamp) {
    shownRows_ = rowsStamp;
    shownLines_ = linesStamp_;
  }
  std::string GetSelectedLine() const;
  int GetSelectedIndex() const;
  // The first selected row, -1 when the list is empty or none is selected: what key, click and
  // timer handlers ask, since an empty list is no error the trader should see.
  int SelectedIndexOrNone() const;
  std::string GetFieldName(int index) const;
  std::string GetFieldValue(std::string_view line, std::string_view fieldName) const;
  // The list owns the result until the next call.
  TBhooField& FieldByName(int index, std::string_view fieldName);

  void DoHeaderClick(int column);

 private:
  void CheckTags() const;
  void FillRow(int row, std::string_view text);
  std::vector<std::string> CellsOf(std::string_view text) const;
  int FieldIndex(std::string_view name) const;

  StringList lines_;
  std::uint64_t linesStamp_ = 0;   // one more with every change of lines_
  std::uint64_t shownRows_ = 0, shownLines_ = 0;
  std::unique_ptr<TBhooField> current_;
  std::string ownerForm_;
};

class TNewList final : public TCustomNewList {
 public:
  using TCustomNewList::TCustomNewList;
};

// The per-user store of list layouts and looks, one INI section "_<form>_<list>" per list.
std::string ListLayoutFile();
std::string ListLayoutKey(std::string_view formName, std::string_view listName);
// Restores what is stored (nothing when the list has no section yet); true when a layout was found.
bool LoadListLayout(TCustomNewList& list, std::string_view listName, std::string_view file = {});
// Column layout and look, as the owner window writes them when it closes.
bool SaveListLayout(const TCustomNewList& list, std::string_view listName, std::string_view file = {});

}  // namespace deltrex
