/*
 * Shows an entry's text as HTML with numbered links, and wires a reader box and its list to one
 * set of callbacks. SetText keeps the plain text beside the HTML, so saving, Lines and copying the
 * whole text work from that copy and not from the rendered document. A clicked link carries just a
 * number, which OpenLink looks up among the addresses gathered by the last SetText. The two menu
 * builders hand their menu to the caller while the handlers they install keep a plain pointer to
 * it, so the caller must hold the menu as long as the widget can ask for it.
 */
#include "analysis/quotes/text_view_box.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QMouseEvent>
#include <QUrl>

#include "analysis/core/user_settings.h"
#include "analysis/quotes/text_view.h"
#include "analysis/shell/link_opener.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

InfoTextBox::InfoTextBox(QWidget* parent, std::function<plat::HWND()> owner)
    : QTextBrowser(parent), owner_(std::move(owner)) {
  setReadOnly(true);
  // The link targets are bare numbers, not documents the browser could load; with this off a click
  // just raises anchorClicked, and the handler below resolves the number.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    bool ok = false;
    const std::size_t number = url.toString().toULongLong(&ok);
    if (ok) OpenLink(number);
  });
}

void InfoTextBox::SetText(const std::string& utf8) {
  text_ = utf8;
  // links_ is refilled by the call that numbers the targets, so the shown numbers and the
  // addresses behind them change together.
  setHtml(QString::fromStdString(TextWithLinksHtml(utf8, links_)));
}

void InfoTextBox::ClearText() {
  text_.clear();
  links_.clear();
  clear();
}

std::string InfoTextBox::Text() const { return text_; }

// "a\nb" gives two lines and "a\n" gives "a" and an empty line, because whatever follows the last
// newline is added too; an empty text gives no lines.
std::vector<std::string> InfoTextBox::Lines() const {
  std::vector<std::string> lines;
  if (text_.empty()) return lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text_.substr(start, end - start));
  }
  lines.push_back(text_.substr(start));
  return lines;
}

void InfoTextBox::OpenLink(std::size_t number) {
  // A number past the end is ignored, for instance one that arrives after ClearText has emptied
  // the addresses.
  if (number < links_.size()) (void)OpenMessageLink(owner_ ? owner_() : 0, links_[number]);
}

void InfoTextBox::keyPressEvent(QKeyEvent* event) {
  // A key the handler takes does not reach the browser; with no handler, or when it returns false,
  // the usual scrolling keys work.
  if (onKey && onKey(event->key())) return;
  QTextBrowser::keyPressEvent(event);
}

void InfoTextBox::mousePressEvent(QMouseEvent* event) {
  if (onPress) onPress();
  QTextBrowser::mousePressEvent(event);
}

void InfoTextBox::CopyText() {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) {
    (void)plat::SetClipboardText(cursor.selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString());
  } else {
    (void)plat::SetClipboardText(Text());
  }
}

void InfoTextBox::SaveTextAs(plat::HWND owner) {
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.filters = {{"文本文件 (*.txt)", "*.txt"}, {"所有文件 (*.*)", "*"}};
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_NOCHANGEDIR | plat::OFN_PATHMUSTEXIST |
              plat::OFN_NOREADONLYRETURN | plat::OFN_ENABLESIZING;
  if (!plat::GetSaveFileName(ofn) || ofn.file.empty() || ofn.file.size() > 1023) return;
  (void)SaveText(WithTextExtension(ofn.file));
}

bool InfoTextBox::SaveText(const std::string& path) const {
  std::string bytes;
  // The last line gets its CR LF as well, so "a\nb" is written as a, CR LF, b, CR LF.
  for (const std::string& line : Lines()) bytes += plat::Utf8ToGbk(line) + "\r\n";
  return plat::WriteFileAtomic(path, bytes);
}

// A lastPress of 0 means that no press is remembered. Presses at 1000, 1200 and 1300 give false,
// true, false: the pair is used up, so the third press starts a new one. The unsigned difference
// survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool SecondPressWithin300(std::uint32_t& lastPress, std::uint32_t tick) {
  if (lastPress != 0 && tick - lastPress < 300) {
    lastPress = 0;
    return true;
  }
  // A tick of 0 is stored as 1, since 0 would read as no press.
  lastPress = tick == 0 ? 1 : tick;
  return false;
}

// The press handler keeps the lastPress pointer itself, so the variable must live as long as the
// box can receive presses.
std::unique_ptr<QMenu> AttachReader(InfoTextBox* box, ReaderActions actions, std::uint32_t* lastPress) {
  box->hide();
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  box->onKey = [back = actions.back](int key) {
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    back();
    return true;
  };
  box->onPress = [back = actions.back, activate = actions.activate, lastPress] {
    // On a second press back runs first, so activate works on the pane after the reader has been
    // left.
    if (SecondPressWithin300(*lastPress, plat::TickCount())) back();
    activate();
  };
  auto menu = std::make_unique<QMenu>();
  QObject::connect(menu->addAction(QString::fromUtf8("后退        ESC")), &QAction::triggered, actions.back);
  if (actions.separators) menu->addSeparator();
  QObject::connect(menu->addAction(QString::fromUtf8("复制(&C)")), &QAction::triggered, [box] { box->CopyText(); });
  QObject::connect(menu->addAction(QString::fromUtf8("另存为(&A)")), &QAction::triggered,
                   [box] { box->SaveTextAs(box->Owner()); });
  if (actions.separators) menu->addSeparator();
  QObject::connect(menu->addAction(QString::fromUtf8("打印(&P)")), &QAction::triggered, actions.print);
  QAction* link = menu->addAction(QString::fromUtf8("联动(&S)"));
  link->setCheckable(true);
  link->setVisible(false);
  QObject::connect(link, &QAction::triggered, actions.toggleLink);
  QObject::connect(box, &QWidget::customContextMenuRequested, box,
                   [box, link, linked = actions.linked, m = menu.get()](const QPoint& at) {
                     // The check mark is brought up to date at each opening. setChecked does not
                     // raise triggered, so toggleLink is not run by this.
                     link->setChecked(linked());
                     m->popup(box->mapToGlobal(at));
                   });
  return menu;
}

std::unique_ptr<QMenu> AttachListMenu(QListWidget* list, const ReaderActions& actions, const char* backCaption) {
  list->setFrameShape(QFrame::NoFrame);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  auto menu = std::make_unique<QMenu>();
  QAction* link = menu->addAction(QString::fromUtf8("联动(&S)"));
  link->setCheckable(true);
  link->setVisible(false);
  QObject::connect(link, &QAction::triggered, actions.toggleLink);
  QObject::connect(menu->addAction(QString::fromUtf8(backCaption)), &QAction::triggered, actions.back);
  if (actions.separators) menu->addSeparator();
  QObject::connect(menu->addAction(QString::fromUtf8("打印(&P)")), &QAction::triggered, actions.print);
  QObject::connect(list, &QWidget::customContextMenuRequested, list,
                   [list, link, linked = actions.linked, m = menu.get()](const QPoint& at) {
                     link->setChecked(linked());
                     m->popup(list->mapToGlobal(at));
                   });
  return menu;
}

bool ListEvent(QEvent* event, const std::function<void()>& open, const ReaderActions& actions) {
  // A press is reported but not consumed: the false below lets the list go on to select the row.
  if (event->type() == QEvent::MouseButtonPress) actions.activate();
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    open();
    return true;
  }
  if (key == Qt::Key_Escape) {
    actions.back();
    return true;
  }
  return false;
}

void PageDownLater(InfoTextBox* box) {
  // The queued call runs once control is back in the event loop, and is dropped if the box is
  // destroyed before that.
  QMetaObject::invokeMethod(
      box, [box] { box->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }, Qt::QueuedConnection);
}

// A stored height of -12 gives 12 pixels at step 1 and 14 at step 3. The sign is dropped, and the
// size is held at 1 or more because Qt does not accept a pixel size of 0 or below.
QFont ReaderFont(const UtilSettings& settings, int fontStep) {
  const FontSetting& font = settings.fonts[1];
  QFont qfont(QString::fromStdString(plat::FieldToUtf8(font.face, sizeof font.face)));
  // Font heights are pixel sizes here, as the theme fonts are drawn everywhere else.
  qfont.setPixelSize(std::max(1, std::abs(font.height) + fontStep - 1));
  return qfont;
}

int ReaderRowHeight(const QFont& font, int extra, double factor) {
  const int text = QFontMetrics(font).height();
  // For a text height of 15, a factor of 1.5 gives 22 (the fraction is cut off), while factor 0
  // with extra 4 gives 19.
  return factor != 0 ? static_cast<int>(factor * text) : text + extra;
}

void SetReaderFont(const UtilSettings& settings, InfoTextBox* box, QListWidget* list, int fontStep, int extra,
                   double factor) {
  const QFont qfont = ReaderFont(settings, fontStep);
  box->setFont(qfont);
  list->setFont(qfont);
  list->setStyleSheet(QString("QListWidget::item { height: %1px; }").arg(ReaderRowHeight(qfont, extra, factor)));
}

std::vector<std::string> RowsFromTop(const QListWidget* list) {
  std::vector<std::string> rows;
  const QListWidgetItem* top = list->itemAt(0, 0);
  // With no item at the top left corner the copy starts at row 0, which yields nothing for an
  // empty list.
  for (int row = top ? list->row(top) : 0; row < list->count(); ++row) rows.push_back(list->item(row)->text().toStdString());
  return rows;
}

}  // namespace zenterm
