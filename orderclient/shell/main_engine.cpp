/*
 * Turns the main window's lists and records into the shapes the order work keeps, and back again.
 * Lookups go straight to the data module's tables, so nothing is cached here and each call sees
 * their present content.
 */
#include "orderclient/shell/main_engine.h"

#include <iostream>

#include "platform/eventlog.h"

namespace corvord {

void TdmMainEngine::SetShortCodes(const std::vector<std::string>& lines) {
  dm_.OrderWork().SetShortCodes(NameValueMap(lines));
}

void TdmMainEngine::SetVolMultiples(const std::vector<std::string>& lines) {
  dm_.OrderWork().SetVolMultiples(NameValueMap(lines));
}

void TdmMainEngine::SetDefaultVolumes(const std::vector<DownParamRecord>& records) {
  std::map<std::string, TOrderWork::DefaultVolume> table;
  // A code that occurs twice keeps its last record: A with 1 and 1 followed by A with 5 and 2
  // leaves 5 and 2.
  for (const auto& r : records) table[r.code] = {r.openVol, r.closeVol};
  dm_.OrderWork().SetDefaultVolumes(std::move(table));
}

std::vector<DownParamRecord> TdmMainEngine::DefaultVolumes() {
  std::vector<DownParamRecord> out;
  for (const auto& [code, v] : dm_.OrderWork().DefaultVolumes()) out.push_back({code, v.buy, v.sell});
  return out;
}

const TMoney* TdmMainEngine::Funds(const std::string& account) { return dm_.Tables().Funds.Get(account); }

double TdmMainEngine::SeatAvailable(char exchange) {
  const TMemberMoney* m = dm_.Tables().SeatFunds.Get(std::string(1, exchange));
  // A missing record also reads as 0.0, so callers can't tell it from an empty balance.
  return m ? m->TAvailablefund : 0.0;
}

std::vector<const TMyMsg*> TdmMainEngine::Messages() {
  std::vector<const TMyMsg*> out;
  for (const TMyMsg* m : dm_.Tables().Messages.Values()) out.push_back(m);
  return out;
}

void TdmMainEngine::AddReturnMsg(const std::string& text) { dm_.Receive().AddReturnMsg(text); }

void TdmMainEngine::SetMainWindow(plat::HWND hwnd) {
  // Both holders change together, so the engine and the quote binder don't end up with different
  // windows.
  dm_.Windows().Main = hwnd;
  dm_.BindMarket().SetOwnWindow(hwnd);
}

void TdmMainEngine::LogError(const std::string& text) {
  plat::ReportEvent("Corvord", plat::EventType::Error, 1, text);
  std::cerr << "Corvord: " << text << '\n';
}

}  // namespace corvord
