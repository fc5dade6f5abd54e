// The adapter's answer lines: every line of the input (one per LF) through each record builder
// and each report line, as the session hands them over.
#include "adapter/trade_records.h"
#include "adapter/trade_reports.h"
#include "adapter/trade_wire.h"
#include "fuzz/fuzz_support.h"

using namespace kobaltrader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(fuzz::AsText(data, size));
  while (!in.Empty()) {
    const std::string_view line = in.Until('\n');
    OrderFromAnswer(line);
    OrderFromPush(line);
    TradeFromAnswer(line);
    TradeFromPush(line, "09:30:00");
    PositionIsHeld(PositionFromAnswer(line));
    ContractFromAnswer(line);
    BankFromAnswer(line);
    CfmmcFromAnswer(line, "8001");
    LoginFromAnswer(line, "8001");
    DataFieldCount(line);
    TodayFundsText(line);
    DayFundsText(line);
    TradeReportLine(line);
    MoneyReportLine(line);
    TransferReportLine(line);
    SettlementText(line);
    ParseHex(line);
  }
  return 0;
}
