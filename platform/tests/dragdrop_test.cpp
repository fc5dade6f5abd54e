/*
 * Runs drags between test windows and records what the registered target hears. DoDragDrop takes
 * its pointer from an installed responder, which names the window, the point and the keys, and
 * then calls the target's enter, over and drop or leave. Another test sends Qt's own drag events
 * to a window and expects the same target interface to be reached. The target is registered by
 * pointer, so it has to outlive its registration.
 */
#include "platform/dragdrop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include "platform/testing/gui_support.h"
#include "platform/text.h"

namespace {

using namespace plat;
using plat::testing::TestWindow;

// Logs the order of the calls and keeps the data it was given. The single accept value answers
// enter, over and drop alike, so a test changes the target's mind by setting one field.
class RecordingTarget : public DropTarget {
 public:
  DWORD DragEnter(const DragData& data, DWORD, POINT, DWORD) override {
    calls.push_back("enter");
    entered = data;
    return accept;
  }
  DWORD DragOver(DWORD, POINT, DWORD) override {
    calls.push_back("over");
    return accept;
  }
  void DragLeave() override { calls.push_back("leave"); }
  DWORD Drop(const DragData& data, DWORD, POINT screen, DWORD) override {
    calls.push_back("drop");
    dropped = data;
    at = screen;
    return accept;
  }
  std::vector<std::string> calls;
  DragData entered, dropped;
  POINT at{};
  DWORD accept = DROPEFFECT_COPY;
};

using DragAnswer = plat::testing::Scoped<DragDropResponder>;

TEST(DragDrop, InstrumentTextGoesFromOneWindowToAnothersTarget) {
  TestWindow list, chart;
  chart.move(200, 100);
  RecordingTarget target;
  ASSERT_TRUE(RegisterDragDrop(chart.Handle(), &target));
  EXPECT_FALSE(RegisterDragDrop(chart.Handle(), &target));   // one target per window
  DragData data;
  // The explicit length 12 keeps the closing NUL in the data: 11 characters and the terminator.
  // Without it the string would end at the 11th.
  data.formats[CF_TEXT] = std::string("SHFE,cu2401\0", 12);
  DragAnswer answer(SetDragDropResponder, [&](const DragRequest& r) {
    EXPECT_EQ(r.source, list.Handle());
    return DragDropAnswer{chart.Handle(), POINT{5, 6}, MK_LBUTTON};
  });
  EXPECT_EQ(DoDragDrop(list.Handle(), data, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "drop"}));
  ASSERT_NE(target.dropped.Get(CF_TEXT), nullptr);
  EXPECT_EQ(*target.dropped.Get(CF_TEXT), std::string("SHFE,cu2401\0", 12));
  // The responder's point is in the chart's client coordinates while the target gets screen
  // coordinates, so the expected point is converted.
  POINT expected{5, 6};
  ClientToScreen(chart.Handle(), expected);
  EXPECT_EQ(target.at, expected);

  // A refusing target hears DragLeave and the drag ends with no effect.
  target.calls.clear();
  target.accept = DROPEFFECT_NONE;
  EXPECT_EQ(DoDragDrop(list.Handle(), data, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "leave"}));
  // Effects the source does not allow do not count.
  target.calls.clear();
  // The target's move and the source's copy have no effect in common, which leaves
  // DROPEFFECT_NONE.
  target.accept = DROPEFFECT_MOVE;
  EXPECT_EQ(DoDragDrop(list.Handle(), data, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE));

  ASSERT_TRUE(RevokeDragDrop(chart.Handle()));
  target.calls.clear();
  EXPECT_EQ(DoDragDrop(list.Handle(), data, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(target.calls.empty());
}

TEST(DragDrop, WindowWithChildWindowsRegistersAndRevokesOnlyItsTarget) {
  TestWindow view;
  auto* child = new TestWindow(&view);
  // The child belongs to its Qt parent. QPointer turns null if the child is destroyed, so it shows
  // whether revoking deleted it.
  QPointer<QWidget> kept(child);
  RecordingTarget target;
  ASSERT_TRUE(RegisterDragDrop(view.Handle(), &target));
  EXPECT_FALSE(RegisterDragDrop(view.Handle(), &target));
  ASSERT_TRUE(RevokeDragDrop(view.Handle()));
  EXPECT_FALSE(RevokeDragDrop(view.Handle()));
  EXPECT_FALSE(kept.isNull());   // the child window is not taken for the target
}

TEST(DragDrop, QtDropsOfTextReachTheTargetAsClipboardFormats) {
  TestWindow view;
  view.show();
  RecordingTarget target;
  RegisterDragDrop(view.Handle(), &target);
  QMimeData mime;
  mime.setText("DCE,m2405");
  QDragEnterEvent enter(QPoint(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  ASSERT_NE(target.dropped.Get(CF_TEXT), nullptr);
  // CF_TEXT carries the terminator, 9 characters plus NUL making 10, while the CF_UNICODETEXT
  // entry holds the bare UTF-8 text.
  EXPECT_EQ(*target.dropped.Get(CF_TEXT), std::string("DCE,m2405\0", 10));
  EXPECT_EQ(*target.dropped.Get(CF_UNICODETEXT), "DCE,m2405");
  // target is destroyed before view, being declared later, so the registration must end here.
  RevokeDragDrop(view.Handle());
}

}  // namespace
