/*
 * Holds the upgrade files in memory and signs them with one Ed25519 key. The constructor sets that
 * key and the destructor frees it, so signing needs no lock; mu_ guards the file list and the
 * version. Add() checks the name, signs the content and stores both entries, which Listing() and
 * Content() then hand out as copies.
 */
#include "sim/deltrex/upgrade.h"

#include <openssl/evp.h>

namespace sim::deltrex {
namespace {
EVP_PKEY* Key(void* k) { return static_cast<EVP_PKEY*>(k); }
}  // namespace

bool SafeUpgradeName(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  if (name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  if (name.find('/') != std::string::npos) return false;
  size_t levels = 0, start = 0;
  for (;;) {
    const size_t at = name.find('\\', start);
    const std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // An empty part comes from a doubled or trailing '\', so those names are refused as well.
    if (part.empty() || part == "." || part == "..") return false;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, don't count as negative and fail
    // the control character test.
    for (unsigned char ch : part)
      if (ch < 0x20) return false;
    if (at == std::string::npos) break;
    ++levels;
    start = at + 1;
  }
  // Counts separators: "a\b\c.dll" has two and passes, "a\b\c\d.dll" has three and is refused.
  return levels <= 2;
}

UpgradeStore::UpgradeStore(std::optional<std::string> seed32) {
  if (seed32 && seed32->size() == 32)
    key_ = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(seed32->data()), 32);
  // Reached without a seed, and also when the seed isn't exactly 32 bytes long or OpenSSL gives no
  // key for it; the run then gets a random key.
  if (!key_) {
    EVP_PKEY* k = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &k);
    EVP_PKEY_CTX_free(ctx);
    key_ = k;
  }
}

UpgradeStore::~UpgradeStore() { EVP_PKEY_free(Key(key_)); }

std::string UpgradeStore::PublicKey() const {
  std::string out(32, '\0');
  size_t n = 32;
  EVP_PKEY_get_raw_public_key(Key(key_), reinterpret_cast<unsigned char*>(out.data()), &n);
  return out;
}

std::string UpgradeStore::Sign(const std::string& data) const {
  std::string sig(64, '\0');
  size_t n = 64;
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // No digest is named because Ed25519 does its own hashing and takes the whole message in one
  // call.
  EVP_DigestSignInit(md, nullptr, nullptr, nullptr, Key(key_));
  EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &n,
                 reinterpret_cast<const unsigned char*>(data.data()), data.size());
  EVP_MD_CTX_free(md);
  return sig;
}

bool VerifySignature(const std::string& public_key, const std::string& data, const std::string& signature) {
  EVP_PKEY* k = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(public_key.data()), public_key.size());
  // A public key of the wrong length ends here with false.
  if (!k) return false;
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // Compared with 1 because OpenSSL can report errors with other non-zero values.
  const bool ok = EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, k) == 1 &&
                  EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                   reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(k);
  return ok;
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    // High half first: 0x9F gives "9f".
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

bool UpgradeStore::Add(UpgradeFile f, bool unchecked) {
  if (!unchecked && !SafeUpgradeName(f.name)) return false;
  std::lock_guard lock(mu_);
  // Signed before f is moved from. Both entries go in under one lock, so a listing can't show a
  // file without its signature.
  UpgradeFile sig{f.name + ".sig", Sign(f.content), f.date};
  files_.push_back(std::move(f));
  files_.push_back(std::move(sig));
  return true;
}

std::vector<UpgradeFile> UpgradeStore::Listing() const {
  std::lock_guard lock(mu_);
  return files_;
}

std::optional<std::string> UpgradeStore::Content(const std::string& name) const {
  std::lock_guard lock(mu_);
  // If a name was added twice, the earlier content is returned.
  for (const auto& f : files_)
    if (f.name == name) return f.content;
  return std::nullopt;
}

std::string UpgradeStore::Version() const {
  std::lock_guard lock(mu_);
  return version_;
}

void UpgradeStore::SetVersion(std::string v) {
  std::lock_guard lock(mu_);
  version_ = std::move(v);
}

}  // namespace sim::deltrex
