// The upgrade files the back end offers (9001 to 9003): each file with a
// detached Ed25519 signature beside it ("name.sig", 64 bytes), made with the
// run's signing key; the public key is what a deployment gives the client.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim::deltrex {

struct UpgradeFile {
  std::string name;  // relative, at most two folder levels separated by '\'
  std::string content;
  std::string date = "20261218";
};

class UpgradeStore {
 public:
  // A fresh key pair, or one derived from a 32-byte seed (reproducible runs).
  explicit UpgradeStore(std::optional<std::string> seed32 = std::nullopt);
  ~UpgradeStore();
  UpgradeStore(const UpgradeStore&) = delete;
  UpgradeStore& operator=(const UpgradeStore&) = delete;

  // Adds a file and its signature; names with "..", a leading '\' or '/', or a
  // drive letter are refused (false) unless `unchecked` (a fault for tests).
  bool Add(UpgradeFile f, bool unchecked = false);
  // Files in offering order, each followed by its signature file.
  std::vector<UpgradeFile> Listing() const;
  std::optional<std::string> Content(const std::string& name) const;

  std::string Version() const;
  void SetVersion(std::string v);
  // The 32-byte raw public key.
  std::string PublicKey() const;
  std::string Sign(const std::string& data) const;

 private:
  mutable std::mutex mu_;
  void* key_ = nullptr;  // EVP_PKEY
  std::string version_ = "6.1.3.0042";
  std::vector<UpgradeFile> files_;
};

bool SafeUpgradeName(const std::string& name);
// Checks a detached signature with a raw public key (tests and clients' checks).
bool VerifySignature(const std::string& public_key, const std::string& data, const std::string& signature);
std::string Hex(const std::string& bytes);

}  // namespace sim::deltrex
