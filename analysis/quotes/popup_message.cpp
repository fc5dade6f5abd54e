/*
 * Shows one message in a skin-drawn window whose whole picture lives in skin_. The constructor
 * reads the stored date, draws the skin, loads the text and link, and then places the window.
 * Painting just copies skin_, so a change of state must be drawn into it before update is called.
 * Mouse presses that do not start a drag go through PopupRegionAt to ImageClick, and closing the
 * window is the moment the ticked box reaches the INI file.
 */
#include "analysis/quotes/popup_message.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/message_dialog.h"
#include "analysis/quotes/text_view.h"
#include "analysis/quotes/text_view_box.h"
#include "analysis/shell/link_opener.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kWidth = 391;
constexpr int kHeight = 282;
const QColor kBlank(231, 243, 248);

std::string SettingFile(const UtilSettings& settings) { return UserFile(settings, "SETTING.INI"); }

// Left and top inside, right and bottom outside, as the skin coordinates are given.
void FillRectangle(QImage& image, int left, int top, int right, int bottom, const QColor& color) {
  // A QRect built from two points includes both corners, hence the minus one: left 8 and right 19
  // fill columns 8 to 18.
  QPainter painter(&image);
  painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), color);
}

}  // namespace

// Bounds are inclusive at both ends and the regions do not overlap, so the order of the tests is
// free. The gap between title and close box belongs to neither: (368, 5) gives kNone.
PopupRegion PopupRegionAt(int x, int y) {
  if (x >= 369 && x <= 390 && y >= 0 && y <= 19) return PopupRegion::kClose;
  if (x >= 0 && x <= 366 && y >= 0 && y <= 21) return PopupRegion::kTitle;
  if (x >= 312 && x <= 382 && y >= 258 && y <= 277) return PopupRegion::kView;
  if (x >= 7 && x <= 94 && y >= 261 && y <= 273) return PopupRegion::kCheck;
  return PopupRegion::kNone;
}

// With mode 3, a ticked box, today 20240305 and stored 20240304, the result is 20240305. Once the
// stored date equals today there is nothing to write.
std::optional<int> BlockedDateToStore(int mode, bool flag, int today, int stored) {
  if (mode == 3 && flag && today > stored) return today;
  return std::nullopt;
}

int TodayNumber() {
  // Year, month and day take separate decimal places, so comparing two numbers compares the dates:
  // 5 March 2024 is 20240305.
  const plat::DateTime now = plat::LocalNow();
  return now.year * 10000 + now.month * 100 + now.day;
}

TQQMsgDlg::TQQMsgDlg(QWidget* owner, const UtilSettings& settings) : QWidget(nullptr), settings_(settings) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kWidth, kHeight);
  QFont font(QString::fromUtf8("宋体"));
  font.setPixelSize(12);
  setFont(font);
  // A missing entry reads as 0, which is below any real date and leaves the box unticked.
  storedDate_ = plat::IniGetInt(SettingFile(settings_), "PARAMETER", "Networkblocked", 0);
  flag_ = storedDate_ >= TodayNumber();
  XPRichEdit1 = new InfoTextBox(this, [] { return static_cast<plat::HWND>(0); });
  XPRichEdit1->setGeometry(7, 30, 377, 226);
  // Needs the font and flag_ set above: the captions use font() and DrawCheck reads flag_.
  DrawSkin();
  if (std::optional<MessageText> text = ReadMessageFile(MessageFileOf('b'), true)) {
    XPRichEdit1->SetText(EntryTextUtf8(text->gbk));
    link_ = plat::GbkToUtf8(text->link);
  }
  // Must follow DrawSkin, which paints the caption blanked here. ImageClick likewise ignores the
  // button while link_ is empty.
  if (link_.empty()) FillRectangle(skin_, 312, 262, 383, 274, kBlank);
  if (owner) {
    const QRect frame = owner->frameGeometry();
    // For an owner frame at (0, 0) of 1000 by 800 this gives (608, 502): 1 pixel in from the right
    // edge and 16 up from the bottom.
    move(frame.left() + frame.width() - kWidth - 1, frame.top() + frame.height() - kHeight - 16);
  }
}

TQQMsgDlg::~TQQMsgDlg() = default;

void TQQMsgDlg::DrawSkin() {
  skin_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
  skin_.fill(kBlank);
  QPainter p(&skin_);
  p.fillRect(0, 0, kWidth, 22, QColor(60, 110, 170));
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(QRect(8, 0, 300, 22), Qt::AlignVCenter, QString::fromUtf8("消息"));
  p.fillRect(369, 0, 22, 20, QColor(200, 60, 60));
  p.drawLine(374, 4, 385, 15);
  p.drawLine(385, 4, 374, 15);
  p.setPen(QColor(60, 110, 170));
  p.drawRect(312, 258, 70, 19);
  p.drawText(QRect(312, 258, 71, 20), Qt::AlignCenter, QString::fromUtf8("查看"));
  p.setPen(Qt::black);
  p.fillRect(8, 262, 12, 12, Qt::white);
  // The outline of a 13-pixel drawRect covers 14 pixels, 7 to 20, and so surrounds the 12-pixel
  // white square without touching it.
  p.drawRect(7, 261, 13, 13);
  p.drawText(QRect(24, 259, 80, 16), Qt::AlignVCenter, QString::fromUtf8("今天不再提示"));
  // The painter has to end first, because DrawCheck may open another one on skin_ and an image
  // takes one active painter at a time.
  p.end();
  DrawCheck();
}

// Changes skin_ only; the caller repaints. The mark's pixels lie in 10..16 by 264..270, inside the
// area cleared when unticked.
void TQQMsgDlg::DrawCheck() {
  if (!flag_) {
    FillRectangle(skin_, 8, 262, 19, 273, Qt::white);
    return;
  }
  static constexpr int kMark[][2] = {{16, 264}, {15, 265}, {16, 265}, {10, 266}, {14, 266}, {15, 266}, {16, 266},
                                     {10, 267}, {11, 267}, {13, 267}, {14, 267}, {15, 267}, {10, 268}, {11, 268},
                                     {12, 268}, {13, 268}, {14, 268}, {11, 269}, {12, 269}, {13, 269}, {12, 270}};
  for (const auto& point : kMark) skin_.setPixelColor(point[0], point[1], QColor(33, 161, 33));
}

void TQQMsgDlg::SetMode(int mode) {
  mode_ = mode;
  // The box and its caption exist for mode 3 alone; ImageClick and BlockedDateToStore test the
  // same mode.
  if (mode != 3) FillRectangle(skin_, 7, 261, 95, 274, kBlank);
  update();
}

void TQQMsgDlg::ImageClick(int x, int y) {
  switch (PopupRegionAt(x, y)) {
    case PopupRegion::kClose:
      close();
      break;
    case PopupRegion::kView:
      if (!link_.empty()) OpenMessageLink(0, link_);
      break;
    case PopupRegion::kCheck:
      if (mode_ != 3) break;
      flag_ = !flag_;
      DrawCheck();
      update(QRect(8, 262, 12, 12));
      break;
    default:
      break;
  }
}

void TQQMsgDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, skin_);
}

void TQQMsgDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && PopupRegionAt(at.x(), at.y()) == PopupRegion::kTitle) {
    dragging_ = true;
    // Keeps the cursor's offset from the window corner. With the window at (600, 500), a press at
    // (650, 510) stores (50, 10), and moving the cursor to (700, 520) puts the window at (650,
    // 510).
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  dragging_ = false;
  ImageClick(at.x(), at.y());
}

void TQQMsgDlg::mouseMoveEvent(QMouseEvent* event) {
  // The button test is needed because releasing the button does not clear dragging_; the next
  // press outside the title does.
  if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragFrom_);
}

// Qt delivers the second press of a quick pair as a double click instead of a press. Forwarding it
// makes two fast clicks on the box toggle it twice.
void TQQMsgDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  ImageClick(at.x(), at.y());
}

void TQQMsgDlg::closeEvent(QCloseEvent* event) {
  if (const std::optional<int> date = BlockedDateToStore(mode_, flag_, TodayNumber(), storedDate_)) {
    plat::IniWriteString(SettingFile(settings_), "PARAMETER", "Networkblocked", std::to_string(*date));
    // Keeps the copy in step with the file, so closing the window again on the same day writes
    // nothing.
    storedDate_ = *date;
  }
  QWidget::closeEvent(event);
}

}  // namespace zenterm
