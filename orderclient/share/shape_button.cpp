/*
 * Paints a filled shape with a caption on a plain QWidget and hands presses and pointer crossings
 * to callbacks, which may be unset. Painting reads the public shape, pen, brush and alignment
 * fields afresh and places the text through ShapeCaptionOrigin. SetCaption repaints by itself, but
 * assigning those fields does not, so a caller who changes a colour must call update().
 */
#include "orderclient/share/shape_button.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvord {

// A caption wider than the control centres to a negative x: 85 on 65 gives -10, so both ends are
// cut alike.
QPoint ShapeCaptionOrigin(QSize c, QSize t, TAlignmentHorz horz, TAlignMentVert vert) {
  int x = 2, y = 2;
  if (horz == TAlignmentHorz::taCenter) x = (c.width() - t.width()) / 2;
  if (horz == TAlignmentHorz::taRight) x = c.width() - t.width() - 2;
  if (vert == TAlignMentVert::vaCenter) y = (c.height() - t.height()) / 2;
  if (vert == TAlignMentVert::vaBottom) y = c.height() - t.height() - 2;
  return {x, y};
}

TShapeBtn::TShapeBtn(QWidget* parent) : QWidget(parent) { resize(65, 65); }

void TShapeBtn::SetCaption(const QString& text) {
  if (text == caption_) return;
  caption_ = text;
  repaint();
}

void TShapeBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Pen);
  p.setBrush(Brush);
  const int pw = std::max(1, Pen.width());
  // The outline straddles the rectangle's edge, so half the pen is kept inside: a width of 65 with
  // pen 1 gives 64, which drawRect strokes over all 65 pixels.
  QRect r = rect().adjusted(pw / 2, pw / 2, -(pw + 1) / 2, -(pw + 1) / 2);
  if (Shape == TShapeType::stSquare || Shape == TShapeType::stRoundSquare || Shape == TShapeType::stCircle) {
    const int side = std::min(r.width(), r.height());
    r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
  }
  switch (Shape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
      p.drawRect(r);
      break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      const int rad = std::min(r.width(), r.height()) / 4;
      p.drawRoundedRect(r, rad, rad);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
      p.drawEllipse(r);
      break;
  }
  if (caption_.isEmpty()) return;
  const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(ShapeCaptionOrigin(size(), text, AlignMentHorz, AlignMentVert), text),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}

void TShapeBtn::mousePressEvent(QMouseEvent*) {
  // Fires on the press of any button, not on release; without the base call the event stays
  // accepted and does not reach the parent.
  if (OnClicked) OnClicked(*this);
}

void TShapeBtn::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  if (OnMouseEnter) OnMouseEnter(*this);
}

void TShapeBtn::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (OnMouseLeave) OnMouseLeave(*this);
}

}  // namespace corvord
