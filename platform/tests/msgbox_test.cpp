/*
 * Checks message boxes in two ways: with a recorder that answers in place of a user, and with real
 * boxes whose buttons a timer clicks. A box asked for on a worker is answered only while the GUI
 * thread pumps. For a real box the timer is armed beforehand, because MessageBox blocks until a
 * button is pressed.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "platform/messages.h"

#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace {

using plat::testing::PumpUntil;

TEST(MessageBox, ResponderAnswersAndWorkerBoxesReachTheGuiThread) {
  plat::testing::MessageBoxRecorder boxes;
  // Serves the first box only; the worker's box, with no answer set, gets its default button.
  boxes.Answer(plat::IDNO);
  EXPECT_EQ(plat::MessageBox(0, "网络故障，与服务器的连接已断开。是否重新连接？  ", "错误",
                             plat::MB_YESNO | plat::MB_ICONSTOP | plat::MB_TOPMOST),
            plat::IDNO);
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = plat::MessageBox(0, "后台", "提示", plat::MB_OKCANCEL | plat::MB_DEFBUTTON2);
  });
  // The worker waits for the GUI thread, so pump before joining it.
  ASSERT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
  worker.join();
  EXPECT_EQ(answer, plat::IDCANCEL);   // the default button
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.shown()[0].caption, "错误");
  EXPECT_FALSE(boxes.shown()[0].fromWorkerThread);
  EXPECT_TRUE(boxes.shown()[1].fromWorkerThread);
}

TEST(MessageBox, DefaultButtons) {
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_OK), plat::IDOK);
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_YESNO), plat::IDYES);
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3), plat::IDCANCEL);
  // One button and a default of the third: the choice falls back to the first.
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_OK | plat::MB_DEFBUTTON3), plat::IDOK);
}

// The boxes speak as the rest of the programs do, with the usual access keys; a box counts as a
// modal phase while it is up.
TEST(MessageBox, ButtonsSpeakChinese) {
  // With no responder set, real boxes appear for the rest of this test.
  plat::testing::Scoped<plat::MessageBoxResponder> real(plat::SetMessageBoxResponder, nullptr);
  struct Case {
    unsigned flags;
    std::set<std::string> buttons;
    const char* press;
    int answer;
  };
  const Case cases[] = {
      {plat::MB_OK, {"确定"}, "确定", plat::IDOK},
      {plat::MB_OKCANCEL, {"确定", "取消"}, "取消", plat::IDCANCEL},
      {plat::MB_YESNO, {"是(Y)", "否(N)"}, "否(N)", plat::IDNO},
      {plat::MB_YESNOCANCEL, {"是(Y)", "否(N)", "取消"}, "是(Y)", plat::IDYES},
      {plat::MB_ABORTRETRYIGNORE, {"中止(A)", "重试(R)", "忽略(I)"}, "重试(R)", plat::IDRETRY},
      {plat::MB_RETRYCANCEL, {"重试(R)", "取消"}, "取消", plat::IDCANCEL},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    int depth = 0;
    // Fires inside the box's own event loop, once MessageBox below has put the box up.
    QTimer::singleShot(0, [&] {
      QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      depth = plat::ModalDepth();
      QAbstractButton* press = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        // Qt marks the access key with an ampersand, so it is removed before comparing with the
        // expected text.
        const std::string text = b->text().remove('&').toStdString();
        seen.insert(text);
        if (text == c.press) press = b;
      }
      EXPECT_NE(press, nullptr) << c.press;
      (press ? press : box->buttons().front())->click();
    });
    EXPECT_EQ(plat::MessageBox(0, "正文", "提示", c.flags), c.answer) << c.flags;
    EXPECT_EQ(seen, c.buttons) << c.flags;
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(plat::ModalDepth(), 0);
  }
}

}  // namespace
