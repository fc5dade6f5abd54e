/*
 * Turns menu commands into page changes and refreshes, supplies the help text of the ticket pages,
 * and computes where the ticket's input fields go. A command enters through PageNavigator::Run,
 * which limits how fast commands follow each other, looks up the page in a fixed table and acts
 * through the NavigationHost alone. The time of the last accepted command is the state it keeps
 * between calls. The field layout, tab order and opacity functions depend only on their arguments,
 * so they can be used without a window.
 */
#include "onlinetrade/main/navigation.h"

#include <algorithm>
#include <iterator>

#include "platform/clock.h"

namespace deltrex {

namespace {

// TradeView::None marks a command that opens no page of its own, and an empty key one without a
// shortcut. Run goes by the page given here, so a new command that only has to open and refresh a
// page needs just its row.
const std::vector<NavItemDef> kNavItems = {
    {NavItem::Help, "mnuHelp", "帮助提示", TradeView::None, "F1"},
    {NavItem::NormalEntrust, "mnuNormalEntrust", "基本委托", TradeView::Tickets, "Esc"},
    {NavItem::Entrust, "mnuEntrust", "委托", TradeView::Tickets, "F3"},
    {NavItem::QueryEntrust, "mnuQueryEntrust", "查询委托", TradeView::OrderQuery, "F4"},
    {NavItem::Flash, "mnuFlash", "刷新", TradeView::None, "F5"},
    {NavItem::QueryReal, "mnuQueryReal", "查询成交", TradeView::FillQuery, "F6"},
    {NavItem::AssetHold, "mnuAssetHold", "资金/持仓", TradeView::FundsAndHoldings, "F7"},
    {NavItem::Currents, "mnuCurrents", "资金流水", TradeView::CashFlow, "F8"},
    {NavItem::PreEntrust, "mnuPreEntrust", "预埋单", TradeView::PreEntered, "F9"},
    {NavItem::BankZz, "mnuBankZz", "期银转帐", TradeView::BankTransfer, "F10"},
    {NavItem::ModiPass, "mnuModiPass", "修改密码", TradeView::Passwords, "F12"},
    {NavItem::Config, "mnuConfig", "系统设置", TradeView::Settings, ""},
    {NavItem::ClientReport, "mnuClientReport", "帐单查询", TradeView::Statement, ""},
};

// One ticket page's help; TicketHelpText joins the lines, so an empty string stands for a blank
// line.
struct HelpPage {
  TradeView Page;
  std::vector<const char*> Lines;
};
const HelpPage kHelpPages[] = {
    {TradeView::NormalTicket,
     {
         "普通委托：",
         "界面上分三大部分，一部分是委托界面，客户可以在此输入委托信息，输入界面有以下几个特色：",
         "1）、客户可以根据自己的习惯调整输入顺序，输入顺序在『系统设置－>委托界面』设置。",
         "2）、客户可以根据自己的喜好调整输入的风格，可以纵向风格，也可以横向风格。",
         "3）、如果客户有显示行情权限，输入参数则可以和行情关联，可以点击行情代码输入合约代码，还可以设置和买价、买量、卖价、卖量关联，如：当点击卖量时，则买入开仓，开仓买入价为卖出价，委托手数为卖量，如果卖量大于单笔最大开仓限量则委托手数为单笔最大开仓限量。",
         "4）、合约代码可以设置快捷输入键，如：cu0509可以和数字0关联。",
         "",
         "第二部分是委托信息，客户可以选择撤单或者撤单改价。",
         "",
         "第三部分是委托反馈及成交回报信息，在此可以看到即时的信息。",
     }},
    {TradeView::AgentTicket,
     {
         "关联委托：",
         "您每次登录后，如要进行关联委托则必须对关联客户进行身份验证，您只能对通过身份验证的关联客户进行关联委托！如果选择『跳过未通过』操作，则未通过身份验证的客户您将不能对他们进行任何操作！！！",
         "",
         "在此委托界面你即可以按客户编码下单，也可以按关联小组下单，通过F11键或者双击客户编码来切换。",
         "",
         "如果按客户编码下单则和普通委托功能一样。",
         "如果按关联下组下单，则委托方式和小组的设置有关，小组编码设置可以在『系统设置－>关联委托』设置。小组下单方式有两种情况，一种是按基数下单，小组中每个客户的下单数量是该客户基数倍数×下单手数；一种是按",
         "总数下单，小组中每个客户的下单数量是下单总数×该客户基数倍数占总基数倍数的比例。如：小组有1,2,3客户，基数分别设置为2、3、4，如果按基数下单，委托手数为2，则1,2,3客户下单手数分别为2×2、3×3、4×2；",
         "如果按总数下单，委托手数必须为（2+3+4）的倍数，如果下单手数为18则1,2,3客户下单手数分别为4、6、8。",
         "",
         "如果是按小组下单，则如果执行『撤消委托』则撤消该关联委托小组所有客户的委托，还可以执行『委托明细』查看该关联委托小组所有客户的委托。",
     }},
    {TradeView::StopOrders,
     {
         "止损止盈委托：",
         "先下一笔原委托，并且对此委托设置止损止盈条件，",
         "止损条件有：",
         "1）、触发价格：如果原委托为买入开仓，则触发条件为最新价 <= 触发价格，如果如果原委托为卖出开仓，则触发条件为最新价 >= 触发价格，",
         "2）、点到次数：达到触发条件的次数。",
         "3）、止损价格：触发止损委托的价格。",
         " ",
         "止盈条件有：",
         "1）、触发价格：如果原委托为买入开仓，则触发条件为最新价 >= 触发价格，如果如果原委托为卖出开仓，则触发条件为最新价 <= 触发价格，",
         "2）、点到次数：达到触发条件的次数。",
         "3）、止盈价格：触发止盈委托的价格。",
         "",
         "如果执行『撤消委托』则撤消该止损止盈单所有委托，包括原委托和触发委托（如果已经触发的话），还可以执行『委托明细』查看该止损止盈单的单笔委托明细。",
         "",
     }},
    {TradeView::PriceTrigger,
     {
         "行情触发委托：",
         "根据行情价格的变化触发设置的委托，",
         "触发条件有：",
         "1）、触发价格：可以是大于等于、小于等于、大于、小于最新价。",
         "2）、点到次数：达到触发条件的次数。",
         "3）、有效期限：该行情触发单的有效期限（一旦触发，不管成交与否，有效期限自动终止）。",
         "",
     }},
    {TradeView::FillTrigger,
     {
         "成交触发委托：",
         "先下一笔原委托，如果此委托全部成交则触发一笔新的委托。",
         "如果执行『撤消委托』则撤消该成交触发单所有委托，还可以执行『委托明细』查看该触发单的委托明细，包括原委托和触发委托（如果已经触发的话）。",
         "",
     }},
    {TradeView::Arbitrage,
     {
         "套利委托：",
         "开 平 仓：该套利单是开仓还是平仓。",
         "套利条件有：",
         "1）、套利类型：包括基差缩小套利（指客户在两个合约的价差较大时开仓，在价差较小时平仓的一种套利行为）和",
         "               基差扩大套利（指客户在两个合约的价差较小时开仓，在价差较大时平仓的一种套利行为）。",
         "2）、套利价差：客户设定的合约代码1和合约代码2之间买卖价价差，当两合约实际价差大于等于或者小于等于此值时达到触发条件。",
         "3）、偏离板价：当满足套利价差条件时，合约代码1和合约代码2的价格必须大于跌停板小于涨停板的的幅度。",
         "4）、有效期限：该触发单的有效期限（一旦触发，不管成交与否，有效期限自动终止）。",
         "",
         "合约代码1：",
         "买卖方向：合约代码1和合约代码2的买卖方向必须相反。",
         "委托价差：如果是买入，则实际买入委托价格是委卖价+该委托价差，如果是卖出则实际卖出委托价格是委买价-该委托价差。",
         "",
         "合约代码2：",
         "买卖方向：合约代码2和合约代码1的买卖方向必须相反。",
         "委托价差：如果是买入，则实际买入委托价格是委卖价+委托价差，如果是卖出则实际卖出委托价格是委买价-委托价差。",
         "",
         "如果执行『撤消委托』则撤消该触发单所有未成委托，还可以执行『委托明细』查看该触发单的委托明细。",
         "",
     }},
    {TradeView::BatchOrders,
     {
         "批量委托：",
         "批量委托可以把一笔委托拆分成多笔委托，您可以自己设置拆分的笔数，每笔委托的时间间隔，每笔委托间的价差，价差可输入负数。",
         "当正在进行批量委托时您要切换到别的页面，系统会提醒您是否停止批量委托，如果不停止系统禁止切换到别的页面。",
         "",
     }},
};

}  // namespace

const std::vector<NavItemDef>& NavItems() { return kNavItems; }

// Returns nullptr for a command that isn't in the table, which the caller must test. A found
// pointer stays good, because the table is constant and lives as long as the program.
const NavItemDef* FindNavItem(NavItem item) {
  for (const NavItemDef& d : kNavItems)
    if (d.Item == item) return &d;
  return nullptr;
}

// An empty function falls back to the platform's tick count; a caller's own clock lets the
// interval in Run be driven by hand.
PageNavigator::PageNavigator(NavigationHost& host, std::function<std::uint32_t()> now)
    : host_(host), now_(now ? std::move(now) : std::function<std::uint32_t()>(plat::TickCount)) {}

// Returns false only when the command comes too soon; true means it was accepted, even if no page
// changed.
bool PageNavigator::Run(NavItem item) {
  std::uint32_t now = now_();
  // The first command passes, as there is no earlier time. With QueryIntervalMs at 3000 the limit
  // is 1000: a command after 999 ms is refused, after 1000 ms accepted. The unsigned subtraction
  // survives the wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32. A refused command doesn't
  // move LastQueryTime, so repeated presses don't prolong the wait.
  if (LastQueryTime && now - *LastQueryTime < static_cast<std::uint32_t>(QueryIntervalMs / 3)) {
    host_.ShowTooFast();
    return false;
  }
  LastQueryTime = now;
  // This command has two effects: on the normal ticket it clears the fields, from anywhere else it
  // goes to that ticket. The main page is switched before the ticket page inside it, and the host
  // hears of the change last. It returns before the refresh at the end.
  if (item == NavItem::NormalEntrust) {
    if (host_.ActivePage() == TradeView::Tickets && host_.ActiveTicketPage() == TradeView::NormalTicket) {
      host_.ClearNormalTicket();
    } else {
      host_.ShowPage(TradeView::Tickets);
      host_.ShowTicketPage(TradeView::NormalTicket);
      host_.TicketPageChanged();
    }
    return true;
  }
  const NavItemDef* def = FindNavItem(item);
  // Bank transfer also needs the host's permission; without it the current page stays and is the
  // one refreshed below.
  if (def && def->Page != TradeView::None && (item != NavItem::BankZz || host_.BankTransferAllowed())) host_.ShowPage(def->Page);
  // Help exists for the ticket pages only; on another page the command ends here, without a
  // refresh.
  if (item == NavItem::Help) {
    if (host_.ActivePage() != TradeView::Tickets) return true;
    host_.ShowHelp(TicketHelpText(host_.ActiveTicketPage()));
  }
  host_.RefreshActivePage();
  return true;
}

// The line break goes between lines, not after the last: "a", "", "b" gives "a\r\n\r\nb". A page
// without an entry gives an empty text.
std::string TicketHelpText(TradeView ticketPage) {
  for (const HelpPage& p : kHelpPages) {
    if (ticketPage != p.Page) continue;
    std::string text;
    for (std::size_t i = 0; i < p.Lines.size(); ++i) {
      if (i) text += "\r\n";
      text += p.Lines[i];
    }
    return text;
  }
  return {};
}

// Counts from 0 and returns -1 for a field that isn't in the order; if a name occurs twice, the
// first place counts.
int FieldTabOrder(const std::vector<std::string>& order, std::string_view field) {
  auto it = std::find(order.begin(), order.end(), field);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// The position in this list is also the index into both control arrays, so all three must keep the
// same order: code, side, open/close, price, amount. kFieldPrice, for example, is found at 3 and
// takes element 3 of each. An unknown name gives nullopt.
std::optional<TicketFieldControls> ControlsOfField(std::string_view field) {
  const std::string_view fields[] = {kFieldCode, kFieldSide, kFieldOpenClose, kFieldPrice, kFieldAmount};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    if (field == fields[i]) return TicketFieldControls{kNormalTicketFields[i], kPreEntrustFields[i]};
  return std::nullopt;
}

namespace {

// Sizes for one field. The vertical layouts use only Label; Control, ControlTop and UpDown matter
// when the fields stand in a row.
struct FieldWidths {
  int Label, Control, ControlTop;
  bool UpDown;
};

// Price has no test of its own: it is what remains after the other four, so an unknown name gets
// the price widths too.
FieldWidths WidthsOf(std::string_view field, bool preEntered) {
  if (field == kFieldCode) return {26, preEntered ? 55 : 76, 3, false};
  if (field == kFieldSide) return {26, preEntered ? 68 : 72, 1, false};
  if (field == kFieldOpenClose) return {38, preEntered ? 80 : 72, 1, false};
  if (field == kFieldAmount) return {26, 38, 3, true};
  return {38, preEntered ? 66 : 70, 3, true};   // price, labelled by its price mode
}

}  // namespace

// Places the fields in the client's input order, which also becomes their tab order. In a row, x
// moves on with each field: for code then side on the normal ticket, the code label stands at 3
// and its box at 3 + 26 + 2 = 31; the side label follows at 31 + 76 + 4 = 111 and its box at 139.
std::vector<FieldPlace> ArrangeTicketFields(const TicketArrangementInput& in) {
  std::vector<FieldPlace> places;
  int x = 3;
  for (std::size_t i = 0; i < in.Order.size(); ++i) {
    const std::string& field = in.Order[i];
    FieldWidths w = WidthsOf(field, in.PreEntered);
    FieldPlace p;
    p.Field = field;
    p.TabOrder = static_cast<int>(i);
    int row = static_cast<int>(i);
    if (in.Horizontal) {
      p.Label = {x, 5, w.Label};
      x += w.Label + 2;
      p.Control = {x, w.ControlTop, w.Control};
      // Room for the up-down buttons is added only for price and amount, as they stand beside the
      // box and aren't part of its width.
      x += w.Control + (w.UpDown ? in.UpDownWidth : 0) + 4;
    } else if (in.PreEntered) {
      // Fields stand below each other, 28 apart: the third one (row 2) has its label at 60 and its
      // box at 58.
      p.Label = {in.SubPagesRight + 5, 28 * row + 4, w.Label};
      p.Control = {in.SubPagesRight + 43, 28 * row + 2, 90};
    } else {
      bool price = field == kFieldPrice;
      // With the exchange hint the column starts near the left edge; otherwise it moves right, and
      // the price label begins 5 further left because it is wider than, say, the code label.
      int labelX = in.HintExchange ? 5 : (price ? 188 : 193);
      int controlX = in.HintExchange ? 43 : 230;
      p.Label = {in.SubPagesRight + labelX, 26 * row + 4, w.Label};
      p.Control = {in.SubPagesRight + controlX, 25 * row + 2, 90};
    }
    places.push_back(std::move(p));
  }
  return places;
}

// Dragging a header makes the window opaque whatever the option says. Otherwise a higher track
// position means more transparency: 150 gives 155/255, about 0.61, and positions under 50 count as
// 50, which is opaque. LoadSettings uses the same formula, so both must change together.
double WindowOpacity(bool alphaBlend, int trackPosition, bool headerDragging) {
  if (!alphaBlend || headerDragging) return 1.0;
  int alpha = 255 + 50 - std::clamp(trackPosition, 50, 255);
  return alpha / 255.0;
}

}  // namespace deltrex
