// The order ticket's engine, prompter and timers as the program runs them: the data module and
// its order work, the program's message box, and single-shot timers of the GUI thread's loop.
#pragma once

#include "orderclient/windows/ticket_engine.h"

namespace corvord {

class TDM;

// The engine the ticket gets in the running program. It has no state besides the reference to the
// data module, so an answer reflects the module at the moment of the call, and two calls in a row
// may differ when data arrives between them.
class DataModuleTicketEngine : public TicketEngine {
 public:
  // The data module is not owned and has to outlive this object.
  explicit DataModuleTicketEngine(TDM& dm) : dm_(dm) {}

  char UserType() override;
  bool ProtocolAtLeast22() override;
  std::string CurrentAccount() override;
  void SetCurrentAccount(const std::string& account) override;
  bool IsCustomer(const std::string& account) override;
  bool CustomerInfoAllowed() override;
  std::string CustomerInfo(const std::string& account) override;
  bool Closing() override;
  std::string Today() override;
  bool ContractExists(std::string_view code) override;
  char GetExchangeOf(std::string_view code) override;
  char GetContractType(std::string_view code) override;
  double GetPriceTick(std::string_view code) override;
  // Returns a pointer to a quote, not a copy, and callers must test it for null before they read a
  // price.
  RecSingleQuote* SingleQuote(std::string_view code) override;
  bool TranslateShortCode(std::string& code) override;
  std::string RegisteredCode(std::string_view code) override;
  // The interface's default for zeroText is not repeated here. Default arguments follow the static
  // type, so a call through this class must name all three, while one through TicketEngine may
  // leave out the last.
  std::string FormatPrice(std::string_view code, double value, std::string_view zeroText) override;
  std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) override;
  std::int32_t GetDefaultOrderVol(std::string_view code, char offset) override;
  char NextTriggerCondition(char c) override;
  bool PriceEditFormat(std::string_view code, const RecSingleQuote* quote, int& maxLength, int& intDigits) override;
  std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool today,
                              bool hint, bool closeCancel) override;
  std::int32_t GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                      bool closeCancel, char exchange, char offset) override;
  TOrderRec* FindSelfMatchOrder(const std::string& account, const std::string& contract, double price, char direct,
                                int kind) override;
  int CalcOrderMargin(const std::string& account, const std::string& contract, double price, double ratio) override;
  void GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string& code) override;
  // The vector belongs to the caller, the records do not: they must not be deleted through it.
  std::vector<TOrderRec*> Orders() override;
  bool CancelOrder(TOrderRec& order) override;
  void StampNewOrder(std::string_view tag, TOrderRec& rec) override;
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override;
  bool SendTrade(const TISO8583Package& pkg) override;

 private:
  TDM& dm_;
};

// Questions and messages in the program's message box (kind "提示").
class MsgBoxTicketPrompter : public TicketPrompter {
 public:
  // True means go on with the order; the submission stops an order on false.
  bool Ask(const std::string& text, bool sound) override;
  void Tell(const std::string& text) override;
};

// Runs the wait between cancels and the order that follows them. The function is taken by value
// and moved into the timer, so the caller need not keep it.
class GuiTicketTimer : public TicketTimer {
 public:
  void SingleShot(int ms, std::function<void()> call) override;
};

}  // namespace corvord
