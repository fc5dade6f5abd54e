// The tool bar's image list: small pictures drawn for this program at start-up, each on the
// transparent key colour, with a greyed copy for disabled buttons.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "analysis/shell/tool_bar.h"

namespace zenterm {
namespace {

// The glyphs below are written in fixed coordinates for this size, so changing it means redrawing
// them; only Text centres itself by these constants.
constexpr int kImageWidth = 20;
constexpr int kImageHeight = 16;
const QColor kInk(0x1F, 0x3F, 0x7F);
const QColor kRise(0xD0, 0x20, 0x20);
const QColor kFall(0x10, 0x90, 0x30);

using Drawer = std::function<void(QPainter&)>;

// Runs the drawer on an image filled with the key colour, so pixels it leaves alone stay
// transparent. The thin ink pen is a default that a drawer may replace.
QImage Draw(const Drawer& draw) {
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  // Must equal kToolImageKey, which the bar passes when it draws the image.
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  // No smoothing: blended edges would mix with the key colour.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(kInk, 1));
  draw(p);
  return image;
}

// Squeezes brightness into 160 to 240: black becomes 160, white 240, and kInk with grey value 62
// becomes 160 + 62 * 80 / 255 = 179. Equal channels can't produce the key colour, so no drawn
// pixel turns transparent.
QImage Greyed(const QImage& image) {
  QImage grey = image;
  const QRgb key = qRgb(255, 0, 255);
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb c = grey.pixel(x, y);
      // An exact comparison, which works because nothing is drawn with blended edges.
      if (c == key) continue;
      const int v = 160 + qGray(c) * 80 / 255;
      grey.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return grey;
}

// Writes with the painter's current pen, so a caller wanting another colour sets it first.
void Text(QPainter& p, const QString& text, int pixelSize, bool bold = true) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Smoothed letters would leave fringes of key colour; the painter's own hint doesn't cover text.
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.drawText(QRect(0, 0, kImageWidth, kImageHeight), Qt::AlignCenter, text);
}

void Arrow(QPainter& p, bool left) {
  QPainterPath head;
  const int tip = left ? 3 : 16, base = left ? 9 : 10;
  head.moveTo(tip, 8);
  head.lineTo(base, 2);
  head.lineTo(base, 14);
  head.closeSubpath();
  p.fillPath(head, kInk);
  p.fillRect(left ? QRect(9, 6, 8, 4) : QRect(3, 6, 7, 4), kInk);
}

void Candles(QPainter& p) {
  const struct { int x, top, bodyTop, bodyBottom, bottom; bool rise; } bars[] = {
      {3, 4, 6, 11, 14, true}, {8, 2, 4, 9, 12, false}, {13, 5, 7, 13, 15, true}};
  // The wick runs down the middle of a 3-pixel body. bodyBottom is exclusive: the first body
  // covers rows 6 to 10.
  for (const auto& b : bars) {
    const QColor c = b.rise ? kRise : kFall;
    p.setPen(c);
    p.drawLine(b.x + 1, b.top, b.x + 1, b.bottom);
    p.fillRect(QRect(b.x, b.bodyTop, 3, b.bodyBottom - b.bodyTop), c);
  }
}

void TrendLine(QPainter& p) {
  p.setPen(QColor(0x90, 0x90, 0x90));
  // The grey base line comes first so that the curve lies over it.
  p.drawLine(1, 8, 18, 8);
  p.setPen(QPen(kRise, 1));
  const QPoint line[] = {{1, 11}, {4, 9}, {7, 10}, {10, 5}, {13, 7}, {16, 3}, {18, 4}};
  p.drawPolyline(line, 7);
}

void Magnifier(QPainter& p, bool plus) {
  p.drawEllipse(QRect(2, 1, 10, 10));
  // Only the handle is thick; the pen goes back to 1 for the sign inside the lens.
  p.setPen(QPen(kInk, 2));
  p.drawLine(11, 10, 16, 15);
  p.setPen(QPen(kInk, 1));
  p.drawLine(5, 6, 9, 6);
  if (plus) p.drawLine(7, 4, 7, 8);
}

void Refresh(QPainter& p) {
  // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
  // from 30 to 310 degrees and leaves a gap at the right, with the arrow head at its upper end.
  p.drawArc(QRect(3, 2, 13, 12), 30 * 16, 280 * 16);
  QPainterPath head;
  head.moveTo(13, 1);
  head.lineTo(17, 5);
  head.lineTo(12, 6);
  head.closeSubpath();
  p.fillPath(head, kInk);
}

void InfoWindow(QPainter& p) {
  p.drawRect(QRect(2, 1, 15, 13));
  p.fillRect(QRect(2, 1, 16, 3), kInk);
  p.fillRect(QRect(12, 4, 6, 11), QColor(0xC8, 0xD8, 0xF0));
  // Drawn again because the side panel's fill has covered the frame's right and bottom edges.
  p.drawRect(QRect(2, 1, 15, 13));
  p.drawLine(12, 4, 12, 14);
}

void FullScreenGlyph(QPainter& p) {
  p.drawRect(QRect(2, 2, 15, 11));
  p.drawLine(4, 4, 7, 4);
  p.drawLine(4, 4, 4, 7);
  p.drawLine(15, 11, 12, 11);
  p.drawLine(15, 11, 15, 8);
}

void Palette(QPainter& p) {
  p.setBrush(QColor(0xF0, 0xE0, 0xB0));
  p.drawEllipse(QRect(2, 1, 15, 13));
  p.setBrush(Qt::NoBrush);
  p.fillRect(QRect(5, 4, 3, 3), kRise);
  p.fillRect(QRect(10, 3, 3, 3), kFall);
  p.fillRect(QRect(13, 7, 3, 3), QColor(0x20, 0x40, 0xD0));
  p.fillRect(QRect(5, 9, 3, 3), QColor(0xE0, 0xB0, 0x10));
}

void Bell(QPainter& p) {
  QPainterPath bell;
  bell.moveTo(4, 12);
  bell.cubicTo(6, 10, 5, 2, 10, 2);
  bell.cubicTo(15, 2, 14, 10, 16, 12);
  bell.closeSubpath();
  p.fillPath(bell, QColor(0xE8, 0xB0, 0x20));
  // The outline follows the fill, which would otherwise cover part of it.
  p.drawPath(bell);
  p.fillRect(QRect(9, 12, 3, 3), kInk);
}

void PageCycle(QPainter& p) {
  p.drawRect(QRect(2, 3, 9, 11));
  p.drawRect(QRect(5, 1, 9, 11));
  // Blanks the front sheet, hiding the lines of the back sheet that cross it.
  p.fillRect(QRect(6, 2, 8, 10), QColor(255, 255, 255));
  // A negative span turns clockwise, here three quarters of a circle from the top.
  p.drawArc(QRect(9, 6, 9, 9), 90 * 16, -270 * 16);
}

void News(QPainter& p) {
  p.fillRect(QRect(2, 2, 16, 12), QColor(255, 255, 255));
  p.drawRect(QRect(2, 2, 15, 11));
  p.fillRect(QRect(4, 4, 5, 4), kRise);
  // Rows 5 and 7 start at 10 to clear the red picture; rows 9 and 11 lie below it and start at 4.
  for (int y : {5, 7, 9, 11}) p.drawLine(y < 9 ? 10 : 4, y, 15, y);
}

void Support(QPainter& p) {
  // The upper half circle, from 0 to 180 degrees, joins the two ear pieces.
  p.drawArc(QRect(3, 2, 13, 12), 0, 180 * 16);
  p.fillRect(QRect(2, 8, 3, 5), kInk);
  p.fillRect(QRect(15, 8, 3, 5), kInk);
  p.drawLine(16, 13, 11, 15);
}

void Pencil(QPainter& p) {
  QPainterPath pen;
  pen.moveTo(3, 15);
  pen.lineTo(4, 11);
  pen.lineTo(14, 1);
  pen.lineTo(17, 4);
  pen.lineTo(7, 14);
  pen.closeSubpath();
  p.fillPath(pen, QColor(0xE8, 0xB0, 0x20));
  p.drawPath(pen);
}

void Home(QPainter& p) {
  QPainterPath roof;
  roof.moveTo(10, 1);
  roof.lineTo(18, 8);
  roof.lineTo(2, 8);
  roof.closeSubpath();
  p.fillPath(roof, kRise);
  p.fillRect(QRect(4, 8, 12, 7), QColor(0xF0, 0xE8, 0xD0));
  // Wall, outline and door are painted in this order, since each covers part of the one before.
  p.drawRect(QRect(4, 8, 11, 6));
  p.fillRect(QRect(8, 10, 4, 5), kInk);
}

void Trade(QPainter& p) {
  p.setBrush(QColor(0xF8, 0xD8, 0x40));
  p.drawEllipse(QRect(2, 1, 15, 14));
  p.setBrush(Qt::NoBrush);
  // Set after the coin is drawn, so its rim stays in ink and only the sign is red.
  p.setPen(kRise);
  Text(p, QStringLiteral("¥"), 11);
}

}  // namespace

ToolImages MakeToolImages(const std::vector<std::string>& periodCaptions) {
  // The position in this list is the button's image index, so it must keep the order of
  // ToolImageIndex: 18 pictures, 0 to 17, which puts the first period caption at kImgCycleFirst =
  // 18.
  std::vector<QImage> images = {
      Draw([](QPainter& p) { Arrow(p, true); }),
      Draw(Home),
      Draw(Candles),
      Draw(TrendLine),
      Draw([](QPainter& p) { Magnifier(p, true); }),
      Draw([](QPainter& p) { Magnifier(p, false); }),
      Draw(Refresh),
      Draw(InfoWindow),
      Draw(FullScreenGlyph),
      Draw(Palette),
      Draw(Trade),
      Draw(Bell),
      Draw(PageCycle),
      Draw(News),
      Draw([](QPainter& p) { Text(p, QStringLiteral("F10"), 9); }),
      Draw([](QPainter& p) {
        p.setBrush(QColor(0x30, 0x60, 0xC0));
        p.drawEllipse(QRect(2, 0, 15, 15));
        p.setPen(Qt::white);
        Text(p, QStringLiteral("?"), 12);
      }),
      Draw(Support),
      Draw(Pencil),
  };
  for (const std::string& caption : periodCaptions) {
    const QString text = QString::fromUtf8(caption.c_str());
    // Captions of one or two characters are bold at 10 pixels; longer ones, such as three
    // characters, are plain at 8 to fit the width. Capturing by reference works because Draw calls
    // the lambda before it returns.
    images.push_back(Draw([&](QPainter& p) { Text(p, text, text.size() > 2 ? 8 : 10, text.size() <= 2); }));
  }
  ToolImages out;
  // Both lists grow together, so one index finds a picture and its grey copy.
  for (const QImage& image : images) {
    out.normal.emplace_back(plat::CreateBitmapFromImage(image));
    out.disabled.emplace_back(plat::CreateBitmapFromImage(Greyed(image)));
  }
  return out;
}

}  // namespace zenterm
