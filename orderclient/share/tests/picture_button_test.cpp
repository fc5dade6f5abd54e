/*
 * Drives the picture button and the shape button with synthetic mouse events and checks hit
 * testing, the down state, placement and painting. Mouse sends one event straight to a widget and
 * Click pairs a press with a release, so no window has to be shown. Placement and drawing helpers
 * are tested apart from the widgets, with sizes or small images whose results can be worked out by
 * hand. Painting is judged by single pixels of a grabbed or drawn image.
 */
#include "orderclient/share/picture_button.h"
#include "orderclient/share/shape_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace corvord {
namespace {

// Qt reports the buttons still held after the event, so a release carries none while a press
// includes its own button. sendEvent delivers at once, which lets the event live on the stack and
// the caller check the result on the next line.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

void Click(QWidget& w, QPoint at) {
  Mouse(w, QEvent::MouseButtonPress, at);
  Mouse(w, QEvent::MouseButtonRelease, at);
}

// Black, with a white square in the middle (5..14 of 20).
QImage CentreMask() {
  QImage m(20, 20, QImage::Format_RGB32);
  m.fill(Qt::black);
  // The temporary painter ends with this statement, so the image is no longer being painted on
  // when it is returned.
  QPainter(&m).fillRect(5, 5, 10, 10, Qt::white);
  return m;
}

TEST(TBMPButtonMask, OnlyTheCentreColourIsTheButton) {
  TBMPButton b;
  // Doubling moves the white square from 5..14 to 10..29, so (10, 10) is its first pixel and (9,
  // 9) lies just outside.
  b.resize(40, 40);  // the mask stretched twice
  b.SetImageMask(CentreMask());
  int clicks = 0, downs = 0;
  b.OnClick = [&](TBMPButton&) { ++clicks; };
  b.OnMouseDown = [&](TBMPButton&, QPoint) { ++downs; };

  EXPECT_TRUE(b.PtInButton(20, 20));
  EXPECT_TRUE(b.PtInButton(10, 10));
  EXPECT_FALSE(b.PtInButton(9, 9));
  EXPECT_FALSE(b.PtInButton(2, 30));
  // A press on the black part must do nothing at all: no handler runs and the state stays normal.
  Click(b, {3, 3});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(b.State(), TBMPButton::dsNormal);
  Click(b, {20, 20});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);

  // The widget is hidden, and Qt holds back the resize event of a hidden widget until it is shown,
  // so the new shape must be right without that event.
  b.resize(20, 20);  // the shape follows the size
  EXPECT_TRUE(b.PtInButton(5, 5));
  EXPECT_FALSE(b.PtInButton(4, 4));
}

TEST(TBMPButtonMask, WithoutMaskTheRectangleCounts) {
  TBMPButton b;
  b.resize(30, 10);
  EXPECT_TRUE(b.PtInButton(0, 0));
  EXPECT_TRUE(b.PtInButton(29, 9));
  // With a width of 30 the last column is 29; the right edge itself is outside.
  EXPECT_FALSE(b.PtInButton(30, 5));
}

TEST(TBMPButtonDown, NeedsAGroupOrAutoCheck) {
  TBMPButton plain;
  // Without a group or AutoCheck a button can't stay down, so the call has no effect.
  plain.SetDown(true);
  EXPECT_FALSE(plain.Down());

  TBMPButton check;
  check.SetAutoCheck(true);
  Click(check, {5, 5});
  EXPECT_TRUE(check.Down());
  Click(check, {5, 5});
  EXPECT_FALSE(check.Down());
}

TEST(TBMPButtonDown, SameGroupActsAsRadio) {
  QWidget panel;
  auto* a = new TBMPButton(&panel);
  auto* b = new TBMPButton(&panel);
  auto* other = new TBMPButton(&panel);
  a->SetGroupId(5);
  b->SetGroupId(5);
  other->SetGroupId(6);
  other->SetDown(true);

  // In a group the press alone puts the button down; no release is sent here.
  Mouse(*a, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(a->Down());
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(other->Down());

  // AutoCheck takes a button out of its group and releases it.
  b->SetAutoCheck(true);
  EXPECT_EQ(b->GroupId(), 0);
  b->SetAutoCheck(false);
  EXPECT_FALSE(b->Down());
  // b has left group 5 for good: turning AutoCheck off doesn't put it back, and a going down has
  // no bearing on it.
  a->SetDown(true);
  EXPECT_FALSE(b->Down());
}

TEST(TBMPButtonPlacement, PressOffsetOnlyForFramedStyles) {
  struct Case {
    TBMPButtonStyle style;
    bool pressed;
    int offset;
  } cases[] = {
      {TBMPButtonStyle::pbsDefault, true, 1},
      {TBMPButtonStyle::pbsFlat, true, 1},
      {TBMPButtonStyle::pabAbsFlat, true, 0},
      {TBMPButtonStyle::pbsDefault, false, 0},
  };
  for (const auto& c : cases) {
    // An 11-pixel picture in 23 pixels starts at (23 - 11) / 2 = 6. A press adds 1 in both
    // directions, except for pabAbsFlat.
    const auto at = PlaceBMPButtonContent(TBMPButtonLayout::pbsNone, c.pressed, c.style, {23, 23}, {11, 11}, {});
    EXPECT_EQ(at.picture, QPoint(6 + c.offset, 6 + c.offset)) << static_cast<int>(c.style) << c.pressed;
  }
  const auto above = PlaceBMPButtonContent(TBMPButtonLayout::pbsImageAbove, false, TBMPButtonStyle::pabAbsFlat,
                                           {40, 40}, {10, 10}, {20, 8});
  // Picture and caption are centred as one block, 10 + 8 = 18 high, so it starts at (40 - 18) / 2
  // = 11 and the caption follows at 21. Across, each is centred alone: 15 and 10.
  EXPECT_EQ(above.picture, QPoint(15, 11));
  EXPECT_EQ(above.caption, QPoint(10, 21));
}

TEST(TBMPButtonPaint, PressedDefaultButtonShowsItsNormalPictureMoved) {
  QImage pic(5, 5, QImage::Format_RGB32);
  pic.fill(Qt::red);
  for (auto style : {TBMPButtonStyle::pbsDefault, TBMPButtonStyle::pabAbsFlat}) {
    TBMPButton b;
    b.resize(21, 21);
    b.SetButtonStyle(style);
    b.SetImageNormal(pic);
    Mouse(b, QEvent::MouseButtonPress, {10, 10});
    ASSERT_EQ(b.State(), TBMPButton::dsDown);
    const QImage shot = b.grab().toImage();
    // Unmoved, the 5-pixel picture covers 8..12; moved by one it covers 9..13. So (13, 13) is red
    // just when it moved and (8, 8) just when it did not.
    const bool moved = shot.pixelColor(13, 13) == QColor(Qt::red) && shot.pixelColor(8, 8) != QColor(Qt::red);
    EXPECT_EQ(moved, style == TBMPButtonStyle::pbsDefault);
  }
}

TEST(TBMPButtonPaint, NineSliceKeepsTheEdges) {
  // Each pixel's colour encodes its place, red for the column and green for the row. The largest
  // values, 232 and 190, fit a byte, so no two pixels look alike.
  QImage pic(30, 20, QImage::Format_RGB32);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 20; ++y) pic.setPixel(x, y, qRgb(x * 8, y * 10, 100));
  QImage out(100, 20, QImage::Format_RGB32);
  out.fill(Qt::black);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&out);
    DrawNineSlice(p, pic, out.rect(), QMargins(4, 4, 4, 4));
  }
  for (int y : {0, 3, 10, 19}) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(out.pixel(x, y), pic.pixel(x, y)) << x << "," << y;
      EXPECT_EQ(out.pixel(96 + x, y), pic.pixel(26 + x, y)) << 96 + x << "," << y;
    }
  }
  // The stretched middle shows only middle columns of the picture.
  for (int x = 4; x < 96; ++x) {
    // Columns 4 to 25 of the source have red 32 to 200. A value outside that range means that
    // scaling mixed in an edge column.
    const int red = qRed(out.pixel(x, 10));
    EXPECT_TRUE(red >= 4 * 8 && red <= 25 * 8) << x;
  }
}

TEST(TBMPButtonPictures, DimmedCopyForTheDisabledLook) {
  QImage src(1, 1, QImage::Format_ARGB32);
  src.setPixel(0, 0, 0x80FF8041u);
  // Alpha stays at 0x80 and each colour is halved, rounding down: FF to 7F, 80 to 40, 41 to 20.
  EXPECT_EQ(MakeDimmedPicture(src).pixel(0, 0), 0x807F4020u);

  TBMPButton b;
  QImage pic(4, 4, QImage::Format_ARGB32);
  pic.fill(0xFFFFFFFFu);
  b.SetImageNormal(pic);
  b.setEnabled(false);
  // The button made this picture itself from the normal one, since none was set for the disabled
  // state.
  ASSERT_TRUE(b.ImageDisabled().has_value());
  EXPECT_EQ(b.ImageDisabled()->pixel(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(b.State(), TBMPButton::dsDisabled);
  b.setEnabled(true);
  EXPECT_EQ(b.State(), TBMPButton::dsNormal);
}

TEST(TBMPButtonPictures, EmptyDownPictureKeepsTheNormalLook) {
  TBMPButton b;
  // Setting a null picture differs from setting none: in the paint test above, a button without a
  // down picture does reach dsDown.
  b.SetImageDown(QImage());
  Mouse(b, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(b.State(), TBMPButton::dsNormal);
}

TEST(TShapeBtnCaption, Alignments) {
  // The caption keeps 2 pixels from the edges, so right is 100 - 20 - 2 = 78 and bottom 40 - 10 -
  // 2 = 28. Centring ignores that margin: 80 / 2 = 40 and 30 / 2 = 15.
  const QSize c(100, 40), t(20, 10);
  EXPECT_EQ(ShapeCaptionOrigin(c, t, TAlignmentHorz::taLeft, TAlignMentVert::vaTop), QPoint(2, 2));
  EXPECT_EQ(ShapeCaptionOrigin(c, t, TAlignmentHorz::taCenter, TAlignMentVert::vaCenter), QPoint(40, 15));
  EXPECT_EQ(ShapeCaptionOrigin(c, t, TAlignmentHorz::taRight, TAlignMentVert::vaBottom), QPoint(78, 28));
}

// No release is sent, so the press by itself must fire OnClicked, for the right button as well as
// the left.
TEST(TShapeBtnMouse, AnyButtonPressIsAClick) {
  TShapeBtn s;
  int clicked = 0;
  s.OnClicked = [&](TShapeBtn& sender) {
    EXPECT_EQ(&sender, &s);
    ++clicked;
  };
  Mouse(s, QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
  Mouse(s, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
  EXPECT_EQ(clicked, 2);
}

}  // namespace
}  // namespace corvord
