/*
 * Connects the ticket's three interfaces to the running program: the data module, the message box
 * and Qt's timers. Most engine calls pass straight on to the data module or its order work, so the
 * rules of a check live there and not here. The calls that read the customer and order tables
 * themselves take the receive side's data lock for the read. A few adapt a result on the way, such
 * as an empty registered code or the message box's return value.
 */
#include "orderclient/windows/ticket_links.h"

#include <QTimer>

#include <mutex>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/global.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/windows/auto_host.h"
#include "platform/clock.h"

namespace corvord {

char DataModuleTicketEngine::UserType() { return dm_.UserType(); }
// The namespace is needed: an unqualified name would find this member first and call itself
// without end.
bool DataModuleTicketEngine::ProtocolAtLeast22() { return corvord::ProtocolAtLeast22(); }
// The chosen account is the receive session's QueryAccount, so setting it through the ticket
// changes it for everything else that reads that session value.
std::string DataModuleTicketEngine::CurrentAccount() { return dm_.Receive().Session().QueryAccount; }
void DataModuleTicketEngine::SetCurrentAccount(const std::string& account) {
  dm_.Receive().Session().QueryAccount = account;
}

bool DataModuleTicketEngine::IsCustomer(const std::string& account) {
  // Get returns a pointer into the shared table; the lock is held until the comparison with null
  // is done.
  std::lock_guard guard(dm_.Receive().DataLock());
  return dm_.Tables().Customers.Get(account) != nullptr;
}

bool DataModuleTicketEngine::CustomerInfoAllowed() { return dm_.LoginReply().showCustomerInfo; }

std::string DataModuleTicketEngine::CustomerInfo(const std::string& account) {
  std::lock_guard guard(dm_.Receive().DataLock());
  const TCustomer* c = dm_.Tables().Customers.Get(account);
  // Both texts are joined into a new string while the lock is held, so the caller keeps no pointer
  // to the record. An unknown customer gives an empty text, a known one always at least "|".
  return c ? c->UserName + "|" + c->UserRemark : std::string();
}

bool DataModuleTicketEngine::Closing() { return dm_.Closing(); }
// Taken from this computer's local clock. SendRequest in the submission puts this date into its
// orders.
std::string DataModuleTicketEngine::Today() { return DateText(plat::LocalNow()); }
bool DataModuleTicketEngine::ContractExists(std::string_view code) { return dm_.OrderWork().ContractExists(code); }
char DataModuleTicketEngine::GetExchangeOf(std::string_view code) { return dm_.OrderWork().GetExchangeOf(code); }
char DataModuleTicketEngine::GetContractType(std::string_view code) { return dm_.OrderWork().GetContractType(code); }
double DataModuleTicketEngine::GetPriceTick(std::string_view code) { return dm_.OrderWork().GetPriceTick(code); }
RecSingleQuote* DataModuleTicketEngine::SingleQuote(std::string_view code) { return dm_.GetSingleQuote(code); }
bool DataModuleTicketEngine::TranslateShortCode(std::string& code) { return dm_.OrderWork().TranslateShortCode(code); }
std::string DataModuleTicketEngine::RegisteredCode(std::string_view code) {
  std::string registered = dm_.OrderWork().RegisteredCode(code);
  // The order work answers with an empty string when it has no registered form; the caller then
  // gets its own spelling back and never an empty code for a non-empty one.
  return registered.empty() ? std::string(code) : registered;
}

std::string DataModuleTicketEngine::FormatPrice(std::string_view code, double value, std::string_view zeroText) {
  // The order work takes the value last, after the text for zero, unlike this interface. The empty
  // argument is one the ticket has no value for.
  return dm_.OrderWork().FormatPrice(code, {}, zeroText, value);
}

std::string DataModuleTicketEngine::StepPrice(std::string_view code, std::string_view text, bool allowNegative,
                                              bool up) {
  return dm_.OrderWork().StepPrice(code, text, allowNegative, up);
}

std::int32_t DataModuleTicketEngine::GetDefaultOrderVol(std::string_view code, char offset) {
  return dm_.OrderWork().GetDefaultOrderVol(code, offset);
}

bool DataModuleTicketEngine::PriceEditFormat(std::string_view code, const RecSingleQuote* quote, int& maxLength,
                                             int& intDigits) {
  const TOrderWork::PriceEditFormat f = dm_.OrderWork().GetPriceEditFormat(code, quote);
  maxLength = f.maxLength;
  intDigits = f.intDigits;
  // Both numbers are set on every call, so through this engine the edit takes the new format each
  // time.
  return true;
}

char DataModuleTicketEngine::NextTriggerCondition(char c) { return dm_.OrderWork().NextTriggerCondition(c); }

std::int32_t DataModuleTicketEngine::GetCanCloseVol(char side, const std::string& account, const std::string& contract,
                                                    bool today, bool hint, bool closeCancel) {
  return dm_.OrderWork().GetCanCloseVol(side, account, contract, today, hint, closeCancel);
}

std::int32_t DataModuleTicketEngine::GetCanCloseVolByOffset(char side, const std::string& account,
                                                            const std::string& contract, bool closeCancel,
                                                            char exchange, char offset) {
  return dm_.OrderWork().GetCanCloseVolByOffset(side, account, contract, closeCancel, exchange, offset);
}

TOrderRec* DataModuleTicketEngine::FindSelfMatchOrder(const std::string& account, const std::string& contract,
                                                      double price, char direct, int kind) {
  // The ticket searches by one contract and leaves the argument after it empty.
  return dm_.OrderWork().FindSelfMatchOrder(account, contract, {}, price, direct, kind);
}

int DataModuleTicketEngine::CalcOrderMargin(const std::string& account, const std::string& contract, double price,
                                            double ratio) {
  return dm_.OrderWork().CalcOrderMargin(account, contract, price, ratio, {});
}

void DataModuleTicketEngine::GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string& code) {
  dm_.OrderWork().GetBuySellHold(buy, sell, code);
}

std::vector<TOrderRec*> DataModuleTicketEngine::Orders() {
  // The lock covers the collecting of the list only. The caller gets a vector of its own and can
  // walk it while cancels go out, but its pointers still lead to shared records and not to copies.
  std::lock_guard guard(dm_.Receive().DataLock());
  return dm_.Tables().Orders.Values();
}

// The interface takes a reference, so there is a record to cancel in every call; the order work
// wants a pointer.
bool DataModuleTicketEngine::CancelOrder(TOrderRec& order) { return dm_.OrderWork().CancelOrder(&order); }
void DataModuleTicketEngine::StampNewOrder(std::string_view tag, TOrderRec& rec) {
  dm_.OrderWork().StampNewOrder(tag, rec);
}
void DataModuleTicketEngine::SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) {
  dm_.SetTradeHeader(pkg, protocol);
}
bool DataModuleTicketEngine::SendTrade(const TISO8583Package& pkg) { return dm_.SendTrade(pkg); }

bool MsgBoxTicketPrompter::Ask(const std::string& text, bool sound) {
  // The two calls differ by the sound asked for; text, buttons and kind are the same.
  const int r = sound ? MsgBox(text, 1, kMsgInfo) : ShowMsgBox(text, 1, kMsgInfo);
  // Only the last two digits of the result tell the button, and 2 is the refusing one: 2 and 102
  // give false, 1 and 101 give true.
  return r % 100 != 2;
}

// Button set 0 in place of the 1 used by Ask, since there is no answer to hand back.
void MsgBoxTicketPrompter::Tell(const std::string& text) { MsgBox(text, 0, kMsgInfo); }

// Without a receiver object Qt does not drop the call when its creator is destroyed, so a callback
// that uses an object must check for itself that it still exists. The calling thread needs a
// running event loop.
void GuiTicketTimer::SingleShot(int ms, std::function<void()> call) { QTimer::singleShot(ms, std::move(call)); }

}  // namespace corvord
