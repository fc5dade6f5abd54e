/*
 * Holds what the order ticket and the batch window share, and passes later option changes on to an
 * open ticket. Options are read at construction and read again by ReloadOptions, except NewBrtch,
 * which follows the format of the group file and so outlives a reload.
 */
#include "orderclient/windows/order_ticket_kit.h"

#include <mutex>

#include "orderclient/engine/data_module.h"
#include "orderclient/windows/batch_window.h"
#include "platform/modal_form.h"

namespace corvord {

OrderTicketKit::OrderTicketKit(TDM& dm)
    : dm_(dm),
      engine_(dm),
      options_(TicketOptionsFrom(dm.Config(), dm.ConfigFile())),
      groupFile_(dm.RecordFilePath(".brt")) {
  if (!groupFile_.empty()) InitBrtchGroups(groups_, groupFile_, options_.NewBrtch);
}

TDownOrder_Form* OrderTicketKit::CreateTicket(TicketHost& host, QWidget* parent) {
  return new TDownOrder_Form(engine_, prompter_, timer_, options_, groups_, host, dm_.DataFolder(), parent);
}

void OrderTicketKit::ReloadOptions(const std::string& configIni, TDownOrder_Form* ticket) {
  // The batch file's format is the kit's to know (the batch window changes it), not the dialog's.
  const bool newBrtch = options_.NewBrtch;
  options_ = TicketOptionsFrom(dm_.Config(), configIni);
  options_.NewBrtch = newBrtch;
  if (!ticket) return;
  // The new options go in first, so the hold-volume restyle and refresh below come after them.
  ticket->SetOptions(options_);
  ticket->SetArrowKeys(!options_.UpDownIsTab);
  ticket->ApplyHoldVolStyle();
  ticket->RefreshHoldVol();
}

void OrderTicketKit::ShowBatchWindow(QWidget* parent, const plat::TreeList* styleSource) {
  std::vector<std::pair<std::string, std::string>> accounts;
  {
    // The lock covers only the copying of the names; it is released before the modal window runs.
    std::lock_guard guard(dm_.Receive().DataLock());
    for (const TCustomer* c : dm_.Tables().Customers.Values()) accounts.push_back({c->UserNO, c->UserName});
  }
  TfrmBrtchDown window(groups_, std::move(accounts), groupFile_, dm_.ConfigFile(), parent, styleSource);
  plat::ShowModalForm(window);
  // The file is new-format from now on.
  options_.NewBrtch = true;
}

}  // namespace corvord
