// The spread engine against a fake data module with derived quotes and order pushes: triggers
// within the volume budgets, leg volumes by ratio, the sequential order's cycle with the timed
// cancellation, cancels, the day's file and the close-today split; and the setup window.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <map>

#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/spread_setup.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::FakeAutoHost;

// Fixture with two contracts of tick size 1 and fixed quotes. A test builds the engine, adds
// spreads, feeds a derived quote through Quote and reads what was sent from host_.trades. It then
// plays the server by turning a sent package into an order with LegOrder and handing that to
// OrderChanged. Nothing runs in the background, so results can be checked right after each call.
class AutoSpreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.AddContract("a2601", 1);
    host_.AddContract("a2605", 1);
    host_.Quote("a2601", 3000, 3001);
    host_.Quote("a2605", 2990, 2992);
  }
  // Each call builds a new engine on the same three files, so a second call in one test behaves
  // like a program restart.
  std::unique_ptr<TAutoSpread> Engine() {
    return std::make_unique<TAutoSpread>(host_, dir_ / "Spread.dat", dir_ / "SpreadParam.dat", dir_ / "Config.ini");
  }
  SpreadRec Spread(char direct, double price, int vol, std::uint8_t kind, char offset = '1') {
    SpreadRec r;
    r.Account = "8001";
    r.Contract1 = "a2601";
    r.Contract2 = "a2605";
    r.Direct = direct;
    r.Offset = offset;
    r.Hedge = '1';
    r.Price = price;
    r.Vol = vol;
    r.Kind = kind;
    r.Date = "2026-12-18";
    return r;
  }
  // An order push of a leg whose package the engine sent.
  TOrderRec& LegOrder(const std::string& key, const testing::SentPackage& p, const std::string& status) {
    // The order takes its contract, direction, price and volume from fields 18, 29, 30 and 37 of
    // the package, so it matches what the engine believes it sent.
    TOrderRec& o = host_.Order(key, p.text.at(18), p.text.at(29)[0], p.number.at(30),
                               static_cast<int>(p.number.at(37)), status);
    // The two client tags are what lead the engine from an order back to its spread. An order
    // without them belongs to no spread.
    SetClientTag(o, p.text.at(46));
    SetClientTag2(o, p.text.at(57));
    return o;
  }
  void Quote(TAutoSpread& e, double dBid, double dAsk, int bidLot, int askLot) {
    RecCmbQuote& c = host_.Cmb("a2601", "a2605", dBid, dAsk, bidLot, askLot);
    e.QuoteChanged(&c, host_.SingleQuote("a2601"), host_.SingleQuote("a2605"));
  }
  plat::testing::TempDir dir_;
  FakeAutoHost host_;
};

TEST_F(AutoSpreadTest, TriggerTakesTheBudgetAndSendsBothLocalLegs) {
  auto e = Engine();
  e->AddSpread(Spread('1', 10, 5, kSpreadLocal));
  e->AddSpread(Spread('1', 10, 5, kSpreadLocal));
  // Both spreads want 5 lots, but the ask offers 3. The one tried first takes min(5, 3) = 3 and
  // leaves a budget of 0 for the other, which stays in status 2.
  Quote(*e, 8, 10, 0, 3);
  ASSERT_EQ(host_.trades.size(), 2u) << "one spread's two legs; the other gets no budget";
  const auto& leg1 = host_.trades[0];
  const auto& leg2 = host_.trades[1];
  EXPECT_EQ(leg1.protocol, 0x2001);
  EXPECT_EQ(leg1.text.at(18), "a2601");
  EXPECT_EQ(leg1.text.at(29), "1");
  EXPECT_EQ(leg1.number.at(37), 3);
  EXPECT_EQ(leg1.number.at(30), 3001 + 2) << "ask + OutDot1 ticks";
  EXPECT_EQ(leg2.text.at(29), "3");
  EXPECT_EQ(leg2.number.at(30), 2990 - 2);
  EXPECT_EQ(leg1.text.at(39), "2026-12-18");
  // The tag is made of right-aligned columns of 8: the session part, then the serial. For leg 2
  // the serial column starts with a 1, giving "1      2", which tells the two legs of spread 2
  // apart.
  EXPECT_EQ(leg1.text.at(46).substr(0, 16), "    1a2b       2") << "the later spread is tried first";
  EXPECT_EQ(leg2.text.at(46).substr(8, 8), "1      2") << "leg 2 carries the second-leg serial";
  const SpreadRec* r = e->Find("00000002.1a2b");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Status, "250");
  EXPECT_EQ(r->Sent, 3);
  EXPECT_EQ(e->Find("00000001.1a2b")->Status, "2");
  EXPECT_EQ(plat::FileSizeOf(dir_ / "Spread.dat").value_or(0), 2 * kSpreadRecSize) << "saved on the change";
}

TEST_F(AutoSpreadTest, LegPricesWithoutAQuotedSideUseTheLimitThatCanFill) {
  // No bid and no ask, with limits of 3300 and 2700. A buy leg then goes out at the upper limit,
  // the highest price allowed.
  host_.Quote("a2601", 0, 0, 0, 3300, 2700);
  auto e = Engine();
  // Without added ticks the expected price is exactly the limit.
  e->Settings().OutDot1 = 0;
  e->AddSpread(Spread('1', 10, 1, kSpreadSequential));
  Quote(*e, 8, 10, 0, 1);
  ASSERT_EQ(host_.trades.size(), 1u);
  EXPECT_EQ(host_.trades[0].number.at(30), 3300);
}

TEST_F(AutoSpreadTest, SecondLegVolumeFollowsThePairRatios) {
  auto e = Engine();
  // The key is the two codes joined without a separator, here the commodity a twice.
  e->Params()["aa"] = SpreadParam{"a", "a", 2, 3};   // commodity pair
  const SpreadRec r = Spread('1', 10, 5, kSpreadLocal);
  // Leg 2 is volume * Ratio2 / Ratio1, with halves rounded to the even number: 3 * 3 / 2 = 4.5
  // gives 4, while 5 * 3 / 2 = 7.5 gives 8.
  struct {
    int b, expected;
  } cases[] = {{3, 4}, {5, 8}, {2, 3}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(e->Leg2Volume(r, c.b), c.expected) << c.b;
  e->Params()["a2601a2605"] = SpreadParam{"a2601", "a2605", 1, 1};
  EXPECT_EQ(e->Leg2Volume(r, 3), 3) << "the contract pair comes first";
  // The result of 3 also shows that the contract pair is still the one used: falling back to the
  // commodity pair's 2:3 would give 4.
  e->Params()["a2601a2605"].Ratio1 = 0;
  EXPECT_EQ(e->Leg2Volume(r, 3), 3) << "a zero ratio divides nothing";
  // A zero Ratio2 counts as 1, so the volume is 3 * 1 / 2 = 1.5, rounded to 2.
  e->Params()["a2601a2605"] = SpreadParam{"a2601", "a2605", 2, 0};
  EXPECT_EQ(e->Leg2Volume(r, 3), 2) << "a zero ratio leaves no leg unhedged";
}

TEST_F(AutoSpreadTest, SequentialOrderCyclesThroughTheTimedCancellation) {
  auto e = Engine();
  e->AddSpread(Spread('1', 10, 5, kSpreadSequential));
  Quote(*e, 8, 10, 0, 9);
  ASSERT_EQ(host_.trades.size(), 1u) << "leg 1 alone";
  TOrderRec& leg1 = LegOrder("L1", host_.trades[0], "2");
  e->OrderChanged(leg1);
  const std::string id = "00000001.1a2b";
  EXPECT_EQ(e->Find(id)->Status, "251");
  leg1.OrderStatus = "10";
  leg1.CVol = 2;
  // The newly filled volume of this push sets the size of leg 2. With no ratio stored for the
  // pair, 2 filled lots send 2 lots.
  leg1.NewFillVol = 2;
  e->OrderChanged(leg1);
  ASSERT_EQ(host_.trades.size(), 2u) << "leg 2 for the fill";
  EXPECT_EQ(host_.trades[1].number.at(37), 2);
  EXPECT_EQ(host_.trades[1].text.at(18), "a2605");
  EXPECT_EQ(e->Find(id)->Status, "254");

  // One tick is enough here to ask for the cancellation of the 3 lots of leg 1 that are still
  // open.
  e->OnTick();
  ASSERT_EQ(host_.cancels, std::vector<std::string>{"L1"});
  leg1.OrderStatus = "255";
  // The same record is reused for the next push, so the 2 lots already hedged must be cleared or
  // they would be presented as a new fill.
  leg1.NewFillVol = 0;
  e->OrderChanged(leg1);
  const SpreadRec* r = e->Find(id);
  // After the cancellation the spread waits for its trigger again. Sent falls from 5 back to the 2
  // lots that were filled, which frees the other 3.
  EXPECT_EQ(r->Status, "248");
  EXPECT_EQ(r->Filled, 2);
  EXPECT_EQ(r->Sent, 2);
  EXPECT_EQ(r->Vol2, 2);

  // The same quote triggers again for what is left: 5 wanted less 2 sent gives 3 lots of leg 1,
  // although the ask offers 9.
  Quote(*e, 8, 10, 0, 9);
  ASSERT_EQ(host_.trades.size(), 3u);
  EXPECT_EQ(host_.trades[2].text.at(18), "a2601");
  EXPECT_EQ(host_.trades[2].number.at(37), 3);
}

TEST_F(AutoSpreadTest, CancelSetsTheStatusByFillAndCancelsBothLegs) {
  struct {
    int filled;
    const char* status;
  } cases[] = {{0, "5"}, {1, "255"}};
  for (const auto& c : cases) {
    // A fresh host and folder for each case let the serial start at 1 again, so the fixed id below
    // holds, and leave the list of cancels empty.
    FakeAutoHost host;
    host.AddContract("a2601", 1);
    host.AddContract("a2605", 1);
    plat::testing::TempDir dir;
    TAutoSpread e(host, dir / "Spread.dat", dir / "SpreadParam.dat", dir / "Config.ini");
    e.AddSpread(Spread('1', 10, 5, kSpreadLocal));
    host.Quote("a2601", 3000, 3001);
    host.Quote("a2605", 2990, 2992);
    RecCmbQuote& cmb = host.Cmb("a2601", "a2605", 8, 10, 0, 5);
    e.QuoteChanged(&cmb, host.SingleQuote("a2601"), host.SingleQuote("a2605"));
    ASSERT_EQ(host.trades.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      TOrderRec& o = host.Order("L" + std::to_string(i), host.trades[i].text.at(18), '1', 1, 5, "2");
      SetClientTag(o, host.trades[i].text.at(46));
    }
    // An order on the same contract without a client tag. It must be missing from the cancels,
    // which proves that orders are matched by tag and not by contract.
    host.Order("other", "a2601", '1', 1, 5, "2");
    TOrderRec& first = *host.FindOrder("L0");
    first.NewFillVol = c.filled;
    first.OrderStatus = c.filled ? "10" : "2";
    e.OrderChanged(first);
    e.CancelSpread("00000001.1a2b");
    EXPECT_EQ(e.Find("00000001.1a2b")->Status, c.status);
    EXPECT_EQ(e.Find("00000001.1a2b")->EndTime, "09:30:15");
    EXPECT_EQ(host.cancels, (std::vector<std::string>{"L0", "L1"}));
  }
}

TEST_F(AutoSpreadTest, LinkDownMarksTheOrderFailedAndSendsNothing) {
  host_.linkId = -1;
  // The derived quote exists before the spread is added, so AddSpread tries to trigger at once and
  // no Quote call is needed. The ask equals the price, which leaves the link as the reason for the
  // failure.
  host_.Cmb("a2601", "a2605", 8, 10, 5, 5);
  auto e = Engine();
  e->AddSpread(Spread('1', 10, 5, kSpreadLocal));
  EXPECT_TRUE(host_.trades.empty());
  EXPECT_EQ(e->All().at(0)->Status, "14");
}

TEST_F(AutoSpreadTest, DayFileLoadsOnTheSameDayAndEmptiesOnANewOne) {
  {
    auto e = Engine();
    e->AddSpread(Spread('3', 12, 4, kSpreadLocal));
  }
  {
    auto e = Engine();
    ASSERT_EQ(e->All().size(), 1u);
    const SpreadRec* r = e->Find("00000001.1a2b");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Price, 12);
    e->AddSpread(Spread('3', 12, 4, kSpreadLocal));
    EXPECT_NE(e->Find("00000002.1a2b"), nullptr) << "the serial goes on from the file";
  }
  host_.tradingDate = "2026-12-21";
  auto e = Engine();
  EXPECT_TRUE(e->All().empty());
  // The fallback of 1 makes a missing file fail the check: the file must exist and be empty.
  EXPECT_EQ(plat::FileSizeOf(dir_ / "Spread.dat").value_or(1), 0u);
}

TEST_F(AutoSpreadTest, RecordLayoutAndTextWidthsHold) {
  SpreadRec r = Spread('1', 10.5, 7, kSpreadSequential);
  r.Status = "254";
  r.Filled = 3;
  r.Sent = 5;
  r.Vol2 = 4;
  r.Tags[0] = 'x';
  r.Tags[59] = 'y';
  // Text fields are a length byte followed by the characters, and numbers have their low byte
  // first. Tags is the exception: 60 raw bytes from 188 to 247 without a length, hence the marks
  // at both ends.
  const std::string bytes = EncodeSpreadRec(r);
  ASSERT_EQ(bytes.size(), kSpreadRecSize);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes.substr(1, 4), "8001");
  // The literal is split because a hex escape takes in every hex digit that follows, and the a of
  // the code is one.
  EXPECT_EQ(bytes.substr(30, 6), std::string("\x05" "a2601", 6));
  EXPECT_EQ(bytes[66], '1');
  EXPECT_EQ(bytes.substr(88, 4), std::string("\x03" "254", 4));
  EXPECT_EQ(bytes[100], 7);
  // 251 does not fit a signed char, so the byte is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned char>(bytes[108]), 251);
  EXPECT_EQ(bytes[172], 3);
  EXPECT_EQ(bytes[180], 5);
  EXPECT_EQ(bytes[188], 'x');
  EXPECT_EQ(bytes[247], 'y');
  const SpreadRec back = DecodeSpreadRec(bytes);
  EXPECT_EQ(back.Price, 10.5);
  EXPECT_EQ(back.Date, "2026-12-18");
  EXPECT_EQ(back.Sent, 5);
  std::string wide = bytes;
  // Decoding must limit the length to the field's 10 characters instead of reading on into its
  // neighbours.
  wide[88] = static_cast<char>(200);   // a length byte beyond the field
  EXPECT_EQ(DecodeSpreadRec(wide).Status.size(), 10u);

  const std::string p = EncodeSpreadParam(SpreadParam{"a2601", "a2605", 2, 3});
  ASSERT_EQ(p.size(), kSpreadParamSize);
  EXPECT_EQ(p[24], 2);
  EXPECT_EQ(p[28], 3);
  EXPECT_EQ(DecodeSpreadParam(p).Code2, "a2605");
}

TEST_F(AutoSpreadTest, AdaptiveCloseSplitsTodayAndEarlierVolumes) {
  host_.adaptive = true;
  // Of the 10 lots to close, 4 may be closed as today's. They become a spread of their own with
  // offset 2, and the other 6 keep offset 3.
  host_.closableToday = 4;
  host_.exchanges["a2601"] = '3';
  auto e = Engine();
  PackagePtr held = AllocatePackageHeld();
  TISO8583Package& pkg = *held;
  host_.SetTradeHeader(pkg, 0x2004);
  pkg.PutStr(8, "8001");
  pkg.PutStr(18, "a2601");
  pkg.PutStr(20, "a2605");
  pkg.PutChar(27, '1');
  pkg.PutChar(28, '3');
  pkg.PutChar(29, '1');
  pkg.PutField(30, 10.0);
  pkg.PutInt(37, 10);
  // 251 is the stored value of kSpreadSequential, so both parts must come out as sequential
  // orders.
  pkg.PutInt(24, 251);
  e->AddFromPackage(pkg);
  auto all = e->All();
  ASSERT_EQ(all.size(), 2u);
  std::map<char, int> byOffset;
  // Keyed by offset, so the check does not depend on the order of the two parts. The size check
  // above rules out a repeated offset hiding an entry.
  for (const SpreadRec* r : all) byOffset[r->Offset] = r->Vol;
  EXPECT_EQ(byOffset, (std::map<char, int>{{'2', 4}, {'3', 6}}));
  EXPECT_EQ(all[0]->Kind, kSpreadSequential);
}

TEST_F(AutoSpreadTest, SetupWindowChecksCodesAndSavesEvenAnEmptyRatioList) {
  host_.commodities = {"a"};
  auto e = Engine();
  e->Params()["a2601a2605"] = SpreadParam{"a2601", "a2605", 2, 3};
  e->SaveSettings();
  corvord::testing::MsgBoxAnswers answers;
  TfrmAutoSpreadSet form(*e, host_);
  ASSERT_EQ(form.dxTreeList->RowCount(), 1);

  // The bare commodity a is a valid code here, so the refusal can concern only the second one.
  form.edCode1->setText("a");
  form.edCode2->setText("zz9");
  EXPECT_FALSE(form.btnAddClick());
  ASSERT_EQ(answers.count(), 1u);
  EXPECT_NE(answers.last().text.find("商品2不存在"), std::string::npos);

  form.edCode1->setText("a2601");
  form.edCode2->setText("a2605");
  EXPECT_TRUE(form.btnAddClick());
  ASSERT_EQ(form.dxTreeList->RowCount(), 1) << "an existing pair keeps one row";
  EXPECT_EQ(form.dxTreeList->Cell(0, 1), "1");

  form.dxTreeList->SelectRow(0);
  form.btnDelClick();
  form.btnEnterClick();
  EXPECT_TRUE(e->Params().empty());
  EXPECT_EQ(plat::FileSizeOf(dir_ / "SpreadParam.dat").value_or(1), 0u) << "the deletion is saved";
}

// The ratio file holds each code in 10 characters: a longer code is refused by name rather than
// saved cut short as another pair; a code of exactly 10 is saved whole.
TEST_F(AutoSpreadTest, SetupWindowRefusesCodesLongerThanTheRatioFileHolds) {
  const std::string fits = "ab12345678";
  const std::string tooLong = "ab123456789";
  // Both codes are registered as contracts, so the length is the one thing left to refuse.
  host_.AddContract(fits, 1);
  host_.AddContract(tooLong, 1);
  const std::string file = dir_ / "SpreadParam.dat";
  struct Case { std::string code1, code2; } cases[] = {{tooLong, "a2605"}, {"a2601", tooLong}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code1 + "/" + c.code2);
    auto e = Engine();
    // The second case loads what the first one saved, so the list is reset to one known pair
    // before the file is captured for comparison.
    e->Params().clear();
    e->Params()["a2601a2605"] = SpreadParam{"a2601", "a2605", 2, 3};
    e->SaveSettings();
    const std::string before = plat::ReadFileBytes(file).value_or("");
    corvord::testing::MsgBoxAnswers answers;
    TfrmAutoSpreadSet form(*e, host_);
    // A changed setting beside the bad pair shows that the refusal comes before anything is
    // stored: the engine must still hold 2 afterwards.
    form.sedOutDot1->setValue(7);
    form.edCode1->setText(QString::fromStdString(c.code1));
    form.edCode2->setText(QString::fromStdString(c.code2));
    // Adding to the list succeeds, since the length is checked when the window is confirmed.
    ASSERT_TRUE(form.btnAddClick()) << "a registered contract";
    form.btnEnter->click();
    ASSERT_EQ(answers.count(), 1u);
    EXPECT_NE(answers.last().text.find(tooLong), std::string::npos) << answers.last().text;
    EXPECT_NE(form.result(), QDialog::Accepted) << "the window stays open";
    EXPECT_EQ(plat::ReadFileBytes(file).value_or(""), before);
    EXPECT_EQ(e->Params().size(), 1u);
    EXPECT_EQ(e->Settings().OutDot1, 2) << "nothing is stored";
  }

  auto e = Engine();
  corvord::testing::MsgBoxAnswers answers;
  TfrmAutoSpreadSet form(*e, host_);
  form.edCode1->setText(QString::fromStdString(fits));
  form.edCode2->setText("a2605");
  ASSERT_TRUE(form.btnAddClick());
  form.btnEnter->click();
  EXPECT_EQ(answers.count(), 0u);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  e.reset();
  int r1 = 0, r2 = 0;
  // A newly built engine has to read the pair from the file, so the answer cannot come from the
  // list in memory.
  EXPECT_TRUE(Engine()->GetSpreadParam(fits, "a2605", r1, r2)) << "saved whole and found again";
}

}  // namespace
}  // namespace corvord
