/*
 * Checks text output and picture conversion of the anti-aliasing wrapper, first with its library
 * absent and then with it present. Text has a plain fallback while conversion simply fails, and
 * the last steps show that a binding once made survives the library's absence.
 */
#include "analysis/formula/paint/antialias_wrapper.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "platform/antialias.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::RGB;
using plat::testing::Canvas;

// The binding is for the process, so absent and present are checked in this order in one test.
TEST(AntialiasWrapper, FallsBackWhileAbsentAndBindsOnceThereFor) {
  // The absent half means nothing if the process has already bound the library, so the test stops
  // here.
  ASSERT_FALSE(IsAntialiasReady()) << "bound by an earlier test";
  plat::testing::TempDir dir;
  const std::string bmp = dir / "shot.bmp";
  const std::string png = dir / "shot.png";
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  // One odd pixel off the middle makes a mirrored picture or swapped colour channels show up in
  // the comparison.
  picture.setPixelColor(3, 4, QColor(250, 0, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp), "BMP"));
  const char text[] = "Zk 123";

  plat::SetAntialiasLibraryPresent(false);
  Canvas plain(80, 24), fallback(80, 24);
  EXPECT_TRUE(plat::TextOutA(plain.dc, 2, 2, text, 6));
  EXPECT_NE(TextOutAA(fallback.dc, 2, 2, text, 6), 0);
  EXPECT_EQ(plat::testing::DifferingPixels(plain.Image(), fallback.Image()), 0);
  EXPECT_FALSE(ConvertBitmapAA(bmp, png));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(png)));
  EXPECT_FALSE(IsAntialiasReady());

  plat::SetAntialiasLibraryPresent(true);
  // No explicit load comes before this: the conversion itself has to bind the library.
  EXPECT_TRUE(ConvertBitmapAA(bmp, png));
  EXPECT_TRUE(IsAntialiasReady());
  QImage converted(QString::fromStdString(png));
  ASSERT_FALSE(converted.isNull());
  EXPECT_EQ(plat::testing::DifferingPixels(converted.convertToFormat(QImage::Format_RGB32), picture), 0);
  // Fails although the library is bound, because of the target's extension.
  EXPECT_FALSE(ConvertBitmapAA(bmp, dir / "shot.gif"));

  Canvas smooth(80, 24);
  EXPECT_NE(TextOutAA(smooth.dc, 2, 2, text, 6), 0);
  // Asks only that something was drawn, since the exact shades of smoothed glyphs are not fixed.
  EXPECT_GT(plat::testing::PixelsNotOf(smooth.Image(), QRect(0, 0, 80, 24), RGB(255, 255, 255)), 0);

  // Bound for good: marking the library absent again changes nothing.
  plat::SetAntialiasLibraryPresent(false);
  LoadAntialiasWrapper();
  EXPECT_TRUE(IsAntialiasReady());
  EXPECT_TRUE(ConvertBitmapAA(bmp, dir / "again.png"));
  plat::SetAntialiasLibraryPresent(true);
}

}  // namespace
}  // namespace zenterm
