/*
 * Checks what the user entered and turns it into trade requests. CheckEntry reports problems and
 * sends nothing; SubmitOrder copies the input, works out price and volumes, and queues one step
 * for each order. Run takes these steps in turn: an order passes its questions, then the cancels
 * of competing orders, then the limit by funds, and ends in Place, which sends one or more
 * requests. A step that cancelled can ask for a pause, after which a timer resumes the queue.
 * Steps queued by a running step go before the waiting ones, so one order is finished before the
 * next begins.
 */
#include "orderclient/windows/ticket_submit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/config_values.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/number_text.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/auto_host.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// Pause between cancelling orders and the step that counts on the lots or funds they free.
constexpr int kCompetingWaitMs = 100;
constexpr char kSection[] = "下单设置";

// Both closing codes, close-today '2' and close '3'; '1' opens.
bool IsClose(char offset) { return offset == '2' || offset == '3'; }
// A closing order works on the holding of the other side: a buy closes what was sold. The closable
// volumes are therefore asked for with this direction.
char Opposite(char d) { return TOrderWork::OppositeDirect(d); }

// Strings go in as c_str(); a message longer than 511 bytes is cut.
std::string Format(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Keeps one byte, enough for the ASCII keys and flags it is used for.
std::string FirstOr(const std::string& key, const std::string& def) { return key.empty() ? def : key.substr(0, 1); }

}  // namespace

// Values come from two places: the loaded configuration first, then the ini file for keys and fill
// settings. Without a file name the second group keeps the defaults of TicketOptions.
TicketOptions TicketOptionsFrom(const TConfig& c, const std::string& configFile) {
  TicketOptions o;
  o.MarketOrder = c.MarketOrder;
  o.OrderHide = c.OrderHide;
  o.MaxOrderVolume = c.MaxOrderVolume;
  o.MaxPriceDistance = c.MaxPriceDistance;
  o.MaxClosePriceDistance = c.MaxClosePriceDistance;
  o.CloseCancels = c.CloseCancels;
  o.CloseCancelMode = c.CloseCancelMode;
  o.CloseTodayAdaptive = c.CloseTodayAdaptive;
  o.AutoOpenVol = c.AutoOpenVol;
  o.CancelWhenFull = c.CancelWhenFull;
  // One configured pair becomes two options: whether the extra points apply, and how many.
  o.CloseOverPrice = c.CloseOverPrice.On;
  o.CloseOverPoints = c.CloseOverPrice.Value;
  o.ClearDirection = c.ClearDirection;
  o.ReturnToOrder = c.ReturnToOrder;
  o.TwoColumns = c.TwoColumns;
  o.ActiveDownIndex = c.ActiveDownIndex;
  o.PriceOnContractChange = c.PriceOnContractChange;
  o.VolMulDot = c.VolMulDot;
  o.ChgSelMarket = c.ChgSelMarket;
  o.ShowHoldVolInOrderBar = c.ShowHoldVolInOrderBar;
  o.StatusBarHoldKind = c.StatusBarHoldKind;
  o.AutoLock = c.AutoLock;
  o.AutoLockSleep = c.AutoLockSleep;
  o.UpDownIsTab = c.UpDownIsTab;
  o.LeftRightIsTab = c.LeftRightIsTab;
  o.HideBtn = c.HideBtn;
  if (configFile.empty()) return o;
  // The default is used twice on purpose: the read gives it for a missing key, FirstOr for a key
  // that is there but empty. The result is never empty, which the [0] on the Hedge line relies on.
  auto str = [&](const char* key, const std::string& def) {
    return FirstOr(plat::IniGetString(configFile, kSection, key, def), def);
  };
  o.Hedge = str("开投标志", "1")[0];
  o.BuyKey = str("买卖买", "1");
  o.SellKey = str("买卖卖", "3");
  o.OpenKey = str("开平开", "1");
  o.CloseTodayKey = str("开平今", "2");
  o.CloseKey = str("开平平", "3");
  o.GreaterKey = str("大于等于", "1");
  o.LessKey = str("小于等于", "2");
  o.LastKey = str("最新价", "1");
  o.BidKey = str("买价", "2");
  o.AskKey = str("卖价", "3");
  o.FillPriceKind = plat::IniGetInt(configFile, kSection, "填入价格类型", 1);
  o.PriceCursorTail = plat::IniGetInt(configFile, kSection, "价格光标位置", 20);
  o.PadAccount = plat::IniGetInt(configFile, kSection, "帐号补齐", 0) != 0;
  o.PadChar = str("补充字符", "0");
  o.AccountLength = plat::IniGetInt(configFile, kSection, "帐号长度", 6);
  o.NewBrtch = plat::IniGetInt(configFile, kSection, "NewBrtch", 0) != 0;
  // The colours are read from another section than the keys above.
  o.RiseColor = static_cast<std::uint32_t>(plat::IniGetInt(configFile, "系统设置", "行情上涨色", 255));
  o.FallColor = static_cast<std::uint32_t>(plat::IniGetInt(configFile, "系统设置", "行情下跌色", 65280));
  o.QuoteBackColor = static_cast<std::uint32_t>(plat::IniGetInt(configFile, "系统设置", "行情背景色", 0));
  return o;
}

// 0 or a negative setting means no limit was configured, and the built-in ceiling applies.
std::int32_t OrderVolumeCeiling(int maxOrderVolume) {
  return maxOrderVolume > 0 ? maxOrderVolume : kDefaultOrderVolumeCeiling;
}

// Takes digits only: "12" passes, while "", "+12", "1.0" and " 12" fail. The length is not
// checked, so a number too large for an int is still to be caught by ParseInt.
bool IsWholeNumberText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits with at most one point. "5." and "5.25" pass; ".5" fails for its empty whole part, and
// "1.2.3" because the second point lands in the decimals. A lone "-" fails even with allowMinus.
bool IsPlainNumberText(std::string_view text, bool allowMinus) {
  if (allowMinus && !text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view decimals = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return !whole.empty() && digits(whole) && digits(decimals);
}

// Unreadable text becomes 0 here without a message, so CheckEntry has to refuse such text
// beforehand.
double TextNumber(const std::string& text) {
  double v = 0;
  return ParseNumber(text, v) ? v : 0;
}

std::int32_t TextInteger(const std::string& text) {
  int v = 0;
  return ParseInt(text, v) ? v : 0;
}

// Compares the price chosen by mode with the trigger price; equality counts as met. With a last
// price of 3500, mode '1' and a trigger price of 3480, condition '1' (>=) is met and '2' (<=) is
// not.
bool IsTriggerConditionMet(char mode, char condition, const RecSingleQuote* quote, double triggerPrice) {
  if (!quote) return false;
  double ref = 0;
  switch (mode) {
    case '1': ref = quote->LastPrice; break;
    case '2': ref = quote->Levels[0].BidPrice; break;
    case '3': ref = quote->Levels[0].AskPrice; break;
    default: return false;
  }
  // A price of 0 means the quote has none yet; without this test the <= condition would count as
  // met.
  if (ref == 0) return false;
  if (condition == '1') return ref >= triggerPrice;
  if (condition == '2') return ref <= triggerPrice;
  return false;
}

// One order of a submission on its way through the questions, the cancels and the sends.
struct TicketSubmit::Order {
  // Shared by all orders of a submission and const, so typing in the ticket during a question or a
  // pause does not change an order on its way.
  std::shared_ptr<const TicketInput> in;
  std::string account;
  // May shrink on the way, when LimitToOpenable cuts it to what the funds allow.
  std::int32_t volume = 0;
  // Carries the common stamp of a batch and is not sent as an order itself; null for a single
  // order.
  std::shared_ptr<TOrderRec> batch;
  int kind = 0;   // 0 limit, 1 market
  // For a market order on exchange '3' this is the limit-up or limit-down price whenever a quote
  // was found.
  double price = 0;
  char mode = '1';
  char exchange = '\0';
  // Set by a refusal or a failed check; the steps still queued for the order then do nothing.
  bool stopped = false;
  // Filled by Questions when a check needs it, so null can also mean that nobody has looked yet.
  const RecSingleQuote* quote = nullptr;
};

TicketSubmit::TicketSubmit(TicketEngine& engine, TicketPrompter& prompter, TicketTimer& timer,
                           const TicketOptions& options, BrtchGroupList& groups)
    : engine_(engine), prompter_(prompter), timer_(timer), options_(options), groups_(groups) {}

TicketSubmit::~TicketSubmit() { *alive_ = false; }

// A conditional order is '4' whichever button sent it; the button's name decides only for the
// others.
char TicketSubmit::SubmitModeOf(const std::string& senderName, bool conditional) {
  if (conditional) return '4';
  if (senderName == "btnCover") return '5';
  if (senderName == "btnAuto") return '2';
  return '1';
}

// Collects every problem rather than stopping at the first, each with the name of the control it
// belongs to. An empty list means the entry may be submitted.
std::vector<TicketCheck> TicketSubmit::CheckEntry(const TicketInput& in, bool customerShown) {
  std::vector<TicketCheck> out;
  auto fail = [&](std::string msg, const char* control) { out.push_back({std::move(msg), control}); };
  // In a batch the customer field names a group, which SubmitOrder looks up, so it is not tested
  // as a customer here.
  if (customerShown && !in.batch && !engine_.IsCustomer(in.customerText))
    fail("您选择的客户不在您的权限范围之内", "ledCustomer");
  if (in.direct == '\0') fail("买卖不能为空", "EBs");
  // A chain, so the contract yields one message at most: the registration is looked up only for a
  // code that is there, and the length only for a registered one.
  if (in.contract.empty())
    fail("合约代码不能为空", "ECode");
  else if (!engine_.ContractExists(in.contract))
    fail(Format("合约%s没注册", in.contract.c_str()), "ECode");
  else if (!ContractCodeFits(in.contract))
    fail(ContractTooLongText(in.contract), "ECode");
  // When input was cut off, the field shows less than was typed. The entry is refused even though
  // the remaining text may be a valid number.
  if (in.volCut) {
    fail("委托数量位数已满，输入未被接受", "EVol");
  } else if (!in.batch && (in.volText.empty() || in.volText == "0")) {
    fail("数量不能为空或零", "EVol");
  } else if (!in.volText.empty()) {
    // What is not a whole number is refused, never read as another one.
    int volume = 0;
    const std::int32_t ceiling = OrderVolumeCeiling(options_.MaxOrderVolume);
    // Two separate refusals: "1.5" is not a whole number, while a row of digits too long for an
    // int is one, and is reported as above the ceiling.
    if (!IsWholeNumberText(in.volText))
      fail(Format("委托数量%s不是有效的整数", in.volText.c_str()), "EVol");
    else if (!ParseInt(in.volText, volume))
      fail(Format("委托数量%s超出单笔最大下单量%d，不能下单", in.volText.c_str(), ceiling), "EVol");
  }
  double price = 0;
  // The text is tested before the value, and 0 is refused only when market orders are off. A minus
  // sign is not accepted for the price.
  if (in.priceCut)
    fail("委托价格位数已满，输入未被接受", "EPrice");
  else if (in.priceText.empty())
    fail("价格不能为空", "EPrice");
  else if (!IsPlainNumberText(in.priceText, false) || !ParseNumber(in.priceText, price))
    fail(Format("委托价格%s不是有效的数字", in.priceText.c_str()), "EPrice");
  else if (price == 0 && !options_.MarketOrder)
    fail("价格不能为零", "EPrice");
  if (in.offset == '\0') fail("开平不能为空", "EOl");
  if (in.conditional) {
    if (in.triggerMode == '\0') fail("没有选择条件单触发方式", "ledTriggerMode");
    if (in.triggerCondition == '\0') fail("没有选择条件单触发条件", "ledTriggerCondition");
    // The field's text and the parsed triggerPrice are checked separately; writing the test as !(x
    // > 0) also refuses a value that is not a number.
    if (in.triggerPriceCut)
      fail("触发价格位数已满，输入未被接受", "ledTriggerPrice");
    else if (!in.triggerPriceText.empty() && !IsPlainNumberText(in.triggerPriceText, false))
      fail(Format("触发价格%s不是有效的数字", in.triggerPriceText.c_str()), "ledTriggerPrice");
    else if (!(in.triggerPrice > 0))
      fail("触发价格必须大于零", "ledTriggerPrice");
  }
  // An empty multiple is let through; SubmitOrder starts from 1.0.
  if (in.quick && !in.volMultiple.empty() && !IsPlainNumberText(in.volMultiple, false))
    fail(Format("数量倍率%s不是有效的数字", in.volMultiple.c_str()), "sedVolMultiple");
  // The same condition under which SubmitOrder reads count and increments; in other cases these
  // fields have no effect and are not checked.
  if (in.batch && TOrderWork::IsPersonalUser(engine_.UserType()) && engine_.ProtocolAtLeast22()) {
    int n = 0;
    if (!IsWholeNumberText(in.countText) || !ParseInt(in.countText, n))
      fail(Format("下单次数%s不是有效的整数", in.countText.c_str()), "sedCount");
    // An increment may be negative, but for the volume it must be whole, so a point is refused. n
    // only receives the parsed value here.
    if (!in.dxVolText.empty() && (!IsPlainNumberText(in.dxVolText, true) || in.dxVolText.find('.') != std::string::npos ||
                                  !ParseInt(in.dxVolText, n)))
      fail(Format("数量增量%s不是有效的整数", in.dxVolText.c_str()), "sedDxVol");
    if (!in.dxPriceText.empty() && !IsPlainNumberText(in.dxPriceText, true))
      fail(Format("价格增量%s不是有效的数字", in.dxPriceText.c_str()), "sedDxPrice");
  }
  return out;
}

// Prepares a submission and hands it to the queue. The sends may happen after this returns, when a
// step has asked for a pause or when it is called from within a running step.
void TicketSubmit::SubmitOrder(const TicketInput& input, const std::string& account, const std::string& volText,
                               bool market, char submitMode) {
  // The steps outlive this call, so they share one copy instead of referring to the caller's
  // input.
  auto in = std::make_shared<const TicketInput>(input);
  std::int32_t volume = TextInteger(volText);
  if (in->quick) {
    double multiple = 1.0;
    ParseNumber(in->volMultiple, multiple);
    // A volume of 3 with a multiple of 1.4 gives 4.2 and is sent as 4 lots.
    volume = static_cast<std::int32_t>(RoundHalfAway(volume * multiple));
    // A quick closing order is cut to what can be closed; when that is 0, SendOrderChecked drops
    // the order.
    if (in->offset != '1')
      volume = std::min(volume, engine_.GetCanCloseVol(Opposite(in->direct), account, in->contract,
                                                       !Adaptive(*in), true, options_.CloseCancels));
  }
  const char exchange = engine_.GetExchangeOf(in->contract);
  double price = TextNumber(in->priceText);
  // On this exchange a market order is priced at the daily limit, the upper one for a buy and the
  // lower one for a sell, and SendByKind sends it as a limit order. Without a quote the entered
  // price stays.
  if (exchange == '3' && market) {
    if (const RecSingleQuote* q = engine_.SingleQuote(in->contract)) {
      price = in->direct == '1' ? q->LimitUp : q->LimitDown;
      // Checked before anything is queued, so a missing limit price stops the whole submission.
      if (!(price > 0)) {
        prompter_.Tell("价格不能为零");
        return;
      }
    }
  }
  const int kind = market ? 1 : 0;
  std::vector<Step> steps;
  // The step captures its values by copy because the locals here are gone by the time a paused
  // queue goes on.
  auto order = [&](std::string acc, std::int32_t vol, std::shared_ptr<TOrderRec> batch, double p) {
    steps.push_back([this, in, acc = std::move(acc), vol, batch, kind, p, submitMode, exchange] {
      SendOrderChecked(in, acc, vol, batch, kind, p, submitMode, exchange);
    });
  };
  if (in->batch) {
    const char type = engine_.UserType();
    if (TOrderWork::IsPersonalUser(type) && engine_.ProtocolAtLeast22()) {
      // One stamp for all orders of the batch: SendRequest takes the client tags of each from this
      // record.
      auto batch = std::make_shared<TOrderRec>();
      engine_.StampNewOrder("0", *batch);
      const std::int32_t n = TextInteger(in->countText);
      const std::int32_t dv = TextInteger(in->dxVolText);
      const double dp = TextNumber(in->dxPriceText);
      // With volume 2, increment 1, price 100, price increment 0.5 and count 3, this queues 2 at
      // 100, 3 at 100.5 and 4 at 101. Orders that a negative increment brings to 0 lots or fewer
      // are dropped later.
      for (std::int32_t i = 0; i < n; ++i) order(account, volume + i * dv, batch, price + i * dp);
    } else if (TOrderWork::IsUserType4(type)) {
      BrtchGroupRecord* group = FindBrtchGroup(groups_, in->customerText);
      // The member volumes are worked out against the reference member's ratio, so without one the
      // batch is refused before anything is stamped or queued.
      const BrtchMemberRecord* ref = group ? FindReferenceMember(*group) : nullptr;
      if (!ref) {
        prompter_.Tell("该组没有设置参照客户，不能进行批量下单");
        return;
      }
      auto batch = std::make_shared<TOrderRec>();
      engine_.StampNewOrder(group->GroupNo, *batch);
      for (const BrtchMemberRecord& m : group->Members) {
        // Members not marked Plain, or not among this user's customers, are passed over without a
        // message.
        if (!m.Plain || !engine_.IsCustomer(m.UserNo)) continue;
        std::int32_t mv = BrtchMemberVolume(volume, m.PlainRatio, ref->PlainRatio);
        // Each member has its own holding, so a close is limited for each account separately.
        if (IsClose(in->offset))
          mv = std::min(mv, engine_.GetCanCloseVolByOffset(Opposite(in->direct), m.UserNo, in->contract,
                                                           options_.CloseCancels, exchange, in->offset));
        order(m.UserNo, mv, batch, price);
      }
    }
  } else {
    order(account, volume, nullptr, price);
  }
  Queue(std::move(steps));
  // Returns at once when a step is running or a pause is on; the loop or the timer then reaches
  // the new steps.
  Run();
}

// During a step, new steps are kept aside in added_ so that Run can place them ahead of the
// waiting ones. Outside a step, also during a pause, they go to the end.
void TicketSubmit::Queue(std::vector<Step> steps) {
  if (running_) {
    for (auto& s : steps) added_.push_back(std::move(s));
    return;
  }
  for (auto& s : steps) queue_.push_back(std::move(s));
}

// Only leaves a request; Run starts the pause once the current step has returned.
void TicketSubmit::WaitAfterThisStep() { waitAsked_ = true; }

// Runs steps until the queue is empty or a pause begins. With B and C waiting, a step A that
// queues A1 and A2 leaves A1, A2, B, C. The two flags keep a second call, for example from a
// submission made while a question is open, from starting a loop inside this one.
void TicketSubmit::Run() {
  if (running_ || waiting_) return;
  running_ = true;
  while (!queue_.empty()) {
    // Taken off the queue before it runs, so it is not repeated when the loop resumes after a
    // pause.
    Step step = std::move(queue_.front());
    queue_.pop_front();
    added_.clear();
    step();
    // What the step queued runs before the steps queued earlier.
    queue_.insert(queue_.begin(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    if (waitAsked_) {
      waitAsked_ = false;
      // Set before the timer starts and cleared only by it, so a new submission cannot run past
      // the pause.
      waiting_ = true;
      std::weak_ptr<bool> alive = alive_;
      timer_.SingleShot(kCompetingWaitMs, [this, alive] {
        // The timer may fire after this object was destroyed; the weak reference is tested before
        // any member is touched.
        if (alive.expired()) return;
        waiting_ = false;
        Run();
      });
      // Leaves the remaining steps in the queue for the timer's call to Run.
      break;
    }
  }
  running_ = false;
}

// The first step of each order. It runs inside Run, so what it queues follows directly, before the
// next order of a batch.
void TicketSubmit::SendOrderChecked(std::shared_ptr<const TicketInput> in, std::string account, std::int32_t volume,
                                    std::shared_ptr<TOrderRec> batch, int kind, double price, char submitMode,
                                    char exchange) {
  auto o = std::make_shared<Order>();
  o->in = std::move(in);
  o->account = std::move(account);
  o->volume = volume;
  o->batch = std::move(batch);
  o->kind = kind;
  o->price = price;
  o->mode = submitMode;
  o->exchange = exchange;
  // Orders cut or computed to nothing end here, before the user is asked about them.
  if (o->volume <= 0) return;
  Questions(*o);
  if (o->stopped) return;
  // Comes after the questions, so a refused order cancels nothing.
  CancelCompetingCloses(*o);
  // Two steps rather than one, because each may follow a pause: the funds are looked at after the
  // closes were cancelled, and the order is placed after LimitToOpenable has cancelled in turn.
  Queue({[this, o] {
           LimitToOpenable(*o);
         },
         [this, o] {
           if (!o->stopped) Place(*o);
         }});
}

// Goes through the checks in order and stops at the first refusal, so the user gets no further
// question on an order already given up.
void TicketSubmit::Questions(Order& o) {
  const TicketInput& in = *o.in;
  // Without a configured maximum the built-in ceiling is final. With one, a larger volume is only
  // a question that the user may accept.
  if (options_.MaxOrderVolume <= 0 && o.volume > kDefaultOrderVolumeCeiling) {
    prompter_.Tell(Format("委托数量%d超出单笔最大下单量%d，不能下单", o.volume, kDefaultOrderVolumeCeiling));
    o.stopped = true;
    return;
  }
  if (options_.MaxOrderVolume > 0 && o.volume > options_.MaxOrderVolume &&
      !prompter_.Ask(Format("委托数量%d超出最大下单量%d，您确定要下入这笔定单吗？", o.volume, options_.MaxOrderVolume),
                     true)) {
    o.stopped = true;
    return;
  }
  // Opening and closing have separate ranges, counted in ticks; 0 or less turns the check off.
  const int range = in.offset == '1' ? options_.MaxPriceDistance : options_.MaxClosePriceDistance;
  const double tick = engine_.GetPriceTick(in.contract);
  if (range > 0) {
    o.quote = engine_.SingleQuote(in.contract);
    // Without a tick the distance has no count of ticks: the check cannot apply.
    if (o.quote && o.quote->LastPrice > 0 && tick > 0) {
      // Rounded to whole ticks so that a binary remainder does not decide. At tick 0.2, a price of
      // 101 against a last price of 100 is 5 ticks away: a range of 5 lets it pass, a range of 4
      // asks.
      const double ticks = static_cast<double>(RoundHalfEven(std::fabs(o.price - o.quote->LastPrice) / tick));
      if (ticks > range &&
          !prompter_.Ask(Format("价格%6.1f超出委价与最新价%6.1f价差范围%d，您确定要下入这笔定单吗？", o.price,
                                o.quote->LastPrice, range),
                         true)) {
        o.stopped = true;
        return;
      }
    }
  }
  if (o.mode == '4') {
    // The distance check may have fetched the quote already; it is looked up here only when it is
    // still missing.
    if (!o.quote) o.quote = engine_.SingleQuote(in.contract);
    if (IsTriggerConditionMet(in.triggerMode, in.triggerCondition, o.quote, in.triggerPrice) &&
        !prompter_.Ask("该条件单的条件已经满足，您确定要下入这笔定单吗？", true)) {
      o.stopped = true;
      return;
    }
  }
  // The question names the resting order that could trade against this one, and is asked without
  // sound.
  if (TOrderRec* match = engine_.FindSelfMatchOrder(o.account, in.contract, o.price, in.direct, o.kind)) {
    const std::string text = "客户【" + o.account + "】的当前委托可能会与定单号为【" + std::string(match->OrderNO.view()) +
                             "】的排队单自成交，您确定要完成该笔报单吗？";
    if (!prompter_.Ask(text, false)) o.stopped = true;
  }
}

// Tells whether a resting order of the same account takes the same side of the contract. On the
// second leg the direction counts reversed: for a new sell ('3'), an order matches with the
// contract as first leg and direction '3', or as second leg and direction '1'.
bool TicketSubmit::MatchesCompeting(const TOrderRec& rec, const Order& o) const {
  const TicketInput& in = *o.in;
  if (rec.UserNO.view() != o.account) return false;
  return (rec.Commodity.view() == in.contract && rec.Direct == in.direct) ||
         (rec.Commodity2.view() == in.contract && rec.Direct == Opposite(in.direct));
}

// Resting closes tie up lots the new close needs. This cancels those on the same side and
// contract, then asks for a pause before the order goes on.
void TicketSubmit::CancelCompetingCloses(Order& o) {
  const TicketInput& in = *o.in;
  if (!options_.CloseCancels || !IsClose(in.offset) || o.exchange == '\0') return;
  // Asked with closeCancel false, while the other volume queries pass the option CloseCancels.
  const std::int32_t closable =
      engine_.GetCanCloseVolByOffset(Opposite(in.direct), o.account, in.contract, false, o.exchange, in.offset);
  // Mode 0 cancels in any case, other modes only when lots are short: for 5 lots, 8 closable leave
  // the resting orders alone and 3 closable cancel them.
  if (options_.CloseCancelMode != 0 && closable >= o.volume) return;
  const char other = in.offset == '2' ? '3' : '2';
  // Orders with the other closing code compete too when the close adapts between the codes, or
  // when the exchange does not keep close-today apart.
  const bool otherToo = Adaptive(in) || !TOrderWork::HasCloseToday(o.exchange);
  for (TOrderRec* rec : engine_.Orders()) {
    if (!rec || !(rec->Offset == in.offset || (rec->Offset == other && otherToo))) continue;
    if (!IsExchangeWorkingStatus(rec->OrderStatus.view()) || !MatchesCompeting(*rec, o)) continue;
    engine_.CancelOrder(*rec);
  }
  // Asked for even when the loop found nothing to cancel.
  WaitAfterThisStep();
}

// Applies to opening orders, and only with one of the two options on. AutoOpenVol cuts the order
// to the funds; CancelWhenFull frees funds by cancelling resting opens.
void TicketSubmit::LimitToOpenable(Order& o) {
  const TicketInput& in = *o.in;
  if (in.offset != '1' || !(options_.AutoOpenVol || options_.CancelWhenFull)) return;
  const int openable = engine_.CalcOrderMargin(o.account, in.contract, o.price, 1.0);
  if (options_.AutoOpenVol) {
    // Nothing to open, or no way to tell: no order rather than one of 0 or fewer lots.
    if (openable <= 0) {
      static const char* const kErrors[] = {"找不到行情", "找不到参数", "找不到资金", "最新价错误"};
      // Maps the engine's codes to the texts: -1 is index 0 and -4 is index 3. A result of 0 or an
      // unknown code is reported as nothing to open.
      const std::string why = openable < 0 && openable >= -4 ? kErrors[-openable - 1] : "可开数量为0";
      prompter_.Tell("合约" + in.contract + "不能开仓：" + why);
      o.stopped = true;
      return;
    }
    o.volume = std::min(o.volume, openable);
  }
  // Negative results are error codes and not volumes, so they cancel nothing. The order's volume
  // is not changed here.
  if (options_.CancelWhenFull && openable >= 0 && openable < o.volume) {
    for (TOrderRec* rec : engine_.Orders()) {
      if (!rec || rec->Offset != '1') continue;
      const std::string_view st = rec->OrderStatus.view();
      if (st != "2" && st != "10" && st != "24" && st != "25") continue;
      if (MatchesCompeting(*rec, o)) engine_.CancelOrder(*rec);
    }
    // Place is a separate step, so it waits until the pause is over.
    WaitAfterThisStep();
  }
}

// Sends the order, split or followed by an opening order where the input asks for it.
void TicketSubmit::Place(Order& o) {
  const TicketInput& in = *o.in;
  if (Adaptive(in) && o.exchange != '\0' && TOrderWork::HasCloseToday(o.exchange) &&
      IsClose(in.offset)) {
    // An adapting close uses today's lots first and the rest as plain close. For 5 lots with 3
    // from today it sends '2' with 3 and '3' with 2; with 8 from today it sends '2' with 5 and no
    // second request.
    const std::int32_t today =
        engine_.GetCanCloseVol(Opposite(in.direct), o.account, in.contract, true, true, options_.CloseCancels);
    if (std::min(o.volume, today) > 0) SendByKind(o, '2', std::min(o.volume, today), o.price);
    if (o.volume - today > 0) SendByKind(o, '3', o.volume - today, o.price);
  } else {
    SendByKind(o, in.offset, o.volume, o.price);
  }
  // The opening order has the same direction as the close and the order's full volume, whether or
  // not the close was split.
  if (in.closeThenOpen && IsClose(in.offset)) {
    double price = o.price;
    if (options_.CloseOverPrice && options_.CloseOverPoints > 0) {
      const double shift = options_.CloseOverPoints * engine_.GetPriceTick(in.contract);
      price = in.direct == '1' ? price - shift : price + shift;
    }
    SendByKind(o, '1', o.volume, price);
  }
}

// Decides in what form an order can go out. Exchanges '1', '2' and '5' get real market requests;
// elsewhere a market order becomes a limit order if it has a price, and is otherwise reported and
// not sent.
void TicketSubmit::SendByKind(const Order& o, char offset, std::int32_t volume, double price) {
  if (o.kind == 0) {
    SendRequest(o, offset, volume, price, false);
  } else if (o.exchange == '1' || o.exchange == '2' || o.exchange == '5') {
    SendRequest(o, offset, volume, price, true);
  } else if (price > 0) {
    SendRequest(o, offset, volume, price, false);
  } else if (o.exchange == '3') {
    prompter_.Tell("合约" + o.in->contract + "没有行情，不能按涨跌停价下市价单");
  } else {
    prompter_.Tell("合约" + o.in->contract + "所在交易所不接受市价单");
  }
}

void TicketSubmit::SendRequest(const Order& o, char offset, std::int32_t volume, double price, bool market) {
  const TicketInput& in = *o.in;
  // held owns the package, and pkg is valid only as long as it lives, which is until the end of
  // this method.
  PackagePtr held = AllocatePackageHeld();
  TISO8583Package& pkg = *held;
  // The request kind must agree with the price and the market flag set below; all three follow
  // from market.
  engine_.SetTradeHeader(pkg, market ? kReqMarket : kReqLimit);
  pkg.PutStrGbk(8, o.account);
  pkg.PutStr(18, in.contract);
  pkg.PutChar(10, o.exchange);
  pkg.PutChar(28, offset);
  pkg.PutChar(29, in.direct);
  pkg.PutChar(27, options_.Hedge);
  const char type = engine_.GetContractType(in.contract);
  // A blank stands in when the contract has no type, so the zero character is not sent.
  pkg.PutChar(81, type ? type : ' ');
  // A market request carries no price. For a limit request a price of 0 falls back to the number
  // in the price field.
  if (!market) pkg.PutField(30, price != 0 ? price : TextNumber(in.priceText));
  pkg.PutStr(36, "3");
  pkg.PutInt(37, volume);
  pkg.PutInt(24, market ? 1 : 0);
  pkg.PutInt(19, 99);
  // A conditional limit order is always sent as '4', even when the caller passed another mode; a
  // market order keeps the caller's mode.
  const char commit = market ? o.mode : in.conditional ? '4' : o.mode;
  pkg.PutChar(21, commit);
  // A conditional order carries its trigger, at a price or at market.
  if (commit == '4') {
    pkg.PutChar(31, in.triggerMode);
    pkg.PutChar(32, in.triggerCondition);
    pkg.PutField(33, in.triggerPrice);
  }
  pkg.PutStr(39, engine_.Today());
  // The tags from the shared stamp are the same in all requests of a batch; a single order carries
  // neither field.
  if (o.batch) {
    pkg.PutStrGbk(46, GetClientTag(*o.batch));
    pkg.PutStrGbk(57, GetClientTag2(*o.batch));
  }
  engine_.SendTrade(pkg);
}

}  // namespace corvord
