// The upgrade check: the information file from the first update server, else the second; the
// version compared by number; the update downloaded into a staging folder and handed to the
// installer only when its detached Ed25519 signature checks against the public key Config.ini
// names. Without a key the update is only downloaded and the user told where it lies.
//
// Information file (INI, section Update): Version, File (a bare name beside the information
// file), Size, Sha256 and Signature or SignatureFile (the bare name of the 64-byte signature file);
// keys in any case.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <mutex>
#include <thread>

#include "orderclient/share/global.h"
#include "platform/http_get.h"

namespace corvord {

// The update servers when Config.ini names none.
inline constexpr char kDefaultUpdateUrl1[] = "https://update1.corvane.example.com/CvTrade7.5 Update/Default/TELE.inf";
inline constexpr char kDefaultUpdateUrl2[] = "https://update2.corvane.example.com/CvTrade7.5 Update/Default/CNC.inf";

struct UpdateInfo {
  std::string Version;
  std::string File;
  std::uint64_t Size = 0;
  std::string Sha256;
  std::string Signature;
};

// nullopt when a field is missing, a name is not a bare file name or the size is no number.
std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text);
// A name that stays inside the staging folder: no separators, no "..", no control characters,
// no drive letter.
bool IsBareFileName(std::string_view name);

// What the check asks of the program; every call comes on the main thread.
class UpgradeHost {
 public:
  virtual ~UpgradeHost() = default;
  // The question before the upgrade (OK and Cancel); true for OK.
  virtual bool AskBeginUpgrade(const std::string& caption, const std::string& text) = 0;
  // Ends the program's other instances, asking first; true when none run any more.
  virtual bool CloseOtherInstances(const std::string& question) = 0;
  // A box of the program (kinds of MsgBox: 0 information, 1 warning).
  virtual void Message(const std::string& text, int kind) = 0;
  // Starts the checked update; the program ends afterwards.
  virtual void InstallUpdate(const std::string& stagedFile) = 0;
};

// How the last check ended.
enum class UpgradeOutcome {
  None, Unreachable, NoUpdate, Declined, InstancesRunning, BadFile, DownloadedOnly, Installed, Aborted
};

class TUpgradeCheck {
 public:
  // configIni: Config.ini (Update: UpdateUrl1, UpdateUrl2, PublicKey); stagingFolder ends in '/'.
  TUpgradeCheck(UpgradeHost& host, std::string configIni, std::string stagingFolder, std::string currentVersion,
                std::string appTitle);
  ~TUpgradeCheck();
  TUpgradeCheck(const TUpgradeCheck&) = delete;
  TUpgradeCheck& operator=(const TUpgradeCheck&) = delete;

  // 1 marks checks the user asked for: they report "no update" and unreachable servers. Never
  // set back during the run.
  void SetTag(int tag) { tag_ = tag; }
  int Tag() const { return tag_; }
  void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
  // The SOCKS5 proxy the trade link goes through carries the checks too; nullopt: direct.
  void SetProxy(std::optional<plat::HttpProxy> proxy);

  // Runs a check of the information file at url to its end on the calling thread (the main
  // thread); an unreachable first server hands over to UpdateUrl2.
  UpgradeOutcome Run(const std::string& url);
  // The same on a thread of its own, the host's calls handed to the main thread; a check still
  // running is aborted first.
  void Start(const std::string& url);
  void Abort();
  UpgradeOutcome LastOutcome() const { return last_; }
  // Update/UpdateUrl1 or UpdateUrl2 of Config.ini, trimmed, with its default.
  std::string ReadUrl(int which) const;

 private:
  UpgradeOutcome CheckOne(const std::string& url);
  UpgradeOutcome BeginUpgrade(const std::string& url, const UpdateInfo& info);
  UpgradeOutcome HostUnreachable(const std::string& url);
  plat::HttpResponse Get(const std::string& url, std::size_t maxBytes);
  // Runs f on the main thread when a thread of its own runs the check.
  template <typename F>
  auto OnMain(F f);

  UpgradeHost& host_;
  std::string ini_, staging_, version_, title_;
  int tag_ = 0;
  int timeoutMs_ = 10000;
  std::atomic<bool> abort_{false};
  bool threaded_ = false;
  std::atomic<UpgradeOutcome> last_{UpgradeOutcome::None};
  std::thread thread_;
  std::mutex proxyLock_;
  std::optional<plat::HttpProxy> proxy_;   // guarded by proxyLock_: set on the main thread, read by the check
};

}  // namespace corvord
