// The trading panel's parameters: the part over the panel's settings and lists.
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"

namespace zenterm {

// Lets the parameters part work on the panel through its host interface: each override forwards to
// the panel or to something the panel holds, so no settings or lists are copied here.
class TTradePanel::ParametersGlue : public TradeParametersHost {
 public:
  explicit ParametersGlue(TTradePanel& panel) : p(panel), part(*this) {}

  TradeLibrary& Library() override { return p.library_; }
  TradeSessionSettings& SessionSettings() override { return p.settings; }
  QWidget* DialogOwner() const override { return p.Widget(); }
  plat::HWND FrameWindow() const override { return p.host_.FrameWindow(); }
  EArray<ShortContractName>& ShortNames() override { return p.tables.shortNames; }
  TradeColumnWidths ListColumnWidths() override { return p.ListsPart().ListColumnWidths(); }
  void ApplyColumnWidths(const TradeColumnWidths& widths) override { p.ListsPart().ApplyColumnWidths(widths); }
  void Relayout() override { p.LayOutForState(true); }
  void ApplySettings(const TradeSessionSettings& before) override { p.ApplyParameters(before); }

  TTradePanel& p;
  // Declared after p because members are built in declaration order: p is already bound when part
  // receives this object as its host.
  TradeParameters part;
};

TradeParameters& TTradePanel::Parameters() const {
  // Built on first use and then kept; the glue holds a plain reference, so it must not be used
  // after the panel is gone.
  if (!parameters_) parameters_ = std::make_shared<ParametersGlue>(const_cast<TTradePanel&>(*this));
  return parameters_->part;
}

}  // namespace zenterm
