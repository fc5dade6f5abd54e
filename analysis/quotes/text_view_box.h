// The read-only text box of the F10 view and the information-mine dialog: shows an entry's text
// with its web addresses as links, opens a clicked link through the message-link rule (http and
// https only, at most 511 characters) and tells its owner about keys and presses.
#pragma once

#include <QTextBrowser>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace zenterm {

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

}  // namespace zenterm
