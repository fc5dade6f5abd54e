/*
 * Creates the two alarm windows on first use, relays the engine's refresh calls to them and opens
 * the chart of a fired instrument. The engine reaches the windows through the hooks registered in
 * the constructor and withdrawn in the destructor. Either window pointer may be null, before first
 * use or after CloseAll, so it is tested before use.
 */
#include "analysis/shell/alarm_windows.h"

#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_list_form.h"
#include "analysis/shell/alarm_win.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_services.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

bool TickMode(const TMultiViewChild& pane) { return (pane.attributes.viewFlags & kViewFlagTickChart) != 0; }

void ToggleTickMode(TMultiViewChild& pane) {
  // A pane without the trend operations is left as it is.
  if (auto* trend = dynamic_cast<TrendViewOps*>(&pane)) trend->ToggleTickChart();
}

}  // namespace

void ShowAlarmTrend(TMultiViewMain& page, const STKPTR& stock, bool tickFirst) {
  VIEW_ATTR_12 attr;
  InitViewAttr(page.Shell(), kViewTrend, &attr);
  attr.stock.Set(stock);
  // The linked panes take the instrument first, so a trend pane found below already shows it.
  page.ShowInLinkedPanes(&attr, false);
  if (TMultiViewChild* trend = page.FindPane(kViewTrend, false)) {
    trend->Activate();
    if (page.ZoomedPane() && page.ZoomedPane() != trend) {
      // Posted, so the zoom happens later from the message loop; the pane has to exist until then.
      plat::PostMessage(page.Handle(), WM_PANE_ZOOM, 0, reinterpret_cast<plat::LPARAM>(trend));
    }
    // The call is a toggle, so it is made only when the current mode differs from the wanted one.
    if (TickMode(*trend) != tickFirst) ToggleTickMode(*trend);
    return;
  }
  TMultiViewChild* active = page.ActivePane();
  if (!active) return;
  TMultiViewChild* view = page.ShowViewInPane(active->splitNode, &attr, 1);
  // The result may be null or another kind of view, so both are checked before tick mode is
  // switched off.
  if (view && view->ViewKind() == kViewTrend && TickMode(*view) && !tickFirst) ToggleTickMode(*view);
}

TAlarmWindows::TAlarmWindows(TAlarm& engine, QWidget* frameWidget, plat::HWND mainFrame, AlarmFrameLinks& links)
    : engine_(engine), frameWidget_(frameWidget), mainFrame_(mainFrame), links_(links) {
  engine_.SetWindows(this);
}

TAlarmWindows::~TAlarmWindows() {
  // Unhooked first, so the engine cannot call into windows that are being destroyed.
  engine_.SetWindows(nullptr);
  CloseAll();
}

void TAlarmWindows::SetInstrumentPicker(InstrumentPicker* picker) {
  picker_ = picker;
  // Passed on to an existing list; a later one gets the stored picker in ShowSettings.
  if (list_) list_->SetInstrumentPicker(picker);
}

void TAlarmWindows::ShowSettings() {
  if (!list_) {
    list_ = std::make_unique<TAlartfm>(engine_, frameWidget_, mainFrame_);
    list_->SetInstrumentPicker(picker_);
    list_->OnShowRecords = [this] { ShowTriggered(); };
    // Placed only on creation, so later calls do not move the window again.
    if (frameWidget_) PlaceOverOwner(*list_, *frameWidget_);
  }
  list_->show();
  list_->raise();
  list_->RefreshGrid();
}

void TAlarmWindows::ShowTriggered() {
  if (triggered_) {
    // Only an existing window needs this, as a new one fills itself in its constructor.
    triggered_->Refresh();
  } else {
    triggered_ = std::make_unique<TAlarmWin>(engine_, links_, frameWidget_);
    if (frameWidget_) PlaceOverOwner(*triggered_, *frameWidget_);
  }
  triggered_->show();
  triggered_->raise();
}

void TAlarmWindows::OnShowAlarms() {
  ShowTriggered();
  if (list_) list_->RefreshGrid();
}

// For the triggered window close() merely hides, so reset() does the destroying. That window is
// also a Qt child of frameWidget_ when one is given, so this has to run before the frame widget
// deletes its children.
void TAlarmWindows::CloseAll() {
  if (list_) list_->close();
  list_.reset();
  if (triggered_) triggered_->close();
  triggered_.reset();
}

bool TAlarmWindows::TriggeredWindowVisible() const { return triggered_ && triggered_->isVisible(); }
void TAlarmWindows::RefreshTriggeredWindow() {
  if (triggered_) triggered_->Refresh();
}
bool TAlarmWindows::ListWindowVisible() const { return list_ && list_->isVisible(); }
void TAlarmWindows::RefreshListWindow() {
  if (list_) list_->RefreshGrid();
}

}  // namespace zenterm
