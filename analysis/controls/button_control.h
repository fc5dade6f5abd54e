// The class library's buttons on a native-like button window: press and release with the mouse
// or the space bar, BM_ messages, the owner-draw style (state changes then come back as a
// reflected WM_DRAWITEM), and the class library's part: OnClick, default and cancel push
// buttons, radio buttons that turn their siblings off, check boxes that toggle.
#pragma once

#include <memory>

#include "analysis/controls/win_control.h"

class QShortcut;

namespace zenterm {

class TButtonControl : public TWinControl {
 public:
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  TButtonControl(QWidget* parent, std::string_view className, plat::DWORD buttonType);

  plat::DWORD ButtonType() const;
  bool OwnerDrawn() const { return ButtonType() == plat::BS_OWNERDRAW; }
  bool Pushed() const { return pushed_; }
  plat::WPARAM CheckState() const { return check_; }
  // BN_CLICKED and BN_DOUBLECLICKED as the class library receives them.
  virtual void ButtonClicked() = 0;
  virtual void ButtonDoubleClicked() {}
  // The classic face when the button is not owner-drawn.
  void PaintWindow(plat::HDC dc) override = 0;

 private:
  void SetPushed(bool pushed);
  void Notify(plat::WORD code);
  void DrawItem(plat::UINT action, plat::HDC dc);
  void Release(bool click);
  plat::LRESULT ButtonMessage(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);

  bool pushed_ = false;
  bool tracking_ = false;   // pressed with the mouse (capture) or the space bar
  plat::WPARAM check_ = plat::BST_UNCHECKED;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(QWidget* parent = nullptr, std::string_view className = "TButton");
  ~TButton() override;

  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c);

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void ButtonClicked() override { Click(); }
  void PaintWindow(plat::HDC dc) override;

 private:
  void SetButtonStyle(bool active);

  bool default_ = false;
  bool cancel_ = false;
  std::unique_ptr<QShortcut> enter_, keypadEnter_, escape_;
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(QWidget* parent = nullptr, std::string_view className = "TRadioButton");

  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 protected:
  void ButtonClicked() override { SetChecked(true); }
  void ButtonDoubleClicked() override { DblClick(); }
  void PaintWindow(plat::HDC dc) override;

 private:
  bool checked_ = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(QWidget* parent = nullptr, std::string_view className = "TCheckBox");

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool a) { allowGrayed_ = a; }

 protected:
  void ButtonClicked() override { Toggle(); }
  void Toggle();
  void Click() override;
  void PaintWindow(plat::HDC dc) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

}  // namespace zenterm
