// The main window's actions as data: names, captions, short-cuts and visibility in action-list
// order, and the logic that binds them to the list tabs, the function-key styles, the market
// tabs' layout, the window's stored position and its caption. None of it needs a widget; the
// window keeps one MainActions and one ListTabs and draws what they say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

// Short-cuts as the program stores them: a virtual key with Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
using ShortCut = std::uint16_t;
inline constexpr ShortCut kScShift = 0x2000, kScCtrl = 0x4000, kScAlt = 0x8000;
inline constexpr ShortCut kAltSpace = 32800;
// "Ctrl+Alt+L", "F9", "Esc", "" for none.
std::string ShortCutToText(ShortCut sc);

struct MainAction {
  std::string name;      // "actConsignIfor"
  std::string caption;   // "委托信息"
  ShortCut shortCut = 0;
  bool visible = true;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

// Every action of the main window in action-list order (the hidden, effect-less ones included).
class MainActions {
 public:
  MainActions();
  std::vector<MainAction>& All() { return actions_; }
  const std::vector<MainAction>& All() const { return actions_; }
  MainAction* Find(std::string_view name);
  const MainAction* Find(std::string_view name) const;
  // The first action with the caption; nullptr when none.
  const MainAction* ByCaption(std::string_view caption) const;
  // The enabled action the short-cut runs; nullptr when none.
  const MainAction* ByShortCut(ShortCut sc) const;

  // The rights of the session: trader users get the batch groups, personal users the bank
  // transfer, and the local spreads need the automatic-spread engine.
  void ApplyUserRights(bool traderUser, bool personalUser, bool autoSpreads);
  // Function keys of the trading-query menu: style 0 as designed, any other the second layout.
  void ApplyHotkeyStyle(int style);
  void SetSwitchDownShortCut(ShortCut sc);

 private:
  std::vector<MainAction> actions_;
};

// The list tabs: texts bound to actions only through TabCaptionOf.
class ListTabs {
 public:
  explicit ListTabs(const MainActions& actions) : actions_(actions) {}

  bool ShowShortCut() const { return showShortCut_; }
  // Stores the flag and rewrites the tabs' texts.
  void SetShowShortCut(bool on);
  // The short-cut text followed by the caption, or the caption alone.
  std::string TabCaptionOf(const MainAction& action) const;

  const std::vector<std::string>& Tabs() const { return tabs_; }
  int Selected() const { return selected_; }
  void Select(int index) { selected_ = index >= 0 && index < static_cast<int>(tabs_.size()) ? index : -1; }

  // Selects the tab of the caption (appended when missing); does not run its action.
  void SelectListTab(std::string_view caption);
  // The action the selected tab runs; nullptr when no tab is selected or none matches.
  const MainAction* TabListChange() const;
  // Each tab, last to first, takes the text of the first visible action whose caption it
  // contains; a tab containing none goes.
  void RefreshTabCaptions();
  // The saved lines replace the tabs (when the file existed), the orders tab is put first when
  // missing and selected. The action to run then is that of the selected tab.
  void LoadListTabs(const std::optional<std::vector<std::string>>& saved);
  // A double click deleted the tab: the same index is selected, or the last tab.
  void DeleteTab(int index);
  // The next or previous tab, wrapping.
  void Step(int delta);

 private:
  const MainActions& actions_;
  std::vector<std::string> tabs_;
  int selected_ = -1;
  bool showShortCut_ = true;
};

// Where the two boards go for the market tab inside a quote panel of the height.
struct MarketLayout {
  bool futures = false;
  bool combination = false;
  bool splitter = false;
  int futuresHeight = 0;    // with the splitter: the futures board's height at the top
  int splitterTop = 0;
};
MarketLayout MarketTabLayout(int tab, int panelHeight);

// The stored window position against the work area.
struct WindowPlace {
  int left = 0, top = 0, width = 0, height = 0;
};
// A position below -1 becomes -2; width and height at most the work area + 2.
WindowPlace ClampStoredPlace(WindowPlace stored, int workWidth, int workHeight);
// While the window moves: a left or top below -2 goes back to -2.
int ClampResizedEdge(int v);

// The list columns drawn by their dictionary's text ("dxTrade", ...), in the lists' order.
const std::vector<std::string>& DictColumnNames();
bool IsDictColumn(std::string_view componentName);

// The main window's caption.
std::string MainCaption(bool greenVersion, const std::string& title, const std::string& account,
                        const std::string& customerName, const std::string& tradeServer, const std::string& quoteServer);

}  // namespace corvord
