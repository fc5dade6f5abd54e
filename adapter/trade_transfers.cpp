/*
 * Keeps a list of transfers in a small text file, one "serial type" line for each. The path
 * function gives an empty path when there is no folder; saving then returns false and loading
 * returns an empty list. Loading checks serial and type again on every line, so a damaged line
 * costs only itself.
 */
#include "adapter/trade_transfers.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "adapter/trade_reports.h"
#include "adapter/trade_session.h"

namespace kobaltrader {

std::string KeptTransfersPath(const std::string& accountFolder) {
  return accountFolder.empty() ? std::string() : accountFolder + "transfers.unknown";
}

bool SaveKeptTransfers(const std::string& path, const std::vector<KeptTransfer>& transfers) {
  if (path.empty()) return false;
  if (transfers.empty()) {
    std::remove(path.c_str());
    return true;
  }
  std::string text;
  for (const KeptTransfer& t : transfers) text += std::to_string(t.serial) + " " + std::to_string(t.type) + "\n";
  // Written beside and renamed, so that a crash leaves the old list or the new one.
  const std::string temporary = path + ".tmp";
  if (!WriteReportFile(temporary, text, false)) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::vector<KeptTransfer> LoadKeptTransfers(const std::string& path, std::size_t limit) {
  std::vector<KeptTransfer> kept;
  if (path.empty()) return kept;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // The limit counts accepted transfers, so rejected lines do not use it up. A missing file fails
  // the first getline and gives an empty list.
  while (kept.size() < limit && std::getline(in, line)) {
    std::istringstream fields(line);
    KeptTransfer t;
    if (!(fields >> t.serial >> t.type) || t.serial <= 0) continue;
    if (t.type != kRequestBankToFutures && t.type != kRequestFuturesToBank) continue;
    kept.push_back(t);
  }
  return kept;
}

}  // namespace kobaltrader
