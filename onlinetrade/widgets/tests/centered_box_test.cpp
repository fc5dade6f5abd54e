/*
 * Checks how a centred box turns its type and buttons into a caption and flags, with a responder
 * that records each request and answers IDYES instead of a dialog.
 */
#include "onlinetrade/widgets/centered_box.h"

#include <gtest/gtest.h>

#include "platform/msgbox.h"

namespace deltrex {
namespace {

TEST(CenteredMessageBox, MapsTypeAndButtonsToTheBox) {
  std::vector<plat::MessageBoxRequest> seen;
  auto old = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    seen.push_back(r);
    return plat::IDYES;
  });
  EXPECT_EQ(CenteredMessageBox(0, "上次请求未应答！", BoxType::Warning, kButtonsOk), plat::IDYES);
  CenteredMessageBox(0, "切换？", BoxType::Information, kButtonsYesNo);
  // The responder captures a local vector, so the earlier one goes back before ASSERT_EQ can
  // return early.
  plat::SetMessageBoxResponder(old);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "上次请求未应答！");
  EXPECT_EQ(seen[0].caption, "警告");
  EXPECT_EQ(seen[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
  EXPECT_EQ(seen[1].flags, plat::MB_YESNO | plat::MB_ICONINFORMATION);
}

}  // namespace
}  // namespace deltrex
