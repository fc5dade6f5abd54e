/*
 * Lets a login go on only after the certificate on a PIN-protected key has been checked. The PIN
 * dialog hands each attempt to one checker object, which loads a table of library functions, opens
 * a key session, reads the certificate and tests its validity, owner and blacklist state, stopping
 * at the first failure. The steps after the read share the certificate bytes and length it stored,
 * so their order matters. Result codes become messages through their last two hex digits. After a
 * failure the dialog stays open until the wrong-PIN limit is reached; after success the
 * certificate is handed out as hex text.
 */
#include "onlinetrade/main/cert_login.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/centered_box.h"
#include "platform/clock.h"
#include "platform/filehandle.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/text.h"
#include "platform/token_cert.h"
#include "platform/token_check.h"

namespace deltrex {

namespace {

// Who renews the certificates; shown after the expiry messages.
constexpr std::string_view kAuthorityName = "数字证书认证中心";
constexpr std::string_view kAuthorityAddress = "https://ca.deltrex.com.cn";

// 0x82040003 prints as "82040003" and gives "03", the key into the message table.
std::string LastTwo(std::uint32_t code) { return ResultCodeText(code).substr(6); }

std::string Dashes() { return std::string(51, '-'); }

}  // namespace

// Eight digits with leading zeros, plus the terminator, fill the nine bytes; LastTwo relies on
// that fixed width.
std::string ResultCodeText(std::uint32_t code) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", code);
  return buf;
}

// Searches the table, then the special cases, then the codes sharing the general system message.
// An unknown code gives empty text, which callers must replace with wording of their own.
std::string CertificateErrorText(std::string_view d) {
  struct Entry {
    std::string_view digits, text;
  };
  static constexpr Entry kTable[] = {
      {"00", "装载动态库出错！！！错误编号:82040000"},
      {"01", "内存分配错误！！！错误编号：82040001"},
      {"02", "读写私钥设备失败！！！错误编号：82040002"},
      {"03", "私钥密码错误！！！错误编号：82040003"},
      {"06", "读证书失败！！！错误编号：82040006"},
      {"07", "密码错误！！！错误编号：82040007"},
      {"09", "缓冲区不够长！！！错误编号：82040009"},
      {"0B", "清除环境错误！！！错误编号：8204000B"},
      {"0F", "证书错误！！！错误编号：8204000F"},
      {"12", "证书已过期！！！错误编号：82040012"},
      {"14", "证书链错误！！！错误编号：82040014"},
      {"15", "验证证书链失败！！！错误编号：82040015"},
      {"16", "证书已废除！！！错误编号：82040016"},
      {"17", "黑名单文件错误,错误编号：82040017"},
      {"18", "连接失败！！！错误编号：82040018"},
      {"19", "OCSP请求组包错！！！错误编号：82040019"},
      {"1A", "OCSP回包无效！！！错误编号：8204001A"},
      {"1B", "OCSP回包错误！！！错误编号：8204001B"},
      {"1C", "OCSP回包有效期外！！！错误编号：8204001C"},
      {"1D", "OCSP回包验证签名错误！！！错误编号：8204001D"},
      {"1E", "证书状态不明！！！错误编号：8204001E"},
      {"34", "获取证书级别错误！！！错误编号：82040034"},
      {"35", "读配置文件错误！！！错误编号：82040035"},
      {"37", "私钥密码密码长度错误。最长8位！！！错误编号：82040037"},
  };
  for (const Entry& e : kTable)
    if (e.digits == d) return std::string(e.text);
  if (d == "0A")
    return "初始化错误！！！错误编号：8204000A\r\n" + Dashes() + "\r\n1、请查看USB KEY驱动是否安装好；\r\n" +
           "2、请查看USB KEY密码是否被锁；\r\n3、请检查USB KEY是否插好\r\n" + Dashes() + "\r\n";
  if (d == "10") return "系统错误,错误编号：820400010";
  static constexpr std::string_view kSystem[] = {"04", "05", "08", "0C", "0D", "0E", "11", "13", "36", "FF"};
  bool system = std::find(std::begin(kSystem), std::end(kSystem), d) != std::end(kSystem);
  if (!system && d.size() == 2) {
    unsigned v = 0;
    // Printing the number back accepts only two upper-case hex digits: "2G" scans as 2 and returns
    // as "02", so it is rejected. "20" is 32, which lies between 0x1F and 0x33, and gets the
    // system message.
    if (std::sscanf(std::string(d).c_str(), "%2X", &v) == 1 && ResultCodeText(v).substr(6) == d)
      system = v >= 0x1F && v <= 0x33;
  }
  return system ? "系统错误,错误编号：820400" + std::string(d) : std::string();
}

// The search resumes behind each hit, so inserted text is never searched again. An empty search
// text returns early because it would match without ever moving forward.
std::string ReplaceAllOccurrences(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(find, at)) != std::string_view::npos; at = hit + find.size())
    out.append(text.substr(at, hit - at)).append(replacement);
  out.append(text.substr(at));
  return out;
}

std::string CertificateRenewalReminder() {
  return "请尽快到" + std::string(kAuthorityName) + "办理数字证书更新，网址：\r\n" + std::string(kAuthorityAddress);
}

// --- the software token as the library ---

std::string DefaultTokenFolder() { return plat::ProgramDir() + "usbkey"; }

// Nothing is opened until the loader is called; a missing folder then yields null, which Check
// reports as a load failure. Each call builds a fresh state, kept alive by the functions that
// capture it.
CertLibraryLoader SoftTokenLibrary(std::string folder) {
  return [folder]() -> std::unique_ptr<CertLibrary> {
    if (!plat::DirExists(folder)) return nullptr;
    struct State {
      explicit State(const std::string& f) : token(f + "/usb1.p12"), verifier(f + "/ca.pem", f + "/black.crl") {}
      plat::SoftToken token;
      plat::CertVerifier verifier;
      std::uint32_t session = 0;
      bool open = false;
    };
    auto s = std::make_shared<State>(folder);
    auto lib = std::make_unique<CertLibrary>();
    lib->SE_InitialSession = [s](int kind, std::string_view device, std::string_view pin) {
      // An open session is closed before the next starts, since its number is about to be
      // overwritten.
      if (s->open) s->token.ClearSession(s->session), s->open = false;
      std::uint32_t rc = s->token.InitialSession(&s->session, kind, device, pin);
      s->open = rc == plat::kTokenOk;
      return rc;
    };
    lib->SE_GetSelfCertificate = [s](int kind, std::string_view device, std::string_view pin, std::uint8_t* cert,
                                     std::uint16_t* len) {
      return s->token.GetSelfCertificate(s->session, kind, device, pin, cert, len);
    };
    // These two need no session or verifier, so they are plugged in directly instead of through
    // the shared state.
    lib->SE_GetCertValidDate = plat::CertValidDays;
    lib->SE_GetCertDetail = plat::CertDetail;
    lib->SE_SetConfiguration = [s](int mode) { return s->verifier.SetConfiguration(mode); };
    lib->SE_VerifyCertificate = [s](const std::uint8_t* cert, std::uint16_t len) {
      return s->verifier.VerifyCertificate(cert, len);
    };
    // The open flag makes this do nothing when no session was opened or it is already closed.
    lib->OnFree = [s] {
      if (s->open) s->token.ClearSession(s->session), s->open = false;
    };
    return lib;
  };
}

// --- the check ---

TRCDoneForCA::TRCDoneForCA(CertLibraryLoader loader, plat::HWND owner) : loader_(std::move(loader)), owner_(owner) {}

// Writing through a volatile pointer keeps the compiler from dropping the clearing of memory that
// is about to die.
TRCDoneForCA::~TRCDoneForCA() {
  volatile std::uint8_t* p = cert_;
  for (std::size_t i = 0; i < sizeof cert_; ++i) p[i] = 0;
}

void TRCDoneForCA::SetLogFolder(std::string folder) { logFolder_ = std::move(folder); }

// Adds one GBK line to a log file named after the current day. A log that can't be opened is
// passed over, so logging never changes the result of a check.
void TRCDoneForCA::WriteLog(std::string_view text) {
  const plat::DateTime t = plat::LocalNow();
  char date[16], stamp[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
  std::snprintf(stamp, sizeof stamp, "%s %02d:%02d:%02d->", date, t.hour, t.minute, t.second);
  // A check whose caller set no folder logs beside the program, never in the current folder.
  std::string folder = logFolder_.empty() ? plat::ProgramDir() : logFolder_;
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + date + "ca.log";
  const std::string line = plat::Utf8ToGbk(std::string(stamp) + std::string(text)) + "\r\n";
  int h = plat::FileHandleOpen(path, false, true, plat::FileDisposition::OpenAlways);
  if (h < 0) return;
  // The file is opened with its old content, so the position must go to the end first; if that
  // fails nothing is written and earlier lines survive.
  if (plat::FileHandleSeek(h, 0, plat::FILE_END) >= 0) plat::FileHandleWrite(h, line.data(), line.size());
  plat::FileHandleClose(h);
}

void TRCDoneForCA::Hint(const TDoneForCAItem& item, std::string_view text) {
  if (item.HintLabel) item.HintLabel(text);
}

void TRCDoneForCA::Box(std::string_view text, int type) {
  CenteredMessageBox(owner_, text, static_cast<BoxType>(type), kButtonsOk);
}

// Never empty: a code without a message is shown with all eight digits.
std::string TRCDoneForCA::StepErrorText(std::uint32_t code) const {
  std::string text = CertificateErrorText(LastTwo(code));
  return text.empty() ? "系统错误,错误编号：" + ResultCodeText(code) : text;
}

// Loads the library anew for each attempt, while the wrong-PIN count stays in this object and adds
// up across attempts.
bool TRCDoneForCA::Check(const TDoneForCAItem& item) {
  std::unique_ptr<CertLibrary> lib = loader_ ? loader_() : nullptr;
  if (!lib) {
    Box("动态链接库调用失败", static_cast<int>(BoxType::Error));
    return false;
  }
  const bool ok = RunSteps(*lib, item);
  // Runs after success and failure alike, and before the table is destroyed; a new way out between
  // loading and this line would leave the key session open.
  if (lib->OnFree) lib->OnFree();
  return ok;
}

bool TRCDoneForCA::RunSteps(CertLibrary& lib, const TDoneForCAItem& item) {
  if (!lib.SE_InitialSession) {
    Box("GetProcAddress调用失败", static_cast<int>(BoxType::Error));
    return false;
  }
  // The && chain fixes the order and ends at the first false: reading needs the session, and the
  // last three steps need the certificate that was read.
  return OpenKeySession(lib, item) && ReadCertificate(lib, item) && CheckValidity(lib, item) &&
         CheckUserName(lib, item) && CheckBlacklist(lib, item);
}

// Returns false in every case, so a step can end with it in one statement. An empty hint leaves
// the label showing the previous text.
bool TRCDoneForCA::Refuse(const TDoneForCAItem& item, const std::string& text, std::string_view hint) {
  Box(text, static_cast<int>(BoxType::Warning));
  WriteLog(text);
  if (!hint.empty()) Hint(item, hint);
  return false;
}

bool TRCDoneForCA::OpenKeySession(CertLibrary& lib, const TDoneForCAItem& item) {
  Hint(item, "正在初始化...");
  const std::uint32_t rc = lib.SE_InitialSession(kKeyDeviceKind, kKeyDevice, item.PIN);
  if (rc != 0) {
    std::string text = CertificateErrorText(LastTwo(rc));
    if (text.empty()) text = "初始化失败！请检查USB KEY是否正常";
    Refuse(item, text, "初始化失败！");
    // Only code "03" counts as a wrong PIN; other failures neither raise nor reset the count, and
    // a session that opens sets it back to zero.
    if (LastTwo(rc) == "03") ++wrongPins_;
    if (wrongPins_ >= kWrongPinLimit) Box("错误次数达到三次,即将退出系统！", static_cast<int>(BoxType::Information));
    return false;
  }
  WriteLog("初始化OK");
  sessionOpen_ = true;
  wrongPins_ = 0;
  return true;
}

bool TRCDoneForCA::ReadCertificate(CertLibrary& lib, const TDoneForCAItem& item) {
  if (!lib.SE_GetSelfCertificate) return false;
  Hint(item, "正在读取证书...");
  // Goes in as the buffer's capacity and comes back as the certificate's length, so it must be set
  // again before each read.
  certLength_ = kCertificateSize;
  std::uint32_t rc = lib.SE_GetSelfCertificate(kKeyDeviceKind, kKeyDevice, item.PIN, cert_, &certLength_);
  // A reported length beyond the buffer is turned into an error here, which keeps the later steps
  // from reading past cert_.
  if (rc == 0 && certLength_ > kCertificateSize) rc = plat::kTokenBufferTooShort;
  if (rc != 0) return Refuse(item, StepErrorText(rc), "读取证书失败！");
  WriteLog("取证书OK");
  // Set only after a good read; CertificateAsText turns a null pointer into empty text.
  certPointer_ = cert_;
  return true;
}

bool TRCDoneForCA::CheckValidity(CertLibrary& lib, const TDoneForCAItem& item) {
  if (!lib.SE_GetCertValidDate) return false;
  Hint(item, "正在验证证书有效期...");
  std::int32_t days = 0;
  const std::uint32_t rc = lib.SE_GetCertValidDate(cert_, certLength_, &days);
  if (rc != 0) return Refuse(item, StepErrorText(rc), "读取证书有效期失败！");
  daysLeft_ = days;
  // Zero days left already counts as expired. From 1 to 30 the user is reminded and the check goes
  // on; from 31 the number is only logged.
  if (days <= 0) return Refuse(item, "您的数字证书已过期！\r\n" + CertificateRenewalReminder(), {});
  if (days <= 30)
    Box("您的数字证书有效期还有:" + std::to_string(days) + "天！\r\n" + CertificateRenewalReminder(),
        static_cast<int>(BoxType::Information));
  else
    WriteLog("数字证书剩余有效天数:" + std::to_string(days) + "天！");
  return true;
}

bool TRCDoneForCA::CheckUserName(CertLibrary& lib, const TDoneForCAItem& item) {
  if (!lib.SE_GetCertDetail) return false;
  // The name is read up to its first zero byte, so the buffer is cleared to leave no tail of a
  // longer name from an earlier attempt.
  std::fill(std::begin(subject_), std::end(subject_), 0);
  subjectLength_ = kSubjectSize;
  const std::uint32_t rc = lib.SE_GetCertDetail(cert_, certLength_, kSubjectDetailItem,
                                                reinterpret_cast<std::uint8_t*>(subject_), &subjectLength_);
  const std::string_view subject = plat::Trim(std::string_view(subject_, std::char_traits<char>::length(subject_)));
  // Blanks are removed from the account's name only, so "A B" matches a certificate for "AB"; the
  // certificate's name is merely trimmed at its ends.
  const std::string name = ReplaceAllOccurrences(item.UserName, " ", "");
  const bool same = subject == plat::Trim(name);
  // A mismatch takes precedence over the result code, which is shown only when the names agree
  // although the call failed.
  if (rc != 0 || !same) return Refuse(item, !same ? "用户名校验失败！" : StepErrorText(rc), "用户名校验失败！");
  Hint(item, "用户名校验成功！");
  return true;
}

// The verifier is configured before it is asked. Failures here show a box and a hint but, unlike
// those sent through Refuse, write no log line.
bool TRCDoneForCA::CheckBlacklist(CertLibrary& lib, const TDoneForCAItem& item) {
  if (!lib.SE_SetConfiguration) return false;
  std::uint32_t rc = lib.SE_SetConfiguration(1);
  if (rc != 0) {
    Box(StepErrorText(rc), static_cast<int>(BoxType::Warning));
    Hint(item, "配置参数设置失败！");
    return false;
  }
  Hint(item, "配置参数设置成功！");
  Hint(item, "正在验证黑名单,请稍候...");
  if (!lib.SE_VerifyCertificate) return false;
  rc = lib.SE_VerifyCertificate(cert_, certLength_);
  if (rc != 0) {
    Box(StepErrorText(rc), static_cast<int>(BoxType::Warning));
    Hint(item, "黑名单验证失败！");
    return false;
  }
  Hint(item, "黑名单验证成功！");
  WriteLog("黑名单验证成功！");
  return true;
}

// --- the window ---

bool PinFieldAccepts(char c) { return c != ' '; }

// Empty text means the PIN may be used. A PIN of exactly the maximum length passes, and a Chinese
// character of three bytes counts as one.
std::string PinRefusal(std::string_view pin) {
  if (pin.empty()) return "请输入认证密码！";
  // Characters, not bytes: a UTF-8 trail byte starts none.
  const auto chars = std::count_if(pin.begin(), pin.end(), [](char c) { return (c & 0xC0) != 0x80; });
  if (chars > kMaxPinLength) return "密码最大长度不能超过8位！";
  return {};
}

// Two upper-case digits per byte, so 0x3A becomes "3A". The transfer page compares this text for
// equality, so its form must stay the same between login and re-check.
std::string CertificateAsText(const std::uint8_t* cert, std::uint16_t length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint16_t i = 0; cert && i < length; ++i) {
    out += kHex[cert[i] >> 4];
    out += kHex[cert[i] & 15];
  }
  return out;
}

TfrmCA::TfrmCA(const TROperator& op, CertificateLogin& result, CertLibraryLoader loader,
               const std::string& programDir, QWidget* parent)
    : QDialog(parent), op_(op), result_(result) {
  setWindowTitle("CA");
  setFixedSize(398, 210);
  auto* prompt = new QLabel(QString::fromUtf8("请输入认证密码："), this);
  edtPass = new QLineEdit(this);
  edtPass->setEchoMode(QLineEdit::Password);
  lblCAHint = new QLabel("   ", this);
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  // Enter in the PIN field already runs btnOKClick; without this it could also press a default
  // button, and the check would run twice.
  btnOK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(edtPass);
  layout->addWidget(lblCAHint);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // Blanks typed into the PIN never reach it.
  connect(edtPass, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!text.contains(' ')) return;
    // Worked out before setText, which moves the cursor: with "12 3" and the cursor at 3, one
    // blank lies to the left and the new position is 2. setText doesn't emit textEdited, so the
    // handler isn't called again.
    int pos = edtPass->cursorPosition() - text.left(edtPass->cursorPosition()).count(' ');
    QString kept = text;
    kept.remove(' ');
    edtPass->setText(kept);
    edtPass->setCursorPosition(pos);
  });
  connect(edtPass, &QLineEdit::returnPressed, this, [this] { btnOKClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // One checker serves the dialog for its whole life; making one per click would restart the
  // wrong-PIN count.
  component_ = std::make_unique<TRCDoneForCA>(std::move(loader));
  // The log goes into a folder named by client number under the program folder, with a '/' added
  // only where one is missing; it is created when absent.
  const std::string folder =
      programDir + (programDir.empty() || programDir.back() == '/' ? "" : "/") + std::to_string(op.ClientNo);
  if (!plat::DirExists(folder)) plat::MakeDirs(folder);
  component_->SetLogFolder(folder);
}

TfrmCA::~TfrmCA() = default;

// Makes one attempt with the trimmed PIN. Whatever the outcome, both string copies are wiped and
// the field is emptied, so another try means typing the PIN again.
void TfrmCA::btnOKClick() {
  std::string pin = std::string(plat::Trim(edtPass->text().toStdString()));
  const std::string refusal = PinRefusal(pin);
  if (!refusal.empty()) {
    WipeText(pin);
    CenteredMessageBox(0, refusal, BoxType::Warning, kButtonsOk);
    edtPass->setFocus();
    return;
  }
  TDoneForCAItem item{pin, [this](std::string_view text) {
                        lblCAHint->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
                        // The check holds up the event loop until it ends, so each hint has to be
                        // painted at once or only the last would be seen.
                        lblCAHint->repaint();
                      },
                      false, op_.ClientName};
  const bool ok = component_->Check(item);
  WipeText(item.PIN);
  WipeText(pin);
  edtPass->clear();
  if (ok) {
    // Text already present in the result is kept, so a caller that wants this certificate's text
    // must pass an empty one.
    if (result_.CertificateText.empty())
      result_.CertificateText = CertificateAsText(component_->CertificatePointer(), component_->CertificateLength());
    done(plat::mrOk);
  } else if (component_->WrongPinCount() >= kWrongPinLimit) {
    // Reaching the limit closes the dialog just as cancelling does, so the caller sees a plain
    // refusal.
    done(plat::mrCancel);
  }
}

void TfrmCA::btnCancelClick() { done(plat::mrCancel); }

bool ExecuteCALogin(const TROperator& op, CertificateLogin& result, CertLibraryLoader loader,
                    const std::string& programDir) {
  TfrmCA form(op, result, std::move(loader), programDir);
  return plat::ShowModalForm(form) == plat::mrOk;
}

// When no certificate is required it succeeds at once and leaves the result untouched. The
// software token in the default folder is used only if the caller gave no loader.
bool CertificateLoginStep(const TROperator& op, bool certificateLoginRequired, CertificateLogin& result,
                          CertLibraryLoader loader) {
  if (!certificateLoginRequired) return true;
  if (!loader) loader = SoftTokenLibrary(DefaultTokenFolder());
  return ExecuteCALogin(op, result, std::move(loader), plat::ProgramDir());
}

}  // namespace deltrex
