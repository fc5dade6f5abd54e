#include "analysis/controls/std_tabs.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {
constexpr int kRowLeft = 2;   // the first tab's left and top
constexpr int kRowTop = 2;
}  // namespace

TCustomTabControl::TCustomTabControl(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  SetTabStop(true);
  resize(289, 193);
}

void TCustomTabControl::SetTabs(std::vector<std::string> tabs) {
  tabs_ = std::move(tabs);
  if (tabIndex_ >= TabCount()) tabIndex_ = TabCount() - 1;
  if (tabIndex_ < 0 && !tabs_.empty()) tabIndex_ = 0;
  Invalidate();
}

void TCustomTabControl::SetTabIndex(int i) {
  if (i < -1 || i >= TabCount() || i == tabIndex_) return;
  tabIndex_ = i;
  TabChanged();
  Invalidate();
}

bool TCustomTabControl::UserSelect(int index) {
  if (index < 0 || index >= TabCount() || index == tabIndex_) return false;
  bool allow = true;
  QPointer<QWidget> alive(this);
  if (OnChanging) OnChanging(this, allow);
  if (!alive || !allow) return false;
  SetTabIndex(index);
  if (alive && OnChange) OnChange(this);
  return true;
}

int TCustomTabControl::TextWidth(const std::string& s) const {
  GdiHandle dc(CreateCompatibleDC(nullptr));
  SelectObject(dc.get(), Font().Handle());
  SIZE sz;
  GetTextExtentPoint32(dc.get(), s, sz);
  return sz.cx;
}

int TCustomTabControl::TabHeight() const { return std::abs(Font().Height()) + 9; }

RECT TCustomTabControl::TabRect(int i) const {
  if (i < 0 || i >= TabCount()) return RECT{};
  int x = kRowLeft;
  for (int k = 0; k < i; ++k) x += TextWidth(tabs_[static_cast<std::size_t>(k)]) + 14;
  return RECT{x, kRowTop, x + TextWidth(tabs_[static_cast<std::size_t>(i)]) + 14, kRowTop + TabHeight()};
}

RECT TCustomTabControl::DisplayRect() const {
  RECT c = ClientRect();
  int top = tabs_.empty() ? 0 : kRowTop + TabHeight();
  return RECT{4, top + 4, std::max(c.right - 6, 4), std::max(c.bottom - 6, top + 4)};
}

void TCustomTabControl::FontChanged() { Invalidate(); }

LRESULT TCustomTabControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (int i = 0; i < TabCount(); ++i)
        if (PtInRect(TabRect(i), p)) {
          if (TabStop() && !Focused()) SetFocus();
          UserSelect(i);
          break;
        }
      break;
    }
    case WM_KEYDOWN: {
      bool ctrlTab = wParam == VK_TAB && (KeyboardShift() & ssCtrl);
      if (wParam == VK_LEFT || wParam == VK_RIGHT || ctrlTab) {
        int step = wParam == VK_LEFT || (ctrlTab && (KeyboardShift() & ssShift)) ? -1 : 1;
        int next = tabIndex_ + step;
        if (ctrlTab && TabCount() > 0) next = (next + TabCount()) % TabCount();
        UserSelect(next);
        return 0;
      }
      break;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

// The classic look: raised tabs, the selected one larger and joined to a raised body.
void TCustomTabControl::PaintWindow(HDC dc) {
  RECT c = ClientRect();
  FillSolid(dc, c, GetSysColor(COLOR_BTNFACE));
  if (tabs_.empty()) return;
  RECT body{0, kRowTop + TabHeight(), c.right, c.bottom};
  DrawEdge(dc, body, EDGE_RAISED, BF_RECT);
  DcSaver saved(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Enabled() ? ColorToRGB(Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
  for (int i = 0; i < TabCount(); ++i) {
    RECT r = TabRect(i);
    if (i == tabIndex_) {
      r.left -= 2;
      r.top -= 2;
      r.right += 2;
      r.bottom += 1;
    }
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    RECT text = r;
    DrawText(dc, tabs_[static_cast<std::size_t>(i)], text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (i == tabIndex_ && Focused()) {
      RECT f = r;
      InflateRect(f, -3, -3);
      DrawFocusRect(dc, f);
    }
  }
}

// ---- TTabControl ----

TTabControl::TTabControl(QWidget* parent, std::string_view className) : TCustomTabControl(parent, className) {}

// ---- TTabSheet ----

TTabSheet::TTabSheet(TPageControl& owner) : TWinControl(&owner, "TTabSheet"), owner_(owner) {}

int TTabSheet::PageIndex() const {
  for (int i = 0; i < owner_.PageCount(); ++i)
    if (owner_.Pages(i) == this) return i;
  return -1;
}

// A sheet takes its page control's colour.
void TTabSheet::PaintWindow(HDC dc) { FillSolid(dc, ClientRect(), ColorToRGB(owner_.Color())); }

LRESULT TTabSheet::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    if (wParam) FillSolid(reinterpret_cast<HDC>(wParam), RECT{0, 0, width(), height()}, ColorToRGB(owner_.Color()));
    return 1;
  }
  if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC) return owner_.Perform(msg, wParam, lParam);
  if (msg == CM_TEXTCHANGED) owner_.UpdateTabs();
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

// ---- TPageControl ----

TPageControl::TPageControl(QWidget* parent, std::string_view className) : TCustomTabControl(parent, className) {}

TPageControl::~TPageControl() {
  // The sheets go while the control is whole.
  pages_.clear();
}

TTabSheet* TPageControl::AddPage(std::string_view caption) {
  auto page = std::make_unique<TTabSheet>(*this);
  page->SetCaption(caption);
  pages_.push_back(std::move(page));
  UpdateTabs();
  PlacePages();
  return pages_.back().get();
}

void TPageControl::UpdateTabs() {
  std::vector<std::string> captions;
  for (auto& p : pages_) captions.push_back(p->Caption());
  SetTabs(std::move(captions));
  PlacePages();
}

TTabSheet* TPageControl::ActivePage() const { return TabIndex() >= 0 ? Pages(TabIndex()) : nullptr; }

void TPageControl::SetActivePage(TTabSheet* page) { SetTabIndex(page ? page->PageIndex() : -1); }

void TPageControl::TabChanged() { PlacePages(); }

void TPageControl::PlacePages() {
  RECT d = DisplayRect();
  int i = NcInset();
  QWidget* focus = QApplication::focusWidget();
  for (int k = 0; k < PageCount(); ++k) {
    TTabSheet* p = Pages(k);
    p->SetBounds(d.left + i, d.top + i, d.right - d.left, d.bottom - d.top);
    bool show = k == TabIndex();
    // A page that goes while it holds the focus hands it to the page control.
    if (!show && focus && p->isAncestorOf(focus)) SetFocus();
    p->setVisible(show);
  }
}

LRESULT TPageControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    LRESULT r = TCustomTabControl::WndProc(hwnd, msg, wParam, lParam);
    PlacePages();
    return r;
  }
  return TCustomTabControl::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
