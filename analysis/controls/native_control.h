// The base of the controls that keep a native control for their work (edits, lists, trees,
// combo boxes, list views): a Qt widget fills the client area and does the editing, listing and
// scrolling, while keys, characters, focus and scrolling pass the control's window procedure
// first, so that a subclass may filter, change or swallow them as it would a native control's
// messages. Whatever reaches the end of the class library's handling (DefaultHandler) is what the
// native widget does.
#pragma once

#include <QEvent>
#include <QPointer>
#include <optional>
#include <string>

#include "analysis/controls/win_control.h"

class QAbstractScrollArea;
class QKeyEvent;
class QScrollBar;

namespace zenterm {

class TNativeControl : public TWinControl {
 public:
  ~TNativeControl() override;

  bool Focused() const override;
  void SetColor(TColor color) override;
  QWidget* Native() const { return native_; }

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  // Takes the native widget as a child.
  TNativeControl(QWidget* parent, std::string_view className, QWidget* native);

  // The native widget's place: the client area unless a subclass says otherwise.
  virtual QRect NativeRect() const;
  void LayoutNative();
  // Keys and focus of another widget (such as a combo box's line edit) count as the control's.
  void WatchInput(QWidget* w);
  // The scroll bars of a scroll area report through WM_HSCROLL and WM_VSCROLL, and scroll only
  // when those reach the native handling.
  void BridgeScrollBars(QAbstractScrollArea* area);

  plat::LRESULT DefaultHandler(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // The text the text messages read and write, for natives that have one.
  virtual std::optional<std::string> NativeText() const { return std::nullopt; }
  virtual void SetNativeText(std::string_view) {}
  void FontChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;

 private:
  bool FilterKey(QWidget* target, QKeyEvent* key, bool down);
  bool DispatchKey(QWidget* target, QKeyEvent* key, bool down);
  void SendNativeKey(plat::UINT msg, plat::WPARAM wParam);
  void ApplyScroll(bool vertical, plat::WORD code, int pos);

  QWidget* native_;
  QPointer<QAbstractScrollArea> scrollArea_;
  QWidget* keyTarget_ = nullptr;   // where keys arriving by message are sent
  bool inFilter_ = false;
  bool resending_ = false;
  bool keyPassed_ = false;
  bool charPassed_ = false;
  char32_t passedChar_ = 0;
  bool applyingScroll_ = false;
  // The key event last handed on to the native widget, while it may still come up from it.
  const QEvent* passedOn_ = nullptr;
  QEvent::Type passedType_ = QEvent::None;
  int passedKey_ = 0;
};

// Text messages (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH) answered from a text.
plat::LRESULT TextMessage(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam, std::string& text, bool& changed);
// Adds to or removes from a window's style bits.
void ChangeStyle(plat::HWND hwnd, plat::DWORD addStyle, plat::DWORD removeStyle, plat::DWORD addExStyle,
                 plat::DWORD removeExStyle);

// A Qt font for a font handle, in the family the platform draws its face with.
QFont QFontOf(plat::HFONT font);

}  // namespace zenterm
