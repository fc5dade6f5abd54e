// The K-line view's menu commands offscreen: the overlay and main axes, reversal of the sub
// charts with its question, the one program-wide instrument picker, indicator parameters stored
// for the period, and reference lines saved for the instrument.
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <QMenu>

#include "analysis/charts/line_store.h"
#include "analysis/charts/tests/kline_user_fixture.h"
#include "analysis/charts/tests/null_page_frame.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/dialogs/index_param_dialog.h"
#include "analysis/formula/user_params.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/charts/draw_tool.h"
#include "analysis/charts/line_object.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

class KLineMenu : public testing::KLineUserFixture {
 protected:
  void SetUp() override {
    KLineUserFixture::SetUp();
    // Questions are answered No from the start, so a command changes nothing by consent unless a
    // test sets another answer.
    answer = plat::IDNO;
  }
  // Reads the value back from the settings file. The default "-" tells a missing entry from a
  // stored "0" or "1".
  std::string Setting(const char* key) { return plat::IniGetString(UserFile(context().Settings(), "SETTING.INI"), "PARAMETER", key, "-"); }
};

TEST_F(KLineMenu, OverlayAxisChangesOnlyWhenItDiffers) {
  TTechForm& view = builder.Make(100, 800, 400);
  // The command's argument and the stored Mode run opposite ways: 0 asks for the relative axis and
  // stores Mode 1, while 1 asks for the absolute axis and stores Mode 0.
  view.Commands().SetOverlayAxis(0);   // no overlays: nothing
  EXPECT_EQ(view.Data().overlays, nullptr);
  view.Data().overlays = std::make_unique<COverlappedStock>();
  view.Data().overlays->Index = std::make_unique<CZkIndex>();
  view.Data().overlays->Next = std::make_unique<COverlappedStock>();
  view.Data().overlays->Next->Index = std::make_unique<CZkIndex>();
  view.Data().overlays->Mode = view.Data().overlays->Next->Mode = 0;
  EXPECT_FALSE(view.Commands().OverlayState().relative);
  EXPECT_EQ(view.Commands().OverlayState().count, 2);
  view.Commands().SetOverlayAxis(0);
  EXPECT_EQ(view.Data().overlays->Mode, 1);
  EXPECT_EQ(view.Data().overlays->Next->Mode, 1) << "every overlay shares the choice";
  // The second overlay is put out of step by hand. Since the chart already counts as relative, the
  // command must return before it writes to the list, and the 0 stays.
  view.Data().overlays->Next->Mode = 0;
  view.Commands().SetOverlayAxis(0);
  EXPECT_EQ(view.Data().overlays->Next->Mode, 0) << "already relative: nothing";
  view.Commands().SetOverlayAxis(1);
  EXPECT_EQ(view.Data().overlays->Mode, 0);
  // The overlays go before the scale command, so that it runs on a chart without any.
  view.Data().overlays.reset();

  view.Commands().SetMainScale(1);
  EXPECT_EQ(view.State().scaleKind, 1);
}

TEST_F(KLineMenu, TheInfoWindowGivesTheChartItsWidthBack) {
  TTechForm& view = builder.Make(100, 800, 400);
  // The starting state is read and not assumed, so the test holds whether the panel begins shown
  // or hidden.
  const bool shown = view.QuotePart().Visible();
  const int before = view.State().chartRect.right - view.State().chartRect.left;
  view.ToggleInfoWindow();
  ASSERT_NE(view.QuotePart().Visible(), shown);
  const int panel = view.QuotePart().Width();
  // Hiding the panel adds its width to the chart and showing it takes the same width away. The
  // second toggle must therefore restore the exact starting width.
  EXPECT_EQ(view.State().chartRect.right - view.State().chartRect.left, shown ? before + panel : before - panel);
  view.ToggleInfoWindow();
  EXPECT_EQ(view.State().chartRect.right - view.State().chartRect.left, before);
}

TEST_F(KLineMenu, ReversingSubChartsAsksToEnableReversal) {
  TTechForm& view = builder.Make(100, 800, 400);
  // Both the sub chart setting and the chart's own reversal begin switched off, which is the
  // combination that leads to the question.
  view.Shell().charts.kline.ReverseSub = false;
  answer = plat::IDNO;
  // The command first flips and stores the setting, and the question concerns just the chart's own
  // axis. That is why No leaves the axis alone while the setting still reads "1".
  view.Commands().ReverseSubCharts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "坐标反转尚未启用。是否现在启用？  ");
  EXPECT_FALSE(view.Commands().AxisReversed()) << "No keeps the chart";
  EXPECT_TRUE(view.Commands().SubChartsReversed());
  EXPECT_EQ(Setting("ReverseSub"), "1") << "but the setting is stored";

  view.Commands().ReverseSubCharts();   // off again: nothing asked
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Setting("ReverseSub"), "0");
  answer = plat::IDYES;
  // Switching on with Yes also reverses the axis. The next command then turns the axis back on its
  // own.
  view.Commands().ReverseSubCharts();
  EXPECT_TRUE(view.Commands().AxisReversed());
  view.Commands().ReverseAxis();
  EXPECT_FALSE(view.Commands().AxisReversed());
}

// A picker that, while open, lets another chart try the overlay command.
class ReentrantPicker : public InstrumentPicker {
 public:
  std::optional<STKPTR> PickInstrument(QWidget*) override {
    // Counted before the nested command runs. As other stays set, a nested pick that got through
    // would come back here again and again, so the guard in the command is what ends the chain.
    ++opened;
    if (other) other->Commands().OverlayInstrument();
    // An empty result means nothing was chosen, so the tests need no instrument and the charts
    // gain no overlay.
    return std::nullopt;
  }
  int opened = 0;
  TTechForm* other = nullptr;
 public:
  // Both ways of opening the picker lead to the same counter, so a test need not know which one a
  // command uses.
  std::optional<zenterm::STKPTR> PickWithOptions(QWidget* owner, int, zenterm::PickOptions&) override { return PickInstrument(owner); }
};

TEST_F(KLineMenu, OneInstrumentPickerAtATime) {
  TTechForm& view = builder.Make(100, 800, 400);
  testing::KLineViewBuilder second{shell};
  TTechForm& other = second.Make(100, 800, 400);
  ReentrantPicker picker;
  // The two charts share one picker and each is a separate view, so a guard kept per chart would
  // let the second command through.
  picker.other = &other;
  view.SetPicker(&picker);
  other.SetPicker(&picker);
  view.Commands().OverlayInstrument();
  EXPECT_EQ(picker.opened, 1) << "the second chart's command waits for none";
  picker.other = nullptr;
  // Another chart and another command open the picker this time, which shows that the guard is
  // released even after a pick without a result.
  other.Commands().AnalyseSpread();
  EXPECT_EQ(picker.opened, 2) << "closed pickers open again";
}

// Without a picker of its own a chart chooses through the main frame's.
TEST_F(KLineMenu, TheFramesPickerServesChartsWithoutTheirOwn) {
  TTechForm& view = builder.Make(100, 800, 400);
  ReentrantPicker picker;
  struct Frame : testing::NullPageFrame {
    using NullPageFrame::NullPageFrame;
    InstrumentPicker* Picker() const override { return picker; }
    plat::HWND FrameHandle() const override { return 0; }
    InstrumentPicker* picker = nullptr;
  } frame{shell};
  // The frame exists but has no picker yet, so the chart finds none. The chart asks the frame anew
  // on each call, and a picker set later is found without telling the chart.
  EXPECT_EQ(view.ActivePicker(), nullptr);
  frame.picker = &picker;
  EXPECT_EQ(view.ActivePicker(), &picker);
  view.Commands().OverlayInstrument();
  view.Commands().AnalyseSpread();
  EXPECT_EQ(picker.opened, 2);
}

TEST_F(KLineMenu, ParametersOfTheSelectedIndicatorAreStoredForThePeriod) {
  TTechForm& view = builder.Make(100, 800, 400);
  // With no indicator selected the command shows a notice and stops before any dialog opens.
  view.Commands().EditIndexParams();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "请先选中要修改参数的指标。  ");

  CZkIndex& vol = *view.Panes().primary[1];
  vol.Selected = 1;
  ASSERT_EQ(view.Commands().Target(), &vol);
  // Plays the user: it fills the fields and closes the form with OK. The cast to a reference
  // throws if a form of another type opens, so a wrong dialog cannot pass unnoticed.
  plat::SetModalFormResponder([](QDialog& form) {
    auto& dialog = dynamic_cast<TIndexParamDlg&>(form);
    dialog.Edits[0]->SetText("7");
    dialog.Edits[1]->SetText("999");   // above its maximum: ignored
    return plat::mrOk;
  });
  view.Commands().EditIndexParams();
  EXPECT_EQ(vol.Params[0].Value, 7);
  // The field with 999 is dropped by itself: this parameter keeps its 10, while the valid 7 beside
  // it is taken over.
  EXPECT_EQ(vol.Params[1].Value, 10);
  // A fresh copy from the library, with the user's parameters loaded over it, shows that the 7
  // reached the file and not just the indicator in memory.
  CZkIndex reloaded;
  ASSERT_TRUE(builder.library->LoadIndex("VOL", reloaded));
  LoadUserParams(reloaded, kCycleDay, *builder.library, UserParamFilePath(context().Settings()));
  EXPECT_EQ(reloaded.Params[0].Value, 7) << "stored for the day period";
}

TEST_F(KLineMenu, ReferenceLinesAreSavedOnOk) {
  TTechForm& view = builder.Make(100, 800, 400);
  CZkIndex& main = *view.Panes().primary[0];
  // Emptied first, so that the stored list can be compared with exactly one line.
  main.RefLineCount = 0;
  main.AddRefLine(3500.0, 0);
  // The line is already in the indicator before either dialog opens, so the answer alone decides
  // whether the file is written. Cancel must leave no entry under this instrument's key.
  plat::SetModalFormResponder([](QDialog&) { return plat::mrCancel; });
  view.Commands().EditReferenceLines();
  EXPECT_FALSE(LoadStoredRefLines(tmp.path() + "RefLine.dat", view.LineFiles().Key()));
  plat::SetModalFormResponder([](QDialog&) { return plat::mrOk; });
  view.Commands().EditReferenceLines();
  const auto stored = LoadStoredRefLines(tmp.path() + "RefLine.dat", view.LineFiles().Key());
  ASSERT_TRUE(stored);
  // The pairs hold the second argument of AddRefLine first and the price after it.
  EXPECT_EQ(RefLinesOf(*stored), (std::vector<std::pair<int, double>>{{0, 3500.0}}));
}

TEST_F(KLineMenu, RightClickOverALineOffersTheLineMenu) {
  TTechForm& view = builder.Make(100, 800, 400);
  std::unique_ptr<TLine> line = CreateDrawTool(kToolHorizontal, view.Shell().App().Settings());
  line->State = 1;
  // The anchor is given by time and price: five slots into the visible range and halfway between
  // the main pane's lowest and highest price, so the line is sure to lie inside the pane.
  line->Anchors[0] = {0, 0, view.Data().slotTimes[static_cast<std::size_t>(view.Geometry().FirstVisible() + 5)],
                      static_cast<float>((view.Panes().ranges[0][0] + view.Panes().ranges[0][1]) / 2), 1};
  view.DrawnLines().lines.push_back(std::move(line));
  // The count is kept beside the vector, so whoever adds a line by hand has to set both.
  view.DrawnLines().count = 1;
  // The anchor starts with zero pixel positions. Painting must come before the next line, which
  // reads the anchor's y to know where to click.
  view.ChartPaint().Repaint();
  // The click lands 15 bars to the right of the anchor. That still hits, because a horizontal line
  // is found by its height across the pane.
  plat::POINT at{view.Geometry().BarCentre(view.Geometry().FirstVisible() + 20), view.DrawnLines().lines[0]->Anchors[0].y};
  // The context menu takes screen coordinates, while the geometry gives them relative to the
  // chart.
  plat::ClientToScreen(view.Handle(), at);

  std::vector<std::string> offered;
  plat::PopupMenuResponder previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) -> plat::UINT {
    // The same responder serves two menus in this test, so the list is emptied to hold just the
    // latest one.
    offered.clear();
    for (const auto& item : r.items) offered.push_back(item.text);
    return r.IdOf("删除画线");
  });
  view.PopupContextMenu(at.x, at.y);
  EXPECT_EQ(offered, (std::vector<std::string>{"删除画线(&E)", "全部删除(&A)", "画线属性(&P)"}));
  EXPECT_TRUE(view.DrawnLines().lines.empty()) << "删除画线 removes the line under the click";

  // Elsewhere the chart menu, its items prepared for the chart.
  view.PopupContextMenu(at.x, at.y);
  plat::SetPopupMenuResponder(std::move(previous));
  // Captions are compared by their beginning, since some of them go on after the text given here.
  for (const char* item : {"商品叠加", "套利分析", "画线工具", "除权状态(&W)", "主图坐标(&C)", "坐标反转(&E)"})
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [item](const std::string& t) { return t.rfind(item, 0) == 0; }))
        << item;
  EXPECT_FALSE(view.Menus().Items().overlayAxes->menuAction()->isVisible()) << "叠加坐标 only during an overlay";
  EXPECT_TRUE(view.Menus().Items().noExRights->isChecked());
  EXPECT_TRUE(view.MenuItems().panes[2]->isChecked()) << "three panes";
}

// A frame that records which formula a chart asks it to edit.
class FormulaFrame : public testing::NullPageFrame {
 public:
  using NullPageFrame::NullPageFrame;
  plat::HWND FrameHandle() const override { return 0; }
  bool ModifyIndexFormula(plat::HWND, std::string_view gbkName) override {
    // The name arrives as a view, so it is copied into a string that outlives the call.
    asked.emplace_back(gbkName);
    return true;
  }
  std::vector<std::string> asked;
};

TEST_F(KLineMenu, ASelectedIndicatorGetsTheIndicatorMenuAndItsFormulaGoesToTheFrame) {
  FormulaFrame frame{shell};
  TTechForm& view = builder.Make(100, 800, 400);
  view.Commands().EditFormula();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "请先选中要修改的指标。  ");

  CZkIndex& main = *view.Panes().primary[0];
  // The main pane's K indicator can be selected, but its formula is refused with a message and
  // never reaches the frame.
  main.Selected = 1;
  unsigned flags = 0;
  {
    // For this block a second responder takes over to record the flags as well. It adds to the
    // same list of boxes, so the counts run on.
    plat::testing::Scoped<plat::MessageBoxResponder> icon(plat::SetMessageBoxResponder, [&](const plat::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      flags = r.flags;
      return plat::IDOK;
    });
    view.Commands().EditFormula();
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "指标 K 不可修改。  ");
  // The mask 0xF0 keeps the icon bits and drops those for the buttons.
  EXPECT_EQ(flags & 0xF0u, static_cast<unsigned>(plat::MB_ICONWARNING)) << "a refusal, not a notice";
  // Selection is a mark on each indicator. Setting it by hand does not clear the others, so the
  // main one is unmarked before VOL is marked.
  main.Selected = 0;

  view.Panes().primary[1]->Selected = 1;
  std::vector<std::string> offered;
  plat::PopupMenuResponder previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) -> plat::UINT {
    for (const auto& item : r.items) offered.push_back(item.text);
    return r.IdOf("修改公式");
  });
  // A point 40 rows below the top of the second pane, where the selected VOL indicator is drawn.
  plat::POINT at{view.Geometry().BarCentre(view.Geometry().FirstVisible() + 20), view.Panes().rects[1].top + 40};
  plat::ClientToScreen(view.Handle(), at);
  view.PopupContextMenu(at.x, at.y);
  plat::SetPopupMenuResponder(std::move(previous));
  EXPECT_EQ(offered, (std::vector<std::string>{"删除指标(&D)", "指标参数(&P)", "修改公式(&F)"}));
  // Just VOL was asked for, so neither the call without a selection nor the refused K got through
  // to the frame.
  EXPECT_EQ(frame.asked, std::vector<std::string>{"VOL"});
  EXPECT_EQ(boxes.size(), 2u);
}

// The chart menu as the user meets it: its periods, indicator items, library groups and six
// pane layouts, each item doing its work when chosen.
TEST_F(KLineMenu, TheChartMenuOffersPeriodsIndicatorsAndSixLayouts) {
  TTechForm& view = builder.Make(100, 800, 400);
  std::vector<std::string> offered;
  std::string choose;
  plat::PopupMenuResponder previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) -> plat::UINT {
    offered.clear();
    plat::UINT id = 0;
    for (const auto& item : r.items) {
      offered.push_back(item.text);
      // Picks the first item whose caption begins with the wanted text. While choose is empty the
      // id stays 0 and the menu closes without a command.
      if (!id && !choose.empty() && item.text.rfind(choose, 0) == 0) id = item.id;
    }
    return id;
  });
  // Captions end in the hot key, none here.
  const auto has = [&](const std::string& text) {
    return std::any_of(offered.begin(), offered.end(), [&](const std::string& o) { return o.rfind(text, 0) == 0; });
  };
  view.PopupContextMenu(50, 50);
  for (const char* text : {"变换周期(&C)", "1分钟", "3分钟", "任意分", "5分钟", "15分钟", "30分钟", "60分钟", "日线",
                           "周线", "月线", "季线", "任意天", "120分钟", "240分钟", "指标参数(&P)", "参考线(&R)", "指标管理", "五图组合(&5)", "六图组合(&6)", "趋势型",
                           "MACD            平滑异同平均线", "RSI             相对强弱指标"})
    EXPECT_TRUE(has(text)) << text;
  EXPECT_FALSE(has("变更参数(&P)"));

  // Panes added by the layouts get K, VOL, MACD, AMOUNT, RSI, DMA.
  for (const auto& [item, count] : {std::pair{"六图组合(&6)", 6}, std::pair{"一图组合(&1)", 1}, std::pair{"六图组合(&6)", 6},
                                    std::pair{"五图组合(&5)", 5}}) {
    // The order six, one, six, five makes the layouts both add and remove panes. After the step to
    // one pane, the second six has to fill the added panes again.
    choose = item;
    view.PopupContextMenu(50, 50);
    ASSERT_EQ(view.PaneCount(), count) << item;
  }
  const char* want[] = {"K", "VOL", "MACD", "AMOUNT", "RSI"};
  for (int p = 0; p < 5; ++p) {
    ASSERT_NE(view.Panes().primary[p], nullptr) << p;
    EXPECT_STREQ(view.Panes().primary[p]->Name, want[p]) << "pane " << p;
    // A name alone could be set without a formula; the variables show that the indicator was
    // really loaded.
    EXPECT_NE(view.Panes().primary[p]->Variables, nullptr) << want[p] << " comes from the library";
  }
  // Back to six panes, because the five pane layout above has dropped the last one and DMA could
  // not be checked there.
  choose = "六图组合(&6)";
  view.PopupContextMenu(50, 50);
  EXPECT_STREQ(view.Panes().primary[5]->Name, "DMA");

  // A library item puts its indicator into the selected pane; a period item switches the chart.
  view.Panes().selected = 1;
  // The caption is the name padded with spaces and followed by its description, so the spaces here
  // must match the menu's exactly.
  choose = "KDJ             随机指标";
  view.PopupContextMenu(50, 50);
  EXPECT_STREQ(view.Panes().primary[1]->Name, "KDJ");
  choose = "30分钟";
  view.PopupContextMenu(50, 50);
  EXPECT_EQ(view.Cycle(), kCycle30Min);
  // The menu opens once more with the same period still chosen, which gives the group captions a
  // chance to pile up.
  view.PopupContextMenu(50, 50);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "趋势型"), 1) << "groups are made anew, not added again";
  plat::SetPopupMenuResponder(std::move(previous));
}

}  // namespace
}  // namespace zenterm
