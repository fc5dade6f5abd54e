// The certificate login: the USB key's PIN, then the key's certificate read, its validity,
// its subject against the client name, the library configuration and the revocation check,
// each step shown in the caller's hint label and written to the day's CA log. The check stays
// on this side; the back end only ever hears whether it passed. GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/trade_defs.h"
#include "platform/wintypes.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace deltrex {

// The certificate library's calls, found by name when it is loaded; an empty one was not found.
// Every call returns the library's result code, 0 for success.
struct CertLibrary {
  std::function<std::uint32_t(int kind, std::string_view device, std::string_view pin)> SE_InitialSession;
  std::function<std::uint32_t(int kind, std::string_view device, std::string_view pin, std::uint8_t* cert,
                              std::uint16_t* certLength)>
      SE_GetSelfCertificate;
  std::function<std::uint32_t(const std::uint8_t* cert, std::uint16_t certLength, std::int32_t* days)>
      SE_GetCertValidDate;
  std::function<std::uint32_t(const std::uint8_t* cert, std::uint16_t certLength, int item, std::uint8_t* buffer,
                              std::uint16_t* length)>
      SE_GetCertDetail;
  std::function<std::uint32_t(int mode)> SE_SetConfiguration;
  std::function<std::uint32_t(const std::uint8_t* cert, std::uint16_t certLength)> SE_VerifyCertificate;
  // Runs when the library is freed (the token's session is cleared).
  std::function<void()> OnFree;
};

// Loads the library for one check; nullptr when it cannot be loaded.
using CertLibraryLoader = std::function<std::unique_ptr<CertLibrary>()>;

// The software token in a folder: the key "usb1.p12", the trusted authority "ca.pem" and the
// black list "black.crl". Only these paths are read; nothing is looked up elsewhere.
CertLibraryLoader SoftTokenLibrary(std::string folder);
// The token folder beside the program: "<program folder>usbkey".
std::string DefaultTokenFolder();

// The library's device and detail item the check uses.
inline constexpr int kKeyDeviceKind = 9;
inline constexpr std::string_view kKeyDevice = "usb1";
inline constexpr int kSubjectDetailItem = 17;
inline constexpr int kMaxPinLength = 8;
inline constexpr int kWrongPinLimit = 3;

// The message for the last two hexadecimal digits of a result code (upper case); empty for
// digits the table does not know.
std::string CertificateErrorText(std::string_view lastTwoDigits);
// The text with every occurrence of `find` replaced.
std::string ReplaceAllOccurrences(std::string_view text, std::string_view find, std::string_view replacement);
// The result code as eight upper-case hexadecimal digits.
std::string ResultCodeText(std::uint32_t code);
// The renewal reminder that follows the expiry messages (two lines).
std::string CertificateRenewalReminder();

struct TDoneForCAItem {
  std::string PIN;
  std::function<void(std::string_view)> HintLabel;   // the caller's progress label
  bool Flag = false;
  std::string UserName;   // GBK, compared with the certificate's subject
};

class TRCDoneForCA {
 public:
  static constexpr std::uint16_t kCertificateSize = 2048;
  static constexpr std::uint16_t kSubjectSize = 100;

  // Boxes are shown over owner.
  explicit TRCDoneForCA(CertLibraryLoader loader, plat::HWND owner = 0);
  ~TRCDoneForCA();
  TRCDoneForCA(const TRCDoneForCA&) = delete;
  TRCDoneForCA& operator=(const TRCDoneForCA&) = delete;

  void SetLogFolder(std::string folder);
  // Runs the steps in order; false at the first that fails.
  bool Check(const TDoneForCAItem& item);
  // Appends "yyyy-mm-dd HH:MM:SS->text" to the day's "yyyy-mm-ddca.log" in the log folder (the
  // program folder when none was set); errors are ignored.
  void WriteLog(std::string_view text);

  int WrongPinCount() const { return wrongPins_; }
  // The certificate once one has been read, else nullptr.
  const std::uint8_t* CertificatePointer() const { return certPointer_; }
  std::uint16_t CertificateLength() const { return certPointer_ ? certLength_ : 0; }
  int DaysLeft() const { return daysLeft_; }
  bool SessionOpen() const { return sessionOpen_; }

 private:
  bool RunSteps(CertLibrary& lib, const TDoneForCAItem& item);
  // The steps in their order; each shows and logs its own failure.
  bool OpenKeySession(CertLibrary& lib, const TDoneForCAItem& item);
  bool ReadCertificate(CertLibrary& lib, const TDoneForCAItem& item);
  bool CheckValidity(CertLibrary& lib, const TDoneForCAItem& item);
  bool CheckUserName(CertLibrary& lib, const TDoneForCAItem& item);
  bool CheckBlacklist(CertLibrary& lib, const TDoneForCAItem& item);
  // A failed step's box, log line and hint.
  bool Refuse(const TDoneForCAItem& item, const std::string& text, std::string_view hint);
  void Hint(const TDoneForCAItem& item, std::string_view text);
  void Box(std::string_view text, int type);
  // The table's text, or for a code outside it the whole code, so that no box is empty.
  std::string StepErrorText(std::uint32_t code) const;

  CertLibraryLoader loader_;
  plat::HWND owner_;
  std::string logFolder_;
  bool sessionOpen_ = false;
  int wrongPins_ = 0;
  int daysLeft_ = 0;
  std::uint8_t cert_[kCertificateSize] = {};
  std::uint16_t certLength_ = kCertificateSize;
  char subject_[kSubjectSize + 1] = {};
  std::uint16_t subjectLength_ = kSubjectSize;
  const std::uint8_t* certPointer_ = nullptr;
};

// What the PIN field takes and what the OK button refuses.
bool PinFieldAccepts(char c);
// The warning for a PIN (already trimmed) that is not sent to the key; empty when it may go.
std::string PinRefusal(std::string_view pin);
// The certificate as text for the later comparisons: upper-case hexadecimal of every byte.
std::string CertificateAsText(const std::uint8_t* cert, std::uint16_t length);

// What a passed certificate login leaves for the later checks.
struct CertificateLogin {
  std::string CertificateText;
};

// The certificate window: "请输入认证密码：", the PIN, the progress line, OK and Cancel.
class TfrmCA : public QDialog {
 public:
  TfrmCA(const TROperator& op, CertificateLogin& result, CertLibraryLoader loader, const std::string& programDir,
         QWidget* parent = nullptr);
  ~TfrmCA() override;

  QLineEdit* edtPass;
  QLabel* lblCAHint;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void btnOKClick();
  void btnCancelClick();
  TRCDoneForCA& Component() { return *component_; }

 private:
  const TROperator& op_;
  CertificateLogin& result_;
  std::unique_ptr<TRCDoneForCA> component_;
};

// Shows the certificate window modally; true when the check passed. The caller ends the
// program on false.
bool ExecuteCALogin(const TROperator& op, CertificateLogin& result, CertLibraryLoader loader,
                    const std::string& programDir);

// The program's step between the password login and the main window: the certificate window
// when the login answer asked for a certificate (the software token beside the program unless a
// loader is given), else nothing. False ends the program.
bool CertificateLoginStep(const TROperator& op, bool certificateLoginRequired, CertificateLogin& result,
                          CertLibraryLoader loader = {});

}  // namespace deltrex
