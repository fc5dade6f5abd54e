/*
 * Drives the real Qt widgets of the query page and records what they ask of the host. Changing the
 * tab fills the page's model and shows it in the edits; edits and radio buttons write back to the
 * model, and the buttons hand its contents to the host. Text placed in the model directly appears
 * only after Render. The parent window is never shown, so visibility is asked relative to it; a
 * plain isVisible would be false throughout.
 */
#include "analysis/trading/trade_query_page_widgets.h"

#include "analysis/trading/trade_adapter.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <vector>

namespace zenterm {
namespace {

// Turns each query into one string of tab number, dates and M or D for monthly or daily, so a
// single comparison covers what was sent and in which order.
class FakeQueryHost : public QueryPageWidgetsHost {
 public:
  int ShowBox(std::string_view text, std::string_view, unsigned) override {
    boxes.emplace_back(text);
    return 1;
  }
  void ReturnFocus() override {}
  void FocusCurrentPassword() override { ++currentFocus; }
  // A fixed trading day makes the proposals predictable: 6 days before it is 20070227.
  std::string TradeDate() const override { return "20070305"; }
  bool HasCfmmc() const override { return cfmmc; }
  // Counts the request first, then answers with the result the test has set.
  int QueryCfmmc() override { return ++cfmmcAsked, cfmmcResult; }
  void RunQuery(int tab, const QueryPageModel& page) override {
    queries.push_back(std::to_string(tab) + " " + page.startDate + "-" + page.endDate + (page.monthly ? " M" : " D"));
  }
  void PrintResult(const std::string& text) override { printed.push_back(text); }
  const TradeAdapterTable& Table() const override { return table; }
  // Gets no functions from the tests; the mismatch tried here is refused before the library would
  // be called.
  TradeAdapterTable table{};
  std::vector<std::string> boxes, queries, printed;
  int currentFocus = 0;
  bool cfmmc = false;
  int cfmmcAsked = 0, cfmmcResult = 0;
};

class QueryPageWidgetsTest : public testing::Test {
 protected:
  QWidget parent;
  FakeQueryHost host;
  // Takes the parent and the host, so it is declared last: built after them and destroyed before
  // them.
  QueryPageWidgets page{&parent, host};
};

TEST_F(QueryPageWidgetsTest, TabsProposeTheirDatesAndTheButtonsSendThem) {
  EXPECT_EQ(page.XPEdit3->text().toStdString(), "20070305") << "资金状况 opens with the trading day";
  page.Tabs->setCurrentIndex(kQueryHistory);
  EXPECT_EQ(page.XPEdit3->text().toStdString(), "20070227");
  EXPECT_EQ(page.XPEdit11->text().toStdString(), "20070305");
  EXPECT_EQ(page.Label6->text().toStdString(), "起始日期:");
  EXPECT_FALSE(page.XPRadioButton6->isVisibleTo(&parent));
  page.XPButton27->click();

  page.Tabs->setCurrentIndex(kQueryStatement);
  EXPECT_TRUE(page.XPRadioButton7->isVisibleTo(&parent));
  EXPECT_FALSE(page.XPEdit3->isVisibleTo(&parent));
  page.XPRadioButton7->click();
  EXPECT_TRUE(page.model.monthly);
  page.XPEdit11->setText("200702");
  // Qt's setText does not emit textEdited, which stands for typing by the user, so the signal is
  // sent by hand to bring the new text into the model.
  emit page.XPEdit11->textEdited("200702");
  page.XPButton27->click();
  // The second entry still carries 20070227: the statement tab hides the start date but leaves the
  // history tab's value in the model.
  EXPECT_EQ(host.queries, (std::vector<std::string>{"3 20070227-20070305 D", "1 20070227-200702 M"}));

  page.model.result = "line 1\r\nline 2";
  page.Render();
  // Treating CR and LF as separate breaks would leave an empty line between the two.
  EXPECT_EQ(page.XPMemo3->toPlainText().toStdString(), "line 1\nline 2") << "one break per CR LF";
  EXPECT_TRUE(QFontInfo(page.XPMemo3->font()).fixedPitch()) << "columns line up";
  page.model.result = "line 1\nline 2";
  page.Render();
  page.XPButtonPrint->click();
  EXPECT_EQ(host.printed, std::vector<std::string>{"line 1\nline 2"});
}

TEST_F(QueryPageWidgetsTest, PasswordMismatchEmptiesBothNewFields) {
  page.Tabs->setCurrentIndex(kQueryPassword);
  EXPECT_TRUE(page.Panel15->isVisibleTo(&parent));
  EXPECT_FALSE(page.Panel17->isVisibleTo(&parent));
  page.XPComboBox2->setCurrentIndex(0);
  page.XPEdit8->setText("old");
  page.XPEdit9->setText("new1");
  page.XPEdit10->setText("new2");
  page.XPButton25->click();
  EXPECT_EQ(host.boxes, std::vector<std::string>{"两次输入的新密码不一致，请重新输入。  "});
  EXPECT_EQ(page.XPEdit9->text().toStdString(), "");
  EXPECT_EQ(page.XPEdit10->text().toStdString(), "");
  // The current password survives a mismatch, so only the new one has to be typed again.
  EXPECT_EQ(page.XPEdit8->text().toStdString(), "old");
  EXPECT_EQ(page.XPEdit9->echoMode(), QLineEdit::Password);
  EXPECT_EQ(host.currentFocus, 1);
}

// 监控中心结算单 stands on the 结算单 tab only when the library offers the centre's statement; a
// refusal is said in red on the hint line, an accepted query leaves the hint alone.
TEST(QueryPageCfmmc, TheCentreButtonShowsOnTheStatementTabAndSaysARefusal) {
  // A separate page is built for each answer, and the button must be hidden on other tabs even
  // when the statement is offered.
  for (bool offered : {false, true}) {
    QWidget parent;
    FakeQueryHost host;
    host.cfmmc = offered;
    QueryPageWidgets page{&parent, host};
    EXPECT_FALSE(page.XPButtonCFMMC->isVisibleTo(&parent));
    page.Tabs->setCurrentIndex(kQueryStatement);
    EXPECT_EQ(page.XPButtonCFMMC->isVisibleTo(&parent), offered);
    EXPECT_EQ(page.XPButtonCFMMC->text().toStdString(), "监控中心结算单");
    page.Tabs->setCurrentIndex(kQueryHistory);
    EXPECT_FALSE(page.XPButtonCFMMC->isVisibleTo(&parent));
  }
  QWidget parent;
  FakeQueryHost host;
  host.cfmmc = true;
  QueryPageWidgets page{&parent, host};
  page.Tabs->setCurrentIndex(kQueryStatement);
  // Kept before the click, to show that an accepted query does not overwrite the hint.
  const std::string hint = page.Label22->text().toStdString();
  page.XPButtonCFMMC->click();
  EXPECT_EQ(host.cfmmcAsked, 1);
  EXPECT_EQ(page.Label22->text().toStdString(), hint);
  host.cfmmcResult = 7;
  page.XPButtonCFMMC->click();
  EXPECT_EQ(host.cfmmcAsked, 2);
  EXPECT_EQ(page.Label22->text().toStdString(), "查监控中心结算单失败 (7)");
  EXPECT_NE(page.Label22->styleSheet().indexOf("#ff0000"), -1) << page.Label22->styleSheet().toStdString();
}

}  // namespace
}  // namespace zenterm
