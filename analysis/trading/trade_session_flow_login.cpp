// The login page's side of the sequence: the page before a login, the login with its result
// texts, what the message page's "确认" drives (the broker note, the notice, the settlement
// statement with its confirmation, the order scripts' page) and the choice remembered.
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The longest account the field takes and the longest password the keypad may make.
constexpr std::size_t kTradeAccountMaxBytes = 15;
// Both limits are compared with GBK byte counts, so a Chinese character uses two of them.
constexpr std::size_t kTradePasswordMaxBytes = 47;

// Only for results other than 0, which Login has already handled as success.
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

std::string UserConsign(const UtilSettings& settings) { return UserFile(settings, "Consign.ini"); }

// Read afresh on each call. PrepareLogin and ShowNotice both test it for empty, so the link's
// caption and the page it opens agree.
std::string TradeAdText() {
  return plat::IniGetString(ProgramFile("..\\cfg\\usersetting.ini"), "UserInfo", "TradeAD", "");
}

}  // namespace

// The library writes through a 32-bit pointer and the first four bytes are then read as text,
// ending at a zero if there is one: 'A', 'B', 0, 0 gives "AB". Without the function the section
// name is empty.
std::string TradeSessionFlow::TradeSystemSection() const {
  const TradeAdapterTable& t = Adapter();
  if (!t.GetShortNameOfTradeSystem) return {};
  char cell[8] = {};
  t.GetShortNameOfTradeSystem(reinterpret_cast<std::uint32_t*>(cell));
  return plat::GbkToUtf8(std::string(cell, strnlen(cell, 4)));
}

// Works without a bound library too: the server list is then empty and no saved account is read.
// The fields are cleared before the saved account is filled in, or it would be lost again.
void TradeSessionFlow::PrepareLogin() {
  connection_ = 0;
  TradeLoginPage& page = host_.LoginPage();
  const bool bound = host_.Library().Bound();
  const std::string section = bound ? TradeSystemSection() : std::string();
  FillServerList(section);
  page.ClearFields();
  page.EnableFields(true);
  page.SetStatus("电信、网通用户请分别登录电信、网通站点。");
  const std::string ad = TradeAdText();
  page.SetNoticeLink(ad.empty() ? "免责条款" : ad);
  page.ShuffleKeypad();
  if (!bound) return;
  // A user without a stored setting starts with saving switched on.
  const bool save = plat::IniGetInt(UserConsign(host_.Library().UserSettings()), section, "SaveAccount", 1) != 0;
  page.SetSaveAccount(save);
  if (save) page.SetAccount(plat::IniGetString(UserConsign(host_.Library().UserSettings()), section, "Account", ""));
}

void TradeSessionFlow::FillServerList(const std::string& section) {
  std::vector<std::string> names;
  const TradeAdapterTable& t = Adapter();
  if (host_.Library().Bound()) {
    const int count = t.GetServerCount();
    for (int i = 0; i < count; ++i) {
      char name[256] = {};
      t.GetServerName(i, name, sizeof name);
      name[sizeof name - 1] = 0;
      // An empty name ends the list instead of being skipped. The page's index is passed to
      // TradeInitialize as the server number, so a gap would shift the later servers.
      if (!name[0]) break;
      names.push_back(plat::GbkToUtf8(name));
    }
  }
  TradeLoginPage& page = host_.LoginPage();
  page.SetServers(names);
  if (names.empty()) return;
  const int server = plat::IniGetInt(UserConsign(host_.Library().UserSettings()), section, "server", 0);
  // A stored index that no longer fits falls back to the first server: 6 with four servers selects
  // 0.
  page.SelectServer(server < 0 || server >= int(names.size()) ? 0 : server);
}

// Called from OnLogin after the back end has accepted the login. With saving off, the stored
// account is overwritten with an empty one. The reset at the end keeps one choice from being
// written twice.
void TradeSessionFlow::RememberLoginChoice() {
  if (!loginChoice_) return;
  const std::string section = TradeSystemSection();
  const std::string user = UserConsign(host_.Library().UserSettings());
  plat::IniWriteString(user, section, "SaveAccount", loginChoice_->saveAccount ? "1" : "0");
  plat::IniWriteInt(user, section, "server", loginChoice_->server);
  plat::IniWriteString(user, section, "Account",
                       loginChoice_->saveAccount ? plat::GbkToUtf8(loginChoice_->account) : std::string());
  loginChoice_.reset();
}

// All refusals come before the fields are disabled and the marker is posted, so they need not undo
// either. Success here means only that connecting has begun; the outcome arrives later as events.
void TradeSessionFlow::Login() {
  TradeLoginPage& page = host_.LoginPage();
  page.SetStatus("");
  // Common end of every refusal. It also ends a silent re-login and wipes the stored password, so
  // the next try uses the box.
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
  // Wiped as soon as the local copy exists, so a stored password serves one attempt. Each later
  // exit wipes the local copy as well.
  WipeSecret(reloginPassword_);
  if (password.size() > kTradePasswordMaxBytes) {
    WipeSecret(password);
    return stop("登录失败。交易密码过长，请重新填写。");
  }
  if (account.empty() || password.empty()) {
    WipeSecret(password);
    return stop("登录失败。请填写用户号及交易密码。");
  }
  const TradeAdapterTable& t = Adapter();
  if (!t.TradeInitialize || !host_.Library().Bound()) {
    WipeSecret(password);
    return stop("登录失败，请重新安装本软件。");
  }
  page.EnableFields(false);
  loginChoice_ = LoginChoice{server, page.SaveAccountChecked(), account};
  const std::string user = UserConsign(host_.Library().UserSettings());
  // Posted before the call, because the library may post events before TradeInitialize returns,
  // and TakesEvent refuses them unless the marker is ahead of them.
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
  // Only a failed start gives the fields back here; after a good one they stay disabled while the
  // sequence runs.
  page.EnableFields(true);
  page.FocusPassword();
  relogin_ = false;
}

// Each case is the step that follows the state the panel is in. A step with nothing to show sets
// the next state and calls this method again; the state must change before that call, or the same
// case would repeat without end.
void TradeSessionFlow::NextStep() {
  TradeLoginPage& page = host_.LoginPage();
  const TradeAdapterTable& t = Adapter();
  switch (host_.PanelState()) {
    case kStateCustomerText: {
      const std::string note = ProgramFile("..\\cfg\\brokernote.txt");
      // A silent re-login never shows the broker note, and a missing note file is passed over in
      // the same way.
      const auto bytes = relogin_ ? std::nullopt : plat::ReadFileBytes(note, 16u << 20);
      host_.SetPanelState(kStateBrokerNote);
      if (!bytes) return NextStep();
      page.ShowText(*bytes);
      page.SetCaptions("认可", "不认可");
      host_.LayOut();
      page.FocusMessage();
      return;
    }
    case kStateBrokerNote: {
      page.SetCaptions("确认", "退出");
      // If the query starts, the panel waits on the login page until OnBrokerNotice sets
      // kStateNotice. If it fails or the function is absent, that state is set here and the notice
      // is left out.
      if (t.QueryBrokerNotice && t.QueryBrokerNotice() == 0) return WaitOnLoginPage("正在查询系统通知...");
      host_.SetPanelState(kStateNotice);
      return NextStep();
    }
    case kStateNotice: {
      page.PrepareStatement();
      // Wanted when the first login flag is not 0 and the second is 0, the same test as in
      // OnLogin.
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
      // The page returns only to the trading or the position tab state; anything else, the initial
      // 0 included, becomes kStateTrading.
      const int next = returnState_ == kStateTrading || returnState_ == kStatePositionTab ? returnState_ : kStateTrading;
      // While the scripts cannot be stopped the page stays up, and returnState_ is kept for the
      // next try.
      if (!host_.AbortOrderScripts()) return;
      page.ClearMessage();
      page.SetNextStepCaption("确认");
      host_.SetPanelState(next);
      returnState_ = 0;
      host_.LayOut();
      return;
    }
    default: return;
  }
}

void TradeSessionFlow::ShowNotice() {
  const std::string ad = TradeAdText();
  if (ad.empty())
    host_.ShowMessageOfKind('c', {});
  else
    host_.ShowMessageOfKind('d', ad);
}

}  // namespace zenterm
