// The UDP side of the trade back end and the price server: the registration datagrams
// ("LoginIn", "KeepConnect", "LogOut", "Login|codes,|"), the two receivers of pushed returns
// (a plain UDP socket, or the SOCKS5 relay socket, which keeps no partial segment), what each
// return triggers, and the returns list with its green highlights. Datagrams are accepted only
// from the configured back end or through the relay from it. GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/relay_udp.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "platform/udp.h"

namespace deltrex {

// 0x02, the client number, '|', the word.
std::string RegistrationDatagram(int clientNo, std::string_view word);
// 0x02, the client number, '|', "Login|" or "LogOut|", the codes each followed by ',', '|'.
std::string PriceServerDatagram(int clientNo, std::string_view word, std::string_view subscribedCodes);

// Binds a returns or quote socket, at `port` or the next free port above it, to the local
// address that reaches the back end `server` (never to every interface); `port` gets the bound
// one. False (with WSAGetLastError) when the server has no route or no port is free.
bool OpenPushSocket(plat::UdpSocket& socket, const std::string& server, int& port);
// Whether a datagram comes from the configured back end's returns port or the price server.
bool IsFromBackEnd(const TROperator& op, std::uint32_t address, std::uint16_t port);
bool IsFromPriceServer(const TROperator& op, std::uint32_t address, std::uint16_t port);

// The returns list: the last returns and warnings (UTF-8), newest last.
class ReturnsList {
 public:
  static constexpr std::uint32_t kGreen = 0x008000, kRed = 0x0000FF;
  struct Highlight {
    int Row = 0;
    int Column = 0;
    std::uint32_t NormalColor = 0;
    int NormalSize = 0;
    std::uint32_t HighlightColor = kGreen;
    int HighlightSize = 0;
    double Time = 0;   // time of day
    char State = '0';  // '0' highlighted, '1' to be restored
  };
  struct CellStyle {
    std::uint32_t Color = 0;
    int Size = 0;
    bool Bold = false;
  };

  std::uint32_t FontColor = 0;
  int FontSize = 9;

  // Keeps at most 21 rows; highlight entries follow their rows when old rows go.
  void AddLine(std::string line, double timeOfDay);
  const std::vector<std::string>& Lines() const { return lines_; }
  // Counts the lines added: a full list keeps its size while its lines change.
  std::uint64_t Added() const { return added_; }
  const std::vector<Highlight>& Highlights() const { return highlights_; }
  // The style of a cell as it is drawn now; a restored entry is removed once drawn.
  CellStyle DrawCell(int row, int column);
  // Entries older than 5 seconds turn to '1' (the timer, while the order page is shown).
  void AgeHighlights(double timeOfDay);
  int Repaints() const { return repaints_; }
  int TopRow() const { return lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1; }   // scrolled to the end

 private:
  std::vector<std::string> lines_;
  std::vector<Highlight> highlights_;
  int repaints_ = 0;
  std::uint64_t added_ = 0;
};

// What a return triggers in the main window.
struct ClosePrefill {
  std::string Code;       // GBK
  bool Buy = false;       // buy (maroon fields) when the fill sold
  std::string Amount;
  std::string Price;
};
class ReturnsHost {
 public:
  virtual ~ReturnsHost() = default;
  // QueryEntrust / QueryTodayEntrust / QueryAgentOrders, whichever order list is on screen.
  virtual void RefreshOrderList() = 0;
  virtual bool NormalTicketShown() = 0;
  virtual void CheckNormalEntrustCode() = 0;
  // A type '1' fill of an opening order with the prefill option: the host keeps it and prefills
  // the closing order only once its order re-query confirms the fill.
  virtual void ClosePrefillCandidate(const ClosePrefill& p) = 0;
  // The display text (GBK) of a type '3' record; the host also keeps its prefill candidate.
  virtual std::string ProcessRealBackRecord(std::string_view recordGbk) = 0;
  // First blank-separated words of the query client box's items.
  virtual std::vector<std::string> QueryClients() = 0;
  // Whether the order of this number (trimmed, GBK) was listed by the back end in this session.
  virtual bool OrderKnown(std::string_view entrustNo) = 0;
  // A type '8' notice (UTF-8) for the system page.
  virtual void ShowSystemNotice(const std::string& text) = 0;
  virtual void PlaySoundEvent(int event) = 0;
  virtual double TimeOfDay() = 0;
};

// The sound of a return line by the first text found; -1 for none.
int ReturnSoundEvent(std::string_view displayUtf8);

class ReturnsReceiver {
 public:
  ReturnsReceiver(TROperator& op, ReturnsList& list, ReturnsHost& host);

  bool PrefillCloseOption = false;
  bool ReturnArrived = false;
  bool ReturnsProxyReady = false;
  std::string ReturnsPendingText;
  std::string LastReturnDatagram;

  // WSocketRealBackDataAvailable: reads one datagram of the plain socket.
  void WSocketRealBackDataAvailable(plat::UdpSocket& socket, int errorCode);
  // ProxyRealBackDataAvailable: reads one datagram through the relay.
  void ProxyRealBackDataAvailable(TqxUDPSocket& socket);
  // The datagram's text as read, from the given source (host-order address).
  void DirectDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port);
  void ProxyDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port);

  void WSocketRealBackError();
  void ProxyRealBackError();
  void WSocketPriceError();
  // The no-quote warning of the main timer.
  void AddLine(std::string line);
  // The back end has listed orders: the held fill lines of the orders it now knows are shown.
  void OrdersListed();

 private:
  void Process(std::string text, bool direct);
  bool Segment(char type, std::string_view payload, bool direct);
  void AddReturnLine(const std::string& displayGbk, const std::string& client);

  struct HeldFill {
    std::string entrustNo, display, client;
  };
  static constexpr std::size_t kMaxHeldFills = 32;

  TROperator& op_;
  ReturnsList& list_;
  ReturnsHost& host_;
  // Fills of the own client's orders that no order list has shown yet: anyone can send a
  // datagram, so a fill is told only once the back end lists its order.
  std::deque<HeldFill> held_;
};

// Sends registration and subscription datagrams: through the relay socket when a proxy is
// used and it is ready, else through the plain socket. Failures are not retried.
class UdpPushSender {
 public:
  UdpPushSender(TROperator& op, plat::UdpSocket* returnsSocket, plat::UdpSocket* priceSocket)
      : op_(op), returns_(returnsSocket), price_(priceSocket) {}
  TqxUDPSocket* ReturnsProxy = nullptr;
  TqxUDPSocket* PriceProxy = nullptr;
  const bool* ReturnsProxyReady = nullptr;
  const bool* PriceProxyReady = nullptr;

  virtual ~UdpPushSender() = default;
  virtual bool SendToBackEnd(const std::string& datagram);
  virtual bool SendToPriceServer(const std::string& datagram);

 private:
  bool Send(const std::string& datagram, plat::UdpSocket* socket, TqxUDPSocket* proxy, const bool* ready,
            const std::string& host, int port);
  TROperator& op_;
  plat::UdpSocket* returns_;
  plat::UdpSocket* price_;
};

}  // namespace deltrex
