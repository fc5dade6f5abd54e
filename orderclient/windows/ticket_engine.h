// What the order ticket needs from the data module: the session values, the contract and quote
// tables, the pre-send checks, cancels, the order stamp and the trade sends; and the program's
// questions and messages (TicketPrompter) and single-shot timers (TicketTimer) the submission
// runs on. The ticket's pipeline works on these alone, so it runs without widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

class TicketEngine {
 public:
  virtual ~TicketEngine() = default;
  // ---- session
  virtual char UserType() = 0;
  virtual bool ProtocolAtLeast22() = 0;
  // The account orders are placed for ("*" for a trader user before one is chosen).
  virtual std::string CurrentAccount() = 0;
  virtual void SetCurrentAccount(const std::string& account) = 0;
  // The account is among the user's customers.
  virtual bool IsCustomer(const std::string& account) = 0;
  // Two texts of the customer's record for the hint; empty when the login may not see them.
  virtual bool CustomerInfoAllowed() = 0;
  virtual std::string CustomerInfo(const std::string& account) = 0;
  virtual bool Closing() = 0;
  // "yyyy-mm-dd" of today.
  virtual std::string Today() = 0;
  // ---- contracts and quotes
  virtual bool ContractExists(std::string_view code) = 0;
  // '1' when the contract is unknown.
  virtual char GetExchangeOf(std::string_view code) = 0;
  virtual char GetContractType(std::string_view code) = 0;
  virtual double GetPriceTick(std::string_view code) = 0;
  virtual RecSingleQuote* SingleQuote(std::string_view code) = 0;
  virtual bool TranslateShortCode(std::string& code) = 0;
  // The code as the exchange registered it (the same code when none differs only in case).
  virtual std::string RegisteredCode(std::string_view code) = 0;
  // The price as the contract's decimals write it; zeroText stands for 0 unless it is "UnUses".
  virtual std::string FormatPrice(std::string_view code, double value, std::string_view zeroText = "UnUses") = 0;
  // One tick of the contract up or down from the text.
  virtual std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) = 0;
  virtual std::int32_t GetDefaultOrderVol(std::string_view code, char offset) = 0;
  // What a price edit of the contract takes: its maximum length and integer digits; false when
  // the edit stays as it is.
  virtual bool PriceEditFormat(std::string_view code, const RecSingleQuote* quote, int& maxLength,
                               int& intDigits) = 0;
  // The trigger condition after a double click ('\0' none).
  virtual char NextTriggerCondition(char c) = 0;
  // ---- pre-send checks
  virtual std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool today,
                                      bool hint, bool closeCancel) = 0;
  virtual std::int32_t GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                              bool closeCancel, char exchange, char offset) = 0;
  virtual TOrderRec* FindSelfMatchOrder(const std::string& account, const std::string& contract, double price,
                                        char direct, int kind) = 0;
  // Lots the account's funds open at the price; -1 no quote, -2 no parameters, -3 no funds
  // record, -4 the quote's reference price is 0.
  virtual int CalcOrderMargin(const std::string& account, const std::string& contract, double price,
                              double ratio) = 0;
  virtual void GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string& code) = 0;
  // ---- orders and sends
  virtual std::vector<TOrderRec*> Orders() = 0;
  // Cancels without asking; true when the request went out.
  virtual bool CancelOrder(TOrderRec& order) = 0;
  virtual void StampNewOrder(std::string_view tag, TOrderRec& rec) = 0;
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
};

// The program's message box: a question with an accepting and a refusing button (kind "提示"),
// with or without the kind's sound; a message (kind "提示").
class TicketPrompter {
 public:
  virtual ~TicketPrompter() = default;
  virtual bool Ask(const std::string& text, bool sound) = 0;
  virtual void Tell(const std::string& text) = 0;
};

// Single-shot timers on the GUI thread's message loop.
class TicketTimer {
 public:
  virtual ~TicketTimer() = default;
  virtual void SingleShot(int ms, std::function<void()> call) = 0;
};

}  // namespace corvord
