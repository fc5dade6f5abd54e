// Stands in for the secure client socket library of the order terminal (CreateClient, FreeClient
// and the client object's notify, connect, send, close, timer, address, key and cipher calls): a
// TLS 1.3 client over the platform's sockets that accepts only the server certificate whose
// SHA-256 fingerprint it was given, with its own receive and timer threads.
//
// Inside TLS the key-index cipher and the transform are the identity: the stream is already
// private and the server reads the frames as they stand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// What the socket calls back, on its own threads: OnReceive on the receive thread with every
// received byte not yet consumed (what it does not consume is offered again with the next data);
// OnTimer on the timer thread; OnConnected on the thread that connects; OnDisconnected once per
// connection that was up, on the receive thread, whatever ended it (the peer, an error, Close).
// An exception escaping a callback is dropped there: none crosses into the socket's threads.
class SecureSocketNotify {
 public:
  virtual ~SecureSocketNotify() = default;
  virtual void OnConnected() = 0;
  virtual int OnReceive(const std::uint8_t* bytes, int length) = 0;
  virtual void OnDisconnected() = 0;
  virtual void OnTimer() = 0;
  virtual void OnLog(std::string_view text) = 0;
};

class SecureClientSocket {
 public:
  virtual ~SecureClientSocket() = default;

  // The object whose callbacks run from now on (nullptr: none).
  virtual void SetNotify(SecureSocketNotify* notify) = 0;
  // The server certificate's SHA-256 fingerprint as hex (colons and blanks ignored, any case).
  // Without one every server is refused.
  virtual void SetServerFingerprint(std::string_view sha256Hex) = 0;
  // Longest wait of a connect, of a TLS handshake and of a send that cannot go on (ms).
  virtual void SetConnectTimeout(int ms) = 0;
  // false: Connect makes a plain TCP connection that StartSecure later turns into TLS (a proxy's
  // handshake runs in between). true (the default): Connect makes the TLS link at once.
  virtual void SetSecureOnConnect(bool on) = 0;

  // Connects and returns when connected or failed. Closes a connection that is up first.
  virtual bool Connect(std::string_view host, std::uint16_t port) = 0;
  // Starts TLS on a plain connection and waits for the handshake; a failure closes the link.
  virtual bool StartSecure() = 0;
  // Bytes that went out (fewer than length when the link failed or stayed blocked).
  virtual int Send(const std::uint8_t* data, int length) = 0;
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  // Calls OnTimer every ms while set; 0 stops, and returns once a call under way has ended
  // (unless made from that call).
  virtual void SetTimer(int ms) = 0;
  // The local IPv4 address of the connection ("" when none).
  virtual std::string AddressText() const = 0;
  // True when the last Connect or StartSecure failed because the server showed a certificate
  // other than the pinned one (not for a missing pin, a lost line or a time-out).
  virtual bool PinRefused() const = 0;

  // Key indexes 0 and 1; the ciphers behind them, and the transform, copy the bytes unchanged.
  // length is the input's length on the way in and the output's on the way out; false when the
  // output does not fit in outSize.
  virtual void SetKey(int index, std::string_view key) = 0;
  virtual bool Transform(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) = 0;
  virtual bool Encrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) = 0;
  virtual bool Decrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) = 0;
};

// A TLS 1.3 client socket.
std::unique_ptr<SecureClientSocket> CreateSecureClient();

// "AB:CD:..." or "abcd..." to 32 bytes; empty when it is not a SHA-256 fingerprint.
std::string ParseFingerprint(std::string_view text);

}  // namespace plat
