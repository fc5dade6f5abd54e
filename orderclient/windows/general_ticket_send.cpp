/*
 * Checks a general ticket's input, works out the volume hints, and turns an order into trade
 * packages for one account or for the members of a batch group. PlaceOrder splits a batch and
 * queues one step per order; Drain runs the steps in turn. Each step asks its questions, may
 * cancel competing orders, and then builds and sends the package. When a cancel went out, the send
 * is put back at the head of the queue with a delay, so all later orders wait behind it. The queue
 * and its running and pausing flags are the shared state.
 */
#include "orderclient/windows/general_ticket_send.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/auto_hit.h"
#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/ticket_submit.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// Types '3' and '7' carry the same number, so it cannot tell a stop-loss from a take-profit order;
// SendOrderPackage does that by type code. CheckGeneralOrder accepts '1' to '9' and 'A' by a test
// of its own, so a new row needs a change there too.
constexpr GeneralOrderType kTypes[] = {
    {'1', "1-限价", 0},      {'2', "2-市价", 1},     {'3', "3-止损定单", 3}, {'4', "4-组合定单", 7},
    {'5', "5-套利申请", 101}, {'6', "6-套保申请", 102}, {'7', "7-止赢定单", 3}, {'8', "8-互换", 2},
    {'9', "9-本地套利", 250}, {'A', "A-先后套利", 251},
};

std::string Trim(const std::string& s) { return TrimText(s); }

// Digits and nothing else (no sign, no blanks inside), within what a volume can hold.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  const std::string t = Trim(text);
  // Eighteen digits always fit a signed 64-bit number, so strtoll cannot overflow. Leading zeros
  // count towards the limit.
  if (!IsWholeNumberText(t) || t.size() > 18) return std::nullopt;
  return std::strtoll(t.c_str(), nullptr, 10);
}

char Opposite(char d) { return TOrderWork::OppositeDirect(d); }

struct Leg {
  std::string contract;
  char direct;
};

// The second leg of a pair trades in the opposite direction to the first. An empty second contract
// gives a single leg.
std::vector<Leg> LegsOf(const std::string& c1, const std::string& c2, char direct) {
  std::vector<Leg> legs{{c1, direct}};
  if (!c2.empty()) legs.push_back({c2, Opposite(direct)});
  return legs;
}

// One shared leg is enough, but contract and direction must both agree. A pair that buys A and
// sells B meets a plain sell of B, but not a plain buy of B.
bool LegsMeet(const std::vector<Leg>& a, const std::vector<Leg>& b) {
  for (const Leg& x : a)
    for (const Leg& y : b)
      if (x.contract == y.contract && x.direct == y.direct) return true;
  return false;
}

// For callers that need only the kind; the protocol number is dropped.
int KindOf(char code) {
  std::uint16_t protocol = 0;
  return TOrderWork::OrderTypeToProtocol(code, protocol);
}

std::string TimeNow() {
  const plat::DateTime t = plat::LocalNow();
  char buf[16];
  // The remainders keep each part to two digits, so the text is eight characters and fits the
  // buffer.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

// Text left in a disabled second contract field is ignored, so the order counts as a single
// contract wherever this is used.
std::string Contract2Of(const GeneralOrderInput& in) { return in.Contract2Enabled ? Trim(in.Contract2) : std::string(); }

}  // namespace

std::span<const GeneralOrderType> GeneralOrderTypes() { return kTypes; }

const char* const kGeneralMatchConditions[5] = {"1-即时全部FOK", "2-即时部分IOC", "3-当日有效GFD", "4-长期有效GTC",
                                                "5-限期有效GTD"};

// Every key has its own default, so a missing one does not affect the others. The switches read as
// on for any number but 0.
GeneralTicketOptions GeneralTicketOptions::Read(const std::string& file) {
  GeneralTicketOptions o;
  const char* s = "下单设置";
  o.HedgeFlag = plat::IniGetString(file, s, "开投标志", "1");
  o.BuyKey = plat::IniGetString(file, s, "买卖买", "B");
  o.SellKey = plat::IniGetString(file, s, "买卖卖", "S");
  o.OpenKey = plat::IniGetString(file, s, "开平开", "1");
  o.CloseTodayKey = plat::IniGetString(file, s, "开平今", "2");
  o.CloseKey = plat::IniGetString(file, s, "开平平", "3");
  o.PadAccount = plat::IniGetInt(file, s, "帐号补齐", 0) != 0;
  o.AccountLength = plat::IniGetInt(file, s, "帐号长度", 0);
  o.PadChar = plat::IniGetString(file, s, "补充字符", "");
  o.CloseTodayAdaptive = plat::IniGetInt(file, s, "平今平昨自适应", 0) != 0;
  return o;
}

// Collects every failure instead of stopping at the first, in the order of the tests; an empty
// list means the input passed. The account test is skipped for a batch, because PlaceOrder tests
// each member's permission itself.
std::vector<GeneralCheckFailure> CheckGeneralOrder(const GeneralOrderInput& in, const std::string& account,
                                                   const std::string& volumeText, bool accountChecked,
                                                   GeneralEngine& engine) {
  std::vector<GeneralCheckFailure> out;
  auto fail = [&](std::string text, GeneralField f) { out.push_back({std::move(text), f}); };
  if (accountChecked && !in.Batch && !engine.MayTrade(Trim(account)))
    fail("您选择的客户不在您的权限范围之内", GeneralField::Account);
  const std::string c1 = Trim(in.Contract1);
  const std::string c2 = Trim(in.Contract2);
  if (c1.empty()) fail("合约1不能为空", GeneralField::Code1);
  // Only type '4' requires a second contract and looks the pair up as a whole; the others look up
  // contract 1. Lookups are skipped for an empty code, which has already been reported.
  if (in.TypeCode != '4') {
    if (!c1.empty() && !engine.ContractExists(c1)) fail("合约" + c1 + "没注册", GeneralField::Code1);
  } else if (c2.empty()) {
    fail("合约2不能为空", GeneralField::Code2);
  } else if (!c1.empty() && !engine.ContractOrCmbExists(c1, c2)) {
    fail("合约" + c1 + " " + c2 + "没注册", GeneralField::Code1);
  }
  if (!ContractCodeFits(c1)) fail(ContractTooLongText(c1), GeneralField::Code1);
  if (in.Contract2Enabled && !ContractCodeFits(c2)) fail(ContractTooLongText(c2), GeneralField::Code2);
  if (in.Direct != '1' && in.Direct != '3') fail("买卖不能为空", GeneralField::Direct);
  if (in.OffsetEnabled && (in.Offset < '1' || in.Offset > '3')) fail("开平不能为空", GeneralField::Offset);
  // Text that is no number would otherwise go out as price 0.
  double number = 0;
  const std::string priceText = Trim(in.PriceText);
  // A cut entry is refused before its text is read, because what remains in the field can still
  // look like a valid price.
  if (in.PriceEnabled && in.PriceCut)
    fail("委托价格位数已满，输入未被接受", GeneralField::Price);
  else if (in.PriceEnabled && priceText.empty())
    fail("委托价格不能为空", GeneralField::Price);
  else if (in.PriceEnabled && (!IsPlainNumberText(priceText, true) || !ParseNumber(priceText, number)))
    fail("委托价格" + priceText + "不是有效的数字", GeneralField::Price);
  // A batch is checked too: a total of 0 would give every member an order of no volume.
  const std::string volText = Trim(volumeText);
  const auto vol = WholeNumber(volText);
  // Empty text and 0 share one message. Text such as "1a", or a number of more than 18 digits,
  // gives no value and gets the other.
  if (volText.empty() || (vol && *vol == 0))
    fail("委托数量不能为零或空", GeneralField::Volume);
  else if (!vol)
    fail("委托数量" + volText + "不是有效的整数", GeneralField::Volume);
  const char t = in.TypeCode;
  if (!((t >= '1' && t <= '9') || t == 'A')) fail("定单类型错误", GeneralField::OrderType);
  const std::string stopText = Trim(in.StopText);
  // A blank stop price passes the first two tests. The last one applies to type '3' even when the
  // stop field is disabled, so a stop-loss order cannot pass with a stop of 0.
  if (in.StopEnabled && in.StopCut)
    fail("止损价格位数已满，输入未被接受", GeneralField::StopPrice);
  else if (in.StopEnabled && !stopText.empty() && !IsPlainNumberText(stopText, true))
    fail("止损价格" + stopText + "不是有效的数字", GeneralField::StopPrice);
  else if (t == '3' && (!ParseNumber(stopText, number) || number == 0))
    fail("止损价格错误", GeneralField::StopPrice);
  return out;
}

// A member's share is total * ratio / referenceRatio, so total is the reference customer's own
// volume and not the sum for the group. With total 10, ratio 2 and reference 3, 20 / 3 gives 6
// remainder 2, which rounds up to 7. The reference ratio must be above 0; PlaceOrder refuses the
// batch otherwise.
std::int64_t SplitBatchVolume(std::int64_t total, std::int64_t ratio, std::int64_t referenceRatio) {
  const std::int64_t num = total * ratio;
  std::int64_t q = num / referenceRatio;
  const std::int64_t r2 = 2 * (num % referenceRatio);
  // An exact half goes to the even number. At ratio 1 to 2, a total of 5 gives 2 and a total of 7
  // gives 4.
  if (r2 > referenceRatio || (r2 == referenceRatio && q % 2 != 0)) ++q;
  return q;
}

// Only kinds 2, 7 and 101 are classed by their legs: 1 when both have the same commodity code, 2
// when they differ. Every other kind gets 99.
int CombinationTypeOf(int kind, const std::string& c1, const std::string& c2) {
  if (kind != 2 && kind != 7 && kind != 101) return 99;
  return TOrderWork::CommodityCodeOf(c1) == TOrderWork::CommodityCodeOf(c2) ? 1 : 2;
}

// Builds the lines by order type: an arbitrage request shows what can still be applied for, the
// others what can be opened and closed. Closable volume is looked up on the opposite side, since
// an order closes the position held against it.
std::vector<std::string> VolumeHintLines(const GeneralOrderInput& in, const std::string& account, GeneralEngine& engine) {
  const std::string c1 = Trim(in.Contract1);
  const std::string c2 = Contract2Of(in);
  const char own = in.Direct;
  const char opposite = Opposite(in.Direct);
  auto number = [](const char* label, std::int64_t v) { return std::string(label) + std::to_string(v); };
  if (in.TypeCode == '5') {
    // Volume already applied for is taken off the total: 10 held and 4 applied for leave 6.
    const std::int32_t applied = engine.GetCmbPendingVol(opposite, account, c1, c2);
    const std::int32_t total = engine.GetCmbCanCloseVol(opposite, account, c1, c2);
    return {number("可申请量:", total - applied), number("总持仓量:", total), number("已申请量:", applied)};
  }
  int openable = 0;
  std::int32_t closable = 0;
  // Stays -1 unless a single contract is looked up, which keeps pairs and swaps out of the split
  // into today's and earlier volume.
  std::int32_t today = -1;
  if (in.TypeCode == '8') {
    // A swap opens one contract while closing the other, so the smaller of the two volumes is the
    // limit. A negative error code from CalcOrderMargin is below any closable volume, so it
    // survives the minimum and reaches the switch below.
    openable = std::min<int>(engine.CalcOrderMargin(account, c1, 0, {}), engine.GetCanCloseVol(own, account, c2, true));
    closable = std::min<std::int32_t>(engine.CalcOrderMargin(account, c2, 0, {}),
                                      engine.GetCanCloseVol(opposite, account, c1, true));
  } else {
    openable = engine.CalcOrderMargin(account, c1, 0, c2);
    if (!c2.empty()) {
      closable = engine.GetCmbCanCloseVol(opposite, account, c1, c2);
    } else {
      today = engine.GetCanCloseVol(opposite, account, c1, true);
      // This figure includes today's part, so the earlier part is the difference: 10 closable with
      // 4 from today leaves 6.
      closable = engine.GetCanCloseVol(opposite, account, c1, false);
    }
  }
  std::vector<std::string> lines;
  switch (openable) {
    case -4: lines.emplace_back("昨结算错误"); break;
    case -3: lines.emplace_back("找不到资金"); break;
    case -2: lines.emplace_back("找不到参数"); break;
    case -1: lines.emplace_back("找不到行情"); break;
    default: lines.push_back(number("可开:", openable)); break;
  }
  // For a swap this can be an error code from CalcOrderMargin, which must not be shown as a
  // volume; only the opening line is returned.
  if (closable < 0) return lines;
  if (c2.empty() && today >= 0 && TOrderWork::HasCloseToday(engine.GetExchangeOf(c1))) {
    lines.push_back(number("可平今:", today));
    lines.push_back(number("可平昨:", std::max(closable - today, 0)));
  } else {
    lines.push_back(number("可平:", closable));
  }
  return lines;
}

// The engine, prompter and scheduler are held by reference and must outlive the sender; the
// options are its own copy.
TGeneralSender::TGeneralSender(GeneralEngine& engine, Prompter& prompter, SendScheduler& scheduler,
                               GeneralTicketOptions options)
    : engine_(engine), prompter_(prompter), scheduler_(scheduler), options_(std::move(options)) {}

// A timer call still pending tests this flag before it touches the sender, so closing the ticket
// during a pause drops the waiting orders.
TGeneralSender::~TGeneralSender() { *alive_ = false; }

// True means the order was handed to the queue, not that it was sent: the user can still decline
// it in RunConfirm. For a batch it is true even when every member was skipped.
bool TGeneralSender::PlaceOrder(const GeneralOrderInput& in, const std::string& account, const std::string& volumeText,
                                char mode) {
  if (!in.Batch) {
    ConfirmAndSend(in, account, volumeText, nullptr, mode);
    return true;
  }
  const std::string number = Trim(in.BatchGroup);
  const std::optional<GeneralBatchGroup> group = engine_.FindBrtchGroup(number);
  const GeneralBatchMember* reference = nullptr;
  if (group)
    for (const GeneralBatchMember& m : group->Members)
      if (!group->Reference.empty() && m.Account == group->Reference) {
        reference = &m;
        break;
      }
  if (!reference) {
    prompter_.Inform("该组没有设置参照客户，不能进行批量下单");
    return false;
  }
  // This ratio is the divisor in SplitBatchVolume, so 0 has to be stopped here.
  if (reference->Ratio <= 0) {
    prompter_.Inform("该组参照客户的通用比例为0，不能进行批量下单");
    return false;
  }
  const std::int64_t total = WholeNumber(volumeText).value_or(0);
  if (total <= 0) return false;
  TOrderRec stamp;
  // Stamped once before the loop, so every order of the batch carries a copy of the same record.
  engine_.StampNewOrder(number.substr(0, 8), stamp);
  const std::string c1 = Trim(in.Contract1);
  const std::string c2 = Contract2Of(in);
  for (const GeneralBatchMember& m : group->Members) {
    // Members not marked for general orders, or outside the user's permission, are passed over
    // without a message. That includes the reference customer, whose ratio is used all the same.
    if (!m.General || !engine_.MayTrade(m.Account)) continue;
    std::int64_t vol = SplitBatchVolume(total, m.Ratio, reference->Ratio);
    // A closing share is capped at what the member can close: a share of 7 with 4 closable becomes
    // 4.
    if (in.Offset == '2' || in.Offset == '3') {
      const std::int32_t closable =
          c2.empty() ? engine_.GetCanCloseVolByOffset(Opposite(in.Direct), m.Account, c1, engine_.GetExchangeOf(c1),
                                                      in.Offset)
                     : engine_.GetCmbCanCloseVol(Opposite(in.Direct), m.Account, c1, c2);
      vol = std::min<std::int64_t>(vol, closable);
    }
    // A member whose share comes to nothing gets no order.
    if (vol <= 0) continue;
    ConfirmAndSend(in, m.Account, std::to_string(vol), &stamp, mode);
  }
  return true;
}

void TGeneralSender::ConfirmAndSend(const GeneralOrderInput& in, const std::string& account,
                                    const std::string& volumeText, const TOrderRec* rec, char mode) {
  std::optional<TOrderRec> copy;
  // The step may run after a pause, when PlaceOrder's stamp no longer exists, so it keeps its own
  // copy.
  if (rec) copy = *rec;
  Enqueue([this, in, account, volumeText, copy, mode] { RunConfirm(in, account, volumeText, copy, mode); });
}

void TGeneralSender::Enqueue(std::function<void()> run) {
  queue_.push_back({0, std::move(run)});
  // Starts the queue only when it is idle. An order placed while a step is running, for instance
  // while a question is on screen, or during a pause is just added and keeps its turn.
  if (!running_ && !pausing_) Drain();
}

void TGeneralSender::Drain() {
  running_ = true;
  while (!queue_.empty()) {
    Step& front = queue_.front();
    if (front.delayMs > 0) {
      const int ms = front.delayMs;
      // Cleared so that the same step runs when the timer fires instead of waiting again.
      front.delayMs = 0;
      pausing_ = true;
      std::weak_ptr<bool> alive = alive_;
      scheduler_.After(ms, [this, alive] {
        // Must come first: nothing of the sender may be touched once it has been destroyed.
        if (alive.expired() || !*alive.lock()) return;
        pausing_ = false;
        if (!running_) Drain();
      });
      break;
    }
    // The step is taken off the queue before it runs, because RunConfirm may put the delayed send
    // at the front and that has to be the next one.
    std::function<void()> run = std::move(front.run);
    queue_.pop_front();
    run();
  }
  running_ = false;
}

// Cancels the account's orders that share a leg and direction with the new one, and tells whether
// any cancel succeeded; RunConfirm pauses only in that case.
bool TGeneralSender::CancelCompeting(const GeneralOrderInput& in, const std::string& account, bool closing) {
  const std::string c1 = Trim(in.Contract1);
  const std::vector<Leg> mine = LegsOf(c1, Contract2Of(in), in.Direct);
  // Where the exchange has no separate close-today, or the adaptive option is on, offsets '2' and
  // '3' compete with each other. Otherwise only an order with the same offset does.
  const bool anyClose = options_.CloseTodayAdaptive || !TOrderWork::HasCloseToday(engine_.GetExchangeOf(c1));
  bool any = false;
  for (TOrderRec* o : engine_.Orders()) {
    if (o->UserNO.view() != account) continue;
    const std::string_view status = o->OrderStatus.view();
    if (closing) {
      const bool offsetFits = o->Offset == in.Offset || (anyClose && (o->Offset == '2' || o->Offset == '3'));
      if (!offsetFits || !IsExchangeWorkingStatus(status)) continue;
    } else {
      if (o->Offset != '1') continue;
      if (status != "2" && status != "10" && status != "24" && status != "25") continue;
    }
    if (!LegsMeet(mine, LegsOf(o->Commodity.str(), o->Commodity2.str(), o->Direct))) continue;
    if (engine_.CancelOrder(*o)) any = true;
  }
  return any;
}

// Runs the questions and automatic adjustments for one order just before it is sent, so they see
// the state left by earlier orders in the queue. An early return drops only this order; the other
// members of a batch still get their turn.
void TGeneralSender::RunConfirm(const GeneralOrderInput& in, const std::string& account,
                                const std::string& volumeText, const std::optional<TOrderRec>& rec, char mode) {
  const TConfig& c = Global().Config;
  const std::string c1 = Trim(in.Contract1);
  const std::string c2 = Contract2Of(in);
  std::int64_t vol = WholeNumber(volumeText).value_or(0);
  // Without a configured maximum the built-in ceiling is a flat refusal. With one, exceeding it
  // only asks the user.
  if (c.MaxOrderVolume <= 0 && vol > kDefaultOrderVolumeCeiling) {
    prompter_.Inform("委托数量" + std::to_string(vol) + "超出单笔最大下单量" +
                     std::to_string(kDefaultOrderVolumeCeiling) + "，不能下单");
    return;
  }
  if (c.MaxOrderVolume > 0 && vol > c.MaxOrderVolume) {
    if (!prompter_.Confirm("委托数量" + Trim(volumeText) + "超出最大下单量" + std::to_string(c.MaxOrderVolume) +
                           "，您确定要下入这笔订单吗？"))
      return;
  }
  const int kind = KindOf(in.TypeCode);
  const double price = in.PriceEnabled ? TextNumber(in.PriceText) : 0;
  if (TOrderRec* self = engine_.FindSelfMatchOrder(account, c1, c2, price, in.Direct, kind)) {
    if (!prompter_.Confirm("客户【" + account + "】的当前委托可能会与定单号为【" + self->OrderNO.Utf8() +
                           "】的排队单自成交，您确定要完成该笔报单吗？"))
      return;
  }
  bool cancelled = false;
  const bool closing = in.Offset == '2' || in.Offset == '3';
  if (c.CloseCancels && closing) {
    const std::int32_t closable =
        c2.empty() ? engine_.GetCanCloseVolByOffset(Opposite(in.Direct), account, c1, engine_.GetExchangeOf(c1), in.Offset)
                   : engine_.GetCmbCanCloseVol(Opposite(in.Direct), account, c1, c2);
    // Mode 0 cancels competing orders every time; other modes only when the closable volume falls
    // short, as with 3 closable for an order of 5.
    if (c.CloseCancelMode == 0 || closable < vol) cancelled = CancelCompeting(in, account, true) || cancelled;
  }
  if (in.Offset == '1' && (c.AutoOpenVol || c.CancelWhenFull)) {
    const int openable = engine_.CalcOrderMargin(account, c1, 0, c2);
    // A negative result means the volume is unknown and changes nothing. Trimming comes before the
    // cancel test, which therefore sees the reduced volume: 10 wanted with 6 openable becomes 6,
    // and 6 is no longer short.
    if (c.AutoOpenVol && openable >= 0 && openable < vol) vol = openable;
    if (c.CancelWhenFull && openable >= 0 && openable < vol)
      cancelled = CancelCompeting(in, account, false) || cancelled;
  }
  // Only an opening order under AutoOpenVol takes its text from the possibly reduced number; all
  // others send what was entered.
  const std::string volText = c.AutoOpenVol && in.Offset == '1' ? std::to_string(vol) : Trim(volumeText);
  // Everything is captured by value because the send may run after this call has returned; the
  // record pointer then refers to the lambda's own copy.
  auto send = [this, in, account, volText, rec, mode] {
    SendOrderPackage(in, account, volText, rec ? &*rec : nullptr, mode);
  };
  if (!cancelled) {
    send();
    return;
  }
  // The server takes the cancels first; this order and everything after it wait.
  queue_.push_front({kCancelPauseMs, std::move(send)});
}

// Fills the numbered package fields and passes the package on. It makes no checks of its own, so
// the input must have been checked before.
void TGeneralSender::SendOrderPackage(const GeneralOrderInput& in, const std::string& account,
                                      const std::string& volumeText, const TOrderRec* rec, char mode) {
  std::uint16_t protocol = 0;
  const int kind = TOrderWork::OrderTypeToProtocol(in.TypeCode, protocol);
  const std::string c1 = Trim(in.Contract1);
  const std::string c2 = Contract2Of(in);
  PackagePtr p = AllocatePackageHeld();
  engine_.SetTradeHeader(*p, protocol);
  p->PutField(8, std::string_view(account));
  p->PutChar(10, engine_.GetExchangeOf(c1));
  p->PutField(18, std::string_view(c1));
  if (in.Contract2Enabled) p->PutField(20, std::string_view(c2));
  p->PutChar(81, engine_.GetContractType(c1));
  p->PutField(27, std::string_view(options_.HedgeFlag));
  p->PutChar(28, in.Offset);
  p->PutChar(29, in.Direct);
  if (in.StopEnabled) {
    // Both stop fields are zeroed first, then one is overwritten: 34 for type '3', 35 for any
    // other type with a stop. Reversing the order would wipe the price.
    p->PutField(34, std::int64_t{0});
    p->PutField(35, std::int64_t{0});
    p->PutField(in.TypeCode == '3' ? 34 : 35, std::string_view(Trim(in.StopText)));
  }
  // With the price field disabled, field 30 is left out rather than sent as 0.
  if (in.PriceEnabled) p->PutField(30, TextNumber(in.PriceText));
  p->PutField(36, std::string_view(in.MatchCondition));
  // The minimum fill volume goes along only with the immediate-or-cancel condition, which may fill
  // in part.
  if (in.MatchCondition == "2") p->PutField(88, std::int64_t{Global().Config.MinFillVolume});
  p->PutField(37, std::string_view(Trim(volumeText)));
  p->PutField(24, std::int64_t{kind});
  p->PutField(19, std::int64_t{CombinationTypeOf(kind, c1, c2)});
  p->PutChar(21, mode);
  p->PutField(23, std::string_view(TimeNow()));
  p->PutField(39, std::string_view(in.ValidDate));
  // A working copy, so the hit engine's stamp does not alter the caller's record. The offset is
  // set before StampOrder because a fresh record does not have the ticket's offset yet.
  TOrderRec r = rec ? *rec : TOrderRec{};
  if (in.Hit)
    if (TAutoHit* hit = engine_.Hit()) {
      r.Offset = in.Offset;
      hit->StampOrder(r);
    }
  const std::string tag1 = GetClientTag(r);
  // The first tag decides for both: when it is blank, neither field is written.
  if (!TrimText(tag1).empty()) {
    p->PutStrGbk(46, tag1);
    p->PutStrGbk(57, GetClientTag2(r));
  }
  TAutoSpread* spread = engine_.Spread();
  // In normal mode the local and sequential spreads are handed to the spread engine instead of the
  // server. Without that engine, or in another mode, they are sent like the rest.
  if (spread && mode == kSubmitNormal && (kind == 250 || kind == 251)) {
    spread->AddFromPackage(*p);
    return;
  }
  engine_.SendTrade(*p);
}

}  // namespace corvord
