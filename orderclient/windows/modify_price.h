// Re-pricing a batch of working orders by cancel and replace: the batch-modify action of the
// order lists cancels the orders of a batch and opens `TfrmChangeOrder` ("批量改单") with them;
// each press of "修改" sends again, at the new price and for the volume left, every listed order
// the exchange has meanwhile reported cancelled, all under one new client key that keeps the
// batch's tag. Orders whose cancel is still pending stay for the next press.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "orderclient/windows/general_ticket_engine.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvord {

class TsEdit;

// The window's work without the window. The orders are kept by key and looked up at every
// press: a refresh of the trading data may free the records while the window is open.
class TChangeOrderWork {
 public:
  explicit TChangeOrderWork(GeneralEngine& engine) : engine_(engine) {}

  void SetOrders(const std::vector<TOrderRec*>& orders);
  bool Empty() const { return keys_.empty(); }
  std::size_t Left() const { return keys_.size(); }
  // A copy of the first order as it was listed: contract, direction, price and the batch tag.
  const std::optional<TOrderRec>& First() const { return first_; }
  // Why the typed price may not go out on the listed orders; empty when it may. A single
  // contract's price must be a number of at least one tick (0 only for market orders while
  // they may be entered at 0); a spread may be any number.
  std::string PriceRefusal(const std::string& priceText) const;
  // One press of "修改" at the typed price: the number of orders left (0: the window closes).
  // A refused price sends nothing.
  std::size_t Modify(const std::string& priceText);

 private:
  GeneralEngine& engine_;
  std::vector<std::string> keys_;
  std::optional<TOrderRec> first_;
};

std::string ModifyLeftText(std::size_t left);

class TfrmChangeOrder : public QDialog {
 public:
  // configFile: Config.ini, for [下单设置] 填入价格类型 and 价格光标位置.
  TfrmChangeOrder(GeneralEngine& engine, std::string configFile, QWidget* owner = nullptr);

  void SetOrders(const std::vector<TOrderRec*>& orders);
  void SetInfo(const std::string& text);
  void FillPrice(const RecSingleQuote& quote);
  void SelectPriceTail(QLineEdit* edit);
  TChangeOrderWork& Work() { return work_; }

  QLineEdit* ledOrderType = nullptr;
  QLineEdit* ledBrtchGroupNo = nullptr;
  QLineEdit* ledCode = nullptr;
  QLineEdit* ledDirect = nullptr;
  QLineEdit* ledOffset = nullptr;
  TsEdit* ledPrice = nullptr;
  QWidget* udPrice = nullptr;
  QLabel* lbPrice = nullptr;
  QPushButton* btnEnter = nullptr;
  QLabel* lbInfo = nullptr;

  void btnEnterClick();
  void ledPriceEnter();
  void StepPrice(bool up);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* LabelledEdit(const char* name, const char* caption, int x, int width);

  GeneralEngine& engine_;
  std::string configFile_;
  TChangeOrderWork work_;
};

// The order lists' "批量改单": the window, modal, over the cancelled batch; nothing when none of
// the orders is left to list.
void ShowChangeOrders(GeneralEngine& engine, const std::string& configFile, const std::vector<TOrderRec*>& orders,
                      QWidget* owner);

}  // namespace corvord
