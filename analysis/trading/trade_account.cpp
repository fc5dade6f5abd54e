#include "analysis/trading/trade_account.h"

#include <cstdlib>
#include <cstring>

#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"

namespace zenterm {

std::string TradeAccountDir() {
  const TradeAdapterTable& table = TradeAdapter();
  if (!table.GetInvestor) return {};
  char name[64] = {}, investor[64] = {}, password[64] = {};
  table.GetInvestor(name, investor, password);
  // The session password is not needed here and must not linger on the stack.
  volatile char* wipe = password;
  for (std::size_t i = 0; i < sizeof password; ++i) wipe[i] = 0;
  investor[sizeof investor - 1] = 0;
  const std::string id = investor;
  if (!IsSafePathName(id) || id == ".") return {};
  return UserFile(id) + "/";
}

std::string TradeAccountFile(const std::string& name) {
  const std::string dir = TradeAccountDir();
  return dir.empty() ? std::string() : dir + name;
}

std::string TradeDateText() {
  const TradeAdapterTable& table = TradeAdapter();
  if (!table.GetTradeDate) return {};
  char date[32] = {};
  table.GetTradeDate(date);
  date[sizeof date - 1] = 0;
  std::string text = date;
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  return text;
}

unsigned TradeDateNumber() {
  const std::string text = TradeDateText();
  return text.empty() ? 0u : unsigned(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace zenterm
