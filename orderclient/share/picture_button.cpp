/*
 * Draws a button from pictures and turns mouse events into its state and callbacks. The mouse
 * handlers test the point with PtInButton and ask SetDrawState for a look; it stores state_ and
 * schedules a repaint, in which paintEvent picks the picture. down_ is the latched position and is
 * kept apart from state_, the look on screen, while pressed_ and clickArmed_ carry a press over to
 * its release. The placement, nine-slice and mask helpers hold the geometry and know nothing of
 * the button.
 */
#include "orderclient/share/picture_button.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvord {

namespace {

bool HasImage(const TPicture& p) { return p && !p->isNull(); }
bool HoldsEmptyImage(const TPicture& p) { return p && p->isNull(); }

}  // namespace

QImage MakeDimmedPicture(const QImage& source) {
  // Null in, null out: an empty disabled picture stays empty until there is a normal picture to
  // dim.
  if (source.isNull()) return source;
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<quint32*>(out.scanLine(y));
    // The whole word is shifted at once, and the mask drops the bit that falls from one byte into
    // the next: 0xFF804020 shifts to 0x7FC02010, is masked to 0x00402010 and gets its alpha back
    // as 0xFF402010.
    for (int x = 0; x < out.width(); ++x) px[x] = (px[x] & 0xFF000000u) | ((px[x] >> 1) & 0x007F7F7Fu);
  }
  return out;
}

void DrawNineSlice(QPainter& p, const QImage& pic, const QRect& target, const QMargins& b) {
  if (pic.isNull() || target.isEmpty()) return;
  // Four cuts per axis bound three bands. With a picture 30 wide, side borders of 10 and a target
  // 100 wide, sx is 0, 10, 20, 30 and dx is 0, 10, 90, 100, so the middle 10 pixels stretch to 80.
  const int sx[4] = {0, b.left(), pic.width() - b.right(), pic.width()};
  const int sy[4] = {0, b.top(), pic.height() - b.bottom(), pic.height()};
  const int dx[4] = {0, b.left(), target.width() - b.right(), target.width()};
  const int dy[4] = {0, b.top(), target.height() - b.bottom(), target.height()};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const QRect src(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]);
      const QRect dst(target.left() + dx[c], target.top() + dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]);
      // With zero borders just the centre cell is left, the whole picture stretched. In a target
      // narrower than its two side borders the middle width is negative and that band is skipped.
      if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0) p.drawImage(dst, pic, src);
    }
  }
}

BMPButtonPlacement PlaceBMPButtonContent(TBMPButtonLayout layout, bool pressedLook, TBMPButtonStyle style,
                                         QSize button, QSize pic, QSize cap) {
  // A pressed button shifts its content one pixel right and down, except in the pabAbsFlat style.
  const int offset = pressedLook && style != TBMPButtonStyle::pabAbsFlat ? 1 : 0;
  BMPButtonPlacement out;
  out.picture.setX(offset + (button.width() - pic.width()) / 2);
  out.caption.setX(offset + (button.width() - cap.width()) / 2);
  switch (layout) {
    case TBMPButtonLayout::pbsImageAbove:
      // Picture and caption are centred as one block: a button 40 high with a picture of 20 and a
      // caption of 10 puts them at y 5 and 25.
      out.picture.setY((button.height() - pic.height() - cap.height()) / 2);
      out.caption.setY(pic.height() + out.picture.y());
      break;
    case TBMPButtonLayout::pbsImageBellow:
      out.caption.setY((button.height() - pic.height() - cap.height()) / 2);
      out.picture.setY(cap.height() + out.caption.y());
      break;
    case TBMPButtonLayout::pbsNone:
      out.caption.setY((button.height() - cap.height()) / 2);
      out.picture.setY((button.height() - pic.height()) / 2);
      break;
  }
  // The vertical shift comes last because one y is derived from the other above; added earlier, it
  // would count twice for the second.
  out.picture.ry() += offset;
  out.caption.ry() += offset;
  return out;
}

MaskShape::MaskShape(const QImage& mask, QSize size) : size_(size) {
  if (mask.isNull() || size.isEmpty()) return;
  // Nearest-neighbour scaling makes no blended colours, which would fail the exact comparison with
  // the key below.
  const QImage work = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
  // The centre pixel names the clickable colour; for 23 by 23 that is pixel (11, 11). Pixels of
  // that colour count even where they do not touch the centre. The top byte is masked off as it is
  // no colour.
  const QRgb key = work.pixel(size.width() / 2, size.height() / 2) & 0xFFFFFFu;
  hit_.resize(static_cast<size_t>(size.width()) * size.height());
  for (int y = 0; y < size.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
    for (int x = 0; x < size.width(); ++x) hit_[static_cast<size_t>(y) * size.width() + x] = (line[x] & 0xFFFFFFu) == key;
  }
}

bool MaskShape::Contains(int x, int y) const {
  // hit_ is empty after a null mask or an empty size, while size_ is set all the same, so the
  // bounds test alone would not do.
  if (x < 0 || y < 0 || x >= size_.width() || y >= size_.height() || hit_.empty()) return false;
  return hit_[static_cast<size_t>(y) * size_.width() + x];
}

TBMPButton::TBMPButton(QWidget* parent) : QWidget(parent) {
  resize(23, 23);
  // Without tracking, moves arrive only while a mouse button is held, and the hover look could not
  // follow the edge of a mask.
  setMouseTracking(true);
}

TBMPButton::~TBMPButton() = default;

void TBMPButton::SetButtonLayout(TBMPButtonLayout v) { layout_ = v; update(); }
void TBMPButton::SetButtonStyle(TBMPButtonStyle v) { style_ = v; update(); }
void TBMPButton::SetCaption(const QString& v) { caption_ = v; update(); }
void TBMPButton::SetShowCaption(bool v) { showCaption_ = v; update(); }

void TBMPButton::SetImageNormal(TPicture v) {
  normal_ = std::move(v);
  // An empty disabled picture asks for a dimmed copy of the normal one; nullopt is left as it is.
  if (HoldsEmptyImage(disabled_)) disabled_ = MakeDimmedPicture(normal_ ? *normal_ : QImage());
  update();
}
void TBMPButton::SetImageDown(TPicture v) { downImg_ = std::move(v); update(); }
void TBMPButton::SetImageOver(TPicture v) { over_ = std::move(v); update(); }
void TBMPButton::SetImageDisabled(TPicture v) { disabled_ = std::move(v); update(); }
void TBMPButton::SetImageMask(TPicture v) {
  mask_ = std::move(v);
  // The cached shape is checked against the size alone, so a new mask of the same size has to drop
  // it here.
  maskShape_.reset();
  update();
}

void TBMPButton::SetAutoSize(bool v) {
  autoSize_ = v;
  // Auto size and stretch exclude each other; the one switched on last wins.
  if (v) stretch_ = false;
  update();
}
void TBMPButton::SetStretch(bool v) {
  stretch_ = v;
  if (v) autoSize_ = false;
  update();
}
void TBMPButton::SetBorders(const QMargins& v) { borders_ = v; update(); }

void TBMPButton::SetPngList(const std::vector<QImage>* list) { pngList_ = list; update(); }
void TBMPButton::SetPngIndex(int index) {
  pngIndex_ = index;
  if (pngList_) update();
}

void TBMPButton::SetAutoCheck(bool v) {
  autoCheck_ = v;
  if (v) {
    // Two-state and group behaviour exclude each other as well; SetGroupId clears the flag in the
    // other direction.
    groupId_ = 0;
  } else {
    SetDown(false);
  }
}

void TBMPButton::SetGroupId(int v) {
  if (v == groupId_) return;
  groupId_ = v;
  if (v != 0) autoCheck_ = false;
  SetDown(false);
}

bool TBMPButton::CursorOnButton() const {
  if (!underMouse()) return false;
  const QPoint p = mapFromGlobal(QCursor::pos());
  return PtInButton(p.x(), p.y());
}

void TBMPButton::SetDown(bool v) {
  if (v == down_) return;
  // A plain button, with neither a group nor AutoCheck, cannot be latched; releasing is let
  // through for any button.
  if (v && groupId_ == 0 && !autoCheck_) return;
  down_ = v;
  // Under the cursor the look is left to the mouse handlers, which set it right after calling
  // this.
  if (!CursorOnButton()) {
    state_ = down_ ? dsDown : dsNormal;
    update();
  }
  if (!parentWidget() || groupId_ == 0) return;
  // A group is the buttons with one id under the same parent.
  for (QObject* o : parentWidget()->children()) {
    auto* other = dynamic_cast<TBMPButton*>(o);
    if (other && other != this && other->groupId_ == groupId_ && other->down_) {
      // The fields are set directly: SetDown(false) on the other button would search the group in
      // turn, find this one already down and release it.
      other->down_ = false;
      other->state_ = dsNormal;
      other->update();
      // One button at most is expected to be down besides this one, so the search ends at the
      // first.
      break;
    }
  }
}

bool TBMPButton::PtInButton(int x, int y) const {
  if (!HasImage(mask_)) return rect().contains(x, y);
  // Built here on demand, and again when the button's size no longer matches.
  if (!maskShape_ || maskShape_->Size() != size()) maskShape_.emplace(*mask_, size());
  return maskShape_->Contains(x, y);
}

void TBMPButton::SetDrawState(DrawState requested) {
  DrawState s;
  // An empty picture turns the request into the normal look. This can give dsNormal on a disabled
  // button too; paintEvent sets dsDisabled again before it draws.
  if ((requested == dsDisabled || requested == dsDownOver) && HoldsEmptyImage(disabled_)) {
    s = dsNormal;
  } else if (requested == dsDown && HoldsEmptyImage(downImg_)) {
    s = dsNormal;
  } else {
    s = isEnabled() ? requested : dsDisabled;
    if (requested == dsOver && HoldsEmptyImage(over_)) s = dsNormal;
  }
  // Repeated requests for the same look, as from a stream of mouse moves, cause no repaint.
  if (s != state_) {
    state_ = s;
    update();
  }
}

void TBMPButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  if (!isEnabled()) state_ = dsDisabled;
  const QImage* pic = nullptr;
  // A latched button under the cursor shares the disabled picture. A state whose own picture is
  // missing or empty falls through to the normal one.
  if ((state_ == dsDisabled || state_ == dsDownOver) && HasImage(disabled_)) {
    pic = &*disabled_;
  } else if (state_ == dsDown && HasImage(downImg_)) {
    pic = &*downImg_;
  } else if (state_ == dsOver && HasImage(over_)) {
    pic = &*over_;
  } else if (normal_) {
    pic = &*normal_;
  }
  const QImage none;
  const QImage& img = pic ? *pic : none;
  // Done before the placement below reads size(); the comparison keeps later paints from resizing
  // again.
  if (autoSize_ && !img.isNull() && size() != img.size()) resize(img.size());
  const QSize capSize = caption_.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, caption_);
  const BMPButtonPlacement at =
      PlaceBMPButtonContent(layout_, state_ == dsDown, style_, size(), img.size(), capSize);

  const QRect r = rect();
  const bool sunken = state_ == dsDown;
  if (style_ == TBMPButtonStyle::pbsDefault) {
    p.fillRect(r, palette().button());
    // Swapping the light and shadow edges makes the button look sunken.
    p.setPen(sunken ? palette().shadow().color() : palette().light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? palette().light().color() : palette().shadow().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  } else if (style_ == TBMPButtonStyle::pbsFlat && state_ != dsDisabled) {
    const QColor hi = palette().light().color(), sh = palette().dark().color();
    p.setPen(sunken ? sh : hi);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? hi : sh);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }

  if (!img.isNull()) {
    if (!stretch_ || autoSize_) {
      p.drawImage(at.picture, img);
    } else {
      DrawNineSlice(p, img, r, borders_);
    }
  }
  if (pngList_ && pngIndex_ >= 0 && pngIndex_ < static_cast<int>(pngList_->size())) {
    const QImage& png = (*pngList_)[pngIndex_];
    // Adding 1 rounds an odd gap up: a 19 pixel image in a width of 24 starts at 3, not 2.
    p.drawImage(QPoint((width() - png.width() + 1) / 2, (height() - png.height() + 1) / 2), png);
  }
  if (showCaption_ && !caption_.isEmpty()) {
    p.setClipRect(r);
    p.setPen(state_ == dsDisabled ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                  : palette().color(QPalette::WindowText));
    p.drawText(QRect(at.caption, capSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
  }
  if (OnPaint) OnPaint(*this);
}

bool TBMPButton::PressAt(QMouseEvent* e, bool secondOfDouble) {
  const QPoint pt = e->position().toPoint();
  if (e->button() != Qt::LeftButton || !PtInButton(pt.x(), pt.y())) {
    e->ignore();
    return false;
  }
  pressed_ = true;
  // The second press of a double click is no click of its own.
  clickArmed_ = !secondOfDouble;
  // A group button latches on the press, whereas AutoCheck toggles on the release.
  if (groupId_ != 0) SetDown(true);
  SetDrawState(dsDown);
  if (secondOfDouble && OnDblClick) OnDblClick(*this);
  if (OnMouseDown) OnMouseDown(*this, pt);
  return true;
}

void TBMPButton::mousePressEvent(QMouseEvent* e) { PressAt(e, false); }

void TBMPButton::mouseDoubleClickEvent(QMouseEvent* e) { PressAt(e, true); }

void TBMPButton::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  const bool armed = clickArmed_;
  // Disarmed before the early return, so a release off the button cannot leave a click pending.
  clickArmed_ = false;
  // pressed_ is already false if the mouse left the button in between, so dragging off and back
  // gives no click.
  if (!pressed_ || !PtInButton(pt.x(), pt.y())) return;
  pressed_ = false;
  // Toggled before the callbacks, which thus see the new Down().
  if (autoCheck_) SetDown(!down_);
  SetDrawState(down_ ? dsDownOver : dsOver);
  if (OnMouseUp) OnMouseUp(*this, pt);
  if (armed && e->button() == Qt::LeftButton && OnClick) OnClick(*this);
}

void TBMPButton::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (!PtInButton(pt.x(), pt.y())) {
    MouseLeft();
    return;
  }
  // A held button keeps its pressed look while the mouse moves over it.
  if (state_ != dsOver && state_ != dsDown) SetDrawState(down_ ? dsDownOver : dsOver);
  if (OnMouseMove) OnMouseMove(*this, pt);
}

void TBMPButton::enterEvent(QEnterEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (PtInButton(pt.x(), pt.y())) SetDrawState(down_ ? dsDownOver : dsOver);
}

void TBMPButton::leaveEvent(QEvent*) { MouseLeft(); }

void TBMPButton::MouseLeft() {
  pressed_ = false;
  SetDrawState(down_ ? dsDown : dsNormal);
}

void TBMPButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    if (!isEnabled()) {
      // Made even where no disabled picture was set. Without a normal picture this stores an empty
      // image, which SetImageNormal fills later.
      if (!HasImage(disabled_)) disabled_ = MakeDimmedPicture(normal_ ? *normal_ : QImage());
      state_ = dsDisabled;
    } else {
      state_ = dsNormal;
    }
    update();
  }
  QWidget::changeEvent(e);
}

void TBMPButton::resizeEvent(QResizeEvent* e) {
  maskShape_.reset();
  QWidget::resizeEvent(e);
}

}  // namespace corvord
