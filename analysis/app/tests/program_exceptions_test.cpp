// zenterm's handler of an exception that escapes a window: a click whose handler fails on one of
// the program's own buttons leaves an event-log entry naming the window and the class, a stop box
// under the program's title with the text as it stands, and the button still takes clicks.
#include "analysis/app/program_exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/controls/xp_button.h"
#include "analysis/shell/startup.h"
#include "platform/app_exceptions.h"
#include "platform/msgbox.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// A left click as the screen delivers it, through the application.
void Click(QWidget* w, QPoint at) {
  const QPointF local(at), global(w->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

TEST(ProgramExceptions, AFailingClickIsLoggedAndShownAndTheWindowGoesOn) {
  std::vector<std::string> entries;
  plat::testing::MessageBoxRecorder boxes;
  const int before = plat::EscapedExceptionCount();
  {
    ProgramExceptions exceptions([&](std::string_view entry) { entries.emplace_back(entry); });
    QWidget form;
    form.setWindowTitle(QString::fromUtf8("指标公式编辑器"));
    form.resize(200, 80);
    TXPButton button(&form);
    button.SetBounds(10, 10, 75, 23);
    button.SetCaption("确定");
    int clicks = 0;
    button.OnClick = [&](TObject*) {
      if (++clicks == 1) throw std::runtime_error("公式文件无法写入");
    };
    form.show();
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return form.isVisible(); }));
    Click(&button, QPoint(20, 10));
    EXPECT_EQ(plat::EscapedExceptionCount(), before + 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind("exception in 指标公式编辑器 (", 0), 0u) << entries[0];
    EXPECT_NE(entries[0].find("): 公式文件无法写入"), std::string::npos) << entries[0];
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "公式文件无法写入");
    EXPECT_EQ(boxes.last().caption, kProgramTitle);
    EXPECT_TRUE(boxes.last().flags & plat::MB_ICONSTOP);
    Click(&button, QPoint(20, 10));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.count(), 1u);
  }
  // Once the program's handler is gone the application's own box takes what escapes.
  QWidget plain;
  TXPButton other(&plain);
  other.SetBounds(0, 0, 75, 23);
  other.OnClick = [](TObject*) { throw std::runtime_error("x"); };
  plain.show();
  Click(&other, QPoint(10, 10));
  EXPECT_EQ(entries.size(), 1u);
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().caption, QApplication::applicationName().toStdString());
}

}  // namespace
}  // namespace zenterm
