#include "analysis/controls/std_edits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cstring>

namespace zenterm {

using namespace plat;

// ---- TEdit ----

TEdit::TEdit(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QLineEdit), edit_(static_cast<QLineEdit*>(Native())) {
  edit_->setFrame(false);
  ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  resize(121, 21);
  LayoutNative();
  QObject::connect(edit_, &QLineEdit::textChanged, this, [this] { Change(); });
}

std::string TEdit::Text() const { return edit_->text().toStdString(); }
void TEdit::SetText(std::string_view text) { edit_->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); }
int TEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TEdit::SetMaxLength(int n) { edit_->setMaxLength(n > 0 ? n : 32767); }
bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool r) { edit_->setReadOnly(r); }
void TEdit::SetPasswordChar(char c) { edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }
void TEdit::SelectAll() { edit_->selectAll(); }

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

LRESULT TEdit::DefaultHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_SETSEL: {
      int len = edit_->text().size();
      auto from = static_cast<int>(static_cast<std::intptr_t>(wParam));
      auto to = static_cast<int>(lParam);
      if (from < 0) {
        edit_->deselect();
        return 0;
      }
      if (to < 0 || to > len) to = len;
      from = std::min(from, len);
      edit_->setSelection(from, to - from);
      return 0;
    }
    case EM_GETSEL: {
      int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
      int end = start + static_cast<int>(edit_->selectedText().size());
      return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_LIMITTEXT:
      SetMaxLength(static_cast<int>(wParam));
      return 0;
    case EM_SETREADONLY:
      SetReadOnly(wParam != 0);
      return 1;
    default:
      return TNativeControl::DefaultHandler(hwnd, msg, wParam, lParam);
  }
}

// ---- TMemo ----

namespace {
std::vector<std::string> SplitLines(const QString& text) {
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  for (const QString& l : text.split('\n')) lines.push_back(l.toStdString());
  return lines;
}

QString JoinLines(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l << QString::fromStdString(s);
  return l.join('\n');
}
}  // namespace

TMemo::TMemo(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QPlainTextEdit), edit_(static_cast<QPlainTextEdit*>(Native())) {
  edit_->setFrameShape(QFrame::NoFrame);
  ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  resize(185, 89);
  LayoutNative();
  BridgeScrollBars(edit_);
  QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

std::string TMemo::Text() const { return edit_->toPlainText().toStdString(); }
void TMemo::SetText(std::string_view text) { edit_->setPlainText(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); }
std::vector<std::string> TMemo::Lines() const { return SplitLines(edit_->toPlainText()); }
void TMemo::SetLines(const std::vector<std::string>& lines) { edit_->setPlainText(JoinLines(lines)); }
bool TMemo::ReadOnly() const { return edit_->isReadOnly(); }
void TMemo::SetReadOnly(bool r) { edit_->setReadOnly(r); }
void TMemo::SetWordWrap(bool w) { edit_->setLineWrapMode(w ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

void TMemo::SetScrollBars(TScrollStyle s) {
  bool h = s == ssHorizontal || s == ssBoth, v = s == ssVertical || s == ssBoth;
  edit_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}


// ---- TRichEdit ----

TRichEdit::TRichEdit(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QTextEdit), edit_(static_cast<QTextEdit*>(Native())) {
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setAcceptRichText(true);
  resize(185, 89);
  ApplyBorderStyle();
  BridgeScrollBars(edit_);
  QObject::connect(edit_, &QTextEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

std::string TRichEdit::Text() const { return edit_->toPlainText().toStdString(); }
void TRichEdit::SetText(std::string_view text) { edit_->setPlainText(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); }
std::vector<std::string> TRichEdit::Lines() const { return SplitLines(edit_->toPlainText()); }
bool TRichEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TRichEdit::SetReadOnly(bool r) { edit_->setReadOnly(r); }
void TRichEdit::SetWordWrap(bool w) { edit_->setLineWrapMode(w ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); }

void TRichEdit::SetBorderStyle(TBorderStyle b) {
  if (borderStyle_ == b) return;
  borderStyle_ = b;
  ApplyBorderStyle();
}

void TRichEdit::ApplyBorderStyle() {
  if (borderStyle_ == bsSingle) ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  else ChangeStyle(Handle(), 0, WS_BORDER, 0, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
  LayoutNative();
  Invalidate();
}


}  // namespace zenterm
