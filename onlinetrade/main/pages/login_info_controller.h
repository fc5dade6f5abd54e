// The login information page ("系统消息" and "登录信息": the back end's notice, the last and the
// current trade dates, the last login, the confirm-button choice of the login window) and the
// status bar's show-mode window "显示选项".
#pragma once

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "onlinetrade/main/settings_pages.h"
#include "onlinetrade/main/show_mode.h"

class QCheckBox;
class QLabel;
class QObject;
class QPlainTextEdit;
class QWidget;

namespace deltrex {

class PageFrame;
struct MainTimerState;

// What the page needs of the rest of the window.
class LoginInfoHost {
 public:
  // The start-up's login texts.
  virtual const MainTimerState& TimerState() = 0;
  // The status bar's panel a click on which opens the show-mode window.
  virtual QWidget* ShowModePanel() = 0;
  // The show-mode window's boxes for this login, and what a click on one of them shows.
  virtual ShowModeBoxes ShowModeOptions() = 0;
  virtual void ApplyShowMode(bool showQuoteBoard, bool showReturnsPanel) = 0;
  // The login window's confirm button, stored with the program's settings when the window closes.
  virtual void SetLoginConfirmButton(bool on) = 0;

 protected:
  ~LoginInfoHost() = default;
};

class LoginInfoController {
 public:
  LoginInfoController(PageFrame& frame, LoginInfoHost& host);
  ~LoginInfoController();

  void Build();
  void Sync();
  // The status bar's show-mode panel: the one "显示选项" window, created on first use.
  void pnlShowModeClick();
  TfrmShowMode* ShowModeWindow() const { return showMode_; }

 private:
  PageFrame& frame_;
  LoginInfoHost& host_;
  QPointer<TfrmShowMode> showMode_;
  QPlainTextEdit* MemoSystemInfo = nullptr;
  std::vector<QLabel*> loginInfo_;   // one a row of kLoginInfo, in its order
  QCheckBox* ChbLoginButton = nullptr;
  // The panel's click filter and the context of the page's connections: gone before the members
  // they use.
  std::unique_ptr<QObject> panelClick_, signals_;
};

}  // namespace deltrex
