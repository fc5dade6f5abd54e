// The wait box before the automatic upgrade and the conditions that show it.
#include <gtest/gtest.h>

#include <QTimer>

#include "onlinetrade/main/wait_box.h"

namespace deltrex {
namespace {

TEST(WaitBox, TheAutomaticUpgradeWaitsForAllFourConditionsAndTheBoxClosesItself) {
  TROperator op;
  op.AutoUpgradeAfterLogin = op.UpgradeNeeded = op.UpgradeAllowed = true;
  op.BillConfirmFlag = "0";
  EXPECT_TRUE(AutoUpgradeDue(op));
  for (auto clear : {+[](TROperator& o) { o.AutoUpgradeAfterLogin = false; },
                     +[](TROperator& o) { o.UpgradeNeeded = false; }, +[](TROperator& o) { o.UpgradeAllowed = false; },
                     +[](TROperator& o) { o.BillConfirmFlag = "1"; }}) {
    // Each pass spoils one condition on a fresh copy of the passing operator, so a false result
    // can come only from that condition. BillConfirmFlag works the other way round from the three
    // flags: "0" lets the upgrade through and "1" holds it back.
    TROperator o = op;
    clear(o);
    EXPECT_FALSE(AutoUpgradeDue(o));
  }
  TfrmWaiting box;
  EXPECT_EQ(box.windowTitle(), "请稍候");
  EXPECT_TRUE(box.Timer1->isActive());
  box.show();
  // The handler is called directly, so the test needs no real waiting.
  box.Timer1Timer();
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(box.Timer1->isActive());
}

}  // namespace
}  // namespace deltrex
