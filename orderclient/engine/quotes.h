// The live quotes of the terminal: one container per exchange ('1'-'5') holding the quotes of
// the single contracts and combinations the user subscribed, the quote link's packages (group 3,
// 0x1011/0x9011 and 0x1013/0x9013) written into them, and the subscription requests.
//
// Each container has its own lock (re-entrant); every lookup, creation and package update of its
// quotes runs under it, and so do the callbacks an update makes. Quotes are never removed: a
// record handed out stays valid until the module goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/containers.h"
#include "orderclient/comm/field_package.h"
#include "orderclient/engine/derived_quotes.h"
#include "orderclient/engine/quote_records.h"
#include "platform/sync.h"

namespace corvord {

class TCommCorvane;
class TQuoteModule;

struct TSingleQuote {
  RecSingleQuote Rec;
};

struct TCmbQuote {
  RecCmbQuote Rec;
};

// Protocols of the quote link.
inline constexpr std::uint16_t kQuoteSubscribeSingle = 0x0011;
inline constexpr std::uint16_t kQuoteSubscribeCmb = 0x0013;

class TQuoteContainer {
 public:
  TQuoteContainer(TQuoteModule& module, char trade);
  TQuoteContainer(const TQuoteContainer&) = delete;
  TQuoteContainer& operator=(const TQuoteContainer&) = delete;

  char Trade() const { return trade_; }
  plat::CriticalSection& Lock() { return lock_; }
  TCommCorvane* Link() const { return link_; }
  void SetLink(TCommCorvane* link) { link_ = link; }

  // The caller holds the lock for these.
  TSingleQuote* AddSingleQuote(std::string_view code, char contractType);
  TCmbQuote* AddCmbQuote(std::string_view leg1, std::string_view leg2);
  TSingleQuote* LocateSingleQuote(std::string_view code) const;
  TCmbQuote* LocateCmbQuote(std::string_view leg1, std::string_view leg2) const;
  // The same lookups without ASCII letter case: codes that reach us upper-cased (the UDP feed)
  // still find "cu2606". The exact spelling wins when both exist.
  TSingleQuote* LocateSingleQuoteNoCase(std::string_view code) const;
  TCmbQuote* LocateCmbQuoteNoCase(std::string_view leg1, std::string_view leg2) const;
  void OnRecvSingleQuote(const TISO8583Package& pkg);
  void OnRecvCmbQuote(const TISO8583Package& pkg);

  int SingleCount() const { return static_cast<int>(singles_.size()); }
  int CmbCount() const { return static_cast<int>(cmbs_.size()); }

 private:
  TQuoteModule& module_;
  const char trade_;
  TCommCorvane* link_ = nullptr;
  plat::CriticalSection lock_;
  std::vector<std::unique_ptr<TSingleQuote>> singles_;
  std::vector<std::unique_ptr<TCmbQuote>> cmbs_;
  YStrHashMap singleMap_, singleUpper_, cmbMap_, cmbUpper_;
};

// The five containers and what they call on every update. The data module owns one.
class TQuoteModule {
 public:
  // Builds the group 3 request header (the data module's query header).
  using HeaderFn = std::function<void(TISO8583Package&)>;

  TQuoteModule();
  ~TQuoteModule();
  TQuoteModule(const TQuoteModule&) = delete;
  TQuoteModule& operator=(const TQuoteModule&) = delete;

  // InitQuoteModule: gives every container the link and listens to it. A second call logs
  // "行情模块初始化多次！" and changes nothing; false then, and without a link.
  bool InitQuoteModule(TCommCorvane* link);
  // The quote link was made anew: every container subscribes on it and the listener moves to it.
  void RebindQuoteLink(TCommCorvane* link);
  bool Initialised() const { return initialised_; }
  bool HasLink() const { return link_ != nullptr; }
  TCommCorvane* Link() const { return link_; }
  void SetQueryHeader(HeaderFn header) { header_ = std::move(header); }

  // The container of '1'-'5'; any other code is logged and gives none.
  TQuoteContainer* GetQuoteContainer(char trade);

  TSingleQuote* SubscribeSingleQuote(char trade, std::string_view code, char contractType);
  TCmbQuote* SubscribeCmbQuote(char trade, std::string_view leg1, std::string_view leg2);
  void UnsubscribeAllSingle(char trade, char contractType);
  void UnsubscribeAllCmb(char trade);
  RecSingleQuote* FindSingleQuote(char trade, std::string_view code);
  RecCmbQuote* FindCmbQuote(char trade, std::string_view leg1, std::string_view leg2);

  // A quote package into the container of its exchange (FID 10), under that container's lock.
  void DispatchQuotePackage(const TISO8583Package& pkg);
  // The quote link's listener: takes (and recycles) the group 3 quote packages.
  static bool OnRecvQuoteData(void* data, TISO8583Package* pkg, TCommCorvane* link);

  void SetQuoteCallback(SingleQuoteProc proc, void* data) {
    quoteProc_ = proc;
    quoteData_ = data;
  }
  SingleQuoteProc QuoteCallback() const { return quoteProc_; }
  void* QuoteCallbackData() const { return quoteData_; }
  // Makes the derived-quote engine when there is none (over host) and sets its update handler.
  void SetCmbDeriveCallback(CmbDeriveHost& host, CmbQuoteProc proc, void* data);
  TCmbDeriveQuote* DeriveEngine() const { return derive_.get(); }

 private:
  friend class TQuoteContainer;
  void SendSubscription(TQuoteContainer& c, std::uint16_t protocol, std::string_view code, std::string_view code2,
                        char action, char contractType);

  std::vector<std::unique_ptr<TQuoteContainer>> containers_;
  TCommCorvane* link_ = nullptr;
  bool initialised_ = false;
  HeaderFn header_;
  SingleQuoteProc quoteProc_ = nullptr;
  void* quoteData_ = nullptr;
  std::unique_ptr<TCmbDeriveQuote> derive_;
};

// Field by field from a quote package into the records: an absent FID leaves the field as it is.
// True when the package carried the field.
bool SetQuoteField(const TISO8583Package& pkg, int fid, std::int32_t& field);
bool SetQuoteField(const TISO8583Package& pkg, int fid, double& field);
bool SetQuoteField(const TISO8583Package& pkg, int fid, std::string& field);

// Without the blanks and control characters at either end: codes of records and list lines.
std::string TrimCode(std::string_view s);

// The derived values of a single-contract update: LastTradeLot from the rise of TradeLot (when the
// update carried none), PriceChange and InterestChange.
void CompleteSingleQuote(RecSingleQuote& rec, const RecSingleQuote& before, bool lastTradeLotGiven);

}  // namespace corvord
