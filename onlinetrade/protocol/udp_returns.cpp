/*
 * Takes in the back end's trade returns pushed over UDP, directly or through a proxy socket, and
 * turns them into the lines of a small highlighted list. A datagram passes the sender check,
 * Process cuts it into segments, and Segment acts on each by its type; lines of a client being
 * queried reach ReturnsList, some with a sound. Two things carry over between datagrams: an
 * unfinished direct segment and the last text that began with type 3. Fills of orders not yet
 * known wait until OrdersListed is called. The rest opens the push socket and builds and sends the
 * outgoing datagrams.
 */
#include "onlinetrade/protocol/udp_returns.h"

#include <algorithm>
#include <cstring>

#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr std::size_t kMaxReturnRows = 21;
constexpr double kHighlightSeconds = 5;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The five-character payload length; blanks before the digits are allowed, anything else is 0.
std::size_t SegmentLength(std::string_view field) {
  // Five digits at most keep the number at 99999 or less, so it cannot overflow. "   12" gives 12,
  // while "12   " gives 0 because a blank after a digit is refused. With 0 the segment has an
  // empty payload and Process moves on by the 6 header bytes alone.
  std::size_t i = field.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::size_t n = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(field[i] - '0');
  }
  return n;
}

// The text from `from` up to the character before `to`, without its first `skip` bytes.
std::string Between(std::string_view text, std::string_view from, std::string_view to, std::size_t skip) {
  // Both searches start at the beginning of the text, so an earlier `to` in front of `from` gives
  // an empty result, even if another one follows later.
  std::size_t a = text.find(from), b = text.find(to);
  if (a == std::string_view::npos || b == std::string_view::npos || b <= a) return {};
  std::string_view part = text.substr(a, b - a);
  return part.size() > skip ? std::string(part.substr(skip)) : std::string();
}

// A dotted address is parsed without a lookup; a host name is resolved on each call, and the
// sender checks call this for every datagram.
std::optional<std::uint32_t> AddressOf(const std::string& host) {
  if (auto a = plat::ParseDottedAddress(host)) return a;
  return plat::ResolveHost(host);
}

}  // namespace

// Client 1001 with the word W gives the byte 2 followed by "1001|W". The byte stands in a literal
// of its own, so the digits after it cannot become part of the hex escape.
std::string RegistrationDatagram(int clientNo, std::string_view word) {
  return "\x02" + std::to_string(clientNo) + "|" + std::string(word);
}

// The codes follow the word with no separator between them: client 1001, word W and codes C give
// the byte 2 and then "1001|WC|".
std::string PriceServerDatagram(int clientNo, std::string_view word, std::string_view subscribedCodes) {
  return RegistrationDatagram(clientNo, word) + std::string(subscribedCodes) + "|";
}

// --- Returns list --------------------------------------------------------------------------

void ReturnsList::AddLine(std::string line, double timeOfDay) {
  while (lines_.size() >= kMaxReturnRows) {
    lines_.erase(lines_.begin());
    // Entries name rows by index: shift them with their rows, drop the one whose row went.
    std::erase_if(highlights_, [](Highlight& h) { return --h.Row < 0; });
  }
  lines_.push_back(std::move(line));
  ++added_;
  Highlight h;
  h.Row = static_cast<int>(lines_.size()) - 1;
  h.NormalColor = FontColor;
  h.NormalSize = FontSize;
  h.HighlightSize = FontSize + 2;
  h.Time = timeOfDay;
  highlights_.push_back(h);
  ++repaints_;
}

// Drawing also changes the list: an aged entry is drawn once more in its normal style and then
// removed. The loop runs backwards so that erasing an entry leaves the indexes still to be visited
// unchanged.
ReturnsList::CellStyle ReturnsList::DrawCell(int row, int column) {
  CellStyle style{FontColor, FontSize, false};
  for (int i = static_cast<int>(highlights_.size()) - 1; i >= 0; --i) {
    Highlight& h = highlights_[i];
    if (h.Row != row || h.Column != column) continue;
    if (h.State == '1') {
      style = {h.NormalColor, h.NormalSize, false};
      highlights_.erase(highlights_.begin() + i);
    } else {
      style = {h.HighlightColor, h.HighlightSize, true};
    }
  }
  // Runs after the highlights, so a warning or error line is red with or without one; the
  // highlight's size is kept.
  if (row >= 0 && row < static_cast<int>(lines_.size()) &&
      (Contains(lines_[row], "警告") || Contains(lines_[row], "错误")))
    style.Color = kRed;
  return style;
}

void ReturnsList::AgeHighlights(double timeOfDay) {
  bool changed = false;
  for (Highlight& h : highlights_) {
    // Times are fractions of a day, so the difference times 86400 is in seconds: 0.0001 of a day
    // is 8.64 seconds and ages the entry, 0.00005 is 4.32 and does not. The entry stays in the
    // list, because DrawCell still has to draw its cell in the normal style.
    if (h.State == '0' && (timeOfDay - h.Time) * 86400 >= kHighlightSeconds) {
      h.State = '1';
      changed = true;
    }
  }
  if (changed) ++repaints_;
}

// --- Receivers -----------------------------------------------------------------------------

int ReturnSoundEvent(std::string_view display) {
  static constexpr std::pair<const char*, int> kSounds[] = {
      {"撤单成功", 2}, {"撤单失败", 3}, {"下单成功", 0}, {"下单废单", 1}, {"回报", 4}};
  // The first match wins, so the general "回报" must stay last: a text holding both "撤单成功" and "回报"
  // gives 2, not 4.
  for (auto [text, event] : kSounds)
    if (Contains(display, text)) return event;
  return -1;
}

ReturnsReceiver::ReturnsReceiver(TROperator& op, ReturnsList& list, ReturnsHost& host)
    : op_(op), list_(list), host_(host) {}

void ReturnsReceiver::AddLine(std::string line) { list_.AddLine(std::move(line), host_.TimeOfDay()); }

void ReturnsReceiver::WSocketRealBackError() { AddLine("错误：接收成交回报侦听失败，不能接收到成交回报！"); }
void ReturnsReceiver::ProxyRealBackError() { AddLine("错误：接收成交回报侦听失败，不能接收到成交回报！"); }
void ReturnsReceiver::WSocketPriceError() { AddLine("错误：接收行情侦听失败，不能接收到行情！"); }

// `port` is both input and result: an out-of-range number is turned into 0, and on success it
// receives the port the socket reports. The socket is bound to the local address that leads toward
// the server; without one the call fails with WSAEHOSTUNREACH set for the caller to read.
bool OpenPushSocket(plat::UdpSocket& socket, const std::string& server, int& port) {
  if (port < 0 || port > 65535) port = 0;
  const auto remote = AddressOf(server);
  const auto local = remote ? plat::LocalAddressToward(*remote) : std::nullopt;
  if (!local) {
    plat::WSASetLastError(plat::WSAEHOSTUNREACH);
    return false;
  }
  if (!socket.Open(*local, static_cast<std::uint16_t>(port), port == 0 ? 0 : 65535)) return false;
  port = socket.Port();
  return true;
}

// Address and port must both match. A server name that cannot be resolved matches nothing, so
// every datagram is then ignored.
bool IsFromBackEnd(const TROperator& op, std::uint32_t address, std::uint16_t port) {
  auto server = AddressOf(op.ServerAddress);
  return server && *server == address && port == op.UdpServerPort;
}

bool IsFromPriceServer(const TROperator& op, std::uint32_t address, std::uint16_t port) {
  auto server = AddressOf(op.PriceServerAddress);
  return server && *server == address && port == op.PriceServerPort;
}

void ReturnsReceiver::WSocketRealBackDataAvailable(plat::UdpSocket& socket, int errorCode) {
  if (errorCode != 0) AddLine("错误：接收成交回报出错[" + WinsockErrorText(errorCode) + "]");
  std::string buffer(8192, '\0');
  plat::Datagram info;
  if (!socket.ReceiveFrom(buffer.data(), static_cast<int>(buffer.size()), &info)) return;
  buffer.resize(static_cast<std::size_t>(info.length));
  // The text ends at the first zero byte, as on the proxy path.
  buffer.resize(std::strlen(buffer.c_str()));
  DirectDatagram(buffer, info.address, info.port);
}

void ReturnsReceiver::ProxyRealBackDataAvailable(TqxUDPSocket& socket) {
  char buffer[kRelayDatagramSize] = {};
  int length = 0;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  try {
    if (!socket.ReceiveBuf(buffer, sizeof buffer, length, address, port)) return;
  } catch (const TUDPException&) {
    // Cleared so that the proxy path counts as not ready after a failed receive; the user sees the
    // reason as a line in the list.
    ReturnsProxyReady = false;
    AddLine("错误：接收回报侦听失败，请检查代理网络是否正常！！");
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(length));
  ProxyDatagram(text.substr(0, text.find('\0')), address, port);
}

// The sender is checked before the pending text is used, so a datagram from elsewhere cannot
// disturb a half-received segment.
void ReturnsReceiver::DirectDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port) {
  if (!IsFromBackEnd(op_, address, port)) return;
  Process(ReturnsPendingText + std::string(bytes), true);
}

void ReturnsReceiver::ProxyDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port) {
  if (!IsFromBackEnd(op_, address, port)) return;
  Process(std::string(bytes), false);
}

void ReturnsReceiver::Process(std::string text, bool direct) {
  // The caller has already put the pending text in front of `text`, so it is cleared here and set
  // again only if a part is left over.
  ReturnsPendingText.clear();
  std::string_view trimmed = plat::Trim(text, " \t\r\n");
  if (trimmed.empty() || trimmed == LastReturnDatagram) return;
  // Only a text beginning with type 3 is remembered, so an exact repeat of it is dropped even when
  // other types came in between. Repeated texts of other types are processed again.
  if (text[0] == '3') LastReturnDatagram = std::string(trimmed);
  std::size_t pos = 0;
  try {
    while (true) {
      std::string_view rest = std::string_view(text).substr(pos);
      // A segment is one type character, five characters of length and the payload. In "1
      // 5hello3   " the first takes 6 + 5 = 11 bytes; the remaining 4 are too few for a header and
      // wait for the next direct datagram.
      if (rest.size() < 6) {
        if (direct) ReturnsPendingText = std::string(rest);
        return;
      }
      std::size_t length = SegmentLength(rest.substr(1, 5));
      if (rest.size() - 6 < length) {
        // The relay delivers whole datagrams only: a part segment there is dropped.
        if (direct) ReturnsPendingText = std::string(rest);
        return;
      }
      if (!Segment(rest[0], rest.substr(6, length), direct)) return;
      pos += 6 + length;
    }
  } catch (const std::exception&) {
    ReturnsPendingText.clear();
  }
}

// False makes Process drop the rest of the text, which happens for a type that does not fit the
// server version and for an empty notice. Unknown types return true and are skipped.
bool ReturnsReceiver::Segment(char type, std::string_view payload, bool direct) {
  std::string_view record = payload.substr(0, payload.find('&'));
  if (type == '1') {
    if (op_.ServerVersion == "2006") return false;
    std::string client = GetField(record, 2);
    std::string display = GetField(record, 0);
    std::string shown = plat::GbkToUtf8(display);
    host_.RefreshOrderList();
    if (host_.NormalTicketShown() && Contains(shown, "撤单成功")) host_.CheckNormalEntrustCode();
    // The search works on GBK bytes: "数量" takes 4 and the skip of 5 also removes the one-byte
    // character after it, so "数量:10主场单号" gives "10".
    std::string amount = plat::GbkToUtf8(Between(display, plat::Utf8ToGbk("数量"), plat::Utf8ToGbk("主场单号"), 5));
    // The amount is compared as text: "10" passes, while "0" and an empty amount do not.
    if (direct && PrefillCloseOption && amount >= "1" && Contains(shown, "开仓")) {
      ClosePrefill p;
      p.Code = GetField(display, 1, ',');
      // Closing takes the opposite side, so an opening sell is prefilled as a buy.
      p.Buy = Contains(shown, "卖出");
      p.Amount = amount;
      p.Price = Between(display, plat::Utf8ToGbk("成价"), plat::Utf8ToGbk("数量"), 5);
      host_.ClosePrefillCandidate(p);
    }
    AddReturnLine(display, client);
  } else if (type == '3') {
    if (op_.ServerVersion != "2006") return false;
    std::string client = GetField(record, 10, ',');
    char status = FirstChar(GetField(record, 20, ','));
    if (host_.NormalTicketShown() && Contains(plat::GbkToUtf8(OrderStatusText(status, op_.ServerVersion)), "撤"))
      host_.CheckNormalEntrustCode();
    ReturnArrived = true;
    std::string display = host_.ProcessRealBackRecord(record);
    std::string entrustNo(plat::Trim(GetField(record, 0, ','), " \t\r\n"));
    // A fill of the user's own client whose order is not yet known is held back until OrdersListed
    // finds the order. When the queue is full, the oldest held fill is dropped without being
    // shown.
    if ((status == '7' || status == '8') && plat::Trim(client, " \t\r\n") == std::to_string(op_.ClientNo) &&
        !host_.OrderKnown(entrustNo)) {
      if (held_.size() >= kMaxHeldFills) held_.pop_front();
      held_.push_back({std::move(entrustNo), std::move(display), std::move(client)});
    } else {
      AddReturnLine(display, client);
    }
  } else if (type == '8') {
    if (plat::Trim(record, " \t\r\n").empty()) return false;
    host_.ShowSystemNotice(plat::GbkToUtf8(GetField(record, 0)));
  }
  return true;
}

void ReturnsReceiver::OrdersListed() {
  for (auto it = held_.begin(); it != held_.end();) {
    if (!host_.OrderKnown(it->entrustNo)) {
      ++it;
      continue;
    }
    // Moved out before the erase, because AddReturnLine takes references and the queue entry is
    // gone by then.
    HeldFill fill = std::move(*it);
    it = held_.erase(it);
    AddReturnLine(fill.display, fill.client);
  }
}

void ReturnsReceiver::AddReturnLine(const std::string& displayGbk, const std::string& client) {
  std::vector<std::string> clients = host_.QueryClients();
  // A client not among the queried ones gets neither a line nor a sound. Held fills meet this
  // check when they are released, against the clients queried at that time.
  if (std::find(clients.begin(), clients.end(), std::string(plat::Trim(client, " \t\r\n"))) == clients.end()) return;
  std::string shown = plat::GbkToUtf8(displayGbk);
  int sound = ReturnSoundEvent(shown);
  AddLine(std::move(shown));
  if (sound >= 0) host_.PlaySoundEvent(sound);
}

// --- Sending -------------------------------------------------------------------------------

bool UdpPushSender::SendToBackEnd(const std::string& datagram) {
  return Send(datagram, returns_, ReturnsProxy, ReturnsProxyReady, op_.ServerAddress, op_.UdpServerPort);
}

bool UdpPushSender::SendToPriceServer(const std::string& datagram) {
  return Send(datagram, price_, PriceProxy, PriceProxyReady, op_.PriceServerAddress, op_.PriceServerPort);
}

bool UdpPushSender::Send(const std::string& datagram, plat::UdpSocket* socket, TqxUDPSocket* proxy, const bool* ready,
                         const std::string& host, int port) {
  // With a proxy in use there is no fallback to the direct socket: an inactive or unready proxy
  // means false.
  if (op_.UseProxy) {
    if (!proxy || !proxy->Active() || !ready || !*ready) return false;
    try {
      return proxy->SendText(datagram, host, port);
    } catch (const TUDPException&) {
      return false;   // the socket has shown its box; a timer tick must go on
    }
  }
  auto address = AddressOf(host);
  if (!socket || !socket->IsOpen() || !address || port <= 0 || port > 65535) return false;
  // A send counts as done only when the whole datagram was accepted.
  return socket->SendTo(datagram.data(), static_cast<int>(datagram.size()), *address,
                        static_cast<std::uint16_t>(port)) == static_cast<int>(datagram.size());
}

}  // namespace deltrex
