/*
 * Puts a flat one-pixel frame round native edit and list controls and adds filters and events on
 * top of them. ApplyXPFrameStyle reserves the thin edge and DrawXPFrame paints over it after the
 * native WM_NCPAINT, so the two belong together. List rows reach DrawXPListRow through one of two
 * owner-draw events. The price edit filters characters in its own WndProc, whereas the date box
 * replaces the window procedure of a child edit and must put the old one back before that edit
 * goes.
 */
#include "analysis/controls/xp_edits.h"

#include "platform/gdi_handles.h"

namespace zenterm {

using namespace plat;

void ApplyXPFrameStyle(HWND hwnd) {
  ChangeStyle(hwnd, 0, WS_BORDER, WS_EX_STATICEDGE, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
}

void DrawXPFrame(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return;
  // The window DC includes the non-client area, so (0, 0) is the window's outer corner, where the
  // edge lies.
  HDC dc = GetWindowDC(hwnd);
  FrameSolid(dc, RECT{0, 0, w->width(), w->height()}, kXPFrameColor);
  ReleaseDC(hwnd, dc);
}

// ---- TXPRichEdit ----

TXPRichEdit::TXPRichEdit(QWidget* parent) : TXPFramed<TRichEdit>(parent, "TXPRichEdit") {
  // The frame's style goes with the border: the constructor's change undone when there is none.
  ApplyBorderStyle();
}

void TXPRichEdit::ApplyBorderStyle() {
  TRichEdit::ApplyBorderStyle();
  // The base applies its border first, then the flat style replaces it, and the native control is
  // laid out again for the changed edge. With bsNone the base's result stands and FrameWanted
  // stops the painting.
  if (BorderStyle() != bsNone) {
    ApplyXPFrameStyle(Handle());
    LayoutNative();
  }
}

// ---- TXPListBox ----

LRESULT TXPListBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // OnDrawItem2 takes precedence: once it is set on an owner-drawn style, the message ends here
  // and the base class does not see it.
  if ((msg == WM_DRAWITEM || msg == CN_DRAWITEM) && Style() != lbStandard && OnDrawItem2) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (dis && dis->CtlType == ODT_LISTBOX && dis->hwndItem == hwnd)
      OnDrawItem2(this, dis->hDC, static_cast<int>(dis->itemID), dis->rcItem, dis->itemState);
    return 1;
  }
  QPointer<QWidget> alive(this);
  LRESULT r = TXPFramed<TListBox>::WndProc(hwnd, msg, wParam, lParam);
  if (!alive) return r;
  // Scroll events fire after the base has handled the message, and only if the list survived that.
  if (msg == WM_HSCROLL && OnHScroll) OnHScroll(this, LOWORD(wParam), HIWORD(wParam));
  if (msg == WM_VSCROLL && OnVScroll) OnVScroll(this, LOWORD(wParam), HIWORD(wParam));
  return r;
}

void DrawXPListRow(TListBox& list, HDC dc, int index, const RECT& rect, TOwnerDrawState state, COLORREF background,
                   COLORREF text) {
  const bool selected = (state & ODS_SELECTED) != 0;
  const bool focusedRow = selected && (state & ODS_FOCUS) != 0;
  FillSolid(dc, rect, selected ? ColorToRGB(list.Focused() ? clHighlight : clBtnFace) : background);
  // An empty list can ask for item -1 to show the focus; such a row gets its background but no
  // text.
  if (index < 0 || index >= list.Count()) return;
  DcSaver saved(dc, list.Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, focusedRow ? ColorToRGB(clHighlightText) : selected ? RGB(0, 0, 0) : text);
  RECT box = rect;
  DrawText(dc, list.Item(index), box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (focusedRow) DrawFocusRect(dc, rect);
}

void UseOwnerDrawnRows(TXPListBox& list, int height) {
  list.SetStyle(lbOwnerDrawFixed);
  list.SetItemHeight(height);
  // The handler refers to the list it is stored in, so it must not be kept beyond that list's
  // life.
  list.OnDrawItem2 = [&list](TObject*, HDC dc, int index, const RECT& rect, TOwnerDrawState state) {
    DrawXPListRow(list, dc, index, rect, state, RGB(255, 255, 255));
  };
}

void UseOwnerDrawnRows(TListBox& list, int height) {
  list.SetStyle(lbOwnerDrawFixed);
  list.SetItemHeight(height);
  list.OnDrawItem = [&list](TObject*, int index, const RECT& rect, TOwnerDrawState state) {
    HDC dc = list.Canvas();
    DrawXPListRow(list, dc, index, rect, state, ColorToRGB(list.Color()), ColorToRGB(list.Font().Color()));
    // The list box frames the focused item again after this, which would wipe our frame out.
    if ((state & ODS_SELECTED) && (state & ODS_FOCUS)) DrawFocusRect(dc, rect);
  };
}

// ---- TXPPriceEdit ----

bool TXPPriceEdit::Accepts(char32_t c, const std::string& text) {
  if ((c >= '0' && c <= '9') || c == 8) return true;
  // With "1.5" in the box another point is refused, and with "12" a minus is.
  if (c == '.') return text.find('.') == std::string::npos;
  if (c == '-') return text.empty();
  return false;
}

LRESULT TXPPriceEdit::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A refused character ends here with 0 and never reaches the edit; only WM_CHAR is tested.
  if (msg == WM_CHAR && !Accepts(static_cast<char32_t>(wParam), Text())) return 0;
  return TXPFramed<TEdit>::WndProc(hwnd, msg, wParam, lParam);
}

// ---- TXPDateTimePicker ----

std::map<HWND, WindowProc*> TXPDateTimePicker::s_pEditProcOld;

// Typing 5/1.24 therefore gives 5-1-24.
char32_t TXPDateTimePicker::MapDateChar(char32_t c) {
  if (c == ',' || c == '-' || c == '.' || c == '/' || c == '\\') return '-';
  if ((c >= '0' && c <= '9') || c == 8) return c;
  return 0;
}

LRESULT TXPDateTimePicker::EditProcNew(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) {
    char32_t c = MapDateChar(static_cast<char32_t>(wParam));
    if (!c) return 0;
    wParam = c;
  }
  // Looking up with find rather than [] avoids adding a null entry for a window that is not
  // registered; such a window gets the default handling.
  auto it = s_pEditProcOld.find(hwnd);
  return it == s_pEditProcOld.end() ? DefWindowProc(hwnd, msg, wParam, lParam) : it->second->WndProc(hwnd, msg, wParam, lParam);
}

TXPDateTimePicker::TXPDateTimePicker(QWidget* parent) : TWinControl(parent, "TXPDateTimePicker") {
  ApplyXPFrameStyle(Handle());
  ChangeStyle(Handle(), WS_TABSTOP, 0, 0, 0);
  SetColor(clWindow);
  resize(100, 21);
}

TXPDateTimePicker::~TXPDateTimePicker() {
  // While this destructor runs, messages still reach this class's WndProc; in the base destructor
  // they no longer would.
  Destroy();   // WM_DESTROY here, while the edit can still go with it
  DestroyEdit();
}

std::string TXPDateTimePicker::Text() const { return FEdit ? FEdit->Text() : std::string(); }

void TXPDateTimePicker::SetText(std::string_view text) {
  if (FEdit) FEdit->SetText(text);
}

void TXPDateTimePicker::DestroyEdit() {
  if (FEdit) {
    HWND h = FEdit->Handle();
    // The old procedure goes back before the map entry and the edit are removed, so the edit's
    // last messages do not pass through FEditProc. The font goes last because the edit uses it
    // until then. A second call finds FEdit empty and does no harm.
    if (h) SetWindowProc(h, s_pEditProcOld[h]);
    s_pEditProcOld.erase(h);
    FEdit.reset();
  }
  FFont.reset();
}

LRESULT TXPDateTimePicker::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && FEdit) return SendMessage(FEdit->Handle(), msg, wParam, lParam);
  LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      FEdit = std::make_unique<TEdit>(this);
      HWND e = FEdit->Handle();
      ChangeStyle(e, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, WS_EX_CLIENTEDGE);
      SetWindowLong(e, GWL_ID, 1001);
      int i = NcInset();
      // At 100 x 21 the edit becomes 88 x 17.
      FEdit->SetBounds(i + 2, i + 2, Width() - 12, Height() - 4);
      FEdit->show();
      s_pEditProcOld[e] = SetWindowProc(e, &FEditProc);
      FFont = Font().CreateSwissFont();
      // WM_SETFONT does not hand over ownership, so FFont has to stay alive as long as the edit.
      SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), 1);
      break;
    }
    case WM_DESTROY:
      DestroyEdit();
      break;
    case WM_SETFOCUS:
      if (FEdit) {
        // Selecting 0 to -1 marks the whole text, so the first key typed replaces the old date.
        SendMessage(FEdit->Handle(), EM_SETSEL, 0, -1);
        FEdit->SetFocus();
      }
      break;
    case WM_NCPAINT:
      DrawXPFrame(hwnd);
      break;
    default:
      break;
  }
  return r;
}

}  // namespace zenterm
