// The alarm list "预警设置" (TAlartfm): one row per alarm with its limits and state, where the
// user adds, edits and removes alarms, and the engine's sound and pop-up switches. Stays on top;
// closing it or Esc only hides it. GUI thread.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "analysis/shell/alarm_engine.h"
#include "platform/wintypes.h"

class QAction;
class QMenuBar;
class QToolBar;

namespace zenterm {

class InstrumentPicker;
class TStringGrid;
class TXPCheckBox;

class TAlartfm : public QWidget {
 public:
  TAlartfm(TAlarm& engine, QWidget* owner, plat::HWND mainFrame);
  ~TAlartfm() override;

  // Without a picker the add command is disabled.
  void SetInstrumentPicker(InstrumentPicker* picker);
  // One row per alarm in list order; one empty row for an empty list.
  void RefreshGrid();
  // The alarm of the selected row, -1 when the row holds none.
  int SelectedAlarm() const;

  // Commands of the tool bar and the menus.
  void AddClick();
  void ModifyClick();
  void DeleteClick();
  void ClearClick();
  void RecordsClick();
  void ToolBarClick();
  void CloseClick();

  // "报警记录": shows the triggered-alarms window (set by its keeper).
  std::function<void()> OnShowRecords;

  TStringGrid* StringGrid1 = nullptr;
  TXPCheckBox* CheckBox1 = nullptr;   // 预警时播放声音
  TXPCheckBox* CheckBox2 = nullptr;   // 预警时弹出提示窗口 (hidden)
  QMenuBar* MainMenu1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* AddAction = nullptr;      // tool bar 添加
  QAction* AddRowAction = nullptr;   // menu 添加行(&A)
  QAction* ToolBarAction = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenus();
  void LayOut();
  void PostSubscribe();
  void DrawStatusCell(int col, int row, const plat::RECT& rect);
  void FillRow(int row, const std::array<std::string, 8>& cells);

  TAlarm& engine_;
  plat::HWND mainFrame_;
  InstrumentPicker* picker_ = nullptr;
};

}  // namespace zenterm
