/*
 * Turns key presses into quick orders, cancels, position closing and focus moves for the order
 * tickets. The pre-dispatch hook passes a key press to KeyDown, which either handles a command
 * itself or calls QuickOrder with the key's index. QuickOrder picks the ticket and the quote,
 * PlanQuickOrder decides side, price, offset and volume, and Continue fills the ticket and sends
 * or waits for the user. When a bound quote window is asked for its contract, the order is parked
 * in waiting_ and resumes in BoundAnswered, on the answer or the time-out, whichever comes first.
 */
#include "orderclient/windows/quick_orders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "orderclient/share/number_text.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_filters.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace corvord {

namespace {

// Only a one-character key text can match, so an index with an empty key is never triggered.
bool SameNoCase(const std::string& a, char c) {
  return a.size() == 1 && std::toupper(static_cast<unsigned char>(a[0])) == std::toupper(static_cast<unsigned char>(c));
}

bool OwnAccountUser(char t) { return t == '4' || t == '8' || t == '9'; }

}  // namespace

// Two families per side: one starts at the opposite quote (buy at ask, sell at bid) and gets the
// spread check, the other starts at its own side's quote and gets the over-price check. Index 0
// has neither check, and its side stays '\0' until the positions are compared.
QuickKeyKind QuickKeyKindOf(int index) {
  switch (index) {
    case 1: case 5: case 9: return {'1', true, true, false};
    case 2: case 6: case 10: case 13: return {'1', false, false, true};
    case 3: case 7: case 11: return {'3', false, true, false};
    case 4: case 8: case 12: case 14: return {'3', true, false, true};
    default: return {};
  }
}

// With price 100, tick 0.5 and 2 ticks a buy gives 101 and a sell gives 99.
double OffsetByTicks(char side, int ticks, double tick, double price) {
  return side == '1' ? price + ticks * tick : price - ticks * tick;
}

// e is the closable volume on the opposite side. It decides between opening ('1') and closing
// ('2') and may later replace the default volume. A plan returned with go false and an empty
// message makes the caller stop silently.
QuickPlan PlanQuickOrder(int index, const QuickQuote& q, const QuickKeyOptions& o, QuickVolumes& volumes,
                         bool spaceDown, bool ctrlDown) {
  QuickPlan p;
  if (index < 0 || index >= kQuickKeyCount) return p;
  const QuickKeyKind kind = QuickKeyKindOf(index);
  const int ticks = o.ticks[index];
  p.side = kind.side;
  if (index != 0) p.price = OffsetByTicks(kind.side, ticks, q.tick, kind.atAsk ? q.ask : q.bid);
  p.offset = '1';
  const bool adapt = o.adaptToday || o.quickAdaptToday;
  std::int32_t e = 0;
  if (index == 0) {
    if (q.combination) return p;
    const std::int32_t b = volumes.CanCloseVol('1', q.name, true, o.closeCancel);
    const std::int32_t s = volumes.CanCloseVol('3', q.name, true, o.closeCancel);
    // Equal sides leave nothing to close. Otherwise the larger side is reduced: b = 5 and s = 2
    // gives a sell with e = 3.
    if (b == s) return p;
    if (b > s) {
      p.side = '3';
      p.price = q.bid + ticks * q.tick;
    } else {
      p.side = '1';
      p.price = q.ask - ticks * q.tick;
    }
    e = std::abs(b - s);
  } else if (spaceDown && o.continuousOpen) {
    // Holding space forces e to 0, so the order opens even when an opposite position could be
    // closed.
    e = 0;
  } else {
    const char opposite = kind.side == '1' ? '3' : '1';
    e = q.combination ? volumes.CmbCanCloseVol(opposite, q.leg1, q.leg2)
                      : volumes.CanCloseVol(opposite, q.name, !adapt, o.closeCancel);
  }
  if (e > 0) p.offset = '2';
  p.volume = volumes.DefaultOrderVol(q.name, p.offset);
  // Tested before the closable volume can replace it, so closing also needs a default volume, even
  // in close style 1.
  if (p.volume == 0) {
    p.message = "合约" + q.name + "没有默认数量，无法进行此操作";
    return p;
  }
  int closeStyle = o.closeStyle;
  // Ctrl swaps the close style for this one order; the stored option is unchanged.
  if (ctrlDown && o.retakeCoverStyle) closeStyle = closeStyle == 0 ? 1 : 0;
  // For keys other than index 0 and a default volume of 5: e = 3 closes 3 in either style, while e
  // = 8 closes 5 in style 0 and 8 in style 1.
  if (p.offset == '2' && (closeStyle == 1 || (e < p.volume && index != 0))) p.volume = e;
  const int limit = p.offset == '1' ? o.spread : o.closeSpread;
  // The spread is measured in ticks and may equal the limit: bid 100, ask 103 and tick 0.5 make 6,
  // which passes a limit of 6 and fails 5. A limit of 0 turns the check off.
  if (kind.spreadCheck && limit > 0 && std::fabs(q.ask - q.bid) / q.tick > limit) {
    p.message = "快速委托买卖价差越界";
    return p;
  }
  // The tick count can push a price across the spread. A buy from bid 100 with 2 ticks of 0.5
  // reaches 101 and is refused if the ask is 101, since equality counts as crossing.
  if (o.protect && kind.protectCheck) {
    if (p.side == '1' && p.price >= q.ask) {
      p.message = "超价挂单保护，买入价格" + Fixed2(p.price) + ">=卖出价" + Fixed2(q.ask);
      return p;
    }
    if (p.side == '3' && p.price <= q.bid) {
      p.message = "超价挂单保护，卖出价格" + Fixed2(p.price) + "<=买入价" + Fixed2(q.bid);
      return p;
    }
  }
  p.go = true;
  return p;
}

// The list does not wrap. With A, B, C, forward from A gives B and forward from C stays at C. A
// code outside the list goes to A when moving forward and is kept when moving back.
std::string NextSwitchCode(const QuickKeyOptions& o, const std::string& code, bool forward) {
  const auto& list = o.switchCodes;
  if (list.empty() || !o.switchCode) return {};
  if (code.empty()) return list.front();
  const auto it = std::find(list.begin(), list.end(), code);
  if (it == list.end()) return forward ? list.front() : code;
  const auto i = static_cast<std::size_t>(it - list.begin());
  if (forward) return i + 1 < list.size() ? list[i + 1] : code;
  return i > 0 ? list[i - 1] : code;
}

char QuickKeyChar(int vk) {
  if (const char c = VirtualKeyToChar(vk)) return c;
  // The punctuation keys too: the quick-cancel key is "-" by default.
  switch (vk) {
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return '\0';
  }
}

TQuickOrders::TQuickOrders(QuickOrderHost& host, const QuickKeyOptions& options) : host_(host), options_(options) {}

// The installed lambda holds this, so the former hook must be put back before the object goes
// away.
TQuickOrders::~TQuickOrders() {
  if (installed_) plat::SetPreDispatchHook(std::move(previousHook_));
}

void TQuickOrders::Install() {
  // A second installation would store this object's own lambda as previousHook_, which would then
  // call itself without end.
  if (installed_) return;
  installed_ = true;
  // Keys typed into plain widgets reach the hook only through the platform's input filter,
  // which no window of this program installs for it.
  plat::detail::EnsureInputFilter();
  // The ticket's own hook (the idle lock) sees every message first, keys included.
  previousHook_ = plat::SetPreDispatchHook([this](plat::MSG& m) {
    if (previousHook_ && previousHook_(m)) return true;
    return AppMessageHook(m);
  });
}

bool TQuickOrders::AppMessageHook(plat::MSG& msg) {
  if (!host_.MainVisible()) return false;
  if (msg.message != plat::WM_KEYDOWN || host_.ModalOpen()) return false;
  if (!KeyDown(static_cast<int>(msg.wParam))) return false;
  // Clearing the message number keeps a taken key from being handled as a key press further on.
  msg.message = 0;
  return true;
}

// The board ticket counts only while the main window is active, the general ticket only while it
// is active itself.
bool TQuickOrders::QuickMode() {
  BoardOrderTicket* t = host_.OrderTicket();
  BoardGeneralTicket* g = host_.GeneralTicket();
  if (host_.MainActive() && t && t->QuickChecked()) return true;
  return g && g->IsActive() && g->QuickChecked();
}

// The order of tests sets the priority: cancel keys, clear key, quick-order keys, then volume
// multiples. The first two work without quick mode. False hands the key on to normal handling.
bool TQuickOrders::KeyDown(int vk) {
  const char c = QuickKeyChar(vk);
  if (c != '\0') {
    if (!OwnAccountUser(host_.UserType())) return false;
    const std::string key(1, c);
    if ((key == options_.cancelKey || key == options_.closeCancelKey) && host_.OrdersWindowExists() &&
        !host_.GeneralClaimsKey(c) && !host_.ModalOpen()) {
      if (options_.cancelStyle != 0) host_.CancelAllWithConfirm(c);
      else host_.CancelSelected(host_.WorkingOrdersActive(), c);
      return true;
    }
    if (!options_.clearKey.empty() && key == options_.clearKey) {
      // Orders are cancelled before the closing orders go out, so that the cancel does not catch
      // those as well.
      if (options_.autoClearOrder) host_.CancelAllOrders();
      host_.CloseAllPositions(options_.clearPriceType, options_.clearTicks);
      return true;
    }
    if (!QuickMode() || host_.BankWindowActive()) return false;
    // If two indexes share a key, the lower one wins. The key counts as taken even when the order
    // is then refused.
    for (int i = 0; i < kQuickKeyCount; ++i) {
      if (SameNoCase(options_.keys[i], c)) {
        QuickOrder(i);
        return true;
      }
    }
    // The upper-case form is looked up first, then the character as it came.
    const auto m = options_.volMultiples.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const auto m2 = m != options_.volMultiples.end() ? m : options_.volMultiples.find(c);
    if (m2 == options_.volMultiples.end()) return false;
    if (BoardOrderTicket* t = host_.OrderTicket()) {
      double v = 0;
      // A multiple that does not parse leaves the ticket's current one in force.
      t->SetVolMultiple(ParseNumber(m2->second, v) ? v : t->VolMultiple());
    }
    return true;
  }
  const bool upDown = vk == plat::VK_UP || vk == plat::VK_DOWN;
  const bool leftRight = vk == plat::VK_LEFT || vk == plat::VK_RIGHT;
  if (upDown && !(options_.upDownIsTab || options_.switchCode)) return false;
  if (leftRight && !options_.leftRightIsTab) return false;
  const QuickField f = host_.FocusedField();
  const bool forward = vk == plat::VK_DOWN || vk == plat::VK_RIGHT;
  switch (f) {
    case QuickField::Contract:
      // Past this test switchCode is on, because up and down got this far through one of the two
      // options and upDownIsTab is off.
      if (!upDown || options_.upDownIsTab) return false;
      if (BoardOrderTicket* t = host_.OrderTicket()) {
        const std::string code = NextSwitchCode(options_, t->Code(), forward);
        t->SetCode(code);
        host_.SetTicketContract(code);
        t->EnterPrice();
      }
      return true;
    case QuickField::Direction:
    case QuickField::Offset:
    case QuickField::TriggerCondition:
      if (!upDown || options_.upDownIsTab) return false;
      host_.StepField(f, forward);
      return true;
    case QuickField::EnterButton:
      if (forward) {
        if (BoardOrderTicket* t = host_.OrderTicket()) t->FocusFirstInput();
      } else {
        host_.FocusLastInput();
      }
      return true;
    case QuickField::GeneralEnter:
      if (!forward) return false;
      if (BoardGeneralTicket* g = host_.GeneralTicket()) g->FocusInput(false);
      return true;
    case QuickField::FirstInput:
      // A backward arrow is swallowed on the first input, so focus does not leave it that way.
      return !forward;
    default:
      return false;
  }
}

void TQuickOrders::Message(const std::string& text, bool general) { host_.ShowQuickOrderMessage(text, !general); }

// Space and Ctrl are read at once because the order may have to wait for the bound window, by
// which time the keys may be up. The general ticket takes precedence if its quick box is checked
// and it is active or the combination board was clicked last.
void TQuickOrders::QuickOrder(int index) {
  BoardOrderTicket* t = host_.OrderTicket();
  BoardGeneralTicket* g = host_.GeneralTicket();
  Pending p;
  p.index = index;
  p.space = host_.KeyDown(plat::VK_SPACE);
  p.ctrl = host_.KeyDown(plat::VK_CONTROL);
  if (g && g->QuickChecked() && (g->IsActive() || host_.LastClickedCmbBoard())) p.general = true;
  else if (!(t && t->QuickChecked())) return;
  const int tab = host_.MarketTabIndex();
  const bool single = host_.FuturesBoardShown() && (tab == 0 || (tab == 2 && !p.general));
  QuickQuote q;
  if (single) {
    if (host_.RequestBoundContract()) {
      // The outside program answers with a copy-data block; the order waits for it, not longer
      // than the time-out.
      p.serial = ++serial_;
      // A newer key replaces the waiting order. With presses at 0 and 200 ms, the timer at 300
      // finds serial 2 instead of 1 and does nothing; the one at 500 serves the second press. The
      // timer captures this, so the object must outlive it.
      waiting_ = p;
      const int serial = p.serial;
      host_.StartTimeout(kBoundAnswerMs, [this, serial] {
        if (waiting_.index >= 0 && waiting_.serial == serial) BoundAnswered();
      });
      return;
    }
    std::string code, bidText, askText;
    if (!host_.BoardSelection(code, bidText, askText)) return Message("没有选中行情，不能进行此操作", p.general);
    if (!ParseNumber(bidText, q.bid) || !ParseNumber(askText, q.ask))
      return Message("合约" + code + "没有行情，无法进行此操作", p.general);
    if (!host_.ContractExists(code)) return Message("下单失败,合约" + code + "信息不存在", p.general);
    if (!ContractCodeFits(code)) return Message(ContractTooLongText(code), p.general);
    q.name = q.leg1 = code;
    q.tick = host_.PriceTick(code);
  } else {
    if (!g) {
      // Without a general ticket this key press only makes this call; no order follows from it.
      host_.ShowCmbDownOrder();
      return;
    }
    bool board = false;
    std::string bidText, askText;
    const bool row = host_.CmbBoardSelection(board, q.leg1, q.leg2, bidText, askText);
    if (!board) return;
    if (!row) return Message("没有选中行情，不能进行此操作", p.general);
    if (!ParseNumber(bidText, q.bid) || !ParseNumber(askText, q.ask))
      return Message("合约" + q.leg1 + "/" + q.leg2 + "没有行情，无法进行此操作", p.general);
    q.combination = true;
    q.name = q.leg1 + "/" + q.leg2;
    // The finer tick of the two legs applies: 0.5 and 1 give 0.5.
    q.tick = std::min(host_.PriceTick(q.leg1), host_.PriceTick(q.leg2));
  }
  Continue(p, q);
}

void TQuickOrders::BoundAnswered() {
  if (waiting_.index < 0) return;
  const Pending p = waiting_;
  // Cleared before going on, so a late answer or the timer finds index -1 and cannot send the
  // order twice.
  waiting_ = Pending{};
  QuickQuote q;
  q.name = q.leg1 = host_.BoundContract();
  if (!host_.QuoteOf(q.name, q.bid, q.ask)) return Message("合约" + q.name + "没有行情，不能进行此操作", p.general);
  q.tick = host_.PriceTick(q.name);
  Continue(p, q);
}

// Fields are filled before the zero-price test, so a refused order stays visible in the ticket.
// With confirm on, focus moves to the enter button and nothing is sent here.
void TQuickOrders::Continue(const Pending& p, const QuickQuote& q) {
  BoardOrderTicket* t = host_.OrderTicket();
  BoardGeneralTicket* g = host_.GeneralTicket();
  if (t) t->SetTriggerMode('1');
  const QuickPlan plan = PlanQuickOrder(p.index, q, options_, host_, p.space, p.ctrl);
  if (!plan.go) {
    if (!plan.message.empty()) Message(plan.message, p.general);
    return;
  }
  const std::string priceText = host_.FormatPrice(q.leg1, plan.price);
  const std::string vol = std::to_string(plan.volume);
  double shown = 0;
  // Judged on the formatted text the ticket receives, not on the computed price; text that does
  // not parse counts as zero.
  const bool zero = !ParseNumber(priceText, shown) || shown == 0;
  if (!p.general && !q.combination && t) {
    t->SetPrice(priceText);
    t->SetCode(q.name);
    t->SetDirect(plan.side);
    t->SetOffset(plan.offset);
    t->SetVolume(vol);
    if (zero) return Message("合约" + q.name + t->DirectText() + "价为0，无法进行此操作", false);
    if (options_.confirm) t->FocusEnterButton();
    else t->SubmitOrder(host_.CurrentAccount(), vol, options_.quickAdaptToday);
    return;
  }
  // Combinations end up here even if the key came from the board ticket, as does a single contract
  // when no board ticket exists.
  if (!g) return;
  if (!q.combination && !g->IsPlainOrderType()) g->SetOrderType(0);
  if (q.combination && g->IsPlainOrderType()) g->SetOrderType(7);
  g->SetPrice(priceText);
  g->SetLeg1(q.leg1);
  // An empty second leg removes what an earlier combination left in the field.
  g->SetLeg2(q.combination ? q.leg2 : std::string());
  g->SetDirect(plan.side);
  g->SetOffset(plan.offset);
  g->SetVolume(vol);
  if (zero) return Message("合约" + q.name + g->DirectText() + "价为0，无法进行此操作", p.general);
  if (options_.confirm) g->FocusEnterButton();
  else g->PlaceOrder(host_.CurrentAccount(), vol);
}

}  // namespace corvord
