/*
 * Checks two rules of control painting: a step that draws into a borrowed DC restores what it
 * changed, and painting leaves no GDI objects behind. The first test compares snapshots of the DC
 * from before and after each step. The second counts GDI objects around repeated paintings and
 * around the whole life of a window full of controls. Both paint once before taking the count that
 * later painting is held to.
 */
#include "analysis/controls/win_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "analysis/controls/button_control.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/controls/std_combo.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_string_grid.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/controls/zk_page_tab.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::Canvas;
using plat::testing::PixelsNotOf;
using testing::Host;
using testing::Picture;

// What a painting step must leave as it found it in a DC it was lent.
struct DcState {
  HGDIOBJ pen, brush, font;
  COLORREF text, back;
  int mode, rop;
  POINT position;
  // The defaulted comparison goes member by member, so it works only while POINT has an operator==
  // of its own.
  friend bool operator==(const DcState&, const DcState&) = default;
};

// Reads the state without selecting anything, so that taking a snapshot cannot alter what it
// measures.
DcState StateOf(HDC dc) {
  DcState s{GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_FONT),
            GetTextColor(dc), GetBkColor(dc), GetBkMode(dc), GetROP2(dc), {}};
  GetCurrentPositionEx(dc, &s.position);
  return s;
}

TEST(PaintingHelpers, DrawIntoALentDcAndLeaveItAsTheyFoundIt) {
  Host host;
  TPanel parent(&host);
  parent.SetBounds(0, 0, 300, 200);
  parent.SetColor(RGB(200, 210, 220));
  TXPTabControl tabs(&parent);
  tabs.SetBounds(0, 0, 200, 80);
  tabs.SetTabs({"常规", "交易"});
  TXPButton button(&parent);
  button.SetBounds(0, 100, 80, 24);
  button.SetCaption("确定");
  host.ShowNow();

  // The lambdas for the button and the tabs capture them by reference, so both controls must
  // outlive the loop below.
  const std::vector<std::pair<const char*, std::function<void(HDC)>>> steps = {
      {"FillSolid", [](HDC dc) { FillSolid(dc, RECT{2, 2, 30, 30}, RGB(1, 2, 3)); }},
      {"FrameSolid", [](HDC dc) { FrameSolid(dc, RECT{2, 2, 30, 30}, RGB(1, 2, 3)); }},
      {"SolidLine", [](HDC dc) { SolidLine(dc, 0, 5, 40, 5, RGB(1, 2, 3)); }},
      {"DrawXPButtonCaption", [&](HDC dc) { DrawXPButtonCaption(dc, button, nullptr); }},
      {"PaintXPTabs", [&](HDC dc) { PaintXPTabs(dc, tabs); }},
  };
  for (const auto& [name, step] : steps) {
    {
      // Fonts and brushes the controls keep for themselves come at the first paint.
      Canvas first(200, 80);
      step(first.dc);
    }
    Canvas c(200, 80);
    // A state of the caller's own, none of it the DC's defaults.
    GdiHandle pen(CreatePen(PS_DOT, 1, RGB(9, 9, 9)));
    GdiHandle brush(CreateHatchBrush(HS_CROSS, RGB(9, 9, 9)));
    GdiHandle font(CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
    SelectObject(c.dc, pen.get());
    SelectObject(c.dc, brush.get());
    SelectObject(c.dc, font.get());
    SetTextColor(c.dc, RGB(7, 7, 7));
    SetBkColor(c.dc, RGB(8, 8, 8));
    SetROP2(c.dc, R2_COPYPEN);
    MoveToEx(c.dc, 3, 4, nullptr);
    const DcState before = StateOf(c.dc);
    // Counted after the pen, brush and font were made, so these three are in both counts and only
    // what the step leaves makes a difference.
    const DWORD objects = GdiObjectCount();
    step(c.dc);
    // Without this check a step that did nothing at all would pass the two below.
    EXPECT_GT(PixelsNotOf(c.Image(), QRect(0, 0, 200, 80), RGB(255, 255, 255)), 0) << name << " drew nothing";
    EXPECT_EQ(StateOf(c.dc), before) << name;
    EXPECT_EQ(GdiObjectCount(), objects) << name << " left GDI objects behind";
    // Stock objects replace the test's own before the GdiHandles are destroyed at the end of the
    // pass, since GDI does not delete a pen or brush that is still selected into a DC.
    SelectObject(c.dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    SelectObject(c.dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(c.dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  }
}

TEST(ControlPainting, RepaintsMakeNoLastingGdiObjectsAndControlsFreeTheirOwn) {
  const DWORD empty = GdiObjectCount();
  {
    Host host(640, 480);
    // Declared after host, so the controls are destroyed first, while the window they were built
    // on still exists.
    std::vector<std::unique_ptr<TWinControl>> controls;
    // Takes ownership of c and returns it as a TWinControl, which is why calls to members of
    // derived classes need a static_cast below.
    auto add = [&](TWinControl* c, int x, int y, int w, int h) {
      c->SetBounds(x, y, w, h);
      controls.emplace_back(c);
      return c;
    };
    add(new TButton(&host), 0, 0, 80, 24)->SetCaption("按钮");
    static_cast<TRadioButton*>(add(new TRadioButton(&host), 0, 30, 80, 20))->SetChecked(true);
    add(new TCheckBox(&host), 0, 55, 80, 20)->SetCaption("选择");
    add(new TPanel(&host), 0, 80, 100, 40)->SetCaption("面板");
    add(new TXPButton(&host), 0, 130, 80, 24)->SetCaption("确定");
    add(new TXPCheckBox(&host), 0, 160, 80, 20)->SetCaption("选择");
    add(new TXPRadioButton(&host), 0, 185, 80, 20)->SetCaption("单选");
    static_cast<TComboBox*>(add(new TComboBox(&host), 120, 0, 100, 22))->SetItems({"一", "二"});
    static_cast<TComboBox*>(add(new TXPComboBox(&host), 120, 30, 100, 22))->SetItems({"一", "二"});
    add(new TXPUpDown(&host), 230, 0, 17, 25);
    static_cast<TTabControl*>(add(new TTabControl(&host), 120, 60, 200, 80))->SetTabs({"常规", "交易"});
    static_cast<TTabControl*>(add(new TXPTabControl(&host), 120, 150, 200, 80))->SetTabs({"常规", "交易"});
    static_cast<TZKPageTab*>(add(new TZKPageTab(&host), 330, 0, 188, 24))->SetTitles({"日线", "周线", "月线"});
    auto* grid = static_cast<TStringGrid*>(add(new TXPStringGrid(&host), 330, 30, 200, 100));
    grid->SetCells(1, 1, "12.5");
    add(new TXPDateTimePicker(&host), 330, 140, 120, 22);
    add(new TXPEdit(&host), 330, 170, 100, 21);
    host.ShowNow();

    // The first round lets the controls create what they keep; the two rounds after it must leave
    // the count unchanged.
    for (auto& c : controls) Picture(*c);
    const DWORD painted = GdiObjectCount();
    for (int round = 0; round < 2; ++round)
      for (auto& c : controls) Picture(*c);
    EXPECT_EQ(GdiObjectCount(), painted);
  }
  // By now the inner block has destroyed both the controls and the host, so the count must be back
  // where it was before they were made.
  EXPECT_EQ(GdiObjectCount(), empty);
}

}  // namespace
}  // namespace zenterm
