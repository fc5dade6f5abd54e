/*
 * Covers the bitmap the painters draw on: its size and lifetime over Resize and Release, and the
 * way its pixels are addressed. Object counts and handle types show what is created and deleted,
 * while colours read through DibPixels are held against what GDI drew, so both views of the memory
 * must agree.
 */
#include "analysis/formula/paint/dib_bitmap.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi_handles.h"
#include "platform/testing/gui_support.h"

namespace zenterm {
namespace {

using plat::RGB;

// Bytes are stored blue first. A point outside gives CLR_INVALID, which no RGB value equals.
plat::COLORREF ColorAt(const DibPixels& px, int x, int y) {
  const std::uint8_t* p = px.PixelAt(x, y);
  return p ? RGB(p[2], p[1], p[0]) : plat::CLR_INVALID;
}

TEST(EDibBitmap, SizesFollowTheWidthAndKeepTheBitmapWhileUnchanged) {
  EDibBitmap dib;
  EXPECT_FALSE(dib.HasBits());
  EXPECT_EQ(dib.Dc(), nullptr);
  EXPECT_FALSE(dib.Pixels());

  ASSERT_TRUE(dib.Resize(nullptr, 5, 3));
  EXPECT_EQ(dib.Width(), 5);
  EXPECT_EQ(dib.Height(), 3);
  EXPECT_EQ(dib.Stride(), 16);   // 15 bytes padded to 4
  // Three rows of 16 bytes.
  EXPECT_EQ(dib.Size(), 48u);
  EXPECT_NE(dib.Dc(), nullptr);
  EXPECT_EQ(ColorAt(dib.Pixels(), 4, 2), RGB(0, 0, 0));

  plat::HBITMAP first = dib.Bitmap();
  plat::HDC dc = dib.Dc();
  ASSERT_TRUE(dib.Resize(nullptr, 5, 3));
  EXPECT_EQ(dib.Bitmap(), first);

  ASSERT_TRUE(dib.Resize(nullptr, 0, -4));   // below 1 counts as 1
  EXPECT_EQ(dib.Width(), 1);
  EXPECT_EQ(dib.Height(), 1);
  EXPECT_EQ(dib.Stride(), 4);
  EXPECT_EQ(dib.Dc(), dc);                    // one memory DC for the bitmap's life
  // GetObjectType returns 0 for a handle that no longer names an object.
  EXPECT_EQ(plat::GetObjectType(first), 0u);  // the old bitmap is gone

  dib.Release();
  EXPECT_FALSE(dib.HasBits());
  EXPECT_EQ(dib.Width(), 0);
  EXPECT_EQ(dib.Size(), 0u);
  EXPECT_EQ(plat::GetObjectType(dc), 0u);
}

TEST(EDibBitmap, FailedResizeLeavesNoBitsAndTheNextOneWorks) {
  EDibBitmap dib;
  ASSERT_TRUE(dib.Resize(nullptr, 20, 10));
  // A failed Resize does not keep the earlier picture: size and bits are gone as well.
  EXPECT_FALSE(dib.Resize(nullptr, 100000, 10));
  EXPECT_FALSE(dib.HasBits());
  EXPECT_FALSE(dib.Pixels());
  EXPECT_EQ(dib.Width(), 0);
  // Same size as before the failure, so this has to build a new bitmap and not take the size for
  // unchanged.
  EXPECT_TRUE(dib.Resize(nullptr, 20, 10));
  EXPECT_TRUE(dib.HasBits());
}

TEST(EDibBitmap, NoObjectOutlivesIt) {
  plat::DWORD before = plat::GdiObjectCount();
  {
    EDibBitmap dib;
    ASSERT_TRUE(dib.Resize(nullptr, 30, 20));
    // The change of width makes the first bitmap obsolete; it must be deleted here, not only the
    // last one at the end.
    ASSERT_TRUE(dib.Resize(nullptr, 40, 20));
  }
  EXPECT_EQ(plat::GdiObjectCount(), before);
}

// The painters mix GDI drawing on the memory DC with byte writes; both must address the same
// picture row.
TEST(EDibBitmap, GdiDrawingAndPixelBytesAgreeOnRows) {
  EDibBitmap dib;
  ASSERT_TRUE(dib.Resize(nullptr, 40, 30));
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, RGB(255, 0, 0)));
  plat::HPEN old = plat::SelectObject(dib.Dc(), pen.get());
  plat::MoveToEx(dib.Dc(), 2, 7, nullptr);
  plat::LineTo(dib.Dc(), 30, 7);
  // The pen is destroyed before the bitmap's DC and so must not stay selected in it.
  plat::SelectObject(dib.Dc(), old);

  DibPixels px = dib.Pixels();
  for (int x = 2; x < 30; ++x) EXPECT_EQ(ColorAt(px, x, 7), RGB(255, 0, 0)) << x;
  EXPECT_EQ(ColorAt(px, 10, 6), RGB(0, 0, 0));
  EXPECT_EQ(ColorAt(px, 10, 8), RGB(0, 0, 0));
  // Row 22 mirrors row 7 and would carry the line if the rows were addressed upside down.
  EXPECT_EQ(ColorAt(px, 10, dib.Height() - 1 - 7), RGB(0, 0, 0));

  // Bytes written at row 20 show at row 20 of what the memory DC copies out.
  std::uint8_t* p = px.PixelAt(5, 20);
  p[0] = 0x30;   // blue
  p[1] = 0x20;   // green
  p[2] = 0x10;   // red
  plat::testing::Canvas canvas(40, 30, RGB(255, 255, 255));
  ASSERT_TRUE(plat::BitBlt(canvas.dc, 0, 0, 40, 30, dib.Dc(), 0, 0, plat::SRCCOPY));
  EXPECT_EQ(canvas.Pixel(5, 20), RGB(0x10, 0x20, 0x30));
  // Row 9 mirrors row 20. Black instead of the canvas's white also shows that the copy reached it.
  EXPECT_EQ(canvas.Pixel(5, 9), RGB(0, 0, 0));
  EXPECT_EQ(canvas.Pixel(12, 7), RGB(255, 0, 0));
}

TEST(DibPixels, AddressesNothingOutsideThePicture) {
  EDibBitmap dib;
  ASSERT_TRUE(dib.Resize(nullptr, 5, 3));
  DibPixels px = dib.Pixels();
  // Column 5 would fall on the padding byte of a row, inside the memory but not in the picture.
  // The extreme values would overflow if an offset were worked out before the range check.
  const int outside[][2] = {{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {5, 2}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
  for (const auto& xy : outside) EXPECT_EQ(px.PixelAt(xy[0], xy[1]), nullptr) << xy[0] << "," << xy[1];
  EXPECT_EQ(px.RowPtr(3), nullptr);
  EXPECT_NE(px.PixelAt(4, 2), nullptr);
}

}  // namespace
}  // namespace zenterm
