// The login certificate on the USB key: the whole certificate as the cell the login package
// carries, its unique id and the change of the key's PIN. Every operation is one session of the
// token opened with the PIN and closed again; the text of the last result tells the windows why
// something failed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "orderclient/comm/field_package.h"
#include "platform/token_cert.h"

namespace corvord {

// The Chinese text of a token result code; "未知错误" for a code the library does not list.
std::string DogResultText(std::uint32_t code);

class TDogCA {
 public:
  static constexpr int kCertBufferSize = 2048;
  static constexpr int kIdBufferSize = 256;

  // tokenFile: the software token standing for the key ("" when none is configured).
  explicit TDogCA(std::string tokenFile);
  ~TDogCA();
  TDogCA(const TDogCA&) = delete;
  TDogCA& operator=(const TDogCA&) = delete;

  // Opens a session with the PIN; false when one is open already or the token refuses.
  bool OpenSession(std::string_view pin);
  void CloseSession();
  // The certificate as a cell (bytes in this object, valid until the next read), or nullptr.
  const TISO8583Cell* GetCertCell(std::string_view pin);
  // The certificate's unique id (cut at its first NUL, blanks trimmed); "" on any failure.
  std::string GetCertUniqueID(std::string_view pin);
  bool ChangePassword(std::string_view oldPin, std::string_view newPin);

  // UTF-8 text of the result that decided the last operation.
  const std::string& ResultText() const { return resultText_; }
  bool SessionOpen() const { return sessionOpen_; }
  const plat::SoftToken& token() const { return *token_; }

 private:
  // Notes a library result; true for success.
  bool Note(std::uint32_t code);
  // Closes the session without covering an earlier failure's text.
  void CloseKeepingText();
  bool ReadCertificate(std::string_view pin);

  bool sessionOpen_ = false;
  std::uint8_t cert_[kCertBufferSize] = {};
  std::uint32_t session_ = 0;
  std::uint16_t certLength_ = 0;
  std::string resultText_;
  TISO8583Cell cell_;
  std::unique_ptr<plat::SoftToken> token_;
};

}  // namespace corvord
