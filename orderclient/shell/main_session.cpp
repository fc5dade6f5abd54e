#include "orderclient/shell/main_session.h"

#include <string>
#include <utility>

#include "orderclient/engine/data_module.h"
#include "orderclient/shell/engine_wiring.h"

namespace corvord {

MainSession::MainSession(TDM& dm, ShellWiring& wiring, MainEngine& engine, std::function<void(int)> exitCode)
    : dm_(dm), wiring_(wiring), kit_(dm, wiring), main_(engine, kit_.Parts(), std::move(exitCode)),
      views_(main_, &kit_.ListViews()) {
  // The hosted windows join through the kit's parts; without a maker an action stays disabled.
  kit_.Attach(&main_);
  // The engine's texts, its reconnecting, new messages and data refreshes reach the window.
  wiring_.ShellEvents().SetMainStateLine([this](const std::string& text) { main_.ShowStateInfo(text); });
  wiring_.Targets().SetNewMessagesCheck([this] { main_.CheckNewMessages(); });
  dm_.SetTradingDataViews(&main_);
  dm_.Receive().SetViews(&views_);
}

MainSession::~MainSession() {
  dm_.Receive().SetViews(nullptr);
  dm_.SetTradingDataViews(nullptr);
  wiring_.Targets().SetNewMessagesCheck({});
  wiring_.ShellEvents().SetMainStateLine({});
  kit_.Attach(nullptr);
}

}  // namespace corvord
