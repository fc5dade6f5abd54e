/*
 * Plays the server over a loopback socket and checks what the info client does with each answer:
 * which file or stored record changes and which window message announces it. SetUp connects the
 * client and hands it to the context; a test then builds frames from a code and a body, and Answer
 * sends them and pumps until the frame window has logged enough WM_INFO_DATA notices. Where an
 * answer raises no such notice, a code 203 frame follows it as a marker, which works because
 * frames are handled in order. An answer that relies on a request, such as a news text or a
 * ranking, needs that request made first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/info_queue.h"
#include "analysis/core/news_index.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/sort_requests.h"
#include "analysis/core/pane_services.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/testing/lzw_test_encoder.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/files.h"
#include "platform/private_temp.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::PumpUntil;
using testing::FrameBytes;

// Numbers and records go into the frames as raw memory, in the byte order of the machine running
// the test.
std::string U32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// Pads with zeros to the fixed 8 bytes, so "cu0601" gets two; a longer code would be cut.
std::string Code8(const char* code) {
  std::string s(code);
  s.resize(8, '\0');
  return s;
}
// Copies the object's memory, so T must be a plain record without pointers or owned data.
template <typename T>
std::string Raw(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
BarRecord Bar(unsigned day, std::uint32_t close) {
  BarRecord b{};
  b.time = MakePackedTime(2012, 3, day);
  b.close = close;
  return b;
}

class FakePanes : public IPaneServices {
 public:
  // Only pane 9 has a window. A test that wants the pane message must therefore ask with pane id
  // 9.
  plat::HWND FindPaneWindow(std::uint32_t paneId) override { return paneId == 9 ? window : 0; }
  void RepaintSpeedColumn(std::uint32_t paneId) override { repainted.push_back(paneId); }
  // A key may fill all 16 bytes without a terminator, hence the bounded length.
  void ShowNoteAgain(const char key[16]) override { shown.emplace_back(key, strnlen(key, 16)); }
  plat::HWND window = 0;
  std::vector<std::uint32_t> repainted;
  std::vector<std::string> shown;
};

// The client on loopback with a peer that plays the server's part byte by byte.
class InfoAnswersTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    // The queue lives in the context and keeps answered requests, so each test starts and ends
    // with an empty one.
    Context().InfoRequests().Reset();
    testing::GrantAllQuoteRights(Context().Account());
    StartWithMarkets();
    Context().Account().mainFrame = frame.Handle();
    panes.window = pane.Handle();
    Context().PaneServiceSlot() = &panes;
    Context().News().Load();

    std::uint16_t port = 0;
    listener = plat::ListenLocal(24000, 1, &port);
    ASSERT_NE(listener, plat::INVALID_SOCKET);
    auto c = std::make_unique<TNormalClnt>(Context());
    ASSERT_EQ(c->Create(), 1);
    // Success is 0 here, where the plain ESock in the socket tests returns 1.
    ASSERT_EQ(c->Connect("127.0.0.1", port), 0);
    peer = plat::SocketAccept(listener);
    ASSERT_EQ(c->StartAsync(), 1);
    // A borrowed pointer: the context owns the client, and clearing InfoClientSlot destroys it.
    client = c.get();
    Context().InfoClientSlot() = std::move(c);
  }
  void TearDown() override {
    // The client goes first, while the peer, the panes and the main frame it may use are still in
    // place.
    Context().InfoClientSlot() = nullptr;
    plat::SocketClose(peer);
    plat::SocketClose(listener);
    Context().PaneServiceSlot() = nullptr;
    Context().Account().mainFrame = 0;
    Context().News().count = 0;
    Context().News().dirty = false;
    Context().InfoRequests().Reset();
    Context().Account().user = QuoteUserInfo{};
    DataRootFixture::TearDown();
  }
  // Sends the frames and waits until the frame window got n more WM_INFO_DATA notices.
  void Answer(const std::string& bytes, std::size_t notices = 1) {
    const std::size_t before = Infos().size();
    ASSERT_EQ(plat::SocketSend(peer, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_TRUE(PumpUntil([&] { return Infos().size() >= before + notices; })) << "notices: " << Infos().size();
  }
  std::vector<testing::MessageLog::Seen> Infos() const {
    std::vector<testing::MessageLog::Seen> out;
    for (const auto& s : frame.seen) {
      if (s.msg == WM_INFO_DATA) out.push_back(s);
    }
    return out;
  }
  // A missing file gives a text of its own, so it cannot pass for an empty one.
  std::string File(const std::string& path) const { return plat::ReadFileBytes(path).value_or("(missing)"); }

  testing::MessageLog frame;
  testing::MessageLog pane;
  FakePanes panes;
  plat::SOCKET listener = plat::INVALID_SOCKET;
  plat::SOCKET peer = plat::INVALID_SOCKET;
  TNormalClnt* client = nullptr;
};

TEST_F(InfoAnswersTest, BarsMergeIntoTheFile) {
  const std::string path = DataFile("SHFE", "day/cu0601.day");
  WriteRecords(path, std::vector<BarRecord>{Bar(1, 10), Bar(2, 20), Bar(5, 50), Bar(6, 60)});
  // The length 2 is explicit because such prefixes may hold zero bytes. The leading 8 comes back
  // in the low byte of the notice's wParam, and the market and code decide the file and the
  // instrument in lParam.
  const std::string echo = std::string("\x08\x01", 2) + Code8("cu0601") + U32(0);
  // Overlapping: a bar of the same day replaces the held one; a time not after the one before goes.
  Answer(FrameBytes(12, echo + Raw(Bar(2, 21)) + Raw(Bar(3, 30)) + Raw(Bar(3, 31)) + Raw(Bar(6, 61))));
  // Held closes 10, 20, 50, 60 on days 1, 2, 5, 6 meet 21, 30, 31, 61 on days 2, 3, 3, 6. Day 2
  // becomes 21, day 3 is inserted as 30, the second day 3 is dropped and day 6 becomes 61.
  std::vector<std::uint32_t> closes;
  const std::string bytes = File(path);
  for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
    // A bar takes 32 bytes in the file with its close at offset 4.
    std::uint32_t close;
    std::memcpy(&close, bytes.data() + at + 4, 4);
    closes.push_back(close);
  }
  EXPECT_EQ(closes, (std::vector<std::uint32_t>{10, 21, 30, 50, 61}));
  // The low word is 100 percent progress shifted above the leading 8; the high word is the
  // answer's code.
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(100 << 8 | 8, 12));
  EXPECT_EQ(Infos().back().l, static_cast<plat::LPARAM>(STKPTR(1, 0, 0).Packed()));

  // A bar without a year leaves the file as it is.
  BarRecord noYear = Bar(9, 90);
  noYear.time = MakePackedTime(0, 3, 9);
  Answer(FrameBytes(12, echo + Raw(Bar(8, 80)) + Raw(noYear)));
  // The good bar of day 8 is not stored either: one bad bar rejects the whole answer, though its
  // notice still comes.
  EXPECT_EQ(File(path), bytes);

  // Only the newest MaxDataRecords bars are kept.
  Context().Settings().maxDataRecords = 3;
  Answer(FrameBytes(12, echo + Raw(Bar(7, 70))));
  // Five held bars and one new would make six. With the setting at 3 the file ends with four: 30,
  // 50, 61 and 70.
  EXPECT_EQ(File(path).size(), 4u * 32);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(File(path).data() + 4), 30u);
}

TEST_F(InfoAnswersTest, TicksMinutesAndTheLiveQuote) {
  const std::string trd = DataFile("SHFE", "tick/cu0601.trd");
  MinuteRecord m{};
  std::vector<std::string> held;
  for (std::uint32_t i = 1; i <= 3; ++i) {
    m.price = i;
    m.volume = static_cast<float>(i);
    held.push_back(Raw(m));
  }
  plat::MakeDirs(DataFile("SHFE", "tick"));
  // A .trd file is a 16-byte header followed by the minute records.
  ASSERT_TRUE(plat::WriteFileAtomic(trd, std::string(16, 'h') + held[0] + held[1] + held[2]));
  // The first frame brings a new header and rewrites the last held minute.
  MinuteRecord again = m;
  // Copied from the third held minute, so it keeps that volume and differs in price alone.
  again.price = 33;
  MinuteRecord next{};
  next.price = 4;
  next.volume = 4000;
  // With 3 here, the first record of the answer lands on the third minute and the next one follows
  // it, so two of the three held minutes survive.
  const std::string echo = std::string("\x01\x01", 2) + Code8("cu0601") + U32(3);
  Answer(FrameBytes(10, echo + std::string(16, 'H') + Raw(again) + Raw(next)));
  EXPECT_EQ(File(trd), std::string(16, 'H') + held[0] + held[1] + Raw(again) + Raw(next));
  // The last minute of the answer also becomes the live quote.
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, 4u);
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].volume, 4000.0f);
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(100, 10));

  // Ticks in two frames: appended, and the notices carry the progress.
  TickRecord t{};
  t.price = 7;
  t.volume = 5000;
  const std::string tickEcho = std::string("\x00\x01", 2) + Code8("cu0601") + U32(0);
  // The last two arguments are the number of frames and this frame's index. Each frame repeats the
  // echo, which must be stripped before its ticks are appended.
  Answer(FrameBytes(20, tickEcho + Raw(t), 0, 2, 0) + FrameBytes(20, tickEcho + Raw(t) + Raw(t), 0, 2, 1), 2);
  // One tick and then two, at 20 bytes each.
  EXPECT_EQ(File(DataFile("SHFE", "tick/cu0601.tik")).size(), 60u);
  // The first of two frames reports 50; the last notice would say 100.
  EXPECT_EQ(Infos()[Infos().size() - 2].w, plat::MAKEWPARAM(50, 20));
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, 7u);
}

TEST_F(InfoAnswersTest, F10NewsNotesAndMessages) {
  // F10 index: whole records only.
  const std::string idxEcho = std::string("\x01", 1) + Code8("cu0601") + "\x02" + U32(0);
  Answer(FrameBytes(40, idxEcho + std::string(300, 'i')));
  // Of the 300 bytes sent, 256 form whole records; the other 44 are dropped. The 2 after the code
  // becomes part of the file name.
  EXPECT_EQ(File(DataFile("SHFE", "base/cu06012.idx")), std::string(256, 'i'));
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(2, 40));

  // An F10 section at its offset, the gap zero-filled; one far out is not written at all.
  auto sectionEcho = [](std::uint32_t offset) {
    // The number 1 after the code selects the file cu06011.txt. The offset follows 80 bytes that
    // are zero here.
    return std::string("\x01", 1) + Code8("cu0601") + "\x01" + std::string(80, '\0') + U32(offset) + U32(5);
  };
  Answer(FrameBytes(41, sectionEcho(10) + "abcde"));
  EXPECT_EQ(File(DataFile("SHFE", "base/cu06011.txt")), std::string(10, '\0') + "abcde");
  Answer(FrameBytes(41, sectionEcho(0x7FFFFFFF) + "x"));
  // Still 10 + 5 bytes. The far offset also raises a notice, since Answer waits for one.
  EXPECT_EQ(File(DataFile("SHFE", "base/cu06011.txt")).size(), 15u);

  // News list items into the index; a news text whose first frame carries no text.
  std::string item(90, '\0');
  // In the 90-byte item the type is at 1, the id at 2 and the title at 10.
  item[1] = 4;
  std::memcpy(item.data() + 2, U32(1234).data(), 4);
  std::memcpy(item.data() + 10, "Copper up", 9);
  Answer(FrameBytes(15, std::string("\x00\x04", 2) + item));
  NewsEntry e{};
  ASSERT_TRUE(Context().News().Find(4, "Copper up", e));
  EXPECT_EQ(e.id, 1234u);
  // The text answer carries no id, so the client takes 1234 from this pending request, both for
  // the file name and for lParam.
  client->RequestNewsItem(4 << 1, 1234);
  Answer(FrameBytes(15, std::string("\x02\x04", 2), 0, 2, 0) + FrameBytes(15, std::string("\x02\x04", 2) + "text", 0, 2, 1));
  EXPECT_EQ(File(TNewsIndex::TextPath(1234)), "text");
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(2, 15));
  EXPECT_EQ(Infos().back().l, 1234);

  // Notes: the list in the view's layout; a text by its key; a key that is no file name is dropped.
  std::string note(108, '\0');
  note[0] = 0x25;
  note[1] = 1;
  std::memcpy(note.data() + 6, "Title", 5);
  std::memcpy(note.data() + 86, U32(0xFFFFFFFF).data(), 4);
  std::memcpy(note.data() + 90, "key42", 5);
  Answer(FrameBytes(16, std::string("\x00\x02", 2) + note));
  const std::string list = File(DataRoot() + "data/notes/notes2.ls2");
  ASSERT_EQ(list.size(), 108u);
  // The stored entry has the same size in another order: byte 1 moves to 6, the title from 6 to 8,
  // the key from 90 to 88. The number at 86 moves to 104, where 0xFFFFFFFF becomes 0x3FFFFFFF.
  EXPECT_EQ(list[0], 0x25);
  EXPECT_EQ(list[6], 1);
  EXPECT_EQ(list.substr(8, 5), "Title");
  EXPECT_EQ(list.substr(88, 5), "key42");
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(list.data() + 104), 0x3FFFFFFFu);
  // The zeros pad the literal because a key is handled as 16 bytes. As with news, the answer does
  // not name the note, so this request must come first.
  client->RequestNoteText(1, "key42\0\0\0\0\0\0\0\0\0\0", 7);
  // Waits for no WM_INFO_DATA; the sign that the text was stored is the call to ShowNoteAgain.
  Answer(FrameBytes(16, std::string("\x01\x01", 2) + "note body"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !panes.shown.empty(); }));
  EXPECT_EQ(panes.shown[0], "key42");
  EXPECT_EQ(File(DataRoot() + "data/notes/key42"), "note body");
  client->RequestNoteText(1, "../../evil\0\0\0\0\0\0", 7);
  // Joined to data/notes/, this key would name "evil" in the data root, which is the path checked
  // next. The code 203 frame provides the notice to wait for.
  Answer(FrameBytes(16, std::string("\x01\x01", 2) + "x") + FrameBytes(203, U32(0) + "after"));
  EXPECT_FALSE(plat::FileExists(DataRoot() + "evil"));

  // System messages in two frames replace the old file.
  ASSERT_TRUE(plat::WriteFileAtomic(ProgramFile(".\\SYSMSG.TXT"), "old"));
  Answer(FrameBytes(203, U32(0) + "one ", 0, 2, 0) + FrameBytes(203, U32(0) + "two", 0, 2, 1));
  EXPECT_EQ(File(ProgramFile(".\\SYSMSG.TXT")), "one two");
}

TEST_F(InfoAnswersTest, StaticInformationAndExtendedQuotesGoIntoTheStore) {
  // Code 9: records of instruments that exist, taken when new or when the open interest moved.
  auto statics = [](std::uint8_t market, std::uint16_t index, std::uint32_t level, float interest) {
    return std::string(1, static_cast<char>(market)) + std::string(reinterpret_cast<const char*>(&index), 2) + "\x01" +
           U32(level) + U32(2) + U32(3) + U32(4) + U32(5) + F32(interest);
  };
  // Index 50 and market 9 do not exist. Those records are passed over without harming the valid
  // one before them.
  Answer(FrameBytes(9, statics(1, 1, 11, 500) + statics(1, 50, 11, 500) + statics(9, 0, 11, 500)));
  // A reference into the store, so the later checks see updates without looking the record up
  // again.
  const StaticInfo& info = Markets().GetMarket(1)->staticInfo[1];
  EXPECT_EQ(info.loaded, 1);
  EXPECT_EQ(info.side, 1);
  EXPECT_EQ(info.balanceLevel, 11u);
  EXPECT_EQ(info.shortCoverLevel, 5u);
  EXPECT_EQ(info.previousOpenInterest, 500.0f);
  // One notice covers the whole batch, so it names no instrument.
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 9));
  EXPECT_EQ(Infos().back().l, 0);
  Answer(FrameBytes(9, statics(1, 1, 99, 500)));
  EXPECT_EQ(info.balanceLevel, 11u) << "loaded, and the open interest is the same";
  Answer(FrameBytes(9, statics(1, 1, 99, 600)));
  EXPECT_EQ(info.balanceLevel, 99u);

  // Code 102: the whole record; an instrument not in the name table changes nothing.
  ExtQuote ext{};
  ext.bidCount = 2;
  // A value far into the record, so that a copy cut short would fail the comparison of all bytes.
  ext.asks[39].number = 77;
  Answer(FrameBytes(102, std::string("\x01", 1) + Code8("al0601") + Raw(ext)));
  EXPECT_EQ(Raw(Markets().GetMarket(1)->extQuotes[1]), Raw(ext));
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 102));
  EXPECT_EQ(Infos().back().l, static_cast<plat::LPARAM>(STKPTR(1, 0, 1).Packed()));
  const std::size_t before = Infos().size();
  ext.bidCount = 9;
  Answer(FrameBytes(102, std::string("\x01", 1) + Code8("zz0601") + Raw(ext)) + FrameBytes(203, U32(0)));
  // Exactly one more notice, the one for code 203: the unknown code raised none of its own.
  EXPECT_EQ(Infos().size(), before + 1);
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 203));
  EXPECT_EQ(Markets().GetMarket(1)->extQuotes[1].bidCount, 2);
}

TEST_F(InfoAnswersTest, RecentTicksWeightsAndF10TextFiles) {
  // Code 11: the file starts again with the answer; its last tick updates the live quote.
  const std::string nnt = DataFile("SHFE", "tick/cu0601.nnt");
  plat::MakeDirs(DataFile("SHFE", "tick"));
  ASSERT_TRUE(plat::WriteFileAtomic(nnt, "old ticks"));
  TickRecord t{};
  t.price = 1234;
  t.volume = 9000;
  const std::string echo = std::string("\x01", 1) + Code8("cu0601") + U32(3);
  Answer(FrameBytes(11, echo + Raw(t), 0, 2, 0) + FrameBytes(11, echo + Raw(t) + Raw(t), 0, 2, 1), 2);
  // The old text goes with the first frame, and the second frame must append: one tick plus two.
  EXPECT_EQ(File(nnt), Raw(t) + Raw(t) + Raw(t));
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, 1234u);
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].volume, 9000.0f);
  EXPECT_EQ(Infos()[Infos().size() - 2].w, plat::MAKEWPARAM(50, 11));
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(100, 11));
  EXPECT_EQ(Infos().back().l, static_cast<plat::LPARAM>(STKPTR(1, 0, 0).Packed()));

  // Code 18 appends the weights; code 21 writes the F10 text from the file's start.
  const std::string fileEcho = std::string("\x01\0\0\0\0", 5) + Code8("ru0601");
  const std::string wgt = DataFile("SHFE", "weight/ru0601.wgt");
  plat::MakeDirs(DataFile("SHFE", "weight"));
  ASSERT_TRUE(plat::WriteFileAtomic(wgt, "old"));
  Answer(FrameBytes(18, fileEcho + "new", 0, 2, 0) + FrameBytes(18, fileEcho + "er", 0, 2, 1));
  // Unlike code 11, the existing contents stay, and both frames are added behind them.
  EXPECT_EQ(File(wgt), "oldnewer");
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 18));
  EXPECT_EQ(Infos().back().l, static_cast<plat::LPARAM>(STKPTR(1, 0, 2).Packed()));
  Answer(FrameBytes(21, fileEcho + "F10 ", 0, 2, 0) + FrameBytes(21, fileEcho + "text", 0, 2, 1));
  EXPECT_EQ(File(DataFile("SHFE", "base/ru0601.Txt")), "F10 text");
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 21));
  EXPECT_EQ(Infos().back().l, static_cast<plat::LPARAM>(STKPTR(1, 0, 2).Packed()));
}

TEST_F(InfoAnswersTest, ADatedTrendJoinsTheInstrumentsTrendFile) {
  const PackedTime day = MakePackedTime(2012, 3, 2);
  // Adds time bits 10 << 6 | 5 = 645 below the date. The file must group by day, so the block's
  // date is expected without them.
  const std::string echo = std::string("\x01\x01", 2) + Code8("cu0601") + U32(day | (10 << 6) | 5);
  TrendRecord r{};
  r.price = 4321;
  r.volume = 3;
  Answer(FrameBytes(31, echo + Raw(r) + Raw(r)));
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 31));
  // Records per day, then the day's block: its date (time bits cleared) and its records.
  const std::string trend = File(DataFile("SHFE", "trend/cu0601.trn"));
  // Two 4-byte numbers come before the records. The size has only a lower bound, so the block may
  // be longer than the two records sent.
  ASSERT_GE(trend.size(), 8 + 2 * sizeof r);
  EXPECT_EQ(trend.substr(4, 4), U32(day));
  EXPECT_EQ(trend.substr(8, 2 * sizeof r), Raw(r) + Raw(r));
  // The trend belongs in the instrument's common file, not in one named after the day.
  EXPECT_FALSE(plat::FileExists(DataFile("SHFE", "trend/cu0601" + std::to_string(day) + ".trn")));

  // No data (11 bytes or fewer): nothing written, the notice still goes.
  plat::RemoveFile(DataFile("SHFE", "trend/cu0601.trn"));
  const std::size_t before = Infos().size();
  Answer(FrameBytes(31, echo + std::string(11, '\x01')));
  EXPECT_EQ(Infos().size(), before + 1);
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 31));
  EXPECT_FALSE(plat::FileExists(DataFile("SHFE", "trend/cu0601.trn")));
}

TEST_F(InfoAnswersTest, AnInstantMessageReplacesItsFileAndNamesItsNumber) {
  ASSERT_TRUE(plat::WriteFileAtomic(ProgramFile(".\\RTMSG.TXT"), "old message"));
  Answer(FrameBytes(204, U32(42) + "hello ", 0, 2, 0) + FrameBytes(204, U32(42) + "world", 0, 2, 1));
  // The number 42 leads both frames and must be cut from each; it appears only in the notice's
  // lParam.
  EXPECT_EQ(File(ProgramFile(".\\RTMSG.TXT")), "hello world");
  EXPECT_EQ(Infos().back().w, plat::MAKEWPARAM(0, 204));
  EXPECT_EQ(Infos().back().l, 42);
}

TEST_F(InfoAnswersTest, AQueuedPasswordChangeIsAnsweredAndLeavesNoPasswordBehind) {
  QuoteUserInfo& user = Context().Account().user;
  plat::Utf8ToField(user.userName, sizeof user.userName, "demo");
  plat::Utf8ToField(user.password, sizeof user.password, "oldpw12");
  client->QueueChangePassword("newpw99");
  // Reads the client's request at the server's end: a 10-byte header with the code at offset 1,
  // then the name in 16 bytes and the two passwords in 12 each, all padded with zeros.
  const std::string request = testing::ReadExactly(peer, 10 + 40);
  ASSERT_EQ(request.size(), 50u);
  EXPECT_EQ(static_cast<std::uint8_t>(request[1]), 30);
  EXPECT_EQ(request.substr(10, 16), std::string("demo") + std::string(12, '\0'));
  EXPECT_EQ(request.substr(26, 12), std::string("oldpw12") + std::string(5, '\0'));
  EXPECT_EQ(request.substr(38, 12), std::string("newpw99") + std::string(5, '\0'));
  // Once the request is out, neither password may remain in the client object.
  EXPECT_FALSE(testing::BytesHold(*client, "newpw99"));
  EXPECT_FALSE(testing::BytesHold(*client, "oldpw12"));

  const std::string answer = FrameBytes(30, "ok");
  // Sent directly because this answer is announced by WM_SERVER_NOTICE, while Answer waits for
  // WM_INFO_DATA.
  ASSERT_EQ(plat::SocketSend(peer, answer.data(), static_cast<int>(answer.size())), static_cast<int>(answer.size()));
  ASSERT_TRUE(PumpUntil([&] {
    return std::any_of(frame.seen.begin(), frame.seen.end(), [](const auto& s) { return s.msg == WM_SERVER_NOTICE; });
  }));
  // The two trailing spaces belong to the text.
  EXPECT_EQ(client->NoticeText, "用户密码修改成功，下次登录时请使用新密码。  ");
  // The answered request stays for the duplicate checks, without the password.
  const InfoQueueView queue = Context().InfoRequests().Inspect();
  ASSERT_EQ(queue.history, 1);
  EXPECT_EQ(queue.entries[0].Kind, kReqPassword);
  // All 80 bytes are compared, so any part of a password left in the kept entry would be found.
  EXPECT_EQ(std::string(queue.entries[0].Text, sizeof queue.entries[0].Text), std::string(80, '\0'));
}

TEST_F(InfoAnswersTest, RankingsGoToThePaneThatAsked) {
  // Request id 77 returns in the message's lParam, and pane 9 is the one FakePanes gives a window.
  client->RequestSortData(77, 4, nullptr, 0, 9, 0);
  Answer(FrameBytes(101, std::string("\x02", 1) + "rank data") + FrameBytes(203, U32(0)));
  ASSERT_TRUE(PumpUntil([&] { return !pane.seen.empty(); }));
  EXPECT_EQ(pane.seen[0].msg, WM_SORTED_LIST_READY);
  EXPECT_EQ(pane.seen[0].l, 77);
  // The message's wParam is the number that names the file holding the ranking.
  const std::string file = plat::PrivateTempDir() + std::to_string(pane.seen[0].w) + ".tmp";
  EXPECT_EQ(File(file), "rank data");
  // The data must end up under the numbered name alone, with no working file left behind.
  EXPECT_FALSE(plat::FileExists(plat::PrivateTempDir() + "sortdata.tmp"));
  plat::RemoveFile(file);

  // Mode 1: speeds into the live quotes, then the quote list repaints.
  const STKMS listed[] = {{1, 0}, {1, 1}};
  client->RequestSortData(0, 24, listed, 2, 5, 1);
  // A value B that is no number gives no speed.
  const std::string records = std::string("\x01\x00\x00", 3) + F32(110) + F32(100) + std::string("\x01\x01\x00", 3) +
                              F32(5) + F32(0.5f) + std::string("\x01\x02\x00", 3) + F32(5) +
                              F32(std::numeric_limits<float>::quiet_NaN());
  Answer(FrameBytes(101, std::string("\x07", 1) + records) + FrameBytes(203, U32(0)));
  // 110 against 100 is a rise of 10 percent.
  EXPECT_FLOAT_EQ(Markets().GetMarket(1)->quotes[0].speed, 10.0f);
  // 5 against 0.5 would be 900 percent, but so small a B gives 0.
  EXPECT_EQ(Markets().GetMarket(1)->quotes[1].speed, 0.0f);
  // NaN makes every ordered comparison false, so a check that only skips values below a limit
  // would let it through.
  EXPECT_EQ(Markets().GetMarket(1)->quotes[2].speed, 0.0f);
  EXPECT_EQ(panes.repainted, (std::vector<std::uint32_t>{5}));
}

TEST_F(InfoAnswersTest, SortRequestsOfTheListsReachTheConnectedClient) {
  ISortRequests* sorts = NormalSortRequests(Context());
  ASSERT_NE(sorts, nullptr);
  // A block goes by its id alone; the answer comes back with the request id.
  sorts->RequestSortData(31, 4, 77, nullptr, 9, 0);
  Answer(FrameBytes(101, std::string("\x02", 1) + "block") + FrameBytes(203, U32(0)));
  ASSERT_TRUE(PumpUntil([&] { return !pane.seen.empty(); }));
  EXPECT_EQ(pane.seen[0].msg, WM_SORTED_LIST_READY);
  EXPECT_EQ(pane.seen[0].l, 31);
  plat::RemoveFile(plat::PrivateTempDir() + std::to_string(pane.seen[0].w) + ".tmp");

  const STKMS listed[] = {{1, 1}};
  // With a list, the third argument is its length.
  sorts->RequestSortData(0, 21, 1, listed, 5, 1);
  Answer(FrameBytes(101, std::string("\x07", 1) + std::string("\x01\x01\x00", 3) + F32(120) + F32(100)) +
         FrameBytes(203, U32(0)));
  EXPECT_FLOAT_EQ(Markets().GetMarket(1)->quotes[1].speed, 20.0f);
  EXPECT_EQ(panes.repainted, (std::vector<std::uint32_t>{5}));

  // This destroys the client, so the fixture's client pointer must not be used from here on.
  Context().InfoClientSlot() = nullptr;
  EXPECT_EQ(NormalSortRequests(Context()), nullptr);
}

TEST_F(InfoAnswersTest, NoticesAndUnknownCodes) {
  const auto notice = [](std::uint8_t level, const char* text) {
    // The body is two zero bytes, the level, the text in GBK and a terminator. NoticeText is later
    // compared as UTF-8, so the client must convert it.
    return FrameBytes(2, std::string("\0\0", 2) + static_cast<char>(level) + plat::Utf8ToGbk(text) + std::string(1, '\0'));
  };
  // The levels sit on both sides of the limit: 19 is ignored and 20 is shown. The marker frame
  // makes sure both were handled before counting.
  Answer(notice(19, "低级通知") + notice(20, "服务器通知") + FrameBytes(203, U32(0)));
  std::size_t notices = 0;
  for (const auto& s : frame.seen) notices += s.msg == WM_SERVER_NOTICE;
  EXPECT_EQ(notices, 1u);
  EXPECT_EQ(client->NoticeText, "服务器通知");

  const std::string bytes = FrameBytes(77, "?");
  // Sent without Answer, since an unknown code makes the client close the connection and the wait
  // is for that.
  plat::SocketSend(peer, bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(PumpUntil([&] { return !client->IsOpen(); }));
}

}  // namespace
}  // namespace zenterm
