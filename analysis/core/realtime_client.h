// TRealDataClnt: the link to the real-time quote server. It connects to the address the login
// stored (dsAddr, Port2), subscribes to the instruments the pages show, and turns the pushed
// records into the live quotes and quote history of the market store, the reference clock,
// news flashes and advice, and into WM_QUOTE_DATA events for the main frame.
//
// GUI thread: driven by socket notices (the connect dialog's worker or a silent reconnection logs
// it in on a worker first; Abort ends that login from the GUI thread). The main frame owns the
// one instance and recreates it on reconnection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/core/earray.h"
#include "analysis/core/esock.h"
#include "analysis/core/market_records.h"
#include "analysis/core/quote_frame.h"

namespace zenterm {

class AppContext;

#pragma pack(push, 1)
// One entry of the ring of quote events; sent to the main frame with WM_QUOTE_DATA.
struct QuoteEvent {
  std::uint16_t kind;        // 0 quote
  std::uint16_t zero;
  STKPTR stock;
  std::uint8_t spare[36];    // left as they are
  std::uint32_t ChangeFlags;
};

// One pushed record of code 8.
struct QuoteRecord {
  std::uint16_t RecMarket;   // at or above the market count: a control record
  std::uint16_t RecIndex;    // clock: minutes since midnight; advice: index + 10000
  std::uint8_t prices[32];   // RealQuote bytes 0-31
  std::uint8_t depth[80];    // RealQuote bytes 40-119
  char RecCode[8];
  std::uint32_t settlement;
};
#pragma pack(pop)
static_assert(sizeof(QuoteEvent) == 48);
static_assert(sizeof(QuoteRecord) == 128);

inline constexpr int kQuoteEventRingSize = 2048;
inline constexpr int kMaxSubscription = 256;
inline constexpr int kQuoteBlockedNoticeMs = 2700000;

// Change flags of a quote event.
enum : std::uint32_t {
  kChangeLast = 0x1,
  kChangeLastVolume = 0x2,
  kChangeBid1 = 0x8,
  kChangeAsk1 = 0x10,
  kChangeBid1Volume = 0x20,
  kChangeAsk1Volume = 0x40,
  kChangeVolume = 0x80,
  kChangeTrade = 0x100,
  kChangeTradeAtAsk = 0x200,
  kChangeTradeAtBid = 0x400,
  kChangePrevClose = 0x800,
  kChangeBidPrices = 0x1000,
  kChangeAskPrices = 0x2000,
  kChangeBidVolumes = 0x4000,
  kChangeAskVolumes = 0x8000,
};

class TRealDataClnt : public ESock, private FrameSink {
 public:
  // context: its account's frame hears of the link and the quotes.
  explicit TRealDataClnt(AppContext& context, ICoreNotices* notices = nullptr);
  ~TRealDataClnt() override;

  // Connects to dsAddr:Port2 of the program folder's server.ini, sends the login and switches
  // to notices. 1, or 0 with the socket closed. The argument is not used.
  int ConnectAndLogin(const void* account = nullptr);
  // Its two halves: the blocking connect and login, which a worker thread may run while nothing
  // else touches the client, and the switch to notices on the GUI thread. 1, or 0 closed.
  int Login(const void* account = nullptr);
  int StartNotices();
  // As the information client's: direct, proxies and relay; results 0-3, NoticeText for 2, 3.
  int Connect(const std::string& host, std::uint16_t port);
  int ConnectProxy(const std::string& host, std::uint16_t port, int kind);
  // 1, or 0 after closing.
  int SendHeartbeat();
  // The subscription frame for the list (at most 256 entries, newCount new ones at its head);
  // takes the list on every path. 0, or -1 after closing.
  int Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int flag);
  // The list of the last subscription frame, or null.
  const EArray<STKMS>* Subscription() const { return subscription_.get(); }

  // The frame assembler (false: bad stream) and its body step.
  bool MakeFrame();
  int MakeData(const std::uint8_t* p, int available);
  // Handles one decoded body: the length, 0 for ignored packets, -1 for code 52.
  int DispatchQuote(const std::uint8_t* body, int length);

  void OnReceive(int error) override;
  void OnSend(int error) override;
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int error) override;

  std::uint32_t LastSlowNotice = 0;
  std::uint32_t LastActivity = 0;
  std::uint32_t SlowNetwork = 0;
  std::string NoticeText;   // UTF-8

 private:
  void OnFrameTag(std::uint8_t tag) override;
  int OnFrameBody(const std::uint8_t* body, int length) override;
  bool Append(const void* data, int length);
  // Sends what waits; false on an error other than would-block (the caller closes).
  bool Flush();
  void Rearm();

  // One pushed record: clock, control (news flash, instant-message notice), advice or quote.
  void ApplyRecord(const std::uint8_t* raw);

  plat::HWND Frame() const;

  AppContext& context_;
  FrameAssembler framer_;
  std::uint8_t sendBuffer_[kSendBufferSize] = {};
  int sendFill_ = 0;
  std::unique_ptr<EArray<STKMS>> subscription_;
};

}  // namespace zenterm
