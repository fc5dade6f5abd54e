// What the program's order ticket runs on, made once after login: the engine over the data
// module, the message-box prompter, the GUI timers, the ticket options of Config.ini and the
// batch groups of the login account's ".brt" file. The main window creates the ticket through it
// and opens the batch-group window from its action "批量下单设置".
#pragma once

#include <memory>
#include <string>

#include "orderclient/windows/batch_groups.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/ticket_links.h"

namespace plat {
class TreeList;
}

namespace corvord {

class TDM;

class OrderTicketKit {
 public:
  explicit OrderTicketKit(TDM& dm);

  // The one ticket; the caller places it (a fixed panel of the main window) and owns it through
  // its Qt parent.
  TDownOrder_Form* CreateTicket(TicketHost& host, QWidget* parent);
  // "批量下单设置", modal; the groups are saved when it closes.
  // styleSource: the orders window's grid when it exists; the batch window's grids take its look.
  void ShowBatchWindow(QWidget* parent, const plat::TreeList* styleSource = nullptr);

  TicketEngine& Engine() { return engine_; }
  BrtchGroupList& Groups() { return groups_; }
  TicketOptions& Options() { return options_; }
  // After the options dialog's OK: the engine's in-memory values and the ticket's keys of
  // configIni; the open ticket acts on them from its next key or order on.
  void ReloadOptions(const std::string& configIni, TDownOrder_Form* ticket);
  // The ".brt" file of the login account; empty when the account cannot name a file.
  const std::string& GroupFile() const { return groupFile_; }

 private:
  TDM& dm_;
  DataModuleTicketEngine engine_;
  MsgBoxTicketPrompter prompter_;
  GuiTicketTimer timer_;
  TicketOptions options_;
  BrtchGroupList groups_;
  std::string groupFile_;
};

}  // namespace corvord
