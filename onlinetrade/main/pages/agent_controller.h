// The agent pages: the agent ticket with its identity check and order list, the agent settings
// page with its groups and members, their dialogs, and the order detail window "委托明细" over
// the detail answer. The agent answers are handed to the ticket from when the pages are made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/protocol/session_model.h"

class QObject;
class QPoint;
class QTabWidget;
class QWidget;

namespace deltrex {

enum class FocusMenuItem;

class AgentPagesView;
class QuoteTicket;
class AnswerReception;
class ConditionalLists;
class OrderListHost;
class PageFrame;
class TCustomNewList;

// What the agent pages need of the window and of the other pages.
class AgentHost {
 public:
  virtual AnswerReception& Reception() = 0;
  virtual const std::string& LayoutStore() const = 0;
  // The window keeps the list's layout as it keeps its own lists'.
  virtual void AddList(FrameList id, TCustomNewList* list) = 0;
  // The order list's time of the last key-driven query, shared with the agent list and the detail.
  virtual double* OrderListLastKeyQuery() = 0;
  virtual OrderListHost& OrderListDialogs() = 0;
  virtual ConditionalLists& Conditionals() = 0;
  // The main pages, the settings pages and the order pages.
  virtual QTabWidget* MainPages() = 0;
  virtual QTabWidget* ConfigPages() = 0;
  virtual QTabWidget* EntrustPages() = 0;
  // The handler of the order lists' popup items, which the agent page wraps.
  virtual std::function<void(FocusMenuItem item)>& OrderListItem() = 0;
  virtual void PopUpOrderListMenu(QWidget* list, const QPoint& at) = 0;

 protected:
  ~AgentHost() = default;
};

class AgentController : private AgentGroupsHost {
 public:
  AgentController(PageFrame& frame, AgentHost& host);
  ~AgentController() override;
  AgentController(const AgentController&) = delete;
  AgentController& operator=(const AgentController&) = delete;

  AgentGroups& AgentGroupsPage() { return *agentGroups_; }
  AgentTicket& AgentTicketPage() { return *agentTicket_; }
  // The agent ticket as the quote board sees it: its code while its page is in front, its follow price.
  QuoteTicket& Quotes() { return *quotes_; }
  // The detail window "委托明细" over a 5430 answer, shown modally.
  void ShowEntrustDetail(const StringList& rows);
  // The agent order list; null before the pages are made.
  QWidget* OrderTable() const;

  // After the order list: the pages' widgets, and the agent answers taken over.
  void Connect();
  // Copies the pages' model to their widgets.
  void Sync();

 private:
  bool ShowGroupDialog(GroupDialog& dialog) override;
  bool ShowMemberDialog(MemberDialog& dialog) override;
  void ReadClientOptions();
  void AdoptSettingsLists();
  void ConnectPageChanges();
  void ConnectOrderListItems();

  PageFrame& frame_;
  AgentHost& host_;
  std::unique_ptr<AgentGroups> agentGroups_;
  std::unique_ptr<AgentTicket> agentTicket_;
  std::unique_ptr<AgentAnswersOnPage> agentPageAnswers_;
  AgentPagesView* agentView_ = nullptr;   // the pages' widgets, owned by the agent ticket page
  class AgentQuoteTicket;
  std::unique_ptr<QuoteTicket> quotes_;
  // The context of the page-change connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
