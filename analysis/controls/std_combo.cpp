/*
 * Implements a combo box on a Qt line edit and popup list, and an up-down control that steps a
 * number shown in another control. In the combo box, clicks and keys in the list or edit come
 * through signals and the event filter, and a choice ends in UserSelect, which updates the text
 * and then raises the events; SetItemIndex and SetText alone raise none. text_ shadows the edit so
 * the text survives a change of style. In the up-down, the buttons, the repeat timer and the
 * buddy's arrow keys lead to Step, which asks CanChange first and then writes the number through
 * ShowInBuddy.
 */
#include "analysis/controls/std_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>

#include "analysis/controls/native_control.h"
#include "analysis/controls/std_edits.h"
#include "platform/screen.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {

constexpr int kBorder = 2;   // the native sunken field
constexpr UINT_PTR kRepeatTimer = 1;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A small solid triangle pointing up, down, left or right, centred in r.
void Arrow(HDC dc, const RECT& r, char dir, TColor color) {
  int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  // Each pass is two pixels shorter, with spans of 7, 5, 3 and 1 ending in the tip; 'l' is drawn
  // by the default case.
  for (int i = 0; i < 4; ++i) {
    switch (dir) {
      case 'd': SolidLine(dc, cx - 3 + i, cy - 1 + i, cx + 4 - i, cy - 1 + i, color); break;
      case 'u': SolidLine(dc, cx - 3 + i, cy + 2 - i, cx + 4 - i, cy + 2 - i, color); break;
      case 'r': SolidLine(dc, cx - 1 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i, color); break;
      default: SolidLine(dc, cx + 2 - i, cy - 3 + i, cx + 2 - i, cy + 4 - i, color); break;
    }
  }
}

// A native push-button face, held or raised.
void ButtonFace(HDC dc, RECT r, bool held) {
  if (held) {
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    FrameSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace

// ---- TComboBox ----

TComboBox::TComboBox(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  SetColor(clWindow);
  SetTabStop(true);
  resize(145, 21);
  list_ = std::make_unique<QListWidget>();
  list_->setWindowFlags(Qt::Popup);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setMouseTracking(true);
  list_->installEventFilter(this);
  QObject::connect(list_.get(), &QListWidget::itemEntered, list_.get(), [this](QListWidgetItem* it) { list_->setCurrentItem(it); });
  QObject::connect(list_.get(), &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    int row = list_->row(it);
    SetDroppedDown(false);
    UserSelect(row);
  });
  SetStyle(csDropDown);
}

TComboBox::~TComboBox() {
  // Destroying the list or edit can still send events such as Hide, which must not reach
  // eventFilter while the members are going away.
  if (list_) list_->removeEventFilter(this);
  if (edit_) edit_->removeEventFilter(this);
}

void TComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  if (s == csDropDownList) {
    edit_.reset();
    setFocusProxy(nullptr);
    setFocusPolicy(TabStop() ? Qt::TabFocus : Qt::ClickFocus);
  } else if (!edit_) {
    edit_ = std::make_unique<QLineEdit>(this);
    edit_->setFrame(false);
    edit_->setText(Q(text_));
    edit_->installEventFilter(this);
    // Focus given to the combo box lands in the edit; eventFilter passes the edit's focus changes
    // back.
    setFocusProxy(edit_.get());
    // textEdited comes from the user's typing only, not from setText, so SetItemIndex keeps its
    // index while typed text drops it and raises OnChange.
    QObject::connect(edit_.get(), &QLineEdit::textEdited, this, [this](const QString& t) {
      text_ = t.toStdString();
      itemIndex_ = -1;
      if (OnChange) OnChange(this);
    });
    LayoutEdit();
    FontChanged();
    edit_->show();
  }
  Invalidate();
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  // The selection goes but the text stays, unlike in Clear.
  itemIndex_ = -1;
  Invalidate();
}

int TComboBox::AddItem(std::string_view text) {
  items_.emplace_back(text);
  return Count() - 1;
}

void TComboBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
  SetText("");
}

void TComboBox::SetItemIndex(int i) {
  itemIndex_ = i >= 0 && i < Count() ? i : -1;
  SetText(itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string());
}

std::string TComboBox::Text() const { return edit_ ? edit_->text().toStdString() : text_; }

void TComboBox::SetText(std::string_view text) {
  text_ = text;
  if (edit_) edit_->setText(Q(text));
  Invalidate();
}

void TComboBox::UserSelect(int index) {
  // Enter in a list without a current row arrives here as -1 and changes nothing.
  if (index < 0 || index >= Count()) return;
  QPointer<QWidget> alive(this);
  SetItemIndex(index);
  if (edit_) edit_->selectAll();
  // Click may run a handler that deletes the combo box, hence the check. OnChange is raised only
  // if OnSelect is not set.
  Click();
  if (!alive) return;
  if (OnSelect) OnSelect(this);
  else if (OnChange) OnChange(this);
}

bool TComboBox::DroppedDown() const { return list_ && list_->isVisible(); }

void TComboBox::SetDroppedDown(bool d) {
  if (d == DroppedDown()) return;
  if (d) {
    // Runs before the list is filled, so the handler can still change the items that will be
    // shown.
    if (OnDropDown) OnDropDown(this);
    list_->clear();
    for (const std::string& s : items_) list_->addItem(Q(s));
    if (ItemColour) {
      auto qt = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
      for (int i = 0; i < list_->count(); ++i) list_->item(i)->setForeground(qt(ColorToRGB(ItemColour(i))));
      QPalette palette = list_->palette();
      palette.setColor(QPalette::Highlight, qt(GetSysColor(COLOR_HIGHLIGHT)));
      palette.setColor(QPalette::HighlightedText, qt(GetSysColor(COLOR_HIGHLIGHTTEXT)));
      list_->setPalette(palette);
    }
    list_->setFont(QFontOf(Font().Handle()));
    // An empty list still gets one row, of 16 pixels as it has no size hint. With dropDownCount_ 8
    // and 20 items of 16 pixels the height is 8 * 16 + 2 = 130. dropDownCount_ must be at least 1
    // for std::clamp.
    int rowH = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 16;
    int rows = std::clamp(Count(), 1, dropDownCount_);
    list_->setCurrentRow(itemIndex_);
    list_->move(mapToGlobal(QPoint(0, height())));
    list_->resize(width(), rows * rowH + 2);
    list_->show();
  } else {
    list_->hide();   // OnCloseUp comes with the hide, also when a click elsewhere closes the list
  }
  Invalidate();
}

RECT TComboBox::ButtonRect() const {
  RECT c = ClientRect();
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  // With a 145 by 21 client area and 17-pixel scroll bars this is 126, 2, 143, 19, and ItemRect
  // gives 3, 3, 125, 18. The limit on the left side keeps it from crossing the border when the box
  // is very narrow.
  return RECT{std::max(c.right - kBorder - bw, kBorder), kBorder, c.right - kBorder, c.bottom - kBorder};
}

RECT TComboBox::ItemRect() const {
  RECT b = ButtonRect();
  RECT c = ClientRect();
  return RECT{kBorder + 1, kBorder + 1, b.left - 1, c.bottom - kBorder - 1};
}

void TComboBox::LayoutEdit() {
  if (!edit_) return;
  RECT r = ItemRect();
  int i = NcInset();
  edit_->setGeometry(r.left + i, r.top + i, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
}

void TComboBox::FontChanged() {
  if (edit_) edit_->setFont(QFontOf(Font().Handle()));
  Invalidate();
}

bool TComboBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == list_.get() && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      int row = list_->currentRow();
      SetDroppedDown(false);
      UserSelect(row);
      return true;
    }
    if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F4) {
      SetDroppedDown(false);
      return true;
    }
  }
  if (watched == list_.get() && e->type() == QEvent::Hide) {
    Invalidate();
    if (OnCloseUp) OnCloseUp(this);
  }
  // Keys of the edit that move through the list or open it are the combo box's.
  if (watched == edit_.get() && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    int key = k->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_F4) {
      WPARAM vk = key == Qt::Key_Up ? VK_UP : key == Qt::Key_Down ? VK_DOWN : VK_F4;
      // Alt makes it a system key, so Alt+Down opens the list while Down alone moves the
      // selection.
      Perform((k->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0);
      return true;
    }
  }
  if (watched == edit_.get() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
    Perform(e->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
  return TWinControl::eventFilter(watched, e);
}

LRESULT TComboBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_SIZE: {
      LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
      LayoutEdit();
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Focused()) SetFocus();
      // Without an edit a press anywhere toggles the list; with one, only a press on the button
      // does.
      if (style_ == csDropDownList || PtInRect(ButtonRect(), p)) {
        buttonHeld_ = true;
        SetDroppedDown(!DroppedDown());
      }
      break;
    case WM_LBUTTONUP:
      buttonHeld_ = false;
      Invalidate();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(wParam);
      KeyDown(key, KeyboardShift());
      if (key == VK_F4 || (msg == WM_SYSKEYDOWN && (key == VK_DOWN || key == VK_UP))) {
        SetDroppedDown(!DroppedDown());
        return 0;
      }
      if (key == VK_DOWN || key == VK_UP) {
        int next = itemIndex_ + (key == VK_DOWN ? 1 : -1);
        // With nothing selected either arrow picks the first item. At the ends next falls outside
        // the list, so no event is raised; the selection never wraps.
        if (itemIndex_ < 0) next = 0;
        if (next >= 0 && next < Count() && next != itemIndex_) UserSelect(next);
        return 0;
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      if (!info) return 0;
      info->rcItem = ItemRect();
      info->rcButton = ButtonRect();
      info->stateButton = DroppedDown() ? 0x8 : 0;   // pressed
      info->hwndCombo = hwnd;
      info->hwndItem = edit_ ? HandleOf(edit_.get()) : hwnd;
      info->hwndList = HandleOf(list_.get());
      return 1;
    }
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

void TComboBox::PaintWindow(HDC dc) {
  RECT c = ClientRect();
  FillSolid(dc, c, ColorToRGB(Color()));
  RECT edge = c;
  DrawEdge(dc, edge, EDGE_SUNKEN, BF_RECT);
  RECT b = ButtonRect();
  bool held = DroppedDown() || buttonHeld_;
  ButtonFace(dc, b, held);
  RECT glyph = b;
  if (held) OffsetRect(glyph, 1, 1);
  Arrow(dc, glyph, 'd', Enabled() ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  if (edit_) return;   // the edit shows the text
  RECT item = ItemRect();
  bool focused = Focused() && !DroppedDown();
  if (focused) FillSolid(dc, item, ColorToRGB(clHighlight));
  DcSaver saved(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  const TColor plain = ItemColour && itemIndex_ >= 0 && itemIndex_ < Count() ? ItemColour(itemIndex_) : Font().Color();
  // A disabled box is grey whatever else applies, then the focus highlight counts, then the item's
  // own colour.
  SetTextColor(dc, ColorToRGB(!Enabled() ? clGrayText : focused ? clHighlightText : plain));
  RECT text = item;
  text.left += 2;
  DrawText(dc, text_, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (focused) DrawFocusRect(dc, item);
}

// ---- TUpDown ----

TUpDown::TUpDown(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  controlStyle_ = 0;   // pressing and clicking are the native control's own work
  resize(17, 25);
}

TUpDown::~TUpDown() {
  if (watched_) watched_->removeEventFilter(this);
}

void TUpDown::SetOrientation(TUDOrientation o) {
  orientation_ = o;
  Invalidate();
}

void TUpDown::SetPosition(int v) {
  // The limits are sorted first, as std::clamp needs low <= high; a range set as 100 to 0 works as
  // 0 to 100. No event is raised.
  position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  ShowInBuddy();
}

void TUpDown::SetAssociate(TWinControl* buddy) {
  if (watched_) watched_->removeEventFilter(this);
  associate_ = buddy;
  watched_ = nullptr;
  // A native control's keys go to its inner widget, so that is what the filter has to watch. A
  // null buddy leaves both pointers null.
  if (auto* native = dynamic_cast<TNativeControl*>(buddy)) watched_ = native->Native();
  else watched_ = buddy;
  if (watched_) watched_->installEventFilter(this);
  ShowInBuddy();
}

void TUpDown::ShowInBuddy() {
  if (!associate_) return;
  std::string digits = std::to_string(std::abs(position_));
  // Commas go in from the right so that earlier positions stay valid: 1234567 becomes 1234,567 and
  // then 1,234,567. The sign is added last, or -123456 would get a comma after the minus.
  if (thousands_)
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  std::string text = (position_ < 0 ? "-" : "") + digits;
  associate_->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool TUpDown::CanChange(int newValue, int delta) {
  bool allow = true;
  TUpDownDirection dir = updNone;
  // A step past the limit it is heading for is told as updNone: at 100 of 100, up by 1 proposes
  // 101. Either handler can refuse by clearing allow, which is why it starts true.
  if (!((newValue < min_ && delta < 0) || (newValue > max_ && delta > 0))) dir = delta < 0 ? updDown : delta > 0 ? updUp : updNone;
  QPointer<QWidget> alive(this);
  if (OnChanging) OnChanging(this, allow);
  if (alive && OnChangingEx) OnChangingEx(this, allow, static_cast<short>(newValue), dir);
  return allow;
}

void TUpDown::Step(bool up) {
  int delta = up ? increment_ : -increment_;
  QPointer<QWidget> alive(this);
  // The handlers see the raw value, before wrapping or limiting. position_ is read again
  // afterwards, so a change made by a handler counts.
  if (!CanChange(position_ + delta, delta) || !alive) return;
  int next = position_ + delta;
  if (next > max_) next = wrap_ ? min_ : max_;
  if (next < min_) next = wrap_ ? max_ : min_;
  int before = position_;
  position_ = next;
  ShowInBuddy();
  if (next != before && OnClick) OnClick(this, next > before ? btNext : btPrev);
}

int TUpDown::NativeHit(int x, int y) const {
  RECT c = ClientRect();
  if (!PtInRect(c, POINT{x, y})) return 0;
  // 1 is the upper or left half, 2 the other; PaintWindow splits at the same midpoint, so in a
  // height of 25 rows 0 to 11 are the first.
  return orientation_ == udVertical ? (y < c.bottom / 2 ? 1 : 2) : (x < c.right / 2 ? 1 : 2);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watched_ && arrowKeys_ && e->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up);
      // Consumed, so the arrow does not also move the caret or selection in the buddy.
      return true;
    }
  }
  return TWinControl::eventFilter(watched, e);
}

LRESULT TUpDown::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      held_ = NativeHit(x, y);
      if (held_) {
        // Capture brings the button's release here even when the pointer has left the control.
        SetCapture(hwnd);
        Invalidate();
        Step(StepsUp(held_));
        SetTimer(hwnd, kRepeatTimer, 400);
      }
      break;
    case WM_TIMER:
      if (wParam == kRepeatTimer && held_) {
        // Shortens the 400 ms first delay to 100 ms for the rest of the hold.
        SetTimer(hwnd, kRepeatTimer, 100);
        Step(StepsUp(held_));
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (held_) {
        // Cleared first, since ReleaseCapture sends WM_CAPTURECHANGED, which shares this case and
        // then finds nothing to do.
        held_ = 0;
        KillTimer(hwnd, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        Invalidate();
      }
      break;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

void TUpDown::PaintWindow(HDC dc) {
  RECT c = ClientRect();
  bool vertical = orientation_ == udVertical;
  RECT first = vertical ? RECT{0, 0, c.right, c.bottom / 2} : RECT{0, 0, c.right / 2, c.bottom};
  RECT second = vertical ? RECT{0, c.bottom / 2, c.right, c.bottom} : RECT{c.right / 2, 0, c.right, c.bottom};
  TColor glyph = Enabled() ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  for (int i = 1; i <= 2; ++i) {
    RECT r = i == 1 ? first : second;
    ButtonFace(dc, r, held_ == i);
    // Moved after the face is drawn, so only the arrow shifts.
    if (held_ == i) OffsetRect(r, 1, 1);
    Arrow(dc, r, vertical ? (i == 1 ? 'u' : 'd') : (i == 1 ? 'l' : 'r'), glyph);
  }
}

}  // namespace zenterm
