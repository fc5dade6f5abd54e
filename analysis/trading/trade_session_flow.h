// The login and query sequence the trading panel runs against the library: the login with its
// result texts, the message page's steps (broker note, notice, statement and its confirmation),
// the events that carry a login on (the link, the statement, the contracts, the login block, the
// notice, prompts and information), the list queries of the sequence, the generation that tells
// the current login's events from a finished one's, and the end of a session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/trading/trade_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class PendingOrderHost;
class TradeLibrary;
struct TradeAdapterTable;
class TradeLoginPage;
struct TradingTables;

// What the sequence needs of the panel.
class TradeSessionHost {
 public:
  // The window that receives WM_TRADE_EVENT and owns the boxes.
  virtual plat::HWND FrameWindow() const = 0;
  virtual TradeLoginPage& LoginPage() = 0;
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  virtual int PanelState() const = 0;
  virtual void SetPanelState(int state) = 0;
  // The panel lays itself out for its state as the program asks (the order panel takes the focus).
  virtual void LayOut() = 0;
  // 关闭 / 退出 of the panel (fromExitButton: 退出, which resets the panel afterwards).
  virtual void CloseTrading(bool fromExitButton) = 0;
  // The panel's reset before (0) and after (1) a login.
  virtual void ResetPanel(int mode) = 0;
  virtual void SetApplicationTitle(std::string_view utf8) = 0;
  virtual bool TradeButtonDown() const = 0;
  virtual void PressTradeButton() = 0;
  virtual void ShowMessageOfKind(char kind, std::string_view captionUtf8) = 0;
  // The link state changed: the floating frame and the splitter show it.
  virtual void ShowLinkState() = 0;
  // The line came back: the lists and the funds are asked again.
  virtual void RequeryAfterReconnect() = 0;
  // A list query failed or the link changed: the running 刷新 chain stops.
  virtual void EndRefreshChain() = 0;
  // The statement asked for on the query page (its file, or the error text).
  virtual void HandBackStatement(const std::string& file, const std::string& error) = 0;
  virtual TradingTables& Tables() = 0;
  virtual PendingOrderHost& PendingOrders() = 0;
  // The fills already counted are forgotten before the fill query.
  virtual void ForgetTakenFills() = 0;
  // The condition and preset orders of the account, after its contract list.
  virtual void LoadAccountConditions(const std::string& account) = 0;
  // The session ended: its fills, funds figures and stop checks go.
  virtual void EndSessionParts() = 0;
  // 确认 of the order scripts' page; false while they cannot be stopped.
  virtual bool AbortOrderScripts() = 0;

 protected:
  ~TradeSessionHost() = default;
};

class TradeSessionFlow {
 public:
  explicit TradeSessionFlow(TradeSessionHost& host) : host_(host) {}

  // ---- The login page and the message page's steps
  // The login page before a login: the servers of the bound library, the fields, the keypad, the
  // saved account; the link state back to up.
  void PrepareLogin();
  // 登录: the library's login with the page's server, account and password.
  void Login();
  // 确认 of the message page: the next step of the sequence.
  void NextStep();
  // The login page's notice link: the disclaimer, or the trading notice titled with its text.
  void ShowNotice();
  // The state the order-script page returns to.
  void SetReturnState(int state) { returnState_ = state; }

  // ---- Events of the login sequence and the connection
  void OnConnectionState(std::intptr_t value);
  void OnServerIndex(int index);
  void OnStatement(bool error, const char* payload);
  void OnStatementConfirmed(bool error, const char* text);
  void OnContract(bool error, const void* record);
  void OnLogin(bool error, const CZentrikLoginField* login);
  void OnBrokerNotice(bool error);
  void OnPrompt(const char* text);
  void OnInformation(std::intptr_t value);

  // ---- The events of the current login
  // The event is the current login's: the first one after the login's marker gives the
  // generation, later ones must carry it.
  bool TakesEvent(plat::WPARAM wParam);
  // Posts WM_TRADE_EVENT with the code to the frame as the current login's event.
  void PostSelf(std::uint32_t code);
  // The posted record of the event being handled, handed back once (ReturnRecord); the one held
  // before is returned.
  void* HoldRecord(void* record);
  void ReturnRecord();
  std::uint32_t Generation() const { return generation_; }

  // ---- The sequence's list queries and the session's end
  void StartOrderQuery();
  void StartTradeQuery();
  void StartPositionQuery();
  // The wait argument of a query: only the login's own queries wait for the library.
  int WaitForLibrary() const;
  static std::string FailureText(const char* what, int result);
  // Ends a session that failed during the login sequence, with its text on the login page.
  void EndSessionWith(std::string_view text);
  // Ends the library's session: automatic orders off, the adapter finalised, the contracts freed.
  void FinishSession();
  // 确认 of the login-time review: a silent re-login is over; then the automatic orders start.
  void LoginConfirmed() { relogin_ = false; }
  void EnableAutoOrders() { autoOrders_ = true; }

  bool Relogin() const { return relogin_; }
  bool AutoOrders() const { return autoOrders_; }
  // The trade link; below 0 down: -1 reconnecting, -2 dropped, else the re-login failed.
  int LinkState() const { return connection_; }
  // The login block's two flags (the statement's digit low, the confirmation's high).
  std::uint32_t LoginDigits() const { return loginDigits_; }
  // The investor of the last login, for the layout file and the fills.
  const std::string& Investor() const { return investor_; }
  // The trade system's section of the user's Consign.ini (its short name).
  std::string TradeSystemSection() const;

 private:
  void PostLoginMarker();
  // A list query of the login sequence: its failure ends the session in that state.
  void StartListQuery(int result, int loginState, const char* what, const char* progress);
  // The sequence waits on the login page for the library's next answer.
  void WaitOnLoginPage(std::string_view text);
  // The pending, condition and preset orders of the account, after its contract list.
  void LoadAccountOrders(const std::string& account);
  // The server list of the bound library, with the one chosen last time selected.
  void FillServerList(const std::string& section);
  void RememberLoginChoice();
  // The back end asks for a new login: again, silently, with the session's own password.
  void ReloginSilently();
  const TradeAdapterTable& Adapter() const;

  TradeSessionHost& host_;
  bool relogin_ = false;
  bool autoOrders_ = false;
  int connection_ = 0;
  std::uint32_t loginDigits_ = 0;
  std::string investor_;
  int returnState_ = 0;
  void* pendingRecord_ = nullptr;
  // The session's password for a silent re-login, held in memory only; wiped after use.
  std::string reloginPassword_;
  // What the login button asked to remember, written only once that login succeeds, so a
  // refused try never replaces the account that worked.
  struct LoginChoice {
    int server = -1;
    bool saveAccount = false;
    std::string account;   // GBK
  };
  std::optional<LoginChoice> loginChoice_;
  // Events of earlier logins are dropped: the generation of the current login, learnt from the
  // first event after the marker posted before TradeInitialize.
  static constexpr std::uint32_t kNoGeneration = 0xFFFFFFFFu;
  std::uint32_t generation_ = kNoGeneration;
  std::uint32_t markerSerial_ = 0;
  bool learnGeneration_ = false;
};

}  // namespace zenterm
