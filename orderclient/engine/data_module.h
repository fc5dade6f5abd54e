// The order terminal's data module: made before any window, it reads Config.ini, makes its
// folders, starts the refresh thread and the pools, owns the trade, quote and depth links and
// the upgrade check, and at the end saves, reports the exit, cleans old logs once a day, closes
// the links and plays the exit sound, in that order. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/engine_messages.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/upgrade_check.h"
#include "orderclient/share/dog_ca.h"
#include "orderclient/share/global.h"
#include "orderclient/share/stream_numbers.h"

namespace corvord {

// What the data module hands to the parts of the terminal around it: the reply dispatch, the
// record store, the returned messages, the automatic engines and the sounds.
class DataModuleHost {
 public:
  virtual ~DataModuleHost() = default;
  // A new link of the kind (1 trade, 2 quote, 3 depth) to wire to its consumers.
  virtual void WireLink(int /*kind*/, TCommClientE& /*link*/) {}
  virtual void SaveLocalData() {}
  virtual void AddReturnMsg(const std::string& /*text*/) {}
  virtual void FreeAutoEngines() {}
  virtual void PlayEventSound(int /*event*/, bool /*synchronous*/) {}
};

// Link kinds as CreateLink takes them.
enum : int { kLinkTrade = 1, kLinkQuote = 2, kLinkDepth = 3 };
// The exit sound ("退出系统").
inline constexpr int kSoundExit = 11;

struct TDMOptions {
  std::string programFolder;     // ending in '/'; empty: the program's own folder
  bool setCurrentDir = true;     // the program works in its folder; tests keep theirs
  bool startPools = true;        // the worker pool and the package pool
};

class TDM {
 public:
  TDM(DataModuleHost& host, UpgradeHost& upgradeHost, TDMOptions options = {});   // DataModuleCreate
  ~TDM();                                                                          // DataModuleDestroy
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& StyleFolder() const { return styleFolder_; }
  const std::string& DataFolder() const { return dataFolder_; }
  const std::string& LogFolder() const { return logFolder_; }
  const std::string& ConfigFile() const { return configFile_; }
  const TConfig& Config() const { return Global().Config; }

  // The logged-in account and its user type ('8', '9' personal users).
  void SetLogin(std::string account, char userType);
  char UserType() const { return userType_; }

  // Replaces the link of the kind: through the SOCKS5 proxy when proxyHost is set, else direct.
  // The link is not opened here.
  void CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                  std::uint8_t proxyType, const std::string& proxyUser, const std::string& proxyPassword);
  TCommClientE* Link(int kind) const;
  const std::string& TradeHost() const { return tradeHost_; }

  // Starts an upgrade check of the information file (on a thread of its own).
  void CheckUpgrade(const std::string& url);
  TUpgradeCheck& Upgrader() { return *upgrader_; }

  // The once-a-day cleanup of old files in the log folder; how many files went, -1 when it
  // already ran today.
  int DeleteOldLogs();

  char AccountState() const { return accountState_; }
  std::uint32_t CreatedTick() const { return createdTick_; }
  std::uint32_t LastLoginTick() const { return lastLoginTick_; }
  TStreamNo& StreamNo() { return streamNo_; }
  TDogCA& DogCA() { return *dogCA_; }

  // The windows that receive the engine's messages; they set and clear their own handle.
  EngineWindows& Windows() { return windows_; }

 private:
  static void TradeBatch(void* data, std::vector<TISO8583Package*>& list);
  std::unique_ptr<TCommClientE>& Slot(int kind);

  DataModuleHost& host_;
  std::string programFolder_, styleFolder_, dataFolder_, logFolder_, configFile_;
  std::unique_ptr<TDogCA> dogCA_;
  std::unique_ptr<TUpgradeCheck> upgrader_;
  std::unique_ptr<TRefreshThread> refresh_;
  std::unique_ptr<TCommClientE> trade_, quote_, depth_;
  std::string tradeHost_;
  std::string account_;
  char userType_ = '\0';
  char accountState_ = '0';
  std::uint32_t createdTick_ = 0;
  std::uint32_t lastLoginTick_ = 0;
  TStreamNo streamNo_;
  EngineWindows windows_;

  // --- receive path, reply handlers and in-memory tables ---
 public:
  TReceivePath& Receive() { return *receive_; }
  TTradeTables& Tables() { return receive_->Tables(); }
  // Notify callbacks of the trade and depth links (data: the TDM); they take every package.
  static bool TradeNotify(void* data, TISO8583Package* pkg, TCommCorvane* link);
  static bool DepthNotify(void* data, TISO8583Package* pkg, TCommCorvane* link);
  // Hands the package to the quote link as it stands; the caller keeps it.
  bool SendQuote(const TISO8583Package& pkg) {
    TCommClientE* link = Link(kLinkQuote);
    return link && link->Send(pkg);
  }

 private:
  std::unique_ptr<TReceivePath> receive_ = std::make_unique<TReceivePath>(windows_, streamNo_);
};

}  // namespace corvord
