// The main window's UDP listeners: the back end's returns and the price server's quotes, each
// straight or through its relay.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

#include "onlinetrade/main/main_hosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QStyle>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/move_label.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/checked_number.h"
#include "platform/text.h"
#include "platform/date_picker.h"

namespace deltrex {

// Opens the returns channel first and, only if the login has the quote service, the price channel.
// UseProxy decides for both whether a relay socket or a direct socket is used. A channel that
// can't be opened is reported through the receiver or the log and doesn't stop the other one.
void TfrmMain::OpenUdpListeners() {
  // Builds a relay socket and returns whether it could be activated. All handlers are set before
  // SetActive, so that nothing raised during activation is lost. After a failure the socket object
  // still exists, which lets the caller set a handler on it or take its pointer without a null
  // test.
  auto relay = [this](std::unique_ptr<TqxUDPSocket>& socket, std::function<void(TqxUDPSocket&)> onData) {
    socket = std::make_unique<TqxUDPSocket>();
    socket->Broadcast = false;
    // User and password are passed on only when the proxy asks for a login; otherwise both are
    // empty.
    socket->Proxy = {true, op_.ProxyHost, plat::LeadingInteger<int>(op_.ProxyPort), op_.ProxyAuth ? op_.ProxyUser : "",
                     op_.ProxyAuth ? op_.ProxyPassword : ""};
    socket->OnDataAvailable = std::move(onData);
    socket->OnMessage = [this](const std::string& text) { hosts_->Log(text); };
    socket->OnError = [this](TqxUDPSocket&, int kind, int& code) {
      hosts_->Log("UDP relay error " + std::to_string(kind) + ": " + WinsockErrorText(code));
      code = 0;   // reported in the returns list; a receive thread must not die of it
    };
    try {
      socket->SetActive(true);
      return true;
    } catch (const TUDPException& e) {
      hosts_->Log(e.what());
      return false;
    }
  };
  if (op_.UseProxy) {
    receiver_.ReturnsProxyReady = relay(ReturnsRelaySocket, [this](TqxUDPSocket& s) {
      receiver_.ProxyRealBackDataAvailable(s);
      SyncFromModel();
    });
    if (!receiver_.ReturnsProxyReady) receiver_.ProxyRealBackError();
  } else {
    // A local copy goes into the call, so op_ gets the port only after the socket has opened; a
    // failed attempt leaves the configured value alone.
    int port = op_.LocalReturnPort;
    if (OpenPushSocket(WSocketRealBack, op_.ServerAddress, port)) {
      op_.LocalReturnPort = port;
      WSocketRealBack.SetReadHandler([this] {
        receiver_.WSocketRealBackDataAvailable(WSocketRealBack, 0);
        SyncFromModel();
      });
    } else {
      receiver_.WSocketRealBackError();
    }
  }
  // udp_ borrows the socket, which ReturnsRelaySocket goes on owning; replacing the socket means
  // setting this pointer again. The ready flag is passed by address, so later changes to it are
  // seen without another call.
  udp_.ReturnsProxy = ReturnsRelaySocket.get();
  udp_.ReturnsProxyReady = &receiver_.ReturnsProxyReady;
  if (!op_.ShowQuotes) return;
  if (op_.UseProxy) {
    PriceRelayReady = relay(PriceRelaySocket, [this](TqxUDPSocket& s) { ProxyPriceDataAvailable(s); });
    // Replaces the handler set by relay, so price errors are reported as price errors. During
    // activation the general handler was still in place.
    PriceRelaySocket->OnError = [this](TqxUDPSocket&, int, int& code) {
      receiver_.WSocketPriceError();
      code = 0;
    };
  } else {
    int port = op_.LocalPricePort;
    if (OpenPushSocket(WSocketPrice, op_.PriceServerAddress, port)) {
      op_.LocalPricePort = port;
      WSocketPrice.SetReadHandler([this] {
        // The view covers only the d.length bytes received, not the whole 8192, and it points into
        // this local buffer. Whatever must outlive the call has to be copied.
        std::string buffer(8192, '\0');
        plat::Datagram d;
        if (WSocketPrice.ReceiveFrom(buffer.data(), static_cast<int>(buffer.size()), &d))
          QuoteBoard().PriceDatagram(std::string_view(buffer.data(), static_cast<std::size_t>(d.length)), d.address,
                                     d.port);
      });
    } else {
      receiver_.WSocketPriceError();
    }
  }
  udp_.PriceProxy = PriceRelaySocket.get();
  udp_.PriceProxyReady = &PriceRelayReady;
}

// --- quote board ---
void TfrmMain::ProxyPriceDataAvailable(TqxUDPSocket& socket) {
  // Three outcomes: an exception ends the relay's ready state, a false result is dropped silently,
  // and a datagram that was read goes to the quote board with its sender.
  char buffer[kRelayDatagramSize] = {};
  int length = 0;
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  bool read = false;
  try {
    read = socket.ReceiveBuf(buffer, kRelayDatagramSize, length, host, port);
  } catch (const TUDPException&) {
    // udp_ holds the address of this flag, so it learns of the failure at once.
    PriceRelayReady = false;
    receiver_.AddLine("错误：接收行情侦听失败，请检查代理网络是否正常！！");
    SyncFromModel();
    return;
  }
  if (!read) return;
  // The clamp keeps the view inside the buffer whatever length is reported: -1 becomes 0, and a
  // length above kRelayDatagramSize becomes kRelayDatagramSize.
  QuoteBoard().RelayedPriceDatagram(
      std::string_view(buffer, static_cast<std::size_t>(std::clamp(length, 0, kRelayDatagramSize))), host, port);
}

}  // namespace deltrex
