// Stands in for the order terminal's certificate library on a USB key: a software token, one
// PKCS#12 file opened with the PIN, answering the library's five calls with its result codes.
//
// The device "usb1" of kind 9 is the token file; any other device is not there. A session holds
// the file's certificate and key as they were when it opened. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// The library's result codes this token gives.
inline constexpr std::uint32_t kTokenOk = 0;
inline constexpr std::uint32_t kTokenMemoryError = 0x82040001;
inline constexpr std::uint32_t kTokenDeviceError = 0x82040002;    // no token file, unreadable, unwritable
inline constexpr std::uint32_t kTokenWrongPin = 0x82040003;
inline constexpr std::uint32_t kTokenReadCertError = 0x82040006;
inline constexpr std::uint32_t kTokenBufferTooShort = 0x82040009;
inline constexpr std::uint32_t kTokenClearError = 0x8204000B;     // no such session
inline constexpr std::uint32_t kTokenCertIdError = 0x82040022;
inline constexpr std::uint32_t kTokenNullParameter = 0x82040027;
inline constexpr std::uint32_t kTokenPkcs12EncodeError = 0x8204002A;
inline constexpr std::uint32_t kTokenBadPkcs12 = 0x8204002B;

inline constexpr int kTokenDeviceKind = 9;
inline constexpr std::string_view kTokenDeviceName = "usb1";

class SoftToken {
 public:
  // The token file stands for the device; an empty path means no token plugged in.
  explicit SoftToken(std::string path);
  ~SoftToken();
  SoftToken(const SoftToken&) = delete;
  SoftToken& operator=(const SoftToken&) = delete;

  const std::string& path() const { return path_; }

  // Opens the token file with the PIN; the new session's handle goes to *session.
  std::uint32_t InitialSession(std::uint32_t* session, int deviceKind, std::string_view device, std::string_view pin);
  // The certificate in DER into buffer; *length is the buffer's size going in, the
  // certificate's length coming out.
  std::uint32_t GetSelfCertificate(std::uint32_t session, int deviceKind, std::string_view device, std::string_view pin,
                                   std::uint8_t* buffer, std::uint16_t* length);
  // The unique id of a DER certificate: the upper-case hexadecimal SHA-1 of its bytes; *length
  // as above.
  std::uint32_t GetCertUniqueID(std::uint32_t session, const std::uint8_t* cert, std::uint16_t certLength,
                                std::uint8_t* buffer, std::uint16_t* length);
  // Re-enciphers the token file under the new PIN, replacing it in one step.
  std::uint32_t ChangePassword(std::uint32_t session, int deviceKind, std::string_view device, std::string_view oldPin,
                               std::string_view newPin);
  std::uint32_t ClearSession(std::uint32_t session);

  // Sessions not cleared yet.
  int OpenSessions() const { return static_cast<int>(sessions_.size()); }

 private:
  struct Session;
  bool IsDevice(int deviceKind, std::string_view device) const;
  Session* Find(std::uint32_t session);

  std::string path_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::unique_ptr<Session>> sessions_;
};

}  // namespace plat
