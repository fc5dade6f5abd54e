// A main window for a ticket under test that shows no bars, runs no actions and moves no board.
#pragma once

#include <string>

#include "orderclient/windows/order_ticket.h"

namespace corvord::testing {

class QuietTicketHost : public TicketHost {
 public:
  bool OrderBarShown() override { return true; }
  bool MainVisible() override { return true; }
  void RunAction(const std::string&) override {}
  void SetHoldVolText(const std::string&) override {}
  void SetHoldVolVisible(bool) override {}
  void ShowContract(const std::string&) override {}
  void TicketEntered() override {}
};

}  // namespace corvord::testing
