/*
 * Drives the screen capture dialog with mouse and key messages and checks what its canvas shows,
 * what it selects and what it saves. The fixture gives the dialog a computed picture in place of a
 * real screen, so the colour at a point is known. A drag makes the selection, a drag on an edge
 * changes it, and a double-click goes through the save dialog to a bitmap, PNG or JPG file.
 * Message boxes and dialogs are answered by responders. The last tests cover the command that
 * grabs the screen and the bitmap writer alone.
 */
#include "analysis/shell/screen_capture.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/tests/settings_fixture.h"
#include "analysis/shell/capture_bitmap.h"
#include "platform/antialias.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::PixelOf;
using plat::testing::Scoped;

constexpr int kW = 640;
constexpr int kH = 480;

QImage Screen() {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y) {
    // Each colour follows from its place, so a capture shifted by one pixel shows up. The pattern
    // repeats every 256 pixels in both directions.
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
  }
  return image;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Copied rather than cast, because header fields such as the file size at offset 2 are not
  // aligned. Nothing checks the range, so tests assert the file's size before reading.
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

class ScreenCaptureTest : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    dialog = std::make_unique<TCaptureDlg>(nullptr, screen);
    dialog->show();
    h = dialog->CanvasHandle();
    // Forces a paint at once, so that the canvas holds the picture before the first mouse message.
    plat::InvalidateRect(h, nullptr, true);
    plat::UpdateWindow(h);
  }
  void TearDown() override {
    dialog.reset();
    // The switch is global and some tests turn it off, so it is put back for those that follow.
    plat::SetAntialiasLibraryPresent(true);
    SettingsFixture::TearDown();
  }
  void Mouse(plat::UINT msg, int x, int y, plat::WPARAM keys = 0) {
    // Sent, not posted: the handler has finished when this returns, and the canvas can be checked
    // right away.
    plat::SendMessage(h, msg, keys, plat::MAKELPARAM(x, y));
  }
  // Drags with a stop halfway, so the rubber band is drawn and erased at least once before the
  // release.
  void Select(int x0, int y0, int x1, int y1) {
    Mouse(plat::WM_LBUTTONDOWN, x0, y0, plat::MK_LBUTTON);
    Mouse(plat::WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2, plat::MK_LBUTTON);
    Mouse(plat::WM_MOUSEMOVE, x1, y1, plat::MK_LBUTTON);
    Mouse(plat::WM_LBUTTONUP, x1, y1);
  }
  plat::COLORREF Shown(int x, int y) const { return PixelOf(dialog->CanvasImage(), x, y); }
  plat::COLORREF Original(int x, int y) const { return PixelOf(screen, x, y); }
  // The complement also sets the unused top byte, which the mask clears so that the result
  // compares with a pixel.
  plat::COLORREF Inverted(int x, int y) const { return ~Original(x, y) & 0xFFFFFF; }
  // Answers the save dialog with a name (and the filter), or cancels with an empty one.
  using Answer = std::pair<std::string, int>;
  // The responder works only while the returned object lives, so callers must keep it in a
  // variable.
  std::unique_ptr<Scoped<plat::CommonDialogResponder>> AnswerSaves(std::vector<Answer> answers) {
    return std::make_unique<Scoped<plat::CommonDialogResponder>>(
        plat::SetCommonDialogResponder,
        [this, answers, next = std::make_shared<std::size_t>(0)](plat::CommonDialogRequest& r) {
          offered.clear();
          for (const auto& f : r.file->filters) offered.push_back(f.first);
          EXPECT_EQ(r.file->title, "保存图片");
          // When the answers run out the dialog counts as cancelled, which ends a save that keeps
          // asking for a name.
          const std::size_t i = (*next)++;
          if (i >= answers.size() || answers[i].first.empty()) return false;
          r.file->file = answers[i].first;
          r.file->nFilterIndex = static_cast<plat::DWORD>(answers[i].second);
          return true;
        });
  }

  QImage screen = Screen();
  std::unique_ptr<TCaptureDlg> dialog;
  plat::HWND h = 0;
  std::vector<std::string> offered;
  MessageBoxRecorder boxes;
};

TEST_F(ScreenCaptureTest, TheRubberBandFollowsTheMouseAndLeavesNoTrace) {
  EXPECT_EQ(plat::testing::DifferingPixels(dialog->CanvasImage(), screen), 0);
  Mouse(plat::WM_LBUTTONDOWN, 100, 100, plat::MK_LBUTTON);
  Mouse(plat::WM_MOUSEMOVE, 200, 150, plat::MK_LBUTTON);
  EXPECT_EQ(Shown(150, 100), Inverted(150, 100));
  EXPECT_EQ(Shown(150, 150), Inverted(150, 150));
  // Inverting twice gives the original back, so a corner drawn by both of its sides would vanish.
  EXPECT_EQ(Shown(100, 100), Inverted(100, 100));   // corners once, not twice
  EXPECT_EQ(Shown(150, 125), Original(150, 125));
  Mouse(plat::WM_MOUSEMOVE, 250, 200, plat::MK_LBUTTON);
  // The band at y = 150 has been removed by the move to y = 200.
  EXPECT_EQ(Shown(150, 150), Original(150, 150));
  EXPECT_EQ(Shown(150, 200), Inverted(150, 200));
  EXPECT_FALSE(dialog->Selected());
  Mouse(plat::WM_LBUTTONUP, 250, 200);
  ASSERT_TRUE(dialog->Selected());
  EXPECT_EQ(dialog->Rect().left, 100);
  EXPECT_EQ(dialog->Rect().bottom, 200);
  int white = 0;
  // Runs over the 149 pixels between the corners. The two limits rule out both a missing line and
  // a solid one.
  for (int x = 101; x < 250; ++x) white += Shown(x, 100) == plat::RGB(255, 255, 255);
  EXPECT_GT(white, 30);    // a dashed white frame
  EXPECT_LT(white, 140);
  EXPECT_EQ(Shown(150, 150), Original(150, 150));
}

TEST_F(ScreenCaptureTest, AClickMakesNoSelectionAndBackwardsIsTheSameAsForwards) {
  // Press and release at the same point, with no move between them.
  Mouse(plat::WM_LBUTTONDOWN, 50, 60, plat::MK_LBUTTON);
  Mouse(plat::WM_LBUTTONUP, 50, 60);
  EXPECT_FALSE(dialog->Selected());
  Mouse(plat::WM_MOUSEMOVE, 400, 300);
  EXPECT_EQ(dialog->pX->text().toStdString(), "400");
  EXPECT_EQ(dialog->pY->text().toStdString(), "300");
  // Dragged from bottom right to top left; the rectangle still has to come out with left below
  // right and top below bottom.
  Select(250, 200, 100, 100);
  ASSERT_TRUE(dialog->Selected());
  EXPECT_EQ(dialog->Rect().left, 100);
  EXPECT_EQ(dialog->Rect().top, 100);
  EXPECT_EQ(dialog->Rect().right, 250);
  EXPECT_EQ(dialog->Rect().bottom, 200);
}

TEST_F(ScreenCaptureTest, EdgesAreFoundWithinFourPixelsAndDragged) {
  Select(100, 100, 250, 200);
  struct Hover {
    int x, y, edge;
    std::uintptr_t cursor;
  } hovers[] = {
      {150, 104, 0, plat::IDC_SIZENS}, {150, 196, 1, plat::IDC_SIZENS}, {96, 150, 2, plat::IDC_SIZEWE},
      {254, 150, 3, plat::IDC_SIZEWE}, {150, 150, 3, plat::IDC_SIZEALL},   // inside: the edge stays
      {150, 105, 3, plat::IDC_SIZEALL}, {300, 300, 3, plat::IDC_CROSS},
  };
  for (const Hover& v : hovers) {
    Mouse(plat::WM_MOUSEMOVE, v.x, v.y);
    EXPECT_EQ(dialog->ActiveEdge(), v.edge) << v.x << "," << v.y;
    EXPECT_EQ(dialog->CanvasCursor(), plat::LoadCursor(v.cursor)) << v.x << "," << v.y;
  }
  // Passes over the top edge before pressing, because the hovers above left edge 3 active. 98 is
  // two pixels from the edge at 100.
  Mouse(plat::WM_MOUSEMOVE, 150, 98);
  Mouse(plat::WM_LBUTTONDOWN, 150, 98, plat::MK_LBUTTON);
  Mouse(plat::WM_MOUSEMOVE, 150, 110, plat::MK_LBUTTON);
  Mouse(plat::WM_MOUSEMOVE, 150, 120, plat::MK_LBUTTON);
  EXPECT_EQ(Shown(180, 120), Inverted(180, 120));   // the edited frame in the not-xor mode
  // The frame drawn at 110 by the move before has been erased.
  EXPECT_EQ(Shown(180, 110), Original(180, 110));
  Mouse(plat::WM_LBUTTONUP, 150, 120);
  EXPECT_EQ(dialog->Rect().top, 120);
  EXPECT_EQ(dialog->Rect().bottom, 200);
  EXPECT_EQ(dialog->CanvasCursor(), plat::LoadCursor(plat::IDC_CROSS));
  // On release the inverted line gives way to the finished frame.
  EXPECT_NE(Shown(180, 120), Inverted(180, 120));
}

TEST_F(ScreenCaptureTest, TheStatusPanelGetsOutOfTheMousesWay) {
  EXPECT_EQ(dialog->PanelCorner(), 0);
  EXPECT_EQ(dialog->statPanel->pos(), QPoint(0, 0));
  Mouse(plat::WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(dialog->PanelCorner(), 1);
  // Qt's bottomRight is the last pixel inside the rectangle, hence the minus one.
  EXPECT_EQ(dialog->statPanel->geometry().bottomRight(), QPoint(kW - 1, kH - 1));
  Mouse(plat::WM_MOUSEMOVE, 500, 100);   // elsewhere: it stays
  EXPECT_EQ(dialog->PanelCorner(), 1);
  // Near the bottom right, where the panel now is, so it goes back to the top left.
  Mouse(plat::WM_MOUSEMOVE, 600, 400);
  EXPECT_EQ(dialog->PanelCorner(), 0);
}

TEST_F(ScreenCaptureTest, ADoubleClickSavesTheAreaInsideTheFrameAsABitmap) {
  // Without the library the bitmap is the only format offered, so filter 1 means bitmap here and
  // PNG in the next test.
  plat::SetAntialiasLibraryPresent(false);
  Select(100, 100, 250, 200);
  auto answer = AnswerSaves({{tmp / "shot", 1}});
  Mouse(plat::WM_LBUTTONDBLCLK, 150, 150, plat::MK_LBUTTON);
  EXPECT_EQ(offered, std::vector<std::string>{"位图(*.BMP)"});
  EXPECT_EQ(dialog->result(), plat::mrOk);
  EXPECT_FALSE(dialog->Selected());
  EXPECT_TRUE(dialog->statPanel->isHidden());
  const std::optional<std::string> file = plat::ReadFileBytes(tmp / "shot.bmp");
  ASSERT_TRUE(file);
  // The frame itself is left out: columns 101 to 249 are 149, rows 101 to 199 are 99. A row has
  // 447 bytes of pixels, and (149 * 24 + 31) / 32 * 4 rounds that up to 448.
  const std::uint32_t width = 149, height = 99, row = (width * 24 + 31) / 32 * 4;
  // 54 bytes are the file header of 14 and the info header of 40.
  ASSERT_EQ(file->size(), 54 + row * height);
  EXPECT_EQ(U16(*file, 0), 0x4D42);
  EXPECT_EQ(U32(*file, 2), row * height + 54);
  EXPECT_EQ(U32(*file, 6), 0u);
  EXPECT_EQ(U32(*file, 10), 54u);
  EXPECT_EQ(U32(*file, 14), 40u);
  EXPECT_EQ(U32(*file, 18), width);
  EXPECT_EQ(U32(*file, 22), height);
  EXPECT_EQ(U16(*file, 26), 1);
  EXPECT_EQ(U16(*file, 28), 24);
  // The rest of the info header, from the compression field on, stays zero.
  EXPECT_EQ(file->substr(30, 24), std::string(24, '\0'));
  // The first row stored is the bottom one: screen row 101 + 98, from column 101.
  auto bgr = [&](std::size_t at) {
    // Pixels are stored as blue, green, red, so red is the third byte.
    return plat::RGB(static_cast<std::uint8_t>((*file)[at + 2]), static_cast<std::uint8_t>((*file)[at + 1]),
                     static_cast<std::uint8_t>((*file)[at]));
  };
  EXPECT_EQ(bgr(54), Original(101, 199));
  EXPECT_EQ(bgr(54 + 3 * 148), Original(249, 199));
  EXPECT_EQ(bgr(54 + row * (height - 1)), Original(101, 101));
}

TEST_F(ScreenCaptureTest, PngGoesThroughATemporaryBitmapThatNeverTouchesTheUsersFiles) {
  // Both are names that a temporary bitmap for shot.png could easily take.
  for (const char* mine : {"shot.bmp", "shot.png.bmp"}) tmp.Write(mine, "mine");
  Select(100, 100, 250, 200);
  auto answer = AnswerSaves({{tmp / "shot", 1}});
  Mouse(plat::WM_LBUTTONDBLCLK, 150, 150, plat::MK_LBUTTON);
  EXPECT_EQ(offered, (std::vector<std::string>{"PNG(*.PNG) 推荐选用的格式", "JPG(*.JPG)", "位图(*.BMP)"}));
  const std::optional<std::string> png = plat::ReadFileBytes(tmp / "shot.png");
  ASSERT_TRUE(png);
  // A PNG file starts with one byte that is not text, followed by these letters.
  EXPECT_EQ(png->substr(1, 3), "PNG");
  EXPECT_EQ(QImage(QString::fromStdString(tmp / "shot.png")).size(), QSize(149, 99));
  for (const char* mine : {"shot.bmp", "shot.png.bmp"}) EXPECT_EQ(*plat::ReadFileBytes(tmp / mine), "mine") << mine;
  EXPECT_EQ(boxes.count(), 0u);

  // A name already ending in the extension, in any case, keeps it.
  auto again = std::make_unique<TCaptureDlg>(nullptr, screen);
  dialog.swap(again);
  // The messages go to h, so it has to follow the new dialog. The old one lives on in again until
  // the test ends.
  h = dialog->CanvasHandle();
  Select(10, 10, 60, 60);
  auto jpg = AnswerSaves({{tmp / "Photo.JPG", 2}});
  Mouse(plat::WM_LBUTTONDBLCLK, 30, 30, plat::MK_LBUTTON);
  const std::optional<std::string> photo = plat::ReadFileBytes(tmp / "Photo.JPG");
  ASSERT_TRUE(photo);
  EXPECT_EQ(static_cast<unsigned char>((*photo)[0]), 0xFF);
  EXPECT_FALSE(plat::FileExists(tmp / "Photo.JPG.jpg"));
}

TEST_F(ScreenCaptureTest, NoToOverwriteAsksAgainAndCancellingKeepsTheSelection) {
  plat::SetAntialiasLibraryPresent(false);
  tmp.Write("shot.bmp", "mine");
  Select(100, 100, 250, 200);
  {
    boxes.Answer(plat::IDNO);
    // The only answer names the existing file. After the No the dialog asks a second time, finds
    // no answer left and is cancelled, so just one message box appears.
    auto answer = AnswerSaves({{tmp / "shot.bmp", 1}});   // then cancelled
    Mouse(plat::WM_LBUTTONDBLCLK, 150, 150, plat::MK_LBUTTON);
  }
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "文件 " + tmp / "shot.bmp" + " 已存在，覆盖吗？  ");
  EXPECT_EQ(boxes.last().caption, "确认");
  EXPECT_EQ(*plat::ReadFileBytes(tmp / "shot.bmp"), "mine");
  EXPECT_TRUE(dialog->Selected());
  EXPECT_TRUE(dialog->isVisible());

  boxes.Answer(plat::IDYES);
  auto answer = AnswerSaves({{tmp / "shot.bmp", 1}});
  Mouse(plat::WM_LBUTTONDBLCLK, 150, 150, plat::MK_LBUTTON);
  EXPECT_EQ(plat::ReadFileBytes(tmp / "shot.bmp")->substr(0, 2), "BM");
  EXPECT_EQ(dialog->result(), plat::mrOk);
}

TEST_F(ScreenCaptureTest, EscapeOrTheRightButtonGivesUp) {
  Mouse(plat::WM_RBUTTONDOWN, 10, 10, plat::MK_RBUTTON);
  EXPECT_EQ(dialog->result(), plat::mrCancel);
  // A second dialog, because the first has already ended with its own result.
  TCaptureDlg other(nullptr, screen);
  other.show();
  plat::SendMessage(other.CanvasHandle(), plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
  EXPECT_EQ(other.result(), plat::mrCancel);
  EXPECT_FALSE(other.isVisible());
}

// The command waits with the event loop running: a menu whose removal is still pending when the
// command starts is off the screen before the grab.
TEST_F(ScreenCaptureTest, TheMenuThatChoseTheCommandIsNotInTheGrab) {
  // Otherwise the fixture's dialog could cover the menu and end up in the grab itself.
  dialog->hide();
  QWidget menu;
  menu.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  menu.setAutoFillBackground(true);
  QPalette palette = menu.palette();
  palette.setColor(QPalette::Window, QColor(255, 0, 0));
  menu.setPalette(palette);
  menu.setGeometry(100, 100, 80, 80);
  menu.show();
  // A timer of zero fires only once the event loop runs, so the menu is still up when the command
  // starts.
  QTimer::singleShot(0, &menu, &QWidget::hide);   // the menu goes as its loop hands back the command
  // Colours use 24 bits, so this value cannot come from a pixel and shows that the grab did not
  // take place.
  plat::COLORREF grabbed = 0xFFFFFFFFu;
  {
    // Takes the place of the user in the modal dialog: shows and paints the capture, reads a pixel
    // from the middle of where the menu was, and cancels. Any other form is cancelled unseen.
    Scoped<plat::ModalFormResponder> look(plat::SetModalFormResponder, [&](QDialog& form) -> int {
      auto* capture = dynamic_cast<TCaptureDlg*>(&form);
      if (!capture) return plat::mrCancel;
      capture->show();
      plat::InvalidateRect(capture->CanvasHandle(), nullptr, true);
      plat::UpdateWindow(capture->CanvasHandle());
      grabbed = PixelOf(capture->CanvasImage(), 140, 140);
      return plat::mrCancel;
    });
    InputState input;
    RunScreenCapture(nullptr, input);
  }
  // A COLORREF keeps red in its lowest byte, so the menu's pure red is 0x0000FF.
  EXPECT_NE(grabbed, 0x0000FFu) << "the menu's red is in the grab";
  EXPECT_NE(grabbed, 0xFFFFFFFFu) << "the capture ran";
}

TEST(CaptureBitmap, DepthFollowsTheDisplayAndRowsArePadded) {
  // Two bits go up to 4, since the bitmap format has no such depth in common use, and 16 and 32
  // both become 24.
  for (const auto& [display, bits] : std::vector<std::pair<int, int>>{{1, 1}, {2, 4}, {4, 4}, {8, 8}, {16, 24}, {32, 24}}) {
    EXPECT_EQ(CaptureBitsPerPixel(display), bits) << display;
  }
  const std::string file = CaptureBitmapFile(Screen(), QRect(5, 5, 3, 2));
  ASSERT_EQ(file.size(), 54u + 12 * 2);   // 9 bytes of pixels padded to 12
  EXPECT_EQ(file.substr(54 + 9, 3), std::string(3, '\0'));
  // From 630 and 470, 20 pixels reach 650 and 490, beyond the 640 by 480 picture. The result is an
  // empty string, not a cropped bitmap.
  EXPECT_TRUE(CaptureBitmapFile(Screen(), QRect(630, 470, 20, 20)).empty());
}

}  // namespace
}  // namespace zenterm
