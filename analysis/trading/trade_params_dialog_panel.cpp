// The trading panel opens its options dialog.
#include "analysis/core/user_settings.h"
#include "analysis/trading/column_width_dialog.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_params_dialog.h"
#include "platform/modal_form.h"

namespace zenterm {

int TTradePanel::ShowTradeParams(int tab) {
  TradeOptionEnv env;
  env.accountIni = TradeAccountFile("Consign.ini");
  const TradeAdapterTable& t = TradeAdapter();
  env.tradeSystem = t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
  env.contracts = TradableContracts().Data();
  env.contractCount = TradableContracts().Count();
  env.shortNames = &tables.shortNames;
  env.frame = host_.FrameWindow();
  env.setColumns = [this](QWidget* owner) {
    TSetPositionColDlg dialog(owner, ListColumnWidths(), TradeAccountFile("Tradecol.ini"),
                              ProgramFile("..\\cfg\\Tradecol.ini"));
    if (plat::ShowModalForm(dialog) == plat::mrOk) ApplyColumnWidths(dialog.widths);
  };
  const int result = RunTradeOptions(Widget(), settings, env, tab);
  if (result == plat::mrOk) Panel7Resize(true);
  return result;
}

}  // namespace zenterm
