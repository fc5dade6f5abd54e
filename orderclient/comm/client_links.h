// The link objects the data module makes: TCommClientE, a direct link that can route its events
// through a serial-call worker; TCommClientProxy, a link whose first bytes go into a handshake
// buffer; TCommClientProxySocks, a link through a SOCKS5 proxy (RFC 1928, with the user-name
// and password method of RFC 1929), secured with TLS once the proxy has connected it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "orderclient/comm/server_connection.h"
#include "platform/sync.h"

namespace corvord {

// Where a link may post its events instead of handling them (the serial-call worker). Post*
// returns at once; the target then owns a posted package.
class SerialCallTarget {
 public:
  virtual ~SerialCallTarget() = default;
  virtual void PostIntCall(int funId, std::int64_t value, bool beSync, TCommCorvane* link) = 0;
  virtual void PostPackageCall(int funId, TISO8583Package* pkg, bool beSync, TCommCorvane* link) = 0;
};

class TCommClientE : public TCommCorvane {
 public:
  enum : std::uint8_t { kEventConnected = 1, kEventDisconnected = 2, kEventPackages = 4 };
  static constexpr int kCallConnected = 111;
  static constexpr int kCallDisconnected = 110;
  static constexpr int kCallPackage = 120;

  ~TCommClientE() override;

  void SetSerialCall(SerialCallTarget* target) { serial_ = target; }
  SerialCallTarget* SerialCall() const { return serial_; }
  void SetEventFlags(std::uint8_t flags) { events_ = flags; }
  std::uint8_t EventFlags() const { return events_; }

  void DoConnected();
  void DoDisconnected();
  void ProcessReceivedPackage(TISO8583Package* pkg) override;

 private:
  SerialCallTarget* serial_ = nullptr;
  std::uint8_t events_ = 0;
};

class TCommClientProxy : public TCommClientE {
 public:
  static constexpr int kProxyBufferSize = 4097;

  ~TCommClientProxy() override;

  // Connected to the proxy and through it to the server.
  bool IsConnected() override;
  bool Ready() const { return ready_; }
  // Handshake bytes from the socket: all taken while they fit, none otherwise.
  virtual int OnProxyData(const std::uint8_t* bytes, int length);
  void ResetProxyBuffer();
  // True as soon as the buffer holds n bytes; false when timeoutMs passed first.
  bool WaitProxyBytes(int n, int timeoutMs);
  // The first n buffered bytes (n at most what is buffered).
  std::string ProxyBytes(int n);

  void SetTarget(std::string host, std::uint16_t port);
  // Credentials for the proxy's user-name method (offered when auth is set). Never logged.
  void SetCredentials(bool auth, std::string user, std::string password);
  // How long each handshake step waits for the proxy's answer.
  void SetProxyWait(int ms) { proxyWaitMs_ = ms; }

 protected:
  std::atomic<bool> ready_{false};
  std::string user_, password_;
  bool auth_ = false;
  std::string targetHost_;
  std::uint16_t targetPort_ = 0;
  int proxyWaitMs_ = 4000;

 private:
  std::array<std::uint8_t, kProxyBufferSize + 1> buffer_{};
  int count_ = 0;
  plat::Event data_{true, false};
};

class TCommClientProxySocks : public TCommClientProxy {
 public:
  // Connects to the proxy, asks it for the target, then starts TLS; heartbeats once ready.
  // False with the link not ready on any failure (the proxy connection may stay open).
  bool Open() override;

 private:
  bool Socks5Handshake();
  bool SendBytes(const std::string& bytes);
};

// A direct link to host:port (an empty host or port 0: those of Comm.ini). With link given it is
// made into that object; socket replaces the TLS socket (tests).
std::unique_ptr<TCommClientE> CreateDirectLink(const std::string& host, int port,
                                               std::unique_ptr<TCommClientE> link = nullptr,
                                               std::unique_ptr<plat::SecureClientSocket> socket = nullptr);
std::unique_ptr<TCommClientProxySocks> CreateSocksLink(const std::string& targetHost, int targetPort,
                                                       const std::string& proxyHost, int proxyPort, bool auth,
                                                       const std::string& user, const std::string& password,
                                                       std::unique_ptr<plat::SecureClientSocket> socket = nullptr);

}  // namespace corvord
