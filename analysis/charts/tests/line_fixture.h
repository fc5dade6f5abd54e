// A chart for the line tests: twenty day bars from 1 March 2008 on a pane (10, 20)-(410, 220)
// with a pitch of 10 pixels (slot s centred at x = 17 + 10 s), values 0 at the bottom to 100 at
// the top (2 pixels a unit), and an offscreen canvas to draw on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/line_context.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "platform/testing/gui_support.h"

namespace zenterm::testing {

inline constexpr plat::RECT kPane{10, 20, 410, 220};
inline constexpr int kBars = 20;
inline constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);   // the canvas
inline constexpr plat::COLORREF kRed = plat::RGB(255, 0, 0);       // the lines' colour

inline PackedTime BarTime(int slot) { return MakePackedTime(2008, 3, 1 + slot); }
inline int Centre(int slot) { return 17 + 10 * slot; }
// The row of a value: 2 pixels a unit above the bottom.
inline int Row(double value) { return kPane.bottom - static_cast<int>(value * 2); }

class LineFixture : public ::testing::Test {
 private:
  // Made first and gone last: the views and lines of the tests live in it.
  ScopedContext<AppContext> app_;

 protected:
  AppContext& Context() { return app_.Get(); }

  LineFixture() {
    for (int i = 0; i < 64; ++i) Context().Settings().colors[i] = plat::RGB(i * 3, 100, 200 - i * 2);
    Context().Settings().colors[0] = plat::RGB(255, 255, 255);   // background
    Context().Settings().colors[34] = plat::RGB(255, 0, 0) ^ plat::RGB(255, 255, 255);   // red lines
    for (int s = 0; s < kBars; ++s) {
      times.push_back(BarTime(s));
      BarRecord bar{};
      bar.time = BarTime(s);
      bar.close = bar.open = bar.high = bar.low = 50;
      bars.push_back(bar);
    }
    Fill(context);
  }

  void Fill(CLineContext& c, int firstBar = 0, int visible = kBars) {
    SetLineContext(c, 0, STKPTR(), times.data(), static_cast<int>(times.size()), bars.data(),
                   static_cast<int>(bars.size()), firstBar, visible, kPane, 0, 100, 6, 4);
  }

  // A complete line of the tool with its anchors on (slot, value) pairs, mapped to pixels.
  std::unique_ptr<TLine> Line(unsigned tool, int slot0, double value0, int slot1 = 0, double value1 = 0) {
    auto line = CreateDrawTool(tool, Context().Settings());
    Fill(line->Context);
    line->Anchors[0].time = BarTime(slot0);
    line->Anchors[0].price = static_cast<float>(value0);
    if (line->AnchorCount > 1) {
      line->Anchors[1].time = BarTime(slot1);
      line->Anchors[1].price = static_cast<float>(value1);
    }
    for (int i = 0; i < line->AnchorCount; ++i) {
      line->Anchors[i].flag = 1;
      MapToPixel(line->Anchors[i], line->Context);
    }
    line->State = 1;
    line->DerivePoints();
    return line;
  }

  std::vector<std::uint32_t> times;
  std::vector<BarRecord> bars;
  CLineContext context;
  plat::testing::Canvas canvas{420, 240};
};

}  // namespace zenterm::testing
