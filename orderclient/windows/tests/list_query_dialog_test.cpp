// The query dialog: it opens at "全部" everywhere, digits pick list items, the operator row is
// there only for lists of orders, and "确定" hands back the codes the filter stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "orderclient/windows/list_filters.h"
#include "orderclient/windows/list_query_dialog.h"

namespace corvord {
namespace {

TEST(ListQueryDialog, ChoicesBecomeFilterCodes) {
  TOrderQuery_Form d(true);
  EXPECT_EQ(d.ETrade->currentIndex(), 0);
  EXPECT_EQ(d.EBs->currentText().toStdString(), "全部");
  EXPECT_TRUE(TOrderQuery_Form::PickByDigit(d.EBs, '2'));
  EXPECT_FALSE(TOrderQuery_Form::PickByDigit(d.EBs, '3')) << "only items 0-2";
  EXPECT_TRUE(TOrderQuery_Form::PickByDigit(d.ETrade, '5'));
  EXPECT_TRUE(TOrderQuery_Form::PickByDigit(d.EOl, '2'));
  d.ECode->setText(" SR ");
  d.edOperNo->setText("OP1");
  ListFilter f;
  ApplyQueryChoice(f, d.Choice());
  EXPECT_EQ(f.Trade, "5");
  EXPECT_EQ(f.Commodity, "SR");
  EXPECT_EQ(f.Direct, "3") << "卖出";
  EXPECT_EQ(f.Offset, "2");
  EXPECT_EQ(f.OrderOperator, "OP1");
}

TEST(ListQueryDialog, DigitsTypedIntoAListPickItsItem) {
  TOrderQuery_Form d(true);
  QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
  QApplication::sendEvent(d.EOl, &two);
  EXPECT_EQ(d.EOl->currentIndex(), 2);
  QKeyEvent nine(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9");
  QApplication::sendEvent(d.EOl, &nine);
  EXPECT_EQ(d.EOl->currentIndex(), 2) << "no item 9";
}

TEST(ListQueryDialog, NoOperatorRowOutsideTheOrderLists) {
  TOrderQuery_Form d(false);
  EXPECT_TRUE(d.edOperNo->isHidden());
  d.edOperNo->setText("OP1");
  EXPECT_EQ(d.Choice().operatorNo, "");
}

}  // namespace
}  // namespace corvord
