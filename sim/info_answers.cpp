/*
 * Turns one request body into the frames of its answer, reading the model and changing nothing in
 * it. AnswerInfoRequest checks the body length for the code first, then calls a handler, which
 * relies on that check and reads fixed offsets. The handler fills an AnswerParts with a prefix,
 * the records and the record size, and Frames packs it with the session's codec picker. A request
 * without a result ends in a notice from NoData, a malformed one in an error without frames.
 * BarsOfKind gives the bar handler stored bars, or ones merged from finer bars.
 */
#include "sim/info_answers.h"

#include <strings.h>

#include <algorithm>
#include <map>

#include "sim/feed.h"
#include "sim/info_server.h"
#include "sim/sessions.h"
#include "sim/wire.h"

namespace sim {
namespace answers {

// A nonzero cap in the context replaces the one in p. Packing draws from ctx.codecs, so the caller
// must hold the lock that guards the picker.
Answer Frames(uint8_t code, const AnswerParts& p, const AnswerContext& ctx) {
  AnswerParts q = p;
  if (ctx.max_payload) q.max_payload = ctx.max_payload;
  Answer a;
  a.frames = PackAnswer(code, q, ctx.codecs);
  return a;
}

// Leaves error empty, so the link stays open, unlike after Malformed.
Answer NoData(const AnswerContext& ctx, const std::string& why) {
  AnswerParts p;
  p.prefix = NoticeBody(0, why);
  Answer a = Frames(2, p, ctx);
  a.note = "no data: " + why;
  return a;
}

Answer Malformed(uint8_t code, size_t got, size_t want) {
  Answer a;
  a.error =
      "request " + std::to_string(code) + " of " + std::to_string(got) + " bytes, expected " + std::to_string(want);
  return a;
}

// index is written even when the lookup fails, so callers must test the returned pointer.
const Instrument* Named(const AnswerContext& ctx, int market, std::span<const uint8_t> code_field, int* index) {
  std::string code = GetField(code_field, 0, 8);
  int i = ctx.data.IndexOf(market, code);
  if (index) *index = i;
  return ctx.data.Find(market, i);
}

}  // namespace answers

namespace {

using answers::Frames;
using answers::Malformed;
using answers::Named;
using answers::NoData;

Bytes Echo(std::span<const uint8_t> body, size_t n) { return Bytes(body.begin(), body.begin() + std::ptrdiff_t(n)); }

// Code 34 leaves out instruments without a short name, so a record's place in that answer doesn't
// give the instrument's index.
Answer NameTable(std::span<const uint8_t> body, const AnswerContext& ctx, bool short_names) {
  const int m = body[0];
  if (m >= int(ctx.data.markets.size())) return NoData(ctx, "无此市场。");
  AnswerParts p;
  p.prefix = {uint8_t(m)};
  ByteWriter w(p.units);
  const auto& list = ctx.data.markets[size_t(m)].instruments;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!short_names) {
      PutNameEntry(w, m, int(i), list[i].def);
    } else if (!list[i].def.short_name.empty()) {
      w.Field(list[i].def.short_name, 7).Field(list[i].def.code, 7);
    }
  }
  // Two 7-byte fields make 14. The size must match what was written above, or records would be cut
  // in the middle at a frame's end.
  p.unit_size = short_names ? 14 : kNameEntrySize;
  return Frames(short_names ? 34 : 6, p, ctx);
}

// The market list and the time-zone table, unless the client's copy is
// current: same size (low 16 bits) and dated no earlier than the server's.
Answer MarketFile(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const std::string name = GetField(body, 0, 32);
  Bytes file;
  uint32_t date;
  if (strcasecmp(name.c_str(), "MKINFO.CFG") == 0) {
    file = MarketModel::BuildMarketInfoFile(ctx.data);
    date = ctx.data.market_file_date;
  } else if (strcasecmp(name.c_str(), "SYSTIME.DAT") == 0) {
    file = MarketModel::BuildTimeZoneFile(ctx.data);
    date = ctx.data.time_zone_file_date;
  } else {
    return NoData(ctx, "无此文件。");
  }
  // The request has 16 bits for the size, so a file of 70000 bytes is compared as 70000 - 65536 =
  // 4464.
  const bool current = GetU16(body, 32) == (file.size() & 0xFFFF) && GetU32(body, 34) >= date;
  AnswerParts p;
  ByteWriter(p.prefix).Field(name, 32).U16(uint16_t(file.size())).U32(date);
  // A current copy gets only the prefix with name, size and date, in one frame.
  if (!current) p.units = std::move(file);
  Answer a = Frames(206, p, ctx);
  a.note = name + (current ? " current" : " sent");
  return a;
}

Answer StaticInfo(std::span<const uint8_t> body, const AnswerContext& ctx) {
  // The body holds 256 entries of 3 bytes, a market byte and a 16-bit index, then the count at 3 *
  // 256 = 768. A larger count would make the loop read the count as an entry and run past the
  // body.
  const uint16_t count = GetU16(body, 768);
  if (count > 256) return Malformed(9, count, 256);
  AnswerParts p;
  ByteWriter w(p.units);
  for (uint16_t k = 0; k < count; ++k) {
    const int m = body[k * 3u], i = GetU16(body, k * 3u + 1);
    const Instrument* ins = ctx.data.Find(m, i);
    // Unknown instruments and those without static data are skipped, so the answer may hold fewer
    // records than were asked for.
    if (ins && ins->static_data) PutStaticRecord(w, m, i, *ins->static_data);
  }
  if (p.units.empty()) return NoData(ctx, "无静态数据。");
  p.unit_size = kStaticRecordSize;
  return Frames(9, p, ctx);
}

// From the last record the client holds on (it rewrites that one).
Answer Minutes(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const Instrument* ins = Named(ctx, body[1], body.subspan(2));
  if (!ins) return NoData(ctx, "无此代码。");
  AnswerParts p;
  p.prefix = Echo(body, 14);
  ByteWriter header(p.first_extra);
  PutMinuteHeader(header, ins->minute_header);
  const size_t held = GetU32(body, 10);
  // With 240 minutes stored, a client holding 100 gets them from index 99, and one claiming 500
  // gets only index 239. With none stored the loop doesn't run, and the echo and the header go out
  // alone.
  const size_t from = std::min(held ? held - 1 : 0, ins->minutes.empty() ? 0 : ins->minutes.size() - 1);
  ByteWriter w(p.units);
  for (size_t j = from; j < ins->minutes.size(); ++j) PutMinute(w, ins->minutes[j]);
  p.unit_size = kMinuteSize;
  return Frames(10, p, ctx);
}

Answer Ticks(uint8_t code, std::span<const uint8_t> body, const AnswerContext& ctx) {
  const bool recent = code == 11;
  // Code 11 has no byte before the market, so its offsets are one less than those of code 20.
  const Instrument* ins = recent ? Named(ctx, body[0], body.subspan(1)) : Named(ctx, body[1], body.subspan(2));
  if (!ins) return NoData(ctx, "无此代码。");
  const size_t n = ins->ticks.size();
  // With 500 ticks and arg 20, code 11 starts at 500 - 20 = 480 and code 20 at 20. An arg over 500
  // means all ticks for code 11 and none for code 20.
  const uint32_t arg = GetU32(body, recent ? 9 : 10);
  // Recent ticks: the last `arg` trades (all for 0); ticks: those after the `arg` held.
  const size_t from = recent ? (arg && arg < n ? n - arg : 0) : std::min<size_t>(arg, n);
  AnswerParts p;
  p.prefix = Echo(body, recent ? 13 : 14);
  ByteWriter w(p.units);
  for (size_t j = from; j < n; ++j) PutTick(w, ins->ticks[j]);
  p.unit_size = kTickSize;
  return Frames(code, p, ctx);
}

// Bars from a first date on, or before (at or up to) a time, else the newest;
// at most max_bars, the newest of them.
Answer BarsAnswer(std::span<const uint8_t> body, const AnswerContext& ctx) {
  int index = -1;
  const int m = body[1];
  const Instrument* ins = Named(ctx, m, body.subspan(2), &index);
  if (!ins) return NoData(ctx, "无此代码。");
  const std::vector<Bar> bars = BarsOfKind(*ins, ctx.data.markets[size_t(m)].def, body[0]);
  const uint32_t first = GetU32(body, 14), before = GetU32(body, 18);
  // Both searches need the bars in ascending time. For times 10, 20 and 30, first = 20 keeps 20
  // and 30, while before = 20 keeps 10 and 20. first wins when both are set.
  auto lo = bars.begin(), hi = bars.end();
  if (first)
    lo = std::lower_bound(bars.begin(), bars.end(), first, [](const Bar& b, uint32_t t) { return b.time < t; });
  else if (before)
    hi = std::upper_bound(bars.begin(), bars.end(), before, [](uint32_t t, const Bar& b) { return t < b.time; });
  // The cap also cuts a request with first set: of 5000 matching bars and a cap of 4000, the 1000
  // oldest are dropped.
  if (size_t(hi - lo) > ctx.max_bars) lo = hi - std::ptrdiff_t(ctx.max_bars);
  AnswerParts p;
  p.prefix = Echo(body, 14);
  ByteWriter w(p.units);
  for (auto it = lo; it < hi; ++it) PutBar(w, *it);
  p.unit_size = kBarSize;
  Answer a = Frames(12, p, ctx);
  a.note = std::to_string(hi - lo) + " bars of kind " + std::to_string(body[0]);
  return a;
}

Answer TrendDay(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const int m = body[1];
  const Instrument* ins = Named(ctx, m, body.subspan(2));
  if (!ins) return NoData(ctx, "无此代码。");
  const uint32_t date = PackedDate(GetU32(body, 10));
  std::vector<TrendPoint> points;
  // A stored day wins over one built from the minutes, which serve only the instrument's current
  // day.
  if (auto it = ins->trend_days.find(date); it != ins->trend_days.end())
    points = it->second;
  else if (date == ins->day)
    points = TrendFromMinutes(ins->minutes, IsStockLike(ctx.data.markets[size_t(m)].def.type));
  if (points.empty()) return NoData(ctx, "无该日走势。");
  AnswerParts p;
  p.prefix = Echo(body, 14);
  ByteWriter w(p.units);
  for (const auto& pt : points) PutTrendPoint(w, pt);
  p.unit_size = kTrendPointSize;
  return Frames(31, p, ctx);
}

Answer Version(const AnswerContext& ctx) {
  AnswerParts p;
  ByteWriter(p.prefix).U32(ctx.data.client_version);
  return Frames(202, p, ctx);
}

// The body length of each request code; news and notes depend on their mode.
size_t RequestLength(uint8_t code, std::span<const uint8_t> body) {
  // 0 stands for an unknown code, so no valid request may have an empty body. This runs before the
  // length check, so a case must test for an empty body before it reads body[0].
  switch (code) {
    case 6:
    case 34:
      return 1;
    case 9:
      return 770;
    case 10:
    case 20:
    case 31:
    case 40:
      return 14;
    case 11:
    case 18:
      return 13;
    case 12:
      return 22;
    case 15:
      return !body.empty() && body[0] == 2 ? 6 : 10;
    case 16:
      return !body.empty() && body[0] == 1 ? 20 : 10;
    case 41:
      return 98;
    case 101:
      return 775;
    case 102:
      return 9;
    case 202:
    case 203:
    case 204:
      return 4;
    case 206:
      return 38;
    default:
      return 0;
  }
}

}  // namespace

Answer AnswerInfoRequest(uint8_t code, std::span<const uint8_t> body, const AnswerContext& ctx) {
  const size_t want = RequestLength(code, body);
  if (want == 0) {
    Answer a;
    a.error = "unknown request code " + std::to_string(code);
    return a;
  }
  if (body.size() != want) return Malformed(code, body.size(), want);
  switch (code) {
    case 6:
      return NameTable(body, ctx, false);
    case 34:
      return NameTable(body, ctx, true);
    case 9:
      return StaticInfo(body, ctx);
    case 10:
      return Minutes(body, ctx);
    case 11:
    case 20:
      return Ticks(code, body, ctx);
    case 12:
      return BarsAnswer(body, ctx);
    case 15:
      return answers::News(body, ctx);
    case 16:
      return answers::Notes(body, ctx);
    case 18:
      return answers::Weights(body, ctx);
    case 31:
      return TrendDay(body, ctx);
    case 40:
      return answers::F10Index(body, ctx);
    case 41:
      return answers::F10Body(body, ctx);
    case 101:
      return answers::Ranking(body, ctx);
    case 102:
      return answers::ExtQuote(body, ctx);
    case 202:
      return Version(ctx);
    case 203:
    case 204:
      return answers::Messages(code, body, ctx);
    case 206:
      return MarketFile(body, ctx);
  }
  // Each code with a length above has a case here. A code added to RequestLength alone would end
  // up here, with neither frames nor an error.
  return {};
}

namespace {

// The end of the bucket of `span` minutes that the 1-minute bar ending at
// `end` falls in, within its session.
uint32_t BucketEnd(const GroupDef* g, uint32_t end, int span) {
  const CivilTime e = UnpackTime(end);
  // Stepping back to the bar's start puts a bar that ends on a boundary into the bucket it closes:
  // the one ending 9:35 starts at 9:34 and belongs to 9:30-9:35.
  const CivilTime start = AddMinutes(e, -1);
  const int m = start.hour * 60 + start.minute;
  if (g) {
    for (const auto& s : g->sessions) {
      // Session times count minutes from midnight and may pass 1440. In a session from 1260 to
      // 1590, a bar starting at 00:10 matches as 10 + 1440 = 1450.
      for (int mm : {m, m + 1440}) {
        if (mm < s.start || mm >= s.end) continue;
        // For a session from 570 to 690 and span 5, a bar starting at 575 gives 570 + (5 / 5 + 1)
        // * 5 = 580. With span 240 the sum 810 is cut to 690.
        const int bucket_end = std::min<int>(s.start + ((mm - s.start) / span + 1) * span, s.end);
        // Adding the distance to the start time carries the date over midnight where needed.
        return PackTime(AddMinutes(start, bucket_end - mm));
      }
    }
  }
  // Without a group or a matching session the bar keeps its own end time.
  return end;
}

// Neighbouring days with equal keys merge into one bar. Kinds 8 and 12 use the date itself, so
// different days stay apart.
uint32_t PeriodKey(uint32_t date, int kind) {
  const CivilTime d = UnpackTime(date);
  switch (kind) {
    case 9:
      // A Wednesday, weekday 3, goes back (3 + 6) % 7 = 2 days; a Sunday, weekday 0, goes back 6.
      return PackedDate(PackTime(AddDays(d, -((Weekday(d) + 6) % 7))));  // Monday of the week
    case 10:
      return uint32_t(d.year * 100 + d.month);
    case 11:
      // May 2024 gives 20240 + 4 / 3 = 20241, the same as April and June.
      return uint32_t(d.year * 10 + (d.month - 1) / 3);
  }
  return date;
}

// Must be called in time order: close and settlement come from the later bar, and fields not set
// here stay from the first.
void Merge(Bar& into, const Bar& b, bool stock_like) {
  into.close = b.close;
  into.high = std::max(into.high, b.high);
  into.low = std::min(into.low, b.low);
  into.volume += b.volume;
  // Amounts of 100 and 120 give 220 for a stock-like market; elsewhere the later 120 stands.
  into.amount = stock_like ? into.amount + b.amount : b.amount;
  into.settlement = b.settlement;
}

}  // namespace

std::vector<Bar> BarsOfKind(const Instrument& ins, const MarketDef& market, int kind) {
  // Stored bars win even for a kind that could be built. Kind 1 has no finer source, so without
  // stored bars its list is empty.
  if (auto it = ins.bars.find(kind); it != ins.bars.end()) return it->second;
  static const std::map<int, int> kMinutes = {{2, 3}, {3, 1}, {4, 5}, {5, 15}, {6, 30}, {7, 60}, {13, 120}, {14, 240}};
  const bool stock = IsStockLike(market.type);
  std::vector<Bar> out;
  if (auto m = kMinutes.find(kind); m != kMinutes.end()) {
    auto src = ins.bars.find(1);
    if (src == ins.bars.end()) return out;
    const GroupDef* g = ins.def.group < market.groups.size() ? &market.groups[ins.def.group] : nullptr;
    for (const Bar& b : src->second) {
      // Only the last output bar is compared, so the 1-minute bars must be in time order, or one
      // bucket would come out as several bars.
      const uint32_t key = BucketEnd(g, b.time, m->second);
      if (!out.empty() && out.back().time == key) {
        Merge(out.back(), b, stock);
      } else {
        out.push_back(b);
        out.back().time = key;
      }
    }
    return out;
  }
  auto src = ins.bars.find(8);
  if (src == ins.bars.end() || kind < 8 || kind > 12) return out;
  // The key is kept apart because the output bar's time is a date: two days of March 2024 share
  // the month key 202403, while the bar carries the later day.
  uint32_t last_key = 0;
  for (const Bar& b : src->second) {
    const uint32_t key = PeriodKey(b.time, kind);
    if (!out.empty() && last_key == key) {
      Merge(out.back(), b, stock);
      out.back().time = b.time;  // a period's bar carries its last day
    } else {
      out.push_back(b);
    }
    last_key = key;
  }
  return out;
}

}  // namespace sim
