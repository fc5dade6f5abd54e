// The order terminal's two update hosts, plain HTTP on 127.0.0.1. Each serves
// its information file and the update with a detached Ed25519 signature.
//
// Information file (ASCII, INI form):
//   [Update]
//   Version=7.5.0.3
//   File=CvTrade-7.5.0.3.upd      (a bare name, fetched beside the information file)
//   Size=<bytes>
//   Sha256=<64 hex digits>
//   Signature=CvTrade-7.5.0.3.upd.sig   (64 raw bytes: Ed25519 over the update)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

#include "sim/corvord/package.h"
#include "sim/net.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace sim::corvord {

// The update folder and the two information files' names on the hosts.
constexpr const char* kUpdateFolder = "/CvTrade7.5 Update/Default/";
constexpr const char* kFirstInfoName = "TELE.inf";
constexpr const char* kSecondInfoName = "CNC.inf";

class UpgradeServer {
 public:
  explicit UpgradeServer(EventLog& log);
  ~UpgradeServer();
  UpgradeServer(const UpgradeServer&) = delete;
  UpgradeServer& operator=(const UpgradeServer&) = delete;

  bool Start(uint16_t first_port, uint16_t second_port);
  void Stop();
  uint16_t FirstPort() const { return first_port_; }
  uint16_t SecondPort() const { return second_port_; }
  // "http://127.0.0.1:P/CvTrade7.5 Update/Default/TELE.inf" and the CNC one.
  std::string FirstInfoUrl() const;
  std::string SecondInfoUrl() const;
  // The raw 32-byte Ed25519 public key the client checks signatures with.
  Bytes PublicKey() const;
  std::string PublicKeyHex() const;

  void SetUpdate(std::string version, std::string file_name, Bytes content);

  // Faults: the first host refuses connections; the signature does not match
  // the update; the information file names a file with "..".
  void SetFirstHostDown(bool on);
  void SetBadSignature(bool on) { bad_signature_ = on; }
  void SetUnsafeName(bool on) { unsafe_name_ = on; }
  int Requests() const { return requests_; }

  // What a GET of `path` (percent-decoded) answers: status and body.
  std::pair<int, Bytes> Answer(const std::string& path);

 private:
  std::string InfoFile();
  Bytes Sign(const Bytes& content) const;

  EventLog& log_;
  EVP_PKEY* key_ = nullptr;
  std::unique_ptr<TcpServer> first_, second_;
  uint16_t first_port_ = 0, second_port_ = 0;
  mutable std::mutex mu_;
  std::string version_ = "7.5.0.3", file_name_ = "CvTrade-7.5.0.3.upd";  // guarded by mu_
  Bytes content_;                                                       // guarded by mu_
  std::atomic<bool> bad_signature_{false}, unsafe_name_{false};
  std::atomic<int> requests_{0};
};

// Percent-decodes a request path ("%20" -> ' '); nullopt for a broken escape.
std::optional<std::string> DecodeUrlPath(const std::string& path);

}  // namespace sim::corvord
