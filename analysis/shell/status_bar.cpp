// The status bar's window, its panels' layout and mouse handlers, the ticker's scroll step and the
// hint tooltip. The painters are in status_panels.cpp.
#include "analysis/shell/shell_context.h"
#include "analysis/shell/status_bar.h"

#include <QEnterEvent>
#include <QPointer>
#include <algorithm>

#include "analysis/controls/owner_draw_panel.h"
#include "analysis/core/news_index.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/tooltip.h"
#include "analysis/shell/view_navigation.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Panel widths in pixels. The clock, lamp and page name take 36 + 73 + 82 = 191 from the right,
// the indices up to 369 from the left, and the ticker gets what remains: 240 on a bar 800 wide.
constexpr int kIndexWidth = 369;
constexpr int kPageNameWidth = 82;
constexpr int kLampWidth = 73;
constexpr int kClockWidth = 36;
constexpr int kIndexSplitX = 182;      // a double click right of it opens market 1's index
// Half of kTickerGap, so the hit ranges of two neighbouring headlines meet in the middle of the
// gap without overlapping. Change the two together.
constexpr int kHitSlack = 15;
constexpr int kHintDrop = 21;
constexpr int kHintLift = 32;
constexpr int kHintBytes = 63;
constexpr std::int8_t kCmdNews = 44;

// The lamp panel reports the mouse entering and leaving it: its hint shows meanwhile.
class LampPanel : public TOwnerDrawPanel {
 public:
  using TOwnerDrawPanel::TOwnerDrawPanel;
  std::function<void(bool inside)> OnHover;

 protected:
  void enterEvent(QEnterEvent* e) override {
    TOwnerDrawPanel::enterEvent(e);
    if (OnHover) OnHover(true);
  }
  void leaveEvent(QEvent* e) override {
    TOwnerDrawPanel::leaveEvent(e);
    if (OnHover) OnHover(false);
  }
};

}  // namespace

// StatusBar: lays its panels out, runs Timer2 and opens the pop-up menus.
class TStatusBar::Bar : public TPanel {
 public:
  Bar(TStatusBar& owner, QWidget* parent) : TPanel(parent, "TPanel"), owner_(owner) {
    SetBevelOuter(bvNone);
    resize(parent ? parent->width() : 800, kStatusBarHeight);
  }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    switch (msg) {
      case plat::WM_TIMER:
        // Other timer ids fall through to the base class; this one is used up here.
        if (wParam == kTickerTimerId) {
          owner_.Timer2Timer();
          return 0;
        }
        break;
      // Breaks instead of returning, so the base class still gets the size message after the
      // panels have moved.
      case plat::WM_SIZE:
        owner_.LayoutPanels();
        break;
      case plat::WM_CONTEXTMENU:
        owner_.ContextMenu(static_cast<plat::HWND>(wParam), plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
        return 0;
      default:
        break;
    }
    return TPanel::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TStatusBar& owner_;
};

// The head's left edge stands at panelWidth - position. With a panel of 240 and a head of 100 the
// head has left at position 340. Its follower then stands at 240 - 340 + 100 + 30 = 30, and the
// new position 240 - 30 = 210 puts it at that same 30, so popping the head causes no jump.
void StepTicker(std::deque<NewsTickerItem>& items, int& position, int panelWidth) {
  if (items.empty()) return;
  ++position;
  if (position < static_cast<int>(items.front().width) + panelWidth) return;
  position = 0;
  if (items.size() > 1) {
    items.pop_front();
    position = panelWidth - kTickerGap;
  }
}

int TickerItemAt(const std::deque<NewsTickerItem>& items, int position, int panelWidth, int x) {
  // From here p is x measured from the left edge of the item being tested. With a panel of 240,
  // position 100 and a first headline of 60, x = 214 gives p = 74, still the first item; x = 215
  // gives 75, which becomes -15 after the subtraction and hits the second.
  int p = position + x - panelWidth;
  if (p < -kHitSlack) return -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int width = static_cast<int>(items[i].width);
    if (p < width + kHitSlack) return static_cast<int>(i);
    p -= width + kTickerGap;
  }
  return -1;
}

plat::POINT HintPosition(plat::POINT cursor, plat::SIZE tip, const plat::RECT& frame) {
  plat::POINT at{cursor.x, cursor.y + kHintDrop};
  // With the cursor at 700, a tip 20 high and the frame's bottom at 730, 721 + 20 is too low, so
  // the top becomes 721 - 20 - 32 = 669 and the tip ends 11 pixels above the cursor. Neither
  // coordinate is moved below 0.
  if (at.y + tip.cy > frame.bottom) at.y = std::max(0, at.y - tip.cy - kHintLift);
  if (at.x + tip.cx > frame.right) at.x = std::max(0, static_cast<int>(frame.right) - tip.cx);
  return at;
}

TStatusBar::TStatusBar(TMFrame& frame, QWidget* parent) : frame_(frame), bar_(new Bar(*this, parent)) {
  auto make = [&](int n, auto draw) {
    // Number 5 has to be a LampPanel, because the static_cast that sets OnHover below relies on
    // it.
    TOwnerDrawPanel* panel = n == 5 ? new LampPanel(bar_) : new TOwnerDrawPanel(bar_);
    panel->SetBevelOuter(bvNone);
    panel->OnDraw = [this, draw](TObject*, plat::HDC dc, plat::RECT& r) { (this->*draw)(dc, r); };
    panels_[n] = panel;
  };
  make(2, &TStatusBar::Panel2Draw);
  make(1, &TStatusBar::Panel1Draw);
  make(3, &TStatusBar::Panel3Draw);
  make(5, &TStatusBar::Panel5Draw);
  make(6, &TStatusBar::Panel6Draw);
  panels_[2]->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int) {
    if (b == mbLeft && (s & ssDouble)) Panel2DblClick(x);
  };
  panels_[1]->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int) {
    if (b == mbLeft && (s & ssDouble)) Panel1DblClick(x);
  };
  panels_[3]->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int, int) {
    // The second press of a double click is left out, so it does not open the menu again.
    if (b == mbLeft && !(s & ssDouble)) Panel3Click();
  };
  static_cast<LampPanel*>(panels_[5])->OnHover = [this](bool inside) { LampHover(inside); };
  LayoutPanels();
  if (parent) {
    bar_->show();
    // Slots 0 and 4 of the array stay null, hence the test.
    for (TOwnerDrawPanel* panel : panels_) {
      if (panel) panel->show();
    }
  }
  // The timer belongs to the bar's window, so its messages arrive in Bar::WndProc, and
  // FrameClosing must stop it with the same handle and id.
  plat::SetTimer(bar_->Handle(), kTickerTimerId, kTickerIntervalMs);
}

TStatusBar::~TStatusBar() {
  tip_.reset();
  // The pointer is null when the frame's window has already destroyed the bar; deleting null does
  // nothing.
  delete bar_.data();
}

QWidget* TStatusBar::Widget() const { return bar_.data(); }

void TStatusBar::LayoutPanels() {
  // Does nothing until Panel1 exists; the constructor calls this itself once all five panels are
  // made.
  if (!panels_[1]) return;
  const int width = bar_->width();
  const int height = bar_->height();
  int right = width;
  for (auto [n, w] : {std::pair{6, kClockWidth}, {5, kLampWidth}, {3, kPageNameWidth}}) {
    right -= w;
    panels_[n]->SetBounds(right, 0, w, height);
  }
  // On a narrow bar the ticker shrinks first, then the indices: at width 400, right is 209, so the
  // indices get 209 and the ticker 0. A negative right counts as 0 here.
  const int index = std::min(kIndexWidth, std::max(0, right));
  panels_[2]->SetBounds(0, 0, index, height);
  panels_[1]->SetBounds(index, 0, std::max(0, right - index), height);
}

void TStatusBar::Repaint(int panel, bool now) {
  if (!panels_[panel]) return;
  // No background erase is asked for, since each painter fills its whole rectangle.
  plat::InvalidateRect(panels_[panel]->Handle(), nullptr, false);
  if (now) plat::UpdateWindow(panels_[panel]->Handle());
}

void TStatusBar::InvalidateLamp() { Repaint(5, false); }
void TStatusBar::InvalidateClock() { Repaint(6, false); }
void TStatusBar::InvalidateIndex() { Repaint(2, false); }
void TStatusBar::InvalidatePageName() { Repaint(3, true); }

void TStatusBar::SetVisible(bool visible) {
  if (bar_) bar_->setVisible(visible);
}

void TStatusBar::FrameClosing() {
  // Set for good: AppHint tests it, so a late hint cannot create a new tooltip on the closing
  // frame.
  closed_ = true;
  if (bar_) plat::KillTimer(bar_->Handle(), kTickerTimerId);
  tip_.reset();
}

// ---- Mouse

void TStatusBar::Panel2DblClick(int x) { frame_.ExecCommand(x > kIndexSplitX ? 34 : 32); }

void TStatusBar::Panel1DblClick(int x) {
  const int hit = TickerItemAt(frame_.newsTicker, tickerPosition, panels_[1]->Width(), x);
  TMultiViewMain* page = frame_.Page();
  if (hit < 0 || !page) {
    frame_.ExecCommand(kCmdNews);
    return;
  }
  // A copy, not a reference: StepTicker may pop this item from the deque while the page is being
  // opened.
  const std::string headline = frame_.newsTicker[static_cast<std::size_t>(hit)].headline;
  VIEW_ATTR_12 attr;
  InitViewAttr(page->Shell(), kViewNews, &attr);
  bool reused = false;
  TMultiViewChild* news = BringUpView(*page, attr, true, nullptr, reused);
  NewsEntry entry{};
  // Headlines are kept in UTF-8 but looked up in GBK. When no entry is found, the news page still
  // opens, only without an article selected.
  if (news && page->Shell().App().News().Find(0, plat::Utf8ToGbk(headline), entry)) {
    // Posted, not sent, so the page handles it from the message loop after this handler has
    // returned.
    plat::PostMessage(news->Handle(), WM_NEWS_OPEN, entry.Type(), static_cast<plat::LPARAM>(entry.id));
  }
}

void TStatusBar::Panel3Click() {
  TFrameMenus* menus = frame_.Menus();
  if (!menus) return;
  plat::POINT at{panels_[3]->Width() + 1, 0};
  plat::ClientToScreen(panels_[3]->Handle(), at);
  TrackItemsPopup(menus->PopupMenu2, at.x, at.y, frame_.Handle());
}

void TStatusBar::ContextMenu(plat::HWND clicked, int x, int y) {
  // The page name panel has one menu for both buttons, placed beside the panel, so the click
  // position is ignored.
  if (clicked == panels_[3]->Handle()) {
    Panel3Click();
    return;
  }
  if (TFrameMenus* menus = frame_.Menus()) TrackItemsPopup(menus->PopupMenu1, x, y, frame_.Handle());
}

// ---- Ticker

void TStatusBar::Timer2Timer() {
  if (frame_.newsTicker.empty()) return;
  StepTicker(frame_.newsTicker, tickerPosition, panels_[1]->Width());
  // Painted at once rather than with the next idle paint, so that each one-pixel step shows.
  Repaint(1, true);
}

// ---- Hints

void TStatusBar::LampHover(bool inside) {
  if (inside == lampHint_) return;
  lampHint_ = inside;
  AppHint(inside ? frame_.lamp.hint : std::string());
}

void TStatusBar::AppHint(const std::string& hint) {
  // A hint that begins with '^' is not shown here. An empty one goes on and replaces the tooltip's
  // text, which is how LampHover ends its hint.
  if (closed_ || (!hint.empty() && hint[0] == '^')) return;
  const plat::HWND owner = frame_.Handle();
  if (!tip_) tip_ = std::make_unique<EToolTip>(owner);
  // The limit counts GBK bytes, where a Chinese character takes two, so 63 bytes hold at most 31
  // of them.
  const std::string text = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(hint), kHintBytes));
  plat::POINT cursor{};
  plat::GetCursorPos(cursor);
  plat::RECT frame{};
  plat::GetWindowRect(owner, frame);
  // The position is worked out in screen coordinates, like the cursor and the frame's rectangle,
  // and only then converted to the frame's client area for Show.
  plat::POINT at = HintPosition(cursor, tip_->SetText(text), frame);
  plat::ScreenToClient(owner, at);
  tip_->Show(at, text);
}

}  // namespace zenterm
