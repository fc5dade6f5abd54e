/*
 * Draws the same line and text through the anti-aliasing library and through plain GDI calls, then
 * counts blended pixels to tell the two apart. It also checks bitmap conversion by reading the
 * written files back, and that the library can be made to look absent. Presence is a setting
 * shared by the whole process, so the test that clears it must set it again.
 */
#include "platform/antialias.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "platform/files.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace {

using namespace plat;
using plat::testing::Canvas;

// Colours strictly between the background and the ink: the mark of anti-aliasing.
int BlendedPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Red alone is read: 0 and 255 count as hard, 1 to 254 as blended, so ink and background
      // need red at one of those ends.
      int r = qRed(img.pixel(x, y));
      if (r > 0 && r < 255) ++n;
    }
  return n;
}

TEST(AntialiasLibrary, DrawsBlendedLinesAndTextWhilePlainDrawingStaysHard) {
  const AntialiasLibrary* lib = LoadAntialiasLibrary();
  ASSERT_NE(lib, nullptr);
  Canvas aa(60, 30), plain(60, 30);
  lib->DrawLineAntialiasing(aa.dc, 2, 2, 50, 17, RGB(0, 0, 0));
  MoveToEx(plain.dc, 2, 2, nullptr);
  LineTo(plain.dc, 50, 17);
  EXPECT_GT(BlendedPixels(aa.Image()), 10);
  EXPECT_EQ(BlendedPixels(plain.Image()), 0);

  Canvas text(60, 30), hard(60, 30);
  HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(text.dc, f);
  SelectObject(hard.dc, f);
  SetBkMode(text.dc, TRANSPARENT);
  SetBkMode(hard.dc, TRANSPARENT);
  // Both text calls take a length in bytes, not characters: "Ag价" is 4 bytes in GBK, one per
  // letter and two for the last character.
  std::string gbk = Utf8ToGbk("Ag价");
  EXPECT_NE(lib->TextOutAntialiasing(text.dc, 2, 2, gbk.c_str(), static_cast<int>(gbk.size())), 0);
  TextOutA(hard.dc, 2, 2, gbk.c_str(), static_cast<int>(gbk.size()));
  EXPECT_GT(BlendedPixels(text.Image()), 10);
  EXPECT_EQ(BlendedPixels(hard.Image()), 0);
  // GDI does not delete a font that is still selected into a device context, so a stock font
  // replaces it in both first.
  SelectObject(text.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SelectObject(hard.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  DeleteObject(f);
}

TEST(AntialiasLibrary, ConvertsBitmapsToPngAndJpegButRefusesGif) {
  const AntialiasLibrary* lib = LoadAntialiasLibrary();
  ASSERT_NE(lib, nullptr);
  plat::testing::TempDir dir;
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(qRgb(200, 10, 10));
  ASSERT_TRUE(img.save(QString::fromStdString(dir / "shot.bmp"), "BMP"));
  struct Case {
    const char* target;
    int result;
    const char* format;
  };
  // The target's extension picks the format whatever its case, so shot.JPG must read back as jpeg.
  // A refused format returns 0 and must leave no file behind.
  for (const Case& c : {Case{"shot.png", 1, "png"}, Case{"shot.JPG", 1, "jpeg"}, Case{"shot.gif", 0, nullptr}}) {
    std::string target = dir / c.target;
    EXPECT_EQ(lib->ConvertBitmap((dir / "shot.bmp").c_str(), target.c_str()), c.result) << c.target;
    if (c.format) {
      QImageReader reader(QString::fromStdString(target));
      EXPECT_EQ(reader.format(), QByteArray(c.format));
      EXPECT_EQ(reader.read().size(), QSize(8, 6));
    } else {
      EXPECT_FALSE(FileExists(target));
    }
  }
  EXPECT_EQ(lib->ConvertBitmap((dir / "missing.bmp").c_str(), (dir / "x.png").c_str()), 0);
}

TEST(AntialiasLibrary, CanBeMarkedAbsent) {
  SetAntialiasLibraryPresent(false);
  EXPECT_EQ(LoadAntialiasLibrary(), nullptr);
  // Without this, later tests in the same process that load the library would get null.
  SetAntialiasLibraryPresent(true);
  EXPECT_NE(LoadAntialiasLibrary(), nullptr);
}

}  // namespace
