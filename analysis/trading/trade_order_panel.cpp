/*
 * Keeps the values of the main panel, the simple panel and the quick bar in step while a contract,
 * volume or price is edited. Typed contract text becomes the panels' contract in ContractLeft;
 * market 255 in that contract means none. UpdateOrderPanelQuote derives the price texts from it,
 * so the contract must be set first. That refresh hands the price on to the quick bar, while
 * contract and volume need their own CopyOrderToQuickBar call. The two layout functions at the end
 * are plain arithmetic and share no state with the panel.
 */
#include "analysis/trading/trade_order_panel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "platform/checked_number.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// A record's text may fill its array without a terminator, so the length search stops at the
// array's size.
std::string Field(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Folds ASCII letters alone, independent of the locale; other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The box texts are read as the control holds them, at most 31 characters.
std::string_view Cut31(std::string_view text) { return text.substr(0, std::min<std::size_t>(text.size(), 31)); }

}  // namespace

// The first matching entry wins. Text without a match comes back cut to 31 bytes, so callers must
// compare the result with the cut text to see whether it was expanded.
std::string ExpandShortCode(const EArray<ShortContractName>& list, std::string_view text) {
  text = Cut31(text);
  for (int i = 0; i < list.GetCount(); ++i) {
    const ShortContractName& e = list.GetData()[i];
    if (SameText(Field(e.ShortCode, sizeof e.ShortCode), text)) return Field(e.ContractCode, sizeof e.ContractCode);
  }
  return std::string(text);
}

const char* CancelNoteGbk() {
  // Converted once and kept in a static, so the returned pointer stays valid after the call.
  static const std::string note = plat::Utf8ToGbk(kCancelNote);
  return note.c_str();
}

int DefaultOrderVolume(const CContractInfo* contract) {
  if (!contract) return 1;
  return std::clamp(contract->DefaultVolume, kVolumeMin, kVolumeMax);
}

std::string PanelPriceText(double price, int decimals) {
  char buf[64];
  // The small addition lifts values that binary storage leaves just under a half: 2.675 is held
  // slightly lower and would print as 2.67 with two decimals, but prints as 2.68 here.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 8), price + 0.000001);
  return buf;
}

// Reads the leading number and ignores what follows, so "3500abc" gives 3500. "当前价" and "市价" give
// 0, which callers take as no typed price.
double PanelPriceNumber(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(v)) return 0;
  return v;
}

int ContractRow(const ContractTable& contracts, std::string_view code) {
  const CContractInfo* c = contracts.FindCode(code);
  // The subtraction relies on FindCode returning a pointer into the array that Data() starts.
  return c ? int(c - contracts.Data()) : -1;
}

void OrderPanel::SetVolume(OrderEntryValues& entry, int volume) {
  // The text and the up-down get the same limited number; the quick bar is left for the caller to
  // update.
  volume = std::clamp(volume, kVolumeMin, kVolumeMax);
  entry.volume = std::to_string(volume);
  entry.upDown = volume;
}

void OrderPanel::ClearContract() {
  contract = STKPTR(255, 255, STKPTR::kNone);
  host_.ContractChanged(contract);
}

void OrderPanel::ContractEdited(const EArray<ShortContractName>& shortCuts, bool focusInBox) {
  OrderEntryValues& box = main;
  if (!box.contract.empty()) {
    const std::string full = ExpandShortCode(shortCuts, box.contract);
    // Differs only when a short code was expanded, so an ordinary code keeps its text and caret.
    if (full != Cut31(box.contract)) {
      box.contractIndex = ContractRow(host_.Library().Contracts(), full);
      box.contract = full;
      if (focusInBox) box.caret = int(full.size());
    }
    // A tradable code is merely copied to the bar here; the panels' contract changes when
    // ContractLeft applies the text.
    if (host_.Library().FindContract(box.contract)) {
      CopyOrderToQuickBar(true, false, false);
      if (!keyboardOp) host_.FocusVolume();
      return;
    }
  }
  // Empty or unknown text drops the previous contract at once, so its prices don't stay beside a
  // different code.
  ClearContract();
  SetVolume(box, 1);
  CopyOrderToQuickBar(true, true, false);
  UpdateOrderPanelQuote();
}

void OrderPanel::ContractLeft(bool byUser, bool focusToList) {
  if (byUser && focusToList) return;
  OrderEntryValues& box = Active();
  const std::string text(Cut31(box.contract));
  const CContractInfo* c = host_.Library().FindContract(text);
  if (c) {
    // Leaving the box with the same instrument keeps the price and volume already entered; the
    // resets below are for a real change.
    if (c->stock.market != contract.market || c->stock.index != contract.index) {
      contract = c->stock;
      host_.ContractChanged(contract);
      openable.clear();
      // Emptied before the refresh, which then fills in "当前价" for a limit order instead of keeping
      // the old instrument's price.
      box.price.clear();
      SetVolume(box, DefaultOrderVolume(c));
      UpdateOrderPanelQuote();
      if (byUser) host_.QueryOpenable();
      if (syncContract) host_.SyncContract(contract);
    }
    host_.ShowPositionsOf(contract);
    return;
  }
  // Must come before the refresh, which blanks the price texts when it finds market 255. The
  // volume is kept.
  ClearContract();
  openable.clear();
  UpdateOrderPanelQuote();
  // The simple panel says so on its message line; the main panel asks the user to look again.
  if (simpleUI) {
    if (!text.empty()) {
      simpleInfo = "指定的合约不存在或不可交易。";
      simpleInfoRed = true;
    }
    return;
  }
  if (!text.empty() && byUser) {
    host_.ShowBox("指定的合约不存在或不可交易。  ", "提示", plat::MB_ICONWARNING | plat::MB_TOPMOST);
    host_.FocusAway();
  }
}

void OrderPanel::SetContract(std::string_view code) {
  OrderEntryValues& box = Active();
  box.contractIndex = ContractRow(host_.Library().Contracts(), code);
  box.contract = std::string(code);
  // Passing false means no message box and no 查可开 query for a contract set by the program.
  ContractLeft(false);
  // ContractLeft's refresh copies at most the price, so the contract and volume are copied here.
  CopyOrderToQuickBar(true, true, true);
}

void OrderPanel::OrderTypeChanged(int orderType) {
  OrderEntryValues& box = Active();
  box.orderType = orderType;
  box.priceEnabled = orderType != 1;
  // Turns the price text over: to "市价" for a market order, and back to "当前价" for a limit order,
  // since "市价" reads as 0. Without a contract it becomes empty.
  UpdateOrderPanelQuote();
}

void OrderPanel::SetExpress(bool checked, const char* question) {
  // Switching off skips the question. An answer other than yes turns the request into off, and
  // that is what gets saved.
  if (checked && host_.ShowBox(question, "警告", plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST) != plat::IDYES)
    checked = false;
  express = checked;
  host_.SaveExpressOrder(checked);
  host_.FocusAway();
}

void OrderPanel::MainExpressClicked(bool checked) {
  SetExpress(checked,
             "如果启用“一键下单”，则按下“买入”按钮或“卖出”按钮时，委托将直接发出，不再需要确认。  \r\n\r\n"
             "警告: 如果发生误操作，所有责任由您本人承担。是否启用“一键下单”？");
}

void OrderPanel::SimpleExpressClicked(bool checked) {
  SetExpress(checked,
             "启用“一键下单”后，按下“买入”按钮或“卖出”按钮时，委托将直接发出，不再需要确认。  \r\n"
             "是否启用“一键下单”？");
  // Tests express rather than checked, because the user may have declined the question.
  simpleInfo = express ? "警告: 按下买入或卖出将直接下单" : "";
  simpleInfoRed = express;
}

void OrderPanel::CopyOrderToQuickBar(bool contractFlag, bool volumeFlag, bool priceFlag) {
  const OrderEntryValues& from = Active();
  if (contractFlag) {
    quick.contractIndex = from.contractIndex;
    quick.contract = from.contract;
  }
  if (volumeFlag) {
    quick.volume = from.volume;
    // Taken from the text, since a typed volume need not have reached the up-down.
    quick.upDown = plat::LeadingInteger<int>(from.volume);
  }
  if (priceFlag) {
    quick.priceEnabled = from.priceEnabled;
    quick.price = from.price;
  }
}

void OrderPanel::CopyQuickBarToOrder(bool contractFlag, bool volumeFlag, bool priceFlag) {
  OrderEntryValues& to = Active();
  if (contractFlag) {
    to.contractIndex = quick.contractIndex;
    to.contract = quick.contract;
  }
  if (volumeFlag) {
    to.volume = quick.volume;
    to.upDown = quick.upDown;
  }
  if (priceFlag) {
    // The bar's order type is not filled by the copy in the other direction; its disabled price
    // field is what stands for a market order.
    to.orderType = quick.priceEnabled ? 0 : 1;
    to.priceEnabled = quick.priceEnabled;
    to.price = quick.price;
  }
}

// Rebuilds the active panel's price texts and passes the price to the bar. A typed price above
// 0.0001 survives for a limit order; otherwise the text becomes "当前价", "市价" or empty.
void OrderPanel::UpdateOrderPanelQuote(const ContractQuote* given) {
  const CContractInfo* c = contract.market == 255 ? nullptr : host_.Library().Contracts().FindStock(contract);
  ContractQuote live;
  // The host is asked for prices only when the caller supplied none and the contract is in the
  // table.
  if (!given && c) live = host_.LiveQuote(*c);
  const ContractQuote& q = given ? *given : live;
  if (simpleUI) {
    OrderEntryValues& p = simple;
    if (contract.market == 255) {
      p.price.clear();
      p.buyHint.clear();
      p.sellHint.clear();
    } else if (p.orderType == 1) {
      p.price = kMarketPriceText;
      p.buyHint.clear();
      p.sellHint.clear();
    } else {
      const double typed = PanelPriceNumber(p.price);
      if (typed > 0.0001) {
        // A typed price applies to both buttons; without one, buying shows the ask and selling the
        // bid.
        if (c) p.buyHint = p.sellHint = PanelHintText(typed, q.decimals);
      } else {
        p.price = kCurrentPriceText;
        if (c) {
          p.buyHint = PanelHintText(q.ask, q.decimals);
          p.sellHint = PanelHintText(q.bid, q.decimals);
        }
      }
    }
  } else {
    OrderEntryValues& p = main;
    if (contract.market == 255) {
      p.price.clear();
      p.askLabel.clear();
      p.bidLabel.clear();
    } else {
      p.askLabel = PanelPriceText(q.ask, q.decimals);
      p.bidLabel = PanelPriceText(q.bid, q.decimals);
      if (p.orderType == 1)
        p.price = kMarketPriceText;
      else if (PanelPriceNumber(p.price) <= 0.0001)
        p.price = kCurrentPriceText;
    }
  }
  CopyOrderToQuickBar(false, false, true);
}

void OrderPanel::ResetSimplePanel() {
  const CContractInfo* c = contract.market == 255 ? nullptr : host_.Library().Contracts().FindStock(contract);
  SetVolume(simple, DefaultOrderVolume(c));
  simple.offsetChoice = 0;
  simpleInfo.clear();
  simple.price.clear();
  simple.orderType = 0;
  simple.priceEnabled = true;
  // While the main panel is active the refresh would work on that panel, so it is skipped.
  if (simpleUI) UpdateOrderPanelQuote();
}

void OrderPanel::PanelsSwitched() {
  if (simpleUI) {
    simple.contractIndex = main.contractIndex;
    simple.contract = main.contract;
    ResetSimplePanel();
    CopyOrderToQuickBar(false, true, true);
  } else {
    const CContractInfo* c = contract.market == 255 ? nullptr : host_.Library().Contracts().FindStock(contract);
    // A contract no longer in the table leaves the box empty with row -1.
    main.contract = c ? Field(c->ContractCode, sizeof c->ContractCode) : std::string();
    main.contractIndex = c ? ContractRow(host_.Library().Contracts(), main.contract) : -1;
    SetVolume(main, DefaultOrderVolume(c));
    // Cleared first, because OrderTypeChanged refreshes the quote and would keep an old typed
    // price.
    main.price.clear();
    OrderTypeChanged(0);
  }
  CopyOrderToQuickBar(true, true, true);
}

// Unlike UpdateOrderPanelQuote this leaves the price text alone, so a field emptied in the middle
// of typing is not refilled with "当前价".
void OrderPanel::SimplePriceHints() {
  OrderEntryValues& p = simple;
  p.buyHint.clear();
  p.sellHint.clear();
  const CContractInfo* c = contract.market == 255 ? nullptr : host_.Library().Contracts().FindStock(contract);
  if (!c || p.orderType == 1) return;
  const ContractQuote q = host_.LiveQuote(*c);
  const double typed = PanelPriceNumber(p.price);
  if (typed > 0.0001) {
    p.buyHint = p.sellHint = PanelHintText(typed, q.decimals);
  } else if (p.price == kCurrentPriceText) {
    p.buyHint = PanelHintText(q.ask, q.decimals);
    p.sellHint = PanelHintText(q.bid, q.decimals);
  }
}

void OrderPanel::PriceLeft() {
  OrderEntryValues& e = Active();
  if (!e.priceEnabled || e.price == kCurrentPriceText) return;
  char* end = nullptr;
  const double v = std::strtod(e.price.c_str(), &end);
  // "3500" is accepted here. An empty field, "0" or "-5" parses to its end without a usable price
  // and falls through to the replacement; "35a" stops early and is refused below when there is a
  // contract.
  if (*end == '\0' && std::isfinite(v) && v > 0.0001) return;
  if (*end != '\0' && contract.market != 255) {
    // A text the trader typed is never swapped for the best price behind their back.
    if (simpleUI) {
      simpleInfo = "请填入正确的价格。";
      simpleInfoRed = true;
    } else {
      host_.ShowBox("请填入正确的价格。  ", "提示", plat::MB_ICONWARNING | plat::MB_TOPMOST);
    }
    return;
  }
  e.price = contract.market == 255 ? "" : kCurrentPriceText;
  UpdateOrderPanelQuote();
}

void OrderPanel::BestPriceClicked(std::string_view label) {
  const std::size_t start = label.find_first_not_of(' ');
  // A label that is blank or shows a zero price changes nothing.
  if (start == std::string_view::npos || PanelPriceNumber(label.substr(start)) <= 0.0001) return;
  main.price = std::string(label.substr(start));
  CopyOrderToQuickBar(false, false, true);
}

void OrderPanel::ResetAfterOrder(bool resetToOpen, bool resetToNow) {
  // The volume returns to the default only when a close choice is turned back to open; an opening
  // order keeps its volume.
  if (simpleUI && resetToOpen && simple.offsetChoice != 0) {
    SetVolume(simple, DefaultOrderVolume(host_.Library().FindContract(Cut31(simple.contract))));
    simple.offsetChoice = 0;
    simpleInfo.clear();
  }
  OrderEntryValues& e = Active();
  if (resetToNow && e.orderType == 0) {
    e.price = kCurrentPriceText;
    UpdateOrderPanelQuote();
  }
  CopyOrderToQuickBar(false, true, true);
}

void OrderPanel::UpdateSimpleCloseVolumes(const EArray<InvestorPosition_Lite>& positions) {
  if (!simpleUI || simple.offsetChoice == 0) return;
  const std::string code(Cut31(simple.contract));
  const CContractInfo* c = code.empty() ? nullptr : host_.Library().FindContract(code);
  if (!c) {
    simpleInfo.clear();
    return;
  }
  const bool closeToday = NeedCloseToday(host_.Library().Table(), Field(c->ExchangeCode, sizeof c->ExchangeCode).c_str());
  // Hedged and other positions are counted apart, following the panel's "保值" setting.
  const char hedge = simple.hedge ? '3' : '1';
  int buyClose = 0, sellClose = 0;
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    if (!SameText(Field(p.ContractCode, sizeof p.ContractCode), code) || p.HedgeFlag != hedge) continue;
    // For "2.平今" an exchange that needs a separate close-today order counts only rows with
    // DateKind 2, and other exchanges count both kinds. "3.平仓" leaves DateKind 2 out.
    const bool fits = simple.offsetChoice == 1 ? (!closeToday || p.DateKind == 2) : p.DateKind != 2;
    if (!fits) continue;
    const int free = p.Volume - p.FrozenVolume;
    // Direction '3' is closed by buying and '2' by selling. A row with volume 5 and 2 frozen adds
    // 3.
    if (p.PosiDirection == '3') buyClose += free;
    if (p.PosiDirection == '2') sellClose += free;
  }
  char buf[96];
  if (closeToday && simple.offsetChoice == 1)
    std::snprintf(buf, sizeof buf, "可买平今: %i  可卖平今: %i", buyClose, sellClose);
  else
    std::snprintf(buf, sizeof buf, "可买平: %i  可卖平: %i", buyClose, sellClose);
  simpleInfo = buf;
  simpleInfoRed = false;
}

void OrderPanel::StepPrice(int direction) {
  OrderEntryValues& p = Active();
  const CContractInfo* c = contract.market == 255 ? nullptr : host_.Library().Contracts().FindStock(contract);
  // A market order has no price to step, and a tick of zero would break the division below.
  if (!c || !p.priceEnabled || c->PriceTick <= 0) return;
  const double tick = c->PriceTick;
  double price = PanelPriceNumber(p.price);
  const ContractQuote q = host_.LiveQuote(*c);
  if (price <= 0.0001) {
    // From "当前价" one step lands on the best ask (up) or the best bid (down).
    const double ask = q.ask > 0.0001 ? q.ask : q.bid;
    const double bid = q.bid > 0.0001 ? q.bid : q.ask;
    if (ask <= 0.0001) return;
    // Starts one tick short, since the common step follows: with ask 3500 and tick 1, up goes from
    // 3499 to 3500.
    price = direction > 0 ? ask - tick : bid + tick;
  }
  // Every step lands on the tick grid, never below one tick.
  const double n = std::floor((direction > 0 ? price + tick : price - tick) / tick + 1e-6);
  price = std::max(n * tick, tick);
  p.price = PanelPriceText(price + 0.00001, q.decimals);
  CopyOrderToQuickBar(false, false, true);
}

}  // namespace zenterm

namespace zenterm {

// States 19 and 21 give the whole page to the text, 20 shows confirm alone in the centre, and
// other states show both buttons.
MessagePageLayout MessagePageResize(int state, int width, int height, int confirmWidth, int exitWidth) {
  MessagePageLayout l;
  if (state == 19 || state == 21) {
    l.confirm.shown = l.exit.shown = false;
    l.text = {0, 0, width, height, true};
    return l;
  }
  // The 24-high buttons leave 3 below them, and the text ends 4 above them.
  const int top = height - 27;
  l.text = {0, 0, width, height - 31, true};
  if (state == 20) {
    l.confirm = {(width - confirmWidth) / 2, top, confirmWidth, 24, true};
    l.exit.shown = false;
    return l;
  }
  // Centres a row of fixed width 141 whatever widths are passed: at page width 541, confirm starts
  // at 200 and exit at 271. A confirm button wider than 71 would overlap exit.
  const int left = (width - 141) / 2;
  l.confirm = {left, top, confirmWidth, 24, true};
  l.exit = {left + 71, top, exitWidth, 24, true};
  return l;
}

ReviewPageLayout ReviewPageResize(int width, int height, int confirmWidth, int exitWidth, int deleteWidth) {
  ReviewPageLayout l;
  const bool narrow = width < 842;
  l.label47 = {8, 4, width - 38, narrow ? 24 : 12, true};
  // On a narrow page the list starts 12 lower and is 12 shorter, making room for the taller label
  // while its bottom stays at height - 34, 4 above the buttons.
  l.list = {8, narrow ? 38 : 26, width - 16, height - (narrow ? 72 : 60), true};
  // Grows with the list up to 360, reached at page width 592; at width 500 the list is 484 wide
  // and this gives 268.
  l.column3 = std::min(l.list.w - 216, 360);
  const int top = height - 30;
  l.deleteAll = {8, top, deleteWidth, 24, true};
  // The two buttons meet around the middle with a gap of 3: at width 1000 confirm ends at 498 and
  // exit starts at 501.
  l.confirm = {width / 2 - confirmWidth - 2, top, confirmWidth, 24, true};
  l.exit = {width / 2 + 1, top, exitWidth, 24, true};
  return l;
}

}  // namespace zenterm
