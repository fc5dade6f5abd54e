// The condition dialog "修改预警条件" (TModifyAlert): the five limits of one alarm, each behind a
// check box, and its sound. The alarm list, the quote lists and the charts use it to add or edit
// an alarm. GUI thread.
#pragma once

#include <QDialog>
#include <array>

#include "analysis/shell/alarm_engine.h"

class QLabel;

namespace zenterm {

class ShellContext;
class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPPriceEdit;

class TModifyAlert : public QDialog {
 public:
  // Works on its own copy of the alarm, read back by the caller after OK.
  TModifyAlert(QWidget* owner, const MarketRegistry& markets, const AlarmData& alarm);
  ~TModifyAlert() override;

  // Ticking a box enables its edit; unticking empties and disables it.
  void CheckBoxClick(int condition);
  // Takes the edits into the alarm and closes with OK, or explains what is missing.
  void OKClick();
  void BrowseClick();   // 浏览...
  void PlayClick();     // plays the typed sound, or the default one

  AlarmData alarm;
  QLabel* Label1 = nullptr;   // the caller's title: name(code)
  std::array<TXPCheckBox*, 5> CheckBoxes{};
  std::array<TXPPriceEdit*, 5> Edits{};
  TXPEdit* SoundEdit = nullptr;
  TXPButton* BrowseButton = nullptr;
  TXPButton* PlayButton = nullptr;
  TXPButton* OKButton = nullptr;
  TXPButton* CancelButton = nullptr;
};

// Titles the dialog "name(code)" for the alarm's instrument and runs it modally; true after OK,
// with alarm the edited record.
bool RunModifyAlert(QWidget* owner, const MarketRegistry& markets, AlarmData& alarm);
// A view's 加入预警: a new alarm on the instrument through the dialog (the keyboard stays with it
// meanwhile), added to the shell's engine; true when the engine took it. Nothing without one.
bool AddAlarmFromDialog(QWidget* owner, ShellContext& shell, const STKPTR& stock);

// The default sound the dialog's play button uses for an empty path.
inline constexpr char kPreviewAlarmSound[] = ".\\Alarm.wav";

}  // namespace zenterm
