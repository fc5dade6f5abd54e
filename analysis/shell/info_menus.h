// The frame's information and help commands that the menus leave to this part of the shell: the
// exchange notes in the page, the system-message window, the help and FAQ pages and the feedback
// mail; and the launchers: the calculator, the updater, the colour and font tool, the user folder,
// the mobile-quote page, the web menu and the trading programs. (News, F10, information mines, the
// hot-key help and the companion are the menus' own.)
//
// Outside programs start through the platform (never a shell) and pages open only as http or
// https addresses; what cannot be started is told in a box and nothing is retried. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace zenterm {

class ShellContext;
class TFrameMenus;
class TMFrame;
class TMenuItem;

// The installation's addresses of the maker's web server and of the feedback mail
// ("..\CFG\SETTING.INI" [Help] WebServer and FeedbackMail).
struct HelpAddresses {
  std::string webServer;
  std::string feedbackMail;
};
HelpAddresses ReadHelpAddresses();

// The message window of the information views (kind 97 the system messages, 99 the disclaimer),
// shown under the caption; the previous one goes. Registered with the shell by the views'
// subsystem: until then 系统消息 and 免责条款 stay disabled.
using MessageWindowOpener = std::function<void(int kind, std::string_view captionUtf8)>;
void SetMessageWindowOpener(ShellContext& shell, MessageWindowOpener opener);

// The text after the first ':' of a web menu value ("caption:address"); empty without one.
std::string WebItemAddress(std::string_view value);

class TInfoCommands {
 public:
  explicit TInfoCommands(TMFrame& frame) : frame_(frame) {}
  // Gives the frame's items their handlers. Runs before the start-up builds the
  // web and trading-program items, which take their handlers from the menus then.
  void Install(TFrameMenus& menus);

  // Information menus.
  void ShanghaiNotes();                  // 上证信息: notes list 0
  void ShenzhenNotes();                  // 深证信息: notes list 2
  void SystemMessages();                 // 系统消息
  void Disclaimer();                     // 免责条款

  // Help menu.
  void UserGuide();                      // 使用说明
  void CommonQuestions();                // 常见问题
  void Feedback();                       // 意见反馈

  // Launchers.
  void Calculator();                     // 计算器
  void AutoUpgrade();                    // 自动升级
  void ColorsAndFonts();                 // 颜色字体
  void MyFolder();                       // 我的目录
  void MobileQuotes();                   // 手机行情
  void WebClick(TMenuItem& item);
  void TradingProgram(TMenuItem& item);  // the trading programs of 交易

 private:
  void ShowNotes(int list);
  void OpenInBrowser(std::string_view address);
  void Fail(const char* text, const char* caption = "错误");

  TMFrame& frame_;
};

}  // namespace zenterm
