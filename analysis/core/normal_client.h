// TNormalClnt: the client of the information/history server. It logs the user in (directly or
// through a dispatcher, over proxies and the relay), downloads the market list, the time-zone
// file and the name tables while the link is still blocking, checks the client version, and
// afterwards carries every information and history request through the request queue and
// stores the answers in the local files.
//
// GUI thread, except the private instance of a password change, which lives on a worker
// thread and stays blocking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/esock.h"
#include "analysis/core/info_answers.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_records.h"
#include "analysis/core/quote_frame.h"

namespace zenterm {

class AppContext;

inline constexpr std::uint16_t kDefaultInfoPort = 13152;
inline constexpr int kAccountInfoSize = 128;

// Results of TNormalClnt::Login.
enum : int {
  kLoginOk = 0,
  kLoginNoDispatcher = 1,   // dispatcher (or, with NOJH, the server) unreachable; no saved account
  kLoginNoServer = 2,       // the information server unreachable
  kLoginNetworkFailure = 3,
  kLoginRefused = 4,        // NoticeText holds the server's text
};

// Results of TNormalClnt::ChangePassword.
enum : int {
  kPasswordChanged = 0,
  kPasswordConnectRefused = 1,
  kPasswordConnectFailed = 2,
  kPasswordNetworkFailure = 3,
  kPasswordRefused = 4,
  kPasswordNoDispatcher = 5,   // NOJH is set
};

class TNormalClnt : public ESock,
                    public IInfoRequests,
                    public IInfoFileRequests,
                    private FrameSink,
                    private InfoAnswersHost {
 public:
  // context: the account the login fills and whose frame hears of the link and the answers, the
  // settings the answers follow. notices: as ESock's; it also hears of an updater that cannot be
  // started.
  explicit TNormalClnt(AppContext& context, ICoreNotices* notices = nullptr);
  ~TNormalClnt() override;

  // ---- Connection and login
  // Results kLinkConnected .. kLinkAuthFailure; NoticeText for 2 and 3.
  int Connect(const std::string& host, std::uint16_t port);
  int ConnectProxy(const std::string& host, std::uint16_t port, int kind);
  // The whole login; dialog (or 0) receives WM_LOGIN_PROGRESS. kLoginOk .. kLoginRefused.
  int Login(plat::HWND dialog, bool useSavedAccount);
  // Sends the login request and reads its answer: 0 accepted, 1 network failure, 2 refused.
  // First phase: account (128 bytes, may be null) receives the login answer. Second phase:
  // account is the saved answer whose tickets are echoed.
  int LoginExchange(bool firstPhase, std::uint8_t* account);
  // Blocking read of one header (checked) and of its body (LZW decoded); -1 on failure.
  bool ReadHeaderSync();
  int ReadBodySync();
  // Switches to notices; 0 after closing when that fails.
  int StartAsync();
  int SendHeartbeat();

  // ---- Synchronous exchanges while still blocking
  int UpdateMarketInfo();
  int CheckVersion(plat::HWND dialog);
  int LoadNameTable(int market) override;
  // request: the 40-byte password-change record; only its new password (bytes 28-39) is used.
  int ChangePassword(const std::uint8_t* request);

  // ---- Socket handlers
  void OnReceive(int error) override;
  void OnSend(int error) override;
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int error) override;

  // ---- Queued requests. Each first decides from the local files whether the server must be
  // asked at all; most need the user's right to the instrument's market and group.
  // Builds the request's frame and sends it: the bytes sent, 0 when it would block, -1 when it
  // cannot be sent.
  int SendRequest(const InfoRequest& request);
  void RequestNameTable(int market);
  // Bars of a period code (ChartCycle) and its number of minutes; older bars with wantOlder.
  void RequestHistory(int market, int index, int period, int minutes, int wantOlder,
                      std::uint32_t requesterId) override;
  void RequestTicks(int market, int index, std::uint32_t requesterId) override;
  void RequestMinutes(int market, int index, std::uint32_t requesterId) override;
  void RequestRecentTicks(int market, int index, int count, std::uint32_t requesterId) override;
  void RequestTrend(int market, int index, PackedTime date, std::uint32_t requesterId) override;
  void RequestNotes(int list) override;
  void RequestNoteText(int market, const char key[16], int parameter) override;
  void RequestNews(bool older, int category) override;
  // flags: the news entry's first word (its category is flags >> 1).
  void RequestNewsItem(std::uint32_t flags, std::uint32_t id) override;
  // False when the local index file is current (nothing asked).
  bool RequestF10Index(int market, int index, int f10Kind, std::uint32_t requesterId) override;
  void RequestF10Text(int market, int index, int parameter, std::string_view section, std::uint32_t arg1,
                      std::uint32_t arg2, std::uint32_t requesterId) override;
  void RequestWeights(int market, int index, std::uint32_t requesterId) override;
  void RequestExtQuote(int market, int index);
  // A null list ranks the block whose id is count; mode 0 answers with a file for the pane, 1 with
  // speeds.
  void RequestSortData(std::uint32_t extra, int column, const STKMS* list, int count, std::uint32_t requesterId,
                       int mode);
  void RequestSysMessages();
  void RequestInstantMessage(int parameter) override;
  void RequestStaticInfo(std::vector<STKMS> list);
  void QueueChangePassword(std::string_view newPassword);
  // 1 when the server must be asked for the local file of the request kind, 0 when it is
  // current; the two arguments are in/out as the kind needs them.
  int CheckLocalFile(int kind, const STKPTR& stock, const std::string& path, std::uint32_t& first,
                     std::uint32_t& second, bool wantOlder);

  // The current header and body of a synchronous read.
  const FrameHeader& Header() const { return framer_.Header(); }
  const std::uint8_t* Body() const { return body_; }
  int BodyLength() const { return bodyLength_; }

  bool AsyncMode = false;
  bool UseDispatcher = true;
  std::int16_t LoginTime[6] = {};   // year, month, day, hour, minute, second (0)
  std::string NoticeText;           // UTF-8; the last error text, refusal or server notice

 private:
  void OnFrameTag(std::uint8_t) override {}
  int OnFrameBody(const std::uint8_t* body, int length) override;

  // Appends a request frame and sends what waits: the bytes sent, 0 when it would block,
  // -1 when the frame does not fit or the send failed.
  int SendFrame(std::uint8_t code, const void* body, int length);
  bool Flush();
  // Forgets the bytes waiting to be sent, wiping the whole send buffer.
  void DropWaitingBytes();
  // Reads frames of one answer synchronously; fn gets each frame. False on a network failure.
  template <typename Fn>
  bool ReadAnswer(Fn&& fn);
  int DownloadMarketFile(const char* name, const char* localPath);
  void ReadShortNames(int market);

  // The answer being read, for its handlers.
  const FrameHeader& AnswerHeader() const override { return framer_.Header(); }
  void SetNotice(std::string text) override { NoticeText = std::move(text); }
  void RequestLatestNews() override { RequestNews(false, 0); }

  plat::HWND Frame() const;

  AppContext& context_;
  InfoAnswers answers_;

  FrameAssembler framer_;
  std::uint8_t sendBuffer_[kSendBufferSize] = {};
  int sendFill_ = 0;
  std::vector<std::uint8_t> syncBody_;   // raw body of a synchronous read
  const std::uint8_t* body_ = nullptr;
  int bodyLength_ = 0;
};

// The client when it is a TNormalClnt, else null.
TNormalClnt* AsNormalClient(IInfoRequests* client);

// The text of a refusal or notice body (code 2: level at byte 2, GBK text from byte 3), cut
// to 255 bytes, as UTF-8.
std::string RefusalText(const std::uint8_t* body, int length);

}  // namespace zenterm
