// Setters that leave a widget alone when it already shows the value: Qt repolishes, lays out or
// repaints on every call of these, and the main timer sets them five times a second.
#pragma once

#include <QColor>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace deltrex {

inline void SetStyleSheetQuietly(QWidget& w, const QString& sheet) {
  if (w.styleSheet() != sheet) w.setStyleSheet(sheet);
}

inline void SetTabVisibleQuietly(QTabWidget& tabs, int index, bool visible) {
  if (index >= 0 && tabs.isTabVisible(index) != visible) tabs.setTabVisible(index, visible);
}

inline void SetTabTextColorQuietly(QTabBar& bar, int index, const QColor& color) {
  if (bar.tabTextColor(index) != color) bar.setTabTextColor(index, color);
}

}  // namespace deltrex
