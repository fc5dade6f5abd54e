/*
 * Shows a frameless, always-on-top message popup that starts just below the work area, slides up
 * into its bottom right corner, waits there and slides down again before it is destroyed.
 * showEvent starts the slide timer, and SlideStep moves the window until it can hand over to the
 * close timer. A close request passes through closeEvent, which accepts it or turns it into a
 * slide out whose last step closes again with closing_ set. MouseOver stores the zone under the
 * pointer and MousePress later acts on that stored zone. Painting stretches two small generated
 * pictures, tinted, over the window.
 */
#include "orderclient/share/skin_popup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <vector>

#include "platform/screen.h"

namespace corvord {
namespace {

constexpr int kSlideStepPx = 5;
constexpr int kSlideMs = 10;
constexpr std::uint32_t kLightBlue = 0xF3DACA;
constexpr std::uint32_t kBodyFrame = 0xC97F55;
constexpr std::uint32_t kOutline = 0xBE796B;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())).trimmed(); }
// The low byte is red: 0xC97F55 gives red 0x55, green 0x7F and blue 0xC9.
QColor ColorOf(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The title bar's background: a vertical fade whose top-left pixel is pure red, the spot the
// tint's white fill starts from.
const QImage& TitlePicture() {
  static const QImage img = [] {
    QImage i(4, 23, QImage::Format_RGB32);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 4; ++x) i.setPixel(x, y, qRgb(0x55 + y * 4, 0x7F + y * 3, 0xC9));
    i.setPixel(0, 0, qRgb(255, 0, 0));
    return i;
  }();
  return img;
}

// Built once and stretched over the body when drawn. Row 0 equals the untinted body colour; by row
// 87 red has gained 21 and green 10, so the fade stays faint.
const QImage& BodyPicture() {
  static const QImage img = [] {
    QImage i(2, 88, QImage::Format_RGB32);
    for (int y = 0; y < 88; ++y)
      for (int x = 0; x < 2; ++x) i.setPixel(x, y, qRgb(0xCA + y / 4, 0xDA + y / 8, 0xF3));
    return i;
  }();
  return img;
}

// ORs the tint into each pixel of a copy, since the static source pictures serve every popup. A
// channel can only gain bits: red 0x55 under a tint with red 0x0F becomes 0x5F, and tint 0 changes
// nothing.
QImage OrWith(const QImage& src, std::uint32_t tint) {
  QImage out = src.convertToFormat(QImage::Format_RGB32);
  const QRgb t = qRgb(tint & 0xFF, (tint >> 8) & 0xFF, (tint >> 16) & 0xFF);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, (out.pixel(x, y) | t) | 0xFF000000u);
  return out;
}

// Fills the pure-red area joined to the top-left pixel with white.
void FloodRedWhite(QImage& img) {
  const QRgb red = qRgb(255, 0, 0);
  // The picture is tinted before it comes here, so a tint with green or blue bits has already
  // changed the corner pixel and nothing is filled.
  if (img.isNull() || img.pixel(0, 0) != red) return;
  std::vector<QPoint> todo{{0, 0}};
  while (!todo.empty()) {
    QPoint p = todo.back();
    todo.pop_back();
    // Neighbours are pushed unchecked, so the bounds test must come before the pixel is read. A
    // filled pixel is no longer red, so a point pushed twice is skipped and the loop ends.
    if (!img.rect().contains(p) || img.pixel(p) != red) continue;
    img.setPixel(p, qRgb(255, 255, 255));
    todo.insert(todo.end(), {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}});
  }
}

QRegion WindowRegion(int w, int h) {
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, w + 1, h), 2, 2);   // 4 x 4 corners
  // The square block from row 11 down covers the lower rounded corners, leaving just the two upper
  // ones round.
  return QRegion(rounded.toFillPolygon().toPolygon()).united(QRegion(0, 11, w, h - 11));
}

}  // namespace

TfrmSkin::TfrmSkin(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);   // the popup never takes the focus from the main form
  setWindowTitle(QStringLiteral("您有新消息了"));
  resize(260, 158);
  setMouseTracking(true);

  lbCaption = new QLabel(this);
  lbCaption->setGeometry(0, 0, width(), 25);
  QFont bold = lbCaption->font();
  bold.setBold(true);
  lbCaption->setFont(bold);
  lbCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lbCaption->setText(QStringLiteral("   ") + windowTitle().trimmed());

  lbText = new QLabel(this);
  lbText->setGeometry(5, 26, 250, 127);
  lbText->setWordWrap(true);
  lbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont song(QStringLiteral("宋体"));
  song.setPointSize(9);
  lbText->setFont(song);
  SetFontColor(0x800000);   // navy
  // The labels cover most of the popup, so their mouse events are filtered into the form's own
  // handlers. Tracking makes moves arrive with no button held, which the cursor change needs.
  for (QLabel* l : {lbCaption, lbText}) {
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setMouseTracking(true);
    l->installEventFilter(this);
  }

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setText(QStringLiteral("×"));
  SpeedButton1->setGeometry(240, 6, 15, 15);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { close(); });

  Timer = new QTimer(this);
  // A default that SetInterval can replace. Neither timer runs yet: the end of the slide in starts
  // this one, so the interval counts from the popup's arrival.
  Timer->setInterval(5000);
  connect(Timer, &QTimer::timeout, this, [this] { close(); });
  slideTimer_ = new QTimer(this);
  slideTimer_->setInterval(kSlideMs);
  connect(slideTimer_, &QTimer::timeout, this, [this] { SlideStep(); });

  const plat::RECT work = plat::GetWorkArea();
  move(work.right - width(), work.bottom);   // just below the visible area
}

// Read anew on each call, so a slide follows a work area that changes while it runs.
int TfrmSkin::Bottom() const { return plat::GetWorkArea().bottom; }

void TfrmSkin::SetTitle(std::string_view title) { lbCaption->setText(QStringLiteral("   ") + Q(title)); }
void TfrmSkin::SetText(std::string_view text) { lbText->setText(Q(text)); }

void TfrmSkin::SetFontColor(std::uint32_t color) {
  for (QLabel* l : {lbCaption, lbText}) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ColorOf(color));
    l->setPalette(p);
  }
}

void TfrmSkin::SetTint(std::uint32_t tint) {
  if (tint == tint_) return;
  tint_ = tint;
  update();
}

void TfrmSkin::SetInterval(int ms) {
  // Setting the interval of a running QTimer restarts its countdown, so an equal value is left
  // alone.
  if (ms != Timer->interval()) Timer->setInterval(ms);
}

// Rows are tested from the top down, so the top wins in a very low window. At 260 x 158 the left
// strip is x 0 to 4, the right strip starts at 256 and the bottom strip at y 154. The side strips
// count as top corners down to row 15: (258, 10) gives 5, (100, 10) gives 9 and (258, 80) gives 2.
int TfrmSkin::ZoneAt(int x, int y, int w, int h) {
  const bool left = x <= 4, right = x > w - 5;
  if (y <= 2) return left ? 4 : right ? 5 : 3;
  if (y <= 15) return left ? 4 : right ? 5 : 9;
  if (y > h - 5) return left ? 7 : right ? 8 : 6;
  return left ? 1 : right ? 2 : 0;
}

bool TfrmSkin::Sliding() const { return slide_ != Slide::None; }

bool TfrmSkin::SlideStep() {
  const int corner = Bottom() - height();
  if (slide_ == Slide::In) {
    if (y() > corner) move(x(), y() - kSlideStepPx);
    if (y() > corner) return true;
    // Removes the overshoot. At height 158, 31 steps leave the popup 3 px short of the corner and
    // the 32nd carries it 2 px past.
    move(x(), corner);
    slide_ = Slide::None;
    slideTimer_->stop();
    Timer->start();
    return false;
  }
  if (slide_ == Slide::Out) {
    move(x(), y() + kSlideStepPx);
    if (y() <= Bottom()) return true;
    slide_ = Slide::None;
    slideTimer_->stop();
    // Must be set before close(): without it closeEvent would refuse again and start another slide
    // out.
    closing_ = true;
    close();
    return false;
  }
  return false;
}

void TfrmSkin::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ApplyRegion();
  // The first show slides in; a later one finds the popup already placed and just restarts the
  // close countdown.
  if (++activations_ == 1) {
    slide_ = Slide::In;
    slideTimer_->start();
  } else {
    Timer->start();
  }
}

void TfrmSkin::closeEvent(QCloseEvent* event) {
  Timer->stop();
  // Closes in place after the slide out, after centring, or when the popup sits at least one step
  // above its corner. With a work area bottom of 1040 and height 158 the corner is 882, so y of
  // 877 or less closes at once. Accepting the event also destroys the form, through
  // WA_DeleteOnClose.
  if (closing_ || movedToCentre_ || y() <= Bottom() - height() - kSlideStepPx) {
    slideTimer_->stop();
    event->accept();
    return;
  }
  event->ignore();   // slide down first; the last step closes for good
  slide_ = Slide::Out;
  slideTimer_->start();
}

void TfrmSkin::ApplyRegion() {
  setMask(WindowRegion(width(), height()));
  update();
}

void TfrmSkin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lbCaption->setGeometry(0, 0, width(), 25);
  lbText->setGeometry(5, 26, width() - 10, height() - 31);
  SpeedButton1->move(width() - 20, 6);
  // The mask is cut for one size; kept from a smaller window, it would clip the enlarged one.
  ApplyRegion();
}

void TfrmSkin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ColorOf(BodyColor()));
  QImage title = OrWith(TitlePicture(), tint_);
  FloodRedWhite(title);
  const int th = title.height();
  p.drawImage(QRect(0, 0, width(), th), title);
  // Leaves a 5 px margin at the sides and the bottom: at 260 x 158 the body is 250 x 130, starting
  // at (5, 23).
  const QRect body(5, th, width() - 10, height() - 5 - th);
  p.drawImage(body, OrWith(BodyPicture(), tint_));
  p.setBrush(Qt::NoBrush);
  p.setPen(ColorOf(tint_ | kBodyFrame));
  p.drawRoundedRect(body, 3, 3);
  p.setPen(ColorOf(tint_ | kOutline));
  QPainterPath outline;
  // Uses the same region as the mask, so the line follows the visible edge. simplified() merges
  // the region's rectangles, whose inner borders would be drawn otherwise.
  outline.addRegion(WindowRegion(width(), height()));
  p.drawPath(outline.simplified());
}

void TfrmSkin::MouseOver(int x, int y) {
  zone_ = ZoneAt(x, y, width(), height());
  // Indexed by ZoneAt's result, so the order must follow its numbers. Opposite corners share a
  // diagonal: 4 with 8, 5 with 7.
  static const Qt::CursorShape kCursors[] = {Qt::ArrowCursor,     Qt::SizeHorCursor,   Qt::SizeHorCursor,
                                             Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                             Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                             Qt::ArrowCursor};
  setCursor(kCursors[zone_]);
}

void TfrmSkin::MousePress() {
  Timer->stop();   // a popup the user touched stays until closed
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // The zone comes from the last MouseOver, not from the press itself. windowHandle() is null
  // until the native window exists.
  if (zone_ < 1 || zone_ > 9 || !windowHandle()) return;
  if (zone_ == 9) {
    windowHandle()->startSystemMove();
    return;
  }
  // Entry 0 is a filler that keeps the index equal to the zone; zones 0 and 9 have returned above.
  static const Qt::Edges kEdges[] = {{},
                                     Qt::LeftEdge,
                                     Qt::RightEdge,
                                     Qt::TopEdge,
                                     Qt::TopEdge | Qt::LeftEdge,
                                     Qt::TopEdge | Qt::RightEdge,
                                     Qt::BottomEdge,
                                     Qt::BottomEdge | Qt::LeftEdge,
                                     Qt::BottomEdge | Qt::RightEdge};
  windowHandle()->startSystemResize(kEdges[zone_]);
}

void TfrmSkin::LabelDoubleClick() {
  // Resized first, because the centring below reads the new width and height. Around a frame 1000
  // px wide at left 100, the popup lands at 100 + (1000 - 480) / 2 = 360.
  resize(480, 360);
  QRect around;
  if (QWidget* owner = parentWidget()) around = owner->window()->frameGeometry();
  // Still empty when there is no owner; the popup is then centred in the work area.
  if (around.isEmpty()) {
    const plat::RECT work = plat::GetWorkArea();
    around = QRect(work.left, work.top, work.right - work.left, work.bottom - work.top);
  }
  move(around.left() + (around.width() - width()) / 2, around.top() + (around.height() - height()) / 2);
  // Makes closeEvent close the popup where it stands, with no slide.
  movedToCentre_ = true;
}

void TfrmSkin::mouseMoveEvent(QMouseEvent* event) {
  MouseOver(event->position().toPoint().x(), event->position().toPoint().y());
}

void TfrmSkin::mousePressEvent(QMouseEvent*) { MousePress(); }

bool TfrmSkin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbCaption || watched == lbText) {
    switch (event->type()) {
      case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        MouseOver(at.x(), at.y());
        // False lets the label handle the event too; the double click below returns true and stops
        // there.
        return false;
      }
      case QEvent::MouseButtonPress:
        MousePress();
        return false;
      case QEvent::MouseButtonDblClick:
        LabelDoubleClick();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TfrmSkin* ShowSkinMessage(std::string_view title, std::string_view text, std::uint32_t tint, std::uint32_t fontColor,
                          QWidget* owner, int intervalMs) {
  auto* form = new TfrmSkin(owner);
  form->SetTitle(title);
  form->SetText(text);
  form->SetFontColor(fontColor);
  form->SetTint(tint);
  form->SetInterval(intervalMs);
  // Comes last: showing starts the slide, and the popup should appear with its texts and colours
  // in place.
  form->show();
  return form;
}

}  // namespace corvord
