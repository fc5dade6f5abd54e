// Passwords kept in INI files (the quote password [Server] Password and the proxy password
// [ProxyServer] Password of the user folder's SERVER.INI) are stored in the platform's per-user
// protected form. A value that does not unprotect is clear text from an older file: it is used
// as it stands and stored protected at the next write.
#pragma once

#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

std::string ReadStoredPassword(std::string_view file, std::string_view section, std::string_view key);
// Writes the protected form; false when it cannot be made or written (nothing is written in
// the clear).
bool WriteStoredPassword(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view password);

// The quote account's password: the one kept for this run when the user chose not to save it,
// else [Server] Password of the user folder's SERVER.INI. Any thread.
std::string ReadQuotePassword(const UtilSettings& settings);
// Keeps the password for this run only (the connect dialog, when it is not to be saved);
// empty forgets it.
void SetUnsavedQuotePassword(std::string_view password);

// The account typed for a login that has not succeeded yet. While it is set the quote logins
// read it in place of the stored one, which stays as it is until the connect dialog saves the
// typed one after a successful login. Any thread.
void SetTypedQuoteAccount(std::string_view userName, std::string_view password);
void ClearTypedQuoteAccount();
// The quote account's user name: the typed one while set, else [Server] UserName of the user
// folder's SERVER.INI. Any thread.
std::string ReadQuoteUserName(const UtilSettings& settings);

}  // namespace zenterm
