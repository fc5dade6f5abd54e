// The real quote clients and alarm engine of the program behind the frame's interfaces, and the connect
// path the program uses until the login dialog takes over: the configured server with the
// account of the user folder's SERVER.INI.
#pragma once

#include <memory>

#include "analysis/shell/frame_services.h"
#include "analysis/shell/quote_links.h"

namespace zenterm {

class AppContext;
class InstrumentPicker;

class TMFrame;

// The clients are made in context: its account, settings and sockets.
std::unique_ptr<IQuoteLinkFactory> MakeProgramLinks(AppContext& context);
// The price alarm engine (made when none exists) as the frame sees it, kept by the frame; the
// alarm list adds instruments through the picker (its 添加 items are disabled without one).
std::unique_ptr<IAlarmEngine> MakeProgramAlarms(TMFrame& frame, InstrumentPicker* picker = nullptr);

class DirectConnect : public IConnectDialog {
 public:
  explicit DirectConnect(TMFrame& frame) : frame_(frame) {}
  // 1 connected; otherwise 3 (offline browsing) at the start and 2 on a reconnection.
  int Run(bool reconnecting) override;

 private:
  TMFrame& frame_;
};

}  // namespace zenterm
