// Answers of the information server about texts and lists: news, notes, F10
// indexes and sections, weights, rankings, extended quotes and messages.
#include <algorithm>

#include "sim/gbk.h"
#include "sim/info_answers.h"
#include "sim/wire.h"

namespace sim::answers {
namespace {

constexpr size_t kNewerNewsAtMost = 200;
constexpr size_t kOlderNewsAtMost = 50;

// Stored text is UTF-8 and goes out as GBK, so byte counts and offsets must be taken after this
// conversion.
Bytes TextBytes(const std::string& utf8) {
  std::string g = ToGbk(utf8);
  return Bytes(g.begin(), g.end());
}

// The texts of an F10 kind one after the other, each section at its offset.
std::string F10AllText(const std::vector<sim::F10Section>& sections) {
  // Sections are joined with nothing between them. F10Index adds up the same GBK sizes, so the
  // offsets it lists point into this string.
  std::string all;
  for (const auto& s : sections) all += ToGbk(s.text);
  return all;
}

}  // namespace

Answer News(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const uint8_t mode = body[0], category = body[1];
  // Category 0 matches news of every category.
  auto wanted = [&](const NewsItem& n) { return category == 0 || n.category == category; };
  // Mode 2 asks for one item's text by its id; the category is only echoed, not checked against
  // the item.
  if (mode == 2) {
    const uint32_t id = GetU32(body, 2);
    auto it = std::find_if(ctx.data.news.begin(), ctx.data.news.end(), [&](const NewsItem& n) { return n.id == id; });
    if (it == ctx.data.news.end()) return NoData(ctx, "无此新闻。");
    AnswerParts p;
    p.prefix = {2, category};
    p.units = TextBytes(it->text);
    p.first_without_units = true;  // the text starts in the second part
    return Frames(15, p, ctx);
  }
  if (mode != 0) return NoData(ctx, "不支持的新闻请求。");
  // The flag picks the direction. Both directions include the item whose id equals the bound at
  // offset 6.
  const bool older = GetU32(body, 2) != 0;
  const uint32_t from = GetU32(body, 6);
  std::vector<const NewsItem*> items;
  for (const auto& n : ctx.data.news)
    if (wanted(n) && (older ? n.id <= from : n.id >= from)) items.push_back(&n);
  // The newest of them: for newer news up to a limit, for older news fewer.
  const size_t limit = older ? kOlderNewsAtMost : kNewerNewsAtMost;
  // Drops from the front, so the items kept are the newest only while the news list is stored
  // oldest first. With 230 matches and a limit of 200, the first 30 go.
  if (items.size() > limit) items.erase(items.begin(), items.end() - std::ptrdiff_t(limit));
  // Nothing beyond what the client holds: "no data" ends its asking for newer news.
  if (items.empty()) return NoData(ctx, "没有更多新闻。");
  AnswerParts p;
  p.prefix = {0, category};
  ByteWriter w(p.units);
  for (const NewsItem* n : items) PutNewsItem(w, *n);
  p.unit_size = kNewsItemSize;
  Answer a = Frames(15, p, ctx);
  a.note = std::to_string(items.size()) + " news items";
  return a;
}

Answer Notes(std::span<const uint8_t> body, const AnswerContext& ctx) {
  AnswerParts p;
  if (body[0] == 1) {
    // The key is the 16-byte field at offset 4. An empty key finds no note, even one stored
    // without a key.
    const std::string key = GetField(body, 4, 16);
    auto it = std::find_if(ctx.data.notes.begin(), ctx.data.notes.end(),
                           [&](const NoteItem& n) { return !key.empty() && n.key == key; });
    if (it == ctx.data.notes.end()) return NoData(ctx, "无此笔记。");
    p.prefix = {1, body[1]};
    p.units = TextBytes(it->text);
    return Frames(16, p, ctx);
  }
  const uint8_t list = body[1];
  p.prefix = {0, list};
  ByteWriter w(p.units);
  // A list without notes still gets a frame with no units, unlike News, which answers "no data".
  for (const auto& n : ctx.data.notes)
    if (n.list == list) PutNoteItem(w, n);
  p.unit_size = kNoteItemSize;
  return Frames(16, p, ctx);
}

// Entries after the ones the client holds (its hint), for kinds it keeps.
Answer F10Index(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const Instrument* ins = Named(ctx, body[0], body.subspan(1));
  if (!ins) return NoData(ctx, "无此代码。");
  AnswerParts p;
  // Echoes the request head: the instrument, the kind at byte 9 and the hint at bytes 10 to 13.
  p.prefix = Bytes(body.begin(), body.begin() + 14);
  // An unknown kind is not refused; the answer then carries the prefix and no entries.
  if (auto it = ins->f10.find(body[9]); it != ins->f10.end()) {
    const size_t held = GetU32(body, 10);
    ByteWriter w(p.units);
    uint32_t offset = 0;
    // Held sections are skipped but still counted into the offset. With GBK sizes 100, 40 and 60
    // and a hint of 2, only the third entry is written, at offset 140.
    for (size_t k = 0; k < it->second.size(); ++k) {
      if (k >= held) PutF10Entry(w, it->second[k], offset);
      offset += uint32_t(ToGbk(it->second[k].text).size());
    }
  }
  p.unit_size = kF10EntrySize;
  return Frames(40, p, ctx);
}

// The section named by its key; without a known key the range of the kind's
// text the request gives (offset 0xFFFFFFFF: all of it).
Answer F10Body(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const Instrument* ins = Named(ctx, body[0], body.subspan(1));
  if (!ins) return NoData(ctx, "无此代码。");
  auto it = ins->f10.find(body[9]);
  if (it == ins->f10.end()) return NoData(ctx, "无此资料。");
  const std::string key = GetField(body, 10, 80);
  std::string text;
  // An empty key must not match a section stored without one, or range requests would never reach
  // the branch below.
  auto sec = std::find_if(it->second.begin(), it->second.end(),
                          [&](const sim::F10Section& s) { return !key.empty() && s.key == key; });
  if (sec != it->second.end()) {
    text = ToGbk(sec->text);
  } else {
    const std::string all = F10AllText(it->second);
    const uint32_t offset = GetU32(body, 90), length = GetU32(body, 94);
    // The offset counts GBK bytes. The size check keeps substr from throwing on an offset past the
    // end, and substr itself shortens a length that runs over.
    if (offset == 0xFFFFFFFFu)
      text = all;
    else if (offset < all.size())
      text = all.substr(offset, length);
  }
  // Covers a range outside the text as well as a named section that is empty.
  if (text.empty()) return NoData(ctx, "无此资料。");
  AnswerParts p;
  p.prefix = Bytes(body.begin(), body.end());
  p.units = Bytes(text.begin(), text.end());
  return Frames(41, p, ctx);
}

Answer Weights(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const Instrument* ins = Named(ctx, body[0], body.subspan(5));
  if (!ins) return NoData(ctx, "无此代码。");
  AnswerParts p;
  // The echoed 13 bytes include the instrument, which starts at byte 5 here instead of byte 1.
  p.prefix = Bytes(body.begin(), body.begin() + 13);
  ByteWriter w(p.units);
  for (const auto& e : ins->weights) PutWeight(w, e);
  p.unit_size = kWeightSize;
  return Frames(18, p, ctx);
}

namespace {

// The instruments of a category block: markets first, then the groups of
// every market in market order.
std::vector<std::pair<int, int>> BlockMembers(const ModelData& d, int block) {
  std::vector<std::pair<int, int>> out;
  const int markets = int(d.markets.size());
  auto add = [&](int m, int group) {
    const auto& list = d.markets[size_t(m)].instruments;
    for (size_t i = 0; i < list.size(); ++i)
      if (group < 0 || list[i].def.group == group) out.emplace_back(m, int(i));
  };
  if (block < markets) {
    add(block, -1);
    return out;
  }
  // Block numbers from the market count on run through the groups. With 3 markets whose first has
  // 2 groups, block 5 gives k = 2, which passes market 0 and lands on group 0 of market 1. A
  // number past the last group yields an empty list.
  int k = block - markets;
  for (int m = 0; m < markets; ++m) {
    const int groups = int(d.markets[size_t(m)].def.groups.size());
    if (k < groups) {
      add(m, k);
      return out;
    }
    k -= groups;
  }
  return out;
}

uint32_t FiveMinutesAgo(const Instrument& ins) {
  const auto& mm = ins.minutes;
  // With 10 minutes this reads index 4, five entries before the last. With six or fewer it falls
  // back to the previous close.
  return mm.size() > 6 ? mm[mm.size() - 6].price : ins.quote.prev_close;
}

float ReferenceVolume(const Instrument& ins) {
  auto it = ins.bars.find(8);
  if (it == ins.bars.end()) return 0;
  float sum = 0;
  int n = 0;
  // Averages the volumes of up to five latest bars, leaving out the current day's. The sum is
  // divided by the number found, so a short history is not diluted, and no usable bar gives 0.
  for (auto b = it->second.rbegin(); b != it->second.rend() && n < 5; ++b)
    if (b->time != ins.day) {
      sum += b->volume;
      ++n;
    }
  return n ? sum / float(n) : 0;
}

// One record of a sort column: the instrument, then the values the client
// computes its key from (see the table in sim/README.md).
void PutRankRecord(ByteWriter& w, uint8_t column, int m, int i, const Instrument& ins) {
  const Quote& q = ins.quote;
  const StaticData st = ins.static_data.value_or(StaticData{});
  // Each record opens with these three bytes. What follows must add up to RankRecordSize for the
  // column, so change both together.
  w.U8(uint8_t(m)).U16(uint16_t(i));
  auto sum = [](const std::array<Level, 5>& side) {
    float v = 0;
    for (const auto& l : side) v += l.volume;
    return v;
  };
  switch (column) {
    case 13:
      w.F32(float(q.high)).F32(float(q.low)).F32(float(q.prev_close));
      return;
    case 14:
    case 15:
    case 17:
      w.F32(float(q.last)).F32(float(q.prev_close));
      return;
    case 16:
      w.F32(q.volume).F32(ReferenceVolume(ins));
      return;
    case 18:
      w.F32(sum(q.bids)).F32(sum(q.asks));
      return;
    case 24:
      w.F32(float(q.last)).F32(float(FiveMinutesAgo(ins)));
      return;
  }
  // Indexed by column number. The zeros at 13 to 18 and 24 stand in for columns the switch has
  // already answered and keep the later ones in place; columns 25 and 26 do send 0.
  const float values[27] = {float(q.prev_close),
                            float(q.open),
                            float(q.high),
                            float(q.low),
                            float(q.last),
                            q.volume,
                            q.amount,
                            q.last_volume,
                            float(q.bids[0].price),
                            float(q.asks[0].price),
                            q.bids[0].volume,
                            q.asks[0].volume,
                            float(q.settlement),
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            float(st.balance),
                            float(st.long_profit),
                            float(st.long_stop),
                            float(st.short_cover),
                            float(st.short_stop),
                            0,
                            0,
                            0};
  w.F32(column < 27 ? values[column] : 0).U8(0);
}

// Sizes are 3 bytes of market and index plus 4 per float: 15 for three floats, 11 for two. The
// rest have one float and a closing zero byte, which makes 8.
size_t RankRecordSize(uint8_t column) {
  switch (column) {
    case 13:
      return 15;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 24:
      return 11;
  }
  return 8;
}

}  // namespace

Answer Ranking(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const uint8_t column = body[0];
  if (column > 26) return NoData(ctx, "不支持的排序。");
  std::vector<std::pair<int, int>> members;
  // Value 1 names a category block; any other value means an explicit list of instruments.
  if (GetU32(body, 1) == 1) {
    members = BlockMembers(ctx.data, GetU16(body, 5));
  } else {
    const uint16_t count = GetU16(body, 5);
    if (count > 256) return Malformed(101, count, 256);
    // Entries are 3 bytes from offset 7, a market byte and a 16-bit index, so entry 2 has its
    // market at 13 and its index at 14.
    for (uint16_t k = 0; k < count; ++k) members.emplace_back(body[7 + k * 3u], GetU16(body, 8 + k * 3u));
  }
  AnswerParts p;
  p.prefix = {column};
  if (column == 17 && !members.empty()) {  // leads with instrument 0 of the market
    const int m = members[0].first;
    if (const Instrument* first = ctx.data.Find(m, 0)) {
      ByteWriter lead(p.first_extra);
      PutRankRecord(lead, column, m, 0, *first);
    }
  }
  ByteWriter w(p.units);
  // An unknown instrument still gets a record, its values zeroed, because the units must all have
  // one size and the answer keeps the order and number of the members. For column 13 that is 3
  // bytes and 12 zeros.
  for (const auto& [m, i] : members) {
    if (const Instrument* ins = ctx.data.Find(m, i))
      PutRankRecord(w, column, m, i, *ins);
    else
      w.U8(uint8_t(m)).U16(uint16_t(i)).Zeros(RankRecordSize(column) - 3);
  }
  p.unit_size = RankRecordSize(column);
  Answer a = Frames(101, p, ctx);
  a.note = std::to_string(members.size()) + " ranked by column " + std::to_string(column);
  return a;
}

Answer ExtQuote(std::span<const uint8_t> body, const AnswerContext& ctx) {
  const Instrument* ins = Named(ctx, body[0], body.subspan(1));
  if (!ins) return NoData(ctx, "无此代码。");
  AnswerParts p;
  ByteWriter w(p.prefix);
  w.Raw(body.data(), 9);
  // Without extended data the client gets default values instead of a refusal. The whole answer
  // sits in the prefix, with no units.
  PutExtQuote(w, ins->ext_quote.value_or(ExtQuoteData{}));
  return Frames(102, p, ctx);
}

Answer Messages(uint8_t code, std::span<const uint8_t> body, const AnswerContext& ctx) {
  (void)body;
  AnswerParts p;
  // Code 203 carries the system message under number 0; any other code gets the instant message
  // under its current number.
  if (code == 203) {
    ByteWriter(p.prefix).U32(0);
    p.units = TextBytes(ctx.data.system_message);
  } else {
    ByteWriter(p.prefix).U32(ctx.data.instant_number);
    p.units = TextBytes(ctx.data.instant_message);
  }
  return Frames(code, p, ctx);
}

}  // namespace sim::answers
