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
#include "analysis/shell/connect_dialog.h"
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

TEST_F(EndToEnd, ARefusedLoginShowsTheServersTextInABoxThatPaintsIt) {
  // The boxes are the real ones; a timer looks at each, photographs it and closes it.
  plat::MessageBoxResponder previous = plat::SetMessageBoxResponder(nullptr);
  std::string caption, text;
  QImage shot;
  QTimer boxes;
  boxes.setInterval(20);
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      if (shot.isNull()) {
        caption = box->windowTitle().toStdString();
        text = box->text().toStdString();
        shot = box->grab().toImage();
        shot.save(QString::fromUtf8(ZEN_SCREENSHOT_DIR "/end_to_end_refusal_box.png"));
      }
      box->done(QMessageBox::Cancel);
    }
  });
  boxes.start();
  plat::ModalFormResponder previousForm = plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* dialog = dynamic_cast<TClientRight*>(&form);
    if (!dialog) return plat::mrCancel;
    dialog->PasswordEdit->SetText("wrong");
    dialog->ConnectButton->Perform(plat::BM_CLICK, 0, 0);
    plat::testing::PumpUntil([&] { return !shot.isNull(); }, 30000);
    return plat::mrCancel;
  });
  QTimer driver;
  RunZentermDriven(driver);
  boxes.stop();
  plat::SetMessageBoxResponder(std::move(previous));
  plat::SetModalFormResponder(std::move(previousForm));

  ASSERT_FALSE(shot.isNull()) << "the refusal is told in a box";
  EXPECT_EQ(caption, "错误");
  EXPECT_FALSE(text.empty());
  // The text's glyphs stand out from the box's background.
  const QRgb background = shot.pixel(shot.width() - 2, 2);
  int ink = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) ink += shot.pixel(x, y) != background;
  }
  EXPECT_GT(ink, 100) << "the box paints its text";
}

}  // namespace
}  // namespace zenterm
