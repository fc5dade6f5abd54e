// The steps of the login sequence: the login with its result texts, and what the message page's
// "确认" drives (the broker note, the notice, the settlement statement with its confirmation).
#include <algorithm>
#include <cstdio>
#include <random>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The longest account the field takes and the longest password the keypad may make.
constexpr std::size_t kTradeAccountMaxBytes = 15;
constexpr std::size_t kTradePasswordMaxBytes = 47;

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

// The pages' buttons run the panel's steps.
class TTradePanel::LoginGlue : public TradeLoginHost {
 public:
  explicit LoginGlue(TTradePanel& panel) : p_(panel) {}
  plat::HWND FocusCheckWindow() const override { return p_.host_.FrameWindow(); }
  void LoginPressed() override { p_.Login(); }
  void NextStepPressed() override { p_.NextStep(); }
  void ExitPressed() override { p_.OnTradeCloseClick(true); }
  void NoticeLinkPressed() override { p_.ShowNotice(); }

 private:
  TTradePanel& p_;
};

void TTradePanel::BuildLoginPage() {
  loginGlue_ = std::make_shared<LoginGlue>(*this);
  login_ = std::make_unique<TradeLoginPage>(w_->Panel7, *loginGlue_);
}

void TTradePanel::FocusCheck(plat::LPARAM control) {
  if (plat::HWND(control) == OrderEntry().Control(TradeCtl::XPButton39)) {
    OrderEntry().ButtonAreaFocusCheck();
    return;
  }
  if (plat::HWND(control) == login_->PasswordBox()) login_->CheckPasswordFocus();
}

void TTradePanel::FillServerList(const std::string& section) {
  std::vector<std::string> names;
  const TradeAdapterTable& t = TradeAdapter();
  if (TradeAdapterBound()) {
    const int count = t.GetServerCount();
    for (int i = 0; i < count; ++i) {
      char name[256] = {};
      t.GetServerName(i, name, sizeof name);
      name[sizeof name - 1] = 0;
      if (!name[0]) break;
      names.push_back(plat::GbkToUtf8(name));
    }
  }
  login_->SetServers(names);
  if (names.empty()) return;
  const int server = plat::IniGetInt(UserConsign(), section, "server", 0);
  login_->SelectServer(server < 0 || server >= int(names.size()) ? 0 : server);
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

void TTradePanel::Login() {
  TradeLoginPage& page = *login_;
  page.SetStatus("");
  auto stop = [&](const char* text) {
    page.SetStatus(text);
    relogin_ = false;
    WipeSecret(reloginPassword_);
  };
  const int server = page.SelectedServer();
  if (server < 0) return stop("请先选择交易服务器。");
  // A longer text is refused, never cut into another account or password.
  const std::string account = plat::Utf8ToGbk(page.Account());
  if (account.size() > kTradeAccountMaxBytes) return stop("登录失败。客户号过长，请重新填写。");
  // A silent re-login takes the session's password from memory; it is never put into the box.
  std::string password = relogin_ && !reloginPassword_.empty()
                             ? reloginPassword_
                             : page.PasswordGbk();
  WipeSecret(reloginPassword_);
  if (password.size() > kTradePasswordMaxBytes) {
    WipeSecret(password);
    return stop("登录失败。交易密码过长，请重新填写。");
  }
  if (account.empty() || password.empty()) {
    WipeSecret(password);
    return stop("登录失败。请填写用户号及交易密码。");
  }
  const TradeAdapterTable& t = TradeAdapter();
  if (!t.TradeInitialize || !TradeAdapterBound()) {
    WipeSecret(password);
    return stop("登录失败，请重新安装本软件。");
  }
  page.EnableFields(false);
  loginChoice_ = LoginChoice{server, page.SaveAccountChecked(), account};
  const std::string user = UserConsign();
  PostLoginMarker();
  // The library waits for the back end's answer within its own answer limit.
  const int result =
      t.TradeInitialize(host_.FrameWindow(), WM_TRADE_EVENT, server, account.c_str(), password.c_str(), user.c_str());
  WipeSecret(password);
  if (result == 0) {
    page.SetStatus("正在连接服务器...");
    return;
  }
  // The marker's login never started: its events are not taken.
  ++markerSerial_;
  page.SetStatus(InitializeFailureText(result));
  page.EnableFields(true);
  page.FocusPassword();
  relogin_ = false;
}

void TTradePanel::NextStep() {
  TradeLoginPage& page = *login_;
  const TradeAdapterTable& t = TradeAdapter();
  switch (state_) {
    case kStateCustomerText: {
      const std::string note = ProgramFile("..\\cfg\\brokernote.txt");
      const auto bytes = relogin_ ? std::nullopt : plat::ReadFileBytes(note, 16u << 20);
      state_ = kStateBrokerNote;
      if (!bytes) return NextStep();
      page.ShowText(*bytes);
      page.SetCaptions("认可", "不认可");
      LayOutForState(true);
      page.FocusMessage();
      return;
    }
    case kStateBrokerNote: {
      page.SetCaptions("确认", "退出");
      if (t.QueryBrokerNotice && t.QueryBrokerNotice() == 0) return WaitOnLoginPage("正在查询系统通知...");
      state_ = kStateNotice;
      return NextStep();
    }
    case kStateNotice: {
      page.PrepareStatement();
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
      page.EndStatement();
      const int r = t.SettlementInfoConfirm ? t.SettlementInfoConfirm() : -1;
      if (r != 0) return EndSessionWith(FailureText("确认结算单失败", r));
      return WaitOnLoginPage("确认结算单...");
    }
    case kStateScripts: {
      const int next = savedState_ == kStateTrading || savedState_ == kStatePositionTab ? savedState_ : kStateTrading;
      if (!AbortOrderScripts(tables, Scripts())) return;
      page.ClearMessage();
      page.SetNextStepCaption("确认");
      state_ = next;
      savedState_ = 0;
      LayOutForState(true);
      return;
    }
    default: return;
  }
}

}  // namespace zenterm
