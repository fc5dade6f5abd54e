#include "analysis/formula/paint/line_aa.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi_handles.h"

namespace zenterm {
namespace {

using plat::COLORREF;
using plat::RGB;

// A bitmap filled through its memory DC, as the chart fills its background before the lines.
class LineAA : public ::testing::Test {
 protected:
  void Make(int width, int height, COLORREF background) {
    ASSERT_TRUE(dib.Resize(nullptr, width, height));
    plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(background));
    plat::RECT r{0, 0, width, height};
    plat::FillRect(dib.Dc(), r, brush.get());
  }
  COLORREF At(int x, int y) const {
    int r, g, b;
    ReadDibPixel(dib, x, y, r, g, b);
    return RGB(r, g, b);
  }
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x) out.push_back(At(x, y));
    return out;
  }
  int CountOf(COLORREF c) const {
    int n = 0;
    for (COLORREF p : All()) n += p == c;
    return n;
  }
  EDibBitmap dib;
};

TEST_F(LineAA, StraightRunsAreSolidWithBothEnds) {
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {{2, 3, 9, 3}, {9, 3, 2, 3}, {4, 1, 4, 8}, {4, 8, 4, 1}, {1, 1, 7, 7}, {7, 1, 1, 7}, {5, 5, 5, 5}};
  for (const Case& c : cases) {
    Make(12, 10, RGB(255, 255, 255));
    DrawLineAA(dib, c.x0, c.y0, c.x1, c.y1, RGB(10, 20, 30));
    int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
    EXPECT_EQ(CountOf(RGB(10, 20, 30)), steps + 1) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(CountOf(RGB(255, 255, 255)), 12 * 10 - steps - 1);
    EXPECT_EQ(At(c.x0, c.y0), RGB(10, 20, 30));
    EXPECT_EQ(At(c.x1, c.y1), RGB(10, 20, 30));
  }
}

// Each step splits 255 between a pixel and its neighbour by the accumulator's high byte:
// (0,0)-(4,1) steps the accumulator by 16384, so the weights on row 0 are 191, 127, 63.
TEST_F(LineAA, SplitsIntensityBetweenNeighboursAndFadesTowardTheBackground) {
  struct Case {
    COLORREF line, background;
    int row0[5], row1[5];   // grey level per column
  };
  const Case cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255), {0, 64, 128, 192, 255}, {255, 191, 127, 63, 0}},
      {RGB(255, 255, 255), RGB(0, 0, 0), {255, 191, 127, 63, 0}, {0, 64, 128, 192, 255}},
  };
  for (const Case& c : cases) {
    Make(6, 6, c.background);
    DrawLineAA(dib, 0, 0, 4, 1, c.line);
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(At(x, 0), RGB(c.row0[x], c.row0[x], c.row0[x])) << "x " << x;
      EXPECT_EQ(At(x, 1), RGB(c.row1[x], c.row1[x], c.row1[x])) << "x " << x;
    }
    // The same, steep: columns and rows change places.
    Make(6, 6, c.background);
    DrawLineAA(dib, 0, 0, 1, 4, c.line);
    for (int y = 0; y < 5; ++y) {
      EXPECT_EQ(At(0, y), RGB(c.row0[y], c.row0[y], c.row0[y])) << "y " << y;
      EXPECT_EQ(At(1, y), RGB(c.row1[y], c.row1[y], c.row1[y])) << "y " << y;
    }
  }
}

// A polyline whose segments leave their start pixel to the segment before gives the pixels of
// one drawn segment by segment in full, whichever way each segment runs.
TEST_F(LineAA, SegmentsAfterTheFirstMayLeaveTheirStartPixelAlone) {
  const std::vector<plat::POINT> points{{2, 3}, {3, 20}, {4, 6}, {20, 9}, {20, 25}, {5, 25}, {6, 10}, {28, 2}, {29, 29}};
  std::vector<COLORREF> whole;
  for (bool leaveStart : {false, true}) {
    Make(32, 32, RGB(240, 240, 240));
    const DibPixels pixels = dib.Pixels();
    for (std::size_t i = 1; i < points.size(); ++i) {
      DrawLineAA(pixels, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, RGB(0, 0, 128), leaveStart && i > 1);
    }
    if (!leaveStart) {
      whole = All();
    } else {
      EXPECT_EQ(All(), whole);
    }
  }
}

TEST_F(LineAA, BothDirectionsGiveTheSamePixels) {
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {{0, 0, 10, 20}, {3, 17, 28, 2}, {0, 5, 30, 9}, {25, 0, 2, 29}, {1, 9, 29, 9}, {-5, -3, 40, 12}};
  for (const Case& c : cases) {
    Make(32, 32, RGB(240, 240, 240));
    DrawLineAA(dib, c.x0, c.y0, c.x1, c.y1, RGB(0, 0, 128));
    std::vector<COLORREF> forward = All();
    Make(32, 32, RGB(240, 240, 240));
    DrawLineAA(dib, c.x1, c.y1, c.x0, c.y0, RGB(0, 0, 128));
    EXPECT_EQ(All(), forward) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_GT(CountOf(RGB(0, 0, 128)), 1);
  }
}

TEST_F(LineAA, PixelsPastTheEdgesAreSkippedNotWrapped) {
  Make(10, 10, RGB(255, 255, 255));
  DrawLineAA(dib, 5, 2, 25, 6, RGB(0, 0, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(x, y), RGB(255, 255, 255)) << x << "," << y;

  struct Case {
    int x0, y0, x1, y1;
    int changed;   // pixels that differ from the background afterwards
  };
  const Case cases[] = {
      {INT_MIN, 5, INT_MAX, 5, 10},             // a row, ends far outside
      {-1000000000, 5, 1000000000, 6, 10},      // nearly flat: the whole of row 5
      {3, INT_MIN, 3, INT_MAX, 10},             // a column
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10}, // the diagonal
      {INT_MIN, INT_MAX, INT_MIN + 5, INT_MIN, 0},
      {-50, -50, -10, -40, 0},
      {20, 3, 40, 9, 0},
  };
  for (const Case& c : cases) {
    Make(10, 10, RGB(255, 255, 255));
    DrawLineAA(dib, c.x0, c.y0, c.x1, c.y1, RGB(0, 0, 0));
    EXPECT_EQ(100 - CountOf(RGB(255, 255, 255)), c.changed) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST_F(LineAA, ReadingOutsideTheBitsGivesBlack) {
  Make(4, 3, RGB(200, 100, 50));
  EXPECT_EQ(At(3, 2), RGB(200, 100, 50));
  const int outside[][2] = {{4, 0}, {-1, 0}, {0, 3}, {0, -1}, {INT_MAX, INT_MAX}};
  for (const auto& xy : outside) EXPECT_EQ(At(xy[0], xy[1]), RGB(0, 0, 0)) << xy[0] << "," << xy[1];

  EDibBitmap empty;
  int r = 1, g = 1, b = 1;
  ReadDibPixel(empty, 0, 0, r, g, b);
  EXPECT_EQ(r + g + b, 0);
  DrawLineAA(empty, 0, 0, 5, 5, RGB(255, 255, 255));   // no bits: nothing to draw into
}

}  // namespace
}  // namespace zenterm
