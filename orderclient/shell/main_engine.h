// What the main window asks of the trading engine beyond the login windows' needs. The program
// hands it TdmMainEngine over its data module; tests hand a fake.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/global.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/shell/shell_engine.h"
#include "orderclient/shell/user_choice_files.h"
#include "platform/ipc.h"

namespace corvord {

// An abstract set of queries, list updates and actions, with one implementation that passes them
// to the data module and its order work, quote feed, tables and upgrader. The implementation holds
// references, so the data module and the shell engine must outlive it. The auto-spread test and
// the reminder check are callbacks that may be left unset, in which case the answer is false and
// the check does nothing. The two board lists come back as mutable references, so a caller edits
// the feed's lists in place, while the other lists are handed over through setters.
class MainEngine {
 public:
  virtual ~MainEngine() = default;
  virtual ShellEngine& Shell() = 0;
  virtual std::string StyleFolder() = 0;

  virtual bool TradeUp() = 0;
  virtual bool QuoteUp() = 0;
  virtual bool Closing() = 0;
  virtual void SetClosing(bool on) = 0;
  virtual char UserType() = 0;
  virtual bool HasAutoSpreads() = 0;
  virtual std::string CustomerName() = 0;
  virtual bool ContractExists(std::string_view code) = 0;
  virtual bool ContractOrCmbExists(std::string_view leg1, std::string_view leg2) = 0;

  // The user's lists the engine looks up.
  virtual std::vector<std::string>& BoardSingleList() = 0;
  virtual std::vector<std::string>& BoardCmbList() = 0;
  virtual void SetShortCodes(const std::vector<std::string>& lines) = 0;
  virtual void SetVolMultiples(const std::vector<std::string>& lines) = 0;
  virtual void SetDefaultVolumes(const std::vector<DownParamRecord>& records) = 0;
  // The table the engine orders with, sorted by code: the default volumes dialog starts from it.
  virtual std::vector<DownParamRecord> DefaultVolumes() = 0;

  // The bars.
  virtual const std::array<TTrade, 5>& Trades() = 0;
  // The implementation returns the table's pointer as it is, so test it for null before use.
  virtual const TMoney* Funds(const std::string& account) = 0;
  virtual double SeatAvailable(char exchange) = 0;
  // The vector is new for each call but the messages in it are not copied; treat the pointers as
  // borrowed and don't delete them.
  virtual std::vector<const TMyMsg*> Messages() = 0;
  virtual void AddReturnMsg(const std::string& text) = 0;
  virtual void QueryExchangeStates() = 0;
  virtual void ReconnectNow() = 0;
  virtual void StopReconnect() = 0;
  virtual void RefreshData(bool ask) = 0;
  // The text is compared as given, with no trimming on the way, so the caller has to trim it
  // first.
  virtual bool PasswordMatches(const std::string& trimmed) = 0;
  // The main window's handle for the engine's link states and the quote binder; 0 clears.
  virtual void SetMainWindow(plat::HWND hwnd) = 0;
  virtual bool OnCopyData(const plat::COPYDATASTRUCT* cds) = 0;
  virtual void LogError(const std::string& text) = 0;
  virtual void StopParkCycle() = 0;
  // The upgrade check the user asked for, with the information file's address.
  virtual void CheckUpgradeByHand(const std::string& url) = 0;
  // The timed sound reminders are checked off the main thread.
  virtual void CheckSoundReminders() = 0;
};

class TdmMainEngine : public MainEngine {
 public:
  // hasAutoSpreads may be omitted; it is kept and called again for each question, so its answer
  // can change while the program runs.
  TdmMainEngine(TDM& dm, ShellEngine& shell, std::function<bool()> hasAutoSpreads = {})
      : dm_(dm), shell_(shell), hasAutoSpreads_(std::move(hasAutoSpreads)) {}
  ShellEngine& Shell() override { return shell_; }
  std::string StyleFolder() override { return dm_.StyleFolder(); }
  bool TradeUp() override { return dm_.TradeUp(); }
  bool QuoteUp() override { return dm_.QuoteUp(); }
  bool Closing() override { return dm_.Closing(); }
  void SetClosing(bool on) override { dm_.SetClosing(on); }
  char UserType() override { return dm_.UserType(); }
  // The first test guards the call, since calling an empty std::function throws
  // std::bad_function_call.
  bool HasAutoSpreads() override { return hasAutoSpreads_ && hasAutoSpreads_(); }
  std::string CustomerName() override { return dm_.LoginReply().userName; }
  bool ContractExists(std::string_view code) override { return dm_.OrderWork().ContractExists(code); }
  bool ContractOrCmbExists(std::string_view a, std::string_view b) override {
    return dm_.OrderWork().ContractOrCmbExists(a, b);
  }
  std::vector<std::string>& BoardSingleList() override { return dm_.QuoteFeed().SingleList(); }
  std::vector<std::string>& BoardCmbList() override { return dm_.QuoteFeed().CmbList(); }
  void SetShortCodes(const std::vector<std::string>& lines) override;
  void SetVolMultiples(const std::vector<std::string>& lines) override;
  void SetDefaultVolumes(const std::vector<DownParamRecord>& records) override;
  std::vector<DownParamRecord> DefaultVolumes() override;
  // Reads the global array instead of the data module, so every instance of this class shows the
  // same five entries.
  const std::array<TTrade, 5>& Trades() override { return Global().Trades; }
  const TMoney* Funds(const std::string& account) override;
  double SeatAvailable(char exchange) override;
  std::vector<const TMyMsg*> Messages() override;
  void AddReturnMsg(const std::string& text) override;
  void QueryExchangeStates() override { dm_.QueryExchangeStates(); }
  // Calls the timer's method directly, so the attempt starts within this call instead of waiting
  // for a tick.
  void ReconnectNow() override { dm_.Timer1Timer(); }
  void StopReconnect() override { dm_.StopReconnectTimer(); }
  void RefreshData(bool ask) override { dm_.RefreshData(ask); }
  bool PasswordMatches(const std::string& trimmed) override { return dm_.PasswordMatches(trimmed); }
  void SetMainWindow(plat::HWND hwnd) override;
  bool OnCopyData(const plat::COPYDATASTRUCT* cds) override { return dm_.BindMarket().OnCopyData(cds); }
  void LogError(const std::string& text) override;
  // The argument is fixed at false, so this asks for the cycle to be off and can't be used to
  // start it.
  void StopParkCycle() override { dm_.OrderWork().ToggleParkCycleSend(false, 0); }
  // Replaces the earlier check, if there was one; passing an empty function turns the check off
  // again.
  void SetReminderCheck(std::function<void()> check) { reminderCheck_ = std::move(check); }
  void CheckSoundReminders() override {
    if (reminderCheck_) reminderCheck_();
  }
  void CheckUpgradeByHand(const std::string& url) override {
    // The tag goes in before the check starts, so the upgrader already carries it when
    // CheckUpgrade runs; set afterwards, it would come too late for work done inside that call.
    dm_.Upgrader().SetTag(1);
    dm_.CheckUpgrade(url);
  }

 private:
  TDM& dm_;
  ShellEngine& shell_;
  std::function<bool()> hasAutoSpreads_;
  std::function<void()> reminderCheck_;
};

}  // namespace corvord
