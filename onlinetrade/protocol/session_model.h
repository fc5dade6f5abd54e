// A plain model of the main window's state that the session and the answer reception write:
// status panels, enabled flags, download fields and the agent lists the reconnect reads. The
// pages bind to it; tests read it without widgets. Texts are UTF-8 unless said otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/trade_defs.h"
#include "platform/wintypes.h"

namespace deltrex {

enum class TextColor { Black, Red, Green };

struct StatusPanel {
  std::string Text;
  TextColor Color = TextColor::Black;
};

struct SessionModel {
  StatusPanel pnlHint;
  StatusPanel pnlSocketStatus;
  std::string LastStatusText;
  bool KeepFailureOnce = false;
  std::string LastDisconnectText;
  bool PageControlHalvixEnabled = true;
  bool btnQueryClientReportEnabled = true;
  bool BitBtn2Enabled = true;
  std::string EdtFileName, EdtFileSize;
  long long ProgressBarDownLoad = 0;
  std::string lblDownLoadFileSpeed;
  double DownloadStartTime = 0;   // time of day, fraction of a day
  // Client numbers of dxTreeListCombineEntrustCheckedClients in row order.
  std::vector<std::string> CheckedAgentClients;
  // Rows "client|name|password|" (GBK) of the clients the user may trade for.
  std::vector<std::string> AgentClients;
  // Told of every status ShowStatus takes (the page repaints the panel from it).
  std::function<void(const TRDisplay&)> OnStatus;
};

// Shows a status in pnlHint (kinds '0', '1', '2'); a failure kept once stays for one status.
void ShowStatus(SessionModel& m, const TRDisplay& d);

// What the session and the reception need of the main window besides its model.
enum class BoxType { Warning, Information, Error };
inline constexpr unsigned kButtonsOk = 0, kButtonsYesNo = 1;
inline constexpr int kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7;

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // A modal box centred over the main window; returns the button pressed. The message loop
  // runs meanwhile, so trade-socket events may arrive.
  virtual int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) = 0;
  virtual void PlaySoundEvent(int event) = 0;
  virtual void Beep(int hz, int ms) = 0;
  // A line for the program's log (never a secret).
  virtual void Log(std::string_view line) = 0;
  // Local time of day as a fraction of a day.
  virtual double TimeOfDay() = 0;
  // The program's file version text, sent with the client check.
  virtual std::string FileVersion() = 0;
  // Starts or stops the one-second reconnect timer that calls TradeSession::TimrReconnectTimer.
  virtual void SetReconnectTimer(bool /*enabled*/) {}
  // Closes the main window and starts the program anew at its login window.
  virtual void RestartProgram() {}
};

// The standard message box over the main window (Qt centres a box over its owner); the caption
// follows the type ("警告", "信息", "错误").
int CenteredMessageBox(plat::HWND mainWindow, std::string_view text, BoxType type, unsigned buttons);

}  // namespace deltrex
