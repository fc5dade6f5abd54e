/*
 * Builds and tears down the shared context, keeping here the work that needs the full types the
 * header only forward-declares.
 */
#include "analysis/core/app_context.h"

#include "analysis/core/data_agent.h"
#include "analysis/core/esock.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/news_index.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/sort_requests.h"
#include "analysis/core/stored_password.h"
#include "platform/file_cache.h"

namespace zenterm {

// Members initialise in declaration order, so infoClient_ does not exist yet when agents_ binds a
// reference to it; the table may keep that reference but not read it here. Through it LoadBars
// sees whichever client is connected later.
AppContext::AppContext()
    : sockets_(std::make_unique<SocketRegistry>()),
      trendFiles_(std::make_unique<plat::FileCache>()),
      dayFiles_(std::make_unique<plat::FileCache>()),
      markets_(std::make_unique<MarketRegistry>()),
      agents_(std::make_unique<DataAgentTable>(settings_, *dayFiles_, infoClient_, *markets_)),
      account_(std::make_unique<QuoteAccount>()),
      infoRequests_(std::make_unique<InfoRequestQueue>(*this)),
      feed_(std::make_unique<QuoteFeed>()),
      news_(std::make_unique<TNewsIndex>()),
      sorts_(std::make_unique<NormalClientSorts>(*this)),
      unsavedAccount_(std::make_unique<UnsavedQuoteAccount>()) {}

AppContext::~AppContext() {
  // Cleared before the client goes, so nothing it calls while dying finds it.
  infoClient_.reset();
  // LoadBars reads bar files into this buffer; the members are destroyed after this body, so their
  // destructors must not use it.
  MemFree(settings_.barScratch);
}

IInfoFileRequests* AppContext::InfoFiles() const { return dynamic_cast<IInfoFileRequests*>(infoClient_.get()); }

}  // namespace zenterm
