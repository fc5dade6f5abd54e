// Stands in for the platform's per-user data protection of stored secrets (CryptProtectData,
// CryptUnprotectData): AES-256-GCM under a random key of the user, made on first use and kept in
// the user's configuration folder, readable by the user alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

// The protected form of the bytes: printable ASCII that an INI value can hold. nullopt when the
// user's key can neither be read nor made.
std::optional<std::string> Protect(std::string_view plain);
// The bytes back; nullopt for anything Protect did not make with this user's key (clear text
// from an older file, a changed or cut value, another user's value).
std::optional<std::string> Unprotect(std::string_view protectedText);

// Sets up the cipher on a thread of its own: the library's first use (its configuration and
// providers) would otherwise take the first caller's time. Going, it waits for that thread.
class ProtectionWarmup {
 public:
  ProtectionWarmup();
  ~ProtectionWarmup();
  ProtectionWarmup(const ProtectionWarmup&) = delete;
  ProtectionWarmup& operator=(const ProtectionWarmup&) = delete;

 private:
  std::thread thread_;
};

namespace testhooks {
// Forgets the key read so far, so that the next call reads the key file again.
void ForgetProtectKey();
}

}  // namespace plat
