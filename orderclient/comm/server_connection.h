// One link to the trading server (the trade, quote and depth links are one each): frames and
// sends packages over its client socket, cuts the received bytes into frames, parses packages
// and hands each to its consumers in turn: the before-receive hook, the listeners, the notify
// list and the after-receive hook; a package nobody keeps goes back to the pool. It sends
// heartbeats on the socket's timer and closes a link that has been silent too long, or whose
// last frame has stayed incomplete too long.
//
// Threads: OnReceiveBuffer and the dispatch run on the socket's receive thread, OnTimer on its
// timer thread, Send/Open/Close on the caller's. The connection lock (re-entrant) is held during
// dispatch and while the lists change, so a consumer may change the lists of the link calling it.
// A consumer that keeps a package (returns true) owns it and recycles it when done.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/comm/client_socket.h"
#include "orderclient/comm/field_package.h"
#include "platform/sync.h"

namespace corvord {

class TCommCorvane;

// A consumer: (data, package, link) -> true when it keeps the package.
using PackageProc = bool (*)(void* data, TISO8583Package* pkg, TCommCorvane* link);

// A listener supplied by a user of the link.
class TPackageListener {
 public:
  virtual ~TPackageListener() = default;
  virtual bool ProcessPackage(TISO8583Package* pkg) = 0;
  TCommCorvane* Connection() const { return link_; }
  int State() const { return state_; }
  void SetState(int s) { state_ = s; }

 private:
  friend class TCommCorvane;
  void Attach(TCommCorvane* link) {
    if (link != link_) state_ = 0;
    link_ = link;
  }
  TCommCorvane* link_ = nullptr;
  int state_ = 0;
};

class TCommCorvane {
 public:
  static constexpr int kHeaderSize = 6;
  static constexpr int kSendBufferSize = 10240;
  static constexpr int kDecodeBufferSize = 73728;
  // Liveness window: twice the timer interval and this much.
  static constexpr std::uint32_t kLivenessSlackMs = 20000;
  // A frame begun is given this many heartbeat intervals to arrive whole, and never less than
  // the floor (a loaded machine may hold a frame's second half back for a while).
  static constexpr int kIncompleteFrameIntervals = 2;
  static constexpr std::uint32_t kIncompleteFrameFloorMs = 10000;
  // Enciphered frames inside enciphered frames are decoded this deep and no deeper.
  static constexpr int kMaxNesting = 2;
  // The link key of both key indexes when Comm.ini names none; it must match the server's.
  static constexpr char kDefaultLinkKey[] = "CORVORD-LINK-KEY";

  TCommCorvane();
  virtual ~TCommCorvane();
  TCommCorvane(const TCommCorvane&) = delete;
  TCommCorvane& operator=(const TCommCorvane&) = delete;

  // Also hands the path to the client and loads the link key from it.
  virtual void SetIniFile(std::string path);
  // Takes the client, points its receive function at OnReceiveBuffer, hands it the ini file and
  // loads the link key ([CommCorvane] LinkKey) on key indexes 0 and 1.
  virtual void SetClient(std::unique_ptr<TCommTCPClient> client);
  virtual void AddNotify(PackageProc code, void* data);
  // Removes the first entry equal to (code, data).
  virtual void RemoveNotify(PackageProc code, void* data);
  virtual void AddListener(TPackageListener* listener);
  virtual void DropListener(TPackageListener* listener);
  virtual bool IsConnected();
  // Reads [CommCorvane] TimerInterval (a non-number raises), starts the heartbeat timer and
  // connects.
  virtual bool Open();
  virtual void Close();
  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }
  // Frames the package as kind 2 and sends header and body in one write. The package stays the
  // caller's.
  virtual bool Send(const TISO8583Package& pkg);
  virtual void NoOp() {}
  // Takes the package: stamps the receive tick and dispatches it.
  virtual void ProcessReceivedPackage(TISO8583Package* pkg);
  // The frame loop: bytes consumed (whole frames; an incomplete one waits for more). A frame that
  // cannot be valid closes the link.
  virtual int OnReceiveBuffer(const std::uint8_t* bytes, int length);
  // The heartbeat; a link silent past the liveness window, or whose frame has waited for its
  // rest past IncompleteFrameLimitMs, is closed instead.
  virtual void OnTimer();

  void SetBeforeReceive(PackageProc code, void* data);
  void SetAfterReceive(PackageProc code, void* data);
  void _ProcessReceivedPackage(TISO8583Package* pkg);
  // Bytes came within 2 x timer interval + 20 s (tick differences modulo 2^32).
  bool HadHeartBeat() const;
  // How long a frame may stay incomplete: kIncompleteFrameIntervals timer intervals, at least
  // kIncompleteFrameFloorMs.
  std::uint32_t IncompleteFrameLimitMs() const;
  // Milliseconds the unconsumed bytes have waited for the rest of their frame; 0 when none wait.
  std::uint32_t IncompleteFrameAgeMs() const;

  TCommTCPClient* Client() const { return client_.get(); }
  const std::string& IniFile() const { return ini_; }
  int TimerInterval() const { return interval_; }
  bool Heartbeat() const { return heartbeat_; }
  void SetHeartbeat(bool on) { heartbeat_ = on; }
  std::uint32_t LastReceiveTick() const { return lastReceive_; }

 protected:
  // Reads and keeps [CommCorvane] TimerInterval; raises std::invalid_argument for a non-number.
  int ReadTimerInterval();
  void StartHeartbeatTimer();
  void StampReceive();
  // A new connection: its silence and its frames start now; what the last one left unfinished is
  // forgotten.
  void ResetReceiveState();
  // After a frame loop that used `used` of `length` bytes: starts or ends the incomplete frame's
  // clock.
  void NoteIncompleteFrame(int used, int length);
  void LoadLinkKey();
  // Ends the client's threads; derived links call it first in their destructors, since the
  // threads call into them.
  void ReleaseClient();
  // Bytes consumed (whole frames), or -1 when a frame cannot be valid: a header byte that is not
  // 0, or an enciphered body that is not whole frames.
  int FrameLoop(const std::uint8_t* bytes, int length, int depth);
  // False when the frame cannot be valid.
  bool HandleFrame(const std::uint8_t* frame, int frameLength, int depth);

 private:
  struct Entry {
    PackageProc code = nullptr;
    void* data = nullptr;
  };

  std::atomic<std::uint32_t> lastReceive_{0};
  // Tick at which the bytes now waiting for the rest of their frame came; incomplete_ says
  // whether any wait.
  std::atomic<std::uint32_t> incompleteSince_{0};
  std::atomic<bool> incomplete_{false};
  std::unique_ptr<TCommTCPClient> client_;
  std::atomic<int> interval_{0};
  std::string ini_ = ".\\Comm.ini";
  std::vector<Entry> notify_;
  std::vector<TPackageListener*> listeners_;
  plat::CriticalSection lock_;
  Entry before_, after_;
  std::atomic<bool> heartbeat_{true};
};

}  // namespace corvord
