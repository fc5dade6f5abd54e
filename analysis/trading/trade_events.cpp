// The trade event dispatcher: each event the library posts for the current login goes to the
// part that handles it.
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_session_flow.h"

namespace zenterm {
namespace {

// Events whose LPARAM is a plain value, never a block.
bool CarriesValue(std::uint32_t code) { return code == 2 || code == 3 || code == 14 || code == 30; }

}  // namespace

// Splits wParam into an event code in its low 16 bits and a status in the next 16, where a status
// other than 0 means an error. So 0x0001000A is code 10 with status 1 and reaches OnReport as an
// error, with lParam pointing to the posted record.
void TTradePanel::TradeEventDispatcher(plat::WPARAM wParam, plat::LPARAM lParam) {
  if (!library_.Table().GetTraderDllVersion) return;
  TradeSessionFlow& session = Session();
  if (!session.TakesEvent(wParam)) return;
  const std::uint32_t code = std::uint32_t(wParam & 0xFFFF);
  const std::uint32_t status = std::uint32_t((wParam >> 16) & 0xFFFF);
  if (code > 38) return;
  const bool error = status != 0;
  void* const record = reinterpret_cast<void*>(lParam);
  // The session holds the block while its handler runs, so a handler can hand it back early,
  // before it opens a box. Plain values must stay out, since they are no memory to return. Code 14
  // stays out even when its error form carries a text, which OnPasswordChanged releases itself.
  // What was held before is kept for a nested call.
  void* const outer = session.HoldRecord(record && !CarriesValue(code) && !(code == 22 && status == 1) ? record : nullptr);
  const char* text = static_cast<const char*>(record);
  switch (code) {
    case 2: session.OnConnectionState(lParam); break;
    case 3: session.OnServerIndex(int(status)); break;
    case 4: session.OnStatement(error, text); break;
    case 5: session.OnStatementConfirmed(error, text); break;
    case 8: session.OnContract(error, record); break;
    case 9: session.OnLogin(error, static_cast<const CZentrikLoginField*>(record)); break;
    case 6: ListsPart().OnOrderRefused(error, record); break;
    case 7: ListsPart().OnCancelRefused(error, record); break;
    case 10: ListsPart().OnReport(error, record); break;
    case 11: ListsPart().OnPositionAnswer(error, record); break;
    case 12: ListsPart().OnTradeAnswer(error, record); break;
    case 13: ListsPart().OnOrderAnswer(error, record); break;
    case 14: ListsPart().OnPasswordChanged(error, lParam); break;
    case 15: ListsPart().OnMaxVolume(error, record); break;
    case 16: ListsPart().OnSinglePosition(error, record); break;
    case 21: if (!error) ListsPart().OnOrderChanged(record); break;
    case 22: if (!error) ListsPart().OnNewFill(record, status == 1); break;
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
      // The page keeps its own copy of the minimum, renewed after each such answer, refused or
      // not.
      BankPage().minimumBalance = BankEvents().page.minimum;
      break;
    case 37: BankEvents().OnBankAccount(error, record); break;
    case 38: BankEvents().OnBankChanged(record); break;
    case 28: session.OnBrokerNotice(error); break;
    case 29: session.OnPrompt(text); break;
    case 30: session.OnInformation(lParam); break;
    default: session.HoldRecord(nullptr); break;   // codes without a handler: nothing at all
  }
  if (code == 10 || code == 15) OrderEntry().ShowAnswers();   // funds and openable volumes on the panels
  // Covers the handlers that did not return the block themselves; record and text must not be read
  // past this point.
  session.ReturnRecord();
  if ((code >= 23 && code <= 27) || (code >= 35 && code <= 38)) BankPage().Refresh();
  // An event can arrive while a handler's box is open and run this method again inside itself;
  // putting the earlier record back lets the interrupted call still return its own.
  session.HoldRecord(outer);
}

}  // namespace zenterm
