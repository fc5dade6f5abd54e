#include "orderclient/comm/server_connection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "orderclient/comm/daily_log.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace corvord {
namespace {

constexpr char kSection[] = "CommCorvane";

int BigEndian16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

// Bytes 1, 4 and 5 of a frame header are always 0.
bool HeaderCanBeValid(const std::uint8_t* header) { return header[1] == 0 && header[4] == 0 && header[5] == 0; }

// Whether the bytes are whole frames and nothing else.
bool WholeFrames(const std::uint8_t* bytes, int length) {
  int pos = 0;
  while (length - pos >= TCommCorvane::kHeaderSize) {
    if (!HeaderCanBeValid(bytes + pos)) return false;
    pos += TCommCorvane::kHeaderSize + BigEndian16(bytes + pos + 2);
  }
  return pos == length;
}

// The stages of a dispatch each log their own failure and let the next stage run.
template <class F>
bool Stage(const char* where, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    WriteDailyLog(e, where);
  } catch (...) {
    WriteDailyLog(where);
  }
  return false;
}

}  // namespace

TCommCorvane::TCommCorvane() = default;

TCommCorvane::~TCommCorvane() { ReleaseClient(); }

void TCommCorvane::ReleaseClient() {
  if (!client_) return;
  // No heartbeat and no received bytes may reach this object once it starts going.
  client_->SetTimerInterval(0);
  client_->Close();
  client_.reset();
}

void TCommCorvane::SetIniFile(std::string path) {
  ini_ = std::move(path);
  LoadLinkKey();
}

void TCommCorvane::LoadLinkKey() {
  if (!client_) return;
  client_->SetIniFile(ini_);
  std::string key = plat::IniGetString(ini_, kSection, "LinkKey", kDefaultLinkKey);
  client_->SetKey(0, key);
  client_->SetKey(1, key);
}

void TCommCorvane::SetClient(std::unique_ptr<TCommTCPClient> client) {
  client_ = std::move(client);
  if (!client_) return;
  client_->SetOnReceive([this](const std::uint8_t* b, int n) { return OnReceiveBuffer(b, n); });
  LoadLinkKey();
}

void TCommCorvane::AddNotify(PackageProc code, void* data) {
  plat::AutoLock hold(lock_);
  notify_.push_back({code, data});
}

void TCommCorvane::RemoveNotify(PackageProc code, void* data) {
  plat::AutoLock hold(lock_);
  auto it = std::find_if(notify_.begin(), notify_.end(), [&](const Entry& e) { return e.code == code && e.data == data; });
  if (it != notify_.end()) notify_.erase(it);
}

void TCommCorvane::AddListener(TPackageListener* listener) {
  if (!listener) return;
  plat::AutoLock hold(lock_);
  listeners_.push_back(listener);
  listener->Attach(this);
}

void TCommCorvane::DropListener(TPackageListener* listener) {
  plat::AutoLock hold(lock_);
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  listener->Attach(nullptr);
}

bool TCommCorvane::IsConnected() { return client_ && client_->IsConnected(); }

int TCommCorvane::ReadTimerInterval() {
  std::string text = plat::IniGetString(ini_, kSection, "TimerInterval", "20000");
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  interval_ = value;
  return value;
}

void TCommCorvane::StartHeartbeatTimer() {
  client_->SetOnTimer([this](TClientNotifyProxy*) { OnTimer(); });
  client_->SetTimerInterval(interval_);
}

void TCommCorvane::StampReceive() { lastReceive_ = plat::TickCount(); }

void TCommCorvane::ResetReceiveState() {
  StampReceive();
  incomplete_ = false;
}

void TCommCorvane::NoteIncompleteFrame(int used, int length) {
  if (used >= length) {
    incomplete_ = false;
    return;
  }
  // Bytes that only add to the frame already waiting leave its clock running; a frame that began
  // after whole ones starts it again.
  if (used > 0 || !incomplete_) {
    incompleteSince_ = plat::TickCount();
    incomplete_ = true;
  }
}
bool TCommCorvane::Open() {
  try {
    if (!client_) return false;
    ReadTimerInterval();
    StartHeartbeatTimer();
    // The silence before this connect is not the server's, nor are the bytes of a link closed.
    ResetReceiveState();
    client_->Connect();
    return IsConnected();
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane.Open");
    throw;
  }
}

void TCommCorvane::Close() {
  try {
    if (client_) client_->Close();
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane.Close");
    throw;
  }
}

bool TCommCorvane::Send(const TISO8583Package& pkg) {
  try {
    if (!IsConnected()) return false;
    std::array<std::uint8_t, kSendBufferSize> plain;
    int n = pkg.WriteBuffer(plain.data(), kSendBufferSize);
    if (n <= 0) {
      WriteDailyLog("TCommCorvane.Send发送失败，pkg=" + pkg.ToString());
      return false;
    }
    // The enciphered image goes right behind its frame header, so that both leave in one write.
    std::array<std::uint8_t, kHeaderSize + kSendBufferSize> out{};
    int length = n;
    if (!client_->Encrypt(0, plain.data(), out.data() + kHeaderSize, length, kSendBufferSize) || length > 0xFFFF) {
      WriteDailyLog("TCommCorvane.Send发送失败，pkg=" + pkg.ToString());
      return false;
    }
    out[0] = 2;
    out[2] = static_cast<std::uint8_t>(length >> 8);
    out[3] = static_cast<std::uint8_t>(length & 0xFF);
    return client_->Send(out.data(), kHeaderSize + length);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane.Send");
    throw;
  }
}

void TCommCorvane::ProcessReceivedPackage(TISO8583Package* pkg) {
  try {
    StampReceive();
    _ProcessReceivedPackage(pkg);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane.ProcessReceivedPackage");
    throw;
  }
}

void TCommCorvane::_ProcessReceivedPackage(TISO8583Package* pkg) {
  try {
    plat::AutoLock hold(lock_);
    bool kept = before_.code && Stage("TCommCorvane._ProcessReceivedPackage -->BeforeReceive",
                                      [&] { return before_.code(before_.data, pkg, this); });
    // By index: a consumer may add or drop entries of this link while it runs.
    if (!kept)
      kept = Stage("TCommCorvane._ProcessReceivedPackage -->TPriorityQueue", [&] {
        for (std::size_t i = 0; i < listeners_.size(); ++i)
          if (listeners_[i]->ProcessPackage(pkg)) return true;
        return false;
      });
    if (!kept)
      kept = Stage("TCommCorvane._ProcessReceivedPackage -->NotifyList", [&] {
        for (std::size_t i = 0; i < notify_.size(); ++i) {
          Entry e = notify_[i];
          if (e.code(e.data, pkg, this)) return true;
        }
        return false;
      });
    if (!kept && after_.code)
      kept = Stage("TCommCorvane._ProcessReceivedPackage -->AfterReceive", [&] { return after_.code(after_.data, pkg, this); });
    if (!kept) pkg->Recycle();
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane._ProcessReceivedPackage");
  }
}

int TCommCorvane::OnReceiveBuffer(const std::uint8_t* bytes, int length) {
  StampReceive();
  const int used = FrameLoop(bytes, length, 0);
  if (used >= 0) {
    NoteIncompleteFrame(used, length);
    return used;
  }
  incomplete_ = false;
  // The stream lost its frames: every byte after this one would be read at the wrong place, so
  // the link goes and comes back clean (the reconnection asks for what was missed).
  WriteDailyLog("TCommCorvane.OnReceiveBuffer: a frame that cannot be valid, link closed");
  if (client_) client_->Close();
  return length;
}

int TCommCorvane::FrameLoop(const std::uint8_t* bytes, int length, int depth) {
  int pos = 0;
  while (length - pos >= kHeaderSize) {
    const std::uint8_t* header = bytes + pos;
    if (!HeaderCanBeValid(header)) return -1;
    int frameLength = kHeaderSize + BigEndian16(header + 2);
    if (length - pos < frameLength) break;
    // A frame whose handling fails is consumed all the same: offered again it would fail again
    // and hold up every frame behind it.
    bool valid = true;
    try {
      valid = HandleFrame(header, frameLength, depth);
    } catch (const std::exception& e) {
      WriteDailyLog(e, "TCommCorvane.OnReceiveBuffer");
    } catch (...) {
      WriteDailyLog("TCommCorvane.OnReceiveBuffer");
    }
    if (!valid) return -1;
    pos += frameLength;
  }
  return pos;
}

bool TCommCorvane::HandleFrame(const std::uint8_t* frame, int frameLength, int depth) {
  int bodyLength = frameLength - kHeaderSize;
  if (bodyLength <= 6) return true;   // a heartbeat or an empty frame
  switch (frame[0]) {
    case 0: {
      PackagePtr pkg = AllocatePackageHeld();
      if (pkg->ReadBuffer(frame, frameLength) > 0) ProcessReceivedPackage(pkg.release());
      return true;
    }
    case 1:
    case 2:
    case 3: {
      if (depth >= kMaxNesting) {
        WriteDailyLog("TCommCorvane.OnReceiveBuffer: enciphered frames nested too deep, frame skipped");
        return true;
      }
      std::array<std::uint8_t, kDecodeBufferSize> plain;
      int n = bodyLength;
      bool ok = frame[0] == 1 ? client_ && client_->Transform(frame + kHeaderSize, plain.data(), n, kDecodeBufferSize)
                              : client_ && client_->Decrypt(frame[0] - 2, frame + kHeaderSize, plain.data(), n, kDecodeBufferSize);
      if (!ok || n <= 0) return true;
      // The body holds whole frames and nothing else: a length that is off shows as a frame cut
      // short or bytes left over, and then none of it is taken.
      return WholeFrames(plain.data(), n) && FrameLoop(plain.data(), n, depth + 1) == n;
    }
    default:
      return true;
  }
}

void TCommCorvane::OnTimer() {
  if (!heartbeat_ || !IsConnected()) return;
  if (!HadHeartBeat()) {
    // The server stopped answering without closing: end the link so that it is reported lost.
    WriteDailyLog("TCommCorvane.OnTimer: no data from the server for " +
                  std::to_string(plat::TickCount() - lastReceive_.load()) + " ms, link closed");
    Close();
    return;
  }
  if (const std::uint32_t age = IncompleteFrameAgeMs(); age >= IncompleteFrameLimitMs()) {
    // Bytes keep coming (heartbeats, say) but the frame they follow never ends: every byte from
    // here on would be read as its body, so the link goes and comes back clean.
    WriteDailyLog("TCommCorvane.OnTimer: a frame incomplete for " + std::to_string(age) + " ms, link closed");
    incomplete_ = false;
    Close();
    return;
  }
  static const std::uint8_t kHeartbeat[kHeaderSize] = {0, 0, 0, 0, 0, 0};
  client_->Send(kHeartbeat, kHeaderSize);
}

void TCommCorvane::SetBeforeReceive(PackageProc code, void* data) {
  plat::AutoLock hold(lock_);
  before_ = {code, data};
}

void TCommCorvane::SetAfterReceive(PackageProc code, void* data) {
  plat::AutoLock hold(lock_);
  after_ = {code, data};
}

bool TCommCorvane::HadHeartBeat() const {
  std::uint32_t window = 2u * static_cast<std::uint32_t>(std::max(0, interval_.load())) + kLivenessSlackMs;
  return static_cast<std::uint32_t>(plat::TickCount() - lastReceive_.load()) < window;
}

std::uint32_t TCommCorvane::IncompleteFrameLimitMs() const {
  const std::uint32_t intervals =
      static_cast<std::uint32_t>(kIncompleteFrameIntervals) * static_cast<std::uint32_t>(std::max(0, interval_.load()));
  return std::max(intervals, kIncompleteFrameFloorMs);
}

std::uint32_t TCommCorvane::IncompleteFrameAgeMs() const {
  if (!incomplete_) return 0;
  return static_cast<std::uint32_t>(plat::TickCount() - incompleteSince_.load());
}

}  // namespace corvord
