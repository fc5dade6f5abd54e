// The frame's two quote connections: it owns the information and the real-time client and the
// state of the login under way, which the connect dialog's worker shares, and runs the login
// dialog, the silent reconnection and the manual connect/disconnect command. It reaches the
// frame only through FrameConnectionHost. GUI thread, except where a method says otherwise.
#pragma once

#include <atomic>
#include <memory>

#include "analysis/shell/input_state.h"
#include "analysis/shell/quote_links.h"
#include "platform/wintypes.h"

namespace zenterm {

struct UtilSettings;

struct FrameEnv;
struct QuoteAccount;
class UnsavedQuoteAccount;

// What the connections ask of the frame.
class FrameConnectionHost {
 public:
  virtual ~FrameConnectionHost() = default;
  virtual plat::HWND FrameWindow() const = 0;
  // The frame is closing and its window is told to close.
  virtual void QuitFrame() = 0;
  // The market store made afresh (its progress to the dialog), or only when there is none;
  // false when it cannot be read.
  virtual bool OpenStore(plat::HWND dialog, bool afresh) = 0;
  // A manual disconnect, a same-name push-out or the close stopped the reconnection.
  virtual bool ReconnectStopped() const = 0;
  virtual void SetReconnectBudget(int budget) = 0;
  // The panes asked again after a new connection; false when no quote list re-sorts (its answer
  // rebuilds the subscription otherwise).
  virtual bool ResortPanes() = 0;
  virtual void UpdateQuoteSubscription(bool diff) = 0;
  virtual void RefreshNewsPanes() = 0;
  virtual void LampOff() = 0;
  // The companion, when it said hello, gets the login again.
  virtual void GreetCompanion() = 0;
  // The frame's keyboard flags, held while the connect dialog runs.
  virtual InputState& Input() = 0;
};

class FrameConnection {
 public:
  // account: the frame's quote account, which a connect fills from the login of the settings'
  // user folder, or from the one of this run (unsaved) that was not saved.
  FrameConnection(FrameConnectionHost& host, const FrameEnv& env, QuoteAccount& account, const UtilSettings& settings,
                  const UnsavedQuoteAccount& unsaved)
      : host_(host), env_(env), account_(account), settings_(settings), unsaved_(unsaved) {}
  FrameConnection(const FrameConnection&) = delete;
  FrameConnection& operator=(const FrameConnection&) = delete;

  // The connect dialog: 0 to stay (or quit), 1 on.
  int ShowLoginDialog(bool reconnecting);
  // With a dialog the exchanges run off the GUI thread while the dialog takes its input, so its
  // Cancel (CancelLogin) ends them at once: kConnectCancelled, with nothing told.
  int ConnectInfoServer(plat::HWND owner, plat::HWND dialog, bool skipVersionCheck, bool updateMarketFiles,
                        bool useSavedAccount);
  // Makes the registry and the real-time client on the GUI thread whatever thread asks for it;
  // asked from the connect dialog's worker, that worker then logs the new client in. The client
  // becomes the frame's after the dialog, once switched to notices.
  void StartRealtimeClient(plat::HWND dialog, bool reconnecting);
  // The connect dialog's Cancel: the login under way gives up at once. GUI thread.
  void CancelLogin();
  void ReconnectQuoteServer();
  // 连接主站 / 断开连接.
  void ConnectOrDisconnect();
  enum class RealtimeLogin { None, LoggedIn, Failed };
  // The real-time client the connect made: logged in (here off the GUI thread when no worker
  // did), switched to notices and made the frame's, or gone.
  RealtimeLogin FinishRealtimeLogin();

  IInfoLink* InfoClient() const { return infoClient_.get(); }
  IRealtimeLink* RealtimeClient() const { return realtimeClient_.get(); }
  // Which quote clients exist: 1 the info client, 2 the real-time client.
  std::uint32_t LinkState() const { return (infoClient_ ? 1u : 0u) | (realtimeClient_ ? 2u : 0u); }
  void SetInfoClient(std::unique_ptr<IInfoLink> client);
  void SetRealtimeClient(std::unique_ptr<IRealtimeLink> client);
  void DestroyInfoClient();
  void DestroyRealtimeClient();
  // Every client goes, the one of a login under way included.
  void EndLinks();

 private:
  void FreshConnection(bool withNews);
  void FreshConnectionNews();
  void InstallAttempt(LinkAttempt attempt);

  FrameConnectionHost& host_;
  const FrameEnv& env_;
  QuoteAccount& account_;
  const UtilSettings& settings_;
  const UnsavedQuoteAccount& unsaved_;
  std::unique_ptr<IInfoLink> infoClient_;
  std::unique_ptr<IRealtimeLink> realtimeClient_;
  // The connect under way: the information client of ConnectInfoServer's exchanges, and the
  // real-time client StartRealtimeClient made with the worker's login result (0 not tried,
  // 1 logged in, -1 failed). The worker only reads the pointer; the GUI thread sets it.
  IInfoLink* loggingIn_ = nullptr;
  std::unique_ptr<IRealtimeLink> newRealtime_;
  std::atomic<int> newRealtimeLogin_{0};
  std::atomic<bool> loginCancelled_{false};
  bool connecting_ = false;   // the connect dialog, or the real-time login after it, runs
};

}  // namespace zenterm
