#include "analysis/trading/trade_parameters.h"

#include "analysis/core/user_settings.h"
#include "analysis/trading/column_width_dialog.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_params_dialog.h"
#include "platform/modal_form.h"

namespace zenterm {

int TradeParameters::Show(int tab) {
  TradeOptionEnv env;
  env.accountIni = host_.Library().AccountFile("Consign.ini");
  const TradeAdapterTable& t = host_.Library().Table();
  // The entry is a function pointer that may be null; the system number is then 0.
  env.tradeSystem = t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
  env.contracts = host_.Library().Contracts().Data();
  env.contractCount = host_.Library().Contracts().Count();
  env.shortNames = &host_.ShortNames();
  env.frame = host_.FrameWindow();
  // Called while the options dialog is open; new column widths are applied only on mrOk.
  env.setColumns = [this](QWidget* owner) {
    TSetPositionColDlg dialog(owner, host_.ListColumnWidths(), host_.Library().AccountFile("Tradecol.ini"),
                              ProgramFile("..\\cfg\\Tradecol.ini"));
    if (plat::ShowModalForm(dialog) == plat::mrOk) host_.ApplyColumnWidths(dialog.widths);
  };
  const int result = RunTradeOptions(host_.DialogOwner(), host_.SessionSettings(), env, tab);
  if (result == plat::mrOk) host_.Relayout();
  return result;
}

void TradeParameters::Run(bool optionTab) {
  // A copy, not a reference, because the dialog edits the host's settings in place. ApplySettings
  // runs whatever the dialog returned.
  const TradeSessionSettings before = host_.SessionSettings();
  if (dialog)
    dialog(optionTab);
  else
    (void)Show(optionTab ? 1 : 0);
  host_.ApplySettings(before);
}

}  // namespace zenterm
