/*
 * Forwards the tickets' requests and lookups to the data module and its order worker, and supplies
 * the message box and timer the sender uses. Arguments the tickets never vary are fixed here, so
 * callers see a shorter signature. Batch groups and the current account come through optional
 * hooks. Without them there are no groups, and the account is the session's query account. The two
 * automatic engines are looked up on each call and may be null.
 */
#include "orderclient/windows/general_ticket_engine.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <mutex>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/windows/auto_engines.h"

namespace corvord {

// Only a return of 1 counts as consent; any other result is a refusal.
bool MsgBoxPrompter::Confirm(const std::string& text) { return MsgBox(text, 1, kMsgQuestion) == 1; }
void MsgBoxPrompter::Warn(const std::string& text) { MsgBox(text, 0, kMsgWarning); }
void MsgBoxPrompter::Inform(const std::string& text) { MsgBox(text, 0, kMsgInfo); }

// Returns at once, and the call runs later from the thread's event loop. No receiver object is
// tied to the timer, so the call fires even if whoever asked for it is gone. The callback has to
// check that itself, as TGeneralSender does with its alive flag.
void TimerSendScheduler::After(int ms, std::function<void()> call) { QTimer::singleShot(ms, std::move(call)); }

// ---- the data module

void TdmGeneralEngine::SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) { dm_.SetTradeHeader(pkg, protocol); }
bool TdmGeneralEngine::SendTrade(const TISO8583Package& pkg) { return dm_.SendTrade(pkg); }
bool TdmGeneralEngine::SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) {
  return dm_.OrderWork().SendOrderRecord(rec, protocol);
}
void TdmGeneralEngine::StampNewOrder(std::string_view userTag, TOrderRec& rec) { dm_.OrderWork().StampNewOrder(userTag, rec); }
bool TdmGeneralEngine::CancelOrder(TOrderRec& order) { return dm_.OrderWork().CancelOrder(&order); }
bool TdmGeneralEngine::CancelOrderWithConfirm(TOrderRec& order, bool ask) {
  return dm_.OrderWork().CancelOrderWithConfirm(&order, ask);
}
bool TdmGeneralEngine::ContractExists(std::string_view code) { return dm_.OrderWork().ContractExists(code); }
// An empty answer means no registered spelling was found, so the caller gets its own code back and
// never an empty one.
std::string TdmGeneralEngine::RegisteredCode(std::string_view code) {
  std::string registered = dm_.OrderWork().RegisteredCode(code);
  return registered.empty() ? std::string(code) : registered;
}
bool TdmGeneralEngine::ContractOrCmbExists(std::string_view leg1, std::string_view leg2) {
  return dm_.OrderWork().ContractOrCmbExists(leg1, leg2);
}
char TdmGeneralEngine::GetExchangeOf(std::string_view code) { return dm_.OrderWork().GetExchangeOf(code); }
char TdmGeneralEngine::GetContractType(std::string_view code) { return dm_.OrderWork().GetContractType(code); }
bool TdmGeneralEngine::TranslateShortCode(std::string& code) { return dm_.OrderWork().TranslateShortCode(code); }
RecSingleQuote* TdmGeneralEngine::SingleQuote(std::string_view code) { return dm_.GetSingleQuote(code); }
std::string TdmGeneralEngine::FormatPrice(std::string_view code, double price) {
  return dm_.OrderWork().FormatPrice(code, {}, "UnUses", price);
}
std::string TdmGeneralEngine::StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) {
  return dm_.OrderWork().StepPrice(code, text, allowNegative, up);
}
double TdmGeneralEngine::PriceTick(std::string_view code) { return dm_.OrderWork().GetPriceTick(code); }
std::int32_t TdmGeneralEngine::GetDefaultOrderVol(std::string_view code, char offset) {
  return dm_.OrderWork().GetDefaultOrderVol(code, offset);
}
GeneralEngine::PriceFormat TdmGeneralEngine::PriceEditFormat(std::string_view code) {
  const TOrderWork::PriceEditFormat f = dm_.OrderWork().GetPriceEditFormat(code);
  // The values are matched by position, so this order has to follow the members of
  // GeneralEngine::PriceFormat.
  return {f.maxLength, f.intDigits};
}
std::int32_t TdmGeneralEngine::GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                                      char exchange, char offset) {
  return dm_.OrderWork().GetCanCloseVolByOffset(side, account, contract, true, exchange, offset);
}
std::int32_t TdmGeneralEngine::GetCmbCanCloseVol(char side, const std::string& account, const std::string& leg1,
                                                 const std::string& leg2) {
  // The fixed true stands before the legs here but after the contract in GetCanCloseVolByOffset,
  // so the two argument lists are not interchangeable.
  return dm_.OrderWork().GetCmbCanCloseVol(side, account, true, leg1, leg2);
}
std::int32_t TdmGeneralEngine::GetCanCloseVol(char side, const std::string& account, const std::string& contract,
                                              bool today) {
  return dm_.OrderWork().GetCanCloseVol(side, account, contract, today, true, false);
}
std::int32_t TdmGeneralEngine::GetCmbPendingVol(char side, const std::string& account, const std::string& leg1,
                                                const std::string& leg2) {
  return dm_.OrderWork().GetCmbPendingVol(side, account, leg1, leg2);
}
int TdmGeneralEngine::CalcOrderMargin(const std::string& account, const std::string& contract, double price,
                                      const std::string& leg2) {
  return dm_.OrderWork().CalcOrderMargin(account, contract, price, 1, leg2);
}
TOrderRec* TdmGeneralEngine::FindSelfMatchOrder(const std::string& account, const std::string& contract,
                                                const std::string& leg2, double price, char direct, int orderKind) {
  return dm_.OrderWork().FindSelfMatchOrder(account, contract, leg2, price, direct, orderKind);
}
std::vector<TOrderRec*> TdmGeneralEngine::Orders() {
  // The data lock is held while the list is built and released on return. The caller gets its own
  // vector, so cancelling orders while looping over it does not disturb the loop, but the entries
  // are pointers and not copies of the records.
  std::lock_guard hold(dm_.Receive().DataLock());
  return dm_.Tables().Orders.Values();
}
TOrderRec* TdmGeneralEngine::FindOrder(std::string_view key) { return dm_.Tables().Orders.Get(key); }
// An account may be traded exactly when the customer table has an entry for it.
bool TdmGeneralEngine::MayTrade(const std::string& account) { return dm_.Tables().Customers.Get(account) != nullptr; }
// Reading and setting choose their hook independently, so CurrentAccountOf and CurrentAccountSet
// belong together. With only one set, an account would be written to one place and read from
// another.
std::string TdmGeneralEngine::CurrentAccount() {
  return CurrentAccountOf ? CurrentAccountOf() : dm_.Receive().Session().QueryAccount;
}
void TdmGeneralEngine::SetCurrentAccount(const std::string& account) {
  if (CurrentAccountSet)
    CurrentAccountSet(account);
  else
    dm_.Receive().Session().QueryAccount = account;
}
char TdmGeneralEngine::UserType() { return dm_.UserType(); }
// Without a keeper the group is reported as not found, and TGeneralSender::PlaceOrder then refuses
// the batch for lack of a reference customer.
std::optional<GeneralBatchGroup> TdmGeneralEngine::FindBrtchGroup(const std::string& number) {
  return BatchGroupOf ? BatchGroupOf(number) : std::nullopt;
}
std::vector<std::string> TdmGeneralEngine::BrtchGroupNumbers() {
  return BatchGroupNumbers ? BatchGroupNumbers() : std::vector<std::string>{};
}
// Null when the data module has no engines or holds an object of another type, since the cast
// yields null in both cases. SendOrderPackage then sends spread orders as ordinary trades.
TAutoSpread* TdmGeneralEngine::Spread() {
  auto* engines = dynamic_cast<TAutoEngines*>(dm_.AutoEngines());
  return engines ? &engines->Spread() : nullptr;
}
// Null under the same conditions as Spread; an order marked as a hit then goes out without the hit
// engine's stamp.
TAutoHit* TdmGeneralEngine::Hit() {
  auto* engines = dynamic_cast<TAutoEngines*>(dm_.AutoEngines());
  return engines ? &engines->Hit() : nullptr;
}

}  // namespace corvord
