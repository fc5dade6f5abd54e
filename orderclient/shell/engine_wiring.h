// What ties the shell's windows to the data module's receive path: the hidden message window's
// targets over the open login, initialisation and password-change windows, the links' events
// until the main window exists, the settlement statement the reply handlers collected, and the
// UDP quote receiver. The program makes one ShellWiring right after the data module.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/msg_deal.h"
#include "orderclient/engine/record_store.h"
#include "orderclient/engine/udp_quotes.h"
#include "orderclient/shell/shell_engine.h"
#include "orderclient/windows/auto_engines.h"

namespace corvord {

class TUserLogin_Form;
class TInitData_Form;

// The statement of the current query account for the first statement date the replies brought.
StatementText CollectedStatement(TDM& dm);

// Where TfrmMsgDeal's texts go before the main window exists.
class ShellMsgTargets : public MsgDealTargets {
 public:
  ShellMsgTargets(TDM& dm, TdmShellEngine& engine) : dm_(dm), engine_(engine) {}

  // The windows while they are open; nullptr when they close.
  void SetLoginWindow(TUserLogin_Form* window) { login_ = window; }
  void SetInitWindow(TInitData_Form* window) { init_ = window; }

  bool LoginStatusText(const std::string& text) override;
  bool ChangePasswordResult(const std::string& text) override;
  // No order ticket exists before the main window: a refused query of the initial chain ends
  // the initialisation window's wait with its text.
  bool TicketHint(const std::string& text) override;
  std::string ExchangeDate() override { return dm_.LoginReply().exchangeDate; }
  // --- main window: its new-message check once it exists ---
  void SetNewMessagesCheck(std::function<void()> check) { newMessages_ = std::move(check); }
  bool CheckNewMessages() override {
    if (!newMessages_) return false;
    newMessages_();
    return true;
  }
  // The order ticket's hint line, once the main window exists (the initialisation's wait first).
  void SetTicketHint(std::function<void(const std::string&)> hint) { ticketHint_ = std::move(hint); }
  // --- end of main window ---
  // --- quote boards: the contract price window and the depth-quote login while open ---
  // Each hook returns false when its window does not exist.
  void SetCodePriceResponse(std::function<bool(const std::string&)> show) { codePrice_ = std::move(show); }
  bool CodePriceResponse(const std::string& text) override { return codePrice_ && codePrice_(text); }
  void SetDepthLoginDone(std::function<bool(int)> done) { depthLogin_ = std::move(done); }
  bool DepthLoginDone(int result) override { return depthLogin_ && depthLogin_(result); }
  // --- end of quote boards ---

 private:
  std::function<bool(const std::string&)> codePrice_;
  std::function<bool(int)> depthLogin_;
  std::function<void()> newMessages_;
  std::function<void(const std::string&)> ticketHint_;
  TDM& dm_;
  TdmShellEngine& engine_;
  TUserLogin_Form* login_ = nullptr;
  TInitData_Form* init_ = nullptr;
};

// The links' events before the main window exists: the watched quotes again when the quote link
// is back, the contract table for the depth queries, and the automatic engines once logged in.
class ShellLinkEvents : public LinkEvents {
 public:
  explicit ShellLinkEvents(TDM& dm) : dm_(dm) {}
  void RefreshAllWatchedQuotes() override { dm_.RefreshAllWatchedQuotes(); }
  bool ContractExchange(const std::string& code, char& exchange, char& type) override;
  void StartAutoEngines() override {
    if (!engines_) engines_ = TAutoEngines::Start(dm_);
  }
  TAutoEngines* AutoEngines() { return engines_.get(); }
  // The data module's own events (TradingDataLinkEvents) take the refreshes and the package logs
  // before they would reach the windows: nothing of them is left for the shell.
  void RefreshData(bool) override {}
  void ContinueTradingData() override {}
  void SetPackageLog(bool) override {}
  void LogSentPackage(const TISO8583Package&) override {}
  // The disabled account's box was shown: the program ends.
  void EndProgram(const std::string& text) override;
  // --- main window: the engine reconnects only while it exists, and shows its texts there ---
  void SetMainStateLine(std::function<void(const std::string&)> show) { stateLine_ = std::move(show); }
  bool MainWindowExists() override { return static_cast<bool>(stateLine_); }
  void ShowStateInfo(const std::string& text) override {
    if (stateLine_) stateLine_(text);
  }
  // --- end of main window ---

 private:
  std::function<void(const std::string&)> stateLine_;
  TDM& dm_;
  std::unique_ptr<TAutoEngines> engines_;
};

class ShellWiring {
 public:
  explicit ShellWiring(TDM& dm);
  ~ShellWiring();
  ShellWiring(const ShellWiring&) = delete;
  ShellWiring& operator=(const ShellWiring&) = delete;

  TdmShellEngine& Engine() { return *engine_; }
  ShellMsgTargets& Targets() { return *targets_; }
  TfrmMsgDeal& MsgDeal() { return *msgDeal_; }
  TUdpDM& Udp() { return *udp_; }
  // The automatic engines, once an accepted login started them (null before, or below 2.2).
  TAutoEngines* AutoEngines() { return linkEvents_.AutoEngines(); }
  ShellLinkEvents& ShellEvents() { return linkEvents_; }

  // Registers an open window with the message targets for the guard's lifetime.
  template <class Window>
  class Shown {
   public:
    Shown(ShellMsgTargets& targets, Window& window) : targets_(targets) { Set(&window); }
    ~Shown() { Set(nullptr); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

   private:
    void Set(Window* w) {
      if constexpr (std::is_same_v<Window, TUserLogin_Form>) targets_.SetLoginWindow(w);
      else targets_.SetInitWindow(w);
    }
    ShellMsgTargets& targets_;
  };
  template <class Window>
  Shown<Window> Show(Window& window) {
    return Shown<Window>(*targets_, window);
  }

 private:
  TDM& dm_;
  std::unique_ptr<TUdpDM> udp_;
  std::unique_ptr<TdmShellEngine> engine_;
  std::unique_ptr<ShellMsgTargets> targets_;
  std::unique_ptr<TfrmMsgDeal> msgDeal_;
  ShellLinkEvents linkEvents_;
  // The data module's own part of the link events (record store, package logs) around the windows'.
  TradingDataLinkEvents dataEvents_{dm_, linkEvents_};
};

}  // namespace corvord
