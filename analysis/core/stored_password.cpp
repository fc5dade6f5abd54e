/*
 * Seals passwords on their way into an INI file and unseals them on the way out, and puts an
 * in-memory account in front of the stored one. The account's readers check memory under the mutex
 * and go to SERVER.INI only when nothing there applies.
 */
#include "analysis/core/stored_password.h"

#include <mutex>

#include "analysis/core/secret_wipe.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/protect.h"

namespace zenterm {

std::string ReadStoredPassword(std::string_view file, std::string_view section, std::string_view key) {
  std::string stored = plat::IniGetString(file, section, key, "");
  if (stored.empty()) return stored;
  if (std::optional<std::string> plain = plat::Unprotect(stored)) return *plain;
  return stored;
}

bool WriteStoredPassword(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view password) {
  // An empty password is stored as an empty value without sealing; ReadStoredPassword returns it
  // before trying to unprotect.
  if (password.empty()) return plat::IniWriteString(file, section, key, "");
  std::optional<std::string> sealed = plat::Protect(password);
  return sealed && plat::IniWriteString(file, section, key, *sealed);
}

UnsavedQuoteAccount::~UnsavedQuoteAccount() {
  WipeSecret(password_);
  WipeSecret(typedPassword_);
}

std::string UnsavedQuoteAccount::ReadPassword(const UtilSettings& settings) const {
  {
    std::lock_guard lock(m_);
    // The flag decides, not the text: a typed empty password is returned as empty and does not
    // fall through to the stored one.
    if (typed_) return typedPassword_;
    if (!password_.empty()) return password_;
  }
  // Read after the block ends, so the mutex is not held during file access.
  return ReadStoredPassword(UserFile(settings, "SERVER.INI"), "Server", "Password");
}

std::string UnsavedQuoteAccount::ReadUserName(const UtilSettings& settings) const {
  {
    std::lock_guard lock(m_);
    if (typed_) return typedUser_;
  }
  return plat::IniGetString(UserFile(settings, "SERVER.INI"), "Server", "UserName", "");
}

void UnsavedQuoteAccount::SetTyped(std::string_view userName, std::string_view password) {
  std::lock_guard lock(m_);
  // Wiped before assign, which may move to another buffer or leave the tail of a longer password
  // behind.
  WipeSecret(typedPassword_);
  typed_ = true;
  typedUser_.assign(userName);
  typedPassword_.assign(password);
}

void UnsavedQuoteAccount::ClearTyped() {
  std::lock_guard lock(m_);
  typed_ = false;
  typedUser_.clear();
  WipeSecret(typedPassword_);
}

void UnsavedQuoteAccount::SetUnsavedPassword(std::string_view password) {
  std::lock_guard lock(m_);
  WipeSecret(password_);
  password_.assign(password);
}

}  // namespace zenterm
