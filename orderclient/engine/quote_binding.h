// Binding with an outside quote-analysis program of the same user on the same desktop, over
// copy-data blocks: the terminal introduces itself to the program's window (found by its class
// name), tells it the contract of the order ticket, asks for its current contract, and takes
// from it quote records (applied like quote-link packages) and order records (filled into an
// order ticket or sent at once). GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orderclient/comm/field_package.h"
#include "platform/ipc.h"
#include "platform/wintypes.h"

namespace corvord {

// Block kinds (dwData).
enum : int { kBindHello = 0, kBindFillOrder = 1, kBindSendOrder = 2, kBindQuote = 3, kBindContract = 4 };
// The shortest block of each layout; anything shorter is refused before a field is read.
inline constexpr std::size_t kBindRecordSize = 28;   // introduction and the outgoing records
inline constexpr std::size_t kBindOrderSize = 51;    // kinds 1 and 2
inline constexpr std::size_t kBindQuoteSize = 68;    // kind 3
inline constexpr std::string_view kBindClassName = "CORVANE_FUTURETRADER";
inline constexpr plat::HWND kNotBound = static_cast<plat::HWND>(-1);

using BindRecord = std::array<std::uint8_t, kBindRecordSize>;

// What the binding asks of the terminal around it.
class BindMarketHost {
 public:
  virtual ~BindMarketHost() = default;
  // The contract tables' own spelling of a code given in any letter case; empty when unknown.
  virtual std::string ContractCode(std::string_view code) = 0;
  // '\0' when the contract is unknown.
  virtual char ExchangeOf(std::string_view code) = 0;
  virtual char ContractTypeOf(std::string_view code) = 0;
  // The price as the contract's decimals show it.
  virtual std::string FormatPrice(std::string_view code, double value) = 0;
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual void SetQueryHeader(TISO8583Package& pkg) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
  virtual void DispatchQuote(const TISO8583Package& pkg) = 0;
  // The account an order from the other program is for (the order ticket's); empty: none chosen.
  virtual std::string OrderAccount() = 0;
  // True when the logged-in user may place orders for the account.
  virtual bool IsUserAccount(std::string_view account) = 0;
  // The user's order confirmation ("快速下单确认") and the questions and notices it leads to.
  virtual bool ConfirmOrders() = 0;
  // OK and Cancel, true on OK; a notice with one OK button.
  virtual bool AskOk(const std::string& text) = 0;
  virtual void Inform(const std::string& text) = 0;
  // Kind 1: the order ticket (the combination ticket when combination) filled from the package.
  virtual void FillOrderTicket(const TISO8583Package& pkg, bool combination) = 0;
};

// The order tickets of the main window, as the binding needs them.
class BindTickets {
 public:
  virtual ~BindTickets() = default;
  // The account the single order ticket works for; empty: none chosen.
  virtual std::string TicketAccount() = 0;
  virtual void FillOrderTicket(const TISO8583Package& pkg, bool combination) = 0;
};

class TBindMarket {
 public:
  explicit TBindMarket(BindMarketHost& host);
  ~TBindMarket();
  TBindMarket(const TBindMarket&) = delete;
  TBindMarket& operator=(const TBindMarket&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  // The main window, once shown; it is shared so the other program can answer it.
  void SetOwnWindow(plat::HWND local);
  plat::HWND OwnWindow() const { return ownShared_; }
  plat::HWND BoundWindow() const { return bound_; }
  plat::HWND FoundWindow() const { return found_; }
  const std::string& ClassName() const { return className_; }
  // The contract of the last quote record taken.
  const std::string& LastContract() const { return lastContract_; }

  bool IsBound();
  bool SendRecord(int kind, const BindRecord& record);
  bool SendContract(int kind, std::string_view code, std::string_view second);
  // The main window's WM_COPYDATA; its result is the message's.
  bool OnCopyData(const plat::COPYDATASTRUCT* cds);

  // Price in ten-thousandths as the contract shows it; 0 when unreadable.
  double ScaledPrice(std::string_view code, std::int32_t value);
  // "1" when both codes have the same commodity code (letters before the first digit), else "2".
  static int CombinationType(std::string_view leg1, std::string_view leg2);

 private:
  bool OnHello(const std::uint8_t* rec, plat::DWORD senderPid);
  bool OnOrder(const std::uint8_t* rec, int kind);
  bool OnQuote(const std::uint8_t* rec);
  bool SendOrder(const TISO8583Package& pkg);

  BindMarketHost& host_;
  plat::HWND found_ = 0;
  plat::HWND bound_ = kNotBound;
  plat::HWND ownLocal_ = 0;
  plat::HWND ownShared_ = kNotBound;
  std::string className_{kBindClassName};
  bool enabled_ = false;
  std::uint8_t flag_ = 0;
  std::string lastContract_;
};

}  // namespace corvord
