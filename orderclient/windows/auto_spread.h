// The terminal's own spread orders: local arbitrage (kind 250, both legs at once) and sequential
// arbitrage (kind 251, leg 1 first, cancelled after a second when it does not fill, leg 2 for
// what it filled). The engine watches the pair's derived quote and sends the legs as limit
// orders when the spread price is reachable. Spread orders live in "Spread.dat" (248-byte
// records, rewritten on every change), the pair ratios in "SpreadParam.dat" (32-byte records),
// the tick offsets in Config.ini [Spread]. Main thread; the engine lock is re-entrant.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orderclient/windows/auto_host.h"
#include "orderclient/windows/time_delete.h"

namespace corvord {

inline constexpr std::size_t kSpreadRecSize = 248;
inline constexpr std::size_t kSpreadParamSize = 32;
inline constexpr std::size_t kSpreadParamCodeSize = 10;   // each code of a ratio record
inline constexpr std::uint8_t kSpreadLocal = 250;
inline constexpr std::uint8_t kSpreadSequential = 251;

struct SpreadRec {
  std::string Account;      // at most 18
  std::string OrderNo;      // at most 10: the greatest exchange number seen on leg 1
  std::string Contract1;    // at most 16
  std::string Contract2;
  char Hedge = 0;
  char Offset = 0;          // '1' open, '2' close today, '3' close
  char Direct = 0;          // '1' buy the spread, '3' sell it
  double Price = 0;
  double Price2 = 0;
  std::string Status;       // at most 10, decimal
  std::int32_t Vol = 0;
  std::int32_t Vol2 = 0;    // second-leg volume
  std::uint8_t Kind = 0;
  std::string Date, Time, EndTime;   // at most 19
  std::int32_t Filled = 0;
  std::int32_t Filled2 = 0;
  std::int32_t Sent = 0;
  std::array<char, kTagAreaSize> Tags = {};
};

struct SpreadParam {
  std::string Code1, Code2;   // at most kSpreadParamCodeSize
  std::int32_t Ratio1 = 1, Ratio2 = 1;
};

struct SpreadSettings {
  int OutDot1 = 2;
  int OutDot2 = 2;
  int BackDot = 50;
  int SafeDot = 5;
  bool WaitDelFirst = false;
};

// Field by field, little-endian; texts are length-prefixed and held to their width on reading.
std::string EncodeSpreadRec(const SpreadRec& rec);
SpreadRec DecodeSpreadRec(std::string_view bytes);
std::string EncodeSpreadParam(const SpreadParam& p);
SpreadParam DecodeSpreadParam(std::string_view bytes);
// "<serial, zero-padded to 8>.<link id>" of a tag area.
std::string SpreadIdOf(const std::array<char, kTagAreaSize>& tags);

class TAutoSpread {
 public:
  TAutoSpread(AutoHost& host, std::string spreadFile, std::string paramFile, std::string configFile);
  ~TAutoSpread();
  TAutoSpread(const TAutoSpread&) = delete;
  TAutoSpread& operator=(const TAutoSpread&) = delete;

  bool IsAvailable() { return host_.Available(); }
  // A spread order of the general ticket (submit mode '1', kind 250 or 251).
  void AddFromPackage(const TISO8583Package& pkg);
  void AddSpread(SpreadRec rec);
  void OrderChanged(TOrderRec& order);
  void QuoteChanged(const RecCmbQuote* cmb, const RecSingleQuote* q1, const RecSingleQuote* q2);
  // One spread order by id; every one when none is given.
  void CancelSpread(const std::optional<std::string>& id = std::nullopt);
  void RefreshAll();
  // False (ratios 1 and 1) without a record for the contracts or their commodities.
  bool GetSpreadParam(const std::string& code1, const std::string& code2, int& ratio1, int& ratio2) const;
  std::int32_t Leg2Volume(const SpreadRec& rec, std::int32_t v) const;
  // The [Spread] keys and the ratio file.
  void SaveSettings();
  // The timed cancellation's round.
  void OnTick() { timeDelete_.OnTick(); }

  SpreadSettings& Settings() { return settings_; }
  std::map<std::string, SpreadParam>& Params() { return params_; }
  TTimeDelete& TimeDelete() { return timeDelete_; }
  const SpreadRec* Find(const std::string& id) const;
  std::vector<const SpreadRec*> All() const;

  std::function<void(const SpreadRec&)> OnRowChanged;
  std::function<void(const std::vector<const SpreadRec*>&)> OnList;

 private:
  void LoadSpreads();
  void LoadSettings();
  void SaveSpreads();
  void Changed(const SpreadRec& rec);
  bool TryTrigger(SpreadRec& rec, const RecCmbQuote& c, const RecSingleQuote& q1, const RecSingleQuote& q2);
  double OutPrice(const RecSingleQuote& q, char direct, int dots) const;
  void SendLeg(const SpreadRec& rec, const std::string& contract, std::int32_t vol, double price);
  std::string Now() const;

  AutoHost& host_;
  std::string spreadFile_, paramFile_, configFile_;
  mutable std::recursive_mutex lock_;
  std::map<std::string, std::unique_ptr<SpreadRec>> byId_;
  std::map<std::string, std::vector<SpreadRec*>> byPair_;   // in the order they were added
  std::map<std::string, SpreadParam> params_;
  int highest_ = 0;
  SpreadSettings settings_;
  std::string budgetPair_;
  std::int32_t bidBudget_ = 0, askBudget_ = 0;
  TTimeDelete timeDelete_;
};

}  // namespace corvord
