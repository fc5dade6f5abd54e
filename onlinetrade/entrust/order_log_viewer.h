// The order log page: shows the day's order log of the logged-in client, unscrambled. A file
// whose first line names another client is refused and nothing of it is shown.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/stored_text.h"

namespace deltrex {

// The first day the terminal wrote order logs.
inline constexpr int kFirstOrderLogDay = 20080501;

struct OrderLogReading {
  StringList Lines;      // the records (GBK), the first without its owner prefix
  std::string Refusal;   // UTF-8; empty when the file was read
  bool Warning = false;  // the refusal is a warning (another client's file), else information
};

// Reads <programDir>/<client>/Log/<day>.log; only the logged-in client's folder is ever opened.
OrderLogReading ReadOrderLog(std::string_view programDir, int clientNo, int yyyymmdd, const OrderLogKey& key = {});

// BitBtnQueryOrderLogClick: empties the memo mmoOrder, then shows the day's records or the
// refusal in a box.
void BitBtnQueryOrderLogClick(SessionModel& model, SessionHost& host, std::string_view programDir, int clientNo,
                              int yyyymmdd, const OrderLogKey& key = {});

}  // namespace deltrex
