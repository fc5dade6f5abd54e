/*
 * Feeds hand-built answer packets to AnswerReception::HandleAnswerData and checks what comes out
 * at the other end. The fixture installs one recording handler for the answer families, so a
 * delivered answer leaves its function number, body and ready flag in a list, while status texts
 * are gathered from the model and boxes, sounds and logs from the fake host. The receive buffer
 * and the current body live in the shared operator object, and many tests check that both are
 * empty afterwards. Bytes left there would be read in front of the next event.
 */
#include "onlinetrade/protocol/answer_reception.h"

#include <gtest/gtest.h>

#include "onlinetrade/protocol/tests/session_fakes.h"

namespace deltrex {
namespace {

using testing::AnswerPacket;

class ReceptionTest : public ::testing::Test {
 protected:
  // The loop starts at 1, so the family with value 0 gets no handler. The handler copies the body
  // because the operator's own copy is cleared once the answer is done.
  ReceptionTest() {
    model.OnStatus = [this](const TRDisplay& d) { statuses.push_back(d); };
    for (int f = 1; f < static_cast<int>(AnswerFamily::Count); ++f)
      reception.SetHandler(static_cast<AnswerFamily>(f), [this](TFunctionNumber fn) {
        handled.push_back({fn, op.AnswerBody, op.ReadyToSend});
      });
  }
  // The state as the handler saw it during the call, not as it stands when the test looks.
  struct Handled {
    int fn;
    std::string body;
    bool ready;
  };
  TROperator op;
  SessionModel model;
  testing::FakeHost host;
  // Built from the three members above, so it must stay declared below them.
  AnswerReception reception{op, model, host};
  std::vector<Handled> handled;
  std::vector<TRDisplay> statuses;
};

TEST_F(ReceptionTest, TwoPacketsInOneEventAndOneSplitOverThree) {
  std::string a = AnswerPacket(5300, "1|a|\r\n"), b = AnswerPacket(5301, "2|b|\r\n", '1');
  reception.HandleAnswerData(a + b, 0);
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0].fn, 5300);
  EXPECT_EQ(handled[0].body, "1|a|\r\n");
  EXPECT_TRUE(handled[0].ready);
  EXPECT_EQ(handled[1].body.substr(0, 6), "2|b|\r\n");   // cipher '1' keeps its blank fill
  EXPECT_TRUE(op.AnswerBody.empty());

  // The cuts fall after byte 40 and byte 85, so the answer arrives in three events. Nothing may be
  // delivered until the last piece is in.
  std::string c = AnswerPacket(5302, "3|c|\r\n");
  reception.HandleAnswerData(c.substr(0, 40), 0);
  reception.HandleAnswerData(c.substr(40, 45), 0);
  EXPECT_EQ(handled.size(), 2u);
  reception.HandleAnswerData(c.substr(85), 0);
  ASSERT_EQ(handled.size(), 3u);
  EXPECT_EQ(handled[2].body, "3|c|\r\n");
  EXPECT_TRUE(op.ReceiveBuffer.empty());
}

TEST_F(ReceptionTest, HeaderBoundaries) {
  std::string empty = AnswerPacket(5300, "");
  // With 79 bytes the packet is still incomplete and waits. The rest completes it, and an answer
  // with an empty body is still delivered.
  reception.HandleAnswerData(empty.substr(0, 79), 0);
  EXPECT_TRUE(handled.empty());
  reception.HandleAnswerData(empty.substr(79), 0);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].body, "");
  // An event with an error code or no bytes changes nothing.
  reception.HandleAnswerData("junk", 10054);
  reception.HandleAnswerData("", 0);
  EXPECT_TRUE(op.ReceiveBuffer.empty());
}

TEST_F(ReceptionTest, BytesBeforeAPacketStartAreSkippedAndLogged) {
  std::string a = AnswerPacket(5300, "x|\r\n"), b = AnswerPacket(5303, "y|\r\n");
  reception.HandleAnswerData("garbage" + a + "zz" + b, 0);
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[1].fn, 5303);
  // 7 bytes of "garbage" and 2 of "zz" make 9. Each run of stray bytes gives one log line, not one
  // line per byte.
  EXPECT_EQ(reception.BytesSkipped(), 9);
  EXPECT_EQ(host.logs.size(), 2u);
}

TEST_F(ReceptionTest, IllegalAndNegativeLengthsEmptyTheBuffer) {
  // Both texts are five characters wide like the field they replace, so the rest of the packet
  // keeps its place. One is a negative number, the other is no number.
  for (std::string length : {"  -8 ", "  1x2"}) {
    std::string p = AnswerPacket(5300, "12345678");
    p.replace(26, 5, length);
    op.AnswerBody = "left over";
    // A sound packet follows the bad one. Without a usable length its start cannot be worked out,
    // so it is dropped with the rest of the buffer.
    reception.HandleAnswerData(p + AnswerPacket(5300, ""), 0);
    EXPECT_TRUE(op.ReceiveBuffer.empty()) << length;
    EXPECT_TRUE(op.AnswerBody.empty());
  }
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"数据长度值非法！", "数据长度值非法！"}));
  EXPECT_TRUE(handled.empty());
}

TEST_F(ReceptionTest, UnknownCipherSkipsThePacketOnly) {
  // Starts as false to show that a skipped packet does not release sending.
  op.ReadyToSend = false;
  reception.HandleAnswerData(AnswerPacket(5300, "plain", '7'), 0);
  EXPECT_EQ(host.boxes, std::vector<std::string>{"不支持该种加密方式"});
  EXPECT_TRUE(handled.empty());
  EXPECT_FALSE(op.ReadyToSend);
  // The length of the skipped packet was still good, so the reception stays in step and the next
  // answer is delivered.
  reception.HandleAnswerData(AnswerPacket(5300, "ok|\r\n"), 0);
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(ReceptionTest, FailuresAreReportedByFunction) {
  // The first packet announces that more follow, so the handler waits. The second ends the answer
  // with an error, and the handler then runs once with an empty body.
  reception.HandleAnswerData(AnswerPacket(5302, "", '2', '1', '0', '0'), 0);
  reception.HandleAnswerData(AnswerPacket(5302, "", '2', ' ', '0', '1', "无记录"), 0);
  EXPECT_EQ(model.statusHint.Text, "查成交失败：无记录");
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  EXPECT_EQ(host.sounds, std::vector<int>{6});
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].body, "");

  // The failed login check is shown in black and adds no sound, unlike the failed query above. The
  // handler runs for this failure too.
  reception.HandleAnswerData(AnswerPacket(5100, "", '2', ' ', '0', '1', "密码错误"), 0);
  EXPECT_EQ(model.statusHint.Text, "『客户校验』失败：密码错误");
  EXPECT_EQ(model.statusHint.Color, TextColor::Black);
  EXPECT_EQ(host.sounds.size(), 1u);
  EXPECT_EQ(handled.back().fn, 5100);

  reception.HandleAnswerData(AnswerPacket(5300, "a|\r\n"), 0);
  EXPECT_EQ(model.statusHint.Text, "『查资金』返回成功！");
}

TEST_F(ReceptionTest, ACompressedThreePacketAnswerIsInflatedOnce) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += std::to_string(i) + "|cu2701|买入|\r\n";
  std::string z = sim::deltrex::ZlibCompress(body);
  // Cipher '1' pads a packet's last block: its part is a whole number of blocks, as the back end cuts.
  std::size_t t = z.size() / 3 / 8 * 8;
  // The part size is rounded down to a multiple of 8: 1000 compressed bytes would give 1000 / 3 =
  // 333, then 328, 328 and 344. Each packet uses another cipher, and just the last one carries the
  // compression mark, so inflating has to wait for the joined body.
  std::string stream = AnswerPacket(5301, z.substr(0, t), '2', '1') + AnswerPacket(5301, z.substr(t, t), '1', '1') +
                       AnswerPacket(5301, z.substr(2 * t), '0', ' ', '1');
  op.ReadyToSend = false;
  reception.HandleAnswerData(stream, 0);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].body, body);
  int processing = 0;
  for (const TRDisplay& d : statuses) processing += d.Text == "正在处理『查委托』请等待...升级过程中其他页面将暂不可用！";
  // One such status for each of the two packets that have a successor. The last packet reports
  // success instead.
  EXPECT_EQ(processing, 2);
  EXPECT_EQ(statuses.back().Text, "『查委托』返回成功！");
  EXPECT_TRUE(op.ReadyToSend);
}

TEST_F(ReceptionTest, UnknownNumbersOnlyReleaseThePageControl) {
  model.pagesEnabled = false;
  op.ReadyToSend = false;
  reception.HandleAnswerData(AnswerPacket(5454, "x|\r\n"), 0);
  EXPECT_TRUE(model.pagesEnabled);
  EXPECT_TRUE(op.ReadyToSend);
  // The fixture's handlers cover the families from 1 upwards, so an empty list shows that this
  // number reached none of them.
  EXPECT_TRUE(handled.empty());
}

TEST_F(ReceptionTest, AFailingHandlerOrBrokenStreamEmptiesTheBuffers) {
  reception.SetHandler(AnswerFamily::AccountQuery, [](TFunctionNumber) { throw std::runtime_error("坏数据"); });
  // The first handler throws while another packet waits behind it. Nothing of either may stay in
  // the buffers, or the next event would start with old bytes.
  reception.HandleAnswerData(AnswerPacket(5300, "a|\r\n") + AnswerPacket(5301, "b|\r\n"), 0);
  EXPECT_EQ(model.statusHint.Text, "接收数据处理错误：坏数据");
  EXPECT_TRUE(op.ReceiveBuffer.empty());
  EXPECT_TRUE(op.AnswerBody.empty());
  reception.HandleAnswerData(AnswerPacket(5306, "not zlib", '2', ' ', '1'), 0);
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  EXPECT_TRUE(handled.empty());
}

TEST_F(ReceptionTest, ABoxInsideHandlingDoesNotReenterTheReception) {
  std::string later = AnswerPacket(5303, "late|\r\n");
  // While the handler's box is up, the message loop delivers the next data event.
  reception.SetHandler(AnswerFamily::AccountQuery, [&](TFunctionNumber fn) {
    handled.push_back({fn, op.AnswerBody, op.ReadyToSend});
    // Limited to 5300: a box for the late answer would deliver it again, and so on without end.
    if (fn == 5300) host.CenteredMessageBox("余额不足", BoxType::Warning, kButtonsOk);
  });
  host.onBox = [&] { reception.HandleAnswerData(later, 0); };
  reception.HandleAnswerData(AnswerPacket(5300, "first|\r\n"), 0);
  // The nested call brings its bytes in while the first answer is still being handled. Both
  // answers are delivered once, in order, each with its own body.
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0].body, "first|\r\n");
  EXPECT_EQ(handled[1].fn, 5303);
  EXPECT_EQ(handled[1].body, "late|\r\n");
  EXPECT_TRUE(op.ReceiveBuffer.empty());
}

TEST_F(ReceptionTest, DownloadProgressShowsTheSpeedCappedAt200) {
  model.download.startTime = 0.5;
  host.now = 0.5 + 1.0 / 86400;   // one second later
  std::string chunk(4000, 'x');
  reception.HandleAnswerData(AnswerPacket(9003, chunk, '0', '1'), 0);
  EXPECT_EQ(model.download.bytesDone, 4000);
  // 4000 bytes in one second are 4000 / 1024 = 3.906, shown as 3.91. The packet says that more
  // follow, so progress counts before the file is complete.
  EXPECT_EQ(model.download.speedText, "3.91 kb/s");
  // A length field holds five digits: the file comes in packets below 100,000 bytes.
  std::string big(80000, 'y');
  for (int i = 0; i < 4; ++i) reception.HandleAnswerData(AnswerPacket(9003, big, '0', '1'), 0);
  // The clock still stands at one second: 4000 + 4 * 80000 = 324000 bytes would be about 316 kb/s,
  // so the cap applies.
  EXPECT_EQ(model.download.speedText, "200 kb/s");
}

}  // namespace
}  // namespace deltrex
