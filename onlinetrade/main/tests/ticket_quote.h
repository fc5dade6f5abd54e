// A price server's record of one contract as the window's tickets take it: buy price 3001 (11
// lots), sell price 3003 (12 lots), last 3002, limits 3300/2700.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace deltrex::testing {

inline std::string TicketQuote(const std::string& code) {
  std::vector<std::string> f(47, "1");
  f[0] = code, f[3] = "3002", f[4] = "3001", f[5] = "11", f[7] = "3003", f[8] = "12", f[17] = "3300",
  f[18] = "2700";
  std::string r;
  for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "," : "") + f[i];
  return r;
}

}  // namespace deltrex::testing
