/*
 * Shows delimited GBK lines as rows of a grid and keeps the raw lines beside them: entry i of
 * lines_ belongs to row i of the model, so an edit has to change both. A column's tag, counted
 * from 1, says which field of the line it shows, while Fields names the fields for lookups, which
 * read the raw lines and not the cells. A header click sorts a copy of the lines and loads it
 * again. The functions at the end store and restore a list's layout and look under a key made of
 * form and list name.
 */
#include "onlinetrade/widgets/new_list.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <charconv>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace deltrex {

namespace {

constexpr char kTagError[] = "列表中每列的序号(Tag)没有设置正确！";

// The hourglass while a sort runs, the previous cursor back on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string NotFound(std::string_view name) {
  return "没有找到该列名[" + plat::GbkToUtf8(name) + "]！";
}

}  // namespace

long long TBhooField::AsInteger() const {
  std::string_view s = plat::Trim(value_);
  if (s.empty()) return 0;
  // std::from_chars takes a minus but no plus sign, so "+12" is cut to "12" first.
  if (s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "12x" stops at the x and throws, as do a lone "+" and a number
  // too large for long long.
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
    throw EConvertError("'" + plat::GbkToUtf8(value_) + "' is not a valid integer value");
  return v;
}

double TBhooField::AsFloat() const {
  std::string_view s = plat::Trim(value_);
  // A blank value counts as 0, as in AsInteger, and is no error.
  if (s.empty()) return 0;
  double v = 0;
  if (!TryTextToFloat(s, v)) throw EConvertError("'" + plat::GbkToUtf8(value_) + "' is not a valid floating point value");
  return v;
}

TCustomNewList::TCustomNewList(QWidget* parent) : plat::TreeList(parent) {
  onHeaderClick = [this](int c) { DoHeaderClick(c); };
  onCustomDrawCell = [this](plat::TreeListCellDraw& d) {
    // Row indexes 1, 3, 5 get the pale green. Selected cells are left alone, so the selection
    // stays visible.
    if (ChangeLineDrawColor && !d.selected)
      d.background = d.row % 2 == 1 ? plat::RGB(235, 243, 235) : plat::GetSysColor(plat::COLOR_WINDOW);
  };
  onKeyDown = [this](int vk, bool shift, bool ctrl, bool alt) {
    if ((vk != plat::VK_RIGHT && vk != plat::VK_LEFT) || shift || ctrl || alt || RowCount() == 0) return false;
    ScrollColumns(vk == plat::VK_RIGHT ? 1 : -1);
    plat::ProcessMessages();
    return true;
  };
}

TCustomNewList::~TCustomNewList() { ClearSortMarks(); }

void TCustomNewList::SetDefaultTags() {
  for (int c = 0; c < ColumnCount(); ++c) SetColumnTag(c, c + 1);
}

void TCustomNewList::CheckTags() const {
  // Only the range is checked, so two columns may show the same field. Without the check a tag of
  // 0 would wrap to a huge index in CellsOf and leave the column silently blank.
  for (int c = 0; c < ColumnCount(); ++c)
    if (Column(c).tag < 1 || Column(c).tag > ColumnCount()) throw ENewListError(kTagError);
}

std::vector<std::string> TCustomNewList::CellsOf(std::string_view text) const {
  std::vector<std::string> cells(ColumnCount());
  std::vector<std::string_view> fields = SplitFields(text, MaskChar);
  for (int c = 0; c < ColumnCount(); ++c) {
    std::size_t f = static_cast<std::size_t>(Column(c).tag - 1);   // tags are checked before
    // A line with fewer fields than the tags ask for leaves those cells empty.
    if (f < fields.size()) cells[c] = plat::GbkToUtf8(fields[f]);
  }
  return cells;
}

void TCustomNewList::FillRow(int row, std::string_view text) {
  auto cells = CellsOf(text);
  for (int c = 0; c < ColumnCount(); ++c) Model().SetCell(row, c, std::move(cells[c]));
}

void TCustomNewList::ClearLines() {
  ++linesStamp_;
  lines_.clear();
  Model().Clear();
}

int TCustomNewList::AddLine(std::string_view text) { return InsertLine(RowCount(), text); }

int TCustomNewList::InsertLine(int index, std::string_view text) {
  CheckTags();   // before anything is added, so Lines and the rows stay aligned
  // With 5 rows, index -1 inserts at the top and 99 at the end. The raw line then goes in at the
  // row the model reports, which keeps both in step.
  int row = Model().InsertRow(std::clamp(index, 0, RowCount()), CellsOf(text));
  ++linesStamp_;
  lines_.insert(lines_.begin() + row, std::string(text));
  return row;
}

void TCustomNewList::DeleteLine(int index) {
  if (index < 0 || index >= RowCount()) throw ENewListError("输入行序号非法！");
  ++linesStamp_;
  lines_.erase(lines_.begin() + index);
  Model().DeleteRow(index);
}

void TCustomNewList::AddLines(const StringList& texts) {
  CheckTags();
  Model().BeginUpdate();
  ++linesStamp_;
  lines_.insert(lines_.end(), texts.begin(), texts.end());
  for (const std::string& t : texts) Model().AddRow(CellsOf(t));
  Model().EndUpdate();
}

void TCustomNewList::SetLine(int index, std::string_view text) {
  if (index >= RowCount()) throw ENewListError("修改的行序号大于总行数！");
  if (index < 0) throw ENewListError("List index out of bounds (" + std::to_string(index) + ")");
  ++linesStamp_;
  lines_[index] = std::string(text);
  FillRow(index, text);
  viewport()->update();
}

// Refreshes rows in place, and only if the list still has the same rows: equal count, and an
// unchanged first field in each line that differs. Changed rows are collected before the first is
// written, so a false result leaves the list untouched. If row 2 goes from first field 7 to 8, the
// answer is false and the caller has to reload.
bool TCustomNewList::UpdateLines(const StringList& texts) {
  if (texts.size() != lines_.size()) return false;
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == lines_[i]) continue;
    if (GetField(texts[i], 0) != GetField(lines_[i], 0)) return false;
    changed.push_back(i);
  }
  for (std::size_t i : changed) SetLine(static_cast<int>(i), texts[i]);
  return true;
}

int TCustomNewList::GetSelectedIndex() const {
  if (RowCount() == 0) throw ENewListError("列表中没有内容！");
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) throw ENewListError("当前没有选择行，请设置列表选项！");
  return rows.front();
}

// Gives the same row as GetSelectedIndex, but -1 where that one throws, for an empty list or no
// selection.
int TCustomNewList::SelectedIndexOrNone() const {
  if (RowCount() == 0) return -1;
  std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

std::string TCustomNewList::GetSelectedLine() const { return lines_[GetSelectedIndex()]; }

std::string TCustomNewList::GetFieldName(int index) const {
  if (index < 0 || index >= static_cast<int>(Fields.size())) throw ENewListError("列序号大于总列数！");
  // Part 2 of a Fields entry is the name used when it is filled, else part 0. FieldIndex compares
  // with this result, so a field that has a part 2 isn't found by its part 0.
  std::string shown = GetField(Fields[index], 2);
  return shown.empty() ? GetField(Fields[index], 0) : shown;
}

int TCustomNewList::FieldIndex(std::string_view name) const {
  for (int i = 0; i < static_cast<int>(Fields.size()); ++i)
    if (GetFieldName(i) == name) return i;
  return -1;
}

std::string TCustomNewList::GetFieldValue(std::string_view line, std::string_view fieldName) const {
  int i = FieldIndex(fieldName);
  if (i < 0) throw ENewListError(NotFound(fieldName));
  // The position in Fields is also the position in the line, so column order and tags play no part
  // here.
  return GetField(line, i, MaskChar);
}

TBhooField& TCustomNewList::FieldByName(int index, std::string_view fieldName) {
  // The list holds one field object at a time: a reference from an earlier call is dead from here
  // on, even if this call throws.
  current_.reset();
  if (index >= RowCount()) throw ENewListError("输入行号大于总行数！");
  if (index < 0) throw ENewListError("List index out of bounds (" + std::to_string(index) + ")");
  int i = FieldIndex(fieldName);
  if (i < 0) throw ENewListError(NotFound(fieldName));
  current_ = std::make_unique<TBhooField>(GetField(lines_[index], i, MaskChar), GetField(Fields[i], 1));
  return *current_;
}

void TCustomNewList::DoHeaderClick(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  WaitCursor wait;
  int field = Column(column).tag - 1;
  if (field >= 0 && field < static_cast<int>(Fields.size())) {
    std::string name = GetFieldName(field);
    // Leaves before OnHeaderClick, so a click on such a column isn't passed on.
    if (std::find(NoOrderFields.begin(), NoOrderFields.end(), name) != NoOrderFields.end()) return;
  }
  plat::SortMark mark = Model().SortMarkOf(column);
  // Clicks on one column go from unmarked to ascending to descending and back to unmarked. The
  // third click only removes the mark; the rows stay in descending order.
  if (mark == plat::SortMark::Descending) {
    ClearSortMarks();
  } else {
    bool ascending = mark == plat::SortMark::None;
    // A copy is needed because ClearLines empties lines_ before the sorted rows are added.
    StringList copy = lines_;
    // The rows are cut on '|' whatever the list's own separator is, as every list uses '|'.
    SortListByField(copy, field, '|', ascending ? '0' : '1');
    ClearSortMarks();
    SetSortMark(column, ascending ? plat::SortMark::Ascending : plat::SortMark::Descending);
    ClearLines();
    AddLines(copy);
  }
  if (OnHeaderClick) OnHeaderClick(column);
}

std::string ListLayoutFile() { return plat::UserConfigDir() + "Deltrex/ListLayout.ini"; }

std::string ListLayoutKey(std::string_view formName, std::string_view listName) {
  return "_" + std::string(formName) + "_" + std::string(listName);
}

bool LoadListLayout(TCustomNewList& list, std::string_view listName, std::string_view file) {
  std::string path = file.empty() ? ListLayoutFile() : std::string(file);
  std::string key = ListLayoutKey(list.OwnerFormName(), listName);
  bool found = list.LoadLayout(path, key);
  // The look doesn't affect the result, which tells only whether a layout was found.
  list.LoadLook(path, key);
  return found;
}

bool SaveListLayout(const TCustomNewList& list, std::string_view listName, std::string_view file) {
  std::string path = file.empty() ? ListLayoutFile() : std::string(file);
  // "a/b.ini" gives "a/". For a bare "b.ini" rfind returns npos, adding 1 wraps to 0, and the
  // empty result means no folder is made.
  std::string dir = path.substr(0, path.rfind('/') + 1);
  if (!dir.empty()) plat::MakeDirs(dir);
  std::string key = ListLayoutKey(list.OwnerFormName(), listName);
  // The look is written only after the layout was saved, and true means both succeeded.
  return list.SaveLayout(path, key) && list.SaveLook(path, key);
}

}  // namespace deltrex
