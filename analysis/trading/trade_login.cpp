// The login page and the steps of the login sequence that the message page's "确认" drives: the
// soft keypad, the login button with its result texts, the broker note, the notice, and the
// settlement statement with its confirmation.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <random>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/files.h"
#include "platform/fixed_font.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The longest account the field takes and the longest password the keypad may make.
constexpr std::size_t kTradeAccountMaxBytes = 15;
constexpr std::size_t kTradePasswordMaxBytes = 47;

// Wipes a secret's bytes before its memory goes back.
void Wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

const char* InitializeFailureText(int result) {
  switch (result) {
    case 0x7FFFFFFA: return "登录失败，文件 BrokerLink.dll 丢失或不正确。";
    case 0x7FFFFFFB: return "登录失败，交易初始化失败。";
    case 0x7FFFFFFC: return "登录失败。";
    case 0x7FFFFFFD: return "登录失败，内部错误。";
    case 0x7FFFFFFE: return "登录失败。内存不足，交易无法初始化。";
    default: return "登录失败，未知错误。";
  }
}

}  // namespace

std::array<int, 10> ShuffleKeypad() {
  // Where the digits stand must not be guessable from the time of the reset.
  std::random_device source;
  std::array<int, 10> candidates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::array<int, 10> order{};
  int left = 10;
  for (int digit = 0; digit < 10; ++digit, --left) {
    std::uniform_int_distribution<int> pick(0, left - 1);
    const int j = pick(source);
    order[digit] = candidates[j];
    std::copy(candidates.begin() + j + 1, candidates.begin() + left, candidates.begin() + j);
  }
  return order;
}

void TTradePanel::XPEdit5Enter() {
  if (!w_->XPEdit5->isEnabled()) return;
  for (QPushButton* b : w_->keypad) b->show();
}

void TTradePanel::XPEdit5Exit() {
  if (plat::HWND frame = host_.FrameWindow())
    plat::PostMessage(frame, WM_FOCUS_CHECK, 0, plat::LPARAM(plat::HandleOf(w_->XPEdit5)));
}

void TTradePanel::FocusCheck(plat::LPARAM control) {
  TradePanelWidgets& w = *w_;
  if (plat::HWND(control) == Control(TradeCtl::XPButton39)) {
    OrderPanelFocusCheck();
    return;
  }
  if (plat::HWND(control) != plat::HandleOf(w.XPEdit5)) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus == w.XPEdit5 || std::find(w.keypad.begin(), w.keypad.end(), focus) != w.keypad.end()) return;
  for (QPushButton* b : w.keypad) b->hide();
}

void TTradePanel::XPButton7Click(int button) {
  TradePanelWidgets& w = *w_;
  if (!w.XPEdit5->isEnabled() || button < 0 || button > 10) return;
  std::string text = w.XPEdit5->text().toStdString().substr(0, 63);
  const QString caption = w.keypad[button]->text();
  const QChar first = caption.isEmpty() ? QChar() : caption.at(0);
  if (first >= QChar('0') && first <= QChar('9')) {
    if (text.size() < 63) text.push_back(char(first.unicode()));
  } else if (!text.empty()) {
    text.pop_back();
  }
  w.XPEdit5->setText(QString::fromStdString(text));
  Wipe(text);
}

void TTradePanel::RememberLoginChoice() {
  if (!loginChoice_) return;
  const std::string section = TradeSystemSection();
  const std::string user = UserConsign();
  plat::IniWriteString(user, section, "SaveAccount", loginChoice_->saveAccount ? "1" : "0");
  plat::IniWriteInt(user, section, "server", loginChoice_->server);
  plat::IniWriteString(user, section, "Account",
                       loginChoice_->saveAccount ? plat::GbkToUtf8(loginChoice_->account) : std::string());
  loginChoice_.reset();
}

void TTradePanel::XPButton5Click() {
  TradePanelWidgets& w = *w_;
  SetLabel10("");
  auto stop = [&](const char* text) {
    SetLabel10(text);
    relogin_ = false;
    Wipe(reloginPassword_);
  };
  if (w.XPListBox1->currentRow() < 0) return stop("请先选择交易服务器。");
  // A longer text is refused, never cut into another account or password.
  const std::string account = plat::Utf8ToGbk(w.XPEdit4->text().toStdString());
  if (account.size() > kTradeAccountMaxBytes) return stop("登录失败。客户号过长，请重新填写。");
  // A silent re-login takes the session's password from memory; it is never put into the box.
  std::string password = relogin_ && !reloginPassword_.empty()
                             ? reloginPassword_
                             : plat::Utf8ToGbk(w.XPEdit5->text().toStdString());
  Wipe(reloginPassword_);
  if (password.size() > kTradePasswordMaxBytes) {
    Wipe(password);
    return stop("登录失败。交易密码过长，请重新填写。");
  }
  if (account.empty() || password.empty()) {
    Wipe(password);
    return stop("登录失败。请填写用户号及交易密码。");
  }
  const TradeAdapterTable& t = TradeAdapter();
  if (!t.TradeInitialize || !TradeAdapterBound()) {
    Wipe(password);
    return stop("登录失败，请重新安装本软件。");
  }
  EnableLoginFields(false);
  loginChoice_ = LoginChoice{w.XPListBox1->currentRow(), w.XPCheckBox1->isChecked(), account};
  const std::string user = UserConsign();
  PostLoginMarker();
  // The library waits for the back end's answer within its own answer limit.
  const int result = t.TradeInitialize(host_.FrameWindow(), WM_TRADE_EVENT, w.XPListBox1->currentRow(),
                                       account.c_str(), password.c_str(), user.c_str());
  Wipe(password);
  if (result == 0) {
    SetLabel10("正在连接服务器...");
    return;
  }
  // The marker's login never started: its events are not taken.
  ++markerSerial_;
  SetLabel10(InitializeFailureText(result));
  EnableLoginFields(true);
  w.XPEdit5->setFocus();
  relogin_ = false;
}

void TTradePanel::ShowMessageFile(const std::string& path, bool deleteAfter, int pointSize, bool fixedPitch) {
  QTextBrowser* edit = w_->XPRichEdit1;
  edit->clear();
  // A statement's columns line up only in a fixed-pitch font; the other texts keep the panel's.
  QFont font = fixedPitch ? plat::FixedPitchFont(pointSize) : edit->parentWidget()->font();
  font.setPointSize(pointSize);
  edit->setFont(font);
  if (!path.empty()) {
    if (const auto bytes = plat::ReadFileBytes(path, 16u << 20)) w_->ShowText(*bytes);
    if (deleteAfter) plat::RemoveFile(path);
  }
  edit->setFocus();
}

void TTradePanel::XPButton19Click() {
  TradePanelWidgets& w = *w_;
  const TradeAdapterTable& t = TradeAdapter();
  switch (state_) {
    case kStateCustomerText: {
      const std::string note = ProgramFile("..\\cfg\\brokernote.txt");
      const auto bytes = relogin_ ? std::nullopt : plat::ReadFileBytes(note, 16u << 20);
      state_ = kStateBrokerNote;
      if (!bytes) return XPButton19Click();
      w.ShowText(*bytes);
      w.XPButton19->setText(QString::fromUtf8("认可"));
      w.XPButton18->setText(QString::fromUtf8("不认可"));
      Panel7Resize(true);
      w.XPRichEdit1->setFocus();
      return;
    }
    case kStateBrokerNote: {
      w.XPButton19->setText(QString::fromUtf8("确认"));
      w.XPButton18->setText(QString::fromUtf8("退出"));
      if (t.QueryBrokerNotice && t.QueryBrokerNotice() == 0) return WaitOnLoginPage("正在查询系统通知...");
      state_ = kStateNotice;
      return XPButton19Click();
    }
    case kStateNotice: {
      w.XPRichEdit1->clear();
      w.XPRichEdit1->setLineWrapMode(QTextEdit::NoWrap);
      w.XPRichEdit1->setAlignment(Qt::AlignLeft);
      const bool statementWanted = (loginDigits_ & 0xFFFF) != 0 && (loginDigits_ >> 16) == 0;
      if (relogin_ || !statementWanted || !t.QuerySettlementInfo) {
        PostSelf(5);
        return;
      }
      const int r = t.QuerySettlementInfo("", 1, 1);
      if (r != 0) return EndSessionWith(FailureText("查询结算单失败", r));
      return WaitOnLoginPage("正在查询结算单...");
    }
    case kStateStatement: {
      w.XPRichEdit1->clear();
      QFont font = w.Panel13->font();   // the statement's fixed pitch ends with it
      font.setPointSize(11);
      w.XPRichEdit1->setFont(font);
      const int r = t.SettlementInfoConfirm ? t.SettlementInfoConfirm() : -1;
      if (r != 0) return EndSessionWith(FailureText("确认结算单失败", r));
      return WaitOnLoginPage("确认结算单...");
    }
    case kStateScripts: {
      const int next = savedState_ == kStateTrading || savedState_ == kStatePositionTab ? savedState_ : kStateTrading;
      if (!AbortOrderScripts(tables, *this)) return;
      w.XPRichEdit1->clear();
      w.XPButton19->setText(QString::fromUtf8("确认"));
      state_ = next;
      savedState_ = 0;
      Panel7Resize(true);
      return;
    }
    default: return;
  }
}

}  // namespace zenterm
