#include "analysis/core/stored_password.h"

#include <mutex>

#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/protect.h"

namespace zenterm {
namespace {

struct UnsavedPassword {
  std::mutex m;
  std::string password;
};

UnsavedPassword& Unsaved() {
  static UnsavedPassword u;
  return u;
}

}  // namespace

std::string ReadStoredPassword(std::string_view file, std::string_view section, std::string_view key) {
  std::string stored = plat::IniGetString(file, section, key, "");
  if (stored.empty()) return stored;
  if (std::optional<std::string> plain = plat::Unprotect(stored)) return *plain;
  return stored;
}

bool WriteStoredPassword(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view password) {
  if (password.empty()) return plat::IniWriteString(file, section, key, "");
  std::optional<std::string> sealed = plat::Protect(password);
  return sealed && plat::IniWriteString(file, section, key, *sealed);
}

std::string ReadQuotePassword() {
  {
    UnsavedPassword& u = Unsaved();
    std::lock_guard lock(u.m);
    if (!u.password.empty()) return u.password;
  }
  return ReadStoredPassword(UserFile("SERVER.INI"), "Server", "Password");
}

void SetUnsavedQuotePassword(std::string_view password) {
  UnsavedPassword& u = Unsaved();
  std::lock_guard lock(u.m);
  u.password.assign(password);
}

}  // namespace zenterm
