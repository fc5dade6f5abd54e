/*
 * Turns the simulator's market, news and account structures into fixed-size binary records,
 * appended field by field to the caller's ByteWriter. The order and width of the writes are the
 * format itself, so the widths in each Put function must add up to the matching size constant in
 * the header. Zero runs fill the bytes that carry no value. Names and titles are converted to GBK
 * first and cut afterwards, since field widths count encoded bytes. No state is kept between
 * calls.
 */
#include "sim/wire.h"

#include <algorithm>

#include "sim/gbk.h"

namespace sim {

void PutNameEntry(ByteWriter& w, int market, int index, const InstrumentDef& s) {
  // The cut is one byte shorter than the 9-byte field, so a full-length name still leaves a byte
  // over.
  w.U8(uint8_t(market)).U8(s.group).Field(s.code, 7).Field(GbkCut(ToGbk(s.name), 8), 9);
  w.U32(s.divisor).U32(s.volume_unit).U8(s.decimals).U8(0).U16(uint16_t(index)).Zeros(2);
}

void PutTick(ByteWriter& w, const Tick& t) {
  w.U32(t.time).U32(t.price).F32(t.volume).F32(t.amount).U8(t.direction).Zeros(3);
}

void PutMinuteHeader(ByteWriter& w, const MinuteHeader& h) {
  w.F32(h.buy_volume).F32(h.sell_volume).U32(h.reference_price).F32(h.prev_open_interest);
}

void PutMinute(ByteWriter& w, const Minute& m) {
  w.U32(m.price).F32(m.volume).F32(m.amount).F32(m.turnover).U32(m.open).U32(m.high).U32(m.low);
}

void PutBar(ByteWriter& w, const Bar& b) {
  w.U32(b.time).U32(b.close).U32(b.open).U32(b.high).U32(b.low).F32(b.volume).F32(b.amount).U32(b.settlement);
}

void PutTrendPoint(ByteWriter& w, const TrendPoint& p) { w.U32(p.price).F32(p.volume).F32(p.amount); }

void PutStaticRecord(ByteWriter& w, int market, int index, const StaticData& s) {
  w.U8(uint8_t(market)).U16(uint16_t(index)).U8(s.side);
  w.U32(s.balance).U32(s.long_stop).U32(s.long_profit).U32(s.short_stop).U32(s.short_cover).F32(s.prev_open_interest);
}

void PutExtQuote(ByteWriter& w, const ExtQuoteData& e) {
  // Capping the counts at 40 keeps them in step with the slots written below; further entries are
  // dropped.
  const size_t nb = std::min<size_t>(e.bid_side.size(), 40), na = std::min<size_t>(e.ask_side.size(), 40);
  w.U16(uint16_t(nb)).U16(uint16_t(na));
  for (const auto* side : {&e.bid_side, &e.ask_side})
    for (size_t i = 0; i < 40; ++i) {
      // Unused slots are zeroed, so each side takes 40 * 3 = 120 bytes and the asks start at byte
      // 124 whatever the bid count.
      if (i < side->size())
        w.U8((*side)[i].marker).U16((*side)[i].number);
      else
        w.Zeros(3);
    }
}

void PutWeight(ByteWriter& w, const WeightEvent& e) {
  w.U32(e.date).U32(e.bonus).U32(e.rights).U32(e.rights_price).U32(e.dividend).U32(e.conversion);
  w.U32(e.total_shares).U32(e.float_shares).Zeros(4);
}

void PutF10Entry(ByteWriter& w, const F10Section& s, uint32_t offset) {
  // Converted only to measure it: the entry holds the text's length in GBK bytes, not the text.
  const std::string text = ToGbk(s.text);
  w.Zeros(3).U32(s.stamp).Zeros(4);
  w.Field(GbkCut(ToGbk(s.title), 63), 64).Field(s.key, 80).U32(offset).U32(uint32_t(text.size())).Zeros(93);
}

// Both parts fit their bits: yymmdd is at most 991231, below 2^20, and hhmm at most 2359, below
// 2^12. For 2024-03-15 14:30 the result is 1430 << 20 | 240315.
uint32_t NewsWord(const CivilTime& t) {
  uint32_t date = uint32_t((t.year % 100) * 10000 + t.month * 100 + t.day);
  uint32_t hhmm = uint32_t(t.hour * 100 + t.minute);
  return (hhmm << 20) | (date & 0xFFFFF);
}

void PutNewsItem(ByteWriter& w, const NewsItem& n) {
  w.U8(0).U8(n.category).U32(n.id).U32(NewsWord(n.time)).Field(GbkCut(ToGbk(n.title), 79), 80);
}

void PutNoteItem(ByteWriter& w, const NoteItem& n) {
  w.U8(n.flags).U8(n.market).U16(n.param).U16(n.word4).Field(GbkCut(ToGbk(n.title), 79), 80);
  w.U32(n.stamp).Field(n.key, 16).Zeros(2);
}

void PutQuoteRecord(ByteWriter& w, int market, int index, const std::string& code, const Quote& q) {
  w.U16(uint16_t(market)).U16(uint16_t(index));
  w.U32(q.prev_close).U32(q.open).U32(q.high).U32(q.low).U32(q.last).F32(q.volume).F32(q.amount).F32(q.last_volume);
  // The record reaches 128 bytes only with five levels on each side: 36 + 2 * 5 * 8 + 12.
  for (const auto& l : q.bids) w.U32(l.price).F32(l.volume);
  for (const auto& l : q.asks) w.U32(l.price).F32(l.volume);
  w.Field(code, 8).U32(q.settlement);
}

void PutClockRecord(ByteWriter& w, int minutes) { w.U16(0).U16(uint16_t(minutes)).Zeros(kQuoteRecordSize - 4); }

void PutNewsFlashRecord(ByteWriter& w, int market_count, const NewsItem& n) {
  w.U8(uint8_t(market_count + 1)).U8(n.category).U32(n.id).U32(NewsWord(n.time));
  w.Field(GbkCut(ToGbk(n.title), 79), 80).Zeros(kQuoteRecordSize - 90);
}

void PutInstantNoticeRecord(ByteWriter& w, int market_count) {
  w.U8(uint8_t(market_count + 2)).Zeros(kQuoteRecordSize - 1);
}

void PutAdviceRecord(ByteWriter& w, int market, int index, std::span<const uint8_t> advice) {
  w.U16(uint16_t(market)).U16(uint16_t(index + 10000)).Zeros(2);
  // Longer advice is truncated and shorter advice zero-filled, so the record size doesn't depend
  // on the input.
  const size_t n = std::min(advice.size(), kAdviceSize);
  w.Raw(advice.data(), n).Zeros(kAdviceSize - n).Zeros(kQuoteRecordSize - 6 - kAdviceSize);
}

void PutAccountInfo(ByteWriter& w, const Account& a, const uint8_t ip[4], const Tickets& t) {
  const uint32_t d = a.rights_until;
  const uint32_t year = d / 10000, month = d / 100 % 100, day = d % 100;
  // Packs years since 2000 above 4 bits of month and 5 of day: 20240315 gives 24 << 9 | 3 << 5 |
  // 15 = 12399. Years before 2000 are stored as 0, and 7 bits reach only 2127.
  w.U16(uint16_t((year >= 2000 ? year - 2000 : 0) << 9 | month << 5 | day));
  uint8_t rights[96] = {}, info[16] = {};
  // Bits run from the high end of each byte: right 10 sets 0x20 in byte 1.
  for (size_t b = 0; b < 768; ++b)
    if (a.market_rights[b]) rights[b / 8] |= uint8_t(0x80 >> (b % 8));
  for (size_t b = 0; b < 128; ++b)
    if (a.info_rights[b]) info[b / 8] |= uint8_t(0x80 >> (b % 8));
  w.Raw(rights, 96).Raw(info, 16).Raw(ip, 4).U32(t.word1).U16(t.word2).U32(t.word3);
}

}  // namespace sim
