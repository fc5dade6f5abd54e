// The UDP quote records byte by byte, the update hosts with their signed
// update and faults, and the program serving until SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "fixture.h"
#include "sim/corvord/udp_quotes.h"
#include "sim/corvord/upgrade_server.h"

namespace corvord_test {
namespace {

using sim::corvord::Bytes;

// Folds four bytes from the highest address down, so D4 98 00 00 gives 0x98D4 = 39124. The index
// isn't checked: callers assert the record's size first.
int32_t Le32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return int32_t(v);
}

// Cuts at the first NUL, or keeps the full width when there is none, then drops trailing spaces,
// so NUL-padded and space-padded fields compare alike.
std::string Field(const Bytes& b, size_t at, size_t width) {
  std::string s(reinterpret_cast<const char*>(&b[at]), width);
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(BackEnd, UdpRecordsHaveTheirExactLayout) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one and getsockname reads it back.
  // Binding comes before the sends so that the datagrams wait in the socket's buffer.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  server_->SetUdpTarget(ntohs(a.sin_port));
  server_->MoveMarket("IF2701", 3912.4);  // sends a binary record of the change too
  server_->SendUdpRecords("IF2701");

  std::vector<Bytes> got;
  uint16_t from = 0;
  // One try more than the five records expected: the sixth should time out after a second, and a
  // surplus datagram would break the count below.
  for (int i = 0; i < 6; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    // Larger than the longest record checked here (289 bytes), so the size after the resize is the
    // datagram's own and not a truncated one.
    Bytes b(2048);
    sockaddr_in src{};
    socklen_t sl = sizeof src;
    ssize_t n = ::recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&src), &sl);
    b.resize(size_t(n));
    from = ntohs(src.sin_port);
    got.push_back(b);
  }
  ::close(fd);
  ASSERT_EQ(got.size(), 5u);  // the push, then binary, text, short text and the spread
  EXPECT_EQ(from, server_->UdpSourcePort());
  const sim::corvord::Quote q = server_->GetMarket().QuoteOf("IF2701");

  const Bytes& bin = got[1];
  ASSERT_EQ(bin.size(), 193u);
  EXPECT_EQ(bin[0], 'a');
  EXPECT_EQ(bin[1], '5');
  EXPECT_EQ(bin[2], 1);  // the tick 0.2 needs one decimal
  EXPECT_EQ(Field(bin, 3, 33), "IF2701");
  // Prices are integers scaled by the decimals in byte 2: 3912.4 with one decimal is 39124. The
  // next two are the best bid and ask, one tick of 0.2 to either side.
  EXPECT_EQ(Le32(bin, 52), 39124);  // last 3912.4
  EXPECT_EQ(Le32(bin, 104), 39122);
  EXPECT_EQ(Le32(bin, 112), 39126);
  EXPECT_EQ(Le32(bin, 80), q.volume);
  // Rounded, not truncated, because a double times ten may land just under the whole number.
  EXPECT_EQ(Le32(bin, 120), int32_t(std::llround(q.bid[1] * 10)));  // level 2 bid
  EXPECT_EQ(Le32(bin, 176), int32_t(std::llround(q.ask[4] * 10)));  // level 5 ask
  // This field has its high byte first, unlike the neighbours read with Le32.
  const uint32_t last_vol_be = (uint32_t(bin[100]) << 24) | (bin[101] << 16) | (bin[102] << 8) | bin[103];
  EXPECT_EQ(int(last_vol_be), q.last_volume);
  // Nothing moved the market between the push and the requested record, so the two must agree in
  // every byte.
  EXPECT_EQ(bin, got[0]);

  const Bytes& text = got[2];
  ASSERT_EQ(text.size(), 289u);
  EXPECT_NE(text[0], 'a');
  EXPECT_EQ(text[6], '5');
  EXPECT_EQ(Field(text, 17, 7), "IF2701");
  EXPECT_EQ(Field(text, 80, 7), "3912.4");
  EXPECT_EQ(Field(text, 31, 7), "3912.2");
  EXPECT_EQ(Field(text, 94, 10), std::to_string(q.volume));
  EXPECT_EQ(Field(text, 177, 7), "3912.0");  // level 2 bid
  // The best ask is 3912.6 and each level adds a tick: 3912.6 + 4 * 0.2 = 3913.4.
  EXPECT_EQ(Field(text, 261 + 14, 7), "3913.4");  // level 5 ask
  ASSERT_EQ(got[3].size(), 177u);
  // The short text is the first 177 bytes of the full one, so it stops just before the level 2 bid
  // at offset 177.
  EXPECT_TRUE(std::equal(got[3].begin(), got[3].end(), text.begin()));

  const Bytes& spread = got[4];
  ASSERT_EQ(spread.size(), 193u);
  EXPECT_EQ(Field(spread, 3, 33), "IF2701&IF2703");
}

// Ed25519 does its own hashing, so no digest is named and the data goes in with one call. A key
// that can't be built gives false, and both free calls accept null.
bool Verify(const Bytes& key, const Bytes& data, const Bytes& sig) {
  EVP_PKEY* pk = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = pk && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pk) == 1 &&
                  EVP_DigestVerify(ctx, sig.data(), sig.size(), data.data(), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pk);
  return ok;
}

// A plain HTTP GET; the status (0 when the host is unreachable) and the body.
std::pair<int, Bytes> Get(uint16_t port, const std::string& path) {
  // The body is read until recv reports the end, so this relies on the server closing the link
  // after its response.
  const int fd = sim::ConnectLoopback(port);
  if (fd < 0) return {0, {}};
  const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  sim::WriteAll(fd, std::span(reinterpret_cast<const uint8_t*>(req.data()), req.size()));
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, size_t(n));
  ::close(fd);
  const size_t head = all.find("\r\n\r\n");
  // In "HTTP/1.1 200" the status takes characters 9 to 11, hence the minimum of 12. An answer
  // without a full head gives -1, which keeps it apart from the 0 of a failed connect.
  if (all.size() < 12 || head == std::string::npos) return {-1, {}};
  return {std::atoi(all.substr(9, 3).c_str()), Bytes(all.begin() + long(head) + 4, all.end())};
}

// Splits at CRLF and then at the first '=', so a value may hold further ones. Lines without '='
// are skipped, a repeated name keeps its last value, and the last line may lack its CRLF.
std::map<std::string, std::string> Info(const Bytes& body) {
  std::map<std::string, std::string> kv;
  std::string s(body.begin(), body.end());
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find("\r\n", pos);
    if (end == std::string::npos) end = s.size();
    const std::string line = s.substr(pos, end - pos);
    if (auto eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    pos = end + 2;
  }
  return kv;
}

TEST(CorvordUpgrade, SignedUpdateAndItsFaults) {
  sim::EventLog log;
  sim::corvord::UpgradeServer up(log);
  ASSERT_TRUE(up.Start(0, 0));
  // The space is escaped because a bare one would end the path in the request line; FirstInfoUrl
  // gives it unescaped.
  const std::string folder = "/CvTrade7.5%20Update/Default/";
  EXPECT_EQ(up.FirstInfoUrl(), "http://127.0.0.1:" + std::to_string(up.FirstPort()) +
                                   "/CvTrade7.5 Update/Default/TELE.inf");

  auto [status, body] = Get(up.FirstPort(), folder + "TELE.inf");
  ASSERT_EQ(status, 200);
  auto info = Info(body);
  EXPECT_EQ(info["Version"], "7.5.0.3");
  const std::string file = info["File"];
  auto [fs, update] = Get(up.FirstPort(), folder + file);
  auto [ss, sig] = Get(up.FirstPort(), folder + info["Signature"]);
  ASSERT_EQ(fs, 200);
  ASSERT_EQ(ss, 200);
  EXPECT_EQ(std::to_string(update.size()), info["Size"]);
  EXPECT_EQ(sig.size(), 64u);
  EXPECT_TRUE(Verify(up.PublicKey(), update, sig));

  up.SetBadSignature(true);
  // Key and update are the ones that passed above and only the signature is fetched anew, so a
  // failure here comes from the signature alone.
  EXPECT_FALSE(Verify(up.PublicKey(), update, Get(up.FirstPort(), folder + info["Signature"]).second));
  up.SetBadSignature(false);

  up.SetUnsafeName(true);
  auto unsafe = Info(Get(up.SecondPort(), folder + "CNC.inf").second);
  EXPECT_NE(unsafe["File"].find(".."), std::string::npos);
  // 403 shows the name itself was refused; an unknown path gets 404, as checked further down.
  EXPECT_EQ(Get(up.SecondPort(), folder + unsafe["File"]).first, 403);  // and never served
  up.SetUnsafeName(false);

  up.SetFirstHostDown(true);
  // Get returns 0 only when the connection fails, so this proves that the port is closed rather
  // than answering with an error.
  EXPECT_EQ(Get(up.FirstPort(), folder + "TELE.inf").first, 0);
  EXPECT_EQ(Get(up.SecondPort(), folder + "CNC.inf").first, 200);
  EXPECT_EQ(Get(up.SecondPort(), "/elsewhere").first, 404);
  up.Stop();
}

TEST(CorvordProgram, ServesUntilSigterm) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child's standard output becomes the pipe. execl returns only on failure, and _exit then
  // ends the child without running the test program's exit handlers.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execl(CORVORD_SIM_PROGRAM, CORVORD_SIM_PROGRAM, "--quiet", "--seed", "7", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The ports and keys come first, one name=value a line.
  std::string text;
  char buf[512];
  // A read may stop inside a line, so the loop also waits for the newline after the last name;
  // otherwise half a value could be parsed. The first test keeps back() from running on an empty
  // string.
  while (text.find("update_url2=") == std::string::npos || text.back() != '\n') {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::read(out[0], buf, sizeof buf);
    // End of file means the program has gone. It can be seen only because the parent closed its
    // own copy of the write end.
    if (n <= 0) break;
    text.append(buf, size_t(n));
  }
  std::map<std::string, std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (auto eq = line.find('='); eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    pos = end + 1;
  }
  ASSERT_TRUE(lines.count("trade") && lines.count("fingerprint")) << text;
  TlsClient c;
  ASSERT_TRUE(c.Connect(uint16_t(std::stoi(lines["trade"])), lines["fingerprint"])) << c.Error();
  c.Send(LoginRequest(kPersonal, kPersonalPassword));
  auto r = c.Expect(0x13001);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Num(2, 99), 0);

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Death by the signal's default action would make WIFEXITED false, so the program has to catch
  // SIGTERM and return 0 by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(out[0]);
}

}  // namespace
}  // namespace corvord_test
