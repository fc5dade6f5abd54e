#include "analysis/core/stored_password.h"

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
  if (password.empty()) return plat::IniWriteString(file, section, key, "");
  std::optional<std::string> sealed = plat::Protect(password);
  return sealed && plat::IniWriteString(file, section, key, *sealed);
}

}  // namespace zenterm
