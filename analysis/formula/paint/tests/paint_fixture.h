// A chart back buffer with a known theme for the painter tests: a black background, rising red,
// falling green and a few other colours by key; pixels read back through the bitmap.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/line_aa.h"
#include "analysis/formula/tests/index_builders.h"
#include "platform/gdi.h"

namespace zenterm::testing {

inline constexpr plat::COLORREF kBackground = plat::RGB(0, 0, 0);
inline constexpr plat::COLORREF kFall = plat::RGB(0, 255, 0);        // COLOR02
inline constexpr plat::COLORREF kRise = plat::RGB(255, 0, 0);        // COLOR03
inline constexpr plat::COLORREF kHistogram = plat::RGB(0, 0, 255);   // COLOR05
inline constexpr plat::COLORREF kGrid = plat::RGB(80, 80, 80);       // COLOR12
inline constexpr plat::COLORREF kText = plat::RGB(200, 200, 200);    // COLOR13
inline constexpr plat::COLORREF kMarked = plat::RGB(255, 255, 0);    // COLOR29
inline constexpr plat::COLORREF kLabel = plat::RGB(0, 255, 255);     // COLOR43
inline constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);

class PaintFixture : public ::testing::Test {
 private:
  // Made first and gone last: the painters read the theme from it.
  ScopedContext<AppContext> app_;

 protected:
  AppContext& Context() { return app_.Get(); }

  PaintFixture() {
    std::copy(std::begin(Context().Settings().colors), std::end(Context().Settings().colors), std::begin(savedColors_));
    std::copy(std::begin(Context().Settings().fonts), std::end(Context().Settings().fonts), std::begin(savedFonts_));
    auto& c = Context().Settings().colors;
    std::fill(std::begin(c), std::end(c), plat::RGB(1, 2, 3));
    c[0] = kBackground;
    c[1] = kFall;
    c[2] = kRise;
    c[4] = kHistogram;
    c[11] = kGrid;
    c[12] = kText;
    c[28] = kMarked;
    c[42] = kLabel;
    FontSetting& f = Context().Settings().fonts[5];
    f.bold = 0;
    std::memset(f.face, 0, sizeof f.face);
    std::strcpy(f.face, "Arial");
    f.height = -12;
    EXPECT_TRUE(dib.Resize(nullptr, 240, 200));
  }
  ~PaintFixture() override {
    std::copy(std::begin(savedColors_), std::end(savedColors_), std::begin(Context().Settings().colors));
    std::copy(std::begin(savedFonts_), std::end(savedFonts_), std::begin(Context().Settings().fonts));
  }

  plat::COLORREF At(int x, int y) const {
    int r = 0;
    int g = 0;
    int b = 0;
    ReadDibPixel(dib, x, y, r, g, b);
    return plat::RGB(r, g, b);
  }
  // Pixels of the rectangle that are not of the colour.
  int CountNot(const plat::RECT& r, plat::COLORREF color) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += At(x, y) != color;
    }
    return n;
  }
  int Count(const plat::RECT& r, plat::COLORREF color) const {
    return (r.right - r.left) * (r.bottom - r.top) - CountNot(r, color);
  }
  EDibBitmap dib;

 private:
  std::uint32_t savedColors_[64];
  FontSetting savedFonts_[16];
};

// Writes a picture of the size in one colour (with the top-left pixel in another, if given) as a
// Windows bitmap file, making its folder.
inline void WritePicture(const std::string& path, int width, int height, plat::COLORREF color,
                         plat::COLORREF corner = plat::CLR_INVALID) {
  QImage image(width, height, QImage::Format_RGB32);
  auto qcolor = [](plat::COLORREF c) { return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)); };
  image.fill(qcolor(color));
  if (corner != plat::CLR_INVALID) image.setPixelColor(0, 0, qcolor(corner));
  const QString file = QString::fromStdString(path);
  QDir().mkpath(QFileInfo(file).absolutePath());
  ASSERT_TRUE(image.save(file, "BMP")) << path;
}

}  // namespace zenterm::testing
