// The soft keyboard: a modeless window of 36 keys (digits and letters) placed at random on a
// 9 x 4 grid each time it is created, typing into the field its host names, so that client
// numbers and passwords can be entered with the mouse alone.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <random>
#include <string>

class QLineEdit;
class QPushButton;

namespace deltrex {

inline constexpr int kSoftKeyCount = 36;
// Place of key k ("0".."9" then "a".."z"): an index 0..35 into the grid, row by row.
using KeyPlaces = std::array<int, kSoftKeyCount>;
// Each key in turn takes a place drawn uniformly from those still free.
KeyPlaces ArrangeKeys(std::uniform_random_bit_generator auto& random) {
  std::array<int, kSoftKeyCount> free{};
  for (int i = 0; i < kSoftKeyCount; ++i) free[i] = i;
  KeyPlaces places{};
  int left = kSoftKeyCount;
  for (int k = 0; k < kSoftKeyCount; ++k) {
    std::uniform_int_distribution<int> pick(0, left - 1);
    const int j = pick(random);
    places[k] = free[j];
    free[j] = free[--left];
  }
  return places;
}
// Top-left corner of a grid place on the window.
QPoint KeyPlacePosition(int place);

// Who the keys type into.
class SoftKeyboardHost {
 public:
  virtual ~SoftKeyboardHost() = default;
  virtual QLineEdit* KeyboardTarget() = 0;                   // nullptr: no target
  virtual int KeyboardLimit(QLineEdit* target) = 0;          // at most this many characters; -1 none
  virtual void KeyboardClosed(QLineEdit* target) = 0;
};

class Tfrmmousekey : public QDialog {
 public:
  explicit Tfrmmousekey(SoftKeyboardHost& host, QWidget* parent = nullptr);

  QPushButton* Key(int k) const { return keys_[k]; }   // 0..9 digits, 10..35 letters
  const KeyPlaces& Places() const { return places_; }
  QPushButton* Button11 = nullptr;   // 退格
  QPushButton* btnQuit = nullptr;    // 确定
  QPushButton* Button12 = nullptr;   // 清除
  QPushButton* btnShift = nullptr;

  void KeyClick(int k);
  void Button11Click();
  void Button12Click();
  void btnShiftClick();
  void SetHost(SoftKeyboardHost& host) { host_ = &host; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SoftKeyboardHost* host_;
  std::array<QPushButton*, kSoftKeyCount> keys_{};
  KeyPlaces places_{};
  bool upper_ = false;
};

// The one soft keyboard (nullptr when none is open).
Tfrmmousekey* SoftKeyboard();
// Creates the keyboard when none exists (or hands the open one to this host), moves it to the
// given top-left corner and shows it without making it modal.
Tfrmmousekey* OpenSoftKeyboard(SoftKeyboardHost& host, QPoint topLeft);
// Frees an open keyboard at once (the login window's end).
void FreeSoftKeyboard();

// The bank-transfer page's two password fields as the keyboard's targets: "1" the fund
// password, "2" the bank password, anything else none.
class BankKeyboardTargets : public SoftKeyboardHost {
 public:
  BankKeyboardTargets(QWidget& mainWindow, QLineEdit& fundPassword, QLineEdit& bankPassword)
      : main_(mainWindow), fund_(fundPassword), bank_(bankPassword) {}
  std::string KeyboardTargetCode;   // TfrmMain.KeyboardTarget
  QLineEdit* KeyboardTarget() override;
  // The transfer's passwords take whatever the keys type, up to their own length.
  int KeyboardLimit(QLineEdit*) override { return -1; }
  void KeyboardClosed(QLineEdit*) override { KeyboardTargetCode.clear(); }
  void spbtnZzZjpassClick() { Open("1"); }
  void spbtnZzBankpassClick() { Open("2"); }

 private:
  void Open(const char* code);
  QWidget& main_;
  QLineEdit& fund_;
  QLineEdit& bank_;
};

}  // namespace deltrex
