#include "orderclient/share/own_edits.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/vkeys.h"

namespace corvord {

namespace {

QColor Sys(int index) {
  plat::COLORREF c = plat::GetSysColor(index);
  return QColor(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

// 1-based position of the first point, 0 when there is none.
int DotOf(const QString& s) { return static_cast<int>(s.indexOf(QLatin1Char('.'))) + 1; }

}  // namespace

bool IsDigitKey(int vk) { return (vk >= 48 && vk <= 59) || (vk >= 96 && vk <= 105); }

bool TsEditKeyDown(EditState& s, int vk, int il, int ml) {
  const int len = static_cast<int>(s.text.size());
  const int dot = DotOf(s.text);
  if (il > 0 && s.sel == 0) {
    if (vk == plat::VK_BACK) {
      // Behind the point with decimals after it: Backspace takes the last integer digit.
      if (dot > 0 && s.caret == dot && len > dot) --s.caret;
    } else if (vk == plat::VK_DELETE) {
      if (dot > 0 && s.caret == dot - 1) ++s.caret;
      // The last decimal goes with its point.
      if (dot > 0 && s.caret == dot && len == s.caret + 1) s.text = s.text.left(s.caret - 1);
    } else if (IsDigitKey(vk)) {
      if (ml > 0 && len >= ml) return false;
      if (len == il && s.caret == len && dot == 0) {
        s.text += QLatin1Char('.');
        ++s.caret;
      } else if (len == il && s.caret < il && dot == 0) {
        s.text.insert(len - 1, QLatin1Char('.'));
      } else if (len >= il && s.caret < il && dot > il) {
        std::swap(s.text[dot - 2], s.text[dot - 1]);
      } else if (s.caret == il) {
        ++s.caret;
      }
    }
  } else if (IsDigitKey(vk) && il > 0 && s.caret == il && s.sel > 0) {
    // A selection starting at the point keeps the point.
    ++s.caret;
    --s.sel;
  }
  s.caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
  s.sel = std::clamp(s.sel, 0, static_cast<int>(s.text.size()) - s.caret);
  return true;
}

bool TsEditAcceptsChar(const EditState& s, QChar ch, int il, int ml) {
  if (il <= 0 || s.sel != 0) return true;
  const int len = static_cast<int>(s.text.size());
  const int dot = DotOf(s.text);
  if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
    if (ml > 0 && len >= ml) return false;
    if (dot > 0 && s.caret >= dot && ml - il == len - dot + 1) return false;
  }
  // A second point goes in as typed: dropped, "1.2.5" would become the price 1.25.
  return true;
}

// ---- TsCustomEdit ----------------------------------------------------------------------------

TsCustomEdit::TsCustomEdit(QWidget* parent) : QLineEdit(parent) {}

bool TsCustomEdit::DropsEditCommand(QKeyEvent* e) const {
  if (NoPasteCut && (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut))) return true;
  if (NoUndo && (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))) return true;
  return false;
}

void TsCustomEdit::keyPressEvent(QKeyEvent* e) {
  if (DropsEditCommand(e)) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TsCustomEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (NoPopupMenu) {
    e->accept();
    return;
  }
  QLineEdit::contextMenuEvent(e);
}

void TsCustomEdit::mouseReleaseEvent(QMouseEvent* e) {
  // The middle button pastes the selection on X11.
  if (NoPasteCut && e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TsCustomEdit::dropEvent(QDropEvent* e) {
  if (NoPasteCut) {
    e->ignore();
    return;
  }
  QLineEdit::dropEvent(e);
}

// ---- TsEdit ----------------------------------------------------------------------------------

TsEdit::TsEdit(QWidget* parent) : TsCustomEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t != refusedText_) typedPastLength_ = false;
  });
}

void TsEdit::SetIntLength(int value) { intLength_ = value; }

void TsEdit::SetFormat(int maxLength, int intLength) {
  setMaxLength(maxLength);
  SetIntLength(intLength);
}

bool TsEdit::Fits(const QString& inserted) const {
  const qsizetype kept = text().size() - (hasSelectedText() ? selectedText().size() : 0);
  return maxLength() <= 0 || kept + inserted.size() <= maxLength();
}

void TsEdit::Refuse() {
  plat::MessageBeep();
  if (OnRefused) OnRefused();
}

void TsEdit::RefuseForLength() {
  typedPastLength_ = true;
  refusedText_ = text();
  Refuse();
}

void TsEdit::PasteWhole(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString pasted = QGuiApplication::clipboard()->text(mode);
  if (pasted.isEmpty()) return;
  // Qt would paste what fits and drop the rest: another number than the one copied.
  if (!Fits(pasted)) {
    Refuse();
    return;
  }
  insert(pasted);
}

void TsEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (NoPopupMenu) {
    TsCustomEdit::contextMenuEvent(e);
    return;
  }
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
    paste->disconnect();
    connect(paste, &QAction::triggered, this, [this] { PasteWhole(); });
    if (NoPasteCut) paste->setEnabled(false);
  }
  if (NoPasteCut)
    if (QAction* cut = menu->findChild<QAction*>(QStringLiteral("edit-cut"))) cut->setEnabled(false);
  menu->exec(e->globalPos());
  e->accept();
}

void TsEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (!NoPasteCut && e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    PasteWhole(QClipboard::Selection);
    e->accept();
    return;
  }
  TsCustomEdit::mouseReleaseEvent(e);
}

void TsEdit::dropEvent(QDropEvent* e) {
  if (!NoPasteCut && e->mimeData() && e->mimeData()->hasText() && !Fits(e->mimeData()->text())) {
    e->ignore();
    Refuse();
    return;
  }
  TsCustomEdit::dropEvent(e);
}

void TsEdit::keyPressEvent(QKeyEvent* e) {
  if (DropsEditCommand(e)) {
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    PasteWhole();
    e->accept();
    return;
  }
  const int vk = plat::detail::VirtualKeyOf(*e);
  EditState s{text(), hasSelectedText() ? selectionStart() : cursorPosition(),
              hasSelectedText() ? static_cast<int>(selectedText().size()) : 0};
  if (vk == plat::VK_BACK || vk == plat::VK_DELETE || IsDigitKey(vk)) {
    if (!TsEditKeyDown(s, vk, intLength_, maxLength())) {
      RefuseForLength();
      e->accept();
      return;
    }
    if (s.text != text()) setText(s.text);
    if (s.sel > 0) {
      setSelection(s.caret, s.sel);
    } else {
      setCursorPosition(s.caret);
    }
  }
  const QString typed = e->text();
  const bool full = !typed.isEmpty() && typed.front() >= QLatin1Char(' ') && !hasSelectedText() &&
                    maxLength() > 0 && text().size() >= maxLength();
  if ((typed.size() == 1 && !TsEditAcceptsChar(s, typed.front(), intLength_, maxLength())) || full) {
    RefuseForLength();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TsEdit::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (OnMouseWheel) OnMouseWheel(delta);
  if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown();
  if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp();
  TsCustomEdit::wheelEvent(e);
}

// ---- TpswEdit --------------------------------------------------------------------------------

TpswEdit::TpswEdit(QWidget* parent) : TsCustomEdit(parent) {
  setEchoMode(QLineEdit::Password);
  setStyleSheet(QStringLiteral("lineedit-password-character: 9679"));  // a solid bullet
  setDragEnabled(false);
  NoPopupMenu = true;
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

QVariant TpswEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
      return QString();
    default:
      return TsCustomEdit::inputMethodQuery(query);
  }
}

void TpswEdit::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) {
    e->accept();
    return;
  }
  TsCustomEdit::keyPressEvent(e);
}

// ---- TDownPan --------------------------------------------------------------------------------

QRect PlaceDownPanel(const QRect& box, QSize panel, QSize downBox, TBoxAlign align, TSizeType sizeType,
                     const QRect& wa) {
  int x = box.left();
  if (panel.width() < box.width()) panel.setWidth(box.width());
  if (sizeType == TSizeType::stDefalt) panel.setWidth(box.width());
  if (sizeType == TSizeType::stAuto) panel = downBox;
  if (panel.width() > box.width()) {
    if (align == TBoxAlign::Right) x = box.left() + box.width() - panel.width();
    if (align == TBoxAlign::Center) x = box.left() + box.width() / 2 - panel.width() / 2;
  }
  int y = box.top() + box.height();
  const int waRight = wa.left() + wa.width();
  const int waBottom = wa.top() + wa.height();
  if (x < wa.left()) x = wa.left();
  if (x + panel.width() > waRight) x = waRight - panel.width();
  if (y + panel.height() > waBottom) y -= panel.height() + box.height();
  return QRect(QPoint(x, y), panel);
}

TDownPan::TDownPan(TEditBox& box) : QFrame(&box, Qt::Popup), box_(box) {
  setFrameShape(QFrame::NoFrame);
  // The click that closes the panel on the box's button must not open it again.
  setAttribute(Qt::WA_NoMouseReplay);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  hide();
}

TDownPan::~TDownPan() = default;

void TDownPan::SetDownBox(QWidget* box) {
  if (!box || dynamic_cast<TEditBox*>(box)) return;
  if (box == downBox_ || box->parentWidget() == this) return;
  delete downBox_.data();
  downBox_ = box;
  box->setParent(this);
  layout()->addWidget(box);
  box->hide();
}

void TDownPan::DropDown() {
  if (downBox_) {
    downBox_->show();
    if (downBox_->parentWidget() != this) {
      downBox_->setParent(this);
      layout()->addWidget(downBox_);
    }
  }
  const plat::RECT wa = plat::GetWorkArea();
  const QSize down = downBox_ ? downBox_->size().expandedTo(downBox_->sizeHint()) : QSize();
  setGeometry(PlaceDownPanel(QRect(box_.mapToGlobal(QPoint(0, 0)), box_.size()), size(), down, BoxAlign,
                             BoxSizeType, QRect(wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top)));
  if (OnDropDown) OnDropDown(*this);
  open_ = true;
  show();
  if (downBox_) downBox_->setFocus();
}

void TDownPan::CloseUp() {
  open_ = false;
  if (downBox_) downBox_->hide();
  if (isVisible()) {
    hide();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && box_.isEnabled() && box_.isVisible())
      box_.setFocus();
  }
  QMetaObject::invokeMethod(&box_, [b = &box_] { b->BoxClosedUp(); }, Qt::QueuedConnection);
  if (OnCloseUp) OnCloseUp(*this);
}

void TDownPan::hideEvent(QHideEvent* e) {
  QFrame::hideEvent(e);
  // A click outside closes the popup without asking us.
  if (open_) CloseUp();
}

// ---- TEditBox --------------------------------------------------------------------------------

TEditBox::TEditBox(QWidget* parent) : TpswEdit(parent), panel_(new TDownPan(*this)) {
  setMouseTracking(true);
  UpdateEditRect();
}

TEditBox::~TEditBox() = default;

void TEditBox::SetBtnStyle(TBtnType style) {
  btnStyle_ = style;
  UpdateEditRect();
}

void TEditBox::SetBtnGlyph(const QImage& glyph) {
  glyph_ = glyph;
  frames_ = 1;
  if (glyph_.height() > 0 && glyph_.width() % glyph_.height() == 0) frames_ = glyph_.width() / glyph_.height();
  frames_ = std::clamp(frames_, 1, 4);
  UpdateEditRect();
}

int TEditBox::ButtonBorderWidth() const {
  if (BtnDrawBorder) return 2;  // the box is always drawn 3-D
  return BtnDrawGlyph && !glyph_.isNull() && frames_ == 1 ? 1 : 0;
}

int TEditBox::GlyphWidth() const {
  if (glyph_.isNull()) return plat::GetSystemMetrics(plat::SM_CXVSCROLL);
  return frames_ == 1 ? glyph_.width() : glyph_.height();
}

QRect TEditBox::ButtonRect() const {
  QRect r = rect();
  const int w = btnStyle_ == TBtnType::btGlyph ? GlyphWidth() + 2 * ButtonBorderWidth()
                                               : plat::GetSystemMetrics(plat::SM_CXVSCROLL);
  r.setLeft(r.right() + 1 - w);
  return r;
}

void TEditBox::UpdateEditRect() {
  setTextMargins(0, 0, width() - ButtonRect().left() + 5, 0);
  update();
}

void TEditBox::BoxClosedUp() {
  state_ = isEnabled() ? bsUp : bsDisabled;
  update();
}

void TEditBox::paintEvent(QPaintEvent* e) {
  TpswEdit::paintEvent(e);
  QPainter p(this);
  PaintButton(p);
}

void TEditBox::PaintButton(QPainter& p) {
  const QRect br = ButtonRect();
  const bool down = state_ == bsDown;
  const bool disabled = state_ == bsDisabled;
  if (BtnDrawBorder && OnBtnDraw) OnBtnDraw(p, br, state_);
  if (BtnDrawBorder) {
    p.fillRect(br, Sys(plat::COLOR_BTNFACE));
    p.setPen(Sys(down ? plat::COLOR_BTNSHADOW : plat::COLOR_3DLIGHT));
    p.drawRect(br.adjusted(0, 0, -1, -1));
    if (!down) {
      p.setPen(Sys(plat::COLOR_3DDKSHADOW));
      p.drawLine(br.topRight(), br.bottomRight());
      p.drawLine(br.bottomLeft(), br.bottomRight());
      p.setPen(Sys(plat::COLOR_BTNSHADOW));
      p.drawRect(br.adjusted(1, 1, -2, -2));
      p.setPen(Sys(plat::COLOR_BTNHIGHLIGHT));
      p.drawLine(br.left() + 1, br.top() + 1, br.right() - 2, br.top() + 1);
      p.drawLine(br.left() + 1, br.top() + 1, br.left() + 1, br.bottom() - 2);
    }
  }
  if (!BtnDrawGlyph) return;
  const int bw = ButtonBorderWidth();
  const QRect inner = BtnDrawBorder ? br.adjusted(bw, bw, -bw, -bw) : br;
  switch (btnStyle_) {
    case TBtnType::btDownList: {
      const int x = br.left() + (br.width() - 6) / 2 - (down ? 0 : 1);
      const int y = br.top() + (br.height() - 3) / 2;
      const QColor c = Sys(disabled ? plat::COLOR_BTNSHADOW : plat::COLOR_BTNTEXT);
      p.setPen(c);
      p.setBrush(c);
      p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 6, y), QPoint(x + 3, y + 3)}));
      if (disabled) {
        p.setPen(Sys(plat::COLOR_BTNHIGHLIGHT));
        p.drawLine(x + 6, y + 1, x + 3, y + 4);
        p.drawLine(x + 7, y + 1, x + 3, y + 5);
      }
      break;
    }
    case TBtnType::btBrower: {
      const int y = inner.top() + inner.height() / 2;
      p.setPen(Sys(disabled ? plat::COLOR_BTNSHADOW : plat::COLOR_WINDOWTEXT));
      for (int q = 1; q <= 3; ++q) p.drawPoint(inner.left() + inner.width() * q / 4 - (down ? 0 : 1), y);
      break;
    }
    case TBtnType::btGlyph: {
      if (glyph_.isNull()) break;
      if (!BtnDrawBorder) p.fillRect(inner, palette().base());
      const int fw = frames_ == 1 ? glyph_.width() : glyph_.height();
      const int frame = std::min(frames_ - 1, static_cast<int>(state_ == bsDown ? 2 : state_ == bsDisabled ? 1 : 0));
      const QImage part = glyph_.copy(frame * fw, 0, fw, glyph_.height());
      QPoint at(inner.left() + (inner.width() - fw) / 2, inner.top() + (inner.height() - part.height()) / 2);
      if (frames_ == 1 && down) at.rx() += 1;
      p.drawImage(at, part);
      break;
    }
  }
}

void TEditBox::resizeEvent(QResizeEvent* e) {
  TpswEdit::resizeEvent(e);
  UpdateEditRect();
}

void TEditBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ButtonRect().contains(e->position().toPoint())) {
    state_ = bsDown;
    update();
    panel_->DropDown();
    e->accept();
    return;
  }
  TpswEdit::mousePressEvent(e);
}

void TEditBox::mouseReleaseEvent(QMouseEvent* e) {
  TpswEdit::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && isEnabled() && !panel_->isVisible()) {
    state_ = bsUp;
    update();
  }
}

void TEditBox::mouseMoveEvent(QMouseEvent* e) {
  TpswEdit::mouseMoveEvent(e);
  setCursor(ButtonRect().contains(e->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TEditBox::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      e->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      TpswEdit::keyPressEvent(e);
      // The form's default and cancel buttons take them.
      e->ignore();
      return;
    default:
      TpswEdit::keyPressEvent(e);
  }
}

void TEditBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) state_ = isEnabled() ? bsUp : bsDisabled;
  TpswEdit::changeEvent(e);
}

void TEditBox::focusInEvent(QFocusEvent* e) {
  TpswEdit::focusInEvent(e);
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

// ---- TsComboBox ------------------------------------------------------------------------------

TsComboBox::TsComboBox(QWidget* parent) : QComboBox(parent) { ListWidth = width(); }

void TsComboBox::SetReadOnly(bool on) {
  readOnly_ = on;
  if (lineEdit()) lineEdit()->setReadOnly(on);
}

void TsComboBox::showPopup() {
  QComboBox::showPopup();
  if (lineEdit()) lineEdit()->setReadOnly(readOnly_);
  if (ListAutoSize) {
    QString longest;
    for (int i = 0; i < count(); ++i)
      if (itemText(i).size() > longest.size()) longest = itemText(i);
    ListWidth = std::max(fontMetrics().horizontalAdvance(longest + QLatin1Char(' ')), width());
  }
  if (ListAlign == TListAlign::alLeft) ListLeft = 0;
  if (ListAlign == TListAlign::alRight) ListLeft = width() - ListWidth;
  QWidget* list = view()->window();
  const QRect g = list->geometry();
  list->setGeometry(mapToGlobal(QPoint(0, 0)).x() + ListLeft, g.top(), ListWidth, g.height());
}

// ---- TsSpinEdit ------------------------------------------------------------------------------

TsSpinEdit::TsSpinEdit(QWidget* parent) : QSpinBox(parent) {}

void TsSpinEdit::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta != 0) stepBy(delta > 0 ? 1 : -1);
  e->accept();
}

void TsSpinEdit::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
    e->accept();
    return;
  }
  QSpinBox::keyPressEvent(e);
}

void TsSpinEdit::contextMenuEvent(QContextMenuEvent* e) {
  // Its menu would offer paste and cut.
  e->accept();
}

}  // namespace corvord
