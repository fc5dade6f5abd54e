#include "analysis/charts/draw_view.h"

#include <QAction>
#include <QMenu>

#include "analysis/charts/chart_drop.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_string_grid.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/row_list.h"

namespace zenterm {

TDrawView::TDrawView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* paneHistory,
                     SplitNode* node)
    : TChildView(page, attr, paneData, paneHistory, node) {}

TDrawView::~TDrawView() = default;

int TDrawView::ViewCommand(int, STKPTR, int, std::intptr_t) { return 1; }
void TDrawView::PrintView() {}
void TDrawView::InitView() {}
void TDrawView::ApplyColors() { TChildView::ApplyColors(); }
void TDrawView::UpdateHotkeyCaptions() { TChildView::UpdateHotkeyCaptions(); }
plat::LRESULT TDrawView::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}
void TDrawView::PopupContextMenu(int, int) {}
void TDrawView::DrawCrossHair(int, int, bool) {}
void TDrawView::RepaintDetailGrid() {}
void TDrawView::N5Click() {}
void TDrawView::AddToBlock(int) {}
bool TDrawView::PanelVisible() const { return false; }
int TDrawView::PanelWidth() const { return 0; }
void TDrawView::PaintQuoteSheet() {}
PanelSource TDrawView::MakePanelSource() const { return {}; }
int TDrawView::FormatPanelItem(int type, std::string& text) const {
  return zenterm::FormatPanelItem(MakePanelSource(), type, text);
}
void TDrawView::FillDetailList(bool) {}
void TDrawView::RefreshQuotePanel(bool) {}
void TDrawView::ResetDetailList() {}
void TDrawView::ResetDetailScroll() {}
void TDrawView::MoveDetailSelection(plat::WORD) {}
void TDrawView::RequestBrokerQueue() {}
void TDrawView::RefreshInfoPanel() {}
std::string TDrawView::GetBrokerName(int, int) const { return {}; }
void TDrawView::ToggleDetailExpanded() {}
bool TDrawView::SheetDoubleClick(int, int) { return false; }
void TDrawView::HideCrossHair() {}
void TDrawView::ClipCursorToRect(const plat::RECT*) {}
void TDrawView::PopupMenu1Popup() {}
void TDrawView::BackClick() {}
void TDrawView::RepfmClick() {}
void TDrawView::TickfmClick() {}
void TDrawView::MinfmClick() {}
void TDrawView::KeckfmClick() {}
void TDrawView::NewsfmClick() {}
void TDrawView::N2Click() {}
void TDrawView::AddBkClick() {}
void TDrawView::A2Click() {}
void TDrawView::DadantiquClick() {}
void TDrawView::ShowbrokerClick() {}
void TDrawView::NSyncClick() {}
bool TDrawView::TakeDroppedText(std::string_view) { return false; }
void TDrawView::FormPaint(plat::HDC dc) { TChildView::FormPaint(dc); }
void TDrawView::FormResize() {}
void TDrawView::FormClose(CloseAction& action) { TChildView::FormClose(action); }
void TDrawView::PlaceStepBox() {}
void TDrawView::AttachTickSeries() {}
void TDrawView::MouseMoveOverForm(int, int) {}
void TDrawView::PanelMouseDown(bool, int, int) {}
void TDrawView::LayoutPanel() {}
void TDrawView::DetailScroll() {}
void TDrawView::DrawDetailCell(int, int, const plat::RECT&) {}
void TDrawView::DetailListMouseMove(int, int) {}

}  // namespace zenterm
