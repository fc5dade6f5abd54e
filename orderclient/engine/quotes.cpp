/*
 * Turns quote packages into lasting records, one set per exchange, and sends the subscription
 * requests that make the server deliver them. A package passes from the link's listener to
 * DispatchQuotePackage, which picks the container by exchange code and takes its lock. The
 * container then finds or creates the record, copies it, overwrites the fields the package carries
 * and hands the new state to the quote callback and the derived-quote engine. Those run with the
 * container's lock still held, so they should be short. A link has to be set, through
 * InitQuoteModule or RebindQuoteLink, before requests can go out.
 */
#include "orderclient/engine/quotes.h"

#include <climits>
#include <cmath>
#include <string>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/server_connection.h"
#include "platform/text.h"

namespace corvord {
namespace {

// FIDs of the quote packages (group 3).
enum : int {
  kFidErrorCode = 2,
  kFidTrade = 10,
  kFidCommodity = 20,
  kFidCName = 21,
  kFidCType = 22,
  kFidAction = 30,
  kFidCommodity2 = 31,
  kFidCmbType = 32,
  kFidLastTradeLot = 52,
};

// Ask price, bid price, ask lot, bid lot of levels 1-5.
constexpr int kLevelFids[5][4] = {{38, 39, 40, 41}, {98, 96, 99, 97}, {102, 100, 103, 101}, {106, 104, 107, 105},
                                  {110, 108, 111, 109}};

// A threshold rather than a test for exactly 0: an open price of 0.0005 still counts as none.
constexpr double kNoOpenPrice = 0.001;

// Present and of a kind a record field can take; any other kind is logged.
bool Usable(const TISO8583Package& pkg, int fid) {
  if (!pkg.HasField(fid)) return false;
  const FieldValue v = pkg.GetField(fid);
  // An empty value counts as absent, so the record keeps what it had instead of being reset to 0
  // or blank.
  if (v.IsEmpty()) return false;
  if (v.kind() == FieldKind::Cell) {
    WriteDailyLog("SetFieldValue 数据包对象中出现了非法数据类型:" + std::to_string(static_cast<int>(v.kind())) +
                  "协议号:" + pkg.ProtocolText() + " FID:" + std::to_string(fid));
    return false;
  }
  return true;
}

std::string Upper(std::string_view s) { return plat::AsciiUpper(s); }
std::string CmbKey(std::string_view leg1, std::string_view leg2) {
  // Legs "a" and "b" give "a/b". The order of the legs matters: "b/a" is another combination.
  std::string k(leg1);
  k += '/';
  k += leg2;
  return k;
}

// The table's fields, in the table's order, after the code and the names.
void SetSingleFields(const TISO8583Package& p, RecSingleQuote& r) {
  SetQuoteField(p, 57, r.SettlePrice);
  SetQuoteField(p, 58, r.PreSettle);
  SetQuoteField(p, 59, r.PreClose);
  SetQuoteField(p, 60, r.PreOpenInterest);
  SetQuoteField(p, 61, r.OpenPrice);
  SetQuoteField(p, 62, r.LimitUp);
  SetQuoteField(p, 63, r.LimitDown);
  SetQuoteField(p, 64, r.ClosePrice);
  SetQuoteField(p, 65, r.ClearPrice);
  SetQuoteField(p, 47, r.AveragePrice);
  SetQuoteField(p, 45, r.HighPrice);
  SetQuoteField(p, 55, r.LifeHigh);
  SetQuoteField(p, 56, r.LifeLow);
  // OpenPrice was written above, so the test sees this package's value, or the one kept from
  // earlier when FID 61 is absent. Moving this test before that line would judge the last price by
  // an outdated open price.
  if (r.OpenPrice < kNoOpenPrice)
    r.LastPrice = 0;   // no trade yet today: whatever FID 44 says is no last price
  else
    SetQuoteField(p, 44, r.LastPrice);
  SetQuoteField(p, 46, r.LowPrice);
  SetQuoteField(p, 50, r.OpenInterest);
  SetQuoteField(p, 51, r.TradeLot);
  SetQuoteField(p, 53, r.TurnOver);
  for (int n = 0; n < 5; ++n) {
    QuoteLevel& l = r.Levels[static_cast<std::size_t>(n)];
    SetQuoteField(p, kLevelFids[n][0], l.AskPrice);
    SetQuoteField(p, kLevelFids[n][1], l.BidPrice);
    SetQuoteField(p, kLevelFids[n][2], l.AskLot);
    SetQuoteField(p, kLevelFids[n][3], l.BidLot);
  }
}

// A package may carry only some of these fields; the rest keep their earlier values. The derived
// prices and lots are written here too, before the derived-quote engine is told of the update.
void SetCmbFields(const TISO8583Package& p, RecCmbQuote& r) {
  SetQuoteField(p, kFidCmbType, r.CmbType);
  SetQuoteField(p, 38, r.AskPrice);
  SetQuoteField(p, 39, r.BidPrice);
  SetQuoteField(p, 40, r.AskLot);
  SetQuoteField(p, 41, r.BidLot);
  SetQuoteField(p, 42, r.VolAskLot);
  SetQuoteField(p, 43, r.VolBidLot);
  SetQuoteField(p, 85, r.DeriveBidPrice);
  SetQuoteField(p, 86, r.DeriveAskPrice);
  SetQuoteField(p, 87, r.DeriveBidLot);
  SetQuoteField(p, 88, r.DeriveAskLot);
}

// A reply the server refused (an unknown contract) carries no quote.
bool IsRefusal(const TISO8583Package& pkg) { return pkg.FInt64(kFidErrorCode, 0) != 0; }

}  // namespace

bool SetQuoteField(const TISO8583Package& pkg, int fid, std::int32_t& field) {
  if (!Usable(pkg, fid)) return false;
  const std::int64_t v = pkg.FInt64(fid, 0);
  // Clamps instead of letting the cast wrap: 3000000000 is stored as 2147483647, not as a negative
  // number.
  field = static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  return true;
}

bool SetQuoteField(const TISO8583Package& pkg, int fid, double& field) {
  if (!Usable(pkg, fid)) return false;
  field = pkg.FFloat(fid, 0);
  return true;
}

bool SetQuoteField(const TISO8583Package& pkg, int fid, std::string& field) {
  if (!Usable(pkg, fid)) return false;
  field = pkg.FStr(fid);
  return true;
}

std::string TrimCode(std::string_view s) { return std::string(plat::Trim(s)); }

void CompleteSingleQuote(RecSingleQuote& rec, const RecSingleQuote& before, bool lastTradeLotGiven) {
  // The volume traded since the last update: a total going from 100 to 130 gives 30. With an
  // earlier total of 0 the rise would be the whole day's volume, so LastTradeLot is left alone;
  // the same holds when the total stays equal or falls.
  if (!lastTradeLotGiven && rec.TradeLot > 0 && before.TradeLot > 0 && rec.TradeLot > before.TradeLot)
    rec.LastTradeLot = rec.TradeLot - before.TradeLot;
  // A last price of 0 means no trade, and subtracting from it would show a fall by the whole
  // settlement price. With 3520 against 3500 the change is 20; without a last price the earlier
  // change stays.
  if (rec.LastPrice != 0) rec.PriceChange = rec.LastPrice - rec.PreSettle;
  if (rec.OpenInterest > 0 && rec.PreOpenInterest > 0) rec.InterestChange = rec.OpenInterest - rec.PreOpenInterest;
}

// ---- TQuoteContainer

TQuoteContainer::TQuoteContainer(TQuoteModule& module, char trade) : module_(module), trade_(trade) {
  singleMap_.Reserve(1024);
  singleUpper_.Reserve(1024);
  cmbMap_.Reserve(1024);
  cmbUpper_.Reserve(1024);
}

// Does not look for an existing quote, so callers locate the code first, under the same lock. The
// vector owns the quote and the two maps hold plain pointers to it; since each quote is allocated
// on its own, growth of the vector does not move it.
TSingleQuote* TQuoteContainer::AddSingleQuote(std::string_view code, char contractType) {
  try {
    auto q = std::make_unique<TSingleQuote>();
    q->Rec.Trade = trade_;
    q->Rec.Commodity = std::string(code);
    q->Rec.CType = contractType;
    TSingleQuote* p = q.get();
    // Ownership passes to the vector before the maps learn the pointer, so an exception in either
    // Put cannot leave a map pointing to a freed quote.
    singles_.push_back(std::move(q));
    singleMap_.Put(code, p);
    singleUpper_.Put(Upper(code), p);
    return p;
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TQuoteContainer.AddSingleQuote");
    throw;
  }
}

TCmbQuote* TQuoteContainer::AddCmbQuote(std::string_view leg1, std::string_view leg2) {
  try {
    auto q = std::make_unique<TCmbQuote>();
    q->Rec.Trade = trade_;
    q->Rec.Commodity = std::string(leg1);
    q->Rec.Commodity2 = std::string(leg2);
    TCmbQuote* p = q.get();
    cmbs_.push_back(std::move(q));
    const std::string key = CmbKey(leg1, leg2);
    // Both maps get the same object: one under the spelling given, one under the upper-cased key
    // for the lookups without letter case.
    cmbMap_.Put(key, p);
    cmbUpper_.Put(Upper(key), p);
    return p;
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TQuoteContainer.AddCmbQuote");
    throw;
  }
}

TSingleQuote* TQuoteContainer::LocateSingleQuote(std::string_view code) const {
  // The map stores untyped pointers, so the cast below relies on AddSingleQuote putting nothing
  // but TSingleQuote pointers into it.
  void* p = nullptr;
  singleMap_.Locate(code, p);
  return static_cast<TSingleQuote*>(p);
}

TCmbQuote* TQuoteContainer::LocateCmbQuote(std::string_view leg1, std::string_view leg2) const {
  void* p = nullptr;
  cmbMap_.Locate(CmbKey(leg1, leg2), p);
  return static_cast<TCmbQuote*>(p);
}

TSingleQuote* TQuoteContainer::LocateSingleQuoteNoCase(std::string_view code) const {
  if (TSingleQuote* q = LocateSingleQuote(code)) return q;
  void* p = nullptr;
  singleUpper_.Locate(Upper(code), p);
  return static_cast<TSingleQuote*>(p);
}

TCmbQuote* TQuoteContainer::LocateCmbQuoteNoCase(std::string_view leg1, std::string_view leg2) const {
  if (TCmbQuote* q = LocateCmbQuote(leg1, leg2)) return q;
  void* p = nullptr;
  // Upper-casing the joined key matches how AddCmbQuote stored it; the '/' is not changed by it.
  cmbUpper_.Locate(Upper(CmbKey(leg1, leg2)), p);
  return static_cast<TCmbQuote*>(p);
}

void TQuoteContainer::OnRecvSingleQuote(const TISO8583Package& pkg) {
  try {
    const std::string code = pkg.FStr(kFidCommodity);
    TSingleQuote* q = LocateSingleQuote(code);
    // A package may come for a contract nobody subscribed here, and its record is then made on the
    // spot. "*" is the code for all contracts in requests and never becomes a record.
    if (!q && code != "*") q = AddSingleQuote(code, pkg.FChar(kFidCType));
    if (!q) return;
    RecSingleQuote& r = q->Rec;
    // The copy has to be taken before the first field is written: CompleteSingleQuote takes the
    // volume rise from it, and the quote callback receives it as the earlier state.
    const RecSingleQuote before = r;
    SetQuoteField(pkg, kFidCName, r.CName);
    r.CType = '1';
    SetSingleFields(pkg, r);
    // Whether the package carried its own last volume decides if CompleteSingleQuote may work one
    // out.
    const bool given = SetQuoteField(pkg, kFidLastTradeLot, r.LastTradeLot);
    CompleteSingleQuote(r, before, given);
    // The callback runs before the derived-quote engine, and both after the computed fields are
    // complete.
    if (module_.quoteProc_) module_.quoteProc_(module_.quoteData_, r, before);
    if (module_.derive_) module_.derive_->OnSingleQuoteChanged(r);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TQuoteContainer.OnRecvSingleQuote " + pkg.ToString());
    throw;
  }
}

void TQuoteContainer::OnRecvCmbQuote(const TISO8583Package& pkg) {
  try {
    const std::string leg1 = pkg.FStr(kFidCommodity);
    const std::string leg2 = pkg.FStr(kFidCommodity2);
    TCmbQuote* q = LocateCmbQuote(leg1, leg2);
    if (!q && leg1 != "*") q = AddCmbQuote(leg1, leg2);
    if (!q) return;
    // Copied before SetCmbFields, so the engine can compare the record with its state before this
    // package.
    const RecCmbQuote before = q->Rec;
    SetCmbFields(pkg, q->Rec);
    if (module_.derive_) module_.derive_->OnCmbQuoteUpdated(q->Rec, before);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TQuoteContainer.OnRecvCmbQuote");
    throw;
  }
}

// ---- TQuoteModule

TQuoteModule::TQuoteModule() {
  // The order of creation matters: GetQuoteContainer finds a container by its position, '1' at
  // index 0 to '5' at index 4.
  for (char c = '1'; c <= '5'; ++c) containers_.push_back(std::make_unique<TQuoteContainer>(*this, c));
}

TQuoteModule::~TQuoteModule() {
  // Takes the listener off so the link cannot call into a destroyed module. The link must still
  // exist at this point.
  if (link_) link_->RemoveNotify(&TQuoteModule::OnRecvQuoteData, this);
}

bool TQuoteModule::InitQuoteModule(TCommCorvane* link) {
  if (initialised_) {
    WriteDailyLog("行情模块初始化多次！");
    return false;
  }
  // A null link leaves initialised_ false, so a later call with a real link can still succeed.
  if (!link) return false;
  initialised_ = true;
  RebindQuoteLink(link);
  return true;
}

void TQuoteModule::RebindQuoteLink(TCommCorvane* link) {
  // The old link is used once more here, so it must not be destroyed before this call. The
  // listener joins the new link only after every container has it.
  if (link_) link_->RemoveNotify(&TQuoteModule::OnRecvQuoteData, this);
  link_ = link;
  for (auto& c : containers_) {
    plat::AutoLock hold(c->Lock());
    c->SetLink(link);
  }
  if (link_) link_->AddNotify(&TQuoteModule::OnRecvQuoteData, this);
}

TQuoteContainer* TQuoteModule::GetQuoteContainer(char trade) {
  if (trade >= '1' && trade <= '5') return containers_[static_cast<std::size_t>(trade - '1')].get();
  WriteDailyLog(std::string("GetQuoteContainer,使用了非法交易所代码：") + (trade ? std::string(1, trade) : std::string()));
  return nullptr;
}

void TQuoteModule::SendSubscription(TQuoteContainer& c, std::uint16_t protocol, std::string_view code,
                                    std::string_view code2, char action, char contractType) {
  TCommCorvane* link = c.Link();
  // Without a connection the request is dropped, not queued; the caller gets no sign of it.
  if (!link || !link->IsConnected()) return;
  PackagePtr p = AllocatePackageHeld();
  p->group = 3;
  if (header_) header_(*p);
  // Set after the header callback, so a protocol number written there does not survive.
  p->protocol = protocol;
  p->PutChar(kFidTrade, c.Trade());
  p->PutField(kFidCommodity, code);
  if (protocol == kQuoteSubscribeCmb) p->PutField(kFidCommodity2, code2);
  p->PutChar(kFidAction, action);
  if (protocol == kQuoteSubscribeSingle) p->PutChar(kFidCType, contractType);
  link->Send(*p);
}

TSingleQuote* TQuoteModule::SubscribeSingleQuote(char trade, std::string_view code, char contractType) {
  TQuoteContainer* c = GetQuoteContainer(trade);
  if (!c) return nullptr;
  // Held from the lookup to the request, so the receive thread cannot create the same quote
  // between the lookup and the creation.
  plat::AutoLock hold(c->Lock());
  TSingleQuote* q = c->LocateSingleQuote(code);
  // A known record's own type replaces the argument. Once a package has arrived that type is '1',
  // whatever the first subscription asked for.
  if (q)
    contractType = q->Rec.CType;
  else
    q = c->AddSingleQuote(code, contractType);
  SendSubscription(*c, kQuoteSubscribeSingle, code, {}, 'S', contractType);
  return q;
}

TCmbQuote* TQuoteModule::SubscribeCmbQuote(char trade, std::string_view leg1, std::string_view leg2) {
  TQuoteContainer* c = GetQuoteContainer(trade);
  if (!c) return nullptr;
  plat::AutoLock hold(c->Lock());
  TCmbQuote* q = c->LocateCmbQuote(leg1, leg2);
  if (!q) q = c->AddCmbQuote(leg1, leg2);
  SendSubscription(*c, kQuoteSubscribeCmb, leg1, leg2, 'S', 0);
  // The engine is told of a pair only here, and only if it exists already, so SetCmbDeriveCallback
  // belongs before the first combination subscription.
  if (derive_) derive_->RegisterCmb(leg1, leg2);
  return q;
}

void TQuoteModule::UnsubscribeAllSingle(char trade, char contractType) {
  // Only a request goes out: the records stay in the container, and pointers to them remain valid.
  if (TQuoteContainer* c = GetQuoteContainer(trade)) SendSubscription(*c, kQuoteSubscribeSingle, "*", {}, 'C', contractType);
}

void TQuoteModule::UnsubscribeAllCmb(char trade) {
  if (TQuoteContainer* c = GetQuoteContainer(trade)) SendSubscription(*c, kQuoteSubscribeCmb, "*", "*", 'C', 0);
  if (derive_) derive_->Clear();
}

RecSingleQuote* TQuoteModule::FindSingleQuote(char trade, std::string_view code) {
  TQuoteContainer* c = GetQuoteContainer(trade);
  if (!c) return nullptr;
  plat::AutoLock hold(c->Lock());
  TSingleQuote* q = c->LocateSingleQuote(code);
  // The lock covers the lookup only. The record is returned after its release, so a caller that
  // reads several fields as one state has to take the container's lock itself.
  return q ? &q->Rec : nullptr;
}

RecCmbQuote* TQuoteModule::FindCmbQuote(char trade, std::string_view leg1, std::string_view leg2) {
  TQuoteContainer* c = GetQuoteContainer(trade);
  if (!c) return nullptr;
  plat::AutoLock hold(c->Lock());
  TCmbQuote* q = c->LocateCmbQuote(leg1, leg2);
  return q ? &q->Rec : nullptr;
}

void TQuoteModule::DispatchQuotePackage(const TISO8583Package& pkg) {
  const std::string trade = pkg.FStrGbk(kFidTrade);
  if (trade.empty()) return;
  // Only the first character of the exchange field counts.
  TQuoteContainer* c = GetQuoteContainer(trade[0]);
  if (!c) return;
  // Checked before the handlers run, so a refused contract does not get an empty record.
  if (IsRefusal(pkg)) {
    WriteDailyLog("行情订阅被拒绝：" + pkg.ToString());
    return;
  }
  plat::AutoLock hold(c->Lock());
  switch (pkg.protocol) {
    case 0x1011:
    case 0x9011: c->OnRecvSingleQuote(pkg); break;
    case 0x1013:
    case 0x9013: c->OnRecvCmbQuote(pkg); break;
    default: break;
  }
}

bool TQuoteModule::OnRecvQuoteData(void* data, TISO8583Package* pkg, TCommCorvane* /*link*/) {
  // False leaves the package untouched for the link to deal with; true means it was taken and
  // recycled here, and must not be used again.
  if (!pkg || pkg->group != 3) return false;
  switch (pkg->protocol) {
    case 0x1011:
    case 0x1013:
    case 0x9011:
    case 0x9013: break;
    default: return false;
  }
  try {
    static_cast<TQuoteModule*>(data)->DispatchQuotePackage(*pkg);
  } catch (...) {
    // Logged by the container; the receive thread carries on.
  }
  // Reached after a failed update as well, so an exception does not keep the package from being
  // recycled.
  pkg->Recycle();
  return true;
}

void TQuoteModule::SetCmbDeriveCallback(CmbDeriveHost& host, CmbQuoteProc proc, void* data) {
  // The host counts only in the call that creates the engine; later calls replace the handler and
  // its data and ignore the host they pass.
  if (!derive_) derive_ = std::make_unique<TCmbDeriveQuote>(host);
  derive_->SetUpdateHandler(proc, data);
}

}  // namespace corvord
