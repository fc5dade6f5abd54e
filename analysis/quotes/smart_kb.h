// TSmartKB ("智能键盘"): the small window that opens when the user types in the main window
// outside an edit field, lists what the typed text finds and hands the chosen hit to the frame.
#pragma once

#include <QDialog>

#include <string>

#include "analysis/quotes/smart_kb_search.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/view_attr.h"
#include "platform/gdi.h"

namespace zenterm {

class IIndexLibrary;
class ShellContext;
class TDrawGrid;
class TXPEdit;

class TSmartKB final : public QDialog, public ISmartKB {
 public:
  // indexes may be null (no indicator is found then).
  TSmartKB(QWidget* owner, ShellContext& shell, const IIndexLibrary* indexes);
  ~TSmartKB() override;

  // ISmartKB
  plat::HWND Handle() const override;
  bool Visible() const override { return isVisible(); }
  int Width() const override { return width(); }
  int Height() const override { return height(); }
  void MoveTo(int left, int top) override { move(left, top); }
  plat::HWND EditBox() const override;
  void ClearEdit() override;
  void SetViewKind(int kind) override { resultAttr_.kind = static_cast<std::uint16_t>(kind); }
  VIEW_ATTR_12& Attributes() override { return resultAttr_; }
  int PageNumber() const override { return pageNumber_; }
  void SetPageNumber(int page) override { pageNumber_ = page; }
  void ShowModal() override;
  bool Chosen() const override { return accepted_; }
  Choice ChoiceKind() const override { return choice_; }
  STKPTR Instrument() const override { return instrument_; }
  std::string IndexName() const override { return indexName_; }
  int HotkeyRow() const override { return hotkeyRow_; }

  // Searches again for the edit's text and shows the hits.
  void Edit1Change();
  // Enter takes the current row, Esc leaves with nothing; the arrows and pages move the grid.
  void Edit1KeyDown(plat::WORD& key);
  // The rows as shown: column 0 and 1 texts of a row.
  std::string CellText(int col, int row) const;
  const SmartKBResult& Hits() const { return result_; }
  // Re-reads the instruments, indicators and pages the search looks through.
  void GatherSources();

  TXPEdit* Edit1;
  TDrawGrid* DrawGrid1;

 private:
  void DrawGrid1DrawCell(int col, int row, const plat::RECT& rect, unsigned state);
  void Take(const SmartKBHit& hit);

  ShellContext& shell_;  // the hotkeys and the block table
  const IIndexLibrary* indexes_;
  SmartKBSources sources_;
  std::vector<std::string> indicatorDescriptions_;
  PinyinLevel2 level2_;
  SmartKBResult result_;
  bool blankRow_ = false;
  VIEW_ATTR_12 resultAttr_;
  bool accepted_ = false;
  Choice choice_ = Choice::kNone;
  STKPTR instrument_;
  std::string indexName_;
  int hotkeyRow_ = -1;
  int pageNumber_ = 0;
};

}  // namespace zenterm
