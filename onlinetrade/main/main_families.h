// The main window's page families: each controller, with the links to the window it was made
// with (each links class is complete only in its family's own file). Private to the main
// window's files.
#pragma once

#include <memory>
#include <vector>

#include "onlinetrade/main/main_window.h"

namespace deltrex {

struct TfrmMain::Families {
  class QueryLinks; class QuoteBoardLinks; class NavigationLinks; class SettingsLinks; class StatementLinks;
  class BankLinks; class TicketLinks; class OrderListLinks; class DepthLinks; class ConditionalLinks;
  class TriggerLinks; class AgentLinks; class BatchLinks; class CombinationLinks; class LoginInfoLinks;
  class FocusMenuLinks; class ServicesLinks;
  // Every family, in the start-up's order (main_families.cpp); each maker in its family's file.
  void MakeAll(TfrmMain& w);
  void ConnectQueryPages(TfrmMain& w);
  void CreateQuoteBoard(TfrmMain& w);
  std::unique_ptr<NavigationController> MakeNavigation(TfrmMain& w);
  std::unique_ptr<SettingsController> MakeSettingsPages(TfrmMain& w);
  void BuildStatements(TfrmMain& w);
  void ConnectBankPages(TfrmMain& w);
  void ConnectNormalTicket(TfrmMain& w);
  void ConnectOrderList(TfrmMain& w);       // after the ticket
  void BuildTicketSubPages(TfrmMain& w);    // after the order list
  void ConnectDepthAndPicks(TfrmMain& w);
  void BuildConditionalPages(TfrmMain& w);  // after the lists exist
  void BuildTriggerPages(TfrmMain& w);      // after the conditional pages and the ticket
  void ConnectAgentPages(TfrmMain& w);      // after the order list
  void ConnectBatchPages(TfrmMain& w);      // after the agent pages
  void ConnectGeneralFormAndCombinations(TfrmMain& w);
  void BuildWindowServices(TfrmMain& w);
  void BuildInfoPages(TfrmMain& w);
  void BuildFocusMenus(TfrmMain& w);
  // Each family's links (complete only in its own file); they outlive the controllers.
  std::vector<std::shared_ptr<void>> links_;
  template <class Links>
  Links& Keep(std::shared_ptr<Links> links) {
    links_.push_back(links);
    return *links;
  }
  std::unique_ptr<QueryController> queries_;
  std::unique_ptr<QuoteBoardController> quoteBoard_;
  // Made first with the window (their widgets come where they always did), so their hooks
  // exist before any page connects them.
  std::unique_ptr<NavigationController> navigation_;
  std::unique_ptr<SettingsController> settingsPages_;
  std::unique_ptr<StatementController> statements_;
  std::unique_ptr<BankController> bank_;
  std::unique_ptr<TicketController> ticket_;
  std::unique_ptr<OrderListController> orderLists_;
  std::unique_ptr<DepthController> depth_;
  std::unique_ptr<ConditionalController> conditional_;
  std::unique_ptr<TriggerController> triggers_;
  std::unique_ptr<AgentController> agents_;
  std::unique_ptr<BatchController> batches_;
  std::unique_ptr<CombinationController> combinations_;
  std::unique_ptr<LoginInfoController> loginInfo_;
  std::unique_ptr<FocusMenuController> focusMenus_;
  // Last, so that it goes first: its end releases the services while the above still exist.
  std::unique_ptr<WindowServices> services_;
};

}  // namespace deltrex
