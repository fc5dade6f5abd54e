// Where the trading panel's pages, order panels and buttons stand in each state, docked or
// floating, and the floating frame's hit codes.
#include <algorithm>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"

namespace zenterm {
namespace {

// Caps the order panel's height: a taller area still gives it 214 pixels, a shorter one gives it
// what there is.
constexpr int kSplitterMinimum = 214;

// Makes a rectangle that is to be shown. Negative sizes become 0, so a very small panel gives
// empty rectangles and not inverted ones.
TradeRect At(int x, int y, int w, int h) { return TradeRect{x, y, std::max(0, w), std::max(0, h), true}; }

}  // namespace

// The codes are those of the Windows WM_NCHITTEST results: 1 client, 2 caption, 10 to 17 the
// borders and corners. Corners are 3 by 3 pixels and are tested before the plain sides; at width
// 400 the point (398, 1) gives 14, the top right. Docked, the whole panel counts as client area.
int TradePanelHitTest(int x, int y, int width, int height, bool docked) {
  if (docked) return 1;
  const bool left = x < 3, right = x >= width - 3;
  if (y < 3) return left ? 13 : right ? 14 : 12;
  if (y >= height - 3) return left ? 16 : right ? 17 : 15;
  if (left) return 10;
  if (right) return 11;
  return y < 24 ? 2 : 1;
}

// Works on numbers alone and touches no widget. States with a single full page return from the
// first switch; the trading states pick a page in the second and share the geometry after it.
// Rectangles that are not set here are the ones ApplyLayout hides.
TradeLayout ComputeTradeLayout(const TradeLayoutInput& in) {
  TradeLayout l;
  const int W = in.width, H = in.height, T = in.treeWidth, TH = in.tabHeight, S = in.closeWidth, B = in.hideWidth;
  const int edge = in.docked ? 0 : 3;
  const int x0 = in.docked ? T + 3 : 3;
  // Floating, 24 covers the 3 pixel border and the 21 pixel title band, and the tab strip follows.
  // With tabs 22 high and H at 300, the page runs from 46 for 251 pixels and ends at 297, just
  // above the lower border.
  const int y0 = in.docked ? 0 : TH + 24;
  const int hc = in.docked ? H : H - TH - 27;
  const int wc = W - (in.docked ? T + 3 : 6) - S;
  const int wp = std::clamp(W - S - B - (in.docked ? T + 3 : 6), 0, kOrderPanelMaxWidth);
  const int hp = std::max(0, std::min(kSplitterMinimum, hc));
  // The width the order panel takes from the page, 0 when hidden. The reported orderPanelWidth
  // keeps the full value either way.
  const int wv = in.orderPanelHidden ? 0 : wp;
  l.orderPanelWidth = wp;
  l.orderPanelHeight = hp;
  const TradeRect full = in.docked ? At(0, 0, W, H) : At(3, 24, W - 6, H - 27);

  switch (in.state) {
    case 0: case 3: case 4: case 5: l.loginPage = full; return l;
    case 1: case 2: case 7: case 8: l.messagePage = full; return l;
    case 9: l.reviewPage = full; return l;
    case 20:
      l.messagePage = in.docked ? At(1, 0, W - 2 - S, H) : At(3, 24, W - 6 - S, H - 27);
      l.buttonColumn = At(W - in.buttonsWidth - edge, in.docked ? 0 : 24, in.buttonsWidth, in.docked ? H : H - 27);
      return l;
    default: break;
  }
  TradeRect* page = nullptr;
  bool orderPanel = false;
  // The index is both the tree row and the tab. Bank transfer has 9 because rows 7 and 8,
  // parameters and help, have no page of their own here.
  switch (in.state) {
    case 12: l.tabIndex = 0; page = &l.lists; orderPanel = true; break;
    case 13: l.tabIndex = 1; page = &l.lists; orderPanel = true; break;
    case 14: l.tabIndex = 2; page = &l.tradesPage; orderPanel = true; break;
    case 15: l.tabIndex = 3; page = &l.lists; orderPanel = true; break;
    case 22: l.tabIndex = 4; page = &l.conditions; break;
    case 16: l.tabIndex = 5; page = &l.queries; break;
    case 21: l.tabIndex = 6; page = &l.logs; break;
    case 17: l.tabIndex = 9; page = &l.banks; break;
    // LayOutForState returns on this flag before applying anything, so the previous arrangement
    // stays on screen.
    default: l.changed = false; return l;   // 6, 10, 11, 18, 19 and anything else
  }
  if (in.docked) l.tree = At(1, 0, T, H);
  else l.tabs = At(3, 24, W - 6, TH);
  l.buttonColumn = At(W - in.buttonsWidth - edge, y0, in.buttonsWidth, hc);
  if (!orderPanel) {
    *page = At(x0, y0, wc, hc);
    return l;
  }
  // Docked with W 1000, T 120, S 18, B 10 and an order panel 300 wide, wc is 859 and wq 547. The
  // main layout then has the page at 123 to 670, the order panel from 672 and the hide button from
  // 972, ending where the close column begins at 982.
  const int wq = wc - wv - B - 2;
  if (in.simpleUI) {
    if (!in.orderPanelHidden) l.simpleOrderPanel = At(x0, y0, wp, hp);
    // One pixel higher and one taller than the order panel, so both end on the same lower line.
    l.hideButton = At(x0 + wv, y0 - 1, B, hp + 1);
    *page = At(x0 + wv + B + 1, y0, wq, hc);
  } else {
    *page = At(x0, y0, wq, hc);
    if (!in.orderPanelHidden) l.mainOrderPanel = At(W - edge - wv - B - S, y0, wp, hp);
    l.hideButton = At(W - edge - B - S, y0 - 1, B, hp + 1);
  }
  return l;
}

// Reads the live sizes of the widgets. The close, hide and button column widths are not set here
// and keep the defaults of TradeLayoutInput.
TradeLayout TTradePanel::CurrentLayout() const {
  TradeLayoutInput in;
  in.state = state_;
  in.width = w_->Panel7->width();
  in.height = w_->Panel7->height();
  in.docked = docked_;
  in.simpleUI = settings.SimpleUI != 0;
  in.orderPanelHidden = collapseTag_ != 0;
  in.treeWidth = w_->XPTreeView1->width();
  in.tabHeight = w_->XPTabControl1->height();
  return ComputeTradeLayout(in);
}

void TTradePanel::ApplyLayout(const TradeLayout& l) {
  TradePanelWidgets& w = *w_;
  auto place = [](QWidget* widget, const TradeRect& r) {
    if (!r.shown) {
      widget->hide();
      return;
    }
    // The geometry is set before showing, so a page does not appear at its old place first.
    widget->setGeometry(r.x, r.y, r.w, r.h);
    widget->show();
  };
  // Selecting the row and tab below would otherwise emit change signals as if the user had picked
  // them.
  const QSignalBlocker block(w.XPTreeView1);
  const QSignalBlocker blockTabs(w.XPTabControl1);
  w.XPButton48->setToolTip(QString::fromUtf8(collapseTag_ ? "显示" : "隐藏"));
  // The chevron's painter reads the copy in the widgets, so it is updated first, and the button is
  // repainted only on a change.
  if (w.collapseTag != collapseTag_) {
    w.collapseTag = collapseTag_;
    w.XPButton48->Invalidate();
  }
  place(w.XPTreeView1, l.tree);
  place(w.XPTabControl1, l.tabs);
  place(login_->LoginWidget(), l.loginPage);
  place(login_->MessageWidget(), l.messagePage);
  place(w.Panel21, l.reviewPage);
  place(w.Panel4, l.lists);
  // The lists area keeps its size across the trading pages but not its arrangement.
  if (l.lists.shown) ListsPart().Views().Area().Panel4Resize();
  place(w.Panel14, l.tradesPage);
  place(w.XPTabControl2, l.queries);
  place(w.XPTabControl3, l.banks);
  place(w.XPTabControl4, l.conditions);
  place(w.XPTabControl5, l.logs);
  place(w.Panel12, l.mainOrderPanel);
  place(w.Panel1012, l.simpleOrderPanel);
  place(w.XPButton48, l.hideButton);
  place(w.Panel20, l.buttonColumn);
  tabIndex_ = l.tabIndex;
  if (l.tabIndex >= 0) w.XPTreeView1->setCurrentRow(l.tabIndex);
  if (l.tabIndex >= 0 && l.tabIndex < w.XPTabControl1->count()) w.XPTabControl1->setCurrentIndex(l.tabIndex);
  // These come after the placing, when the pages already have their new sizes.
  if (l.loginPage.shown) login_->LayOutLogin();
  if (l.messagePage.shown) login_->LayOutMessage(state_);
  if (l.messagePage.shown && state_ != kStateScripts) login_->FocusNextStep();
  if (l.reviewPage.shown) Stops().FocusReviewPage();
}

void TTradePanel::LayOutForState(bool byProgram) {
  const TradeLayout layout = CurrentLayout();
  if (!layout.changed) return;
  ApplyLayout(layout);
  ListsPart().FollowOrderTag();
  // Relies on the order tabs' states being consecutive numbers.
  const bool orderTab = state_ >= kStateTrading && state_ <= kStatePositionTab;
  if (byProgram && collapseTag_ == 0 && orderTab) {
    QWidget* panel = settings.SimpleUI ? w_->Panel1012 : w_->Panel12;
    panel->setFocus();
  }
}

void TTradePanel::ToggleOrderPanel() {
  collapseTag_ = collapseTag_ != 0 ? 0 : 1;
  // False keeps the focus from jumping into the order panel when it opens. On collapse the focus
  // goes to the list of the current tab instead, as a hidden panel cannot hold it.
  LayOutForState(false);
  if (collapseTag_ == 0) return;
  TradeListViews& lists = ListsPart().Views();
  TXPListView* list = nullptr;
  if (state_ == kStateTrading || state_ == kStatePositionTab) list = &lists.XPListView3();
  if (state_ == kStateOrderTab) list = &lists.XPListView1();
  if (state_ == kStateTradeTab) list = &lists.XPListView2();
  if (list) list->SetFocus();
}

}  // namespace zenterm
