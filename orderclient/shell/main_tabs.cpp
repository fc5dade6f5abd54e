/*
 * Paints each tab in layers: the style's bare tab shape, a fill for the selected one, then the
 * text at TabTextRect in place of the style's own label. The width hint measures the same bold
 * font that the painting uses, so the two must change together.
 */
#include "orderclient/shell/main_tabs.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace corvord {

namespace {

QFont Bold(QFont f) {
  f.setBold(true);
  return f;
}

}  // namespace

TMainTabBar::TMainTabBar(int unselectedShift, QWidget* parent) : QTabBar(parent), shift_(unselectedShift) {
  setDrawBase(false);
}

QRect TMainTabBar::TabTextRect(int index) const {
  const QRect r = tabRect(index);
  return index == currentIndex() ? r : r.translated(0, shift_);
}

// Room for the bold text of a selected tab, so that selecting never cuts it.
QSize TMainTabBar::tabSizeHint(int index) const {
  QSize s = QTabBar::tabSizeHint(index);
  const int bold = QFontMetrics(Bold(font())).horizontalAdvance(tabText(index)) + 16;
  s.setWidth(std::max(s.width(), bold));
  return s;
}

void TMainTabBar::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab opt;
    initStyleOption(&opt, i);
    const bool selected = i == currentIndex();
    p.drawControl(QStyle::CE_TabBarTabShape, opt);
    // Inset by 2 px on each side so that the edge of the tab shape stays visible.
    if (selected) p.fillRect(opt.rect.adjusted(2, 2, -2, -2), palette().button());
    p.setFont(selected ? Bold(font()) : font());
    p.setPen(selected ? QColor(Qt::blue) : palette().color(QPalette::ButtonText));
    p.drawText(TabTextRect(i), Qt::AlignCenter, tabText(i));
  }
}

}  // namespace corvord
