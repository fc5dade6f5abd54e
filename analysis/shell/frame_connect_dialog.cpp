/*
 * Binds the connect dialog to the main frame: Run hands the dialog this object as its host, and
 * the dialog's callbacks are passed on to the frame's connection or to the application's socket
 * registry.
 */
#include "analysis/shell/frame_connect_dialog.h"

#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

int FrameConnectDialog::Run(bool reconnecting) {
  // IConnectHost is a private base, so *this converts to it only inside the class.
  return RunConnectDialog(frame_.Widget(), *this, frame_.Context().App(), reconnecting);
}

int FrameConnectDialog::ConnectInfoServer(plat::HWND dialog, bool reconnecting, bool updateMarketFiles,
                                          bool useSavedAccount) {
  // The dialog owns the messages of its attempts.
  return frame_.Connection().ConnectInfoServer(dialog, dialog, reconnecting, updateMarketFiles, useSavedAccount);
}

void FrameConnectDialog::StartRealtimeClient(plat::HWND dialog, bool reconnecting) {
  frame_.Connection().StartRealtimeClient(dialog, reconnecting);
}

void FrameConnectDialog::CancelLogin() { frame_.Connection().CancelLogin(); }

SocketRegistry& FrameConnectDialog::Sockets() { return frame_.Context().App().Sockets(); }

}  // namespace zenterm
