// The read-only text box of the F10 view and the information-mine dialog: shows an entry's text
// with its web addresses as links, opens a clicked link through the message-link rule (http and
// https only, at most 511 characters) and tells its owner about keys and presses.
#pragma once

#include <QTextBrowser>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QListWidget;
class QMenu;

namespace zenterm {

struct UtilSettings;

class InfoTextBox : public QTextBrowser {
 public:
  // owner: the window that owns the link boxes.
  InfoTextBox(QWidget* parent, std::function<plat::HWND()> owner);

  // The UTF-8 text, lines separated by '\n'.
  void SetText(const std::string& utf8);
  void ClearText();
  std::string Text() const;
  std::vector<std::string> Lines() const;
  // Runs the link with that number as a click would (tests, and the anchor handler).
  void OpenLink(std::size_t number);
  const std::vector<std::string>& LinksShown() const { return links_; }
  // 复制: the selection, or the whole text when nothing is selected.
  void CopyText();
  // 另存为: asks for a name (".txt" added without an extension) and writes the lines with CR LF
  // in GBK; an unwritable file is ignored.
  void SaveTextAs(plat::HWND owner);
  bool SaveText(const std::string& path) const;
  plat::HWND Owner() const { return owner_ ? owner_() : 0; }

  // A key pressed (Qt key code); true when the owner consumed it.
  std::function<bool(int key)> onKey;
  std::function<void()> onPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<plat::HWND()> owner_;
  std::vector<std::string> links_;
  std::string text_;
};

// What the list-and-reader views (news, notes) do for their reader.
struct ReaderActions {
  std::function<void()> back;         // hide the reader, show and focus the list
  std::function<void()> activate;     // make the pane the active one
  std::function<void()> print;
  std::function<void()> toggleLink;   // the hidden 联动 item
  std::function<bool()> linked;
  bool separators = false;            // the menu's separators after 后退 and 另存为
};
// Esc and Enter go back, a second left press within 300 ms of the one at *lastPress goes back,
// and the context menu (后退, 复制, 另存为, 打印, 联动) is returned for the view to keep.
std::unique_ptr<QMenu> AttachReader(InfoTextBox* box, ReaderActions actions, std::uint32_t* lastPress);
// The list's context menu: the hidden 联动 item, the back item under its caption, an optional
// separator and 打印. The list's Enter opens and Esc goes back through the view's key handling.
std::unique_ptr<QMenu> AttachListMenu(QListWidget* list, const ReaderActions& actions, const char* backCaption);
// A list event of those views: Enter opens (the selected row), Esc goes back, a press makes
// the pane active. True when the event was consumed.
bool ListEvent(QEvent* event, const std::function<void()>& open, const ReaderActions& actions);
// True on the second of two left presses within 300 ms (the time is then forgotten).
bool SecondPressWithin300(std::uint32_t& lastPress, std::uint32_t tick);
// The reader pages down after the notice that asked for it is handled.
void PageDownLater(InfoTextBox* box);
// Theme font 2 at its size + step - 1.
QFont ReaderFont(const UtilSettings& settings, int fontStep);
// Rows extra pixels above the font's text height, or factor text heights apart when factor is not 0.
int ReaderRowHeight(const QFont& font, int extra, double factor);
// The reader font on the reader and the list, with rows of the reader row height.
void SetReaderFont(const UtilSettings& settings, InfoTextBox* box, QListWidget* list, int fontStep, int extra,
                   double factor);
// The list's rows from the first visible one, for printing.
std::vector<std::string> RowsFromTop(const QListWidget* list);

}  // namespace zenterm
