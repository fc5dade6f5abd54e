/*
 * Measures how quickly the configured trade sites answer, then scores them or lets the user pick
 * one. Rows are '|'-separated GBK strings that hold both the test's state and what is displayed:
 * SiteSpeedTest gives each row a probe, socket notices drive connecting, sending and reading, and
 * results go back into the row's fields. The window calls Start and then TimerTick until that
 * reports the end. BestSiteRun instead lets a test run unseen for a few ticks and keeps extracted
 * results, which ChooseBestSite scores.
 */
#include "onlinetrade/main/site_speed.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// A 5999 answer is one short line; anything longer is no answer of ours.
constexpr std::size_t kMaxSpeedAnswer = 64 * 1024;

std::string Gbk(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// COLORREF keeps red in the lowest byte, so Rgb(0, 0, 255) gives 0xFF0000, which is blue.
constexpr plat::COLORREF Rgb(int r, int g, int b) {
  return static_cast<plat::COLORREF>(r | (g << 8) | (b << 16));
}

// Inflates a zlib stream in 4096-byte pieces. The size is tested between pieces, so the output can
// pass the limit by at most one piece before it is refused. Only a stream that reached its own end
// counts.
std::optional<std::string> InflateBounded(std::string_view data) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  std::string out;
  char chunk[4096];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK && out.size() <= kMaxSpeedAnswer) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - zs.avail_out);
    // All input is used and the chunk still had room, so nothing more can come: the stream is cut
    // short, and rc stays Z_OK for the check below to refuse.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || out.size() > kMaxSpeedAnswer) return std::nullopt;
  return out;
}

// The whole field has to be a decimal number. from_chars stops at the first other character, and
// the end check then refuses the field: "12x" gives nullopt, not 12.
std::optional<std::size_t> BodyLengthOf(const TPacketHeader& h) {
  const std::string text = HeaderField(h, hdr::BodyLength, 5);
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

double NumberOf(std::string_view text) { return TextToFloat(text, 0); }

// Keeps four decimals: 0.123456 becomes 0.1235. Scores are compared after this rounding, so nearly
// equal sites can tie.
double Round4(double x) { return std::round(x * 10000.0) / 10000.0; }

}  // namespace

SpeedClock SystemSpeedClock() {
  return SpeedClock{[] { return plat::TickCount(); },
                    [] {
                      const plat::DateTime t = plat::LocalNow();
                      // Seconds since midnight over the 86400 of a day: 06:00:00 gives 21600 /
                      // 86400 = 0.25.
                      return ((t.hour * 60.0 + t.minute) * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
                    }};
}

std::string SpeedRequestBody(double timeOfDay) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", timeOfDay);
  return std::string(buf) + "|";
}

// Makes one row per existing IPn key, in the order of n. The first field counts rows, not keys:
// with only IP1 and IP3 present, the rows are numbered 1 and 2.
StringList ReadSpeedTestRows(const std::string& iniPath) {
  StringList rows;
  const std::vector<std::string> keys = plat::IniKeyNames(iniPath, "Address");
  auto has = [&](const std::string& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return plat::AsciiLower(k) == plat::AsciiLower(key); });
  };
  for (int n = 1; n <= kMaxSites; ++n) {
    const std::string num = std::to_string(n);
    if (!has("IP" + num)) continue;
    const std::string stored = plat::IniGetString(iniPath, "Address", "IP" + num, "");
    // Text that cannot be unscrambled leaves the address empty, but the site keeps its row.
    const std::string ip = UnscrambleStoredText(stored).value_or("");
    const std::string port = std::to_string(plat::IniGetInt(iniPath, "Address", "ServerPort" + num, 0));
    const std::string name = plat::Utf8ToGbk(plat::IniGetString(iniPath, "Address", "Name" + num, ""));
    // Fields follow SpeedRowField. A site starts as unanswered: 99999 in both time fields, and an
    // empty ConnectCount, which ChooseBestSite does not accept as eligible.
    rows.push_back(std::to_string(rows.size() + 1) + "|" + name + "|" + Gbk("断开") + "|>99999(ms)|0|" + ip + "|" +
                   port + "|99999||");
  }
  return rows;
}

std::string SpeedRowStatus(std::string_view row) { return plat::GbkToUtf8(GetField(row, srStatus)); }

// --- one connection per row ---

struct SiteSpeedTest::Probe {
  plat::SOCKET socket = plat::INVALID_SOCKET;
  std::string buffer;        // this connection's bytes only
  std::uint32_t sentAt = 0;  // monotonic milliseconds
};

// Only a reference to the cipher settings is kept, so they must outlive the test.
SiteSpeedTest::SiteSpeedTest(StringList rows, SpeedClock clock, const PacketCipherSettings& cipher)
    : rows_(std::move(rows)), clock_(std::move(clock)), cipher_(cipher) {}

SiteSpeedTest::~SiteSpeedTest() { Close(); }

void SiteSpeedTest::Changed() {
  if (OnChanged) OnChanged();
}

// The value must already be GBK, like the rest of the row. Listeners are not told here; callers
// set their fields first and then call Changed.
void SiteSpeedTest::SetRow(int row, int field, std::string_view value) {
  SetFieldInPlace(rows_[static_cast<std::size_t>(row)], value, field);
}

bool SiteSpeedTest::Start() {
  if (rows_.empty()) {
    CenteredMessageBox(owner, "没有设置服务器！", BoxType::Information, kButtonsOk);
    return false;
  }
  if (Running()) return true;
  Close();
  probes_.clear();
  // All rows get a probe and the connecting status before the first connection is tried. Failed
  // and Connected can run inside the second loop and index probes_ by row, and Running has to stay
  // true while later rows still wait.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    probes_.push_back(std::make_unique<Probe>());
    SetRow(static_cast<int>(i), srStatus, Gbk("正在连接..."));
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int row = static_cast<int>(i);
    const std::string ip = GetField(rows_[i], srIp);
    const int port = static_cast<int>(NumberOf(GetField(rows_[i], srPort)));
    std::optional<std::uint32_t> address = plat::ParseDottedAddress(ip);
    if (!address) address = plat::ResolveHost(ip);
    Probe& p = *probes_[i];
    // Without an address, or with a port outside 1 to 65535, no socket is opened and the check
    // below fails the row. A missing ServerPort key reads as 0 and ends up here.
    if (address && port > 0 && port <= 65535) p.socket = plat::SocketOpen(plat::SocketKind::Stream);
    if (p.socket == plat::INVALID_SOCKET) {
      Failed(row);
      continue;
    }
    // Registered before the connect begins, so the result finds its handler. It captures the row
    // number and not the probe, because Start rebuilds probes_; Notice looks the probe up again.
    plat::SocketNotify(p.socket, plat::FD_CONNECT | plat::FD_READ | plat::FD_CLOSE,
                       [this, row](plat::SOCKET, std::uint16_t event, std::uint16_t error) { Notice(row, event, error); });
    int rc = plat::SocketBeginConnect(p.socket, *address, static_cast<std::uint16_t>(port));
    // Zero means connected at once. WSAEWOULDBLOCK means the attempt is under way and FD_CONNECT
    // will report how it ended; other errors are final.
    if (rc == 0) {
      Connected(row);
    } else if (plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) {
      Failed(row);
    }
  }
  // Arms TimerTick, which returns false without this flag.
  timerOn_ = true;
  Changed();
  return true;
}

// The status text itself is the state, so this literal must match the one Start writes. A row that
// has connected but is still waiting for its answer no longer counts.
bool SiteSpeedTest::Running() const {
  const std::string connecting = Gbk("正在连接...");
  return std::any_of(rows_.begin(), rows_.end(), [&](const std::string& r) { return GetField(r, srStatus) == connecting; });
}

// Events for a row without a probe or with a closed socket are dropped, so a late notice cannot
// reach Read with an invalid socket.
void SiteSpeedTest::Notice(int row, std::uint16_t event, std::uint16_t error) {
  if (row >= static_cast<int>(probes_.size()) || probes_[static_cast<std::size_t>(row)]->socket == plat::INVALID_SOCKET)
    return;
  if (event == plat::FD_CONNECT) {
    if (error) Failed(row); else Connected(row);
  } else if (event == plat::FD_READ) {
    Read(row);
  } else if (event == plat::FD_CLOSE) {
    CloseProbe(row);
  }
}

void SiteSpeedTest::Connected(int row) {
  SetRow(row, srStatus, Gbk("连接成功"));
  Probe& p = *probes_[static_cast<std::size_t>(row)];
  TROperator op;
  SetRequestFunction(op, kSpeedFunction);
  op.RequestBody = SpeedRequestBody(clock_.timeOfDay());
  const std::string packet = BuildRequestHeader(op, sequence_, cipher_);
  // Taken after the packet is built and just before it is sent, which keeps the encoding time out
  // of the measured round trip.
  p.sentAt = clock_.ticks();
  // A partial send is not continued; it turns the row from connected to failed.
  if (plat::SocketSend(p.socket, packet.data(), static_cast<int>(packet.size())) != static_cast<int>(packet.size())) {
    Failed(row);
    return;
  }
  Changed();
}

// Time is the text shown and Time2 the bare number used for sorting, so the two have to change
// together.
void SiteSpeedTest::Failed(int row) {
  CloseProbe(row);
  SetRow(row, srStatus, Gbk("连接失败"));
  SetRow(row, srTime, ">99999(ms)");
  SetRow(row, srTime2, "99999");
  Changed();
}

// May be called repeatedly: INVALID_SOCKET marks a closed probe, which prevents a second close of
// the same handle. Dropping the buffer keeps half a packet from leaking into later use.
void SiteSpeedTest::CloseProbe(int row) {
  if (row >= static_cast<int>(probes_.size())) return;
  Probe& p = *probes_[static_cast<std::size_t>(row)];
  if (p.socket != plat::INVALID_SOCKET) plat::SocketClose(p.socket);
  p.socket = plat::INVALID_SOCKET;
  p.buffer.clear();
}

// Takes at most 4096 bytes per notice and appends them, since a packet may arrive in several
// pieces.
void SiteSpeedTest::Read(int row) {
  Probe& p = *probes_[static_cast<std::size_t>(row)];
  char chunk[4096];
  int n = plat::SocketRecv(p.socket, chunk, sizeof chunk);
  if (n <= 0) return;
  p.buffer.append(chunk, static_cast<std::size_t>(n));
  if (!TakePackets(row)) CloseProbe(row);
}

// Consumes whole packets from the front of the buffer. True means wait for more bytes; false
// follows both a finished answer and data that cannot be used.
bool SiteSpeedTest::TakePackets(int row) {
  Probe& p = *probes_[static_cast<std::size_t>(row)];
  std::string& buf = p.buffer;
  for (;;) {
    // A packet starts with byte 1. Anything before it is dropped, and without one the whole buffer
    // goes.
    const std::size_t start = buf.find('\x01');
    if (start == std::string::npos) {
      buf.clear();
      return true;
    }
    buf.erase(0, start);
    if (buf.size() < static_cast<std::size_t>(kPacketHeaderSize)) return true;
    TPacketHeader h;
    std::copy_n(buf.begin(), kPacketHeaderSize, h.begin());
    const std::optional<std::size_t> length = BodyLengthOf(h);
    // Tested before waiting for the body, so an oversized announced length cannot make the buffer
    // grow towards it.
    if (!length || *length > kMaxSpeedAnswer) return false;
    if (buf.size() < kPacketHeaderSize + *length) return true;
    const std::string raw = buf.substr(kPacketHeaderSize, *length);
    // Removed before the continue paths below, so that each pass moves on instead of meeting the
    // same packet again.
    buf.erase(0, kPacketHeaderSize + *length);
    if (HeaderFunction(h) != kSpeedFunction) continue;
    const char cipher = h[hdr::CipherFlag];
    if (cipher != '1' && cipher != '2') {
      CenteredMessageBox(owner, "不支持该种加密方式", BoxType::Warning, kButtonsOk);
      return false;
    }
    // Decryption has to come first, because the compressed stream lies inside the encrypted text.
    std::string body = cipher == '1' ? DesCipherText(raw, cipher_.key, 0) : TableDesCipherText(raw, 0, cipher_);
    if (h[hdr::CompressFlag] == '1') {
      std::optional<std::string> inflated = InflateBounded(body);
      if (!inflated) return false;
      body = std::move(*inflated);
    }
    // An error answer leaves the row unchanged, and the connection stays open for a further
    // packet.
    if (h[hdr::ErrorFlag] != '0') continue;
    Answered(row, body);
    return false;   // one answer per test; the connection is done
  }
}

void SiteSpeedTest::Answered(int row, std::string_view body) {
  const Probe& p = *probes_[static_cast<std::size_t>(row)];
  // Only the first line counts. Without a line break find_first_of gives npos, which min turns
  // into the full size.
  const std::string_view first = body.substr(0, std::min(body.find_first_of("\r\n"), body.size()));
  const std::string connectCount = GetField(first, 2);
  // An answer lacking this field is stored as -1, which makes ChooseBestSite stop; an empty field
  // is left to mean no answer.
  SetRow(row, srConnectCount, connectCount.empty() ? "-1" : connectCount);
  // Elapsed on the monotonic counter: never negative, not even across midnight.
  const std::uint32_t ms = clock_.ticks() - p.sentAt;
  // The unsigned difference survives a counter wrap: sent at 4294967290 and answered at 10 gives
  // 16 ms. A difference of 0 is stored as 1 in Time2.
  if (ms >= 1) {
    SetRow(row, srTime, "=" + std::to_string(ms) + "(ms)");
    SetRow(row, srTime2, std::to_string(ms));
  } else {
    SetRow(row, srTime, "<1(ms)");
    SetRow(row, srTime2, "1");
  }
  SetRow(row, srCount, GetField(first, 1));
  Changed();
}

// Finishes a test once: after timerOn_ is cleared, further calls return false until Start sets it
// again.
bool SiteSpeedTest::TimerTick() {
  if (!timerOn_ || Running()) return false;
  timerOn_ = false;
  // Must precede the sort. Probe i belongs to row i, so a notice arriving after the rows moved
  // would write into another site's row.
  Close();
  SortListByField(rows_, srTime2, '|', '0');
  for (std::size_t i = 0; i < rows_.size(); ++i) SetRow(static_cast<int>(i), srNo, std::to_string(i + 1));
  Changed();
  return true;
}

void SiteSpeedTest::Close() {
  for (std::size_t i = 0; i < probes_.size(); ++i) CloseProbe(static_cast<int>(i));
}

// --- results and scoring ---

std::vector<SiteResult> SiteResultsOf(const StringList& rows) {
  std::vector<SiteResult> out;
  for (const std::string& r : rows) {
    const std::string time = GetField(r, srTime);
    const std::size_t paren = time.find('(');
    SiteResult s;
    // Drops the leading sign and everything from the parenthesis: "=35(ms)" gives "35", "<1(ms)"
    // gives "1" and ">99999(ms)" gives "99999".
    s.Time = time.size() > 1 ? time.substr(1, (paren == std::string::npos ? time.size() : paren) - 1) : "";
    s.Count = GetField(r, srCount);
    s.ConnectCount = GetField(r, srConnectCount);
    s.Name = GetField(r, srName);
    out.push_back(std::move(s));
  }
  return out;
}

// A score is the site's load share plus its time relative to the slowest answer, and the lowest
// wins. With 50 of 100 at 20 ms and 10 of 100 at 40 ms, the scores are 0.5 + 0.5 = 1 and 0.1 + 1 =
// 1.1, so the first site wins.
BestSiteChoice ChooseBestSite(const std::vector<SiteResult>& results) {
  BestSiteChoice c;
  std::vector<double> t;
  // Unanswered sites count as 0 so that 99999 does not become the reference and flatten the real
  // differences.
  for (const SiteResult& r : results) t.push_back(r.Time == "99999" ? 0.0 : Round4(NumberOf(r.Time)));
  double tref = 0;
  for (double x : t) tref = std::max(tref, x);
  double best = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SiteResult& r = results[i];
    // One such site voids a winner found earlier; scores then covers only the sites before it.
    if (r.ConnectCount == "-1") {
      c.stop = true;
      c.winner = -1;
      return c;
    }
    double score = 999999;
    const double count = NumberOf(r.Count), accepts = NumberOf(r.ConnectCount);
    // Sites that did not answer, accept nothing or hold more than they accept keep 999999. The
    // tests for zero also protect both divisions.
    if (r.Time != "99999" && !r.ConnectCount.empty() && r.ConnectCount != "0" && !(count > accepts) && accepts != 0 &&
        tref > 0)
      score = Round4(count / accepts + t[i] / tref);
    c.scores.push_back(score);
    // Strictly smaller, so the earlier site keeps a tie. If no site is eligible, index 0 still
    // wins with 999999.
    if (c.winner < 0 || score < best) c.winner = static_cast<int>(i), best = score;
  }
  return c;
}

int FindSiteEntry(const StringList& entries, std::string_view name) {
  return FindRowByField(entries, 0, ' ', name);
}

bool ApplyBestSiteChoice(const std::vector<SiteResult>& results, const StringList& siteEntries,
                         const std::string& iniPath, bool& autoChooseSite, const std::function<void(int)>& select,
                         plat::HWND owner) {
  if (!autoChooseSite) return true;
  const BestSiteChoice c = ChooseBestSite(results);
  if (c.stop) {
    CenteredMessageBox(owner, kBestSiteTooOld, BoxType::Information, kButtonsOk);
    // Clearing the caller's flag makes the next call return true at the top, without scoring.
    autoChooseSite = false;
    plat::IniWriteString(iniPath, "Address", "ChooseBestTradeServer", "0");
    return false;
  }
  // select receives -1 when no entry matches the winner's name.
  if (c.winner >= 0 && select) select(FindSiteEntry(siteEntries, results[static_cast<std::size_t>(c.winner)].Name));
  return true;
}

// --- the hidden run ---

BestSiteRun::BestSiteRun(Factory make) : make_(std::move(make)) {}
BestSiteRun::~BestSiteRun() = default;

bool BestSiteRun::Tick() {
  if (done_) return true;
  // The tick count keeps a second test from being made after TakeTest has emptied test_.
  if (ticks_ == 0 && !test_) {
    test_ = make_ ? make_() : nullptr;
    if (test_) test_->Start();
  }
  // before is 0 on the first call, so 3 means the fourth, three intervals after Start.
  const int before = ticks_++;
  if (before != 3) return false;
  // The test went to the visible window (which may be gone by now): nothing to read.
  if (test_) results_ = SiteResultsOf(test_->Rows());
  // Destroying the test closes its connections; sites that have not answered by now stay at 99999.
  test_.reset();
  done_ = true;
  return true;
}

std::unique_ptr<SiteSpeedTest> BestSiteRun::TakeTest() { return std::move(test_); }

// --- the window ---

TfrmTestConnect::TfrmTestConnect(std::unique_ptr<SiteSpeedTest> test, std::function<void(const std::string&)> select,
                                 QWidget* parent)
    : QDialog(parent), test_(std::move(test)), select_(std::move(select)) {
  setWindowTitle(QString::fromUtf8("交易测速"));
  resize(380, 228);
  NewListServer = new TNewList(this);
  // Same order as SpeedRowField, because Refill passes the rows on unchanged.
  NewListServer->Fields = {"No|ftInteger|序号",       "Name|ftString|交易所服务器", "Status|ftString|状态",
                           "Time|ftString|速度",      "Count|ftString|拥挤度",      "Ip|ftString",
                           "Port|ftString",           "Time2|ftFloat",               "ConnectCount|ftString"};
  const char* shown[][2] = {{"No", "序号"}, {"Name", "交易所服务器"}, {"Status", "状态"}, {"Time", "速度"}, {"Count", "拥挤度"}};
  for (int i = 0; i < 5; ++i) NewListServer->AddColumn(shown[i][0], shown[i][1], i + 1);
  NewListServer->MyTitle = "交易服务器测速列表";
  SetUpListBands(*NewListServer, "NewListServer");
  // Looks the row up at paint time, so the colour follows the current status. The bounds check
  // covers a list and test that differ in length.
  NewListServer->onCustomDrawCell = [this](plat::TreeListCellDraw& d) {
    if (d.column != srStatus || d.row < 0 || d.row >= static_cast<int>(test_->Rows().size())) return;
    const std::string status = SpeedRowStatus(test_->Rows()[static_cast<std::size_t>(d.row)]);
    if (status == "正在连接...") d.text = Rgb(0, 0, 255);
    if (status == "连接超时" || status == "连接失败" || status == "断开") d.text = Rgb(255, 0, 0);
    if (status == "连接成功") d.text = Rgb(0, 128, 0);
  };
  connect(NewListServer, &QAbstractItemView::doubleClicked, this, [this] { btnOkClick(); });
  NewListServer->setToolTip(QString::fromUtf8("双击一列系统自动选择该站点"));
  btnTest = new QPushButton(QString::fromUtf8("重新测速"), this);
  btnOk = new QPushButton(QString::fromUtf8("确定"), this);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  tmrEnable = new QTimer(this);
  tmrEnable->setInterval(1000);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewListServer);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnTest);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
  connect(tmrEnable, &QTimer::timeout, this, [this] { tmrEnableTimer(); });
  test_->owner = 0;
  test_->OnChanged = [this] { Refill(); };
  Refill();
  // A test taken over while connecting is not restarted; the timer merely picks up its TimerTick
  // calls.
  if (test_->Running()) {
    btnTest->setEnabled(false);
    tmrEnable->start();
  } else if (!test_->TimerTick()) {
    btnTestClick();   // a test not started yet starts at once; a finished one is shown sorted
  }
}

TfrmTestConnect::~TfrmTestConnect() {
  tmrEnable->stop();
  // The callback captures this window, so it is detached before the window's parts go away.
  test_->OnChanged = nullptr;
  test_->Close();
}

void TfrmTestConnect::Refill() {
  NewListServer->ClearLines();
  NewListServer->AddLines(test_->Rows());
}

void TfrmTestConnect::btnTestClick() {
  if (!test_->Start()) return;
  btnTest->setEnabled(false);
  tmrEnable->start();
}

// The button stays disabled while rows are connecting. The timer stops only when TimerTick has
// closed and sorted the test.
void TfrmTestConnect::tmrEnableTimer() {
  if (!test_->TimerTick()) {
    btnTest->setEnabled(!test_->Running());
    return;
  }
  tmrEnable->stop();
  btnTest->setEnabled(true);
}

void TfrmTestConnect::btnOkClick() {
  const StringList& rows = test_->Rows();
  if (rows.empty()) {
    CenteredMessageBox(0, "没有设置服务器！", BoxType::Information, kButtonsOk);
    return;
  }
  // No selection: the first row, the fastest.
  const std::vector<int> selected = NewListServer->SelectedRows();
  int index = selected.empty() ? 0 : selected.front();
  if (index < 0 || index >= static_cast<int>(rows.size())) index = 0;
  if (select_) select_(GetField(rows[static_cast<std::size_t>(index)], srName));
  done(plat::mrOk);
}

}  // namespace deltrex

namespace deltrex {

// The window becomes the owner of the test, so closing it ends the remaining connections,
// including those of a test taken from the hidden run.
int ShowSpeedTestWindow(BestSiteRun* hiddenRun, const std::string& iniPath,
                        std::function<void(const std::string&)> select) {
  std::unique_ptr<SiteSpeedTest> test = hiddenRun ? hiddenRun->TakeTest() : nullptr;
  if (!test) test = std::make_unique<SiteSpeedTest>(ReadSpeedTestRows(iniPath));
  TfrmTestConnect form(std::move(test), std::move(select));
  return plat::ShowModalForm(form);
}

}  // namespace deltrex
