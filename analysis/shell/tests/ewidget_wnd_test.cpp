#include "analysis/shell/ewidget_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgwindow.h"

namespace zenterm {
namespace {

class RecordingWidget : public EWidgetWnd {
 public:
  plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == plat::WM_CREATE) log.push_back(Handle() != 0 ? "create bound" : "create unbound");
    if (msg == plat::WM_NCDESTROY) log.push_back("ncdestroy");
    return DefWndProc(msg, w, l);
  }
  std::vector<std::string> log;
};

TEST(EWidgetWndTest, OnScreenWindowsPaintAndMeasure) {
  RecordingWidget w;
  ASSERT_EQ(w.Create(0, plat::WS_POPUP, 10, 10, 200, 100, 0), 1);
  EXPECT_EQ(w.log.at(0), "create bound");   // never WM_NCCREATE: the map has no entry yet
  EXPECT_NE(plat::WidgetOf(w.Handle()), nullptr);
  EXPECT_EQ(EWnd::FromHandle(w.Handle()), &w);
  EXPECT_EQ(w.Width(), 200);
  EXPECT_EQ(w.Height(), 100);
  const plat::SIZE narrow = w.GetTextExtent("i");
  const plat::SIZE wide = w.GetTextExtent("WWWW");
  EXPECT_GT(narrow.cy, 0);
  EXPECT_GT(wide.cx, narrow.cx);
  w.Redraw();
  w.Destroy();
  EXPECT_EQ(w.log.back(), "ncdestroy");

  // Without style, place or parent it is a hidden message-only window, as every EWnd.
  RecordingWidget hidden;
  ASSERT_EQ(hidden.Create(0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(plat::WidgetOf(hidden.Handle()), nullptr);
}

}  // namespace
}  // namespace zenterm
