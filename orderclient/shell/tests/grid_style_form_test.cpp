// The grid style dialog: the sample's colours, a colour for every part, and OK writing the file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>

#include "orderclient/shell/grid_style_form.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

TEST(GridStyleForm, SampleColoursPartsAndOk) {
  plat::testing::TempDir dir;
  const std::string config = dir / "Config.ini";
  plat::IniWriteInt(config, "系统设置", "行情上涨色", 0x0000FF);
  plat::IniWriteInt(config, "系统设置", "行情下跌色", 0x00FF00);
  TGridStyleSetup_Form form(dir.path(), config);
  // Column c holds c * 1000 + row; the number mod 15 picks the colour.
  EXPECT_EQ(form.Sample->item(6, 0)->text().toStdString(), "1006");
  EXPECT_EQ(form.Sample->item(6, 0)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(form.Sample->item(2, 1)->foreground().color(), QColor(0, 255, 0));   // 2002 mod 15 = 7
  EXPECT_EQ(form.Sample->item(0, 0)->foreground().color(), QColor(0, 255, 0));   // 1000 mod 15 = 10
  EXPECT_EQ(form.Sample->item(1, 0)->foreground().style(), Qt::NoBrush);         // 1001 mod 15 = 11
  // 2000 mod 15 = 5: a changed rise on the up colour with inverted text.
  EXPECT_EQ(form.Sample->item(0, 1)->background().color(), QColor(255, 0, 0));
  EXPECT_EQ(form.Sample->item(0, 1)->foreground().color(), QColor(0, 255, 255));
  auto previous = plat::SetCommonDialogResponder([](plat::CommonDialogRequest& r) {
    if (r.kind != plat::CommonDialogRequest::Kind::Color) return false;
    r.color->rgbResult = 0x123456;
    return true;
  });
  form.cbItemStyle->setCurrentIndex(0);   // 全部
  form.btnColorClick(true);
  plat::SetCommonDialogResponder(std::move(previous));
  const GridLook& l = form.Setup().Sample();
  EXPECT_EQ(l.color, 0x123456u);
  EXPECT_EQ(l.headerColor, 0x123456u);
  EXPECT_EQ(l.highlightColor, 0x123456u);
  form.btnOkClick();
  EXPECT_TRUE(plat::FileExists(dir / "MarketStyle.ini"));
  EXPECT_FALSE(plat::FileExists(dir / "OtherStyle.ini"));
  EXPECT_EQ(plat::IniGetInt(config, "系统设置", "行情背景色", -1), 0x123456);
  EXPECT_EQ(LoadGridLook(dir / "MarketStyle.ini")->headerColor, 0x123456u);
}

}  // namespace
}  // namespace corvord
