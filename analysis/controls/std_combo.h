// The class library's combo box and up-down control with the behaviour of the native ones: the
// combo box paints its sunken field and drop-down button, opens a list below itself, keeps an
// edit for its drop-down style and answers CB_GETCOMBOBOXINFO; the up-down control steps its
// position from either button (repeating while held) or the arrow keys in its buddy, asks
// OnChanging/OnChangingEx first and shows the position in the buddy.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/win_control.h"

class QLineEdit;
class QListWidget;

namespace zenterm {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(QWidget* parent = nullptr, std::string_view className = "TComboBox");
  ~TComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  int AddItem(std::string_view text);
  void Clear();
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  std::string Text() const;
  void SetText(std::string_view text);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int n) { dropDownCount_ = std::max(n, 1); }
  bool DroppedDown() const;
  void SetDroppedDown(bool d);
  // The native parts in client coordinates.
  plat::RECT ButtonRect() const;
  plat::RECT ItemRect() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  // An owner-drawn list's item colours: the text colour of an item that is not selected, in the
  // list and in the field; a selected one takes the highlight colours. Empty: the font's colour.
  std::function<TColor(int index)> ItemColour;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void PaintWindow(plat::HDC dc) override;
  void FontChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A choice made by the user: the text follows, then OnClick and OnSelect (OnChange without one).
  void UserSelect(int index);

 private:
  void LayoutEdit();

  TComboBoxStyle style_ = csDropDown;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string text_;
  int dropDownCount_ = 8;
  std::unique_ptr<QLineEdit> edit_;
  std::unique_ptr<QListWidget> list_;
  bool buttonHeld_ = false;
};

enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx =
    std::function<void(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction)>;

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(QWidget* parent = nullptr, std::string_view className = "TUpDown");
  ~TUpDown() override;

  int Min() const { return min_; }
  void SetMin(int v) { min_ = v; }
  int Max() const { return max_; }
  void SetMax(int v) { max_ = v; }
  int Position() const { return position_; }
  void SetPosition(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool w) { wrap_ = w; }
  bool ArrowKeys() const { return arrowKeys_; }
  void SetArrowKeys(bool a) { arrowKeys_ = a; }
  bool Thousands() const { return thousands_; }
  void SetThousands(bool t) { thousands_ = t; }
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation o);
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* buddy);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  TUDChangingEventEx OnChangingEx;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void PaintWindow(plat::HDC dc) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // One step up (the first, upper or left, button) or down; asks first, then moves and clicks.
  void Step(bool up);
  bool CanChange(int newValue, int delta);
  // Which button a client point is on for the native control: 0 none, 1 first, 2 second.
  int NativeHit(int x, int y) const;
  // The upper button counts up; across, the right one does.
  bool StepsUp(int button) const { return orientation_ == udVertical ? button == 1 : button == 2; }

 private:
  void ShowInBuddy();

  int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
  bool wrap_ = false, arrowKeys_ = true, thousands_ = true;
  TUDOrientation orientation_ = udVertical;
  QPointer<TWinControl> associate_;
  QPointer<QWidget> watched_;
  int held_ = 0;   // the native button held down
};

}  // namespace zenterm
