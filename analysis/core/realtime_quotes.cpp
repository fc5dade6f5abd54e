// The records of the real-time push: the server clock, news flashes and instant-message
// notices, advice, and quotes applied to the store's live quotes and quote history.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "analysis/core/advice_file.h"
#include "analysis/core/app_context.h"
#include "analysis/core/file_util.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/news_index.h"
#include "analysis/core/quote_integer.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

constexpr int kAdviceIndexBase = 10000;
constexpr int kMinutesPerDay = 1440;

std::uint32_t Now() { return plat::TickCount(); }

std::uint32_t LoadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void ApplyClock(QuoteFeed& feed, const MarketRegistry& markets, plat::HWND frame, std::uint16_t minutes) {
  if (minutes >= kMinutesPerDay) return;   // not a time of day
  const unsigned hour = minutes / 60;
  const unsigned minute = minutes % 60;
  // A repeat of the current minute is dropped, so clockTick keeps marking the minute's first
  // record, from which QuoteTimeOfDay counts the seconds.
  if (feed.clockTick != 0 && PackedHour(feed.clock) == hour && PackedMinute(feed.clock) == minute) return;
  feed.clockTick = Now();
  if (feed.clockTick == 0) feed.clockTick = 1;
  // 1390 (23:10) sets the flag, and a following 5 (00:05) moves the date on and clears it, so the
  // next record does not step again. A 5 without an earlier late record leaves the date alone.
  if (!feed.midnight && minutes > 1380) {
    feed.midnight = true;
  } else if (feed.midnight && minutes < 60) {
    PackedTimeNextDay(&feed.clock);
    feed.midnight = false;
  }
  feed.clock = (WithPackedHour(feed.clock, hour) & ~PackedTime{0x3F}) | minute;
  // The clock may fall back when a new link restarts it from the machine's time; this one only
  // moves forward.
  feed.serverClock = std::max(feed.serverClock, feed.clock);
  for (int m = 0; m < markets.MarketCount(); ++m) {
    if (TMarketData* store = markets.GetMarket(m)) store->SetMarketClock(ToMarketTime(feed.clock, store->info.hourOffset));
  }
  plat::PostMessage(frame, WM_QUOTE_DATA, 2, minutes);
}

void ApplyNewsFlash(AppContext& context, const std::uint8_t* raw) {
  const QuoteAccount& account = context.Account();
  TNewsIndex& news = context.News();
  // A flash that comes during a refresh is dropped, not queued.
  if (news.refreshing) return;
  NewsEntry entry{};
  // The high byte of the market number carries the category; id, time and title start at bytes 2,
  // 6 and 10.
  const std::uint32_t category = raw[1];
  entry.flags = category * 2;
  entry.time = LoadU32(raw + 6);
  entry.id = LoadU32(raw + 2);
  const std::string_view title = FieldText(reinterpret_cast<const char*>(raw + 10), 128 - 10);
  std::memcpy(entry.headline, title.data(), std::min<std::size_t>(title.size(), 79));
  news.Reserve(1);
  news.Put(entry, true);
  // The entry is stored whatever the rights; they decide only whether the frame is told. The
  // message must be sent, not posted, because entry lives on this stack.
  if (account.HasInfoRight(category)) plat::SendMessage(account.mainFrame, WM_NEWS_FLASH, 0, reinterpret_cast<plat::LPARAM>(&entry));
}

void ApplyAdvice(const MarketRegistry& markets, plat::HWND frame, const std::uint8_t* raw, int market, int index) {
  TMarketData* store = markets.GetMarket(market);
  if (!store || index >= store->instrumentCount) return;
  const std::string path = store->InstrumentFile(index, "advice", ".adv");
  if (path.empty()) return;
  MakeDirs((store->MarketDir() + "advice").c_str());
  MergeAdviceFile(path, raw + 6, 1);
  const STKPTR stock(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index));
  plat::PostMessage(frame, WM_INFO_DATA, plat::MAKEWPARAM(0, 33), static_cast<plat::LPARAM>(stock.Packed()));
}

// The time of day stamped on a changed quote: the market clock's hour and minute, and with a
// server clock the seconds since its last record (a minute later once 60 have passed).
std::uint32_t QuoteTimeOfDay(const QuoteFeed& feed, const TMarketData& store) {
  unsigned hour = PackedHour(store.marketClock);
  unsigned minute = PackedMinute(store.marketClock);
  unsigned second = 0;
  if (feed.clockTick != 0) {
    // At a market clock of 10:59 with 75 seconds elapsed, second is 15, minute rolls over to 0 and
    // hour becomes 11. The unsigned difference survives a wrap of the tick count.
    const std::uint32_t elapsed = (Now() - feed.clockTick) / 1000;
    second = elapsed % 60;
    if (elapsed >= 60 && ++minute == 60) {
      minute = 0;
      if (++hour == 24) hour = 0;
    }
  }
  // Six bits each for second and minute, the hour above: 10:30:15 gives 15 + 1920 + 40960 = 42895.
  return second | (minute << 6) | (hour << 12);
}

std::uint32_t ChangeFlagsOf(const RealQuote& q, const RealQuote& rec, bool withBook) {
  std::uint32_t flags = 0;
  if (rec.last != q.last) flags |= kChangeLast;
  // Compared as whole numbers, so 100.2 to 100.7 is no change.
  if (QuoteInteger(rec.lastVolume) != QuoteInteger(q.lastVolume)) flags |= kChangeLastVolume;
  if (QuoteInteger(rec.volume) != QuoteInteger(q.volume)) {
    // Two trades of equal size leave lastVolume the same, so a changed total marks it too.
    flags |= kChangeVolume | kChangeLastVolume;
  }
  if (rec.previousClose != q.previousClose) flags |= kChangePrevClose;
  if (!withBook) return flags;
  if (rec.bids[0].price != q.bids[0].price) flags |= kChangeBid1;
  if (rec.asks[0].price != q.asks[0].price) flags |= kChangeAsk1;
  // A level that had no volume before sets no volume flag when it fills.
  if (q.bids[0].volume != 0 && rec.bids[0].volume != q.bids[0].volume) flags |= kChangeBid1Volume;
  if (q.asks[0].volume != 0 && rec.asks[0].volume != q.asks[0].volume) flags |= kChangeAsk1Volume;
  for (int l = 1; l < 5; ++l) {
    if (rec.bids[l].price != q.bids[l].price) flags |= kChangeBidPrices;
    if (rec.asks[l].price != q.asks[l].price) flags |= kChangeAskPrices;
    if (q.bids[l].volume != 0 && rec.bids[l].volume != q.bids[l].volume) flags |= kChangeBidVolumes;
    if (q.asks[l].volume != 0 && rec.asks[l].volume != q.asks[l].volume) flags |= kChangeAskVolumes;
  }
  return flags;
}

void ApplyQuote(QuoteFeed& feed, const MarketRegistry& markets, plat::HWND frame, const std::uint8_t* raw,
                int market) {
  TMarketData* store = markets.GetMarket(market);
  if (!store) return;
  const std::string_view code = FieldText(reinterpret_cast<const char*>(raw + 116), 8);
  // The instrument is found by its code alone; the index in the record is not consulted.
  const int index = code.empty() ? -1 : store->FindCodeIndex(code);
  if (index < 0) return;
  RealQuote& q = store->quotes[index];
  QuoteHistory& h = store->history[index];
  const int group = store->GetGroupOf(index);
  const bool noBook = group >= 0 && group < kMaxGroups && store->info.groups[group].noBook != 0;
  const std::uint8_t type = store->info.marketType;

  // The record laid out as a quote, to compare field by field.
  RealQuote rec = q;
  // Record bytes 4-35 go to quote bytes 0-31 and 36-115 to 40-119. Quote bytes 32-39 are not sent
  // and keep the live values.
  std::memcpy(&rec, raw + 4, 32);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&rec) + 40, raw + 36, 80);
  rec.settlement = LoadU32(raw + 124);

  // This and the steps down to the trade side need the old values, so they run before q is
  // overwritten. A new settlement alone leaves the time as it was.
  if (std::memcmp(&rec, &q, 32) != 0 || std::memcmp(rec.bids, q.bids, 80) != 0) q.timeOfDay = QuoteTimeOfDay(feed, *store);
  std::uint32_t flags = ChangeFlagsOf(q, rec, !noBook);

  const bool lastChanged = rec.last != q.last;
  const bool everyPriceATrade = type == 3 || type == 4 || type == 7 || (type == 6 && noBook);
  // A grown volume means a trade; for the market types above a moved last price is enough.
  if (rec.volume > q.volume || (lastChanged && everyPriceATrade)) {
    ShiftQuoteHistory(h, q);
    flags |= kChangeTrade;
    // The side is judged by the book before the trade: with bid 100 and ask 101, a last of 101
    // counts at the ask and 100 at the bid. The new book serves when both old first prices are 0.
    // A last between the two gets neither flag.
    const bool oldBook = q.bids[0].price != 0 || q.asks[0].price != 0;
    const std::uint32_t bid = oldBook ? q.bids[0].price : rec.bids[0].price;
    const std::uint32_t ask = oldBook ? q.asks[0].price : rec.asks[0].price;
    if (ask != 0 && ask <= rec.last) {
      flags |= kChangeTradeAtAsk;
    } else if (bid != 0 && bid >= rec.last) {
      flags |= kChangeTradeAtBid;
    }
  }

  std::memcpy(&q, raw + 4, 32);
  std::memcpy(q.bids, raw + 36, 80);
  q.settlement = rec.settlement;

  QuoteEvent& event = feed.ring[feed.writeIndex];
  event.kind = 0;
  event.zero = 0;
  event.stock = STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index));
  event.ChangeFlags = flags;
  // Moves on before the message goes out, so a quote applied while the frame handles this one
  // takes the next slot. After 2047 it returns to 0.
  feed.writeIndex = (feed.writeIndex + 1) % kQuoteEventRingSize;
  plat::SendMessage(frame, WM_QUOTE_DATA, 0x10005, reinterpret_cast<plat::LPARAM>(&event));
}

}  // namespace

void TRealDataClnt::ApplyRecord(const std::uint8_t* raw) {
  QuoteFeed& feed = context_.Feed();
  const plat::HWND frame = context_.Account().mainFrame;
  const std::uint16_t market = static_cast<std::uint16_t>(raw[0] | raw[1] << 8);
  const std::uint16_t index = static_cast<std::uint16_t>(raw[2] | raw[3] << 8);
  const MarketRegistry& registry = context_.Markets();
  const int markets = registry.MarketCount();
  // Advice of market 0 also has market 0 and no code: only its index tells it from a clock.
  if (market == 0 && raw[116] == 0 && index < kAdviceIndexBase) {
    ApplyClock(feed, registry, frame, index);
  } else if (market >= markets) {
    // Only the low byte names the control record. With 12 markets, bytes 13 and 5 read as market
    // 1293 and mean a news flash of category 5; a low byte of 14 requests an instant message.
    if (raw[0] == markets + 2) {
      if (IInfoRequests* client = context_.InfoClient()) client->RequestInstantMessage(-1);
    } else if (raw[0] == markets + 1) {
      ApplyNewsFlash(context_, raw);
    }
  } else if (index >= kAdviceIndexBase) {
    ApplyAdvice(registry, frame, raw, market & 0xFF, index - kAdviceIndexBase);
  } else {
    ApplyQuote(feed, registry, frame, raw, market);
  }
}

}  // namespace zenterm
