// The K-line view's information mines.
#include "analysis/charts/tech_form.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"

namespace zenterm {

void TTechForm::LoadInfoMines(bool request) {
  data_.infoMines.clear();
  const STKPTR stock = attributes.stock.Get();
  TMarketData* store = GetMarket(stock.market);
  if (!store) return;
  // InstrumentFile names nothing for a folder or code that may not be a path.
  data_.infoMines = ReadInfoMineFile(store->InstrumentFile(stock.index, "base", std::to_string(kInfoMineIndexKind) + ".idx"));
  if (!request || stock.market > 1 || !HasMarketRight(stock.market, stock.group)) return;
  if (IInfoFileRequests* client = InfoFileClient())
    client->RequestF10Index(stock.market, stock.index, kInfoMineIndexKind, paneId);
}

}  // namespace zenterm
