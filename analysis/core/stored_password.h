// Passwords kept in INI files (the quote password [Server] Password and the proxy password
// [ProxyServer] Password of the user folder's SERVER.INI) are stored in the platform's per-user
// protected form. A value that does not unprotect is clear text from an older file: it is used
// as it stands and stored protected at the next write.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

std::string ReadStoredPassword(std::string_view file, std::string_view section, std::string_view key);
// Writes the protected form; false when it cannot be made or written (nothing is written in
// the clear).
bool WriteStoredPassword(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view password);

// The quote account of one run that no file keeps: the password the user chose not to save and
// the account typed for a login that has not succeeded yet. An application context holds one
// (AppContext::UnsavedAccount()). Any thread.
class UnsavedQuoteAccount {
 public:
  UnsavedQuoteAccount() = default;
  ~UnsavedQuoteAccount();
  UnsavedQuoteAccount(const UnsavedQuoteAccount&) = delete;
  UnsavedQuoteAccount& operator=(const UnsavedQuoteAccount&) = delete;

  // The quote account's password: the typed one while set, else the one kept for this run, else
  // [Server] Password of the user folder's SERVER.INI.
  std::string ReadPassword(const UtilSettings& settings) const;
  // The quote account's user name: the typed one while set, else [Server] UserName of the user
  // folder's SERVER.INI.
  std::string ReadUserName(const UtilSettings& settings) const;
  // Keeps the password for this run only (the connect dialog, when it is not to be saved);
  // empty forgets it.
  void SetUnsavedPassword(std::string_view password);
  // While the typed account is set the quote logins read it in place of the stored one, which
  // stays as it is until the connect dialog saves the typed one after a successful login.
  void SetTyped(std::string_view userName, std::string_view password);
  void ClearTyped();

 private:
  mutable std::mutex m_;
  std::string password_;
  bool typed_ = false;   // typedUser_ and typedPassword_ hold the account of a login under way
  std::string typedUser_;
  std::string typedPassword_;
};

}  // namespace zenterm
