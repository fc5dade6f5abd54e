/*
 * Decodes frame payloads and drives one loopback socket for the server tests. Reads go through
 * Fill(), which receives into buf_, and Read(), which takes bytes from its front; the HTTP head,
 * frame and answer readers build on that pair. WaitClosed() receives by itself but appends to the
 * same buffer, so byte order holds.
 */
#include "sim/tests/raw_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sim/net.h"

namespace simtest {

// Codes are read most significant bit first: 256 ends the data, 257 widens the codes by one bit,
// 258 starts the dictionary afresh at 259. Input that runs out, even inside a code, returns 0 just
// as 256 does.
int LzwDecode(std::span<const uint8_t> in, Bytes& out, size_t capacity, LzwTrace* trace) {
  if (in.size() < 5 || std::memcmp(in.data(), "WMC15", 5) != 0) return 203;
  size_t pos = 5;
  uint8_t cur = 0, mask = 0x80;
  auto read_code = [&](int width, uint32_t& code) {
    code = 0;
    for (int i = 0; i < width; ++i) {
      if (mask == 0x80) {
        if (pos >= in.size()) return false;
        cur = in[pos++];
      }
      code = code << 1 | ((cur & mask) ? 1 : 0);
      mask = mask == 1 ? 0x80 : uint8_t(mask >> 1);
    }
    if (trace) trace->codes.push_back(code);
    return true;
  };
  std::vector<std::pair<uint32_t, uint8_t>> dict(35072);  // prefix, character
  for (;;) {
    int width = 9;
    uint32_t next = 259, code = 0;
    if (!read_code(width, code) || code == 256) return 0;
    out.push_back(uint8_t(code));
    uint32_t prev = code;
    uint8_t first = uint8_t(code);
    for (;;) {
      // At the default capacity 16,379 bytes may still be followed by an end code; 16,380 give 201
      // before another code is read.
      if (out.size() > capacity - 5) return 201;
      if (!read_code(width, code) || code == 256) return 0;
      if (code == 258) {
        if (trace) ++trace->resets;
        break;
      }
      if (code == 257) {
        if (trace) ++trace->widenings;
        if (++width > 16) return 206;
        continue;
      }
      if (code > next) return 206;
      // A code equal to next names the entry about to be added: the previous string plus its own
      // first character. After 97, code 259 expands to "aa", which makes "aaa" in all.
      uint32_t c = code == next ? prev : code;
      if (c >= 35023) return 206;
      std::string s;
      // The chain yields characters last to first, hence the reverse; the size limit stops a chain
      // that never reaches a literal.
      while (c >= 256) {
        if (c > 32767 || s.size() >= 35023) return 206;
        s.push_back(char(dict[c].second));
        c = dict[c].first;
      }
      s.push_back(char(c));
      std::reverse(s.begin(), s.end());
      if (code == next) s.push_back(char(first));
      if (out.size() + s.size() > capacity) return 201;
      out.insert(out.end(), s.begin(), s.end());
      first = uint8_t(s[0]);
      dict[next++] = {prev, first};
      prev = code;
    }
  }
}

std::optional<Bytes> Inflate(std::span<const uint8_t> in) {
  Bytes out(16384);
  uLongf n = out.size();
  if (uncompress(out.data(), &n, in.data(), uLong(in.size())) != Z_OK) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<Bytes> DecodePayload(const sim::FrameHeader& h, std::span<const uint8_t> body) {
  if (!h.compressed) return Bytes(body.begin(), body.end());
  Bytes out;
  // A body without the marker gives 203 and falls through to zlib, as does any other LZW failure;
  // the partial output is dropped.
  if (LzwDecode(body, out) == 0) return out;
  return Inflate(body);
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::Connect(uint16_t port) {
  fd_ = sim::ConnectLoopback(port);
  return fd_ >= 0;
}

bool RawClient::Send(std::span<const uint8_t> b) {
  size_t done = 0;
  while (done < b.size()) {
    // MSG_NOSIGNAL makes a closed peer a false return instead of a SIGPIPE that would end the test
    // process.
    ssize_t r = ::send(fd_, b.data() + done, b.size() - done, MSG_NOSIGNAL);
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool RawClient::Send(const std::string& text) {
  return Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool RawClient::SendFrame(uint8_t code, std::span<const uint8_t> body) { return Send(sim::MakeFrame(code, body)); }

// One deadline covers all receives of a call. Bytes beyond n, or received before a time-out, stay
// in buf_ for the next read.
bool RawClient::Fill(size_t n, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (buf_.size() < n) {
    int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return false;
    uint8_t tmp[65536];
    ssize_t r = ::recv(fd_, tmp, sizeof tmp, 0);
    if (r <= 0) return false;
    receives_.push_back(size_t(r));
    buf_.insert(buf_.end(), tmp, tmp + r);
  }
  return true;
}

std::optional<Bytes> RawClient::Read(size_t n, int timeout_ms) {
  if (!Fill(n, timeout_ms)) return std::nullopt;
  Bytes out(buf_.begin(), buf_.begin() + std::ptrdiff_t(n));
  buf_.erase(buf_.begin(), buf_.begin() + std::ptrdiff_t(n));
  return out;
}

std::optional<Bytes> RawClient::ReadSome(size_t n, int timeout_ms) {
  if (buf_.empty() && !Fill(1, timeout_ms)) return std::nullopt;
  n = std::min(n, buf_.size());
  return Read(n, 0);
}

std::optional<std::string> RawClient::ReadHttpHead(int timeout_ms) {
  std::string head;
  while (head.size() < 8192) {
    // Single bytes leave whatever follows the blank line in buf_; the time-out applies to each
    // byte, not to the whole head.
    auto b = Read(1, timeout_ms);
    if (!b) return std::nullopt;
    head.push_back(char((*b)[0]));
    if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) return head;
  }
  return std::nullopt;
}

std::optional<Frame> RawClient::ReadFrame(int timeout_ms) {
  auto head = Read(sim::kHeaderSize, timeout_ms);
  if (!head) return std::nullopt;
  Frame f;
  f.header = sim::DecodeHeader(*head);
  auto body = Read(f.header.body_length, timeout_ms);
  if (!body) return std::nullopt;
  f.body = *body;
  auto payload = DecodePayload(f.header, f.body);
  if (!payload) return std::nullopt;
  f.payload = *payload;
  return f;
}

std::vector<Frame> RawClient::ReadAnswer(int timeout_ms) {
  std::vector<Frame> out;
  while (auto f = ReadFrame(timeout_ms)) {
    out.push_back(*f);
    // Of three parts, index 2 ends the answer (2 + 1 >= 3); a count of 0 or 1 ends it after one
    // frame.
    if (f->header.part_index + 1 >= f->header.part_count) break;
  }
  return out;
}

std::optional<Frame> RawClient::ReadFrameWithCode(uint8_t code, int timeout_ms) {
  while (auto f = ReadFrame(timeout_ms))
    if (f->header.code == code) return f;
  return std::nullopt;
}

bool RawClient::WaitClosed(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return false;
    uint8_t tmp[4096];
    ssize_t r = ::recv(fd_, tmp, sizeof tmp, 0);
    if (r <= 0) return true;
    buf_.insert(buf_.end(), tmp, tmp + r);
  }
}

}  // namespace simtest
