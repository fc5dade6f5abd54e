#include "analysis/quotes/text_view_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include "analysis/quotes/text_view.h"
#include "analysis/shell/link_opener.h"

namespace zenterm {

InfoTextBox::InfoTextBox(QWidget* parent, std::function<plat::HWND()> owner)
    : QTextBrowser(parent), owner_(std::move(owner)) {
  setReadOnly(true);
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
  setHtml(QString::fromStdString(TextWithLinksHtml(utf8, links_)));
}

void InfoTextBox::ClearText() {
  text_.clear();
  links_.clear();
  clear();
}

std::string InfoTextBox::Text() const { return text_; }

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
  if (number < links_.size()) (void)OpenMessageLink(owner_ ? owner_() : 0, links_[number]);
}

void InfoTextBox::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event->key())) return;
  QTextBrowser::keyPressEvent(event);
}

void InfoTextBox::mousePressEvent(QMouseEvent* event) {
  if (onPress) onPress();
  QTextBrowser::mousePressEvent(event);
}

}  // namespace zenterm
