// The connect dialog as the main frame runs it: for each server the dialog tries, the frame
// connects and logs the information client in, and after a login it loads the market data and
// makes the real-time client.
#pragma once

#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/frame_services.h"

namespace zenterm {

class TMFrame;

class FrameConnectDialog : public IConnectDialog, private IConnectHost {
 public:
  explicit FrameConnectDialog(TMFrame& frame) : frame_(frame) {}
  // 1 connected, 2 cancelled (or closed after a reconnection), 3 offline browsing.
  int Run(bool reconnecting) override;

 private:
  int ConnectInfoServer(plat::HWND dialog, bool reconnecting, bool updateMarketFiles, bool useSavedAccount) override;
  void StartRealtimeClient(plat::HWND dialog, bool reconnecting) override;
  void CancelLogin() override;
  SocketRegistry& Sockets() override;

  TMFrame& frame_;
};

}  // namespace zenterm
