// The class library's edit controls over native Qt editors: the single-line edit (QLineEdit),
// the memo (QPlainTextEdit) and the rich edit (QTextEdit). Each has the sunken client edge of
// the class library unless told otherwise, and answers the edit messages it is sent.
#pragma once

#include <string>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/native_control.h"

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace zenterm {

class TEdit : public TNativeControl {
 public:
  explicit TEdit(QWidget* parent = nullptr, std::string_view className = "TEdit");

  std::string Text() const;
  void SetText(std::string_view text);
  int MaxLength() const;
  void SetMaxLength(int n);
  bool ReadOnly() const;
  void SetReadOnly(bool r);
  void SetPasswordChar(char c);
  void SelectAll();
  QLineEdit* Editor() const { return edit_; }

  TNotifyEvent OnChange;

 protected:
  plat::LRESULT DefaultHandler(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  std::optional<std::string> NativeText() const override { return Text(); }
  void SetNativeText(std::string_view text) override { SetText(text); }
  virtual void Change();

 private:
  QLineEdit* edit_;
};

// Text of several lines: the lines are the text split at line ends.
class TMemo : public TNativeControl {
 public:
  explicit TMemo(QWidget* parent = nullptr, std::string_view className = "TMemo");

  std::string Text() const;
  void SetText(std::string_view text);
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  bool ReadOnly() const;
  void SetReadOnly(bool r);
  void SetWordWrap(bool w);
  void SetScrollBars(TScrollStyle s);
  QPlainTextEdit* Editor() const { return edit_; }

  TNotifyEvent OnChange;

 protected:
  std::optional<std::string> NativeText() const override { return Text(); }
  void SetNativeText(std::string_view text) override { SetText(text); }

 private:
  QPlainTextEdit* edit_;
};

class TRichEdit : public TNativeControl {
 public:
  explicit TRichEdit(QWidget* parent = nullptr, std::string_view className = "TRichEdit");

  std::string Text() const;
  void SetText(std::string_view text);
  std::vector<std::string> Lines() const;
  bool ReadOnly() const;
  void SetReadOnly(bool r);
  void SetWordWrap(bool w);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  QTextEdit* Editor() const { return edit_; }

  TNotifyEvent OnChange;

 protected:
  std::optional<std::string> NativeText() const override { return Text(); }
  void SetNativeText(std::string_view text) override { SetText(text); }
  // Sets the border's window style; the XP frame changes it on top.
  virtual void ApplyBorderStyle();

 private:
  QTextEdit* edit_;
  TBorderStyle borderStyle_ = bsSingle;
};

}  // namespace zenterm
