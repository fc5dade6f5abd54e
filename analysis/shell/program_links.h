// The real quote clients of the program behind the frame's link interfaces, and the connect
// path the program uses until the login dialog takes over: the configured server with the
// account of the user folder's SERVER.INI.
#pragma once

#include <memory>

#include "analysis/shell/frame_services.h"
#include "analysis/shell/quote_links.h"

namespace zenterm {

class TMFrame;

std::unique_ptr<IQuoteLinkFactory> MakeProgramLinks();

class DirectConnect : public IConnectDialog {
 public:
  explicit DirectConnect(TMFrame& frame) : frame_(frame) {}
  // 1 connected; otherwise 3 (offline browsing) at the start and 2 on a reconnection.
  int Run(bool reconnecting) override;

 private:
  TMFrame& frame_;
};

}  // namespace zenterm
