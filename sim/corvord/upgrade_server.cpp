/*
 * Answers HTTP GETs for the update folder on two loopback hosts that share one state. Each
 * connection's HttpHandler gathers the request, decodes the path and passes it to
 * UpgradeServer::Answer, which builds the information text, the update or its signature on
 * request, so a changed update or fault switch shows in later answers. The update's version, name
 * and content sit behind mu_; the fault switches and the request count are atomic. Start must run
 * before SetFirstHostDown, which needs the first host's server and port.
 */
#include "sim/corvord/upgrade_server.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace sim::corvord {

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// One HTTP request per connection: read to the blank line, answer, close.
class HttpHandler : public Handler {
 public:
  HttpHandler(UpgradeServer& s, EventLog& log) : server_(s), log_(log) {}

  void OnBytes(Connection& c, std::span<const uint8_t> bytes) override {
    // Bytes that arrive after the answer are dropped, so a connection never gets a second
    // response.
    if (answered_) return;
    request_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Tested before the search for the blank line, so the buffer cannot keep growing; even a
    // complete request above 8192 bytes gets 400.
    if (request_.size() > 8192) return Reply(c, 400, {});
    if (request_.find("\r\n\r\n") == std::string::npos) return;
    const size_t sp1 = request_.find(' ');
    // A missing first space carries npos over to sp2, so one test below covers both. In "GET /a
    // HTTP/1.1" the spaces are at 3 and 6 and the target is "/a".
    const size_t sp2 = sp1 == std::string::npos ? sp1 : request_.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || request_.compare(0, sp1, "GET") != 0) return Reply(c, 400, {});
    const std::string target = request_.substr(sp1 + 1, sp2 - sp1 - 1);
    // Decoding comes before Answer's checks, so a ".." sent as "%2e%2e" is seen there in plain
    // form.
    auto path = DecodeUrlPath(target);
    if (!path) return Reply(c, 400, {});
    log_.Add("upgrade GET " + *path);
    auto [status, body] = server_.Answer(*path);
    Reply(c, status, body);
  }

 private:
  void Reply(Connection& c, int status, const Bytes& body) {
    answered_ = true;
    const char* text = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 403 ? "Forbidden" : "Bad Request";
    char head[256];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: application/octet-stream\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  status, text, body.size());
    // Head and body are joined as bytes, because the body may hold zeros that would end a C
    // string.
    Bytes out(head, head + std::strlen(head));
    out.insert(out.end(), body.begin(), body.end());
    c.Send(std::move(out));
    c.CloseAfterSend();
  }

  UpgradeServer& server_;
  EventLog& log_;
  std::string request_;
  bool answered_ = false;
};

}  // namespace

std::optional<std::string> DecodeUrlPath(const std::string& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // Two hex digits must follow the '%': "%2" at the end is refused, "%20" passes. Checking first
    // also keeps stoi from throwing on text that is not hex.
    if (i + 2 >= path.size() || !std::isxdigit(uint8_t(path[i + 1])) || !std::isxdigit(uint8_t(path[i + 2])))
      return std::nullopt;
    out += char(std::stoi(path.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

UpgradeServer::UpgradeServer(EventLog& log) : log_(log) {
  // Null if key generation fails; Start then returns false and PublicKey gives an empty result.
  key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  const char demo[] = "demo update of the order terminal\n";
  // The -1 leaves out the literal's terminating zero.
  content_.assign(demo, demo + sizeof demo - 1);
}

UpgradeServer::~UpgradeServer() {
  // The hosts stop before the key is freed, because answering a signature request uses it.
  Stop();
  EVP_PKEY_free(key_);
}

bool UpgradeServer::Start(uint16_t first_port, uint16_t second_port) {
  auto factory = [this](const std::shared_ptr<Connection>&) -> std::unique_ptr<Handler> {
    return std::make_unique<HttpHandler>(*this, log_);
  };
  first_ = std::make_unique<TcpServer>("upgrade host 1", factory, log_);
  second_ = std::make_unique<TcpServer>("upgrade host 2", factory, log_);
  if (!key_ || !first_->Start(first_port) || !second_->Start(second_port)) return false;
  // The ports actually bound are kept for the URLs and for bringing the first host back.
  first_port_ = first_->Port();
  second_port_ = second_->Port();
  return true;
}

void UpgradeServer::Stop() {
  if (first_) first_->Stop();
  if (second_) second_->Stop();
}

void UpgradeServer::SetFirstHostDown(bool on) {
  if (on) {
    first_->Stop();  // the port refuses connections from now on
  } else {
    // Coming back builds a new server on the remembered port, so URLs given out earlier still fit.
    first_ = std::make_unique<TcpServer>(
        "upgrade host 1",
        [this](const std::shared_ptr<Connection>&) -> std::unique_ptr<Handler> {
          return std::make_unique<HttpHandler>(*this, log_);
        },
        log_);
    first_->Start(first_port_);
  }
}

std::string UpgradeServer::FirstInfoUrl() const {
  // The folder's space stays unescaped here. A request must send it as "%20", since the handler
  // ends the target at the next space.
  return "http://127.0.0.1:" + std::to_string(first_port_) + kUpdateFolder + kFirstInfoName;
}

std::string UpgradeServer::SecondInfoUrl() const {
  return "http://127.0.0.1:" + std::to_string(second_port_) + kUpdateFolder + kSecondInfoName;
}

Bytes UpgradeServer::PublicKey() const {
  Bytes raw(32);
  size_t n = raw.size();
  if (!key_ || EVP_PKEY_get_raw_public_key(key_, raw.data(), &n) != 1) return {};
  raw.resize(n);
  return raw;
}

std::string UpgradeServer::PublicKeyHex() const {
  const Bytes k = PublicKey();
  return Hex(k.data(), k.size());
}

void UpgradeServer::SetUpdate(std::string version, std::string file_name, Bytes content) {
  std::lock_guard lock(mu_);
  version_ = std::move(version);
  file_name_ = std::move(file_name);
  content_ = std::move(content);
}

Bytes UpgradeServer::Sign(const Bytes& content) const {
  Bytes sig(64);
  size_t n = sig.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // No digest is named because Ed25519 hashes internally and signs the whole message in one call.
  const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
                  EVP_DigestSign(ctx, sig.data(), &n, content.data(), content.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return {};
  sig.resize(n);
  return sig;
}

std::string UpgradeServer::InfoFile() {
  // Takes mu_ itself, so no caller may hold it. Size, hash and name then describe the same update.
  std::lock_guard lock(mu_);
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(content_.data(), content_.size(), md, &n, EVP_sha256(), nullptr);
  // Only the text changes; Answer still serves the update under its plain name.
  const std::string name = unsafe_name_ ? "../" + file_name_ : file_name_;
  return "[Update]\r\nVersion=" + version_ + "\r\nFile=" + name + "\r\nSize=" + std::to_string(content_.size()) +
         "\r\nSha256=" + Hex(md, n) + "\r\nSignature=" + name + ".sig\r\n";
}

std::pair<int, Bytes> UpgradeServer::Answer(const std::string& path) {
  // Counted before any check, so refused requests are included.
  ++requests_;
  // Nothing outside the update folder, and no way out of it.
  if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos) return {403, {}};
  const std::string folder = kUpdateFolder;
  if (path.compare(0, folder.size(), folder) != 0) return {404, {}};
  const std::string name = path.substr(folder.size());
  if (name == kFirstInfoName || name == kSecondInfoName) {
    const std::string info = InfoFile();
    return {200, Bytes(info.begin(), info.end())};
  }
  Bytes content;
  std::string file;
  {
    // Copies name and content together, so they belong to one update and signing runs without the
    // lock.
    std::lock_guard lock(mu_);
    content = content_;
    file = file_name_;
  }
  if (name == file) return {200, content};
  if (name == file + ".sig") {
    Bytes sig = Sign(content);
    // Flips one bit in the middle byte: the length stays right but verification fails.
    if (bad_signature_ && !sig.empty()) sig[sig.size() / 2] ^= 0x40;
    return {200, sig};
  }
  return {404, {}};
}

}  // namespace sim::corvord
