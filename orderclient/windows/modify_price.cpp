/*
 * Sends cancelled orders out again at a new price, with TChangeOrderWork doing the work and
 * TfrmChangeOrder the display. SetOrders has to come first: it records the keys and a copy of the
 * first order, which supplies the contract, direction and original price shown. Focusing the price
 * edit runs ledPriceEnter, which shows the price limits and may fill in a price from the quote.
 * Pressing the button checks the text with PriceRefusal and calls Modify, which removes settled
 * keys; the window closes once none is left.
 */
#include "orderclient/windows/modify_price.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/share/number_text.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/windows/ticket_submit.h"
#include "platform/profile.h"
#include "platform/sound.h"

namespace corvord {

// ---- the work

void TChangeOrderWork::SetOrders(const std::vector<TOrderRec*>& orders) {
  keys_.clear();
  first_.reset();
  for (TOrderRec* o : orders)
    if (o) keys_.push_back(o->Key.str());
  if (!orders.empty() && orders.front()) first_ = *orders.front();
}

std::string TChangeOrderWork::PriceRefusal(const std::string& priceText) const {
  const std::string text = TrimText(priceText);
  const bool spread = first_ && !first_->Commodity2.empty();
  double price = 0;
  if (!IsPlainNumberText(text, spread) || !ParseNumber(text, price)) return "委托价格" + text + "不是有效的数字";
  if (!first_ || spread) return {};
  // The cancelled orders go out again as what they were: a limit order at 0 is no order.
  const bool market = first_->OrderType == 1 && Global().Config.MarketOrder;
  // Zero is settled here, ahead of the tick test, which would otherwise refuse it for a market
  // order as well.
  if (price == 0) return market ? std::string() : "价格不能为零";
  const std::string code = first_->Commodity.Utf8();
  const double tick = engine_.PriceTick(code);
  // The small tolerance keeps a price of exactly one tick from failing through rounding: with a
  // tick of 0.2, 0.2 passes and 0.1 is refused. A tick of zero or less skips the test.
  if (tick > 0 && price < tick * (1 - 1e-9))
    return "委托价格" + text + "小于最小变动价位" + engine_.FormatPrice(code, tick);
  return {};
}

// Goes through the listed keys once and returns how many remain. Orders in status "9" stay listed;
// the others are dropped, after being sent again if they are in status "5" or "255" with volume
// left. An early return leaves the list untouched, so the caller keeps the window open.
std::size_t TChangeOrderWork::Modify(const std::string& priceText) {
  if (!first_ || first_->Modifying) return keys_.size();
  if (!PriceRefusal(priceText).empty()) return keys_.size();
  double price = 0;
  ParseNumber(TrimText(priceText), price);
  TOrderRec replacement;
  TOrderRec first = *first_;
  // The replacement record serves as a carrier for freshly stamped client tags. Each order sent in
  // this press takes both tags from it and keeps its other fields, apart from price and volume,
  // from its own record.
  engine_.StampNewOrder(GetTagUser(first), replacement);
  // Runs from the back so that erasing entry i does not shift the entries still to be visited.
  for (std::size_t i = keys_.size(); i-- > 0;) {
    TOrderRec* o = engine_.FindOrder(keys_[i]);
    if (!o) {
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const std::string_view status = o->OrderStatus.view();
    if (status == "9") continue;   // its cancel is still pending: next press
    TOrderRec copy = *o;
    // CVol counts double unless CmbType is 99. With Vol 10 and CVol 4, type 99 leaves 6 and the
    // other types leave 8.
    const std::int32_t remaining = o->CmbType == 99 ? o->Vol - o->CVol : o->Vol - o->CVol / 2;
    if (remaining > 0 && (status == "5" || status == "255")) {
      SetClientTag(copy, GetClientTag(replacement));
      SetClientTag2(copy, GetClientTag2(replacement));
      copy.Price = price;
      copy.Vol = remaining;
      engine_.SendOrderRecord(copy, TOrderWork::OrderKindToProtocol(copy.OrderType));
      // Marks the live record, not first_. If the window is opened again with this order first,
      // the copy carries the mark and Modify sends nothing.
      o->Modifying = 1;
    }
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return keys_.size();
}

std::string ModifyLeftText(std::size_t left) {
  return "还有" + std::to_string(left) + "笔没有改单成功，按【改单】可继续改单！";
}

// ---- the window

namespace {
bool TakesPriceChar(int key) { return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period; }
}  // namespace

TfrmChangeOrder::TfrmChangeOrder(GeneralEngine& engine, std::string configFile, QWidget* owner)
    : QDialog(owner), engine_(engine), configFile_(std::move(configFile)), work_(engine) {
  setObjectName("frmChangeOrder");
  setWindowTitle(QString::fromUtf8("批量改单"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(538, 78);
  ledOrderType = LabelledEdit("ledOrderType", "定单类型", 4, 80);
  ledBrtchGroupNo = LabelledEdit("ledBrtchGroupNo", "批量组号", 88, 70);
  ledCode = LabelledEdit("ledCode", "合约代码", 162, 100);
  ledDirect = LabelledEdit("ledDirect", "买/卖", 266, 44);
  ledOffset = LabelledEdit("ledOffset", "开/平", 314, 44);
  lbPrice = new QLabel(QString::fromUtf8("委托价格"), this);
  lbPrice->setObjectName("lbPrice");
  lbPrice->move(362, 4);
  ledPrice = new TsEdit(this);
  ledPrice->setObjectName("ledPrice");
  // A provisional limit; ledPriceEnter replaces it with the contract's own format when the edit
  // gets the focus.
  ledPrice->setMaxLength(6);
  ledPrice->setText("0");
  ledPrice->setGeometry(362, 20, 80, 22);
  ledPrice->installEventFilter(this);
  ledPrice->OnRefused = [this] { SetInfo("委托价格位数已满，输入未被接受"); };
  udPrice = new QWidget(this);
  udPrice->setObjectName("udPrice");
  udPrice->setGeometry(442, 20, 16, 22);
  auto* up = new QToolButton(udPrice);
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(0, 0, 16, 11);
  auto* down = new QToolButton(udPrice);
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(0, 11, 16, 11);
  connect(up, &QToolButton::clicked, this, [this] { StepPrice(true); });
  connect(down, &QToolButton::clicked, this, [this] { StepPrice(false); });
  btnEnter = new QPushButton(QString::fromUtf8("修改"), this);
  btnEnter->setObjectName("btnEnter");
  btnEnter->setGeometry(464, 18, 68, 26);
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
  lbInfo = new QLabel(this);
  lbInfo->setObjectName("lbInfo");
  lbInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbInfo->setGeometry(4, 52, 528, 20);
  PlaceFormOnScreen(this);
}

// Builds one caption and its display field. The field is read-only, disabled and without focus
// policy, so Tab and the arrow keys pass it by on the way between the price and the button.
QLineEdit* TfrmChangeOrder::LabelledEdit(const char* name, const char* caption, int x, int width) {
  auto* label = new QLabel(QString::fromUtf8(caption), this);
  label->move(x, 4);
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setEnabled(false);
  e->setFocusPolicy(Qt::NoFocus);
  e->setGeometry(x, 20, width, 22);
  label->setBuddy(e);
  return e;
}

void TfrmChangeOrder::SetOrders(const std::vector<TOrderRec*>& orders) {
  work_.SetOrders(orders);
  // With nothing to list, the fields below are left unfilled. ShowChangeOrders tests Empty()
  // again, since closing a dialog that is not yet shown would not keep it from being shown.
  if (work_.Empty()) {
    close();
    return;
  }
  TOrderRec first = *work_.First();
  const std::string code = first.Commodity.Utf8();
  ledPrice->setText(QString::fromStdString(engine_.FormatPrice(code, first.Price)));
  ledBrtchGroupNo->setText(QString::fromStdString(GetTagUser(first)));
  std::string shown = code;
  if (!first.Commodity2.empty()) shown += "/" + first.Commodity2.Utf8();
  ledCode->setText(QString::fromStdString(shown));
  ledDirect->setText(QString::fromStdString(GetDictText("dxDirect", std::string(1, first.Direct))));
  ledOffset->setText(QString::fromStdString(GetDictText("dxOffset", std::string(1, first.Offset))));
  ledOrderType->setText(QString::fromStdString(GetDictText("dxOrderType", std::to_string(first.OrderType))));
  SelectPriceTail(ledPrice);
}

void TfrmChangeOrder::SetInfo(const std::string& text) { lbInfo->setText(QString::fromStdString(text)); }

// Puts the configured kind of price into the edit: 1 is the last price, 2 the opposite side (ask
// for a buy, bid for a sell), 4 the order's own side. Kind 3 only reformats the text already
// there. Other kinds leave price at 0, which keeps the text, as does a quote side that is 0.
void TfrmChangeOrder::FillPrice(const RecSingleQuote& q) {
  if (!work_.First()) return;
  const TOrderRec& first = *work_.First();
  const bool buy = first.Direct == '1';
  double price = 0;
  switch (plat::IniGetInt(configFile_, "下单设置", "填入价格类型", 0)) {
    case 1: price = q.LastPrice; break;
    case 2: price = buy ? q.Levels[0].AskPrice : q.Levels[0].BidPrice; break;
    case 3: price = std::atof(ledPrice->text().toStdString().c_str()); break;
    case 4: price = buy ? q.Levels[0].BidPrice : q.Levels[0].AskPrice; break;
    default: break;
  }
  if (price != 0) ledPrice->setText(QString::fromStdString(engine_.FormatPrice(first.Commodity.Utf8(), price)));
  SelectPriceTail(ledPrice);
}

void TfrmChangeOrder::SelectPriceTail(QLineEdit* edit) {
  const int tail = plat::IniGetInt(configFile_, "下单设置", "价格光标位置", 0);
  const int len = static_cast<int>(edit->text().size());
  const int n = std::clamp(tail, 0, len);
  // A negative length selects leftwards from the end. With "3520" and a tail of 2, "20" is
  // selected and the next digit typed replaces it. The clamp turns a negative setting into no
  // selection and an oversized one into the whole text.
  edit->setSelection(len, -n);
}

void TfrmChangeOrder::ledPriceEnter() {
  if (!work_.First()) return;
  const TOrderRec& first = *work_.First();
  const std::string code = first.Commodity.Utf8();
  if (RecSingleQuote* q = engine_.SingleQuote(code)) {
    SetInfo("跌停价:" + engine_.FormatPrice(code, q->LimitDown) + "   涨停价:" + engine_.FormatPrice(code, q->LimitUp) +
            "   原始委托价:" + engine_.FormatPrice(code, first.Price));
    FillPrice(*q);
  } else {
    SetInfo("");
  }
  // Applied with or without a quote, and after FillPrice, so the limits are in force for what is
  // typed next.
  const GeneralEngine::PriceFormat f = engine_.PriceEditFormat(code);
  ledPrice->SetFormat(f.maxLength, f.intDigits);
}

void TfrmChangeOrder::StepPrice(bool up) {
  if (!work_.First()) return;
  ledPrice->setText(QString::fromStdString(
      engine_.StepPrice(work_.First()->Commodity.Utf8(), ledPrice->text().toStdString(), false, up)));
}

void TfrmChangeOrder::btnEnterClick() {
  // Every re-sent order takes this price: a text that is no plain number, or no price the
  // orders can go out at, is refused, never read as 0 or as some other number.
  const std::string text = TrimText(ledPrice->text().toStdString());
  if (const std::string refusal = work_.PriceRefusal(text); !refusal.empty()) {
    MsgBox(refusal, 0, kMsgWarning);
    ledPrice->setFocus();
    return;
  }
  if (work_.Modify(text) == 0) {
    close();
    return;
  }
  SetInfo(ModifyLeftText(work_.Left()));
}

// The focus given here leads to the FocusIn branch of eventFilter, and so to the first
// ledPriceEnter.
void TfrmChangeOrder::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ledPrice->setFocus();
}

// Handles the price edit's focus, wheel and keys; returning true keeps an event from the edit. The
// order of the key tests matters: arrows configured as Tab must be caught before the test that
// lets Left and Right move the cursor.
bool TfrmChangeOrder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ledPrice) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    ledPriceEnter();
    return false;
  }
  if (event->type() == QEvent::Wheel) {
    StepPrice(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0);
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  const TConfig& c = Global().Config;
  if (k->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  if (k->modifiers() & Qt::AltModifier) return true;
  const bool forward = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                       (k->key() == Qt::Key_Down && c.UpDownIsTab) || (k->key() == Qt::Key_Right && c.LeftRightIsTab);
  const bool backward = (k->key() == Qt::Key_Up && c.UpDownIsTab) || (k->key() == Qt::Key_Left && c.LeftRightIsTab);
  if (forward || backward) {
    focusNextPrevChild(forward);
    return true;
  }
  if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Left ||
      k->key() == Qt::Key_Right || k->key() == Qt::Key_Home || k->key() == Qt::Key_End)
    return false;
  // Control characters such as those of Ctrl+C and Ctrl+V go through to the edit. Pasted text
  // therefore skips the digit test below and is judged as a whole by PriceRefusal.
  if (k->text().isEmpty() || k->text().at(0) < QChar(' ')) return false;
  if (TakesPriceChar(k->key())) return false;
  plat::MessageBeep();
  SetInfo("委托价格只能输入数字");
  return true;
}

void ShowChangeOrders(GeneralEngine& engine, const std::string& configFile, const std::vector<TOrderRec*>& orders,
                      QWidget* owner) {
  TfrmChangeOrder form(engine, configFile, owner);
  form.SetOrders(orders);
  if (!form.Work().Empty()) ShowModalForm(form);
}

}  // namespace corvord
