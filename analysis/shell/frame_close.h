// What the main frame's close needs of its neighbours besides FrameEnv: the trading panel's side
// of the close with the panel's layout, and the quote lists' column tables. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zenterm {

struct UtilSettings;

// The trading panel's placement and the values kept with it per account.
struct TradePanelLayout {
  bool visible = false;
  bool docked = true;   // at the bottom of the frame; else floating
  int left = 0, top = 0, width = 0, height = 0;
  int collapseTag = 0;   // the collapse button's tag (non-zero: collapsed)
  int positionPercent = 0;
  int orderTag = 0;      // the order list's tag
};

// The trading panel's side of the close. The panel implements it beside ITradingPanel; the frame
// finds it there.
class TradingCloseOps {
 public:
  virtual ~TradingCloseOps() = default;
  // Ends the trading connection: the stop-order engine stops acting, the condition orders and
  // their presets are emptied, the adapter is finalised and the contract table freed. Returns the
  // investor id (at most 16 bytes), empty without a trading login.
  virtual std::string EndTrading() = 0;
  virtual TradePanelLayout PanelLayout() const = 0;
  // The login panel's state (above 10 while logged in) and the account's floating option FloatUI.
  virtual int LoginState() const = 0;
  virtual bool FloatUI() const = 0;
};

// Writes the panel's layout to the investor's Consign.ini [UI] (the docked height also to the
// user folder's Consign.ini). Nothing for an id that cannot name a folder.
void SaveTradePanelLayout(const UtilSettings& settings, std::string_view investorId, const TradePanelLayout& layout);

// Saves the quote lists' column tables at close; registered by the quote lists.
void SetTableDefsSaver(std::function<void()> saver);

}  // namespace zenterm
