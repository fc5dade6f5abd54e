// The events that carry a login through its sequence: the connection state, the statement and its
// confirmation, the contract list, the login block, the notice, prompts and information messages;
// the generation of the current login's events, the sequence's list queries and the session's end.
#include "analysis/trading/trade_session_flow.h"

#include <cstdio>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/main_frame.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/pending_orders.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_panel.h"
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
  // Reading stops after 4096 bytes even when no terminator has turned up.
  return plat::GbkToUtf8(std::string(text, strnlen(text, 4096)));
}

}  // namespace

// Markers are consumed here and never reach a handler. One with an old serial is ignored: if
// marker 7 was posted and the login then failed, the serial is already 8, so marker 7 teaches
// nothing.
bool TradeSessionFlow::TakesEvent(plat::WPARAM wParam) {
  if (std::uint64_t(wParam) & kMarkerBit) {
    // The events after the marker of the running login are its own: learn their generation.
    if ((std::uint64_t(wParam) & 0xFFFFFFFFu) == markerSerial_) learnGeneration_ = true;
    return false;
  }
  // The first library event behind the valid marker sets the generation and is taken itself. Until
  // then generation_ is kNoGeneration and everything else is refused.
  if (learnGeneration_) {
    generation_ = TradeEventGeneration(wParam);
    learnGeneration_ = false;
    return true;
  }
  // Of a finished login: its blocks went with it.
  return generation_ != kNoGeneration && TradeEventIsCurrent(wParam, generation_);
}

// Only swaps the pointers and frees nothing. The previous record goes back to the caller, who can
// put it in place again afterwards.
void* TradeSessionFlow::HoldRecord(void* record) {
  void* const before = pendingRecord_;
  pendingRecord_ = record;
  return before;
}

// The member is cleared before the free, so a second call does nothing. Handlers call this early,
// and from then on no pointer into the record may be used.
void TradeSessionFlow::ReturnRecord() {
  void* record = pendingRecord_;
  pendingRecord_ = nullptr;
  if (record && Adapter().TraderDllFree) Adapter().TraderDllFree(record);
}

// Must run before TradeInitialize, so that the marker stands in the message queue ahead of the new
// login's events. Forgetting the generation makes TakesEvent refuse whatever is still queued from
// before.
void TradeSessionFlow::PostLoginMarker() {
  ++markerSerial_;
  generation_ = kNoGeneration;
  learnGeneration_ = false;
  if (plat::HWND frame = host_.FrameWindow())
    plat::PostMessage(frame, WM_TRADE_EVENT, plat::WPARAM(kMarkerBit | markerSerial_), 0);
}

// The generation sits above the 32-bit code: generation 3 with code 5 gives 0x300000005. While
// none is known, 0 is sent in its place.
void TradeSessionFlow::PostSelf(std::uint32_t code) {
  const std::uint64_t generation = generation_ == kNoGeneration ? 0 : generation_;
  if (plat::HWND frame = host_.FrameWindow())
    plat::PostMessage(frame, WM_TRADE_EVENT, plat::WPARAM(code | (generation << 32)), 0);
}

// The record goes back before anything is torn down. The text is copied because the view may point
// at something the close or the reset changes, and it is shown last so that the page ends up with
// the reason.
void TradeSessionFlow::EndSessionWith(std::string_view text) {
  ReturnRecord();
  const std::string copy(text);
  host_.CloseTrading(false);
  host_.ResetPanel(0);
  host_.LoginPage().SetStatus(copy);
}

// Besides dropping the generation, the raised serial makes a login marker still in the queue
// worthless, so a late one cannot start learning again after the session is over.
void TradeSessionFlow::FinishSession() {
  autoOrders_ = false;
  // The next login's fills and figures are its own, a fill number used again included.
  host_.EndSessionParts();
  relogin_ = false;
  TradingTables& tables = host_.Tables();
  tables.conditionOrders.RemoveAll();
  tables.presets.RemoveAll();
  // Events the finished login still has in the queue belong to its freed blocks.
  generation_ = kNoGeneration;
  learnGeneration_ = false;
  ++markerSerial_;
  if (Adapter().TradeFinalize) Adapter().TradeFinalize();
  host_.Library().Contracts().Release();
}

// Outside trading only the refresh chain is stopped and the value is not stored. The lists are
// asked again only on a step from below zero to above it: -1 then 1 does so, 1 then 1 does not.
void TradeSessionFlow::OnConnectionState(std::intptr_t value) {
  host_.EndRefreshChain();
  if (host_.PanelState() < kStateTrading) return;
  const bool back = connection_ < 0 && value > 0;
  connection_ = int(value);
  host_.ShowLinkState();
  if (back) host_.RequeryAfterReconnect();
  if (value != -1) return;
  const plat::DateTime now = plat::LocalNow();
  // The date becomes one comparable number, for example year 2031, month 4, day 9 gives 20310409.
  // The warning is skipped when the stored number is the same or later.
  const unsigned today = unsigned(now.year) * 10000u + unsigned(now.month) * 100u + unsigned(now.day);
  const std::string account = host_.Library().AccountFile("Consign.ini");
  if (account.empty()) return;
  if (unsigned(plat::IniGetInt(account, "Config", "lndw", 0)) >= today) return;
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%u%02u%02u", unsigned(now.year), unsigned(now.month), unsigned(now.day));
  // Stamped before the box opens, because the box runs its own message loop and another link event
  // could arrive while it is up.
  plat::IniWriteString(account, "Config", "lndw", stamp);
  plat::MessageBox(host_.FrameWindow(),
                   "与交易服务器的网络连接已断开，正在重新连接。网络断开期间，止损止盈、条件单等功能将不可用。  \n\n"
                   "要提高网络的可靠性，登录交易时应选择与您网络类型对应的交易站点，即电信用户登录电信站点、\n"
                   "网通用户登录网通站点。交易期间，请勿运行占用网络带宽大的程序。\n\n本信息每日仅提示一次。",
                   "警告", plat::MB_ICONWARNING | plat::MB_TOPMOST);
}

void TradeSessionFlow::OnServerIndex(int index) {
  TradeLoginPage& page = host_.LoginPage();
  if (index < page.ServerCount()) page.SelectServer(index);
}

// Two askers share this event and the panel state tells them apart: the login sequence, which
// waits in kStateLoggedOut, and the query tab, which gets the file or the error text handed back.
void TradeSessionFlow::OnStatement(bool error, const char* payload) {
  const int state = host_.PanelState();
  if (state == kStateLoggedOut) {
    TradeLoginPage& page = host_.LoginPage();
    if (error || !payload) {
      page.SetStatus(PostedText(error ? payload : nullptr, "查询结算单失败，系统内存不足。"));
      // A failed statement query does not end the session. This is the code NextStep posts when it
      // passes over the statement.
      PostSelf(5);
      return;
    }
    host_.SetPanelState(kStateStatement);
    host_.LayOut();
    page.ShowMessageFile(std::string(payload, strnlen(payload, 480)), true, 12, true);
    return;
  }
  if (state == kStateQueryTab) {
    if (error || !payload)
      return host_.HandBackStatement({}, PostedText(error ? payload : nullptr, "查询结算单失败，系统内存不足。"));
    return host_.HandBackStatement(std::string(payload, strnlen(payload, 480)), {});
  }
  // Other states leave the file alone.
}

// The old contract table is released before the query, since OnContract then adds the new
// contracts one record at a time. An adapter without the function counts as result -1.
void TradeSessionFlow::OnStatementConfirmed(bool error, const char* text) {
  if (error) return EndSessionWith(PostedText(text, "确认结算单失败，系统内存不足。"));
  host_.Library().Contracts().Release();
  const int r = Adapter().QueryContract ? Adapter().QueryContract() : -1;
  if (r != 0) return EndSessionWith(FailureText("查询合约失败", r));
  WaitOnLoginPage("更新合约列表...");
}

// Sets kStateLoggedOut although a login is under way. OnStatement and OnBrokerNotice recognise the
// sequence's answers by exactly this state, so another state here would make them ignore the
// answer.
void TradeSessionFlow::WaitOnLoginPage(std::string_view text) {
  TradeLoginPage& page = host_.LoginPage();
  page.SetStatus(text);
  host_.SetPanelState(kStateLoggedOut);
  host_.LayOut();
  page.ClearMessage();
}

// For example, what "查询持仓失败" with result -2 gives "查询持仓失败 (-2) ".
std::string TradeSessionFlow::FailureText(const char* what, int result) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (%i) ", what, result);
  return text;
}

// Shared by the login sequence and later refreshes. The panel state decides which it is: a failure
// always stops the refresh chain, but it ends the session only when the panel stands in the
// query's own login state.
void TradeSessionFlow::StartListQuery(int result, int loginState, const char* what, const char* progress) {
  const bool inSequence = host_.PanelState() == loginState;
  if (result != 0) {
    host_.EndRefreshChain();
    if (inSequence) EndSessionWith(FailureText(what, result));
    return;
  }
  if (inSequence) host_.LoginPage().SetStatus(progress);
}

// Runs once for each contract and once more with a null record, which marks the end of the list.
// Only that last call finishes the table, loads the account's orders and moves the sequence on.
void TradeSessionFlow::OnContract(bool error, const void* record) {
  if (error) return EndSessionWith(PostedText(record, "查询合约失败，系统内存不足。"));
  const std::string account = host_.Library().AccountDir();
  if (record) {
    CZentrikContractField contract;
    std::memcpy(&contract, record, sizeof contract);
    ContractTable& contracts = host_.Library().Contracts();
    host_.LoginPage().SetStatus(account.empty() ? "写入临时文件失败。" : contracts.AddContract(account, contract));
    return;
  }
  // An empty text from FinishList means success; any other text is the reason the session ends.
  const std::string failure = account.empty() ? "没有可以交易的合约。" : host_.Library().Contracts().FinishList(account);
  if (!failure.empty()) return EndSessionWith(failure);
  if (!account.empty()) {
    LoadShortContractNames(host_.Tables().shortNames, account + "Consign.ini");
    LoadAccountOrders(account);
  }
  // The state must change before the query starts, because StartListQuery compares it with
  // kStateOrders to know that the login is waiting.
  host_.SetPanelState(kStateOrders);
  host_.LayOut();
  StartOrderQuery();
}

// Only the login's own queries may wait for the library's previous request; a refresh while trading
// never holds the GUI thread (the library answers busy instead).
const TradeAdapterTable& TradeSessionFlow::Adapter() const { return host_.Library().Table(); }

// States up to and including 10 count as the login sequence and give 1; from 11 on the result is
// 0.
int TradeSessionFlow::WaitForLibrary() const { return host_.PanelState() <= 10 ? 1 : 0; }

void TradeSessionFlow::StartOrderQuery() {
  // Emptied first, so that rows of an earlier query do not stay beside the ones this query brings.
  host_.Tables().orders.RemoveAll();
  const int r = Adapter().QueryOrder ? Adapter().QueryOrder(WaitForLibrary()) : -1;
  StartListQuery(r, kStateOrders, "查询当日委托失败", "正在查询当日委托...");
}

void TradeSessionFlow::StartTradeQuery() {
  host_.Tables().trades.RemoveAll();
  host_.ForgetTakenFills();   // what the query brings is taken again, a reused fill number included
  const int r = Adapter().QueryTrade ? Adapter().QueryTrade(nullptr, nullptr, WaitForLibrary()) : -1;
  StartListQuery(r, kStateTrades, "查询当日成交失败", "正在查询当日成交...");
}

void TradeSessionFlow::StartPositionQuery() {
  TradingTables& tables = host_.Tables();
  // The rows hold plain pointers to their stop stores, so the stores are freed while the rows
  // still exist. Removing the rows first would lose the pointers.
  FreeStopStores(tables.positions);
  tables.positions.RemoveAll();
  const int r = Adapter().QueryInvestorPosition ? Adapter().QueryInvestorPosition(WaitForLibrary()) : -1;
  StartListQuery(r, kStatePositions, "查询持仓失败", "正在查询持仓...");
}

void TradeSessionFlow::LoadAccountOrders(const std::string& account) {
  LoadPendingOrders(host_.Tables(), host_.PendingOrders());
  host_.LoadAccountConditions(account);
}

// Reached once the back end has accepted the login. It stores the remembered choice, renews the
// account's files for the trade date, resets the panel and shows the customer text, from which
// NextStep carries on.
void TradeSessionFlow::OnLogin(bool error, const CZentrikLoginField* login) {
  // On an error the pointer leads to a text instead of a login block, so it is read only through
  // PostedText.
  if (error || !login) return EndSessionWith(error ? PostedText(login, "查询投资者信息失败。") : "查询投资者信息失败。");
  RememberLoginChoice();
  const TradeAdapterTable& t = Adapter();
  char name[64] = {}, id[64] = {};
  if (t.GetInvestor) t.GetInvestor(name, id, nullptr);
  // The library filled these buffers, so the last byte is forced to zero before they are read as
  // strings.
  name[sizeof name - 1] = id[sizeof id - 1] = 0;
  investor_ = plat::GbkToUtf8(id).substr(0, 16);
  host_.SetApplicationTitle("Vexlo大师 " + plat::GbkToUtf8(name));
  const std::string date = host_.Library().TradeDate();
  const std::string account = host_.Library().AccountDir();
  if (!account.empty() && !date.empty()) {
    PurgeTradeLogs(account, host_.Library().TradeDateNumber());
    // Both files hold for one trade date. A file stamped with another date, or with none, is
    // deleted and begun again with the new stamp.
    for (const char* file : {"ordrtime.ini", "scriptorder.ini"}) {
      const std::string path = account + file;
      if (plat::IniGetString(path, "General", "Date", "").substr(0, 8) != date) {
        plat::RemoveFile(path);
        plat::IniWriteString(path, "General", "Date", date);
      }
    }
    if (t.QueryCFMMC && plat::IniGetInt(ProgramFile("..\\cfg\\Consign.ini"), "UI", "CFMMC", 1) != 0) {
      const std::string ini = account + "Consign.ini";
      // Limits the request to one for each trade date and account; the date is written before the
      // request is made.
      if (plat::IniGetString(ini, "Config", "LASTCFMMC", "").substr(0, 8) != date) {
        plat::IniWriteString(ini, "Config", "LASTCFMMC", date);
        t.QueryCFMMC();
      }
    }
  }
  autoOrders_ = false;
  char text[128];
  // Splits the version number into three parts: 123450678 would read 12.345.678.
  std::snprintf(text, sizeof text, "登录成功，%u.%u.%u，止损止盈和条件单已禁用。", kZentermVersion / 10000000u,
                kZentermVersion % 10000000u / 10000u, kZentermVersion % 10000u);
  TradeLogWrite(host_.Library(), 'c', text, true);
  host_.ResetPanel(1);
  host_.SetPanelState(kStateCustomerText);
  host_.LayOut();
  // The first flag goes into the low 16 bits and the second into the high 16. Flags '1' and '0'
  // give 0x00000001, which below means that a statement is wanted.
  loginDigits_ = std::uint32_t(std::uint16_t(login->LoginFlag1 - '0')) |
                 (std::uint32_t(std::uint16_t(login->LoginFlag2 - '0')) << 16);
  // The file name is copied and the flags are already read, because ReturnRecord on the next line
  // gives the login block back.
  const std::string file(login->CustomerFile, strnlen(login->CustomerFile, sizeof login->CustomerFile));
  ReturnRecord();
  TradeLoginPage& page = host_.LoginPage();
  page.ShowMessageFile(file, true, page.MessagePointSize());
  const int tradeSystem = t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
  const bool statementWanted = (loginDigits_ & 0xFFFF) != 0 && (loginDigits_ >> 16) == 0;
  // Moves on without the user in a silent re-login, or when the trade system is 0 and no statement
  // is wanted. Otherwise the page waits for its confirm button.
  if (relogin_ || (tradeSystem == 0 && !statementWanted)) NextStep();
}

void TradeSessionFlow::OnBrokerNotice(bool error) {
  // Only the login sequence waits for the notice; one arriving later must not run its steps again.
  if (host_.PanelState() != kStateLoggedOut) return;
  const std::string path = ProgramFile(".\\BrokerNote.txt");
  // An error, an unreadable file or one beyond the 16 MiB limit leaves out the notice page. The
  // state still becomes kStateNotice, because NextStep chooses its step by it.
  const auto bytes = error ? std::nullopt : plat::ReadFileBytes(path, 16u << 20);
  if (!bytes) {
    ReturnRecord();
    host_.SetPanelState(kStateNotice);
    return NextStep();
  }
  TradeLoginPage& page = host_.LoginPage();
  page.ShowCentredText(*bytes);
  host_.SetPanelState(kStateNotice);
  host_.LayOut();
  page.FocusMessage();
  if (relogin_) NextStep();
}

void TradeSessionFlow::OnPrompt(const char* text) {
  if (!text) return;
  // The text is converted into a copy first, so the record can go back before the box, which may
  // stay open for long.
  const std::string message = PostedText(text, "");
  ReturnRecord();
  plat::MessageBox(host_.FrameWindow(), message, "交易系统提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
}

// Account and password are fetched from the library before the session is closed. Login then finds
// relogin_ set and takes the stored password instead of the emptied box.
void TradeSessionFlow::ReloginSilently() {
  char id[64] = {}, password[64] = {};
  if (Adapter().GetInvestor) Adapter().GetInvestor(nullptr, id, password);
  id[sizeof id - 1] = password[sizeof password - 1] = 0;
  reloginPassword_.assign(password);
  // Written through a volatile pointer, so the compiler cannot drop the clearing of a buffer that
  // is not read again.
  volatile char* wipe = password;
  for (std::size_t i = 0; i < sizeof password; ++i) wipe[i] = 0;
  relogin_ = true;
  host_.CloseTrading(true);
  TradeLoginPage& page = host_.LoginPage();
  page.SetAccount(plat::GbkToUtf8(id));
  page.ClearPassword();
  if (!host_.TradeButtonDown()) host_.PressTradeButton();
  // FinishSession clears this flag, so it is set again after the close, just before Login reads
  // it.
  relogin_ = true;
  Login();
}

// Zero asks for a new login and is followed only while trading. Otherwise a low half of 1 reports
// that a seat has opened, with its number in the high half: 0x00050001 is seat 5.
void TradeSessionFlow::OnInformation(std::intptr_t value) {
  const TradeAdapterTable& t = Adapter();
  if (value == 0) {
    if (host_.PanelState() >= kStateTrading) ReloginSilently();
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
    TradeLogWrite(host_.Library(), 'c', text, true);
    // The pending orders are passed on even while automatic orders are off; the last argument
    // tells the callee which case it is.
    SendPendingOrders(host_.Tables(), host_.PendingOrders(), plat::GbkToUtf8(exchange), autoOrders_);
  }
}

}  // namespace zenterm
