// The UDP quote receiver: datagrams that the quote server or a relay on this machine sends to a
// port of ours, written into the quotes the user subscribed. Three layouts: the 193-byte binary
// record (first byte 'a'; a code "leg1&leg2" names a combination) and the 289- and 177-byte text
// records of fixed-width decimal fields. It never creates a quote and never sends anything.
//
// Main thread: the datagrams are read on the event loop of the thread that started listening,
// the same thread that applies the quote link's packages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/engine/board_feed.h"
#include "orderclient/engine/quotes.h"
#include "platform/udp.h"

namespace corvord {

inline constexpr int kUdpBinaryRecordSize = 193;
inline constexpr int kUdpTextRecordSize = 289;
inline constexpr int kUdpShortTextRecordSize = 177;
inline constexpr int kUdpBufferSize = 1024;
inline constexpr std::uint16_t kUdpDefaultPort = 6188;
inline constexpr char kUdpQuoteSource[] = "使用UDP行情";

class TUdpDM {
 public:
  // configFile: Config.ini, whose [UdpListenSocket] Port (6188) and Interface (an IPv4 address;
  // empty: every interface) say where to listen.
  TUdpDM(TQuoteModule& quotes, TQuoteFeed& feed, std::string configFile);
  ~TUdpDM();
  TUdpDM(const TUdpDM&) = delete;
  TUdpDM& operator=(const TUdpDM&) = delete;

  // Listens (again) with the port read now. Datagrams are taken from quoteServer (a name or a
  // dotted address; empty: none) and from this machine only. False when the interface setting
  // is no address or the port cannot be bound (logged).
  bool StartListen(const std::string& quoteServer);
  void StopListen();
  // The login's choice of quote source: "使用UDP行情" listens, any other stops listening.
  bool ChooseQuoteSource(std::string_view source, const std::string& quoteServer);
  bool Listening() const;
  std::uint16_t Port() const;

  // Copies the quote unit's single-quote handler and derived-quote handler (StartListen does).
  void TakeQuoteHandlers();
  // Keeps a derived-quote handler and installs it on the derived-quote engine.
  void SetDeriveHandler(CmbQuoteProc proc, void* data);

  // The read event: every datagram waiting.
  void UdpClientUDPRead();
  // One datagram: length bytes read (at most kUdpBufferSize), its real length and its sender
  // (host byte order).
  void HandleDatagram(const std::uint8_t* bytes, int length, int fullLength, std::uint32_t sender);

 private:
  bool SenderAllowed(std::uint32_t sender) const;
  void HandleBinary(const std::uint8_t* b);
  void HandleText(const std::uint8_t* b, int length);
  RecSingleQuote* FindSingle(char trade, std::string_view code);
  RecCmbQuote* FindCmb(char trade, std::string_view leg1, std::string_view leg2);
  void ApplySingle(RecSingleQuote& rec, const RecSingleQuote& before, bool lastTradeLotGiven);

  TQuoteModule& quotes_;
  TQuoteFeed& feed_;
  std::string configFile_;
  std::unique_ptr<plat::UdpSocket> socket_;
  std::optional<std::uint32_t> server_;
  std::vector<std::uint32_t> own_;
  SingleQuoteProc singleProc_ = nullptr;
  void* singleData_ = nullptr;
  CmbQuoteProc deriveProc_ = nullptr;
  void* deriveData_ = nullptr;
};

}  // namespace corvord
