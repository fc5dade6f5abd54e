/*
 * Ties the order engines to the data module: the adapter passes the engines' requests on to the
 * module, and the module's order and quote events come back through the installed hooks and are
 * handed to the engines. Both engines work through the host object, so it is made before them and
 * outlives them, and the hooks are installed last, once there is an engine behind each of them.
 */
#include "orderclient/windows/auto_engines.h"

#include "orderclient/share/global.h"

namespace corvord {

bool TdmAutoHost::Available() { return ProtocolAtLeast22(); }
bool TdmAutoHost::CloseTodayAdaptive() { return Global().Config.CloseTodayAdaptive; }

std::string TdmAutoHost::RegisteredCode(std::string_view code) {
  std::string contract = dm_.OrderWork().RegisteredCode(code);
  return contract.empty() ? dm_.OrderWork().RegisteredCommodity(code) : contract;
}

std::unique_ptr<TAutoEngines> TAutoEngines::Start(TDM& dm, bool timer) {
  if (!ProtocolAtLeast22()) return nullptr;
  return std::make_unique<TAutoEngines>(dm, std::make_unique<TdmAutoHost>(dm), timer);
}

TAutoEngines::TAutoEngines(TDM& dm, std::unique_ptr<AutoHost> host, bool timer) : dm_(dm), host_(std::move(host)) {
  const std::string folder = dm.DataFolder();
  hit_ = std::make_unique<TAutoHit>(*host_, folder + "HitParam.dat");
  spread_ = std::make_unique<TAutoSpread>(*host_, folder + "Spread.dat", folder + "SpreadParam.dat", dm.ConfigFile());
  if (timer) timer_ = std::make_unique<SecondTimer>([this] { OnTick(); });
  dm_.SetAutoEngines(this);
}

TAutoEngines::~TAutoEngines() {
  // The hooks go first, so that no event reaches engines that are being destroyed; the timer
  // follows, before the engines its callback uses.
  dm_.SetAutoEngines(nullptr);
  timer_.reset();
}

void TAutoEngines::OnTick() {
  spread_->OnTick();
  hit_->OnTick();
}

void TAutoEngines::OrderChanged(TOrderRec& order) {
  hit_->OrderChanged(order);
  spread_->OrderChanged(order);
}

void TAutoEngines::QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote& before) {
  hit_->QuoteChanged(&rec, &before);
}

void TAutoEngines::CmbQuoteChanged(RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2) {
  spread_->QuoteChanged(&cmb, &leg1, &leg2);
}

bool TAutoEngines::GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const {
  return spread_->GetSpreadParam(std::string(leg1), std::string(leg2), m1, m2);
}

}  // namespace corvord
