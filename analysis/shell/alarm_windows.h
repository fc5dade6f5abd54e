// The alarm windows as the main frame keeps them: the alarm list TAlartfm ("预警设置") and the
// triggered-alarms window TAlarmWin ("预警系统"), each created once on first use and hidden,
// never destroyed, when closed; and what the windows need of the frame. GUI thread.
#pragma once

#include <memory>
#include <optional>

#include "analysis/core/market_records.h"
#include "analysis/shell/alarm_engine.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class TAlartfm;
class TAlarmWin;
class TMultiViewMain;

// The instrument picker (TSelStockDlg with layout 0 and mode 3): the chosen instrument, or
// nothing after Cancel.
// What a chart chooses with the partner instrument: the overlay's scale, the spread's data item
// (3 close, 0 open, 1 high, 2 low) and type (1 difference, 0 ratio, 2 both).
struct PickOptions {
  bool relative = true;
  int dataItem = 3;
  int spreadType = 1;
  int market = 0;   // the picker opens on this market's block
};

class InstrumentPicker {
 public:
  virtual ~InstrumentPicker() = default;
  virtual std::optional<STKPTR> PickInstrument(QWidget* owner) = 0;
  // layout 1 offers the overlay's scale, 2 the spread's data item and type; the choices land in
  // options. A picker without these panels leaves the options as they are.
  virtual std::optional<STKPTR> PickWithOptions(QWidget* owner, int /*layout*/, PickOptions& /*options*/) = 0;
};


// What the alarm windows use of the main frame.
class AlarmFrameLinks {
 public:
  virtual ~AlarmFrameLinks() = default;
  // The page window; null while none exists.
  virtual TMultiViewMain* PageWindow() = 0;
  // The check of "闪电图优先(&T)": trend panes open as tick charts.
  virtual bool TickChartFirst() const = 0;
  // The menu command "预警设置(&S)" (which asks to switch the alarms on first).
  virtual void RunAlarmSettings() = 0;
};

// Shows the instrument's trend in the page as the triggered-alarms window's "查看走势" does:
// every linked chart pane takes the instrument; a linked trend pane (the active one first) is
// activated, zoomed when another pane is zoomed, and put into tick or minute mode as tickFirst
// says; without one the active pane becomes a trend chart, minute mode unless tickFirst.
void ShowAlarmTrend(TMultiViewMain& page, const STKPTR& stock, bool tickFirst);

class TAlarmWindows : public AlarmWindowHooks {
 public:
  // frameWidget owns the alarm list (the triggered-alarms window has no owner); WM_SUBSCRIBE
  // goes to mainFrame. Registers itself with the engine.
  TAlarmWindows(TAlarm& engine, QWidget* frameWidget, plat::HWND mainFrame, AlarmFrameLinks& links);
  ~TAlarmWindows() override;
  TAlarmWindows(const TAlarmWindows&) = delete;
  TAlarmWindows& operator=(const TAlarmWindows&) = delete;

  // Until a picker is set the list's add command is disabled.
  void SetInstrumentPicker(InstrumentPicker* picker);

  // "预警设置(&S)" after its question: the alarm list, created once, shown and refreshed.
  void ShowSettings();
  // "预警列表(&L)" and the tool button: the triggered-alarms window refreshed (or created) and shown.
  void ShowTriggered();
  // WM_SHOW_ALARMS: the same, and the alarm list refreshed when it exists.
  void OnShowAlarms();
  // At close: both windows get WM_CLOSE and are destroyed.
  void CloseAll();

  TAlartfm* ListForm() const { return list_.get(); }
  TAlarmWin* TriggeredWindow() const { return triggered_.get(); }

  // AlarmWindowHooks
  bool TriggeredWindowVisible() const override;
  void RefreshTriggeredWindow() override;
  bool ListWindowVisible() const override;
  void RefreshListWindow() override;

 private:
  TAlarm& engine_;
  QWidget* frameWidget_;
  plat::HWND mainFrame_;
  AlarmFrameLinks& links_;
  InstrumentPicker* picker_ = nullptr;
  std::unique_ptr<TAlartfm> list_;
  std::unique_ptr<TAlarmWin> triggered_;
};

}  // namespace zenterm
