// Internal to the socket layer (not for callers): what socket.cpp tells the asynchronous notifier,
// so that recv, send, accept, connect and close re-enable or cancel notices as WinSock does.
#pragma once

#include "platform/socket.h"

namespace plat::detail {

void NoteRecv(SOCKET s);          // a recv, recvfrom or accept was made
void NoteSendBlocked(SOCKET s);   // a send could not take everything (would block)
void NoteConnecting(SOCKET s);    // a non-blocking connect is under way
void NoteConnected(SOCKET s);     // a blocking connect succeeded
void NoteListening(SOCKET s);     // listen was called
// Cancels every notice of the socket. True when its watcher lives on another thread and
// closes the socket there itself.
bool ForgetSocket(SOCKET s);

}  // namespace plat::detail
