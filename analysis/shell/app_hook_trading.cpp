// Keyboard order entry in the trading panel: the fixed focus chains of the order panels, the
// login panel and the quick-deal bar, digits that place orders, and F1-F9 on the function tree.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "analysis/shell/trading_keys.h"
#include "platform/checked_number.h"
#include "platform/msgwindow.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

using C = TradeCtl;

// One key of one WM_KEYDOWN as the trading panel sees it. A consumed key's virtual-key code
// becomes 0.
class PanelKey {
 public:
  // The message is held by reference, so Consume changes the caller's own message. The focus is a
  // snapshot: after Move, At still answers for the control that had the focus when the key
  // arrived.
  PanelKey(ITradingKeys& panel, plat::MSG& msg, plat::HWND focus) : panel_(panel), msg_(msg), focus_(focus) {}

  int Key() const { return static_cast<int>(msg_.wParam); }
  bool Consumed() const { return msg_.wParam == 0; }
  // TMFrame's key handler takes a zero wParam as handled, so a consumed key reaches neither the
  // hot keys nor the focused window.
  void Consume() { msg_.wParam = 0; }

  // The focus is on the control, or inside it (its native editor, a combo box's edit, a panel's
  // children).
  bool At(C control) const {
    // A control without a window, or no focus at all, counts as not being there.
    const plat::HWND h = panel_.Control(control);
    return h && focus_ && (focus_ == h || plat::IsChild(h, focus_));
  }
  // X when X is enabled, else Y.
  C Either(C x, C y) const {
    // A control without a window counts as disabled. The fallback y is returned untested.
    const plat::HWND h = panel_.Control(x);
    return h && plat::IsWindowEnabled(h) ? x : y;
  }
  // The key is consumed even when the target has no window; the focus then stays where it is.
  void Move(C to) {
    if (const plat::HWND h = panel_.Control(to)) plat::SetFocus(h);
    Consume();
  }
  // The first pair whose control has the focus.
  template <std::size_t N>
  std::optional<C> Lookup(const std::array<std::pair<C, C>, N>& pairs) const {
    for (const auto& [from, to] : pairs) {
      if (At(from)) return to;
    }
    return std::nullopt;
  }

  // The box shows the text now; its change handler runs when that changed it.
  void Select(C box, const char* text) {
    // Choosing the text already shown skips ComboChange, so repeating a digit does not run the
    // change handler again.
    if (panel_.Text(box) != text) {
      panel_.SetText(box, text);
      panel_.ComboChange(box);
    }
    Consume();
  }
  // Adds or subtracts the up-down's increment to the lots in the edit, within its range.
  int StepLots(C edit, C upDown, int direction) {
    // The edit's text is the starting value, not the up-down's position; both are set to the
    // result. With range 1 to 100 and increment 1, lots 5 and direction -1 give 4, while lots 1
    // give 0, which is clamped back to 1.
    const ITradingKeys::Range range = panel_.UpDownRange(upDown);
    const long long typed = plat::LeadingInteger<int>(panel_.Text(edit));
    // The sum is formed in long long so that a large typed number cannot overflow int before the
    // clamp.
    const long long stepped = typed + static_cast<long long>(direction) * range.increment;
    // std::clamp needs an upper bound not below the lower one. A range with minimum 1 and maximum
    // 0 gets top 1, so the result is 1.
    const int top = std::max(range.minimum, range.maximum);
    const int lots = static_cast<int>(std::clamp<long long>(stepped, range.minimum, top));
    panel_.SetText(edit, std::to_string(lots));
    panel_.SetUpDownPosition(upDown, lots);
    Consume();
    return lots;
  }

  ITradingKeys& panel_;

 private:
  plat::MSG& msg_;
  plat::HWND focus_;
};

// The main row and the numeric pad give the same digits, so VK_NUMPAD3 and '3' both return 3. The
// -1 for other keys fails every digit test of the callers.
int DigitOf(int vk) {
  if (vk >= '0' && vk <= '9') return vk - '0';
  if (vk >= plat::VK_NUMPAD0 && vk <= plat::VK_NUMPAD9) return vk - plat::VK_NUMPAD0;
  return -1;
}

// Where Enter moves in the order panels; Down follows the same chain for these.
std::optional<C> EnterChain(const PanelKey& k) {
  // The steps through Either skip XPEdit2 and XPEdit1002 while they are disabled. With XPEdit2
  // disabled the path is ComboBox1, XPEdit1, ComboBox5, XPButton39. An empty result means the
  // focus is on none of these fields, and the caller decides what becomes of the key.
  if (k.At(C::ComboBox1)) return C::XPEdit1;
  if (k.At(C::XPEdit1)) return k.Either(C::XPEdit2, C::ComboBox5);
  if (k.At(C::ComboBox5)) return k.Either(C::XPEdit2, C::XPButton39);
  if (k.At(C::XPEdit2)) return C::XPButton39;
  if (k.At(C::XPEdit6) || k.At(C::XPEdit7)) return C::ComboBox1;
  if (k.At(C::ComboBox1001)) return C::ComboBox1002;
  if (k.At(C::ComboBox1002)) return C::XPEdit1001;
  if (k.At(C::XPEdit1001)) return C::ComboBox1005;
  if (k.At(C::ComboBox1005)) return k.Either(C::XPEdit1002, C::XPButton1032);
  if (k.At(C::XPEdit1002)) return C::XPButton1032;
  return std::nullopt;
}

// Down: the Enter chain, else the order button below.
void OrderPanelDown(PanelKey& k) {
  static constexpr std::array<std::pair<C, C>, 7> kButtons = {{{C::XPButton33, C::XPButton32},
                                                               {C::XPButton34, C::XPButton2},
                                                               {C::XPButton37, C::XPButton35},
                                                               {C::XPButton32, C::XPButton38},
                                                               {C::XPButton2, C::XPButton39},
                                                               {C::XPButton35, C::XPButton39},
                                                               {C::XPButton1032, C::XPButton1033}}};
  std::optional<C> to = EnterChain(k);
  if (!to) to = k.Lookup(kButtons);
  if (to) {
    k.Move(*to);
  } else {
    // Down is consumed even with nowhere to go, so the focused control does not act on it.
    k.Consume();
  }
}

// Up: the field or button above; the contract boxes keep the key.
void OrderPanelUp(PanelKey& k) {
  // These boxes head their chains: the key is zeroed and the focus stays.
  if (k.At(C::ComboBox1) || k.At(C::ComboBox1001)) return k.Consume();
  // These targets depend on what is enabled at this key press, so the table below is built on each
  // call instead of being static. With XPEdit2 disabled, Up from XPButton33 goes to ComboBox5.
  const C aboveButtons = k.Either(C::XPEdit2, C::ComboBox5);
  const C abovePrice = k.Either(C::XPEdit1002, C::ComboBox1005);
  const std::array<std::pair<C, C>, 21> kUp = {{{C::XPEdit1, C::ComboBox1},
                                                {C::XPEdit6, C::ComboBox1},
                                                {C::XPEdit7, C::ComboBox1},
                                                {C::XPEdit2, C::XPEdit1},
                                                {C::ComboBox5, C::XPEdit1},
                                                {C::XPButton33, aboveButtons},
                                                {C::XPButton34, aboveButtons},
                                                {C::XPButton37, aboveButtons},
                                                {C::XPButton32, C::XPButton33},
                                                {C::XPButton2, C::XPButton34},
                                                {C::XPButton35, C::XPButton37},
                                                {C::XPButton38, C::XPButton32},
                                                {C::XPButton39, C::XPButton2},
                                                {C::CheckBox4, C::XPButton35},
                                                {C::CheckBox1, C::XPButton35},
                                                {C::ComboBox1002, C::ComboBox1001},
                                                {C::XPEdit1001, C::ComboBox1002},
                                                {C::ComboBox1005, C::XPEdit1001},
                                                {C::XPEdit1002, C::ComboBox1005},
                                                {C::XPButton1032, abovePrice},
                                                {C::XPButton1033, C::XPButton1032}}};
  if (std::optional<C> to = k.Lookup(kUp)) {
    k.Move(*to);
  } else {
    k.Consume();
  }
}

// Left and right: lots and price step in their fields, the order buttons move along their rows.
void OrderPanelSideways(PanelKey& k, int direction) {
  ITradingKeys& panel = k.panel_;
  const bool left = direction < 0;
  // Returning without Consume leaves the arrow to the box's own editor.
  if (k.At(C::ComboBox1)) return;
  if (k.At(C::XPEdit1)) {
    k.StepLots(C::XPEdit1, C::UpDown1, direction);
  } else if (k.At(C::XPEdit2)) {
    // The price step does not go through PanelKey, so the key has to be consumed separately;
    // StepLots does that itself.
    panel.StepMainPrice(direction);
    k.Consume();
  } else if (k.At(C::XPEdit1001)) {
    k.StepLots(C::XPEdit1001, C::UpDown1001, direction);
  } else if (k.At(C::XPEdit1002)) {
    panel.StepSimplePrice(direction);
    k.Consume();
  } else {
    // The order buttons' rows, left to right; the check boxes lead back to 查可开.
    static constexpr std::array<std::array<C, 3>, 3> kRows = {{{C::XPButton33, C::XPButton34, C::XPButton37},
                                                                {C::XPButton32, C::XPButton2, C::XPButton35},
                                                                {C::XPButton38, C::XPButton39, C::XPButton39}}};
    std::optional<C> to;
    for (const auto& row : kRows) {
      // A row of two buttons repeats its second one to fill the array; equal entries make index 1
      // the last.
      const int last = row[1] == row[2] ? 1 : 2;
      for (int i = 0; i <= last && !to; ++i) {
        if (!k.At(row[static_cast<std::size_t>(i)])) continue;
        const int j = i + direction;
        // At the end of a row the target is the button itself, so the focus stays and the key is
        // consumed. Right from XPButton37 gives j = 3, past last = 2, and keeps XPButton37; left
        // from XPButton39 gives j = 0, XPButton38.
        to = j >= 0 && j <= last ? row[static_cast<std::size_t>(j)] : row[static_cast<std::size_t>(i)];
      }
    }
    if (!to && left && (k.At(C::CheckBox4) || k.At(C::CheckBox1))) to = C::XPButton39;
    if (to) {
      k.Move(*to);
    } else {
      k.Consume();
    }
  }
}

// Digits choose in the boxes and send from the order buttons' area; + and . jump and ask.
void OrderPanelCharacterKeys(PanelKey& k) {
  ITradingKeys& panel = k.panel_;
  const int key = k.Key();
  // Digits act on orders only with the focus inside OwnerDrawPanel1 and keyboard operation
  // switched on; otherwise they go on as ordinary typing.
  const bool orderArea = k.At(C::OwnerDrawPanel1) && panel.KeyboardOp();
  const int digit = DigitOf(key);
  // Indexed by the digit itself: 1 presses XPButton32 and 6 presses XPButton37. Entry 0 is not
  // read, because digit 0 takes the cancel-all branch.
  static constexpr std::array<C, 7> kOrderButtons = {C::XPButton38, C::XPButton32, C::XPButton2, C::XPButton35,
                                                     C::XPButton33, C::XPButton34, C::XPButton37};
  switch (digit) {
    case 1:
      if (k.At(C::ComboBox5) || k.At(C::ComboBox1005)) {
        k.Select(k.At(C::ComboBox5) ? C::ComboBox5 : C::ComboBox1005, "1.限价");
        // The return matters: digit and orderArea were worked out before Consume, so going on to
        // the tests below could make the same key press an order button as well.
        return;
      }
      if (k.At(C::ComboBox1002)) return k.Select(C::ComboBox1002, "1.开仓");
      if (k.At(C::XPButton1033)) return k.Move(C::XPButton1032);
      break;
    case 2:
      if (k.At(C::ComboBox1002)) return k.Select(C::ComboBox1002, "2.平今");
      break;
    case 3:
      // Digit 3 is swallowed in these boxes without choosing anything.
      if (k.At(C::ComboBox5) || k.At(C::ComboBox1005)) return k.Consume();
      if (k.At(C::ComboBox1002)) return k.Select(C::ComboBox1002, "3.平仓");
      if (k.At(C::XPButton1032)) return k.Move(C::XPButton1033);
      break;
    default:
      break;
  }
  if (digit == 0 && orderArea) {
    panel.OnOrderCancelAllClick();
    k.Consume();
  } else if (digit >= 1 && digit <= 6 && orderArea) {
    panel.PressOrderButton(kOrderButtons[static_cast<std::size_t>(digit)]);
    k.Consume();
  } else if ((key == plat::VK_ADD || key == plat::VK_OEM_PLUS) && panel.KeyboardOp()) {
    // The key goes back and forth: from the order area to ComboBox1, from anywhere else in the
    // panel to XPButton39.
    k.Move(orderArea ? C::ComboBox1 : C::XPButton39);
  } else if ((key == plat::VK_DECIMAL || key == plat::VK_OEM_PERIOD) && orderArea) {
    panel.AskOpenableVolume();
    k.Consume();
  }
}

void OrderPanelKeys(PanelKey& k) {
  switch (k.Key()) {
    case plat::VK_RETURN:
      // Enter outside the chain is not consumed, so a focused button still receives it. Up and
      // Down differ: they are consumed even when they lead nowhere.
      if (std::optional<C> to = EnterChain(k)) k.Move(*to);
      return;
    case plat::VK_DOWN: return OrderPanelDown(k);
    case plat::VK_UP: return OrderPanelUp(k);
    case plat::VK_LEFT: return OrderPanelSideways(k, -1);
    case plat::VK_RIGHT: return OrderPanelSideways(k, 1);
    default: return OrderPanelCharacterKeys(k);
  }
}

void LoginPanelKeys(PanelKey& k) {
  switch (k.Key()) {
    case plat::VK_RETURN:
    case plat::VK_DOWN:
      if (k.At(C::XPEdit4)) return k.Move(C::XPEdit5);
      // Down is swallowed when it has no target, while Enter in XPEdit5 passes on to the control.
      if (k.Key() == plat::VK_DOWN) k.Consume();
      return;
    case plat::VK_UP:
      if (k.At(C::XPEdit5)) return k.Move(C::XPEdit4);
      k.Consume();
      return;
    default:
      return;
  }
}

void QuickDealKeys(PanelKey& k) {
  ITradingKeys& panel = k.panel_;
  // The six buttons from left to right.
  static constexpr std::array<C, 6> kBar = {C::XPButton42, C::XPButton45, C::XPButton47,
                                            C::XPButton43, C::XPButton44, C::XPButton46};
  auto barIndex = [&]() -> int {
    for (std::size_t i = 0; i < kBar.size(); ++i) {
      if (k.At(kBar[i])) return static_cast<int>(i);
    }
    return -1;
  };
  const int key = k.Key();
  const int onBar = barIndex();
  switch (key) {
    case plat::VK_RETURN:
      if (k.At(C::XPPriceEdit2)) return k.Move(C::XPButton42);
      if (k.At(C::XPEdit12)) return k.Move(k.Either(C::XPPriceEdit2, C::XPButton42));
      if (k.At(C::XPComboBox8)) return k.Move(C::XPEdit12);
      // Enter on one of the bar's buttons is left for the button.
      return;
    case plat::VK_LEFT:
      if (onBar > 0) return k.Move(kBar[static_cast<std::size_t>(onBar - 1)]);
      // From the first button Left leaves the bar for the fields, passing over XPPriceEdit2 while
      // it is disabled. The order does not wrap: Left in XPComboBox8 and Right on the last button
      // are only consumed.
      if (onBar == 0) return k.Move(k.Either(C::XPPriceEdit2, C::XPEdit12));
      if (k.At(C::XPPriceEdit2)) return k.Move(C::XPEdit12);
      if (k.At(C::XPEdit12)) return k.Move(C::XPComboBox8);
      return k.Consume();
    case plat::VK_RIGHT:
      if (k.At(C::XPComboBox8)) return k.Move(C::XPEdit12);
      if (k.At(C::XPEdit12)) return k.Move(k.Either(C::XPPriceEdit2, C::XPButton42));
      if (k.At(C::XPPriceEdit2)) return k.Move(C::XPButton42);
      if (onBar >= 0 && onBar < 5) return k.Move(kBar[static_cast<std::size_t>(onBar + 1)]);
      return k.Consume();
    case plat::VK_UP:
    case plat::VK_DOWN: {
      const int direction = key == plat::VK_UP ? 1 : -1;
      const bool simple = panel.SimpleUI();
      if (k.At(C::XPEdit12)) {
        // The step is made in the order panel's own lots edit, of the simple or the main panel,
        // and the text is then copied to XPEdit12, so both show the same number. StepLots also
        // consumes the key.
        const int lots = simple ? k.StepLots(C::XPEdit1001, C::UpDown1001, direction)
                                : k.StepLots(C::XPEdit1, C::UpDown1, direction);
        panel.SetText(C::XPEdit12, panel.Text(simple ? C::XPEdit1001 : C::XPEdit1));
        panel.SetUpDownPosition(C::XPUpDown1, lots);
        return;
      }
      if (k.At(C::XPPriceEdit2)) {
        simple ? panel.StepSimplePrice(direction) : panel.StepMainPrice(direction);
        // Copied after the step, since the step changes the order panel's price field and the bar
        // only mirrors it.
        panel.SetText(C::XPPriceEdit2, panel.Text(simple ? C::XPEdit1002 : C::XPEdit2));
        return k.Consume();
      }
      // Up and Down stay with the box, so it can step through its own list.
      if (k.At(C::XPComboBox8)) return;
      return k.Consume();
    }
    default: {
      const int digit = DigitOf(key);
      // Here a digit only moves the focus, 1 to XPButton42 and 6 to XPButton46, whereas in the
      // order area it presses the button at once.
      if (onBar >= 0 && digit >= 1 && digit <= 6) k.Move(kBar[static_cast<std::size_t>(digit - 1)]);
      return;
    }
  }
}

}  // namespace

// The caller runs this before its hot keys, so a key used here starts no command. A key left alone
// goes on to the hot keys and the focused window under the caller's own rules.
void TradingPanelKeys(ITradingKeys& panel, plat::MSG& msg, plat::HWND focus) {
  PanelKey k(panel, msg, focus);
  const int key = k.Key();
  if (k.At(C::Panel7) && panel.StateNumber() >= 12 && key >= plat::VK_F1 && key <= plat::VK_F9) {
    const int node = key - plat::VK_F1;
    // F1 is node 0 and F9 node 8. With five nodes F6 gives node 5, fails this test and stays
    // available as a hot key.
    if (node < panel.TreeNodeCount()) {
      // Consumed even when the node is already selected or the change is refused, so the same
      // press does not also run a hot key.
      k.Consume();
      if (node != panel.SelectedTreeNode()) {
        bool allow = true;
        panel.TreeNodeChanging(node, allow);
        if (allow) panel.TreeNodeChanged(node);
      }
    }
  }
  // A function key used above must not reach the order keys. In the other two branches a consumed
  // key reads as 0, which matches no case and is no digit, so nothing happens there.
  if (!k.Consumed() && (k.At(C::Panel12) || k.At(C::Panel1012))) {
    OrderPanelKeys(k);
  } else if (k.At(C::Panel11)) {
    LoginPanelKeys(k);
  } else if (k.At(C::PanelQuickDeal)) {
    QuickDealKeys(k);
  }
}

}  // namespace zenterm
