/*
 * Splits a day's log file into lines, unscrambles them one after another and accepts them once the
 * first has named the requested client. The click handler empties the memo before reading, so
 * after a refusal it stays empty and the reason goes to a message box. A missing file and one that
 * can't be read give the same refusal.
 */
#include "onlinetrade/entrust/order_log_viewer.h"

#include "platform/files.h"

namespace deltrex {
namespace {

// Six plain characters, not a line break: a first line that unscrambles to 1234#13#10rest names
// client 1234 and leaves rest as the first record.
constexpr std::string_view kOwnerMark = "#13#10";
// A day's log is a few thousand lines; anything far larger is not one of ours.
constexpr std::uint64_t kMaxLogBytes = 256ull << 20;

}  // namespace

OrderLogReading ReadOrderLog(std::string_view programDir, int clientNo, int yyyymmdd, const OrderLogKey& key) {
  OrderLogReading r;
  if (yyyymmdd < kFirstOrderLogDay) {
    r.Refusal = "无该天的委托日志！";
    return r;
  }
  const std::string path = OrderLogPath(programDir, clientNo, yyyymmdd);
  std::optional<std::string> bytes = plat::FileExists(path) ? plat::ReadFileBytes(path, kMaxLogBytes) : std::nullopt;
  if (!bytes) {
    r.Refusal = "无该天的委托日志！";
    return r;
  }
  std::string_view all(*bytes);
  bool first = true;
  while (!all.empty()) {
    std::size_t end = all.find('\n');
    // Without a line feed, end is npos: the line takes all that is left and the loop ends after
    // it.
    std::string_view line = all.substr(0, end);
    all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string text = HexToUnscramble(line, key);
    if (first) {
      first = false;
      std::size_t mark = text.find(kOwnerMark);
      if (mark == std::string::npos || text.substr(0, mark) != std::to_string(clientNo)) {
        r.Refusal = "没有权限查看该客户的委托日志!";
        r.Warning = true;
        r.Lines.clear();
        return r;
      }
      text.erase(0, mark + kOwnerMark.size());
    }
    r.Lines.push_back(std::move(text));
  }
  return r;
}

void BitBtnQueryOrderLogClick(SessionModel& model, SessionHost& host, std::string_view programDir, int clientNo,
                              int yyyymmdd, const OrderLogKey& key) {
  SessionModel::Control& memo = model.ticket.orders.log;
  memo.Items.clear();
  memo.Text.clear();
  OrderLogReading r = ReadOrderLog(programDir, clientNo, yyyymmdd, key);
  if (!r.Refusal.empty()) {
    host.CenteredMessageBox(r.Refusal, r.Warning ? BoxType::Warning : BoxType::Information, kButtonsOk);
    return;
  }
  memo.Items = std::move(r.Lines);
}

}  // namespace deltrex
