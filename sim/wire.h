// The fixed-size records the quote servers send, written field by field.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/bytes.h"
#include "sim/market_model.h"

namespace sim {

constexpr size_t kNameEntrySize = 32;
constexpr size_t kQuoteRecordSize = 128;
constexpr size_t kTickSize = 20;
constexpr size_t kMinuteSize = 28;
constexpr size_t kMinuteHeaderSize = 16;
constexpr size_t kBarSize = 32;
constexpr size_t kTrendPointSize = 12;
constexpr size_t kStaticRecordSize = 28;
constexpr size_t kExtQuoteSize = 244;
constexpr size_t kWeightSize = 36;
constexpr size_t kF10EntrySize = 256;
constexpr size_t kNewsItemSize = 90;
constexpr size_t kNoteItemSize = 108;
constexpr size_t kAccountInfoSize = 128;
constexpr size_t kAdviceSize = 108;
constexpr size_t kKickOutSize = 148;

void PutNameEntry(ByteWriter& w, int market, int index, const InstrumentDef& s);
void PutTick(ByteWriter& w, const Tick& t);
void PutMinuteHeader(ByteWriter& w, const MinuteHeader& h);
void PutMinute(ByteWriter& w, const Minute& m);
void PutBar(ByteWriter& w, const Bar& b);
void PutTrendPoint(ByteWriter& w, const TrendPoint& p);
// market, u16 index, side, then the five levels and the previous open interest.
void PutStaticRecord(ByteWriter& w, int market, int index, const StaticData& s);
void PutExtQuote(ByteWriter& w, const ExtQuoteData& e);
void PutWeight(ByteWriter& w, const WeightEvent& e);
// The F10 index entry of a section whose text starts at `offset` in the kind's text.
void PutF10Entry(ByteWriter& w, const F10Section& s, uint32_t offset);
void PutNewsItem(ByteWriter& w, const NewsItem& n);
void PutNoteItem(ByteWriter& w, const NoteItem& n);

// Low 20 bits the date as yymmdd, high 12 bits the time as hhmm.
uint32_t NewsWord(const CivilTime& t);

// The 128-byte real-time records.
void PutQuoteRecord(ByteWriter& w, int market, int index, const std::string& code, const Quote& q);
void PutClockRecord(ByteWriter& w, int minutes_since_midnight);
// Control records carry the market count plus 1 (news flash) or plus 2
// (an instant message waits) in their first byte.
void PutNewsFlashRecord(ByteWriter& w, int market_count, const NewsItem& n);
void PutInstantNoticeRecord(ByteWriter& w, int market_count);
void PutAdviceRecord(ByteWriter& w, int market, int index, std::span<const uint8_t> advice);

struct Tickets {
  uint32_t word1 = 0;
  uint16_t word2 = 0;
  uint32_t word3 = 0;
  friend bool operator==(const Tickets&, const Tickets&) = default;
};
// The 128-byte login answer.
void PutAccountInfo(ByteWriter& w, const Account& a, const uint8_t server_ip[4], const Tickets& t);

}  // namespace sim
