/*
 * Lets the user mark a rectangle on a still picture of the screen and saves that part as a picture
 * file. RunScreenCapture waits for the screen to settle and then runs the dialog, whose
 * constructor takes the picture. The canvas passes its messages to CanvasProc; the mouse handlers
 * go from banding to a selection whose edges can be dragged, and Paint picks the outline from the
 * same flags and rectangle. A double click calls Save, which cuts the area from the stored picture
 * rather than from the display, so the outline and the panel stay out of the file.
 */
#include "analysis/shell/screen_capture.h"

#include <QFrame>
#include <QLabel>
#include <cstdlib>

#include "analysis/core/user_settings.h"
#include "analysis/shell/capture_bitmap.h"
#include "analysis/shell/form_helpers.h"
#include "platform/antialias.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/private_temp.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

constexpr int kEdgeTolerance = 4;
constexpr int kPanelWidth = 300;
constexpr int kPanelHeight = 92;
constexpr unsigned kErrorBox = plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST;

struct PictureFormat {
  const char* description;
  const char* pattern;
  const char* extension;
};
constexpr PictureFormat kPng{"PNG(*.PNG) 推荐选用的格式", "*.png", ".png"};
constexpr PictureFormat kJpg{"JPG(*.JPG)", "*.jpg", ".jpg"};
constexpr PictureFormat kBmp{"位图(*.BMP)", "*.bmp", ".bmp"};
constexpr PictureFormat kGif{"GIF(*.GIF)", "*.gif", ".gif"};

// Whether the converter writes GIF pictures: it is asked to convert a one-pixel bitmap.
bool ConverterWritesGif(const plat::AntialiasLibrary& converter) {
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::white);
  const std::string probe = plat::PrivateTempDir() + "probe.bmp";
  const std::string gif = plat::PrivateTempDir() + "probe.gif";
  // Success needs a nonzero result and the file itself; the && keeps the converter from running
  // when the probe bitmap was not written.
  const bool written = plat::WriteFileAtomic(probe, CaptureBitmapFile(pixel, pixel.rect())) &&
                       converter.ConvertBitmap(probe.c_str(), gif.c_str()) != 0 && plat::FileExists(gif);
  // Both are removed whatever the outcome, so an old probe.gif does not make the next check
  // succeed.
  plat::RemoveFile(probe);
  plat::RemoveFile(gif);
  return written;
}

bool EndsWithNoCase(const std::string& name, const char* extension) {
  // Compares the last four characters, so extension must be a dot and three letters in lower case.
  return name.size() >= 4 && plat::AsciiLower(name.substr(name.size() - 4)) == extension;
}

// The outline through the four corners, each pixel drawn once (so a not-xor pass undoes it).
void Outline(plat::HDC dc, int left, int top, int right, int bottom) {
  const plat::POINT corners[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  plat::Polyline(dc, corners, 5);
}

}  // namespace

class TCaptureDlg::Canvas : public plat::MsgWindow {
 public:
  Canvas(TCaptureDlg& owner) : plat::MsgWindow(&owner, "TCaptureCanvas"), owner_(owner) {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    const plat::LRESULT r = owner_.CanvasProc(hwnd, msg, wParam, lParam);
    // A result of -1 means CanvasProc did not handle the message, so no case there may return it
    // as a real result.
    return r != -1 ? r : MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }
  plat::HCURSOR cursor = plat::LoadCursor(plat::IDC_CROSS);

 private:
  TCaptureDlg& owner_;
};

// An image passed in serves as the screen; with a null one the constructor grabs the screen
// itself, before this window is shown and could cover it.
TCaptureDlg::TCaptureDlg(QWidget* owner, QImage screen)
    : QDialog(owner), screen_(screen.isNull() ? plat::GrabScreen() : std::move(screen)) {
  setObjectName("CaptureDlg");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The window matches the picture pixel for pixel from the origin, so Save can use mouse
  // positions directly as picture coordinates.
  setGeometry(0, 0, screen_.width(), screen_.height());
  screenBitmap_.reset(plat::CreateBitmapFromImage(screen_));
  canvas_ = std::make_unique<Canvas>(*this);
  canvas_->setGeometry(0, 0, screen_.width(), screen_.height());
  canvas_->CreateHandle();
  canvas_->setFocus();

  statPanel = new QFrame(this);
  statPanel->setStyleSheet(QStringLiteral("background: palette(highlight); color: white"));
  statPanel->resize(kPanelWidth, kPanelHeight);
  MakeLabel(statPanel, "按下鼠标左键并移动，可选择截图范围。", 6, 4, kPanelWidth - 12, 18);
  auto* hint2 = MakeLabel(statPanel, "截图框出现后，拖动边框可调整其大小。双击鼠标左键保存图片，按下 “ESC”键或鼠标右键放弃。",
                          6, 22, kPanelWidth - 12, 46);
  hint2->setWordWrap(true);
  MakeLabel(statPanel, "当前鼠标位置：X=", 6, 70, 110, 18);
  pX = MakeLabel(statPanel, "", 116, 70, 50, 18);
  MakeLabel(statPanel, "Y=", 170, 70, 20, 18);
  pY = MakeLabel(statPanel, "", 190, 70, 50, 18);
  PlacePanel(0);
}

// The canvas goes first, because its messages run CanvasProc, which uses the dialog's other
// members.
TCaptureDlg::~TCaptureDlg() { canvas_.reset(); }

plat::HWND TCaptureDlg::CanvasHandle() const { return canvas_->Handle(); }
QImage TCaptureDlg::CanvasImage() const { return canvas_->BackingImage(); }
plat::HCURSOR TCaptureDlg::CanvasCursor() const { return canvas_->cursor; }

// Qt calls this when Escape reaches the dialog, which then ends with the same result as a right
// click.
void TCaptureDlg::reject() { done(plat::mrCancel); }

void TCaptureDlg::PlacePanel(int corner) {
  panelCorner_ = corner;
  statPanel->move(corner == 0 ? 0 : screen_.width() - kPanelWidth, corner == 0 ? 0 : screen_.height() - kPanelHeight);
  statPanel->raise();
}

plat::LRESULT TCaptureDlg::CanvasProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  const int x = plat::GET_X_LPARAM(lParam);
  const int y = plat::GET_Y_LPARAM(lParam);
  switch (msg) {
    case plat::WM_ERASEBKGND:
      // Paint covers the whole canvas with the picture, so erasing first would only add flicker.
      return 1;
    case plat::WM_PAINT: {
      plat::PAINTSTRUCT ps;
      plat::HDC dc = plat::BeginPaint(hwnd, ps);
      Paint(dc);
      plat::EndPaint(hwnd, ps);
      return 0;
    }
    case plat::WM_SETCURSOR:
      plat::SetCursor(canvas_->cursor);
      return 1;
    case plat::WM_RBUTTONDOWN:
      done(plat::mrCancel);
      return 0;
    case plat::WM_KEYDOWN:
      if (wParam == plat::VK_ESCAPE) done(plat::mrCancel);
      return 0;
    case plat::WM_LBUTTONDOWN:
      MouseDown(x, y);
      return 0;
    case plat::WM_MOUSEMOVE:
      MouseMove((wParam & plat::MK_LBUTTON) != 0, x, y);
      return 0;
    case plat::WM_LBUTTONUP:
      MouseUp(x, y);
      return 0;
    case plat::WM_LBUTTONDBLCLK:
      Save();
      return 0;
    default:
      return -1;
  }
}

void TCaptureDlg::MouseDown(int x, int y) {
  // With a selection present a press starts no new band; MouseMove drags an edge instead.
  if (selected_) return;
  rect_.left = endX_ = x;
  rect_.top = endY_ = y;
  banding_ = true;
}

void TCaptureDlg::MouseMove(bool leftHeld, int x, int y) {
  const int halfW = screen_.width() / 2;
  const int halfH = screen_.height() / 2;
  // The panel keeps out of the pointer's way: on a 1920 by 1080 screen it leaves the top left once
  // x < 960 and y < 540, and goes back only when the pointer reaches the lower right quarter.
  if (panelCorner_ == 0 && x < halfW && y < halfH) {
    PlacePanel(1);
  } else if (panelCorner_ == 1 && x >= halfW && y >= halfH) {
    PlacePanel(0);
  }
  pX->setText(QString::number(x));
  pY->setText(QString::number(y));

  if (selected_) {
    const Selection& r = rect_;
    const bool across = x > r.left && x < r.right;
    const bool along = y > r.top && y < r.bottom;
    int edge = -1;
    // The tests run top, bottom, left, right, and the first hit wins near a corner: with left 50
    // and top 100, the point 52, 103 takes the top edge.
    if (across && std::abs(y - r.top) <= kEdgeTolerance) {
      edge = 0;
    } else if (across && std::abs(y - r.bottom) <= kEdgeTolerance) {
      edge = 1;
    } else if (along && std::abs(x - r.left) <= kEdgeTolerance) {
      edge = 2;
    } else if (along && std::abs(x - r.right) <= kEdgeTolerance) {
      edge = 3;
    }
    // Off every edge the last one is kept, so a fast drag that leaves the tolerance between two
    // moves still moves it.
    if (edge >= 0) activeEdge_ = edge;
    const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    canvas_->cursor = plat::LoadCursor(edge == 0 || edge == 1 ? plat::IDC_SIZENS
                                       : edge >= 2            ? plat::IDC_SIZEWE
                                       : inside               ? plat::IDC_SIZEALL
                                                              : plat::IDC_CROSS);
    plat::SetCursor(canvas_->cursor);
  }

  if (leftHeld && !selected_ && banding_) {
    endX_ = x;
    endY_ = y;
    Redraw();
  } else if (leftHeld && selected_) {
    PutInOrder();
    switch (activeEdge_) {
      case 0: rect_.top = y; break;
      case 1: rect_.bottom = y; break;
      case 2: rect_.left = x; break;
      default: rect_.right = x; break;
    }
    editing_ = true;
    Redraw();
  }
}

void TCaptureDlg::MouseUp(int x, int y) {
  canvas_->cursor = plat::LoadCursor(plat::IDC_CROSS);
  plat::SetCursor(canvas_->cursor);
  if (!selected_) {
    if (!banding_) return;
    banding_ = false;
    // A click without movement selects nothing, and the next press can start a new band.
    if (x != rect_.left || y != rect_.top) {
      rect_.right = x;
      rect_.bottom = y;
      selected_ = true;
      PutInOrder();
    }
  } else {
    editing_ = false;
  }
  Redraw();
}

// A band can be drawn in any direction: one from 300, 200 to 100, 50 becomes left 100, top 50,
// right 300, bottom 200.
void TCaptureDlg::PutInOrder() {
  if (rect_.left > rect_.right) std::swap(rect_.left, rect_.right);
  if (rect_.top > rect_.bottom) std::swap(rect_.top, rect_.bottom);
}

// Copies the whole picture first, which wipes any earlier outline, then draws the one the flags
// call for: the band out to endX_ and endY_, the rectangle being edited, or the finished one in
// dashes.
void TCaptureDlg::Paint(plat::HDC dc) {
  {
    plat::GdiHandle mem(plat::CreateCompatibleDC(dc));
    plat::SelectObject(mem.get(), screenBitmap_.get());
    plat::BitBlt(dc, 0, 0, screen_.width(), screen_.height(), mem.get(), 0, 0, plat::SRCCOPY);
  }

  const bool band = banding_ && !selected_;
  if (!band && !selected_) return;
  if (band || editing_) {
    // Not-xor with a black pen: drawn twice, the outline is gone.
    plat::DcSaver saved(dc, plat::GetStockObject(plat::NULL_BRUSH), plat::GetStockObject(plat::BLACK_PEN));
    plat::SetROP2(dc, plat::R2_NOTXORPEN);
    if (band) {
      Outline(dc, rect_.left, rect_.top, endX_, endY_);
    } else {
      Outline(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
    }
  } else {
    plat::LOGBRUSH white{plat::BS_SOLID, plat::RGB(255, 255, 255), 0};
    // A dashed pen two pixels wide has to be geometric, since cosmetic pens are one pixel wide.
    plat::GdiHandle dashes(plat::ExtCreatePen(plat::PS_GEOMETRIC | plat::PS_DASH | plat::PS_ENDCAP_FLAT, 2, white));
    plat::DcSaver saved(dc, plat::GetStockObject(plat::NULL_BRUSH), dashes.get());
    plat::SetBkMode(dc, plat::TRANSPARENT);   // the picture shows between the dashes
    Outline(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
  }
}

// Paints at once instead of waiting for a paint message, so the outline keeps up with the mouse.
void TCaptureDlg::Redraw() {
  plat::HDC dc = plat::GetDC(CanvasHandle());
  Paint(dc);
  plat::ReleaseDC(CanvasHandle(), dc);
}

void TCaptureDlg::Save() {
  statPanel->hide();
  Redraw();
  if (!selected_) return;
  // Leaves out the outline itself: left 100 and right 300 give columns 101 to 299, a width of 199.
  // Edges one pixel apart or less leave nothing to save.
  const QRect area(rect_.left + 1, rect_.top + 1, rect_.right - rect_.left - 1, rect_.bottom - rect_.top - 1);
  if (area.width() <= 0 || area.height() <= 0) return;
  const std::string bitmap = CaptureBitmapFile(screen_, area);
  if (bitmap.empty()) {
    plat::MessageBox(FormHandle(this), "内存不足，无法保存图片。  ", "错误", kErrorBox);
    return;
  }
  // Goes round again only when the user declines to overwrite; cancelling the file dialog returns
  // with the capture still open.
  while (true) {
    plat::OPENFILENAME ofn;
    ofn.hwndOwner = FormHandle(this);
    const plat::AntialiasLibrary* converter = plat::LoadAntialiasLibrary();
    std::vector<PictureFormat> formats{kBmp};
    if (converter) {
      formats = {kPng, kJpg, kBmp};
      if (ConverterWritesGif(*converter)) formats.push_back(kGif);
    }
    for (const PictureFormat& f : formats) ofn.filters.emplace_back(f.description, f.pattern);
    ofn.nFilterIndex = 1;
    ofn.initialDir = plat::ProgramDir();
    ofn.title = "保存图片";
    ofn.flags = plat::OFN_HIDEREADONLY | plat::OFN_NOCHANGEDIR | plat::OFN_PATHMUSTEXIST |
                plat::OFN_NOREADONLYRETURN | plat::OFN_EXPLORER | plat::OFN_ENABLESIZING;
    if (!plat::GetSaveFileName(ofn)) return;
    // nFilterIndex counts from one and the filters follow the order of formats: with PNG, JPG and
    // BMP, 2 gives formats[1], JPG. An index out of range falls back to the first format.
    const std::size_t chosen = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= formats.size() ? ofn.nFilterIndex - 1 : 0;
    const PictureFormat& format = formats[chosen];
    std::string name = ofn.file;
    // With PNG chosen, shot becomes shot.png and shot.jpg becomes shot.jpg.png. The overwrite
    // question comes after this, because it must be about the final name.
    if (!EndsWithNoCase(name, format.extension)) name += format.extension;
    if (plat::FileExists(name)) {
      const std::string question = "文件 " + name + " 已存在，覆盖吗？  ";
      if (plat::MessageBox(FormHandle(this), question, "确认",
                           plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) != plat::IDYES) {
        continue;
      }
    }
    // The else branch is reached only with a format that was offered because the converter had
    // loaded.
    if (std::string(format.extension) == kBmp.extension) {
      if (!plat::WriteFileAtomic(name, bitmap)) {
        plat::MessageBox(FormHandle(this), "无法写入文件，保存图片失败。  ", "提示", kErrorBox);
      }
    } else {
      // The bitmap and the converted picture are made in the program's private folder; the
      // user's file is replaced only by a complete picture.
      const std::string temp = plat::PrivateTempDir() + "capture.bmp";
      const std::string converted = plat::PrivateTempDir() + "capture" + format.extension;
      if (!plat::WriteFileAtomic(temp, bitmap)) {
        plat::MessageBox(FormHandle(this), "无法写入文件，保存图片失败。  ", "提示", kErrorBox);
      } else if (!plat::LoadAntialiasLibrary()->ConvertBitmap(temp.c_str(), converted.c_str())) {
        plat::MessageBox(FormHandle(this), "保存图片失败。  ", "提示", kErrorBox);
      } else {
        const std::optional<std::string> picture = plat::ReadFileBytes(converted);
        if (!picture || !plat::WriteFileAtomic(name, *picture)) {
          plat::MessageBox(FormHandle(this), "无法写入文件，保存图片失败。  ", "提示", kErrorBox);
        }
      }
      plat::RemoveFile(temp);
      plat::RemoveFile(converted);
    }
    break;
  }
  selected_ = false;
  done(plat::mrOk);
}

void RunScreenCapture(QWidget* frame, InputState& input) {
  // The wait runs the event loop: the menu that chose the command leaves the screen and what it
  // covered is drawn again before the grab.
  const std::uint32_t start = plat::TickCount();
  // Ends after 50 rounds or 500 milliseconds, whichever comes first.
  for (int i = 0; i < 50 && plat::TickCount() - start < 500; ++i) {
    plat::ProcessMessages();
    plat::SleepMs(10);
  }
  if (frame) frame->repaint();
  // Built only after the wait, since the constructor grabs the screen.
  TCaptureDlg dialog(frame);
  input.modal = 1;
  plat::ShowModalForm(dialog);
  input.modal = 0;
}

}  // namespace zenterm
