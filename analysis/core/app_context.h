// AppContext: what the parts of the analysis client share for the life of the program: the
// settings, the open sockets, the data series, the file caches of the market store and the
// quote account. main makes one before anything else and hands it down (the frame's
// FrameEnv); a test makes a fresh one of its own. GUI thread, except where a member says
// otherwise.
#pragma once

#include <memory>
#include <utility>

#include "analysis/core/user_settings.h"

namespace plat {
class FileCache;
}

namespace zenterm {

class IInfoFileRequests;
class IInfoRequests;
class IPaneServices;
class InfoRequestQueue;
class MarketRegistry;
class NormalClientSorts;
class SocketRegistry;
struct DataAgentTable;
struct QuoteAccount;
struct QuoteFeed;
class TNewsIndex;
class UnsavedQuoteAccount;

class AppContext {
 public:
  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  UtilSettings& Settings() { return settings_; }
  // The open sockets and their notices; from any thread.
  SocketRegistry& Sockets() { return *sockets_; }
  // The data series the charts and indicators share.
  DataAgentTable& Agents() { return *agents_; }
  // A trend chart reads one day after another from the same file: the file is kept whole in
  // memory while it stays the same on disk, so each read costs a look at the file system's
  // change notices instead of an open, a binary search of seeks and reads, and a close.
  plat::FileCache& TrendFiles() { return *trendFiles_; }
  // A contract's day file, read again for each of its day-based charts and on each refresh.
  plat::FileCache& DayFiles() { return *dayFiles_; }
  // The rights of the quote login and the frame's window.
  QuoteAccount& Account() { return *account_; }
  // The codec the real-time link's compressed bodies came in last; a new link tries it first.
  int& RealtimeCodec() { return realtimeCodec_; }
  // The information requests waiting, in flight and answered a moment ago.
  InfoRequestQueue& InfoRequests() { return *infoRequests_; }
  // The real-time push's event ring and clock; they outlive its links.
  QuoteFeed& Feed() { return *feed_; }
  // The connected information client, empty while offline.
  std::unique_ptr<IInfoRequests>& InfoClientSlot() { return infoClient_; }
  // The news headlines kept on disk, loaded by the frame and saved when the context goes.
  TNewsIndex& News() { return *news_; }
  IInfoRequests* InfoClient() const { return infoClient_.get(); }
  // The connected client's file requests, or null while offline or when it has none.
  IInfoFileRequests* InfoFiles() const;
  // The quote lists' sort requests to the client (NormalSortRequests asks whether it sorts).
  NormalClientSorts& Sorts() { return *sorts_; }
  // The page's services for the information answers, null while none are installed; they stay
  // the installer's.
  IPaneServices*& PaneServiceSlot() { return paneServices_; }
  // The quote account's password not saved and the account of a login under way; any thread.
  UnsavedQuoteAccount& UnsavedAccount() { return *unsavedAccount_; }
  // The loaded markets; their TDataIO fills and clears them.
  MarketRegistry& Markets() { return *markets_; }

 private:
  UtilSettings settings_;
  std::unique_ptr<SocketRegistry> sockets_;
  std::unique_ptr<plat::FileCache> trendFiles_;
  std::unique_ptr<plat::FileCache> dayFiles_;
  std::unique_ptr<MarketRegistry> markets_;   // before the agents, which look their instruments up in it
  std::unique_ptr<DataAgentTable> agents_;   // over the settings, the day files and the markets
  std::unique_ptr<QuoteAccount> account_;
  int realtimeCodec_ = 0;
  std::unique_ptr<InfoRequestQueue> infoRequests_;
  std::unique_ptr<QuoteFeed> feed_;
  std::unique_ptr<IInfoRequests> infoClient_;   // goes first: its sockets are in sockets_
  std::unique_ptr<TNewsIndex> news_;
  std::unique_ptr<NormalClientSorts> sorts_;
  IPaneServices* paneServices_ = nullptr;
  std::unique_ptr<UnsavedQuoteAccount> unsavedAccount_;
};

// A fresh context of type T for a scope (a program run, a test), handed down from there.
template <class T>
class ScopedContext {
 public:
  template <class... Args>
  explicit ScopedContext(Args&&... args) : context_(std::forward<Args>(args)...) {}
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

  T& Get() { return context_; }

 private:
  T context_;
};

}  // namespace zenterm
