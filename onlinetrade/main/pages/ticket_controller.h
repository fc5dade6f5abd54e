// The normal ticket page: the ticket and its view on the order page, its quote hints for the
// board, the order log page, the order detail below the order query list, and the order and
// holdings tabs under the ticket, laid out by hand at the places of the field arrangement.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/entrust/ticket_view.h"   // the ticket, its view and the order log page

class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QTabWidget;
class QWidget;

namespace deltrex {

class AnswerReception;
class PageFrame;
enum class FramePage;
class QuoteHintTicket;
struct ControlState;
struct FieldPlace;

// What the ticket needs of the window and of the other pages.
class TicketHost {
 public:
  virtual AnswerReception& Reception() = 0;
  // The order page in front, and the tab control of the tickets on it.
  virtual bool OrderPageActive() = 0;
  virtual QTabWidget* TicketPages() = 0;
  // A tab added to `control`, found by its name as the window's own pages are.
  virtual QWidget* AddPage(QTabWidget* control, FramePage page, const char* caption) = 0;
  virtual void ExpandQuickCode(QWidget* changed, QLineEdit* code) = 0;
  virtual void QueryHoldings() = 0;
  virtual void QueryTodayEntrust() = 0;
  // Lays the fields out again; nothing before the navigation is built.
  virtual void ArrangeTicketPanels() = 0;

 protected:
  ~TicketHost() = default;
};

class TicketController {
 public:
  // Ticket, view and order log; after the widgets, the settings and the order answers exist.
  TicketController(PageFrame& frame, TicketHost& host);
  ~TicketController();
  TicketController(const TicketController&) = delete;
  TicketController& operator=(const TicketController&) = delete;

  NormalTicket& Ticket() { return *normalTicket_; }
  NormalTicketView& TicketView() { return *ticketView_; }
  bool HasTicketView() const { return ticketView_ != nullptr; }
  OrderLogPage& OrderLog() { return *orderLogPage_; }
  // The normal ticket as the quote board sees it.
  QuoteHintTicket& Quotes() { return *normalTicketQuotes_; }
  void CheckNormalEntrustCode();
  void CheckNormalEntrustPrice();
  bool NormalTicketShown();
  // The view and the order detail again from the model.
  void RefreshNormalTicket();
  // RefreshNormalTicket and the sub-pages again from the model.
  void Sync();

  // The sub-pages, after the order list exists.
  void BuildSubPages();
  // The ticket's holdings (and the holdings page's): 5303 for the chosen client.
  void QueryHold();
  // The user changed the tab under the normal ticket: highlights it, keeps it in the model and
  // queries its list.
  void PageControlEntrustHoldChange();
  // Shows the tab the model names without querying (an order sent, a code entered, a pick).
  void ShowEntrustHoldPage();
  // Alt+1 orders, Alt+2 holdings: the tab in front, queried, its list focused.
  void NormalSubPage(int sub);
  void PlaceNormalTicket(const std::vector<FieldPlace>& places, bool horizontal);
  QTabWidget* PageControlEntrustHold = nullptr;
  QWidget* pnlEntrustMiddle = nullptr;   // holds "显示可撤" in the horizontal style
  QCheckBox* CheckBoxEntrustEnter = nullptr;
  // The ticket pages' height when upright: over the returns panel or alone.
  static constexpr int kUprightTicketHeight = 178, kUprightTicketHeightAlone = 232;

 private:
  class NormalQuoteTicket;
  class TicketResizeFilter;
  void ConnectOptionBoxes();
  void SyncTicketSubPages();
  // The tabs and "显示可撤"; the tabs' right edge, top and height.
  struct SubPagesBox {
    int Right, Top, Height;
  };
  SubPagesBox PlaceSubPages(QWidget* page, bool horizontal);
  void PlaceFields(const std::vector<FieldPlace>& places, bool horizontal);
  void PlaceButtons(QWidget* page, const SubPagesBox& box, bool horizontal);

  PageFrame& frame_;
  TicketHost& host_;
  std::unique_ptr<NormalTicket> normalTicket_;
  std::unique_ptr<QuoteHintTicket> normalTicketQuotes_;
  NormalTicketView* ticketView_ = nullptr;
  OrderLogPage* orderLogPage_ = nullptr;
  // The context of the page's connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
