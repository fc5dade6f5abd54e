// The triggered-alarms window "预警系统" (TAlarmWin): the alarms that have fired, newest first,
// with their firing time on the market's clock, the current price and the reason; from here
// the user stops the sounds, opens a fired instrument's trend or goes to the alarm list. Stays
// on top; closing it only hides it. GUI thread.
#pragma once

#include <QWidget>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"

class QLabel;

namespace zenterm {

class AlarmFrameLinks;
class TAlarm;
class TXPStringGrid;
class TXPButton;

class TAlarmWin : public QWidget {
 public:
  // owner: the main frame's window, which it stays over.
  TAlarmWin(TAlarm& engine, AlarmFrameLinks& links, QWidget* owner = nullptr);
  ~TAlarmWin() override;

  // Rebuilds the rows from the fired alarms, last of the list first; one empty row without any.
  void Refresh();

  void StopSoundClick();   // 中止声音
  void ShowTrendClick();   // 查看走势
  void SettingsClick();    // 设置
  void CloseClick();       // 关闭

  TXPStringGrid* StringGrid1 = nullptr;
  QLabel* Label1 = nullptr;
  TXPButton* Button1 = nullptr;
  TXPButton* Button2 = nullptr;
  TXPButton* Button3 = nullptr;
  TXPButton* Button4 = nullptr;
  // The instrument of each row, in row order.
  EArray<STKPTR> stocks{100};

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TAlarm& engine_;
  AlarmFrameLinks& links_;
};

}  // namespace zenterm
