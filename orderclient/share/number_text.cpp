#include "orderclient/share/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "orderclient/share/trading_records.h"

namespace corvord {

bool ParseNumber(std::string_view text, double& value) {
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseInt(std::string_view text, int& value) {
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  value = v;
  return true;
}

}  // namespace corvord
