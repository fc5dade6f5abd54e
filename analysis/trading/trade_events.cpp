// The trade event dispatcher and the handlers that carry a login through its sequence: the
// connection state, the statement and its confirmation, the login block, the notice, prompts and
// information messages, and the end markers of the lists that move the sequence on.
#include <QTextBrowser>

#include <cstdio>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/main_frame.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_query_page_part.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The panel's own marker before each TradeInitialize; never set in an event of the library.
constexpr std::uint64_t kMarkerBit = 1ull << 63;

// A text the library posted (GBK), as UTF-8; the fallback when there is none.
std::string PostedText(const void* p, const char* fallback) {
  if (!p) return fallback;
  const char* text = static_cast<const char*>(p);
  return plat::GbkToUtf8(std::string(text, strnlen(text, 4096)));
}

// Events whose LPARAM is a plain value, never a block.
bool CarriesValue(std::uint32_t code) { return code == 2 || code == 3 || code == 14 || code == 30; }

}  // namespace

void TTradePanel::ReturnRecord() {
  void* record = pendingRecord_;
  pendingRecord_ = nullptr;
  if (record && TradeAdapter().TraderDllFree) TradeAdapter().TraderDllFree(record);
}

void TTradePanel::PostLoginMarker() {
  ++markerSerial_;
  generation_ = kNoGeneration;
  learnGeneration_ = false;
  if (plat::HWND frame = host_.FrameWindow())
    plat::PostMessage(frame, WM_TRADE_EVENT, plat::WPARAM(kMarkerBit | markerSerial_), 0);
}

void TTradePanel::PostSelf(std::uint32_t code) {
  const std::uint64_t generation = generation_ == kNoGeneration ? 0 : generation_;
  if (plat::HWND frame = host_.FrameWindow())
    plat::PostMessage(frame, WM_TRADE_EVENT, plat::WPARAM(code | (generation << 32)), 0);
}

void TTradePanel::TradeEventDispatcher(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (!TradeAdapter().GetTraderDllVersion) return;
  if (std::uint64_t(wParam) & kMarkerBit) {
    // The events after the marker of the running login are its own: learn their generation.
    if ((std::uint64_t(wParam) & 0xFFFFFFFFu) == markerSerial_) learnGeneration_ = true;
    return;
  }
  if (learnGeneration_) {
    generation_ = TradeEventGeneration(wParam);
    learnGeneration_ = false;
  } else if (generation_ == kNoGeneration || !TradeEventIsCurrent(wParam, generation_)) {
    return;   // of a finished login: its blocks went with it
  }
  const std::uint32_t code = std::uint32_t(wParam & 0xFFFF);
  const std::uint32_t status = std::uint32_t((wParam >> 16) & 0xFFFF);
  if (code > 38) return;
  const bool error = status != 0;
  void* const record = reinterpret_cast<void*>(lParam);
  void* const outer = pendingRecord_;
  pendingRecord_ = record && !CarriesValue(code) && !(code == 22 && status == 1) ? record : nullptr;
  const char* text = static_cast<const char*>(record);
  switch (code) {
    case 2: OnConnectionState(lParam); break;
    case 3: OnServerIndex(int(status)); break;
    case 4: OnStatement(error, text); break;
    case 5: OnStatementConfirmed(error, text); break;
    case 8: OnContract(error, record); break;
    case 9: OnLogin(error, static_cast<const CZentrikLoginField*>(record)); break;
    case 6: OnOrderRefused(error, record); break;
    case 7: OnCancelRefused(error, record); break;
    case 10: OnReport(error, record); break;
    case 11: OnPositionAnswer(error, record); break;
    case 12: OnTradeAnswer(error, record); break;
    case 13: OnOrderAnswer(error, record); break;
    case 14: OnPasswordChanged(error, lParam); break;
    case 15: OnMaxVolume(error, record); break;
    case 16: OnSinglePosition(error, record); break;
    case 21: if (!error) OnOrderChanged(record); break;
    case 22: if (!error) OnNewFill(record, status == 1); break;
    case 23: BankEvents().OnBank(error, record); break;
    case 24: BankEvents().OnBankBalance(error, record); break;
    case 25: BankEvents().OnTransferDetail(error, text); break;
    case 26: case 27:
      BankEvents().OnTransferDone(code == 26, error, text);
      if (!error) ForgetFundsFigures(false);   // the funds moved
      break;
    case 35: BankEvents().OnCfmmc(error, record); break;
    case 36:
      BankEvents().OnTransferLimit(error, record);
      BankPage().minimumBalance = BankEvents().page.minimum;
      break;
    case 37: BankEvents().OnBankAccount(error, record); break;
    case 38: BankEvents().OnBankChanged(record); break;
    case 28: OnBrokerNotice(error); break;
    case 29: OnPrompt(text); break;
    case 30: OnInformation(lParam); break;
    default: pendingRecord_ = nullptr; break;   // codes without a handler: nothing at all
  }
  if (code == 10 || code == 15) OrderEntry().ShowAnswers();   // funds and openable volumes on the panels
  ReturnRecord();
  if ((code >= 23 && code <= 27) || (code >= 35 && code <= 38)) BankPage().Refresh();
  pendingRecord_ = outer;
}

void TTradePanel::EndSessionWith(std::string_view text) {
  ReturnRecord();
  const std::string copy(text);
  OnTradeCloseClick(false);
  InitTradePanel(0);
  login_->SetStatus(copy);
}

void TTradePanel::OnConnectionState(std::intptr_t value) {
  refreshChain_ = false;
  if (state_ < kStateTrading) return;
  const bool back = connection_ < 0 && value > 0;
  connection_ = int(value);
  if (!docked_) w_->Panel7->update();
  ShowSplitter();
  if (back) RequeryAfterReconnect();
  if (value != -1) return;
  const plat::DateTime now = plat::LocalNow();
  const unsigned today = unsigned(now.year) * 10000u + unsigned(now.month) * 100u + unsigned(now.day);
  const std::string account = TradeAccountFile("Consign.ini");
  if (account.empty()) return;
  if (unsigned(plat::IniGetInt(account, "Config", "lndw", 0)) >= today) return;
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%u%02u%02u", unsigned(now.year), unsigned(now.month), unsigned(now.day));
  plat::IniWriteString(account, "Config", "lndw", stamp);
  plat::MessageBox(host_.FrameWindow(),
                   "与交易服务器的网络连接已断开，正在重新连接。网络断开期间，止损止盈、条件单等功能将不可用。  \n\n"
                   "要提高网络的可靠性，登录交易时应选择与您网络类型对应的交易站点，即电信用户登录电信站点、\n"
                   "网通用户登录网通站点。交易期间，请勿运行占用网络带宽大的程序。\n\n本信息每日仅提示一次。",
                   "警告", plat::MB_ICONWARNING | plat::MB_TOPMOST);
}

void TTradePanel::OnServerIndex(int index) {
  if (index < login_->ServerCount()) login_->SelectServer(index);
}

void TTradePanel::OnStatement(bool error, const char* payload) {
  if (state_ == kStateLoggedOut) {
    if (error || !payload) {
      login_->SetStatus(PostedText(error ? payload : nullptr, "查询结算单失败，系统内存不足。"));
      PostSelf(5);
      return;
    }
    state_ = kStateStatement;
    LayOutForState(true);
    login_->ShowMessageFile(std::string(payload, strnlen(payload, 480)), true, 12, true);
    return;
  }
  if (state_ == kStateQueryTab) {
    if (error || !payload) return Queries().ShowStatement({}, PostedText(error ? payload : nullptr, "查询结算单失败，系统内存不足。"));
    return Queries().ShowStatement(std::string(payload, strnlen(payload, 480)), {});
  }
  // Other states leave the file alone.
}

void TTradePanel::OnStatementConfirmed(bool error, const char* text) {
  if (error) return EndSessionWith(PostedText(text, "确认结算单失败，系统内存不足。"));
  TradableContracts().Release();
  const int r = TradeAdapter().QueryContract ? TradeAdapter().QueryContract() : -1;
  if (r != 0) return EndSessionWith(FailureText("查询合约失败", r));
  WaitOnLoginPage("更新合约列表...");
}

void TTradePanel::WaitOnLoginPage(std::string_view text) {
  login_->SetStatus(text);
  state_ = kStateLoggedOut;
  LayOutForState(true);
  login_->ClearMessage();
}

std::string TTradePanel::FailureText(const char* what, int result) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (%i) ", what, result);
  return text;
}

void TTradePanel::StartListQuery(int result, int loginState, const char* what, const char* progress) {
  if (result != 0) {
    refreshChain_ = false;
    if (state_ == loginState) EndSessionWith(FailureText(what, result));
    return;
  }
  if (state_ == loginState) login_->SetStatus(progress);
}

void TTradePanel::OnContract(bool error, const void* record) {
  if (error) return EndSessionWith(PostedText(record, "查询合约失败，系统内存不足。"));
  const std::string account = TradeAccountDir();
  if (record) {
    CZentrikContractField contract;
    std::memcpy(&contract, record, sizeof contract);
    login_->SetStatus(account.empty() ? "写入临时文件失败。" : TradableContracts().AddContract(account, contract));
    return;
  }
  const std::string failure = account.empty() ? "没有可以交易的合约。" : TradableContracts().FinishList(account);
  if (!failure.empty()) return EndSessionWith(failure);
  if (!account.empty()) {
    LoadShortContractNames(tables.shortNames, account + "Consign.ini");
    LoadAccountOrders(account);
  }
  state_ = kStateOrders;
  LayOutForState(true);
  StartOrderQuery();
}

// Only the login's own queries may wait for the library's previous request; a refresh while trading
// never holds the GUI thread (the library answers busy instead).
int TTradePanel::WaitForLibrary() const { return state_ <= 10 ? 1 : 0; }

void TTradePanel::StartOrderQuery() {
  tables.orders.RemoveAll();
  const int r = TradeAdapter().QueryOrder ? TradeAdapter().QueryOrder(WaitForLibrary()) : -1;
  StartListQuery(r, kStateOrders, "查询当日委托失败", "正在查询当日委托...");
}

void TTradePanel::StartTradeQuery() {
  tables.trades.RemoveAll();
  takenFills_.Clear();   // what the query brings is taken again, a reused fill number included
  const int r = TradeAdapter().QueryTrade ? TradeAdapter().QueryTrade(nullptr, nullptr, WaitForLibrary()) : -1;
  StartListQuery(r, kStateTrades, "查询当日成交失败", "正在查询当日成交...");
}

void TTradePanel::StartPositionQuery() {
  FreeStopStores(tables.positions);
  tables.positions.RemoveAll();
  const int r = TradeAdapter().QueryInvestorPosition ? TradeAdapter().QueryInvestorPosition(WaitForLibrary()) : -1;
  StartListQuery(r, kStatePositions, "查询持仓失败", "正在查询持仓...");
}

void TTradePanel::LoadAccountOrders(const std::string& account) {
  LoadPendingOrders(tables, *this);
  Stops().LoadAccountConditions(account, TradeDateNumber());
}

void TTradePanel::OnLogin(bool error, const CZentrikLoginField* login) {
  if (error || !login) return EndSessionWith(error ? PostedText(login, "查询投资者信息失败。") : "查询投资者信息失败。");
  RememberLoginChoice();
  const TradeAdapterTable& t = TradeAdapter();
  char name[64] = {}, id[64] = {};
  if (t.GetInvestor) t.GetInvestor(name, id, nullptr);
  name[sizeof name - 1] = id[sizeof id - 1] = 0;
  investor_ = plat::GbkToUtf8(id).substr(0, 16);
  host_.SetApplicationTitle("Vexlo大师 " + plat::GbkToUtf8(name));
  const std::string date = TradeDateText();
  const std::string account = TradeAccountDir();
  if (!account.empty() && !date.empty()) {
    PurgeTradeLogs(account, TradeDateNumber());
    for (const char* file : {"ordrtime.ini", "scriptorder.ini"}) {
      const std::string path = account + file;
      if (plat::IniGetString(path, "General", "Date", "").substr(0, 8) != date) {
        plat::RemoveFile(path);
        plat::IniWriteString(path, "General", "Date", date);
      }
    }
    if (t.QueryCFMMC && plat::IniGetInt(ProgramFile("..\\cfg\\Consign.ini"), "UI", "CFMMC", 1) != 0) {
      const std::string ini = account + "Consign.ini";
      if (plat::IniGetString(ini, "Config", "LASTCFMMC", "").substr(0, 8) != date) {
        plat::IniWriteString(ini, "Config", "LASTCFMMC", date);
        t.QueryCFMMC();
      }
    }
  }
  autoOrders_ = false;
  char text[128];
  std::snprintf(text, sizeof text, "登录成功，%u.%u.%u，止损止盈和条件单已禁用。", kZentermVersion / 10000000u,
                kZentermVersion % 10000000u / 10000u, kZentermVersion % 10000u);
  WriteTradeLog('c', text);
  InitTradePanel(1);
  state_ = kStateCustomerText;
  LayOutForState(true);
  loginDigits_ = std::uint32_t(std::uint16_t(login->LoginFlag1 - '0')) |
                 (std::uint32_t(std::uint16_t(login->LoginFlag2 - '0')) << 16);
  const std::string file(login->CustomerFile, strnlen(login->CustomerFile, sizeof login->CustomerFile));
  ReturnRecord();
  login_->ShowMessageFile(file, true, login_->MessagePointSize());
  const int tradeSystem = t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
  const bool statementWanted = (loginDigits_ & 0xFFFF) != 0 && (loginDigits_ >> 16) == 0;
  if (relogin_ || (tradeSystem == 0 && !statementWanted)) NextStep();
}

void TTradePanel::OnBrokerNotice(bool error) {
  // Only the login sequence waits for the notice; one arriving later must not run its steps again.
  if (state_ != kStateLoggedOut) return;
  const std::string path = ProgramFile(".\\BrokerNote.txt");
  const auto bytes = error ? std::nullopt : plat::ReadFileBytes(path, 16u << 20);
  if (!bytes) {
    ReturnRecord();
    state_ = kStateNotice;
    return NextStep();
  }
  login_->ShowCentredText(*bytes);
  state_ = kStateNotice;
  LayOutForState(true);
  login_->FocusMessage();
  if (relogin_) NextStep();
}

void TTradePanel::OnPrompt(const char* text) {
  if (!text) return;
  const std::string message = PostedText(text, "");
  ReturnRecord();
  plat::MessageBox(host_.FrameWindow(), message, "交易系统提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
}

void TTradePanel::OnInformation(std::intptr_t value) {
  const TradeAdapterTable& t = TradeAdapter();
  if (value == 0) {
    if (state_ < kStateTrading) return;
    // The back end asks for a new login: again, silently, with the session's own password.
    char id[64] = {}, password[64] = {};
    if (t.GetInvestor) t.GetInvestor(nullptr, id, password);
    id[sizeof id - 1] = password[sizeof password - 1] = 0;
    reloginPassword_.assign(password);
    volatile char* wipe = password;
    for (std::size_t i = 0; i < sizeof password; ++i) wipe[i] = 0;
    relogin_ = true;
    OnTradeCloseClick(true);
    login_->SetAccount(plat::GbkToUtf8(id));
    login_->ClearPassword();
    if (!host_.TradeButtonDown()) host_.PressTradeButton();
    relogin_ = true;
    Login();
    return;
  }
  if ((value & 0xFFFF) == 1 && t.GetExchangeID) {
    char exchange[64] = {};
    char seat[16];
    std::snprintf(seat, sizeof seat, "%u", unsigned((value >> 16) & 0xFFFF));
    t.GetExchangeID(seat, exchange);
    exchange[sizeof exchange - 1] = 0;
    char text[160];
    std::snprintf(text, sizeof text, "席位 %s 开盘，预埋单已%s。", plat::GbkToUtf8(exchange).c_str(),
                  autoOrders_ ? "启用" : "禁用");
    WriteTradeLog('c', text);
    SendPendingOrders(tables, *this, plat::GbkToUtf8(exchange), autoOrders_);
  }
}

}  // namespace zenterm
