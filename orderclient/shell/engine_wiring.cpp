/*
 * Joins the data module to the shell's windows and engine. ShellWiring builds the parts in order
 * of need: the engine goes into the message targets, and these into the message window. The
 * targets report whether a window took the text.
 */
#include "orderclient/shell/engine_wiring.h"

#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "platform/messages.h"

namespace corvord {

// The record's key is the account followed by the first settlement date; without a record the
// result is empty.
StatementText CollectedStatement(TDM& dm) {
  const ReceiveSession& s = dm.Receive().Session();
  const TBalance* b = dm.Tables().Settlements.Get(s.QueryAccount + s.FirstSettlementDate);
  if (!b) return {};
  return {b->Statement, s.SettlementAgreement};
}

bool ShellMsgTargets::LoginStatusText(const std::string& text) {
  if (!login_) return false;
  login_->SetStatusText(text);
  return true;
}

// An empty text means the change succeeded; anything else is shown as the error.
bool ShellMsgTargets::ChangePasswordResult(const std::string& text) {
  PasswordChangeWindow* w = engine_.PasswordWindow();
  if (!w) return false;
  if (text.empty()) w->PasswordChanged();
  else w->SetErrorText(text);
  return true;
}

// A waiting start-up window takes the text as its failed step, ahead of the ticket hint.
bool ShellMsgTargets::TicketHint(const std::string& text) {
  if (init_ && init_->Waiting()) {
    init_->StepFailed(text);
    return true;
  }
  if (!ticketHint_) return false;
  ticketHint_(text);
  return true;
}

bool ShellLinkEvents::ContractExchange(const std::string& code, char& exchange, char& type) {
  const TCommodity* c = dm_.Tables().Contracts.Get(code);
  if (!c) return false;
  exchange = c->Trade;
  type = c->CType;
  return true;
}

ShellWiring::ShellWiring(TDM& dm) : dm_(dm), linkEvents_(dm) {
  udp_ = std::make_unique<TUdpDM>(dm.QuoteModule(), dm.QuoteFeed(), dm.ConfigFile());
  TdmShellEngine::Hooks hooks;
  // The datagrams are taken from the trade server's host besides this machine: with UDP quotes
  // no quote server is chosen.
  hooks.udpListen = [this](bool listen) {
    // Switching off still makes the call but reports success whatever it returns.
    return udp_->ChooseQuoteSource(listen ? kUdpQuoteSource : "", dm_.TradeHost()) || !listen;
  };
  hooks.statement = [this] { return CollectedStatement(dm_); };
  hooks.playEventSound = [this](int event) { dm_.PlayEventSound(event, false); };
  hooks.loadLocalData = [this] { dm_.LoadLocalData(); };
  hooks.saveLocalData = [this] { dm_.SaveLocalData(); };
  engine_ = std::make_unique<TdmShellEngine>(dm, std::move(hooks));
  targets_ = std::make_unique<ShellMsgTargets>(dm, *engine_);
  msgDeal_ = std::make_unique<TfrmMsgDeal>(dm.Windows(), *targets_, dm.Ui());
  dm.SetLinkEvents(&dataEvents_);
}

// dataEvents_ is a member, so the data module must let go of it here.
ShellWiring::~ShellWiring() { dm_.SetLinkEvents(nullptr); }

void ShellLinkEvents::EndProgram(const std::string& /*text*/) { plat::PostQuitMessage(0); }

}  // namespace corvord
