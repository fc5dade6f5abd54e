/*
 * Shows five sell and five buy levels and the latest figures of one contract in a small non-modal
 * window. The constructor builds the grid and stores the label pointers in boxes_, and ShowLabels
 * later rewrites their texts from a DepthLabels value. Escape, F2 and reject() all end in close(),
 * so closeEvent is the one place that reports the end through OnClosed.
 */
#include "onlinetrade/entrust/depth_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include "platform/text.h"

namespace deltrex {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
QString FromGbk(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
const char* const kLevelMarks[] = {"①", "②", "③", "④", "⑤"};

}  // namespace

TfrmPriceList::TfrmPriceList(QWidget* parent, bool stayOnTop) : QDialog(parent) {
  setObjectName("frmPriceList");
  setWindowTitle(U("行情"));
  // Qt deletes the window after it closes, so it must be created with new and its pointer not used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->setSpacing(2);
  int row = 0;
  // Adds one caption and value row at the shared `row` counter. captionBox is passed only when the
  // caption itself must change later, as ShowLabels does for SquareCaption.
  auto value = [&](const QString& caption, const QString& name, QLabel*& box, QLabel** captionBox = nullptr,
                   const QString& captionName = {}) {
    auto* label = new QLabel(caption, this);
    if (captionBox) {
      label->setObjectName(captionName);
      *captionBox = label;
    }
    box = new QLabel(this);
    box->setObjectName(name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(64);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    ++row;
  };
  // Levels run from 1 to 5 while the arrays start at 0, hence level - 1; level 3 of the sell side
  // is SellPrice[2] under the name "SellPrice3".
  auto pairRow = [&](bool sell, int level) {
    const QString n = QString::number(level);
    auto* caption = new QLabel(U(sell ? "卖" : "买") + U(kLevelMarks[level - 1]), this);
    auto* price = new QLabel(this);
    price->setObjectName((sell ? "SellPrice" : "BuyPrice") + n);
    auto* amount = new QLabel(this);
    amount->setObjectName((sell ? "SellAmount" : "BuyAmount") + n);
    (sell ? boxes_.SellPrice : boxes_.BuyPrice)[level - 1] = price;
    (sell ? boxes_.SellAmount : boxes_.BuyAmount)[level - 1] = amount;
    for (QLabel* box : {price, amount}) {
      box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      box->setMinimumWidth(56);
    }
    grid->addWidget(caption, row, 0);
    grid->addWidget(price, row, 1);
    grid->addWidget(amount, row, 2);
    ++row;
  };
  auto bevel = [&] {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 3);
  };
  boxes_.Code = new QLabel(this);
  boxes_.Code->setObjectName("lblCode");
  grid->addWidget(boxes_.Code, row++, 0, 1, 3);
  bevel();
  // Sells run from 5 down to 1 and buys from 1 up to 5, so the two first levels meet at the line
  // between them.
  for (int level = 5; level >= 1; --level) pairRow(true, level);
  bevel();
  for (int level = 1; level <= 5; ++level) pairRow(false, level);
  bevel();
  value(U("最新"), "LastPrice", boxes_.LastPrice);
  value(U("涨跌"), "UpDown", boxes_.UpDown);
  value(U("结算"), "Square", boxes_.Square, &boxes_.SquareCaption, "Label13");
  value(U("总手"), "BusinAmount", boxes_.BusinAmount);

  // The pop-up menu's hidden items: both close the window.
  auto* exit = new QAction(QStringLiteral("Exit"), this);
  exit->setObjectName("Exit1");
  exit->setShortcut(Qt::Key_Escape);
  auto* toggle = new QAction(U("切换"), this);
  toggle->setObjectName("N1");
  toggle->setShortcut(Qt::Key_F2);
  for (QAction* a : {exit, toggle}) {
    connect(a, &QAction::triggered, this, &QWidget::close);
    // Adding the actions to the window itself makes their shortcuts work without a visible menu.
    addAction(a);
  }
}

TfrmPriceList::~TfrmPriceList() = default;

// Rewrites each label on every call, so an empty text clears what stood there before.
void TfrmPriceList::ShowLabels(const DepthLabels& l) {
  labels_ = l;
  auto put = [](QLabel* label, const std::string& text) { label->setText(FromGbk(text)); };
  put(boxes_.Code, l.Code);
  for (std::size_t i = 0; i < 5; ++i) {
    put(boxes_.SellPrice[i], l.SellPrice[i]);
    put(boxes_.SellAmount[i], l.SellAmount[i]);
    put(boxes_.BuyPrice[i], l.BuyPrice[i]);
    put(boxes_.BuyAmount[i], l.BuyAmount[i]);
  }
  put(boxes_.LastPrice, l.LastPrice);
  put(boxes_.UpDown, l.UpDown);
  put(boxes_.SquareCaption, l.SquareCaption);
  put(boxes_.Square, l.Square);
  put(boxes_.BusinAmount, l.BusinAmount);
}

void TfrmPriceList::closeEvent(QCloseEvent* event) {
  // close() can arrive more than once before the deletion; the flag is set before the callback, so
  // OnClosed runs once even if it closes the window again.
  if (!closed_) {
    closed_ = true;
    if (OnClosed) OnClosed();
  }
  event->accept();
}

// Goes through close() so that closeEvent runs. That handler does not call the QDialog version,
// which would call reject() again.
void TfrmPriceList::reject() { close(); }

}  // namespace deltrex
