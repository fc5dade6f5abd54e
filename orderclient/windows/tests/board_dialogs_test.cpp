// The choice dialogs as a user works them: an exchange picked, codes added and confirmed into the
// board's rows; codes dropped into the chosen list or moved within it; a local pair typed, drawn
// blue and kept with its trailing blank; Cancel changes nothing.
#include "orderclient/windows/board_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "orderclient/windows/testing/board_fakes.h"
#include "platform/modal_form.h"

namespace corvord::board_test {
namespace {

class BoardDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddContract("CU0805", '3');
    engine.AddContract("IF0801", '5');
    engine.AddContract("CU0806", '3');
    engine.cmbContracts[{"CU0805", "CU0806"}] = {"CU0805", "CU0806", '3', 7};
    host.displayed = {"CU0805"};
  }
  void TearDown() override { plat::SetModalFormResponder(nullptr); }
  FakeBoardEngine engine;
  FakeBoardHost host;
  BoardOptions options;
};

TEST_F(BoardDialogs, ChosenCodesBecomeTheBoardsRows) {
  TMarketPrice_Form board(engine, host, options);
  plat::SetModalFormResponder([](QDialog& form) {
    auto& d = static_cast<TCodeSetup_Form&>(form);
    d.cbTrade->setCurrentIndex(3);   // 中金所
    EXPECT_EQ(d.lbCodes->count(), 1);
    d.lbCodes->item(0)->setSelected(true);
    d.Button1->click();
    d.Button1->click();
    EXPECT_EQ(d.lbSelects->count(), 2);
    d.lbSelects->setCurrentRow(1);
    d.Button13->click();   // IF0801 first
    d.Button15->click();
    return 1;
  });
  ChooseBoardContracts(board, engine, host);
  EXPECT_EQ(host.displayed, (std::vector<std::string>{"IF0801", "CU0805"}));
  EXPECT_EQ(host.previous, std::vector<std::string>{"CU0805"});
  ASSERT_EQ(board.Grid().RowCount(), 2);
  EXPECT_EQ(board.RowCode(0), "IF0801");
  plat::SetModalFormResponder([](QDialog& form) {
    static_cast<TCodeSetup_Form&>(form).Button4->click();
    return 2;
  });
  ChooseBoardContracts(board, engine, host);
  EXPECT_EQ(host.displayed.size(), 2u);
}

TEST_F(BoardDialogs, LocalPairIsTypedAndKeptWithATrailingBlank) {
  engine.AddContract("AL0806", '3');
  TCmbMarketPrice_Form board(engine, host, options);
  plat::SetModalFormResponder([](QDialog& form) {
    auto& d = static_cast<TCmbCodeSetup_Form&>(form);
    d.pgWaitSel->setCurrentIndex(1);
    d.edCode1->setText("cu0805");
    d.edCode2->setText("al0806");
    d.Button1->click();
    EXPECT_EQ(d.lbSelects->count(), 1);
    EXPECT_EQ(d.lbSelects->item(0)->foreground().color(), QColor(Qt::blue));
    d.Button15->click();
    return 1;
  });
  ChooseBoardCombinations(board, engine, host);
  EXPECT_EQ(host.cmbs, std::vector<std::string>{"CU0805/AL0806 "});
  ASSERT_EQ(board.Grid().RowCount(), 1);
  EXPECT_EQ(board.Grid().Cell(0, board.colCmbType), "255");
}

TEST_F(BoardDialogs, DroppedCodesInsertOrMoveInTheChosenList) {
  host.displayed = {"CU0805", "CU0806"};
  TMarketPrice_Form board(engine, host, options);
  plat::SetModalFormResponder([](QDialog& form) {
    auto& d = static_cast<TCodeSetup_Form&>(form);
    EXPECT_TRUE(d.lbSelects->viewport()->acceptDrops());
    d.cbTrade->setCurrentIndex(3);   // 中金所
    d.lbCodes->setCurrentRow(0);
    d.DropOnSelects(d.lbCodes, 1);
    d.DropOnSelects(d.lbCodes, 0);   // held already: no second row
    d.lbSelects->setCurrentRow(0);
    d.DropOnSelects(d.lbSelects, -1);   // the first row to the end
    d.lbSelects->setCurrentRow(1);
    d.DropOnSelects(d.lbSelects, 0);    // the middle row to the top
    d.Button15->click();
    return 1;
  });
  ChooseBoardContracts(board, engine, host);
  EXPECT_EQ(host.displayed, (std::vector<std::string>{"CU0806", "IF0801", "CU0805"}));
}

}  // namespace
}  // namespace corvord::board_test
