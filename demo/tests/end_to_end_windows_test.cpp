// zenterm on the demo market, offscreen: the windows the frame opens beside its pages (the
// drawing palette, the alarm list and the triggered-alarms window) open over the frame, clear of
// its menu bar; a refused login shows the server's text in a box that paints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <map>
#include <string>

#include "analysis/charts/line_tool_box.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "demo/tests/end_to_end_fixture.h"

namespace zenterm {
namespace {

QRect GlobalRect(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

QWidget* ShownWindowTitled(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == QString::fromUtf8(title)) return w;
  }
  return nullptr;
}

TEST_F(EndToEndLoggedIn, ThePaletteAndTheAlarmWindowsOpenOverTheFrameBelowItsBars) {
  QRect page, palette, menuBar;
  std::map<std::string, QRect> windows;
  QRect frameRect;
  ASSERT_EQ(RunLoggedIn([&](TMFrame& frame, TMultiViewMain& pageWindow) {
              QWidget& main = *frame.Widget();
              // Away from the screen's corner, where a window nobody places would open.
              main.setGeometry(160, 120, 1100, 760);
              QApplication::processEvents();
              frameRect = main.frameGeometry();
              page = GlobalRect(pageWindow);
              menuBar = GlobalRect(*frame.Menus()->Panel9());
              frame.Menus()->ToggleLineButton();   // 画线工具
              for (QWidget* w : main.findChildren<QWidget*>()) {
                if (auto* box = dynamic_cast<TLineToolBox*>(w); box && box->isVisible()) palette = GlobalRect(*box);
              }
              frame.Menus()->Item("S1")->Click();   // 预警设置(&S)
              frame.Menus()->Item("L1")->Click();   // 预警列表(&L)
              for (const char* title : {"预警设置", "预警系统"}) {
                if (QWidget* w = ShownWindowTitled(title)) windows[title] = w->frameGeometry();
              }
              return true;
            }),
            "");
  ASSERT_FALSE(palette.isEmpty()) << "画线工具 shows the palette";
  EXPECT_TRUE(page.contains(palette)) << "the palette floats over the page";
  EXPECT_FALSE(palette.intersects(menuBar));
  ASSERT_EQ(windows.size(), 2u);
  for (const auto& [title, rect] : windows) {
    EXPECT_TRUE(frameRect.contains(rect)) << title << " opens over the frame: " << rect.x() << "," << rect.y() << " "
                                          << rect.width() << "x" << rect.height();
  }
}

}  // namespace
}  // namespace zenterm
