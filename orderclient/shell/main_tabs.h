// The main window's owner-drawn tab bars (market and list tabs): the selected tab's rectangle
// is filled and its text drawn blue and bold; every text is centred in its tab, an unselected
// one moved up or down by the bar's own offset. GUI thread.
#pragma once

#include <QRect>
#include <QTabBar>

namespace corvord {

class TMainTabBar : public QTabBar {
 public:
  // unselectedShift: pixels an unselected tab's text is drawn lower (negative: higher).
  explicit TMainTabBar(int unselectedShift, QWidget* parent = nullptr);

  // Where the text of the tab is drawn, centred.
  QRect TabTextRect(int index) const;
  int UnselectedShift() const { return shift_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  QSize tabSizeHint(int index) const override;

 private:
  int shift_;
};

}  // namespace corvord
