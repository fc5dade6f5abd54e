/*
 * Looks for a newer version on the update servers and takes it as far as the installer. CheckOne
 * downloads and parses the information file, turns to the second address through HostUnreachable,
 * and passes a newer version to BeginUpgrade, which asks the user, downloads, verifies and stages
 * the file. Run does this on the calling thread, Start on a thread of its own, where OnMain
 * carries the host calls to the main thread. The abort flag silences those calls, and last_ keeps
 * the outcome.
 */
#include "orderclient/engine/upgrade_check.h"

#include <charconv>
#include <vector>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/share/aes_string.h"
#include "orderclient/share/trading_records.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/profile.h"
#include "platform/sync.h"

namespace corvord {
namespace {

constexpr std::size_t kMaxInfoBytes = 64 * 1024;
constexpr std::uint64_t kMaxUpdateBytes = 512ull << 20;

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text stay intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

bool IsBareFileName(std::string_view name) {
  // ".." is refused anywhere in the name, so "a..b" fails too.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  // Taken as unsigned, so that UTF-8 bytes of 0x80 and above are not mistaken for control
  // characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text) {
  UpdateInfo info;
  bool inSection = false, haveSize = false;
  std::size_t at = 0;
  // A last line without a line break is still read; at then moves past the end and stops the loop.
  // CR LF yields an extra empty line, which is skipped.
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    std::string line = TrimText(text.substr(at, end == std::string_view::npos ? text.npos : end - at));
    at = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      inSection = Lower(line) == "[update]";
      continue;
    }
    std::size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string key = Lower(TrimText(line.substr(0, eq)));
    std::string value = TrimText(line.substr(eq + 1));
    if (key == "version") info.Version = value;
    else if (key == "file") info.File = value;
    else if (key == "sha256") info.Sha256 = Lower(value);
    // Servers spell the signature's key either way.
    else if (key == "signature" || key == "signaturefile") info.Signature = value;
    else if (key == "size") {
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), info.Size);
      // The whole value must be digits: "12 KB" stops at the blank and leaves the size missing.
      haveSize = ec == std::errc() && p == value.data() + value.size();
    }
  }
  // Only the digest's length is tested here; a wrong one fails later against the computed hash.
  if (!haveSize || CompareVersions(info.Version, "0") < 0 || !IsBareFileName(info.File) ||
      !IsBareFileName(info.Signature) || info.Sha256.size() != 64)
    return std::nullopt;
  return info;
}

TUpgradeCheck::TUpgradeCheck(UpgradeHost& host, std::string configIni, std::string stagingFolder,
                             std::string currentVersion, std::string appTitle)
    : host_(host),
      ini_(std::move(configIni)),
      staging_(std::move(stagingFolder)),
      version_(std::move(currentVersion)),
      title_(std::move(appTitle)) {}

TUpgradeCheck::~TUpgradeCheck() { Abort(); }

// f must return a value that can be default-constructed, which is why the lambdas that only show a
// message return 0.
template <typename F>
auto TUpgradeCheck::OnMain(F f) {
  if (!threaded_) return f();
  decltype(f()) result{};
  // An aborted check asks and tells nothing more: the answer reads as "no".
  if (!abort_) SynchronizeWithMain([&] {
    // Tested again, since the abort may come while the call waits for its turn on the main thread.
    if (!abort_) result = f();
  });
  return result;
}

// Read from the file at each call, so the order BeginUpgrade writes takes effect at once.
std::string TUpgradeCheck::ReadUrl(int which) const {
  return which == 1 ? TrimText(plat::IniGetString(ini_, "Update", "UpdateUrl1", kDefaultUpdateUrl1))
                    : TrimText(plat::IniGetString(ini_, "Update", "UpdateUrl2", kDefaultUpdateUrl2));
}

UpgradeOutcome TUpgradeCheck::Run(const std::string& url) {
  UpgradeOutcome o = CheckOne(url);
  // Stored when the check has ended; until then LastOutcome gives the previous result.
  last_ = o;
  return o;
}

void TUpgradeCheck::Start(const std::string& url) {
  // Joins the old thread first: assigning to a joinable std::thread ends the program, and
  // threaded_ may change only while no check runs.
  Abort();
  abort_ = false;
  threaded_ = true;
  InitMainThreadCalls();   // from the main thread, before the check needs it
  thread_ = std::thread([this, url] { Run(url); });
}

void TUpgradeCheck::Abort() {
  abort_ = true;
  // The check may be waiting for the main thread, which serves it while it waits here.
  if (thread_.joinable()) plat::CallServingSends([this] { thread_.join(); });
  // Reset after the join, because the check's thread reads this plain bool.
  threaded_ = false;
}

void TUpgradeCheck::SetProxy(std::optional<plat::HttpProxy> proxy) {
  std::lock_guard lock(proxyLock_);
  proxy_ = std::move(proxy);
}

plat::HttpResponse TUpgradeCheck::Get(const std::string& url, std::size_t maxBytes) {
  std::optional<plat::HttpProxy> proxy;
  {
    // Copied under the lock and used outside it, so SetProxy never waits for a slow request and
    // the pointer passed on stays valid throughout.
    std::lock_guard lock(proxyLock_);
    proxy = proxy_;
  }
  return plat::HttpGet(url, timeoutMs_, maxBytes, proxy ? &*proxy : nullptr);
}

UpgradeOutcome TUpgradeCheck::CheckOne(const std::string& url) {
  // abort_ stays set after Abort, so it counts only for a threaded check and does not block a
  // later direct Run. A request already under way is not interrupted by the flag.
  if (abort_ && threaded_) return UpgradeOutcome::Aborted;
  plat::HttpResponse r = Get(url, kMaxInfoBytes);
  if (r.status != 200) {
    WriteDailyLog("升级信息文件读取失败: " + url + " " + (r.error.empty() ? std::to_string(r.status) : r.error));
    return HostUnreachable(url);
  }
  auto info = ParseUpdateInfo(r.body);
  if (!info) {
    WriteDailyLog("升级信息文件格式错误: " + url);
    // An unusable information file is treated like a failed download and sends the check to the
    // second server.
    return HostUnreachable(url);
  }
  if (CompareVersions(info->Version, version_) <= 0) {
    if (tag_ == 1)
      OnMain([&] {
        host_.Message("当前程序已是最新版本，无需升级！", 0);
        return 0;
      });
    return UpgradeOutcome::NoUpdate;
  }
  return BeginUpgrade(url, *info);
}

UpgradeOutcome TUpgradeCheck::HostUnreachable(const std::string& url) {
  const std::string second = ReadUrl(2);
  // A failure of the second server comes back with this url, which ends the recursion after one
  // hand-over.
  if (url == second) {
    if (tag_ == 1)
      OnMain([&] {
        host_.Message("连接升级服务器失败，请从公司网站直接下载安装包！", 1);
        return 0;
      });
    return UpgradeOutcome::Unreachable;
  }
  if (second.empty()) return UpgradeOutcome::Unreachable;
  return CheckOne(second);
}

UpgradeOutcome TUpgradeCheck::BeginUpgrade(const std::string& url, const UpdateInfo& info) {
  const std::string caption = "升级提示 - " + title_;
  const std::string text = "　【" + title_ + "】已经有新版本推出，\r按确定升级到新版本！";
  if (!OnMain([&] { return host_.AskBeginUpgrade(caption, text); })) return UpgradeOutcome::Declined;

  // The server that answered becomes the first one.
  const std::string first = ReadUrl(1);
  // With A and B configured and B answering, the file then holds B and A.
  if (first != url) {
    plat::IniWriteString(ini_, "Update", "UpdateUrl1", url);
    plat::IniWriteString(ini_, "Update", "UpdateUrl2", first);
  }

  auto fail = [&](const std::string& why) {
    WriteDailyLog("升级文件校验失败: " + info.File + " " + why);
    OnMain([&] {
      host_.Message("升级文件校验失败，未安装升级！", 1);
      return 0;
    });
    return UpgradeOutcome::BadFile;
  };
  // Refused before anything is downloaded; the limit is 512 MiB.
  if (info.Size > kMaxUpdateBytes) return fail("too large");
  const std::string folder = url.substr(0, url.rfind('/') + 1);
  // The update lies beside the information file: the url is kept up to its last '/'. The announced
  // size caps the download, and the next test catches a shorter one.
  plat::HttpResponse file = Get(folder + info.File, static_cast<std::size_t>(info.Size));
  if (file.status != 200 || file.body.size() != info.Size) return fail("download");
  if (plat::Sha256Hex(file.body) != info.Sha256) return fail("sha256");

  const std::string keyHex = TrimText(plat::IniGetString(ini_, "Update", "PublicKey", ""));
  std::string key;
  try {
    key = HexToStr(keyHex);
  } catch (const HexConvertError&) {
    // An unreadable key counts as none, which leads to download without installation.
    key.clear();
  }
  // An Ed25519 public key has 32 bytes, so 64 hex digits in the setting.
  const bool haveKey = key.size() == 32;
  if (haveKey) {
    // The signature covers the whole file body and is itself 64 bytes long, hence the cap.
    plat::HttpResponse sig = Get(folder + info.Signature, 64);
    if (sig.status != 200 || !plat::VerifyEd25519(key, file.body, sig.body)) return fail("signature");
  }
  const std::string staged = staging_ + info.File;
  // Writes the same bytes that passed the checks above, so nothing that failed them reaches the
  // staging folder.
  if (!plat::MakeDirs(staging_) || !plat::WriteFileAtomic(staged, file.body)) return fail("staging");
  if (!haveKey) {
    OnMain([&] {
      host_.Message("新版本已下载到" + staged + "，因未配置升级签名公钥，未自动安装，请核实后手动安装！", 0);
      return 0;
    });
    return UpgradeOutcome::DownloadedOnly;
  }
  const std::string question = "　　【" + title_ + "】同时运行了多个实例，\r您确定都要关闭吗？否则无法完成升级！";
  // If other instances stay open, the staged file is left in place and nothing is installed.
  if (!OnMain([&] { return host_.CloseOtherInstances(question); })) return UpgradeOutcome::InstancesRunning;
  OnMain([&] {
    host_.InstallUpdate(staged);
    return 0;
  });
  return UpgradeOutcome::Installed;
}

}  // namespace corvord
