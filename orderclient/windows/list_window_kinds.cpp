#include "orderclient/windows/list_window_kinds.h"

#include "orderclient/engine/data_module.h"
#include "orderclient/windows/general_query_window.h"
#include "orderclient/windows/local_orders_window.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/positions_window.h"

namespace corvord {

std::unique_ptr<TFatherForm> MakeListWindow(ListKind kind, ListEngine& engine, ListHost& host) {
  switch (kind) {
    case ListKind::Orders: return std::make_unique<TDownList_Form>(engine, host);
    case ListKind::LocalOrders: return std::make_unique<TLocalFind_Form>(engine, host);
    case ListKind::GeneralQuery: return std::make_unique<TfrmCurrentQuery>(engine, host);
    case ListKind::Positions: return std::make_unique<TAllHoldFind_Form>(engine, host);
  }
  return nullptr;
}

void ListNotifier::ShowOrder(TOrderRec* order) {
  if (orders) orders->OnOrderChanged(order);
  if (localOrders) localOrders->OnLocalOrderChanged(order);
}

void ListNotifier::ShowPosition(TOrderRec* position) {
  if (positions) positions->OnPositionChanged(position);
}

void ListNotifier::ShowPositionTotal(TSumHold* total) {
  if (positions) positions->OnSumHoldChanged(total);
}

TTradeTables& DataModuleListEngine::Tables() { return dm_.Tables(); }
std::recursive_mutex& DataModuleListEngine::DataLock() { return dm_.Receive().DataLock(); }
TOrderWork& DataModuleListEngine::Work() { return dm_.OrderWork(); }
char DataModuleListEngine::UserType() { return dm_.UserType(); }
RecSingleQuote* DataModuleListEngine::SingleQuote(std::string_view code) { return dm_.GetSingleQuote(code); }
RecCmbQuote* DataModuleListEngine::CmbQuote(std::string_view leg1, std::string_view leg2) {
  return dm_.GetCmbQuote(leg1, leg2);
}
std::string DataModuleListEngine::StyleFolder() { return dm_.StyleFolder(); }
std::string DataModuleListEngine::ConfigFile() { return dm_.ConfigFile(); }

}  // namespace corvord
