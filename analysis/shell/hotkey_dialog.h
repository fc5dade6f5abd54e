// The hot-key dialogs of the main frame: TSetHotkeyDlg ("设置快捷键") edits the keys of the 82
// commands and writes HotKey.ini; Thotkeydlg ("快捷键说明") lists the default keys.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "analysis/shell/input_state.h"

namespace zenterm {

class TMFrame;
class TStringGrid;
class TXPButton;
class TXPMemo;
class TXPTabControl;
struct UtilSettings;

class TSetHotkeyDlg : public QDialog {
 public:
  // One grid row per command at the command's display row: its name and its key as text.
  TSetHotkeyDlg(QWidget* owner, UtilSettings& settings);
  ~TSetHotkeyDlg() override;

  // 确定: every command's cell is parsed into the hot-key table and formatted back; a text that
  // does not come back the same (without regard to case) is offered corrected. No leaves the
  // dialog open for the user to mend it; after the last command the table goes to HotKey.ini and
  // the dialog ends with OK.
  void OkButtonClick();
  // Shows the grid (tab 0) or the help text (tab 1).
  void TabControl1Change();

  TXPTabControl* TabControl1;
  TStringGrid* HotkeyGrid;
  TXPMemo* HelpMemo;
  TXPButton* OkButton;
  TXPButton* CancelButton;

 private:
  UtilSettings& settings_;
};

class Thotkeydlg : public QDialog {
 public:
  // Modeless, on top of the other windows, centred on the screen.
  // frame: the one the customize button's dialog tells of new keys (null: none).
  Thotkeydlg(QWidget* owner, UtilSettings& settings, InputState& input, TMFrame* frame);
  ~Thotkeydlg() override;

  TXPMemo* KeysMemo;
  TXPButton* OkButton;
  TXPButton* CustomizeButton;   // 自定义快捷键: the 热键定义 command
};

// The help window's text, one line per entry.
std::vector<std::string> HotkeyHelpLines();

// 热键定义: the hot-key dialog run modally while the hot keys stay quiet; after OK the frame's
// captions follow the new keys (no frame: none do). The modal result.
int RunHotkeyDialog(QWidget* owner, UtilSettings& settings, InputState& input, TMFrame* frame);

// 快捷键: shows the help window into `window`, or closes and frees the one there when it is
// visible. The window, or null when it was closed.
Thotkeydlg* ToggleHotkeyHelp(QPointer<Thotkeydlg>& window, QWidget* owner, UtilSettings& settings, InputState& input,
                             TMFrame* frame);

}  // namespace zenterm
