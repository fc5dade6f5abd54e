// The string grid's cells and its in-place editor.
#include "analysis/controls/draw_grid.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "analysis/controls/native_control.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

TStringGrid::TStringGrid(QWidget* parent, std::string_view className) : TDrawGrid(parent, className) {
  // The table is built here because a SizeChanged call from the base constructor could not yet
  // reach this class. Rows are the outer index, columns the inner one.
  cells_.assign(static_cast<std::size_t>(RowCount()), std::vector<std::string>(static_cast<std::size_t>(ColCount())));
}

void TStringGrid::SizeChanged(int, int) {
  // Rows are resized first so that the loop also gives new rows their columns. Texts in rows or
  // columns cut off by shrinking are lost.
  cells_.resize(static_cast<std::size_t>(RowCount()));
  for (auto& row : cells_) row.resize(static_cast<std::size_t>(ColCount()));
}

const std::string& TStringGrid::Cells(int ACol, int ARow) const {
  static const std::string kEmpty;
  // Positions outside the grid yield a static empty string, so the returned reference stays valid
  // after the call.
  if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= ColCount()) return kEmpty;
  return cells_[static_cast<std::size_t>(ARow)][static_cast<std::size_t>(ACol)];
}

void TStringGrid::SetCells(int ACol, int ARow, std::string_view text) {
  if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= ColCount()) return;
  cells_[static_cast<std::size_t>(ARow)][static_cast<std::size_t>(ACol)] = text;
  InvalidateCell(ACol, ARow);
}

void TStringGrid::DrawCell(int ACol, int ARow, const RECT& rect, TGridDrawState state) {
  if (DefaultDrawing()) {
    // The text goes down before the inherited drawing, which may therefore paint over it.
    const std::string& text = Cells(ACol, ARow);
    if (!text.empty()) ExtTextOut(Canvas(), rect.left + 2, rect.top + 2, ETO_CLIPPED, &rect, text);
  }
  TDrawGrid::DrawCell(ACol, ARow, rect, state);
}

TStringGrid::~TStringGrid() {
  // The filter goes before the members are destroyed, so events sent while the editor dies cannot
  // reach a half-destroyed grid.
  if (editor_) editor_->removeEventFilter(this);
}

void TStringGrid::SetEditorMode(bool on) {
  if (on) ShowEditor(nullptr);
  else HideEditor(true);
}

// Without typed text the editor opens on the cell's text, which OnGetEditText may replace, fully
// selected. With it, the typed character replaces the old text and is left unselected, so typing
// goes on behind it.
void TStringGrid::ShowEditor(const std::string* typed) {
  if (!(Options() & goEditing) || editing_) return;
  RECT r = CellRect(Col(), Row());
  if (IsRectEmpty(r)) return;
  if (!editor_) {
    editor_ = std::make_unique<QLineEdit>(this);
    editor_->setFrame(false);
    editor_->installEventFilter(this);
  }
  std::string text = typed ? *typed : Cells(Col(), Row());
  if (!typed && OnGetEditText) OnGetEditText(this, Col(), Row(), text);
  // CellRect gives client coordinates while a child widget is placed in widget coordinates, hence
  // the added inset.
  int i = NcInset();
  editor_->setFont(QFontOf(Font().Handle()));
  editor_->setGeometry(r.left + i, r.top + i, r.right - r.left, r.bottom - r.top);
  editor_->setText(QString::fromStdString(text));
  if (!typed) editor_->selectAll();
  editing_ = true;
  editor_->show();
  editor_->setFocus();
}

void TStringGrid::HideEditor(bool keep) {
  if (!editing_) return;
  // Cleared before hide(), since hiding takes the focus away and a nested call must return at
  // once. Focus and text are read before hiding for the same reason.
  editing_ = false;
  bool hadFocus = editor_->hasFocus();
  std::string text = editor_->text().toStdString();
  editor_->hide();
  if (keep) {
    // The text goes to the current cell, so an edit must end before the selection moves.
    // OnSetEditText runs after the store and finds the new text in Cells.
    SetCells(Col(), Row(), text);
    if (OnSetEditText) OnSetEditText(this, Col(), Row(), text);
  }
  if (hadFocus) SetFocus();
}

void TStringGrid::KeyDown(WORD& key, TShiftState shift) {
  // F2 is consumed even when ShowEditor declines to open; Enter is taken only when editing is
  // allowed and otherwise goes on to the inherited handling.
  if (key == VK_F2 || (key == VK_RETURN && !editing_ && (Options() & goEditing))) {
    ShowEditor(nullptr);
    key = 0;
    return;
  }
  TDrawGrid::KeyDown(key, shift);
}

void TStringGrid::KeyPress(char32_t& key) {
  TDrawGrid::KeyPress(key);
  // Tested after the inherited call, which may have changed the key. Codes below 32 are control
  // characters such as Backspace and must not open the editor.
  if (key >= 32 && !editing_ && (Options() & goEditing)) {
    std::string typed = QString::fromUcs4(&key, 1).toStdString();
    ShowEditor(&typed);
    key = 0;
  }
}

// The editor's keys: Enter keeps, Escape drops, keys that move on keep and move.
bool TStringGrid::eventFilter(QObject* watched, QEvent* e) {
  if (watched == editor_.get() && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        HideEditor(true);
        return true;
      case Qt::Key_Escape:
        HideEditor(false);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        WPARAM vk = k->key() == Qt::Key_Up ? VK_UP : k->key() == Qt::Key_Down ? VK_DOWN : k->key() == Qt::Key_PageUp ? VK_PRIOR : VK_NEXT;
        // Keeping the text comes first: the key sent next moves the current cell, and HideEditor
        // would then store into the wrong one.
        HideEditor(true);
        Perform(WM_KEYDOWN, vk, 0);
        return true;
      }
      default:
        break;
    }
  }
  return TDrawGrid::eventFilter(watched, e);
}

}  // namespace zenterm
