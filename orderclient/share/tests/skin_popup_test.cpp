/*
 * Checks the message popup: which zone of its frame a point falls in, its slide into the corner of
 * the work area, and its closing. The slide is driven by calling SlideStep by hand, and the
 * interval timer starts only once the popup has arrived. Guarded pointers are used because a
 * closed popup deletes itself.
 */
#include "orderclient/share/skin_popup.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "platform/screen.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// In a 260 by 158 popup x 4 still belongs to the left corner and x 5 to the top edge; y 15 is the
// last row of the title band, and y 154 the first of the bottom edge.
TEST(SkinPopup, ZonesOfTheEdgesAndTheTitleBand) {
  struct Case {
    int x, y, zone;
  } cases[] = {{0, 0, 4},   {4, 2, 4},   {5, 2, 3},   {256, 0, 5}, {255, 2, 3}, {0, 3, 4},   {100, 15, 9},
               {259, 10, 5}, {0, 16, 1}, {100, 16, 0}, {256, 80, 2}, {100, 154, 6}, {4, 157, 7}, {256, 157, 8},
               {100, 153, 0}};
  for (const Case& c : cases) EXPECT_EQ(TfrmSkin::ZoneAt(c.x, c.y, 260, 158), c.zone) << c.x << "," << c.y;
}

TEST(SkinPopup, SlidesIntoTheCornerThenCountsItsInterval) {
  QPointer<TfrmSkin> form = ShowSkinMessage("  新消息 ", " 内容 ", 255, 0x800000, nullptr, 3000);
  const plat::RECT work = plat::GetWorkArea();
  EXPECT_EQ(form->lbCaption->text().toStdString(), "   新消息");
  EXPECT_EQ(form->lbText->text().toStdString(), "内容");
  EXPECT_EQ(form->BodyColor(), 0xF3DAFFu);
  EXPECT_EQ(form->x(), work.right - form->width());
  EXPECT_TRUE(form->Sliding());
  EXPECT_FALSE(form->Timer->isActive());
  // SlideStep returns false at the end of the slide; the limit of 1000 keeps a slide that does not
  // end from hanging the test.
  int steps = 0;
  while (form->SlideStep() && steps < 1000) ++steps;
  EXPECT_EQ(form->y(), work.bottom - form->height());
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(form->Timer->interval(), 3000);

  form->MousePress();   // a clicked popup stays past its interval
  EXPECT_FALSE(form->Timer->isActive());

  form->close();        // in its corner it slides down before it goes
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->Sliding());
  steps = 0;
  while (form && form->SlideStep() && steps < 1000) ++steps;
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return form.isNull(); }, 2000));
}

TEST(SkinPopup, ADoubleClickCentresItOnTheMainFormAndItClosesAtOnce) {
  QWidget main;
  main.setGeometry(100, 80, 800, 600);
  main.show();
  QPointer<TfrmSkin> form = ShowSkinMessage("t", "x", 0, 0, &main, 5000);
  EXPECT_EQ(form->BodyColor(), 0xF3DACAu);
  form->LabelDoubleClick();
  EXPECT_EQ(form->size(), QSize(480, 360));
  const QPoint centre = form->geometry().center();
  // One pixel is allowed because halving sizes in whole numbers may round.
  EXPECT_LE(std::abs(centre.x() - main.frameGeometry().center().x()), 1);
  EXPECT_LE(std::abs(centre.y() - main.frameGeometry().center().y()), 1);
  form->close();
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return form.isNull(); }, 2000));
}

}  // namespace
}  // namespace corvord
