// The K-line property dialog: the detail-item list in the dialog's order, and what OK maps into
// the pane's Property bits, detail items and the program-wide minute setting.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "analysis/charts/kline_props.h"
#include "analysis/charts/tests/kline_user_fixture.h"
#include "analysis/charts/tests/null_page_frame.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/page_frame.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

TEST(KLinePropRows, ChartItemsFirstThenTheRestInFixedOrder) {
  // The unset bytes are 0 and give no row. From 3, 27, 22, 3, 1 the ticked rows are 3, 27, 1; the
  // unticked rest then starts at 2, the lowest number not yet listed.
  const std::uint8_t items[32] = {3, 27, 22, 3, 1};
  const auto rows = PropertyDetailRows(items);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0], (std::pair{3, true}));
  EXPECT_EQ(rows[1], (std::pair{27, true}));
  EXPECT_EQ(rows[2], (std::pair{1, true})) << "22 is never listed, a repeat once";
  EXPECT_EQ(rows[3], (std::pair{2, false}));
  EXPECT_EQ(rows.back(), (std::pair{31, false}));

  // Thirty ticked rows go in and 26 items come out, as many as the full row list holds. An
  // all-zero item list ticks no row, so nothing is collected from it.
  std::vector<std::pair<int, bool>> all;
  for (int i = 0; i < 30; ++i) all.emplace_back(i + 1, true);
  EXPECT_EQ(TickedDetailItems(all).size(), 26u);
  EXPECT_TRUE(TickedDetailItems(PropertyDetailRows(std::array<std::uint8_t, 32>{}.data())).empty());
}

// The main window: counts WM_DEFAULT_PROPS.
class PropsFrame : public testing::NullPageFrame, public plat::MsgWindow {
 public:
  // The handle is created here because FrameHandle() hands it out, and messages can only be
  // counted once it exists.
  explicit PropsFrame(ShellContext& shell) : NullPageFrame(shell), plat::MsgWindow(nullptr, "PropsFrame") { CreateHandle(); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == WM_DEFAULT_PROPS) ++defaults;
    return plat::MsgWindow::WndProc(hwnd, msg, w, l);
  }
  plat::HWND FrameHandle() const override { return Handle(); }
  int defaults = 0;
};

class KLineProps : public testing::KLineUserFixture {
 protected:
  // The default "-" keeps a missing key apart from a stored "0".
  std::string TodayMinOnly() { return plat::IniGetString(UserFile(context().Settings(), "defui.ini"), "UI", "TodayMinOnly", "-"); }
};

TEST_F(KLineProps, OkMapsTheBoxesIntoThePane) {
  PropsFrame frame{shell};
  struct Case {
    const char* name;
    std::function<void(TQuoteOptionDlg&)> edit;
    std::uint32_t property;   // after, from 0
    int defaults;             // WM_DEFAULT_PROPS sent
  } cases[] = {
      {"nothing changed", [](TQuoteOptionDlg&) {}, 0, 0},
      {"Enter only", [](TQuoteOptionDlg& d) { d.XPCheckBox10->SetChecked(false); }, 0x200, 0},
      {"no axis and right", [](TQuoteOptionDlg& d) { d.XPCheckBox6->SetChecked(true); d.XPCheckBox4->SetChecked(true); },
       0x60, 0},
      {"bottom-up details, panel left", [](TQuoteOptionDlg& d) { d.XPCheckBox7->SetChecked(true); d.XPCheckBox3->SetChecked(true); },
       0x5, 0},
      {"today's minutes", [](TQuoteOptionDlg& d) { d.XPCheckBox1->SetChecked(true); }, 0, 1},
  };
  for (const Case& c : cases) {
    // Every round starts from "0", so only the last case turns the setting on. That case must stay
    // last: the check after the loop reads the "1" it leaves, which a further round would
    // overwrite.
    plat::IniWriteString(UserFile(context().Settings(), "defui.ini"), "UI", "TodayMinOnly", "0");
    frame.defaults = 0;
    TTechForm& view = builder.Make(100, 800, 400);
    view.attributes.property = 0;
    // The 0 ends the list. Items 1 and 3 must come through OK in the same order in every case,
    // since no edit touches the rows.
    const std::uint8_t items[] = {1, 3, 0};
    std::copy(std::begin(items), std::end(items), view.attributes.detailItems);
    TQuoteOptionDlg dialog(nullptr, nullptr, view.Shell().App().Account().mainFrame, view.Shell().App().Settings(),
                           view.Shell().App().Markets());
    PrepareKLinePropertyDialog(dialog, view);
    // This box is the inverse of bit 0x200: property 0 shows it ticked, and unticking it in the
    // second case gives 0x200.
    EXPECT_TRUE(dialog.XPCheckBox10->Checked()) << "ticked: Enter cycles the views";
    // The dialog is not shown here, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the box would appear along with the dialog.
    EXPECT_FALSE(dialog.GroupBox2->isVisibleTo(&dialog));
    c.edit(dialog);
    ApplyKLinePropertyDialog(dialog, view);
    EXPECT_EQ(view.attributes.property, c.property) << c.name;
    EXPECT_EQ(frame.defaults, c.defaults) << c.name;
    EXPECT_EQ(view.attributes.detailItems[0], 1) << c.name;
    EXPECT_EQ(view.attributes.detailItems[1], 3) << c.name;
  }
  EXPECT_EQ(TodayMinOnly(), "1");
}

TEST_F(KLineProps, UntickingEveryItemLeavesAnEmptyListAndCancelChangesNothing) {
  TTechForm& view = builder.Make(100, 800, 400);
  view.attributes.detailItems[0] = 5;
  // The responder answers in place of a user, and its return value is the dialog's modal result.
  // With cancel, the 5 set above must survive.
  plat::SetModalFormResponder([](QDialog&) { return plat::mrCancel; });
  view.EditProperties();
  EXPECT_EQ(view.attributes.detailItems[0], 5);
  plat::SetModalFormResponder([](QDialog& form) {
    auto& d = dynamic_cast<TQuoteOptionDlg&>(form);
    // The rows stay in the list with their ticks removed, so this covers OK with nothing chosen
    // rather than a list without rows.
    auto rows = d.DetailItems();
    for (auto& r : rows) r.second = false;
    d.SetDetailItems(rows);
    d.XPCheckBox10->SetChecked(false);
    return plat::mrOk;
  });
  view.EditProperties();
  // A 0 in the first place means an empty list. The 0x200 bit below comes from the unticked box
  // and shows that the OK path was applied.
  EXPECT_EQ(view.attributes.detailItems[0], 0);
  EXPECT_EQ(view.attributes.property & 0x200, 0x200u);
}

// Visible children of one parent that lie partly on top of each other, as "a/b".
std::vector<std::string> Overlaps(const QWidget& parent) {
  std::vector<const QWidget*> shown;
  // Geometry is relative to the parent, so only direct children of the same parent can be compared
  // with one another.
  for (const QWidget* w : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isVisible() is true only while the parent is shown too, so call this on a shown dialog.
    // Child windows are left out because their geometry is in screen coordinates.
    if (w->isVisible() && !w->isWindow()) shown.push_back(w);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Starting at i + 1 reports each pair once and never compares a widget with itself. Rectangles
    // that merely touch do not intersect; one lying wholly inside the other does count.
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->geometry().intersects(shown[j]->geometry())) {
        auto name = [](const QWidget* w) {
          auto* label = qobject_cast<const QLabel*>(w);
          return label ? label->text().toStdString() : std::string(w->metaObject()->className());
        };
        out.push_back(name(shown[i]) + "/" + name(shown[j]));
      }
    }
  }
  return out;
}

TEST_F(KLineProps, TheDialogShowsOnlyTheChartsFieldsEachWithItsLabelAndNothingCovered) {
  TTechForm& view = builder.Make(100, 800, 400);
  // The checks run inside the responder. If it were never called they would be skipped silently,
  // so the flag is tested at the end.
  bool seen = false;
  plat::SetModalFormResponder([&seen](QDialog& form) {
    auto& d = dynamic_cast<TQuoteOptionDlg&>(form);
    // Children count as visible only in a shown window, so this must come before the checks below.
    d.show();
    seen = true;
    for (const QLabel* label : d.findChildren<QLabel*>()) {
      // A buddy is the field a label belongs to. Labels without one have nothing to be paired with
      // and are skipped.
      if (!label->isVisible() || !label->buddy()) continue;
      EXPECT_TRUE(label->buddy()->isVisible()) << label->text().toStdString() << " stands alone";
    }
    for (const QLabel* hidden : {d.Label2, d.Label3, d.Label4, d.Label6}) {
      EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    }
    EXPECT_TRUE(d.Label1->isVisible());
    EXPECT_TRUE(d.XPButton5->isVisible());
    EXPECT_TRUE(d.XPButton6->isVisible());
    for (const QWidget* parent : {static_cast<QWidget*>(&d), d.Panel1, static_cast<QWidget*>(d.GroupBox1)}) {
      EXPECT_EQ(Overlaps(*parent), std::vector<std::string>{}) << parent->metaObject()->className();
    }
    for (const QWidget* w : d.findChildren<QWidget*>()) {
      // Only a direct child's geometry is in the dialog's own coordinates and can be held against
      // its rect().
      if (w->isVisible() && w->parentWidget() == &d) {
        EXPECT_TRUE(d.rect().contains(w->geometry())) << w->metaObject()->className();
      }
    }
    return plat::mrCancel;
  });
  view.EditProperties();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace zenterm
