// The copy-data order interface on its own: the record both ways, the fields of an order
// request, and the one-at-a-time handling with its polled waits.
#include <gtest/gtest.h>

#include "onlinetrade/main/copy_data_orders.h"

namespace deltrex {
namespace {

std::string Block(std::string text, std::int32_t requestNo = 7) {
  CopyDataRecord r;
  r.RequestNo = requestNo;
  r.Text = std::move(text);
  return r.Encode();
}

TEST(CopyDataRecordTest, FieldsLittleEndianAndTextCutBeforeItsNul) {
  CopyDataRecord r;
  r.Date = 20261218;
  r.Time = 93015;
  r.RequestNo = -2;
  r.Status = 102;
  r.RowCount = 3;
  r.Text = "abc";
  std::string b = r.Encode();
  ASSERT_EQ(b.size(), kCopyDataRecordSize);
  // RequestNo sits at byte 8, Status at 12 and the text at 20, after five four-byte numbers. -2 is
  // FE FF FF FF with the low byte first, and 102 is 0x66. The explicit length 4 keeps the NUL
  // bytes in the expected strings.
  EXPECT_EQ(b.substr(8, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(b.substr(12, 4), std::string("\x66\0\0\0", 4));
  EXPECT_EQ(b.substr(20, 4), std::string("abc\0", 4));
  std::optional<CopyDataRecord> back = CopyDataRecord::Decode(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Date, 20261218);
  EXPECT_EQ(back->Time, 93015);
  EXPECT_EQ(back->RequestNo, -2);
  EXPECT_EQ(back->RowCount, 3);
  EXPECT_EQ(back->Text, "abc");

  r.Text = std::string(kCopyDataTextSize + 10, 'x');
  b = r.Encode();
  // An overlong text loses its end so that the block's last byte stays NUL, one character less
  // than the text area holds.
  EXPECT_EQ(CopyDataRecord::Decode(b)->Text.size(), kCopyDataTextSize - 1);
  EXPECT_EQ(b.back(), '\0');
  // A text without any NUL ends with the block.
  std::string full(kCopyDataRecordSize, 'y');
  EXPECT_EQ(CopyDataRecord::Decode(full)->Text.size(), kCopyDataTextSize);
  // A block has to be exactly one record long; a byte less or more is refused.
  for (std::size_t n : {std::size_t{0}, std::size_t{20}, kCopyDataRecordSize - 1, kCopyDataRecordSize + 1})
    EXPECT_FALSE(CopyDataRecord::Decode(std::string(n, '\0'))) << n;
}

TEST(CopyDataRecordTest, OrderFieldsAreTrimmedAndMissingOnesEmpty) {
  // Counting from 0, field 3 is open or close, 4 the side, 5 the price, 6 the amount, 7 the hedge
  // flag, 8 the password and 9 the submit flag. Fields 1 and 2 are not checked here.
  CopyDataOrderFields f = ParseOrderRequest(" cu2701 |x|y| 2 |1| 3000 | 5 |2| 123456 | 1 ");
  EXPECT_EQ(f.Code, "cu2701");
  EXPECT_EQ(f.OpenCloseCode(), '2');
  EXPECT_TRUE(f.Buy());
  EXPECT_EQ(f.Price, "3000");
  EXPECT_EQ(f.Amount, "5");
  EXPECT_TRUE(f.Hedged());
  EXPECT_EQ(f.Password, "123456");
  EXPECT_TRUE(f.SubmitAsked());
  CopyDataOrderFields empty = ParseOrderRequest("cu2701");
  EXPECT_FALSE(empty.Buy());
  EXPECT_EQ(empty.OpenCloseCode(), 0);
  EXPECT_FALSE(empty.Hedged());
  EXPECT_FALSE(empty.SubmitAsked());
  // The whole field has to be "1"; "11" does not ask for a submit.
  EXPECT_FALSE(ParseOrderRequest("a|||||||||11").SubmitAsked());
  EXPECT_EQ(HandleLine(12, 34), "12|34");
  EXPECT_EQ(ReplyRowCount("a|\r\nb|\r\nc|\r\n"), 3);
  // A text without a line end still counts as one row.
  EXPECT_EQ(ReplyRowCount("12|34"), 1);
}

// Stands in for the main window: it logs the calls in steps, keeps the decoded replies, and runs
// on a clock the test moves.
struct FakeHost : CopyDataOrdersHost {
  void FillOrderTicket(const CopyDataOrderFields& f) override { steps.push_back("fill " + f.Code); }
  void FinishOrderTicket(const CopyDataOrderFields& f) override { steps.push_back("finish " + f.Code); }
  bool TradePasswordMatches(std::string_view p) override { return p == "123456"; }
  bool ExternalOrdersAllowed() override { return allowed; }
  bool ConfirmExternalOrder() override {
    steps.push_back("ask");
    return confirm;
  }
  void SubmitOrderTicket() override { steps.push_back("submit"); }
  void QueryHoldings() override {
    steps.push_back("query");
    // The old reply is dropped, so a new holdings request cannot be answered with the previous
    // one's text.
    reply.reset();
  }
  std::optional<std::string> HoldingsReply() override { return reply; }
  std::string TicketHandleLine() override { return "11|22"; }
  bool SendReply(int kind, const std::string& record, plat::DWORD pid) override {
    replies.push_back({kind, *CopyDataRecord::Decode(record)});
    EXPECT_EQ(pid, 4242u);
    // A false return means the receiving window was not found, which leads to ReplyWindowMissing
    // and the "nil" step.
    return window;
  }
  void ReplyWindowMissing() override { steps.push_back("nil"); }
  std::int32_t Today() override { return 20261218; }
  std::int32_t TimeNow() override { return 101500; }
  std::uint32_t TickCount() override { return now; }

  bool allowed = true, confirm = false, window = true;
  std::optional<std::string> reply;
  // The start lies 256 before the wrap, so a wait of 999 crosses zero. Elapsed time therefore has
  // to be an unsigned difference; comparing against a stored end time would fail.
  std::uint32_t now = 0xFFFFFF00u;   // the count wraps during the waits
  std::vector<std::string> steps;
  std::vector<std::pair<int, CopyDataRecord>> replies;
};

class CopyDataOrdersTest : public ::testing::Test {
 protected:
  bool Send(int kind, std::string text, std::int32_t no = 7) { return orders.Receive(kind, Block(std::move(text), no), 4242); }
  // Waits end only inside Poll, so time is moved first and then polled once.
  void After(std::uint32_t ms) {
    host.now += ms;
    orders.Poll();
  }
  FakeHost host;
  // Declared after host, which it is given at construction.
  CopyDataOrders orders{host};
};

TEST_F(CopyDataOrdersTest, OrderWaitsASecondThenSubmitsByPasswordAndSetting) {
  struct Case {
    const char* request;
    bool allowed, confirm;
    std::vector<std::string> steps;
  } cases[] = {
      {"cu2701|||1|1|3000|2||123456|1", true, false, {"fill cu2701", "finish cu2701", "submit"}},
      {"cu2701|||1|1|3000|2||123456|1", false, true, {"fill cu2701", "finish cu2701", "ask", "submit"}},
      {"cu2701|||1|1|3000|2||123456|1", false, false, {"fill cu2701", "finish cu2701", "ask"}},
      {"cu2701|||1|1|3000|2||654321|1", true, false, {"fill cu2701", "finish cu2701"}},
      {"cu2701|||1|1|3000|2|||1", true, false, {"fill cu2701", "finish cu2701"}},
      {"cu2701|||1|1|3000|2||123456|0", true, false, {"fill cu2701", "finish cu2701"}},
  };
  for (const Case& c : cases) {
    host.steps.clear();
    host.allowed = c.allowed;
    host.confirm = c.confirm;
    ASSERT_TRUE(Send(kCopyDataOrder, c.request));
    // The ticket is filled at once; finishing and submitting wait for the full 1000, so at 999
    // there is still one step.
    EXPECT_EQ(host.steps, std::vector<std::string>{"fill cu2701"});
    After(999);
    EXPECT_EQ(host.steps.size(), 1u);
    After(1);
    // The submit flag and a matching password come first: if either fails, the user is not even
    // asked. The setting then decides between submitting directly and asking for confirmation.
    EXPECT_EQ(host.steps, c.steps) << c.request << c.allowed;
    EXPECT_FALSE(orders.Busy());
  }
  EXPECT_TRUE(host.replies.empty());
}

TEST_F(CopyDataOrdersTest, OnlyKnownKindsOfOneRecordAreTaken) {
  EXPECT_FALSE(orders.Receive(kCopyDataHandles, Block("x").substr(1), 4242));
  EXPECT_FALSE(orders.Receive(kCopyDataHandles, Block("x") + "z", 4242));
  EXPECT_FALSE(orders.Receive(103, Block("x"), 4242));
  EXPECT_TRUE(host.replies.empty());
  EXPECT_TRUE(host.steps.empty());
}

TEST_F(CopyDataOrdersTest, HandlesAnswerAtOnceWithTheRequestNumber) {
  ASSERT_TRUE(Send(kCopyDataHandles, "anything", 31));
  ASSERT_EQ(host.replies.size(), 1u);
  // r refers into host.replies and is not used after the second Send, which may append there and
  // move the entries.
  const auto& [kind, r] = host.replies[0];
  EXPECT_EQ(kind, 110);
  EXPECT_EQ(r.Status, 110);
  EXPECT_EQ(r.RequestNo, 31);
  EXPECT_EQ(r.RowCount, 1);
  EXPECT_EQ(r.Text, "11|22");
  EXPECT_EQ(r.Date, 20261218);
  EXPECT_EQ(r.Time, 101500);
  host.window = false;
  ASSERT_TRUE(Send(kCopyDataHandles, ""));
  EXPECT_EQ(host.steps.back(), "nil");
}

TEST_F(CopyDataOrdersTest, HoldingsReplyWhenTheAnswerCompletesItElseNothingAfterTwoSeconds) {
  ASSERT_TRUE(Send(kCopyDataHoldings, ""));
  After(1999);
  EXPECT_TRUE(orders.Busy());
  After(1);
  // At 2000 the wait is given up without a reply, and the next request can start.
  EXPECT_FALSE(orders.Busy());
  EXPECT_TRUE(host.replies.empty());

  ASSERT_TRUE(Send(kCopyDataHoldings, "", 9));
  After(300);
  host.reply = "a|1|\r\nb|2|\r\nc|3|\r\n";
  // The reply is picked up by the next poll, well before the two seconds are over.
  After(100);
  ASSERT_EQ(host.replies.size(), 1u);
  EXPECT_EQ(host.replies[0].second.RowCount, 3);
  EXPECT_EQ(host.replies[0].second.RequestNo, 9);
  EXPECT_EQ(host.replies[0].second.Status, 102);
}

TEST_F(CopyDataOrdersTest, RequestsBeyondTheWaitingLimitAreDropped) {
  ASSERT_TRUE(Send(kCopyDataHoldings, "", 1));   // runs, waiting for its answer
  // The running holdings request does not count towards the limit, so the full number can still
  // queue behind it.
  for (std::size_t i = 0; i < kMaxWaitingCopyDataRequests; ++i) ASSERT_TRUE(Send(kCopyDataHandles, "", 2));
  EXPECT_FALSE(Send(kCopyDataHandles, "", 3));
  EXPECT_EQ(orders.Queued(), kMaxWaitingCopyDataRequests);
  host.reply = "a|\r\n";
  After(100);
  // One poll finishes the holdings and then works through the whole queue, since handle requests
  // need no wait: the limit plus one replies.
  EXPECT_EQ(host.replies.size(), kMaxWaitingCopyDataRequests + 1);
  EXPECT_TRUE(Send(kCopyDataHandles, "", 4));
}

TEST_F(CopyDataOrdersTest, RequestsArrivingTogetherAreAnsweredInTurn) {
  ASSERT_TRUE(Send(kCopyDataHoldings, "", 1));
  ASSERT_TRUE(Send(kCopyDataHandles, "", 2));
  ASSERT_TRUE(Send(kCopyDataOrder, "cu2701|||1|1|3000|2||123456|1", 3));
  EXPECT_EQ(orders.Queued(), 2u);
  EXPECT_TRUE(host.replies.empty());   // the handles wait for the holdings
  host.reply = "a|\r\n";
  After(100);
  ASSERT_EQ(host.replies.size(), 2u);
  EXPECT_EQ(host.replies[0].second.RequestNo, 1);
  EXPECT_EQ(host.replies[0].second.Text, "a|\r\n");
  EXPECT_EQ(host.replies[1].second.RequestNo, 2);
  EXPECT_EQ(host.replies[1].second.Text, "11|22");
  // The same poll goes on to the order and fills its ticket, but the order then starts its own
  // one-second wait, so the submit comes only after the next 1000.
  EXPECT_EQ(host.steps, (std::vector<std::string>{"query", "fill cu2701"}));
  After(1000);
  EXPECT_EQ(host.steps.back(), "submit");
  EXPECT_FALSE(orders.Busy());
}

}  // namespace
}  // namespace deltrex
