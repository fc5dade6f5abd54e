#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace {

using plat::testing::PumpUntil;

TEST(MessageBox, ResponderAnswersAndWorkerBoxesReachTheGuiThread) {
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDNO);
  EXPECT_EQ(plat::MessageBox(0, "网络故障，与服务器的连接已断开。是否重新连接？  ", "错误",
                             plat::MB_YESNO | plat::MB_ICONSTOP | plat::MB_TOPMOST),
            plat::IDNO);
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = plat::MessageBox(0, "后台", "提示", plat::MB_OKCANCEL | plat::MB_DEFBUTTON2);
  });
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
  EXPECT_EQ(plat::DefaultButtonOf(plat::MB_OK | plat::MB_DEFBUTTON3), plat::IDOK);
}

}  // namespace
