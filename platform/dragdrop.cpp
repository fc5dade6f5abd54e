/*
 * Carries clipboard formats through Qt's drag and drop. DoDragDrop packs a DragData into MIME data
 * and runs a QDrag; on the receiving widget a DropFilter unpacks it and calls the DropTarget
 * registered for that window. A target's answer counts only as far as the source allows that
 * effect. With a responder set, DoDragDrop leaves Qt and MIME out and makes the enter, over and
 * drop calls on the registered target itself.
 */
#include "platform/dragdrop.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "platform/input.h"
#include "platform/msgwindow.h"
#include "platform/responder.h"
#include "platform/text.h"

namespace plat {
namespace {

// The format number follows in decimal: CF_UNICODETEXT travels as "application/x-zen-cf-13".
const QString kFormatPrefix = "application/x-zen-cf-";

detail::ResponderSlot<DragDropResponder>& Responder() {
  static detail::ResponderSlot<DragDropResponder> slot;
  return slot;
}

// Numbered formats win; plain text is looked at only when none was found. Null gives empty data.
DragData FromMime(const QMimeData* m) {
  DragData d;
  if (!m) return d;
  for (const QString& f : m->formats()) {
    if (!f.startsWith(kFormatPrefix)) continue;
    bool ok = false;
    UINT n = f.mid(kFormatPrefix.size()).toUInt(&ok);
    QByteArray bytes = m->data(f);
    if (ok) d.formats[n] = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  // Text from another program: the formats a Windows program would have offered for it.
  if (d.formats.empty() && m->hasText()) {
    std::string utf8 = m->text().toStdString();
    // The terminating zero is part of the bytes: "AB" is stored as three.
    d.formats[CF_TEXT] = Utf8ToGbk(utf8) + '\0';
    d.formats[CF_UNICODETEXT] = utf8;
  }
  return d;
}

// The result has no parent; the QDrag it is given to takes ownership.
QMimeData* ToMime(const DragData& d) {
  auto* m = new QMimeData;
  for (const auto& [format, bytes] : d.formats)
    m->setData(kFormatPrefix + QString::number(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (const std::string* u = d.Get(CF_UNICODETEXT)) {
    m->setText(QString::fromStdString(*u));
  } else if (const std::string* t = d.Get(CF_TEXT)) {
    // Going through c_str() ends the text at its first zero, so the terminator is not carried
    // along.
    m->setText(QString::fromStdString(GbkToUtf8(std::string_view(t->c_str()))));
  }
  return m;
}

// When several bits are set, copy goes before move and move before link: 6 gives MoveAction. The
// DROPEFFECT_ values equal Qt's action values, which the casts between them rely on.
Qt::DropAction ActionOf(DWORD effect) {
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Serves one window's target from Qt's drag events.
class DropFilter : public QObject {
 public:
  // Being the widget's child, the filter goes with it; the target is not owned.
  DropFilter(QWidget* w, DropTarget* t) : QObject(w), widget_(w), target_(t) {}
  DropTarget* target() const { return target_; }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != widget_) return false;
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        QPoint g = widget_->mapToGlobal(de->position().toPoint());
        POINT screen{g.x(), g.y()};
        DWORD keys = static_cast<DWORD>(detail::MouseKeyFlags(de->buttons(), de->modifiers()));
        DWORD allowed = static_cast<DWORD>(de->possibleActions().toInt());
        DWORD effect = DROPEFFECT_NONE;
        if (e->type() == QEvent::DragEnter) {
          // Kept in a member so that the reference handed to DragEnter outlives this event.
          data_ = FromMime(de->mimeData());
          effect = target_->DragEnter(data_, keys, screen, allowed);
        } else if (e->type() == QEvent::DragMove) {
          effect = target_->DragOver(keys, screen, allowed);
        } else {
          effect = target_->Drop(FromMime(de->mimeData()), keys, screen, allowed);
        }
        // A target answering move (2) where only copy (1) is allowed ends up with 0, a refusal.
        effect &= allowed;
        if (effect) {
          de->setDropAction(ActionOf(effect));
          de->accept();
        } else {
          de->ignore();
        }
        return true;
      }
      case QEvent::DragLeave:
        target_->DragLeave();
        return true;
      default:
        return false;
    }
  }

 private:
  QWidget* widget_;
  DropTarget* target_;
  DragData data_;
};

// DropFilter has no meta-object of its own, so findChild would take any child for one.
DropFilter* FilterOf(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return nullptr;
  for (QObject* child : w->children()) {
    if (auto* filter = dynamic_cast<DropFilter*>(child)) return filter;
  }
  return nullptr;
}

}  // namespace

// A window holds one target at a time; a second registration fails until the first is revoked.
bool RegisterDragDrop(HWND hwnd, DropTarget* target) {
  QWidget* w = WidgetOf(hwnd);
  if (!w || !target || FilterOf(hwnd)) return false;
  auto* f = new DropFilter(w, target);
  w->installEventFilter(f);
  w->setAcceptDrops(true);
  return true;
}

bool RevokeDragDrop(HWND hwnd) {
  DropFilter* f = FilterOf(hwnd);
  if (!f) return false;
  WidgetOf(hwnd)->setAcceptDrops(false);
  // Deleting the filter also takes it off the widget's event filters and children, so FilterOf no
  // longer finds it.
  delete f;
  return true;
}

DWORD DoDragDrop(HWND source, const DragData& data, DWORD allowed) {
  if (DragDropResponder responder = Responder().Get()) {
    DragRequest req;
    req.source = source;
    req.data = &data;
    req.allowed = allowed;
    DragDropAnswer answer = responder(req);
    DropFilter* f = answer.target ? FilterOf(answer.target) : nullptr;
    if (!f) return DROPEFFECT_NONE;
    POINT screen = answer.at;
    ClientToScreen(answer.target, screen);
    DropTarget* t = f->target();
    // Both answers must leave an allowed effect, otherwise the target gets DragLeave instead of
    // Drop.
    if (!(t->DragEnter(data, answer.keys, screen, allowed) & allowed) ||
        !(t->DragOver(answer.keys, screen, allowed) & allowed)) {
      t->DragLeave();
      return DROPEFFECT_NONE;
    }
    return t->Drop(data, answer.keys, screen, allowed) & allowed;
  }
  QWidget* w = WidgetOf(source);
  if (!w) return DROPEFFECT_NONE;
  QDrag drag(w);
  drag.setMimeData(ToMime(data));
  // Blocks until the drag ends; the mask keeps just the copy, move and link bits.
  Qt::DropAction done = drag.exec(Qt::DropActions(static_cast<int>(allowed & 7)), ActionOf(allowed));
  return done == Qt::IgnoreAction ? DROPEFFECT_NONE : static_cast<DWORD>(done) & allowed;
}

DragDropResponder SetDragDropResponder(DragDropResponder responder) { return Responder().Set(std::move(responder)); }

}  // namespace plat
