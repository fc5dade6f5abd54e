// The price-triggered, fill-triggered and arbitrage order pages with their button rows and
// dialogs, and the orders made from the holdings lists (double click, "反向开仓", "行情触发").
// The logic is the entrust library's; the widgets follow the model.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/arbitrage.h"
#include "onlinetrade/entrust/close_from_holdings.h"
#include "onlinetrade/entrust/fill_trigger.h"

class QLineEdit;
class QModelIndex;
class QObject;
class QPushButton;
class QWidget;

namespace deltrex {

class PageFrame;
enum class FramePage;
class TCustomNewList;

// What the trigger pages and the holdings orders need of the window beyond the frame.
class TriggerHost {
 public:
  // The kept conditional orders the pages list, cancel and show in detail.
  virtual ConditionalLists& ConditionalOrders() = 0;
  // The ticket an order from the holdings is put on.
  virtual NormalTicket& Ticket() = 0;
  // The holdings panel, whose button row takes the holdings buttons.
  virtual QWidget* HoldingsPanel() = 0;
  virtual bool PageShown(FramePage page) = 0;
  virtual void QueryHold() = 0;
  virtual void ExpandQuickCode(QWidget* changed, QLineEdit* code) = 0;

 protected:
  ~TriggerHost() = default;
};

class TriggerController {
 public:
  TriggerController(PageFrame& frame, TriggerHost& host);
  ~TriggerController();

  PriceSpringOrders& PriceSpringEntrustOrders() { return *priceSpringOrders_; }
  BusinSpringOrders& BusinSpringEntrustOrders() { return *businSpringOrders_; }
  ArbitrageOrders& ArbitrageEntrustOrders() { return *arbitrageOrders_; }
  CloseFromHoldings& HoldingsOrders() { return *closeFromHoldings_; }
  // After the conditional lists and the holdings lists exist: the pages' button rows and the
  // holdings lists' clicks and buttons.
  void Build();
  // The holdings buttons' visibility by the rights; an open trigger dialog again from the model.
  void Sync();

 private:
  class OrderDialogs;
  class TriggerDialog;
  struct TriggerField;
  void BuildTriggerPage(ConditionalKind kind, const char* addName, const char* modiName, const char* detailName,
                        const char* cancelName, std::function<void()> add, std::function<void()> modify);
  void ConnectHoldingsLists();
  void AddHoldingsButtons();
  bool ShowPriceSpringDialog(PriceSpringEntrustDialog& dialog);
  bool ShowBusinSpringDialog(BusinSpringEntrustDialog& dialog);
  bool ShowArbitrageDialog(ArbitrageEntrustDialog& dialog);
  // A group box holding the rows of one column of a dialog from `row` on: its name and caption.
  struct FieldGroup {
    int column;
    int row;
    int rows;
    const char* name;
    const char* caption;
  };
  // Runs the dialog `key` (`form` in the session state) whose widgets follow the model controls of its fields.
  bool RunTriggerDialog(const std::string& key, TradeDialog form, const char* title, const std::vector<TriggerField>& fields,
                        std::function<bool()> confirm, const std::vector<FieldGroup>& groups = {});
  void HoldingsDoubleClick(TCustomNewList* list, const QModelIndex& index);
  // The order page with its sub-page `sub` in front, in the model too.
  void ShowEntrustPage(FramePage sub);

  PageFrame& frame_;
  TriggerHost& host_;
  std::unique_ptr<OrderDialogs> dialogs_;
  std::unique_ptr<PriceSpringOrders> priceSpringOrders_;
  std::unique_ptr<BusinSpringOrders> businSpringOrders_;
  std::unique_ptr<ArbitrageOrders> arbitrageOrders_;
  std::unique_ptr<CloseFromHoldings> closeFromHoldings_;
  std::function<void()> triggerDialogRefresh_;   // set while a trigger dialog is shown
  QPushButton* btnPriceSpring = nullptr;
  QPushButton* btnDropOpen = nullptr;
  // The context of the pages' connections: last, so that it goes before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
