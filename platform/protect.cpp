/*
 * Seals text with AES-256-GCM under a random per-user key and opens it again. Protect and
 * Unprotect both get the key from UserKey, which reads the key file, or makes it when there is
 * none, and then serves a copy kept in memory. A sealed value is the prefix followed by the Base64
 * form of nonce, ciphertext and tag, in that order. Every failure comes back as an empty optional,
 * and text is returned only once its tag has matched.
 */
#include "platform/protect.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace plat {
namespace {

constexpr std::string_view kPrefix = "ZP1:";   // also the associated data: a value names its scheme
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Base64 with the URL alphabet and no padding: no character means anything to an INI line.
std::string Encode64(const std::string& in) {
  // The one byte "M" (77) gives 19, "T", and leaves two bits, 01; padded with zeros they make 16,
  // "Q".
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : in) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 0x3F]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3F]);
  return out;
}

std::optional<std::string> Decode64(std::string_view in) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    // strchr also finds the terminating NUL, which would decode as 64, so a NUL is refused first.
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    if (!p) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(p - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Each byte string has just one accepted spelling: "TQ" gives "M", while "TR" leaves a set bit
  // and a lone "T" leaves six bits, so both are refused.
  if (bits >= 6 || (acc & ((1u << bits) - 1)) != 0) return std::nullopt;   // not what Encode64 writes
  return out;
}

std::string KeyDir() { return UserConfigDir() + "zen-keys"; }

// Reads the key file; nullopt when it is missing (errno ENOENT) or unusable.
std::optional<Key> ReadKey(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Key key{};
  struct stat st;
  // Checked on the open descriptor, so the file examined is the one read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            st.st_size == static_cast<off_t>(kKeySize) &&
            ::read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  if (ok && (st.st_mode & 0077)) ::fchmod(fd, 0600);
  ::close(fd);
  if (!ok) {
    OPENSSL_cleanse(key.data(), key.size());
    // A wrong size or owner sets no errno; a stale ENOENT here would make LoadOrCreateKey take the
    // key for missing.
    errno = EINVAL;
    return std::nullopt;
  }
  return key;
}

// The user's key: read, or made once. Two programs making it at the same moment agree through
// the link, which only the first can make.
std::optional<Key> LoadOrCreateKey() {
  std::string dir = KeyDir();
  ::mkdir(UserConfigDir().c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  // This decides, not the mkdir results, which also fail when the folder exists. lstat makes a
  // symbolic link fail the folder test.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
  if ((st.st_mode & 0077) && ::chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  std::string path = dir + "/protect.key";
  if (auto key = ReadKey(path)) return key;
  if (errno != ENOENT) return std::nullopt;   // a damaged key is never replaced: it may still be needed

  Key fresh{};
  if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return std::nullopt;
  // In the key's own folder, because a hard link cannot cross file systems.
  std::string temp = dir + "/protect.key.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);   // mode 0600
  if (fd < 0) return std::nullopt;
  bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) && ::fsync(fd) == 0;
  ::close(fd);
  OPENSSL_cleanse(fresh.data(), fresh.size());
  bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  // Kept before unlink can change errno. EEXIST means another program's key came first, and the
  // final ReadKey then returns that one.
  int linkErr = errno;
  ::unlink(temp.c_str());
  if (!linked && !(written && linkErr == EEXIST)) return std::nullopt;
  return ReadKey(path);
}

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}
std::optional<Key>& CachedKey() {
  static std::optional<Key> k;
  return k;
}

std::optional<Key> UserKey() {
  std::lock_guard lock(KeyMutex());
  // A failure is not remembered: the optional stays empty and the next call tries again.
  if (!CachedKey()) CachedKey() = LoadOrCreateKey();
  return CachedKey();
}

// The cipher fetched once (each use of the library's named cipher fetches it again); the
// named one when the fetch fails.
const EVP_CIPHER* Aes256Gcm() {
  static std::once_flag once;
  static EVP_CIPHER* fetched = nullptr;
  std::call_once(once, [] { fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr); });
  return fetched ? fetched : EVP_aes_256_gcm();
}

// AES-256-GCM in one direction; false when the library refuses or (decrypting) the tag is wrong.
bool Gcm(bool encrypt, const Key& key, const unsigned char* nonce, const std::string& in, std::string* out,
         unsigned char* tag) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  // GCM output is as long as its input, so this size is enough in both directions.
  out->assign(in.size(), '\0');
  int len = 0, fin = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out->data());
  auto* src = reinterpret_cast<const unsigned char*>(in.data());
  auto* aad = reinterpret_cast<const unsigned char*>(kPrefix.data());
  bool ok = EVP_CipherInit_ex(ctx, Aes256Gcm(), nullptr, key.data(), nonce, encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx, nullptr, &len, aad, static_cast<int>(kPrefix.size())) == 1 &&
            EVP_CipherUpdate(ctx, dst, &len, src, static_cast<int>(in.size())) == 1;
  // The tag must be set before the final step, which checks it; when encrypting it exists only
  // after that step.
  if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1;
  if (ok) ok = EVP_CipherFinal_ex(ctx, dst + len, &fin) == 1;
  if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // A failed decryption has already written unverified text to the buffer, so it is wiped.
  if (!ok) {
    OPENSSL_cleanse(out->data(), out->size());
    out->clear();
  }
  return ok;
}

}  // namespace

std::optional<std::string> Protect(std::string_view plain) {
  auto key = UserKey();
  // The limit keeps the length within the int that Gcm casts it to.
  if (!key || plain.size() > (1u << 30)) return std::nullopt;
  unsigned char nonce[kNonceSize], tag[kTagSize];
  // A nonce must not repeat under one key, so each call draws a new one and equal texts seal
  // differently.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
  std::string sealed;
  if (!Gcm(true, *key, nonce, std::string(plain), &sealed, tag)) return std::nullopt;
  // Five bytes of text make 12 + 5 + 16 = 33 bytes, so 44 characters after the prefix.
  std::string blob(reinterpret_cast<char*>(nonce), sizeof nonce);
  blob += sealed;
  blob.append(reinterpret_cast<char*>(tag), sizeof tag);
  return std::string(kPrefix) + Encode64(blob);
}

std::optional<std::string> Unprotect(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  auto blob = Decode64(text.substr(kPrefix.size()));
  // Exactly 28 bytes is a sealed empty text; with fewer, the length subtraction below would wrap.
  if (!blob || blob->size() < kNonceSize + kTagSize) return std::nullopt;
  auto key = UserKey();
  if (!key) return std::nullopt;
  auto* nonce = reinterpret_cast<const unsigned char*>(blob->data());
  unsigned char tag[kTagSize];
  std::memcpy(tag, blob->data() + blob->size() - kTagSize, kTagSize);
  std::string sealed = blob->substr(kNonceSize, blob->size() - kNonceSize - kTagSize);
  std::string plain;
  if (!Gcm(false, *key, nonce, sealed, &plain, tag)) return std::nullopt;
  return plain;
}

// Fetches the cipher ahead of its first use; a Protect running meanwhile waits in call_once for
// the same fetch.
ProtectionWarmup::ProtectionWarmup() : thread_([] { Aes256Gcm(); }) {}

ProtectionWarmup::~ProtectionWarmup() {
  if (thread_.joinable()) thread_.join();
}

namespace testhooks {
// Wipes only the copy in memory; the next use goes back to the key file.
void ForgetProtectKey() {
  std::lock_guard lock(KeyMutex());
  if (CachedKey()) OPENSSL_cleanse(CachedKey()->data(), kKeySize);
  CachedKey().reset();
}
}  // namespace testhooks

}  // namespace plat
