// The order terminal's own modal message box: sized to its text, lines wrapped at a width that
// follows the screen, one of four icons, one of three button sets with Chinese captions and an
// optional do-not-show-again tick box whose state comes back as 100 added to the result.
// The box lives on the GUI thread; a worker's call waits for the GUI thread to show it.
#pragma once

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QPushButton;

namespace corvord {

// The tick box's caption when the caller gives none.
inline constexpr char kMsgBoxCheckText[] = "以后不再显示该消息框(&F)";

// The box's title: the caption when it is not blank, else "<kind's title> - <application title>"
// ("提示", "警告", "错误", "提示" for kinds 0-3; any other kind keeps the blank caption there).
std::string MsgBoxTitle(std::string_view caption, int kind, std::string_view appTitle);
// Characters a line may hold before it is cut: round(screen width x 0.618 - 80) div the width of
// the text's first character (1 when that is 0); never below 0.
int MsgWrapWidth(int screenWidth, int firstCharWidth);
// The text split at line breaks (an empty text is one blank) and every line longer than
// wrap + 1 characters (GBK bytes, as the program has always counted) cut after wrap + 1, or after
// wrap + 2 when the character at wrap + 1 starts a double-byte character; the rest wraps in turn.
std::vector<std::string> WrapMsgLines(std::string_view text, int wrap);

class TMsgBox : public QDialog {
 public:
  // buttons: 0 OK, 1 OK and Cancel, 2 Yes, No and Cancel; kind 0 information, 1 warning,
  // 2 error, 3 question. The application title is the one MsgBoxCaption gives.
  TMsgBox(std::string_view text, int buttons, int kind, std::string_view caption, bool checkBox,
          std::string_view checkCaption, QWidget* owner = nullptr);

  // The text as given, and as shown line by line.
  const std::string& Text() const { return text_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int Kind() const { return kind_; }
  int LineHeight() const { return lineHeight_; }
  QCheckBox* CheckBox() const { return check_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }
  // The result a button closes the box with (100 added while the tick box is set).
  static int ResultOf(const QPushButton* button);
  // Adds 100 to every result when the tick box is set, takes it off when cleared.
  void CheckBoxClick();
  // Closing the box without a button gives Cancel.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetupText(std::string_view text, int screenWidth);
  int SetupWidth(int buttons) const;
  void SetupButtons(int buttons, int clientWidth, int top);

  std::string text_;
  std::vector<std::string> lines_;
  int kind_ = 0;
  int lineHeight_ = 0;
  int textHeight_ = 0;
  QCheckBox* check_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QPushButton*> buttons_;
};

// Shows a TMsgBox modally (the platform's modal path; from a worker, on the GUI thread) and returns what it closed with: OK 1,
// Cancel 2, Yes 6, No 7, each plus 100 when the tick box was set.
int ShowMsgBox(std::string_view text, int buttons, int kind, std::string_view caption = {}, bool checkBox = false,
               std::string_view checkCaption = {});

}  // namespace corvord
