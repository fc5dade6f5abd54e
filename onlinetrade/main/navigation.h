// Keyboard and menu navigation of the main window: the page items (F1-F12, Esc), their shared
// throttle, the help texts of the ticket pages, and the ticket field arrangement (field order,
// tab order, positions in the two show styles) with the window's transparency rule. No widgets:
// the main window answers `NavigationHost` and applies the places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/ticket_page_model.h"
#include "onlinetrade/protocol/trade_views.h"

namespace deltrex {

// The page items that share one handler; each is a hidden menu item with a key.
enum class NavItem {
  Help,           // F1
  NormalEntrust,  // Esc
  Entrust,        // F3
  QueryEntrust,   // F4
  Flash,          // F5
  QueryReal,      // F6
  AssetHold,      // F7
  Currents,       // F8
  PreEntrust,     // F9
  BankZz,         // F10
  ModiPass,       // F12
  Config,
  ClientReport,
};

struct NavItemDef {
  NavItem Item;
  const char* Name;     // menu item name
  const char* Caption;  // UTF-8
  TradeView Page;       // main page it shows; None: none
  const char* Key;      // portable key text ("F3", "Esc"); empty: none
};
const std::vector<NavItemDef>& NavItems();
const NavItemDef* FindNavItem(NavItem item);
inline constexpr std::size_t kNavItemCount = static_cast<std::size_t>(NavItem::ClientReport) + 1;

// The navigation's other hidden items by what they do, each with its object name (the window walk
// uses it), written here only. The copies are the same items in the second popup menu.
enum class NavMenuItem {
  DepthWindow, AgentSwitch, NormalOrders, NormalHoldings, StayOnTop, StayOnTopCopy, QuickCodes, QuickFamilies,
  Defaults, DefaultsCopy,
};
inline constexpr const char* kNavMenuItemNames[] = {
    "mnuPriceList", "N2", "N4", "N5", "NStayOnTop", "NStayOnTop1", "mnuQuickCode", "mnuQuickCodeType",
    "mnuDefault", "mnuDefault1",
};
inline constexpr std::size_t kNavMenuItemCount = std::size(kNavMenuItemNames);
static_assert(static_cast<std::size_t>(NavMenuItem::DefaultsCopy) + 1 == kNavMenuItemCount);
constexpr const char* NavMenuItemName(NavMenuItem item) { return kNavMenuItemNames[static_cast<std::size_t>(item)]; }

inline constexpr const char* kTooFastText = "你查询的频率太快了，请减慢按键速度！";

// What the navigation asks of the window.
class NavigationHost {
 public:
  virtual ~NavigationHost() = default;
  virtual TradeView ActivePage() = 0;         // the main page shown
  virtual void ShowPage(TradeView page) = 0;
  virtual TradeView ActiveTicketPage() = 0;   // the ticket shown
  virtual void ShowTicketPage(TradeView page) = 0;
  virtual void TicketPageChanged() = 0;        // PageControlEntrustChange
  virtual void ClearNormalTicket() = 0;        // as the ticket's cancel button
  virtual bool BankTransferAllowed() = 0;
  virtual void ShowHelp(const std::string& textUtf8) = 0;  // modal help window
  virtual void RefreshActivePage() = 0;
  virtual void ShowTooFast() = 0;              // centred box with kTooFastText
};

// The page items' handler. Milliseconds come from `Now` (plat::TickCount by default).
class PageNavigator {
 public:
  explicit PageNavigator(NavigationHost& host, std::function<std::uint32_t()> now = {});
  // False when the throttle refused the item.
  bool Run(NavItem item);
  int QueryIntervalMs = 1000;
  std::optional<std::uint32_t> LastQueryTime;

 private:
  NavigationHost& host_;
  std::function<std::uint32_t()> now_;
};

// The help text of a ticket page (UTF-8, lines joined by CR LF); empty for a page without one.
std::string TicketHelpText(TradeView ticketPage);

// --- ticket arrangement ---

// The field names of the tickets, as the field-order list holds them.
inline constexpr const char* kFieldCode = "合约";
inline constexpr const char* kFieldSide = "买卖";
inline constexpr const char* kFieldOpenClose = "开平仓";
inline constexpr const char* kFieldPrice = "价格";
inline constexpr const char* kFieldAmount = "手数";

// The tab order of each field: its position in the order, -1 when the order lacks it.
int FieldTabOrder(const std::vector<std::string>& order, std::string_view field);
// The controls a field name stands for on the normal and on the pre-entered ticket.
struct TicketFieldControls {
  TicketField Normal;
  TicketField PreEntered;
};
std::optional<TicketFieldControls> ControlsOfField(std::string_view field);

struct Place {
  int Left = 0, Top = 0, Width = 0;
  bool operator==(const Place&) const = default;
};
struct FieldPlace {
  std::string Field;
  Place Label, Control;
  int TabOrder = 0;
};
struct TicketArrangementInput {
  std::vector<std::string> Order;
  bool Horizontal = false;
  bool HintExchange = false;   // vertical style: the hint panel gives way to the fields
  int SubPagesRight = 0;       // vertical style: right edge of the order/holdings sub-pages
  bool PreEntered = false;     // the pre-entered ticket's widths
  int UpDownWidth = 16;
};
// Places of the ticket's labels and controls in the field order.
std::vector<FieldPlace> ArrangeTicketFields(const TicketArrangementInput& in);

// The window opacity (0-1) of the transparency settings: alpha 255 + 50 - position, opaque
// while a list header is dragged or while transparency is off.
double WindowOpacity(bool alphaBlend, int trackPosition, bool headerDragging);

}  // namespace deltrex
