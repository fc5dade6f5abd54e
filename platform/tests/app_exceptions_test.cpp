/*
 * Throws inside Qt event delivery and checks that the exception is caught there, counted, and
 * passed to the installed handler or shown in a message box. MessageBoxRecorder captures the boxes
 * so that their text can be compared. The handler belongs to the process, so a test that sets one
 * keeps the previous one and puts it back.
 */
#include "platform/app_exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace {

// It has no Q_OBJECT macro, so its meta-object is still QLineEdit's; that is why the handler test
// expects "QLineEdit" as the receiver's class.
class ThrowingEdit : public QLineEdit {
 protected:
  void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("列表中没有内容！"); }
};

QKeyEvent F3() { return QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier); }

TEST(AppExceptions, AKeyThatThrowsIsShownInABoxAndTheLoopGoesOn) {
  ASSERT_NE(dynamic_cast<plat::Application*>(QCoreApplication::instance()), nullptr);
  QWidget window;
  window.setWindowTitle("资金");
  auto* edit = new ThrowingEdit;
  edit->setParent(&window);
  plat::testing::MessageBoxRecorder boxes;
  // The count runs on for the whole process, so the test compares against its value before the
  // throw.
  const int before = plat::EscapedExceptionCount();
  QKeyEvent key = F3();
  QApplication::sendEvent(edit, &key);
  EXPECT_EQ(plat::EscapedExceptionCount(), before + 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "列表中没有内容！");
  EXPECT_EQ(boxes.last().caption, QApplication::applicationName().toStdString());
  EXPECT_TRUE(boxes.last().flags & plat::MB_ICONSTOP);
  // The same throw from a posted event: the loop carries on to the next event.
  bool ranAfter = false;
  // The event queue takes ownership of a posted event, hence the heap allocation; sendEvent above
  // leaves its event with the caller.
  QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  QTimer::singleShot(0, [&] { ranAfter = true; });
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return ranAfter; }));
  EXPECT_EQ(boxes.count(), 2u);
}

TEST(AppExceptions, TheProgramsHandlerTakesTheWindowAndTheClass) {
  QWidget window;
  window.setWindowTitle("资金");
  auto* edit = new ThrowingEdit;
  edit->setParent(&window);
  plat::EscapedException seen;
  plat::ExceptionHandler previous = plat::SetExceptionHandler([&](const plat::EscapedException& e) { seen = e; });
  QKeyEvent key = F3();
  QApplication::sendEvent(edit, &key);
  // Put back before seen goes out of scope, because the lambda holds it by reference.
  plat::SetExceptionHandler(previous);
  EXPECT_EQ(seen.window, "资金");
  EXPECT_EQ(seen.receiverClass, "QLineEdit");
  EXPECT_EQ(seen.text, "列表中没有内容！");
}

TEST(AppExceptions, AHandlerThatThrowsFallsBackToTheBox) {
  plat::testing::MessageBoxRecorder boxes;
  plat::ExceptionHandler previous =
      plat::SetExceptionHandler([](const plat::EscapedException&) { throw std::runtime_error("日志无法写入"); });
  // Throwing an int shows that exceptions outside std::exception are caught too. The handler then
  // throws itself, and the box must carry the handler's text.
  EXPECT_FALSE(plat::DeliverCatching(nullptr, []() -> bool { throw 42; }));
  plat::SetExceptionHandler(previous);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "日志无法写入");
}

}  // namespace
