// The depth window's bars, strip and double click through the board, and the depth-quote login:
// its collected input checks, the 20 s time-out and the password kept only in protected form.
#include "orderclient/windows/depth_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QImage>

#include "orderclient/share/own_edits.h"
#include "orderclient/windows/depth_login_dialog.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/modal_form.h"
#include "orderclient/windows/testing/board_fakes.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord::board_test {
namespace {

RecSingleQuote Book() {
  RecSingleQuote q;
  q.Commodity = "CU0805";
  q.Levels[0].AskLot = 10;
  q.Levels[4].AskLot = 30;
  q.Levels[0].BidLot = 20;
  for (int i = 0; i < 5; ++i) {
    q.Levels[i].AskPrice = 101 + i;
    q.Levels[i].BidPrice = 100 - i;
  }
  return q;
}

TEST(DepthWindow, BarsAndStripShareTheVolumesInProportion) {
  const RecSingleQuote q = Book();
  const DepthScales s = CalcDepthScales(q, 129, 60);   // 120 pixels for 60 lots
  EXPECT_DOUBLE_EQ(s.strip, 2.0);
  EXPECT_DOUBLE_EQ(s.column, 2.0);                     // 60 pixels for the largest, 30
  BoardOptions o;
  const std::vector<StripSegment> strip = VolumeStrip(q, s.strip, o);
  ASSERT_EQ(strip.size(), 10u);
  // Ask 5 (30 lots), asks 4-2 empty, ask 1 (10), bid 1 (20): each one pixel after the last.
  const int lefts[] = {0, 61, 62, 63, 64, 85, 126, 127, 128, 129};
  const int widths[] = {60, 0, 0, 0, 20, 40, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(strip[i].left, lefts[i]) << i;
    EXPECT_EQ(strip[i].width, widths[i]) << i;
    EXPECT_EQ(strip[i].color, i < 5 ? o.FallColor : o.RiseColor) << i;
  }
  // No volume: no scale, no segment widths, no bars.
  const DepthScales none = CalcDepthScales(RecSingleQuote{}, 129, 60);
  EXPECT_EQ(none.strip, 0);
  EXPECT_EQ(none.column, 0);
  EXPECT_EQ(BlendBar(0, 255, 160), plat::RGB(95, 0, 0));
}

TEST(DepthWindow, ShortWindowKeepsTheBestLevelsInView) {
  EXPECT_EQ(TfrmDeepMarket::FirstVisibleRow(6), 2);
  EXPECT_EQ(TfrmDeepMarket::FirstVisibleRow(10), 0);
  EXPECT_EQ(TfrmDeepMarket::FirstVisibleRow(14), 0);
}

TEST(DepthWindow, RowsBarsAndDoubleClickFillThroughTheBoard) {
  FakeBoardEngine engine;
  FakeBoardHost host;
  engine.AddContract("CU0805");
  host.displayed = {"CU0805"};
  BoardOptions options;
  options.FillPriceType = 2;
  TMarketPrice_Form board(engine, host, options);
  TfrmDeepMarket& deep = *board.DeepMarket();
  deep.ShowQuote(Book());
  EXPECT_EQ(deep.dxTLDeep->Cell(0, deep.colName), "卖⑤");
  EXPECT_EQ(deep.dxTLDeep->Cell(0, deep.colVol), "30");
  EXPECT_EQ(deep.dxTLDeep->Cell(4, deep.colPrice), "101.00");
  EXPECT_EQ(deep.dxTLDeep->Cell(9, deep.colPrice), "96.00");
  EXPECT_EQ(deep.dxTLDeep->Cell(8, deep.colVol), "0");
  const int volWidth = deep.dxTLDeep->columnWidth(deep.colVol);
  EXPECT_EQ(deep.BarWidth(0), volWidth);                       // ask 5 fills the column
  EXPECT_NEAR(deep.BarWidth(4), volWidth / 3.0, 1.0);          // ask 1 a third of it
  deep.DblClickRow(2);   // 卖③: buy at level 3's ask
  EXPECT_EQ(host.ticket.direct, '1');
  EXPECT_EQ(host.ticket.price, "103.00");
  deep.DblClickRow(5);   // 买①: sell into level 1's bid
  EXPECT_EQ(host.ticket.direct, '3');
  EXPECT_EQ(host.ticket.price, "100.00");
}

TEST(DepthWindow, PaintsTheStripAndTheBars) {
  FakeBoardEngine engine;
  FakeBoardHost host;
  BoardOptions options;
  TMarketPrice_Form board(engine, host, options);
  TfrmDeepMarket& deep = *board.DeepMarket();
  deep.setParent(nullptr);
  deep.setFixedSize(129, 300);
  deep.show();
  deep.ShowQuote(Book());
  const QImage strip = deep.grab().toImage();
  auto at = [&](const QImage& img, int x, int y) { return img.pixelColor(x, y); };
  EXPECT_EQ(at(strip, 30, 14), QColor(0, 255, 0));    // ask 5, 60 pixels from 0
  EXPECT_EQ(at(strip, 70, 14), QColor(0, 255, 0));    // ask 1 from 64
  EXPECT_EQ(at(strip, 100, 14), QColor(255, 0, 0));   // bid 1 from 85
  EXPECT_NE(at(strip, 62, 14), QColor(0, 255, 0));    // the gaps of the empty levels
  // The volume cell of ask 5 is filled by its bar; that of bid 2 (no volume) is not.
  const QImage grid = deep.dxTLDeep->viewport()->grab().toImage();
  const int x = deep.dxTLDeep->columnViewportPosition(deep.colVol) + deep.dxTLDeep->columnWidth(deep.colVol) / 2;
  const QColor bar = at(grid, x, deep.dxTLDeep->rowViewportPosition(0) + 2);
  const QColor none = at(grid, x, deep.dxTLDeep->rowViewportPosition(6) + 2);
  EXPECT_NE(bar, none);
  deep.setParent(&board);
}

class RecordingDepth : public DepthLoginEngine {
 public:
  std::vector<std::string> connects;
  int beeps = 0;
  void ConnectDepth(const std::string& address, int port, const std::string& account, const std::string&) override {
    connects.push_back(address + ":" + std::to_string(port) + " " + account);
  }
  void Beep() override { ++beeps; }
};

class DepthLoginTest : public ::testing::Test {
 protected:
  std::unique_ptr<TfrmDeepQuoteLogin> Make(bool save) {
    return std::make_unique<TfrmDeepQuoteLogin>(engine, host, config, save, [this](int ms) { timer = ms; });
  }
  plat::testing::TempDir dir;
  std::string config = dir / "Config.ini";
  RecordingDepth engine;
  FakeBoardHost host;
  int timer = -1;
};

TEST_F(DepthLoginTest, InputChecksAreCollectedAndNothingIsSent) {
  struct Case {
    const char *user, *psw, *ip, *port, *message, *focus;
  };
  const Case cases[] = {
      {"", "", "10.0.0.1", "7000", "帐号不能为空；\r密码不能为空；", "edUser"},
      {"U1", "p", "", "7000", "地址不能为空；", "edIP"},
      {"U1", "p", "192.168.1.300", "7000", "错误的地址格式；", "edIP"},
      {"U1", "p", "10.0.0.1", "", "端口不能为零或空；", "edPort"},
      {"U1", "p", "10.0.0.1", "ab", "端口不能为零或空；", "edPort"},
      {"U1", "p", "10.0.0.1", "0", "端口不能为零或空；", "edPort"},
      // Sent whole or not at all: an over-long account would go out empty.
      {"U1234567890123456", "p", "10.0.0.1", "7000", "帐号长度不能大于16位；", "edUser"},
      {"U1", "123456789012345678901", "10.0.0.1", "7000", "密码长度不能大于20位；", "edPsw"},
  };
  auto login = Make(false);
  for (const Case& k : cases) {
    host.warned.clear();
    login->edUser = k.user;
    login->edPsw = k.psw;
    login->edIP = k.ip;
    login->edPort = k.port;
    login->btnLoginClick();
    ASSERT_EQ(host.warned.size(), 1u) << k.message;
    EXPECT_EQ(host.warned[0], k.message);
    EXPECT_EQ(login->focused, k.focus);
  }
  EXPECT_TRUE(engine.connects.empty());
  EXPECT_TRUE(login->btnLoginEnabled);
}

TEST_F(DepthLoginTest, LoginWaitsForTheResultOrTheTimeOut) {
  auto login = Make(false);
  login->edUser = "U1";
  login->edPsw = "pw";
  login->edIP = " 10.0.0.1 ";
  login->edPort = "7000";
  login->btnLoginClick();
  EXPECT_EQ(engine.connects, std::vector<std::string>{"10.0.0.1:7000 U1"});
  EXPECT_FALSE(login->btnLoginEnabled);
  EXPECT_EQ(login->status, "正在登录，请稍等…");
  EXPECT_EQ(timer, 20000);
  login->timOutTimer();
  EXPECT_EQ(login->status, "登录超时");
  EXPECT_TRUE(login->btnLoginEnabled);
  login->LoginDone("x");   // not a number: a failure
  EXPECT_EQ(login->status, "登录失败");
  EXPECT_EQ(login->modalResult, 0);
  login->LoginDone("0");   // a late success still closes the dialog
  EXPECT_EQ(login->modalResult, 1);
  EXPECT_EQ(engine.beeps, 2);
}

TEST_F(DepthLoginTest, PasswordIsKeptOnlyInProtectedForm) {
  {
    auto login = Make(false);
    login->edUser = "U1";
    login->edPsw = "secret-77";
    login->edIP = "10.0.0.1";
    login->edPort = "7000";
  }
  EXPECT_EQ(plat::IniGetString(config, "DeepQuote", "Psw", "none"), "none");
  EXPECT_EQ(Make(false)->edPsw, "");
  EXPECT_EQ(Make(false)->edUser, "U1");
  {
    auto login = Make(true);
    login->edPsw = "secret-77";
  }
  const std::string stored = plat::IniGetString(config, "DeepQuote", "Psw", "");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("secret-77"), std::string::npos);
  EXPECT_EQ(Make(true)->edPsw, "secret-77");
  // A short clear text of an older version is read and stored protected at the next save.
  plat::IniWriteString(config, "DeepQuote", "Psw", "old-pw");
  EXPECT_EQ(Make(true)->edPsw, "old-pw");
  EXPECT_EQ(plat::IniGetString(config, "DeepQuote", "Psw", "").find("old-pw"), std::string::npos);
  // ...and rewritten as soon as it is read, not only when the dialog closes.
  plat::IniWriteString(config, "DeepQuote", "Psw", "old-pw");
  auto reading = Make(true);
  EXPECT_EQ(reading->edPsw, "old-pw");
  EXPECT_EQ(plat::IniGetString(config, "DeepQuote", "Psw", "").find("old-pw"), std::string::npos);
}

// The password box keeps every character typed, so the 21st is refused, not silently dropped.
TEST_F(DepthLoginTest, DialogRefusesAnOverLongPasswordWhole) {
  DepthLoginDialog dialog(engine, host, config, false);
  dialog.edUser->setText("U7");
  dialog.edPsw->setText(QString(21, 'p'));
  EXPECT_EQ(dialog.edPsw->text().size(), 21);
  dialog.edIP->setText("10.1.1.1");
  dialog.edPort->setText("7100");
  dialog.btnLogin->click();
  EXPECT_EQ(host.warned, std::vector<std::string>{"密码长度不能大于20位；"});
  EXPECT_TRUE(engine.connects.empty());
  EXPECT_TRUE(dialog.btnLogin->isEnabled());
}

TEST_F(DepthLoginTest, DialogLogsInAndClosesOnTheEnginesAnswer) {
  int result = -1;
  {
    DepthLoginDialog dialog(engine, host, config, true);
    plat::SetModalFormResponder([&](QDialog&) {
      dialog.edUser->setText("U7");
      dialog.edPsw->setText("pw-1");
      dialog.edIP->setText("10.1.1.1");
      dialog.edPort->setText("7100");
      dialog.btnLogin->click();
      EXPECT_FALSE(dialog.btnLogin->isEnabled());
      EXPECT_TRUE(dialog.timOut->isActive());
      EXPECT_EQ(dialog.StatusBar->text().toStdString(), "正在登录，请稍等…");
      dialog.LoginDone("0");
      EXPECT_FALSE(dialog.timOut->isActive());
      return 0;
    });
    result = plat::ShowModalForm(dialog);
    plat::SetModalFormResponder(nullptr);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(engine.connects, std::vector<std::string>{"10.1.1.1:7100 U7"});
  EXPECT_EQ(plat::IniGetString(config, "DeepQuote", "User", ""), "U7");
  EXPECT_EQ(plat::IniGetString(config, "DeepQuote", "Port", ""), "7100");
  EXPECT_EQ(Make(true)->edPsw, "pw-1");
}

}  // namespace
}  // namespace corvord::board_test
