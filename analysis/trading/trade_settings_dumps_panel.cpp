// The trading panel's settings dumps, run by the condition-order and pending-order saves.
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_settings_dumps.h"

namespace zenterm {

void TTradePanel::LogPendingSettings() { zenterm::LogPendingSettings(library_, tables.orders); }

}  // namespace zenterm
