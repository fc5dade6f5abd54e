// The F10 text view (view kind 8196): the company-information text of one instrument, split into
// sections listed by its index file ("<code>1.idx") and held in one text file ("<code>1.txt").
// A two-row strip of section tabs sits above a read-only text box; missing index or section data
// are asked of the information server and arrive as view command 14. GUI thread only.
#pragma once

#include <QMenu>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/quotes/text_view.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/view_services.h"

class QAction;

namespace zenterm {

class InfoTextBox;
struct RowList;

class TTextForm : public TChildView, public F10FrameOps, public RowListOps {
 public:
  TTextForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
            SplitNode* node);
  ~TTextForm() override;

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void PrintView() override;
  void InitView() override;
  void ApplyColors() override;
  void UpdateHotkeyCaptions() override {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The frame's notice that a text file arrived: the current section again, never asking the
  // server (an answer without the text must not ask once more).
  void ShowSection(int section) override;

  // True when an index request was queued (the answer comes as view command 14).
  bool RequestIndex();
  void LoadIndex();
  // Shows the current section; a missing or empty one is asked for when mayRequest.
  void ShowSection(bool mayRequest);
  void RequestSection();
  // Previous (-1) or next (+1) instrument of the browse list, else of the block, else the market.
  STKPTR Neighbour(int direction) const;
  void StepInstrument(int direction);
  // Selects the section k of a tab click: only another, non-empty entry.
  void SelectSection(int k);

  void N1Click();   // 复制
  void N2Click();   // 另存为
  void NTXTS1Click();   // 联动 (a hidden item): unlinking also unticks the main window's 联动
  // Writes the text's lines with CR LF to the file (GBK); false when it cannot be written.
  bool SaveText(const std::string& path) const;

  InfoTextBox* Text() const { return RichEdit1; }
  F10IndexEntry Entry(int k) const { return F10IndexEntry(sectionIndex + k * kF10EntrySize); }
  int CurrentSection() const { return currentSection; }
  // The list the view steps through goes on to the chart opened from it.
  RowList* HeldRowList() const override { return browseStocks; }
  int RowListPosition() const override { return browsePos; }

 protected:
  void FormPaint(plat::HDC dc) override;
  void FormResize() override;
  void FormClose(CloseAction& action) override;

 private:
  void SetInstrument(const STKPTR& stock);
  void ReleaseBrowseList();
  void FormMouseDown(int x, int y);
  void FormKeyDown(int key);
  void OpenPopup(const QPoint& global);
  void SetFont();

  std::uint8_t sectionIndex[kF10IndexImage] = {};
  std::int32_t currentSection = 0;
  RowList* browseStocks = nullptr;
  std::int32_t browsePos = 0;

  InfoTextBox* RichEdit1 = nullptr;
  std::unique_ptr<QMenu> PopupMenu1;
  QAction* NTXTS1 = nullptr;
};

// The factory of view kind 8196.
TMultiViewChild* CreateTextForm(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                EArray<VIEW_ATTR_12>* history, SplitNode* node);

}  // namespace zenterm
