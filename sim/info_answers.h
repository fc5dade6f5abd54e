// The information server's answers to a logged-in client: market files,
// version, name tables, static information, minutes, ticks, bars of every
// period, trend days, news, notes, F10, weights, rankings, extended quotes and
// messages. Each answer is computed from the model under its lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "sim/market_model.h"

namespace sim {

struct AnswerContext {
  const ModelData& data;
  CivilTime utc_now;
  CodecPicker& codecs;
  size_t max_payload = 0;
  size_t max_bars = 4000;
};

struct Answer {
  std::vector<Bytes> frames;  // empty: nothing goes out
  std::string error;          // a malformed request: the link closes
  std::string note;           // for the event log
};

// Every request code but the login, the password change and the heartbeat.
Answer AnswerInfoRequest(uint8_t code, std::span<const uint8_t> body, const AnswerContext& ctx);

// Bars of a bar kind (1 1-minute, 2 3-minute, 4 5-minute, 5 15-minute,
// 6 30-minute, 7 60-minute, 13 120-minute, 14 240-minute, 8 and 12 day,
// 9 week, 10 month, 11 quarter): the stored ones, else built from the
// 1-minute or day bars; intraday bars never span two sessions.
std::vector<Bar> BarsOfKind(const Instrument& ins, const MarketDef& market, int kind);

namespace answers {

Answer Frames(uint8_t code, const AnswerParts& p, const AnswerContext& ctx);
// Code 2 with level 0: no data for the request (the client shows nothing).
Answer NoData(const AnswerContext& ctx, const std::string& why);
Answer Malformed(uint8_t code, size_t got, size_t want);
// The instrument named by a market byte and an 8-byte code field.
const Instrument* Named(const AnswerContext& ctx, int market, std::span<const uint8_t> code_field,
                        int* index = nullptr);

Answer News(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer Notes(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer F10Index(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer F10Body(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer Weights(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer Ranking(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer ExtQuote(std::span<const uint8_t> body, const AnswerContext& ctx);
Answer Messages(uint8_t code, std::span<const uint8_t> body, const AnswerContext& ctx);

}  // namespace answers
}  // namespace sim
