/*
 * Trades two-legged spreads and keeps them in a file. A spread comes in by AddFromPackage or from
 * the file and is indexed by id in byId_, which owns it, and by pair in byPair_. Quotes of its
 * pair may trigger it in TryTrigger, within a volume budget that the pair's spreads share. Order
 * reports are matched to it in OrderChanged by the id in the order's tags and move its status,
 * which decides whether it may trigger again. Nested calls take lock_ again, so it has to be
 * recursive.
 */
#include "orderclient/windows/auto_spread.h"

#include <algorithm>
#include <cstring>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr const char* kSection = "Spread";

class Writer {
 public:
  explicit Writer(std::size_t size) : out_(size, '\0') {}
  // The text follows a length byte, so a field takes width + 1 bytes: width 18 at offset 0 ends at
  // 18 and the next field starts at 19. Longer text is cut. The offset is not checked, so callers
  // keep within the size given to the constructor.
  void Str(std::size_t at, std::size_t width, std::string_view s) {
    const std::size_t n = std::min(s.size(), width);
    out_[at] = static_cast<char>(n);
    std::memcpy(out_.data() + at + 1, s.data(), n);
  }
  void I32(std::size_t at, std::int32_t v) { PutLE32(out_, at, v); }
  void F64(std::size_t at, double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) out_[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  void Byte(std::size_t at, char c) { out_[at] = c; }
  void Bytes(std::size_t at, const char* p, std::size_t n) { std::memcpy(out_.data() + at, p, n); }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  std::string Str(std::size_t at, std::size_t width) const {
    // A length byte above the width, as a damaged file may hold, is cut so that the text cannot
    // run into the next field.
    const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(in_[at]), width);
    return std::string(in_.substr(at + 1, n));
  }
  std::int32_t I32(std::size_t at) const { return GetLE32(in_, at); }
  double F64(std::size_t at) const {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[at + i])) << (8 * i);
    double v = 0;
    std::memcpy(&v, &u, 8);
    return v;
  }
  char Byte(std::size_t at) const { return in_[at]; }

 private:
  std::string_view in_;
};

// Gives -1 for text that is empty, not all digits or longer than nine, the most digits that surely
// fit an int; no status set below contains -1.
int StatusOf(std::string_view s) {
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

char Opposite(char d) { return TOrderWork::OppositeDirect(d); }

std::string PairKey(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

bool QuoteUsable(const RecSingleQuote* q) { return q && q->LimitUp > 1; }

}  // namespace

// DecodeSpreadRec reads the same offsets, so the two change together, and a changed layout no
// longer reads files already written. The gaps stay zero: Direct is the single byte 66 and Price
// starts at 72, so 67 to 71 are padding.
std::string EncodeSpreadRec(const SpreadRec& r) {
  Writer w(kSpreadRecSize);
  w.Str(0, 18, r.Account);
  w.Str(19, 10, r.OrderNo);
  w.Str(30, 16, r.Contract1);
  w.Str(47, 16, r.Contract2);
  w.Byte(64, r.Hedge);
  w.Byte(65, r.Offset);
  w.Byte(66, r.Direct);
  w.F64(72, r.Price);
  w.F64(80, r.Price2);
  w.Str(88, 10, r.Status);
  w.I32(100, r.Vol);
  w.I32(104, r.Vol2);
  w.Byte(108, static_cast<char>(r.Kind));
  w.Str(109, 19, r.Date);
  w.Str(129, 19, r.Time);
  w.Str(149, 19, r.EndTime);
  w.I32(172, r.Filled);
  w.I32(176, r.Filled2);
  w.I32(180, r.Sent);
  w.Bytes(188, r.Tags.data(), r.Tags.size());
  return std::move(w.Out());
}

SpreadRec DecodeSpreadRec(std::string_view bytes) {
  SpreadRec r;
  if (bytes.size() < kSpreadRecSize) return r;
  Reader in(bytes);
  r.Account = in.Str(0, 18);
  r.OrderNo = in.Str(19, 10);
  r.Contract1 = in.Str(30, 16);
  r.Contract2 = in.Str(47, 16);
  r.Hedge = in.Byte(64);
  r.Offset = in.Byte(65);
  r.Direct = in.Byte(66);
  r.Price = in.F64(72);
  r.Price2 = in.F64(80);
  r.Status = in.Str(88, 10);
  r.Vol = in.I32(100);
  r.Vol2 = in.I32(104);
  r.Kind = static_cast<std::uint8_t>(in.Byte(108));
  r.Date = in.Str(109, 19);
  r.Time = in.Str(129, 19);
  r.EndTime = in.Str(149, 19);
  r.Filled = in.I32(172);
  r.Filled2 = in.I32(176);
  r.Sent = in.I32(180);
  std::memcpy(r.Tags.data(), bytes.data() + 188, r.Tags.size());
  return r;
}

std::string EncodeSpreadParam(const SpreadParam& p) {
  Writer w(kSpreadParamSize);
  w.Str(0, kSpreadParamCodeSize, p.Code1);
  w.Str(11, kSpreadParamCodeSize, p.Code2);
  w.I32(24, p.Ratio1);
  w.I32(28, p.Ratio2);
  return std::move(w.Out());
}

SpreadParam DecodeSpreadParam(std::string_view bytes) {
  SpreadParam p;
  if (bytes.size() < kSpreadParamSize) return p;
  Reader in(bytes);
  p.Code1 = in.Str(0, kSpreadParamCodeSize);
  p.Code2 = in.Str(11, kSpreadParamCodeSize);
  p.Ratio1 = in.I32(24);
  p.Ratio2 = in.I32(28);
  return p;
}

// The serial padded to eight digits, a point and the link text: serial 12 gives 00000012 before
// the point. TagText counts from 1, so position 9 is the byte at index 8, the one SendLeg changes
// for leg 2.
std::string SpreadIdOf(const std::array<char, kTagAreaSize>& tags) {
  std::array<char, kTagAreaSize> copy = tags;
  TagArea area(copy);
  return PadZero8(TrimText(TagText(area, 9, 8))) + "." + TrimText(TagText(area, 1, 8));
}

TAutoSpread::TAutoSpread(AutoHost& host, std::string spreadFile, std::string paramFile, std::string configFile)
    : host_(host),
      spreadFile_(std::move(spreadFile)),
      paramFile_(std::move(paramFile)),
      configFile_(std::move(configFile)),
      timeDelete_(host) {
  LoadSpreads();
  LoadSettings();
}

TAutoSpread::~TAutoSpread() {
  SaveSettings();
  std::lock_guard guard(lock_);
  if (!byId_.empty()) SaveSpreads();
}

void TAutoSpread::LoadSpreads() {
  std::lock_guard guard(lock_);
  const auto bytes = plat::ReadFileBytes(spreadFile_, 64ull << 20);
  if (!bytes || bytes->empty() || bytes->size() % kSpreadRecSize != 0) return;
  std::vector<SpreadRec> recs;
  for (std::size_t at = 0; at < bytes->size(); at += kSpreadRecSize)
    recs.push_back(DecodeSpreadRec(std::string_view(*bytes).substr(at, kSpreadRecSize)));
  if (recs.front().Date != host_.TradingDate()) {
    // Yesterday's spread orders are gone at the exchange: the file starts the day empty.
    plat::WriteFileAtomic(spreadFile_, {});
    return;
  }
  for (SpreadRec& r : recs) {
    const std::string id = SpreadIdOf(r.Tags);
    if (byId_.count(id)) continue;
    TagArea area(r.Tags);
    highest_ = std::max(highest_, GetPairTagSerial(area));
    auto owned = std::make_unique<SpreadRec>(std::move(r));
    // byPair_ only borrows: byId_ takes ownership in the next step, and the record on the heap
    // keeps its address while the owning pointer moves.
    byPair_[PairKey(owned->Contract1, owned->Contract2)].push_back(owned.get());
    byId_.emplace(id, std::move(owned));
  }
  RefreshAll();
}

void TAutoSpread::LoadSettings() {
  settings_.OutDot1 = plat::IniGetInt(configFile_, kSection, "OutDot1", 2);
  settings_.OutDot2 = plat::IniGetInt(configFile_, kSection, "OutDot2", 2);
  settings_.BackDot = plat::IniGetInt(configFile_, kSection, "BackDot", 50);
  settings_.SafeDot = plat::IniGetInt(configFile_, kSection, "SafeDot", 5);
  settings_.WaitDelFirst = plat::IniGetInt(configFile_, kSection, "WaitDelFirst", 0) != 0;
  const auto bytes = plat::ReadFileBytes(paramFile_, 16ull << 20);
  if (!bytes || bytes->size() % kSpreadParamSize != 0) return;
  for (std::size_t at = 0; at < bytes->size(); at += kSpreadParamSize) {
    SpreadParam p = DecodeSpreadParam(std::string_view(*bytes).substr(at, kSpreadParamSize));
    params_[p.Code1 + p.Code2] = p;
  }
}

void TAutoSpread::SaveSettings() {
  plat::IniWriteInt(configFile_, kSection, "OutDot1", settings_.OutDot1);
  plat::IniWriteInt(configFile_, kSection, "OutDot2", settings_.OutDot2);
  plat::IniWriteInt(configFile_, kSection, "BackDot", settings_.BackDot);
  plat::IniWriteInt(configFile_, kSection, "SafeDot", settings_.SafeDot);
  plat::IniWriteString(configFile_, kSection, "WaitDelFirst", settings_.WaitDelFirst ? "1" : "0");
  // Written also when empty: ratios the user deleted must not come back at the next login.
  std::string out;
  for (const auto& [key, p] : params_) out += EncodeSpreadParam(p);
  plat::WriteFileAtomic(paramFile_, out);
}

// Rewrites the whole file with every spread held, finished ones too. Within a pair the order of
// adding is kept, so a reload restores the sequence that QuoteChanged walks. The caller holds
// lock_.
void TAutoSpread::SaveSpreads() {
  std::string out;
  out.reserve(byId_.size() * kSpreadRecSize);
  for (const auto& [pair, list] : byPair_)
    for (const SpreadRec* r : list) out += EncodeSpreadRec(*r);
  plat::WriteFileAtomic(spreadFile_, out);
}

void TAutoSpread::Changed(const SpreadRec& rec) {
  SaveSpreads();
  if (OnRowChanged) OnRowChanged(rec);
}

std::string TAutoSpread::Now() const { return TimeText(host_.Now()); }

const SpreadRec* TAutoSpread::Find(const std::string& id) const {
  std::lock_guard guard(lock_);
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second.get();
}

std::vector<const SpreadRec*> TAutoSpread::All() const {
  std::lock_guard guard(lock_);
  std::vector<const SpreadRec*> out;
  for (const auto& [id, r] : byId_) out.push_back(r.get());
  return out;
}

void TAutoSpread::RefreshAll() {
  std::lock_guard guard(lock_);
  if (OnList) OnList(All());
}

void TAutoSpread::AddFromPackage(const TISO8583Package& pkg) {
  if (!IsAvailable()) return;
  SpreadRec r;
  r.Account = pkg.FStrGbk(8).substr(0, 18);
  // The legs keep the exchange's spelling: the pair's quotes and the orders go by it.
  auto registered = [this](std::string code) {
    std::string known = host_.RegisteredCode(code);
    // Cut to the width of the field in the file, so the pair key is the same after a reload.
    return (known.empty() ? code : known).substr(0, 16);
  };
  r.Contract1 = registered(pkg.FStrGbk(18));
  r.Contract2 = registered(pkg.FStrGbk(20));
  auto first = [&](int fid) {
    const std::string s = pkg.FStrGbk(fid);
    return s.empty() ? '\0' : s[0];
  };
  r.Hedge = first(27);
  r.Offset = first(28);
  r.Direct = first(29);
  r.Price = pkg.FFloat(30);
  r.Vol = static_cast<std::int32_t>(pkg.FInt64(37));
  r.Kind = static_cast<std::uint8_t>(pkg.FInt64(24));
  const plat::DateTime now = host_.Now();
  r.Date = DateText(now);
  r.Time = TimeText(now);
  TagArea area(r.Tags);
  SetSpreadLegTag1(area, pkg.FStrGbk(46));
  SetSpreadLegTag2(area, pkg.FStrGbk(57));
  if (host_.CloseTodayAdaptive() && TOrderWork::HasCloseToday(host_.GetExchangeOf(r.Contract1)) &&
      (r.Offset == '2' || r.Offset == '3')) {
    // Asked for the opposite side, as a buy closes a sold position. With 3 closable today a Vol of
    // 5 becomes two spreads, 3 with offset 2 and 2 with offset 3; with 8 closable it stays one of
    // 5 with offset 2. AddSpread gives each part its own serial.
    const std::int32_t t = host_.CanCloseToday(Opposite(r.Direct), r.Account, r.Contract1);
    const std::int32_t vol = r.Vol;
    if (std::min(t, vol) > 0) {
      SpreadRec today = r;
      today.Offset = '2';
      today.Vol = std::min(t, vol);
      AddSpread(std::move(today));
    }
    if (vol - t > 0) {
      SpreadRec rest = r;
      rest.Offset = '3';
      rest.Vol = vol - t;
      AddSpread(std::move(rest));
    }
    return;
  }
  AddSpread(std::move(r));
}

void TAutoSpread::AddSpread(SpreadRec rec) {
  std::lock_guard guard(lock_);
  TagArea area(rec.Tags);
  const std::int32_t link = host_.LinkID();
  SetPairTagLinkID(area, static_cast<std::uint32_t>(link));
  SetPairTagSerial(area, highest_ + 1);
  rec.Status = "2";
  const std::string id = SpreadIdOf(rec.Tags);
  if (byId_.count(id)) return;
  highest_ += 1;
  auto owned = std::make_unique<SpreadRec>(std::move(rec));
  SpreadRec& r = *owned;
  // Indexed before any leg goes out, so that a report on that leg finds its spread.
  byPair_[PairKey(r.Contract1, r.Contract2)].push_back(owned.get());
  byId_.emplace(id, std::move(owned));
  if (link < 0) {
    r.Status = "14";
  } else {
    const RecSingleQuote* q1 = host_.SingleQuote(r.Contract1);
    const RecSingleQuote* q2 = host_.SingleQuote(r.Contract2);
    const RecCmbQuote* c = host_.CmbQuote(r.Contract1, r.Contract2);
    if (q1 && q2 && c) {
      // The budgets of the last quote event belong to its own pair only.
      const std::string key = PairKey(r.Contract1, r.Contract2);
      // For the pair of the last quote the budgets keep what is left of it, so a new spread cannot
      // use volume that earlier ones have taken; another pair starts from its own derived lots.
      if (budgetPair_ != key) {
        budgetPair_ = key;
        bidBudget_ = c->DeriveBidLot;
        askBudget_ = c->DeriveAskLot;
      }
      TryTrigger(r, *c, *q1, *q2);
    }
  }
  Changed(r);
}

void TAutoSpread::QuoteChanged(const RecCmbQuote* cmb, const RecSingleQuote* q1, const RecSingleQuote* q2) {
  if (!IsAvailable() || !cmb || !QuoteUsable(q1) || !QuoteUsable(q2)) return;
  std::lock_guard guard(lock_);
  const std::string key = PairKey(cmb->Commodity, cmb->Commodity2);
  budgetPair_ = key;
  bidBudget_ = cmb->DeriveBidLot;
  askBudget_ = cmb->DeriveAskLot;
  auto it = byPair_.find(key);
  if (it == byPair_.end()) return;
  bool any = false;
  // The newest spreads get the budget first. TryTrigger stands before the ||, since behind it the
  // first success would skip the call for the remaining spreads.
  for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
    if (OneOf(StatusOf((*r)->Status), {2, 248, 251, 254})) any = TryTrigger(**r, *cmb, *q1, *q2) || any;
  if (any) SaveSpreads();
}

bool TAutoSpread::TryTrigger(SpreadRec& r, const RecCmbQuote& c, const RecSingleQuote& q1, const RecSingleQuote& q2) {
  std::lock_guard guard(lock_);
  if (!QuoteUsable(&q1) || !QuoteUsable(&q2)) return false;
  const int status = StatusOf(r.Status);
  const bool local = r.Kind == kSpreadLocal;
  if (!(local ? OneOf(status, {2, 251, 254}) : OneOf(status, {2, 248, 251, 254}))) return false;
  std::int32_t b = 0;
  if (r.Direct == '1') {
    if (r.Price < c.DeriveAskPrice || askBudget_ <= 0) return false;
    // Takes what is unsent, up to the budget: with Vol 10, Sent 4 and a budget of 5 it sends 5,
    // leaving 1 unsent and nothing for the pair's next spread on that side. The max keeps a
    // negative remainder from raising the budget.
    b = std::min(r.Vol - r.Sent, askBudget_);
    askBudget_ -= std::max(b, 0);
  } else if (r.Direct == '3') {
    if (r.Price > c.DeriveBidPrice || bidBudget_ <= 0) return false;
    b = std::min(r.Vol - r.Sent, bidBudget_);
    bidBudget_ -= std::max(b, 0);
  } else {
    return false;
  }
  if (b <= 0) return false;
  SendLeg(r, q1.Commodity, b, OutPrice(q1, r.Direct, settings_.OutDot1));
  // A local spread sends both legs at once; a sequential one waits for the fills of leg 1, for
  // which OrderChanged sends leg 2.
  if (local) {
    const std::int32_t c2 = Leg2Volume(r, b);
    SendLeg(r, q2.Commodity, c2, OutPrice(q2, Opposite(r.Direct), settings_.OutDot2));
    r.Vol2 = c2;
  }
  r.Sent += b;
  // 250 is in neither trigger set, so after its first send a spread waits until a report on leg 1
  // moves it on, to 251 or 254 for instance; otherwise further quotes could send more before the
  // first order is known.
  if (r.Status == "2") r.Status = "250";
  else if (local && r.Sent == r.Vol) r.Status = "253";
  if (r.Status == "250" || r.Status == "253") {
    if (OnRowChanged) OnRowChanged(r);
  }
  return true;
}

// With a tick of 0.5 and 2 dots, a buy at an ask of 100 goes out at 101 and a sell at a bid of
// 99.5 at 98.5, past the best price and so likelier to fill.
double TAutoSpread::OutPrice(const RecSingleQuote& q, char direct, int dots) const {
  const double tick = host_.GetPriceTick(q.Commodity);
  if (direct == '1') {
    const double p = q.Levels[0].AskPrice + dots * tick;
    // No price at all: the limit on the side that can fill.
    return p == 0 ? q.LimitUp : p;
  }
  const double p = q.Levels[0].BidPrice - dots * tick;
  return p == 0 ? q.LimitDown : p;
}

std::int32_t TAutoSpread::Leg2Volume(const SpreadRec& rec, std::int32_t v) const {
  int r1 = 1, r2 = 1;
  if (!GetSpreadParam(rec.Contract1, rec.Contract2, r1, r2)) return v;
  // A ratio of 0 would leave leg 1 unhedged (or divide by zero): it counts as 1, as in the
  // pair's derived quote.
  if (r1 <= 0) r1 = 1;
  if (r2 <= 0) r2 = 1;
  // With ratios 2 and 1, 3 lots of leg 1 give 1.5 and so 2 of leg 2, and 5 give 2.5 and also 2, as
  // halves go to even.
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(v) * r2 / r1));
}

// Looks for the two codes as given, then ignoring case, and then repeats both steps with their
// commodities, so a ratio of the contract pair wins over that of its commodities. With no entry
// the ratios are 1 to 1 and the result is false. A stored ratio is returned unchecked, so callers
// have to handle 0.
bool TAutoSpread::GetSpreadParam(const std::string& code1, const std::string& code2, int& ratio1, int& ratio2) const {
  ratio1 = ratio2 = 1;
  // Pairs are kept as typed in older ratio files, so a pair differing only in case is the same.
  auto find = [this](const std::string& a, const std::string& b) {
    if (auto it = params_.find(a + b); it != params_.end()) return &it->second;
    const std::string ua = plat::AsciiUpper(a), ub = plat::AsciiUpper(b);
    for (const auto& [key, p] : params_)
      if (plat::AsciiUpper(p.Code1) == ua && plat::AsciiUpper(p.Code2) == ub) return &p;
    return static_cast<const SpreadParam*>(nullptr);
  };
  const SpreadParam* p = find(code1, code2);
  if (!p) p = find(TOrderWork::CommodityCodeOf(code1), TOrderWork::CommodityCodeOf(code2));
  if (!p) return false;
  ratio1 = p->Ratio1;
  ratio2 = p->Ratio2;
  return true;
}

void TAutoSpread::SendLeg(const SpreadRec& rec, const std::string& contract, std::int32_t vol, double price) {
  if (vol <= 0 || !host_.ContractExists(contract)) return;
  std::array<char, kTagAreaSize> tags = rec.Tags;
  TagArea area(tags);
  char direct = rec.Direct;
  // The leg is told by the exact contract code: any other spelling of Contract1 would go out as
  // leg 2, in the opposite direction. The marks go into a copy of the tags, so the stored spread
  // keeps its own.
  if (contract == rec.Contract1) {
    tags[46] = '0';   // leg 1 is never re-priced
  } else {
    tags[8] = '1';    // leg 2 carries another serial: its changes are not leg 1's
    direct = Opposite(rec.Direct);
  }
  NormalizePairTags(area);
  PackagePtr held = AllocatePackageHeld();
  TISO8583Package& pkg = *held;
  host_.SetTradeHeader(pkg, kReqLimit);
  pkg.PutStrGbk(8, rec.Account);
  pkg.PutStrGbk(18, contract);
  pkg.PutChar(10, host_.GetExchangeOf(contract));
  pkg.PutChar(28, rec.Offset);
  pkg.PutChar(27, rec.Hedge);
  pkg.PutChar(81, host_.GetContractType(contract));
  pkg.PutChar(29, direct);
  pkg.PutInt(37, vol);
  pkg.PutField(30, price);
  pkg.PutStr(36, "3");
  pkg.PutInt(24, 0);
  pkg.PutStr(21, "1");
  pkg.PutStr(39, DateText(host_.Now()));
  // Sent along with the order, the tags let OrderChanged get the spread's id back from the
  // reports.
  pkg.PutStrGbk(46, GetSpreadLegTag1(area));
  pkg.PutStrGbk(57, GetSpreadLegTag2(area));
  host_.SendTrade(pkg);
}

void TAutoSpread::OrderChanged(TOrderRec& order) {
  if (!IsAvailable()) return;
  const std::string id = GetTagOrderID(order);
  if (id.size() < 8) return;
  std::lock_guard guard(lock_);
  // Leg 2 orders normally end here: their serial starts with 1, so their id is not the spread's,
  // and the status and fills below are those of leg 1.
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  SpreadRec& r = *it->second;
  const bool sequential = r.Kind == kSpreadSequential;
  if (sequential) timeDelete_.Register(order);
  if (order.OrderNO.view() > std::string_view(r.OrderNo)) r.OrderNo = order.OrderNO.str();
  const int status = StatusOf(order.OrderStatus.view());
  const int own = StatusOf(r.Status);
  const bool cancelled = own == 5 || own == 255;
  if (OneOf(status, {0, 11, 12, 13, 14, 16})) {
    r.Status = order.OrderStatus.str();
  } else if (status == 2) {
    if (!cancelled) r.Status = "251";
  } else if (status == 3 || status == 10) {
    // NewFillVol is the volume of this report alone. With ratios 1 and 2, fills of 4 and 6 call
    // for 8 and 12 of leg 2, so leg 2 follows what leg 1 has filled and not what was sent.
    const std::int32_t f = order.NewFillVol;
    if (sequential && f > 0) {
      if (const RecSingleQuote* q2 = host_.SingleQuote(r.Contract2)) {
        const std::int32_t c2 = Leg2Volume(r, f);
        SendLeg(r, r.Contract2, c2, OutPrice(*q2, Opposite(r.Direct), settings_.OutDot2));
        r.Vol2 += c2;
      }
    }
    r.Filled += f;
    // A complete fill counts even after a cancel; a partial one does not take a cancelled spread
    // back to 254, from which it could trigger again.
    if (r.Filled >= r.Vol) r.Status = "253";
    else if (!cancelled) r.Status = "254";
  } else if (status == 5 || status == 255) {
    if (sequential && order.AutoCancelled) {
      r.Status = "248";
      // The unfilled part counts as unsent again: an order of 5 with 2 filled lowers Sent by 3,
      // and status 248 lets a later quote send those 3 anew.
      r.Sent -= order.Vol - order.CVol;
    } else {
      r.Status = order.OrderStatus.str();
      r.EndTime = Now();
    }
  }
  Changed(r);
}

void TAutoSpread::CancelSpread(const std::optional<std::string>& id) {
  std::lock_guard guard(lock_);
  std::vector<SpreadRec*> targets;
  if (id) {
    auto it = byId_.find(*id);
    if (it != byId_.end()) targets.push_back(it->second.get());
  } else {
    for (auto& [key, r] : byId_) targets.push_back(r.get());
  }
  bool any = false;
  for (SpreadRec* r : targets) {
    if (!OneOf(StatusOf(r->Status), {2, 248, 251, 254})) continue;
    // Set before the orders are cancelled, so quotes no longer trigger the spread and later
    // reports of a working or part-filled leg do not reopen it. 255 tells that part of it had
    // filled.
    r->Status = r->Filled > 0 ? "255" : "5";
    r->EndTime = Now();
    std::array<char, kTagAreaSize> tags = r->Tags;
    const std::string serial = TagText(TagArea(tags), 9, 8);
    std::string second = serial;
    // Leg 2's serial is leg 1's with the first digit set to 1, as in SendLeg: 00000012 becomes
    // 10000012. Looking for both reaches the cancelable orders of either leg.
    if (!second.empty()) second[0] = '1';
    for (TOrderRec* o : host_.Orders()) {
      if (!IsCancelableStatus(o->OrderStatus.view())) continue;
      const std::string s = TagText(o->Tags, 9, 8);
      if (!s.empty() && (s == serial || s == second)) host_.CancelOrder(*o);
    }
    any = true;
    if (OnRowChanged) OnRowChanged(*r);
  }
  if (any) SaveSpreads();
}

}  // namespace corvord
