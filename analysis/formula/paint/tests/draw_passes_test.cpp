/*
 * Checks which slots the drawing passes hand to their callback for each kind of statement, and in
 * which order pictures, outputs and other statements cover each other. The slot tests run
 * ForEachOverlayCall or ForEachPictureCall on one statement against the shared index and pane and
 * compare the recorded calls. The painting tests go through Paint and PaintDrawStatements and
 * probe pixels of the fixture's bitmap, where slot s is centred on x 8(s - 20) + 5 and value v
 * lies on row 117 - v.
 */
#include "analysis/formula/paint/draw_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/formula/paint/index_paint.h"
#include "analysis/formula/paint/tests/paint_fixture.h"
#include "analysis/formula/tests/formula_builders.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using namespace zenterm::testing;
using plat::RECT;
using plat::RGB;

// Fifty slots with a bar each; the window shows slots 20 .. 39.
class DrawPassesTest : public PaintFixture {
 protected:
  // The pane points into the times and bars members, which already hold their data when this body
  // runs; a test that swaps the bars has to set both the pointer and the count. Twenty slots of 6
  // + 2 pixels fill the width of 160.
  DrawPassesTest() {
    index.BarsEvaluated = 50;
    index.NameEntry = Hundredths();
    pane.rect = RECT{0, 0, 160, 117};
    pane.first = 20;
    pane.visible = 20;
    pane.times = times.data();
    pane.slotCount = 50;
    pane.bars = bars.data();
    pane.barCount = 50;
    pane.barWidth = 6;
    pane.barGap = 2;
    pane.min = 0;
    pane.max = 100;
  }

  // The slots of the calls, with the previous slot where one is passed.
  std::vector<std::pair<int, int>> Calls(const CZkIndexDraw& d, bool picturePass = false) {
    std::vector<std::pair<int, int>> calls;
    auto record = [&](const DrawCall& call) {
      // Every slot here has its own bar of the same index.
      EXPECT_EQ(call.bar, call.slot);
      // Both are -1 when a call joins nothing, so the comparison also holds for kinds that draw on
      // a single slot.
      EXPECT_EQ(call.previousBar, call.previousSlot);
      calls.emplace_back(static_cast<int>(call.slot), call.previousSlot);
    };
    if (picturePass) {
      ForEachPictureCall(d, index, pane, record);
    } else {
      ForEachOverlayCall(d, index, pane, record);
    }
    return calls;
  }
  using Calls_t = std::vector<std::pair<int, int>>;

  // The bars are built from the times, so the times have to be declared first.
  std::vector<PackedTime> times = Days(50);
  std::vector<BarRecord> bars = BarsOnAll(times);
  CZkIndex index;
  PaneGeometry pane;
};

TEST_F(DrawPassesTest, EachKindVisitsItsSlots) {
  const std::vector<double> values = Same(50, 50);
  struct Case {
    const char* what;
    std::int32_t kind;
    std::initializer_list<std::uint32_t> flagged;
    bool mask;
    Calls_t calls;
  };
  const Case cases[] = {
      {"text in the window", IndexDrawText, {19, 20, 39, 40}, true, {{20, -1}, {39, -1}}},
      {"no mask, no calls", IndexDrawText, {}, false, {}},
      // The last flagged point before the window comes first, so the entering segment is drawn.
      {"polyline", IndexDrawPolyLine, {10, 30}, true, {{10, -1}, {30, -1}}},
      {"polyline from the window", IndexDrawPolyLine, {20, 25, 41}, true, {{20, -1}, {25, -1}}},
      {"polyline without earlier points", IndexDrawPolyLine, {25}, true, {{25, -1}}},
      // Every flagged bar from the first slot, so starts and ends pair as calculated.
      {"two-point line", IndexDrawLine, {5, 40}, true, {{5, -1}}},
      {"two-point line in and out", IndexDrawLine, {5, 25, 45}, true, {{5, -1}, {25, -1}}},
      // Bands and segments join the previous slot: never the first visible slot alone.
      {"band", IndexDrawFillRgn, {20, 21, 25}, true, {{21, 20}, {25, 24}}},
      {"segments", IndexDrawPartLine, {20, 39}, true, {{39, 38}}},
      {"pictures belong to the other pass", IndexDrawBmp, {25}, true, {}},
      {"backgrounds belong to the background pass", IndexDrawGbk, {25}, true, {}},
  };
  // Each case adds one more statement to the same index, but a pass visits just the statement it
  // is given, so the cases do not disturb each other.
  for (const Case& c : cases) {
    CZkIndexDraw& d = AddDraw(index, c.kind, 50, c.flagged, {values, values, values, values}, c.mask);
    EXPECT_EQ(Calls(d), c.calls) << c.what;
  }
  // Candles need no mask: all 20 visible slots are called, where a text without a mask got none
  // above.
  CZkIndexDraw& candles = AddDraw(index, IndexDrawKLine, 50, {}, {values, values, values, values}, false);
  EXPECT_EQ(Calls(candles).size(), 20u);
  CZkIndexDraw& picture = AddDraw(index, IndexDrawBmp, 50, {19, 25}, {values});
  EXPECT_EQ(Calls(picture, true), (Calls_t{{25, -1}}));
  CZkIndexDraw& notPicture = AddDraw(index, IndexDrawText, 50, {25}, {values});
  EXPECT_TRUE(Calls(notPicture, true).empty());
  // The line has one array instead of the four passed above, so even its flagged bars give no
  // calls.
  CZkIndexDraw& lineWithoutEnds = AddDraw(index, IndexDrawLine, 50, {5, 25}, {values});
  EXPECT_TRUE(Calls(lineWithoutEnds).empty());
}

TEST_F(DrawPassesTest, SlotsWithoutTheIndicatorsBarsAreSkipped) {
  // Another instrument that did not trade on slots 24 and 30.
  std::vector<BarRecord> own;
  // 48 bars remain and their numbers fall behind the slots: slot 23 has bar 23, slot 25 bar 24 and
  // slot 31 bar 29.
  for (std::uint32_t s = 0; s < 50; ++s) {
    if (s != 24 && s != 30) own.push_back(BarAt(times[s], 1000, 1000, 1000, 1000));
  }
  pane.bars = own.data();
  pane.barCount = static_cast<std::uint32_t>(own.size());
  const std::vector<double> values = Same(50, 50);
  // The flags count bars, not slots: bars 23, 24 and 25 lie on slots 23, 25 and 26.
  CZkIndexDraw& band = AddDraw(index, IndexDrawFillRgn, 50, {23, 24, 25}, {values, values});
  std::vector<DrawCall> calls;
  ForEachOverlayCall(band, index, pane, [&](const DrawCall& call) { calls.push_back(call); });
  // Slot 25 has bar 24 but no bar before it; slot 26 has bar 25 after bar 24.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].slot, 23u);
  EXPECT_EQ(calls[0].previousBar, 22);
  EXPECT_EQ(calls[1].slot, 26u);
  EXPECT_EQ(calls[1].bar, 25u);
  EXPECT_EQ(calls[1].previousSlot, 25);
  EXPECT_EQ(calls[1].previousBar, 24);
}

TEST_F(DrawPassesTest, PicturesLieUnderTheOutputsAndOtherStatementsOverThem) {
  plat::testing::TempDir dir;
  IndexPaintSettings settings;
  settings.ConfigFolder = dir / "cfg";
  settings.Theme = &Context().Settings();
  WritePicture(dir / "cfg/Bmp/BOX.bmp", 5, 5, kHistogram);
  const std::vector<double> values = Same(50, 50);
  CZkIndexDraw& picture = AddDraw(index, IndexDrawBmp, 50, {21}, {values});   // x 11 .. 15, rows 65 .. 69
  std::snprintf(picture.Text, sizeof picture.Text, "BOX");
  // Centred on x 29 over rows 37 .. 97, so it crosses the line's row but stays clear of the
  // picture.
  CZkIndexDraw& stick = AddDraw(index, IndexDrawStickLine, 50, {23}, {Same(50, 20), Same(50, 80), Same(50, 4), Same(50, 0)});
  stick.Color = RGB(1, 200, 3);
  AddOutput(index, IndexStyleLine, values);   // row 67
  Paint(index, dib, pane.rect, 20, 20, times.data(), 50, bars.data(), 50, 6, 2, 0, 100, 0, 0, 0,
        std::numeric_limits<double>::quiet_NaN(), settings);
  EXPECT_EQ(At(12, 66), kHistogram);
  EXPECT_EQ(At(12, 67), RGB(0, 0, 255));   // the line over the picture
  EXPECT_EQ(At(28, 67), RGB(1, 200, 3));   // the stick over the line
}

TEST_F(DrawPassesTest, TheBackgroundPassStopsAtAnIndicatorWithoutResults) {
  // The arguments are the condition (1, so it holds), two equal colours and the direction. Equal
  // colours give a flat fill that a single pixel can identify.
  auto gradient = [](CZkIndex& owner, plat::COLORREF color) {
    auto d = std::make_unique<CZkIndexDraw>(IndexDrawGbk);
    for (int i = 0; i < 4; ++i) {
      std::vector<Piece> p;
      p.push_back(Num(i == 0 ? 1 : i == 3 ? 0 : static_cast<double>(color)));
      d->Args[i] = Expr(std::move(p));
    }
    owner.AppendDraw(std::move(d));
  };
  auto head = std::make_unique<CZkIndex>();
  head->BarsEvaluated = 50;
  gradient(*head, RGB(10, 10, 10));
  auto next = std::make_unique<CZkIndex>();
  next->BarsEvaluated = 50;
  gradient(*next, RGB(20, 20, 20));
  // Taken before the chain takes ownership; it stays valid as long as the head lives.
  CZkIndex* second = next.get();
  head->Next = std::move(next);
  auto pass = [&](std::uint8_t chain) {
    PaintDrawStatements(*head, dib.Dc(), "CU0601\0", 7, 1, Hundredths(), pane.rect, 20, 20, times.data(), 50,
                        bars.data(), 50, chain);
  };
  pass(0);
  EXPECT_EQ(At(50, 50), RGB(10, 10, 10));
  pass(1);
  EXPECT_EQ(At(50, 50), RGB(20, 20, 20));   // the chain's statements come after the head's

  // A fresh bitmap, as the colour left by the earlier passes would hide whether the next one drew
  // anything.
  dib.Release();
  ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
  // The second indicator still has its 50 bars, yet it stays undrawn because the pass ends at the
  // head.
  head->BarsEvaluated = 0;
  pass(1);
  EXPECT_EQ(CountNot(RECT{0, 0, 240, 200}, kBackground), 0);
  second->BarsEvaluated = 0;
  head->BarsEvaluated = 50;
  pass(1);
  EXPECT_EQ(At(50, 50), RGB(10, 10, 10));
}

}  // namespace
}  // namespace zenterm
