// The order ticket's submission: the entry checks, and the pipeline from one submission to the
// requests it sends (quick-mode volume, batch by count or by group, the questions before each
// order, the cancels of competing orders, the close-today split and close-then-open). Each order
// of a submission is decided, asked about and sent by itself, in order; after a cancel of
// competing orders the rest of the submission waits 100 ms on a single-shot timer so the cancels
// leave first, and nothing sleeps on the GUI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/share/number_text.h"
#include "orderclient/windows/batch_groups.h"
#include "orderclient/windows/ticket_engine.h"

namespace corvord {

struct TConfig;

// The options the ticket reads (section 下单设置 unless noted).
struct TicketOptions {
  bool MarketOrder = true;
  bool OrderHide = true;
  char Hedge = '1';                 // 开投标志
  int MaxOrderVolume = 0;           // 最大下单量
  int MaxPriceDistance = 0;         // 委价与最新价价差范围
  int MaxClosePriceDistance = 0;    // 平仓时委价与最新价价差范围
  bool CloseCancels = false;        // 平仓撤单
  int CloseCancelMode = 1;          // 平仓撤单方式
  bool CloseTodayAdaptive = false;  // 平今平昨自适应
  bool AutoOpenVol = false;
  bool CancelWhenFull = false;      // 开满撤单
  bool CloseOverPrice = false;      // 平开超价
  int CloseOverPoints = 1;          // 平开超价点数
  bool ClearDirection = true;       // 清空买卖
  bool ReturnToOrder = false;       // 自动返回委托
  bool TwoColumns = false;          // 双列显示
  int ActiveDownIndex = 1;
  // Field keys and behaviour.
  std::string BuyKey = "1", SellKey = "3";                          // 买卖买, 买卖卖
  std::string OpenKey = "1", CloseTodayKey = "2", CloseKey = "3";   // 开平开, 开平今, 开平平
  std::string GreaterKey = "1", LessKey = "2";                       // 大于等于, 小于等于
  std::string LastKey = "1", BidKey = "2", AskKey = "3";             // 最新价, 买价, 卖价
  int FillPriceKind = 1;            // 填入价格类型
  bool PriceOnContractChange = false;  // 仅合约改变时获取价格
  int PriceCursorTail = 20;         // 价格光标位置
  double VolMulDot = 1.0;
  bool ChgSelMarket = true;         // 系统设置
  bool PadAccount = false;          // 帐号补齐
  std::string PadChar = "0";        // 补充字符
  int AccountLength = 6;            // 帐号长度
  bool ShowHoldVolInOrderBar = false;
  int StatusBarHoldKind = 0;        // 系统设置 状态栏持仓类型
  std::uint32_t RiseColor = 255;    // 系统设置 行情上涨色
  std::uint32_t FallColor = 65280;  // 系统设置 行情下跌色
  std::uint32_t QuoteBackColor = 0; // 系统设置 行情背景色
  bool AutoLock = false;            // 系统设置
  int AutoLockSleep = 30;           // 系统设置
  bool UpDownIsTab = true;
  bool LeftRightIsTab = false;
  bool HideBtn = false;
  bool NewBrtch = false;
};

// From the engine's configuration values and the keys it does not keep, read from Config.ini.
TicketOptions TicketOptionsFrom(const TConfig& config, const std::string& configFile);

// What the ticket's fields say when the user submits; the pipeline keeps its own copy, so later
// edits of the ticket do not change orders still waiting on a timer.
struct TicketInput {
  char direct = '\0';
  char offset = '\0';
  std::string contract;             // trimmed
  std::string priceText;            // trimmed
  std::string triggerPriceText;     // trimmed ledTriggerPrice
  bool conditional = false;         // cbxIf
  char triggerMode = '\0';
  char triggerCondition = '\0';
  double triggerPrice = -1.0;
  bool quick = false;               // cbkQuick
  // 平今平昨自适应 forced on for this order alone (a quick order with 快速时平今平昨自适应 on).
  bool adaptToday = false;
  std::string volMultiple;          // sedVolMultiple
  bool batch = false;               // ckBrtch
  bool closeThenOpen = false;       // cbkEOL
  std::string countText, dxVolText, dxPriceText;   // sedCount, sedDxVol, sedDxPrice
  std::string customerText;         // trimmed ledCustomer
  std::string volText;              // trimmed EVol
  // A key was refused for the field's length: the text is what fitted, not what was typed.
  bool priceCut = false, triggerPriceCut = false, volCut = false;
};

// One failed entry check: its message and the control it points at.
struct TicketCheck {
  std::string message;
  std::string control;
};

// The most lots one order may carry while 最大下单量 sets no ceiling: a slip of the finger must
// not reach the exchange as a fortune.
inline constexpr std::int32_t kDefaultOrderVolumeCeiling = 10000;
// The ceiling one order's volume is held to: 最大下单量 when set (it asks), else the default (it
// refuses).
std::int32_t OrderVolumeCeiling(int maxOrderVolume);

// Digits and nothing else, as a volume must be typed.
bool IsWholeNumberText(std::string_view text);
// Digits with at most one point among or after them (and a leading minus when allowed): no
// exponent, no plus, no blanks inside, so what goes out is what was typed.
bool IsPlainNumberText(std::string_view text, bool allowMinus);

// The number in a text (0 when it is not one) and its integer (0 when not an integer).
double TextNumber(const std::string& text);
std::int32_t TextInteger(const std::string& text);
// The trigger is met by the quote: reference last (mode '1'), bid ('2') or ask ('3') against
// the trigger price, '1' >=, '2' <=; false without a quote or with a reference of 0.
bool IsTriggerConditionMet(char mode, char condition, const RecSingleQuote* quote, double triggerPrice);

class TicketSubmit {
 public:
  TicketSubmit(TicketEngine& engine, TicketPrompter& prompter, TicketTimer& timer, const TicketOptions& options,
               BrtchGroupList& groups);
  ~TicketSubmit();
  TicketSubmit(const TicketSubmit&) = delete;
  TicketSubmit& operator=(const TicketSubmit&) = delete;

  // The entry checks, in order; customerShown: the account field is enabled and visible.
  std::vector<TicketCheck> CheckEntry(const TicketInput& in, bool customerShown);
  // The submit mode of a button by its name: btnCover '5', btnAuto '2', anything else '1'; '4'
  // whenever the ticket is conditional.
  static char SubmitModeOf(const std::string& senderName, bool conditional);

  void SubmitOrder(const TicketInput& in, const std::string& account, const std::string& volText, bool market,
                   char submitMode);

  // Orders of earlier submissions still waiting for their timer.
  bool Waiting() const { return waiting_; }
  std::size_t Pending() const { return queue_.size(); }

 private:
  struct Order;
  using Step = std::function<void()>;
  // Runs queued steps until one asks to wait; steps queued by a step run before the older ones.
  void Run();
  void Queue(std::vector<Step> steps);
  void WaitAfterThisStep();
  void SendOrderChecked(std::shared_ptr<const TicketInput> in, std::string account, std::int32_t volume,
                        std::shared_ptr<TOrderRec> batch, int kind, double price, char submitMode, char exchange);
  void Questions(Order& o);
  void CancelCompetingCloses(Order& o);
  void LimitToOpenable(Order& o);
  void Place(Order& o);
  void SendByKind(const Order& o, char offset, std::int32_t volume, double price);
  void SendRequest(const Order& o, char offset, std::int32_t volume, double price, bool market);
  bool MatchesCompeting(const TOrderRec& rec, const Order& o) const;

  TicketEngine& engine_;
  TicketPrompter& prompter_;
  TicketTimer& timer_;
  // The order's closes adapt between today's and older positions.
  bool Adaptive(const TicketInput& in) const { return options_.CloseTodayAdaptive || in.adaptToday; }

  const TicketOptions& options_;
  BrtchGroupList& groups_;
  std::deque<Step> queue_;
  std::vector<Step> added_;
  bool running_ = false;
  bool waiting_ = false;
  bool waitAsked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvord
