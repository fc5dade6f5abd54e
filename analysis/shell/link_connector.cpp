// The silent reconnection's blocking part on a worker thread, so that a dead or silent server
// never freezes the GUI thread. The clients are made, switched to notices and destroyed on the
// GUI thread; the worker only logs them in.
#include <atomic>
#include <memory>

#include "analysis/shell/quote_links.h"
#include "platform/sync.h"

namespace zenterm {

void RunLinkAttempt(LinkAttempt& attempt) {
  if (attempt.info) {
    attempt.infoResult = attempt.info->Login(0, false);
    // The real-time login waits for a working information client.
    if (attempt.infoResult != 0) return;
  }
  if (attempt.realtime) attempt.realtimeLoggedIn = attempt.realtime->Login(attempt.userName);
}

namespace {

class ThreadLinkConnector : public ILinkConnector {
 public:
  ~ThreadLinkConnector() override {
    *alive_ = false;
    worker_.reset();   // waits; a result handed over meanwhile is dropped
  }

  bool Start(LinkAttempt attempt, std::function<void(LinkAttempt)> done) override {
    if (Busy()) return false;
    // The worker of the last attempt has handed its result over; it is replaced here.
    worker_ = std::make_unique<plat::WorkerThread>("reconnect");
    auto shared = std::make_shared<LinkAttempt>(std::move(attempt));
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    busy_ = true;
    bool started = worker_->Start([this, shared, alive, done](plat::WorkerThread& self) {
      RunLinkAttempt(*shared);
      self.Synchronize([this, shared, alive, done] {
        LinkAttempt result = std::move(*shared);   // the clients end on this thread either way
        if (!*alive) return;
        busy_ = false;
        done(std::move(result));
      });
    });
    if (!started) busy_ = false;
    return started;
  }

  bool Busy() const override { return busy_; }

 private:
  std::unique_ptr<plat::WorkerThread> worker_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  bool busy_ = false;   // GUI thread
};

}  // namespace

std::unique_ptr<ILinkConnector> MakeThreadLinkConnector() { return std::make_unique<ThreadLinkConnector>(); }

}  // namespace zenterm
