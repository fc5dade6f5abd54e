/*
 * Draws the trading lists and their side tabs with GDI calls on top of Qt. An event filter on a
 * list's viewport catches its paint events, walks the visible rows and draws each into an
 * off-screen bitmap, which PaintThroughDc copies to the widget. RowColours picks background and
 * text colour from selection, focus and row number; CellColour then may replace the text colour by
 * list kind, column and cell text. The painter reads rows, columns and font from the list at each
 * paint and caches none of them. The side tabs are drawn straight into the DC they are given.
 */
#include "analysis/trading/trade_list_draw.h"

#include <QEvent>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>

#include "analysis/controls/xp_list_view.h"
#include "platform/gdi_handles.h"
#include "platform/winctl.h"

namespace zenterm {

using namespace plat;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 127, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kPurple = RGB(210, 0, 210);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kTabFrame = RGB(127, 157, 185);
constexpr COLORREF kTabShade = RGB(236, 233, 216);
constexpr COLORREF kTabChosen = RGB(64, 64, 64);
constexpr COLORREF kTabOther = RGB(160, 160, 160);

bool Begins(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Cells take their left and right edges from the header, so they follow it when columns are
// resized. The rectangle stays empty if the header does not fill it in.
RECT HeaderItem(TXPListView& list, int column) {
  RECT r{};
  SendMessage(list.HeaderHandle(), HDM_GETITEMRECT, WPARAM(column), reinterpret_cast<LPARAM>(&r));
  return r;
}

UINT AlignFlag(TAlignment a) { return a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT; }

// Paints every visible row itself in place of the view, which then draws nothing of its own.
class RowPainter : public QObject {
 public:
  // The list is the QObject parent, so the painter is deleted with it and needs no other owner.
  RowPainter(TXPListView& list, TradeListKind kind) : QObject(&list), list_(list), kind_(kind) {}

  // Returning true keeps the view from painting over the rows; other events pass through
  // untouched.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    Paint();
    return true;
  }

 private:
  void Paint() {
    QTreeWidget* tree = list_.Tree();
    QWidget* port = tree->viewport();
    QPainter painter(port);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    painter.fillRect(port->rect(), QColor(GetRValue(window), GetGValue(window), GetBValue(window)));
    const bool focused = tree->hasFocus();
    const COLORREF fontColor = ColorToRGB(list_.Font().Color());
    // An empty list gives a null first item, so just the background is filled.
    for (QTreeWidgetItem* item = tree->itemAt(0, 0); item; item = tree->itemBelow(item)) {
      const QRect bounds = tree->visualItemRect(item);
      if (bounds.top() > port->height()) break;
      const QRect row(0, bounds.top(), port->width(), bounds.height());
      PaintThroughDc(painter, row, [&](HDC dc) {
        // The row's strip starts out black: past the last column it shows the list's background.
        FillSolid(dc, RECT{row.left(), row.top(), row.right() + 1, row.bottom() + 1}, window);
        DrawRow(dc, item, bounds, focused, fontColor);
      });
    }
  }

  void DrawRow(HDC dc, QTreeWidgetItem* item, const QRect& bounds, bool focused, COLORREF fontColor) {
    QTreeWidget* tree = list_.Tree();
    const int index = tree->indexOfTopLevelItem(item);
    // A blank row of the review is only filled, selected or not.
    const bool blank = kind_ == TradeListKind::Review && item->text(0).isEmpty();
    const bool selected = item->isSelected() && !blank;
    const RowPaint paint = RowColours(index, selected, focused, fontColor);
    const int columns = list_.ColumnCount();
    // QRect's right edge is inclusive while RECT's is exclusive, hence the + 1 here and for the
    // bottom below. The loop widens the row to take in every column that has a width.
    int left = bounds.left(), right = bounds.right() + 1;
    for (int c = 0; c < columns; ++c) {
      const RECT h = HeaderItem(list_, c);
      if (h.right > h.left) left = std::min(left, int(h.left)), right = std::max(right, int(h.right));
    }
    const RECT rowRect{left, bounds.top(), right, bounds.bottom() + 1};
    FillSolid(dc, rowRect, paint.background);
    const COLORREF oldText = GetTextColor(dc);
    const COLORREF oldBack = GetBkColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    {
      DcSaver saved(dc, list_.Font().Handle());
      for (int c = 0; c < columns; ++c) {
        const RECT h = HeaderItem(list_, c);
        // Text keeps 6 pixels clear on both sides, so a column of 12 pixels or less has no room
        // for it.
        if (h.right - h.left <= 12) continue;
        const std::string text = item->text(c).toStdString();
        RECT cell{h.left + 6, rowRect.top, h.right - 6, rowRect.bottom};
        if (kind_ == TradeListKind::Review && c == columns - 1 && text == "删除") {
          DrawDeleteLink(dc, h, rowRect.top, selected && focused ? paint.text : kBlue);
          continue;
        }
        SetTextColor(dc, CellColour(kind_, c, text, selected, focused, paint.text));
        DrawText(dc, text, cell,
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | AlignFlag(list_.Column(c)->Alignment()));
      }
    }
    // Several rows can be selected, but the focus frame goes to the current one alone, after the
    // cells so that they do not cover it.
    if (focused && tree->currentItem() == item) DrawFocusRect(dc, rowRect);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
  }

  // The review's link: its two characters one after the other, 12 pixels apart and 4 below the
  // cell's top, each underlined.
  void DrawDeleteLink(HDC dc, const RECT& column, int top, COLORREF colour) {
    LOGFONT font{};
    GetObject(list_.Font().Handle(), font);
    font.lfUnderline = 1;
    GdiHandle underlined(CreateFontIndirect(font));
    DcSaver saved(dc, underlined.get());
    SetTextColor(dc, colour);
    // Centres the 24-pixel pair: in a column from 100 to 160 the characters start at 118 and 130.
    const int left = (column.left + column.right) / 2 - 12;
    TextOut(dc, left, top + 4, "删");
    TextOut(dc, left + 12, top + 4, "除");
  }

  TXPListView& list_;
  TradeListKind kind_;
};

}  // namespace

// The bitmap is only as large as the area, and the shifted origin lets the callback keep using
// widget coordinates: for an area starting at y 40, a point at y 40 lands in the bitmap's top
// line. An empty area returns without calling paint.
void PaintThroughDc(QPainter& painter, const QRect& area, const std::function<void(HDC)>& paint) {
  if (area.isEmpty()) return;
  GdiHandle bmp(CreateCompatibleBitmap(nullptr, area.width(), area.height()));
  // Declared after the bitmap so that it is destroyed first: GDI does not delete a bitmap still
  // selected into a DC.
  GdiHandle mem(CreateCompatibleDC(nullptr));
  SelectObject(mem.get(), bmp.get());
  SetViewportOrgEx(mem.get(), -area.left(), -area.top(), nullptr);
  paint(mem.get());
  painter.drawImage(area.topLeft(), BitmapImage(bmp.get()));
}

// A selected row turns grey when the list loses focus. Other rows alternate, row 0 white and row 1
// light grey.
RowPaint RowColours(int row, bool selected, bool focused, COLORREF fontColor) {
  if (selected && focused) return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
  if (selected) return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)};
  return {row % 2 ? RGB(245, 245, 245) : RGB(255, 255, 255), fontColor};
}

COLORREF CellColour(TradeListKind kind, int column, std::string_view text, bool selected, bool focused,
                    COLORREF rowText) {
  // The highlight has its own text colour, which replaces the cell colours; a selected row without
  // focus keeps them.
  if (selected && focused) return rowText;
  if (kind == TradeListKind::Positions) {
    switch (column) {
      case 1: return Begins(text, "买") ? kRed : kGreen;
      // The cells read "昨仓" and "今仓": their first character decides.
      case 2: return Begins(text, "昨") ? kPurple : Begins(text, "今") ? kBlue : kBlack;
      case 7:
      // The sign is read from the text: "-12.50" is green, while zero and an empty cell are red.
      case 8: return !text.empty() && text[0] == '-' ? kGreen : kRed;
      default: return rowText;
    }
  }
  switch (column) {
    case 2: return Begins(text, "买入") ? kRed : kGreen;
    case 3:
      if (text == "开仓") return kBlack;
      if (text == "平仓") return kPurple;
      if (text == "平今") return kBlue;
      return kRed;
    default: return rowText;
  }
}

void InstallTradeListPainter(TXPListView& list, TradeListKind kind) {
  list.Font().SetName("宋体");
  list.Font().SetHeight(-15);
  list.SetRowSelect(true);
  list.Tree()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.Tree()->viewport()->installEventFilter(new RowPainter(list, kind));
}

// Unlike InstallTradeListPainter, leaves the list's font and selection mode as they are.
void InstallReviewListPainter(TXPListView& list) {
  list.Tree()->viewport()->installEventFilter(new RowPainter(list, TradeListKind::Review));
}

namespace {

GdiHandle<HFONT> TabFont(int pixels) {
  return GdiHandle<HFONT>(CreateFont(-pixels, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
}

void TabFrame(HDC dc, int height) {
  FillSolid(dc, RECT{0, 0, kSideTabWidth, height}, RGB(255, 255, 255));
  GdiHandle frame(CreateSolidBrush(kTabFrame));
  FrameRect(dc, RECT{0, 0, kSideTabWidth, height}, frame.get());
}

}  // namespace

// Splits the tab into two halves, one per filter, with characters of 16 pixels from a height of 84
// and of 12 below it. The free height is shared as four equal margins: at 84, (84 - 64 - 8) / 4 =
// 3, so the characters start at 3, 23, 45 and 65 and end 3 pixels above the bottom.
void DrawOrderSideTab(HDC dc, int height, bool cancellableOnly) {
  TabFrame(dc, height);
  const bool tall = height >= 84;
  const int ch = tall ? 16 : 12, spacing = tall ? 4 : 1, x = tall ? 7 : 9;
  const int half = height / 2;
  // The filter not chosen is shaded.
  const RECT shade = cancellableOnly ? RECT{1, 1, kSideTabWidth - 1, half} : RECT{1, half + 1, kSideTabWidth - 1, height - 1};
  FillSolid(dc, shade, kTabShade);
  GdiHandle pen(CreatePen(PS_SOLID, 1, kTabFrame));
  GdiHandle font = TabFont(ch);
  DcSaver saved(dc, pen.get(), font.get());
  MoveToEx(dc, 0, half, nullptr);
  LineTo(dc, kSideTabWidth, half);
  SetBkMode(dc, TRANSPARENT);
  const int quarter = (height - 4 * ch - 2 * spacing) / 4;
  SetTextColor(dc, cancellableOnly ? kTabOther : kTabChosen);
  TextOut(dc, x, quarter, "委");
  TextOut(dc, x, quarter + ch + spacing, "托");
  SetTextColor(dc, cancellableOnly ? kTabChosen : kTabOther);
  TextOut(dc, x, 2 * ch + spacing + 3 * quarter, "可");
  TextOut(dc, x, 3 * quarter + 3 * ch + 2 * spacing, "撤");
}

void DrawPositionSideTab(HDC dc, int height) {
  TabFrame(dc, height);
  GdiHandle font = TabFont(16);
  DcSaver saved(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTabChosen);
  // Two 16-pixel characters with a gap of 6 take 38 pixels; at height 100 they start at 31 and 53.
  const int top = (height - 38) / 2;
  TextOut(dc, 7, top, "持");
  TextOut(dc, 7, top + 22, "仓");
}

}  // namespace zenterm
