#include "analysis/core/stored_password.h"

#include <mutex>

#include "analysis/core/secret_wipe.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/protect.h"

namespace zenterm {
namespace {

struct UnsavedPassword {
  std::mutex m;
  std::string password;
  bool typed = false;   // typedUser and typedPassword hold the account of a login under way
  std::string typedUser;
  std::string typedPassword;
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

std::string ReadQuotePassword(const UtilSettings& settings) {
  {
    UnsavedPassword& u = Unsaved();
    std::lock_guard lock(u.m);
    if (u.typed) return u.typedPassword;
    if (!u.password.empty()) return u.password;
  }
  return ReadStoredPassword(UserFile(settings, "SERVER.INI"), "Server", "Password");
}

std::string ReadQuoteUserName(const UtilSettings& settings) {
  {
    UnsavedPassword& u = Unsaved();
    std::lock_guard lock(u.m);
    if (u.typed) return u.typedUser;
  }
  return plat::IniGetString(UserFile(settings, "SERVER.INI"), "Server", "UserName", "");
}

void SetTypedQuoteAccount(std::string_view userName, std::string_view password) {
  UnsavedPassword& u = Unsaved();
  std::lock_guard lock(u.m);
  WipeSecret(u.typedPassword);
  u.typed = true;
  u.typedUser.assign(userName);
  u.typedPassword.assign(password);
}

void ClearTypedQuoteAccount() {
  UnsavedPassword& u = Unsaved();
  std::lock_guard lock(u.m);
  u.typed = false;
  u.typedUser.clear();
  WipeSecret(u.typedPassword);
}

void SetUnsavedQuotePassword(std::string_view password) {
  UnsavedPassword& u = Unsaved();
  std::lock_guard lock(u.m);
  WipeSecret(u.password);
  u.password.assign(password);
}

}  // namespace zenterm
