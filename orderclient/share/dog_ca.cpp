/*
 * Reads the login certificate and its id from the token and changes the PIN, each within one
 * session. The public operations open the session with the PIN, do their work and finish through
 * CloseKeepingText. Token results pass through Note, which turns the code into the text shown to
 * the user, so the order of the calls decides which text remains. The certificate bytes stay in
 * the object's own buffer after the session has ended.
 */
#include "orderclient/share/dog_ca.h"

#include "orderclient/share/trading_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace corvord {

namespace {

constexpr int kDevice = plat::kTokenDeviceKind;
constexpr std::string_view kDeviceName = plat::kTokenDeviceName;
constexpr std::uint32_t kCodeBase = 0x82040000;

// Codes kCodeBase + index.
constexpr const char* kTexts[] = {
    "装载动态库出错", "内存分配错误", "读写私钥设备失败", "私钥密码错误", "读写证书链设备失败", "证书链密码错误",
    "读证书失败", "证书密码错误", "超时, 私钥密码错误", "缓冲区不够长", "EKey初始化错误", "清除环境错误",
    "签名错误", "验证错误", "摘要错误", "证书无效", "数字信封错误", "获取证书失败", "有效期外", "取证书链错误",
    "证书链错误", "验证证书链失败", "黑名单中(证书已废除)", "黑名单文件错误", "OCSP连接失败", "OCSP请求组包错",
    "OCSP回包无效", "OCSP回包错误", "OCSP回包有效期外", "OCSP回包验证签名错误", "证书状态不明", "加解密失败",
    "取证书结构错误", "取证书细目错误", "取证书标识错误", "取证书扩展名错误", "编码错误", "解码错误",
    "产生随机密钥错误", "参数输入错误，有NULL值", "私钥格式错误", "公私钥不匹配", "Pkcs12编码错误",
    "无效的Pkcs12编码", "Pkcs12解码错误", "加解密失败", "错误的OID", "无效LDAP地址", "LDAP地址错误",
    "连接LDAP出错", "绑定LDAP出错", "没有找到OID", "获取证书级别错误", "读配置文件错误", "私钥装载错误",
    "私钥密码密码长度错误。最长8位",
};
// A code's distance from kCodeBase is its index, so a text added or dropped by mistake would shift
// the later ones; a changed count stops the build.
static_assert(std::size(kTexts) == 0x38);

}  // namespace

// 0x82040003 is index 3, 私钥密码错误. 0x820400FF lies beyond the table and is tested on its own.
std::string DogResultText(std::uint32_t code) {
  if (code == 0) return "成功";
  if (code == 0x820400FF) return "API已过期";
  if (code >= kCodeBase && code - kCodeBase < std::size(kTexts)) return kTexts[code - kCodeBase];
  return "未知错误";
}

// The cell points into this object's own buffer for its whole life, so a copied object would point
// at the other's bytes; copying is deleted.
TDogCA::TDogCA(std::string tokenFile) : token_(std::make_unique<plat::SoftToken>(std::move(tokenFile))) {
  cell_.data = cert_;
}

TDogCA::~TDogCA() {
  if (sessionOpen_) token_->ClearSession(session_);
}

bool TDogCA::Note(std::uint32_t code) {
  resultText_ = DogResultText(code);
  return code == 0;
}

// A call while a session is open returns before Note and leaves the last text unchanged.
bool TDogCA::OpenSession(std::string_view pin) {
  if (sessionOpen_) return false;
  std::uint32_t session = 0;
  if (!Note(token_->InitialSession(&session, kDevice, kDeviceName, pin))) return false;
  session_ = session;
  sessionOpen_ = true;
  return true;
}

// When the token refuses, the session still counts as open: OpenSession keeps refusing and the
// destructor tries once more.
void TDogCA::CloseSession() {
  if (Note(token_->ClearSession(session_))) sessionOpen_ = false;
}

// The close overwrites resultText_ through Note, so the earlier text is set aside and put back if
// the close succeeds. If it fails, the text of the close stays.
void TDogCA::CloseKeepingText() {
  std::string text = std::exchange(resultText_, {});
  CloseSession();
  if (!sessionOpen_) resultText_ = std::move(text);
}

bool TDogCA::ReadCertificate(std::string_view pin) {
  std::memset(cert_, 0, sizeof cert_);
  // Goes in as the room in cert_ and comes back as the certificate's length.
  std::uint16_t length = kCertBufferSize;
  bool ok = Note(token_->GetSelfCertificate(session_, kDevice, kDeviceName, pin, cert_, &length));
  certLength_ = ok ? length : 0;
  cell_.length = certLength_;
  return ok;
}

// On failure the cell's length is 0 as well, so a caller holding an earlier pointer sees an empty
// cell.
const TISO8583Cell* TDogCA::GetCertCell(std::string_view pin) {
  if (!OpenSession(pin)) {
    cell_.length = 0;
    return nullptr;
  }
  bool ok = ReadCertificate(pin);
  CloseKeepingText();
  return ok ? &cell_ : nullptr;
}

std::string TDogCA::GetCertUniqueID(std::string_view pin) {
  if (!OpenSession(pin)) return {};
  std::string id;
  if (ReadCertificate(pin)) {
    std::uint8_t buffer[kIdBufferSize] = {};
    std::uint16_t length = kIdBufferSize;
    if (Note(token_->GetCertUniqueID(session_, cert_, certLength_, buffer, &length))) {
      // The length is capped at the buffer size before the bytes are read.
      std::string raw(reinterpret_cast<const char*>(buffer), std::min<std::size_t>(length, kIdBufferSize));
      id = TrimText(raw.substr(0, raw.find('\0')));
    }
  }
  CloseKeepingText();
  return id;
}

// The old PIN serves twice: it opens the session and is passed again with the change.
bool TDogCA::ChangePassword(std::string_view oldPin, std::string_view newPin) {
  if (!OpenSession(oldPin)) return false;
  bool ok = Note(token_->ChangePassword(session_, kDevice, kDeviceName, oldPin, newPin));
  CloseKeepingText();
  return ok;
}

}  // namespace corvord
