/*
 * Speaks the client side of the trade link over one blocking loopback socket. Send puts an 80-byte
 * header before an enciphered body; answers climb from ReadBytes through ReadPacket, which checks
 * and deciphers one packet, to ReadReply, which joins packets until one is not marked as
 * continued. Call pairs the two directions and takes the next answer on the socket as its own, so
 * earlier answers must be read first. A timeout, a closed connection or a malformed packet comes
 * back as an empty optional.
 */
#include "sim/deltrex/tests/client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>

#include "sim/gbk.h"

namespace deltrextest {
namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The output buffer is fixed at 1 MiB, so a body that inflates to more fails just like a corrupt
// one. n goes in as the capacity and comes back as the real length.
std::optional<std::string> Inflate(const std::string& in) {
  std::string out(1 << 20, '\0');
  uLongf n = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), uLong(in.size())) !=
      Z_OK)
    return std::nullopt;
  out.resize(n);
  return out;
}

}  // namespace

std::vector<std::string> Reply::Rows() const { return sim::deltrex::SplitRows(body); }

std::vector<std::string> Reply::Fields(size_t row) const {
  const auto rows = Rows();
  return row < rows.size() ? sim::deltrex::SplitFields(sim::FromGbk(rows[row])) : std::vector<std::string>{};
}

TradeClient::TradeClient(uint16_t port, sim::deltrex::CipherSettings cipher) : cipher_(std::move(cipher)) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TradeClient::~TradeClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool TradeClient::SendRaw(const std::string& bytes) {
  return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

bool TradeClient::Send(int function, const std::string& body) {
  // The header as the field table lays it out, written here field by field.
  const std::string enc = sim::deltrex::TableDesCipher(sim::ToGbk(body), cipher_, true);
  // Runs from 1 to 9999 and then back to 1, so the number never outgrows four characters.
  sequence_ = sequence_ >= 9999 ? 1 : sequence_ + 1;
  std::string h(80, ' ');
  auto put = [&](size_t at, const std::string& v) { h.replace(at, v.size(), v); };
  char num[16];
  h[0] = 0x01;
  put(1, "0001");
  put(5, "00");
  put(7, std::string(8, '\0'));
  put(15, "0");
  put(17, "11");
  put(19, "23");
  std::snprintf(num, sizeof num, "%04d", function);
  put(21, num);
  put(25, "0");
  // Counts the bytes after GBK conversion and enciphering, since those are what follows the header
  // on the wire.
  std::snprintf(num, sizeof num, "%5zu", enc.size());
  put(26, num);
  put(31, "   50");
  put(68, std::to_string(sequence_));
  return SendRaw(h + enc);
}

// The timeout covers each wait for data, not the whole read. With n of 0 the loop never runs and
// an empty string comes back, which lets a packet without a body through.
std::optional<std::string> TradeClient::ReadBytes(size_t n, int timeout_ms) {
  std::string out;
  while (out.size() < n) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
    if (got <= 0) return std::nullopt;
    out.append(buf, size_t(got));
  }
  return out;
}

bool TradeClient::WaitClosed(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  char c;
  // Only an orderly close gives 0; a byte still unread gives 1 and so false.
  return ::recv(fd_, &c, 1, 0) == 0;
}

std::optional<Packet> TradeClient::ReadPacket(int timeout_ms) {
  auto head = ReadBytes(80, timeout_ms);
  if (!head || (*head)[0] != 0x01) return std::nullopt;
  const std::string len = Trim(head->substr(26, 5));
  // Digits only: std::stoul would throw on letters and would accept a minus sign.
  if (len.empty() || len.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  auto body = ReadBytes(std::stoul(len), timeout_ms);
  if (!body) return std::nullopt;
  auto plain = sim::deltrex::ApplyCipher((*head)[19], *body, cipher_, false);
  if (!plain) return std::nullopt;
  return Packet{*head, *plain};
}

std::optional<Reply> TradeClient::ReadReply(int timeout_ms) {
  Reply r;
  for (;;) {
    auto p = ReadPacket(timeout_ms);
    if (!p) return std::nullopt;
    r.packets.push_back(*p);
    r.body += p->body;
    if (p->Flag(16) != '1') break;
  }
  const Packet& last = r.packets.back();
  if (last.Flag(5) == '1') {
    // Inflating waits for the joined body, because the packets carry pieces of one compressed
    // stream.
    auto inflated = Inflate(r.body);
    if (!inflated) return std::nullopt;
    r.body = *inflated;
  }
  r.error = last.Flag(25);
  r.message = Trim(sim::FromGbk(last.Text(36, 32)));
  return r;
}

std::optional<Reply> TradeClient::Call(int function, const std::string& body, int timeout_ms) {
  if (!Send(function, body)) return std::nullopt;
  return ReadReply(timeout_ms);
}

std::optional<Reply> TradeClient::Login(int client, const std::string& password, const std::string& kind) {
  auto r = Call(5100, "0||" + std::to_string(client) + "|||" + password + "|6.1.3.0042|" + kind + "|1|0|");
  // Only an accepted login replaces the pair that Prefix builds on; a refused one leaves the
  // earlier pair in place.
  if (r && r->error == '0') {
    client_ = client;
    password_ = password;
  }
  return r;
}

}  // namespace deltrextest
