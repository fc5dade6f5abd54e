/*
 * Keeps the order of the order ticket's fields as a list of names in a GBK text file, one name per
 * line. LoadFieldOrder returns the lines unchecked, BindFieldNames reconciles them with the names
 * a form has, MoveFieldName shifts one entry and SaveFieldOrder writes the list back.
 */
#include "orderclient/windows/field_order.h"

#include <algorithm>

#include "orderclient/share/trading_records.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

const std::vector<std::string>& TicketFormFieldNames() {
  static const std::vector<std::string> names = {"买/卖",    "开/平",    "条件",     "触发方式", "委托数量",
                                                 "委托价格", "触发价格", "客户帐号", "数量倍率", "数量增量",
                                                 "价格增量", "下单次数", "合约代码"};
  return names;
}

// Loaded order wins, unknown and repeated names are dropped, and missing ones follow in form
// order: loaded B, X, B with form A, B, C gives B, A, C.
std::vector<std::string> BindFieldNames(const std::vector<std::string>& loaded, const std::vector<std::string>& form) {
  std::vector<std::string> out;
  auto known = [&](const std::string& n) { return std::find(form.begin(), form.end(), n) != form.end(); };
  auto taken = [&](const std::string& n) { return std::find(out.begin(), out.end(), n) != out.end(); };
  for (const std::string& n : loaded)
    if (known(n) && !taken(n)) out.push_back(n);
  for (const std::string& n : form)
    if (!taken(n)) out.push_back(n);
  return out;
}

std::optional<std::vector<std::string>> LoadFieldOrder(const std::string& file) {
  const auto bytes = plat::ReadFileBytes(file, 1 << 20);
  // An unreadable file gives nullopt, a file without names an empty list.
  if (!bytes) return std::nullopt;
  std::vector<std::string> names;
  std::size_t at = 0;
  // Splitting before the conversion works because no GBK trail byte equals a line feed.
  while (at <= bytes->size()) {
    std::size_t end = bytes->find('\n', at);
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = TrimText(plat::GbkToUtf8(line));
    if (!line.empty()) names.push_back(line);
    at = end + 1;
  }
  return names;
}

bool SaveFieldOrder(const std::vector<std::string>& names, const std::string& file) {
  std::string out;
  for (const std::string& n : names) out += plat::Utf8ToGbk(n) + "\r\n";
  return plat::WriteFileAtomic(file, out);
}

// At either end, such as index 0 moved up, the list stays unchanged and the result is false.
bool MoveFieldName(std::vector<std::string>& names, int index, bool up) {
  const int to = up ? index - 1 : index + 1;
  if (index < 0 || index >= static_cast<int>(names.size()) || to < 0 || to >= static_cast<int>(names.size()))
    return false;
  std::swap(names[index], names[to]);
  return true;
}

}  // namespace corvord
