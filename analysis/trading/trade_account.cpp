/*
 * Builds per-account file paths and the trading date from what the bound library reports. The
 * investor id becomes a folder name, so it has to pass a name check first. A null slot or a
 * rejected value comes back as an empty string, or as 0 for the numeric date.
 */
#include "analysis/trading/trade_library.h"

#include <cstdlib>
#include <cstring>

#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"

namespace zenterm {

std::string TradeLibrary::AccountDir() const {
  if (!table_.GetInvestor) return {};
  char name[64] = {}, investor[64] = {}, password[64] = {};
  table_.GetInvestor(name, investor, password);
  // The session password is not needed here and must not linger on the stack.
  volatile char* wipe = password;
  // Volatile stores may not be optimised away, although password is not read again.
  for (std::size_t i = 0; i < sizeof password; ++i) wipe[i] = 0;
  investor[sizeof investor - 1] = 0;
  const std::string id = investor;
  if (!IsSafePathName(id) || id == ".") return {};
  return UserFile(settings_, id) + "/";
}

std::string TradeLibrary::AccountFile(const std::string& name) const {
  const std::string dir = AccountDir();
  return dir.empty() ? std::string() : dir + name;
}

std::string TradeLibrary::TradeDate() const {
  if (!table_.GetTradeDate) return {};
  char date[32] = {};
  table_.GetTradeDate(date);
  date[sizeof date - 1] = 0;
  std::string text = date;
  // Exactly eight digits pass: "20240131" gives 20240131 in TradeDateNumber, while "2024-1-3"
  // fails on its dashes.
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  return text;
}

unsigned TradeLibrary::TradeDateNumber() const {
  const std::string text = TradeDate();
  return text.empty() ? 0u : unsigned(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace zenterm
