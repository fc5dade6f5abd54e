// Edit and list controls that keep their native control but trade the sunken three-dimensional
// border for a thin flat frame in the XP blue-grey; the list box also reports scrolling and
// offers a second owner-draw event, the price edit takes only the characters of a signed decimal
// number, and the date entry box takes only those of a date.
#pragma once

#include <map>
#include <memory>

#include "analysis/controls/std_edits.h"
#include "analysis/controls/std_lists.h"

namespace zenterm {

inline constexpr TColor kXPFrameColor = plat::RGB(127, 157, 185);

// The flat frame's window styles: no WS_BORDER and a static edge in place of the 3-D edges.
void ApplyXPFrameStyle(plat::HWND hwnd);
// The one-pixel frame round the whole window, over the static edge.
void DrawXPFrame(plat::HWND hwnd);

template <class Base>
class TXPFramed : public Base {
 public:
  TXPFramed(QWidget* parent, std::string_view className) : Base(parent, className) { CreateParams(); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    plat::LRESULT r = Base::WndProc(hwnd, msg, wParam, lParam);
    if (msg == plat::WM_NCPAINT && FrameWanted()) DrawXPFrame(hwnd);
    return r;
  }

 protected:
  void CreateParams() {
    ApplyXPFrameStyle(this->Handle());
    this->LayoutNative();
  }
  virtual bool FrameWanted() const { return true; }
};

class TXPEdit : public TXPFramed<TEdit> {
 public:
  explicit TXPEdit(QWidget* parent = nullptr) : TXPFramed<TEdit>(parent, "TXPEdit") {}
};

class TXPMemo : public TXPFramed<TMemo> {
 public:
  explicit TXPMemo(QWidget* parent = nullptr) : TXPFramed<TMemo>(parent, "TXPMemo") {}
};

// The frame only while the border style is not none.
class TXPRichEdit : public TXPFramed<TRichEdit> {
 public:
  explicit TXPRichEdit(QWidget* parent = nullptr);

 protected:
  void ApplyBorderStyle() override;
  bool FrameWanted() const override { return BorderStyle() != bsNone; }
};

class TXPListBox : public TXPFramed<TListBox> {
 public:
  using TScrollMsgEvent = std::function<void(TObject* Sender, unsigned uSBCode, unsigned uPos)>;
  using TDrawItem2Event = std::function<void(TObject* Sender, plat::HDC hDC, int Index, const plat::RECT& Rect,
                                             TOwnerDrawState State)>;

  explicit TXPListBox(QWidget* parent = nullptr) : TXPFramed<TListBox>(parent, "TXPListBox") {}

  TScrollMsgEvent OnHScroll;
  TScrollMsgEvent OnVScroll;
  TDrawItem2Event OnDrawItem2;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

// One row of an owner-drawn list box: its own background unless selected (the face colour while
// the list lacks the focus, the highlight while it has it), the text in the text colour (black on
// a selected row, highlight text on the focused one) on one line, vertically centred, cut with an
// ellipsis, and the focused row framed.
void DrawXPListRow(TListBox& list, plat::HDC dc, int index, const plat::RECT& rect, TOwnerDrawState state,
                   plat::COLORREF background, plat::COLORREF text = plat::RGB(0, 0, 0));
// Makes the list draw its rows that way on white, each row height pixels high.
void UseOwnerDrawnRows(TXPListBox& list, int height);
// Makes a list box draw its rows that way in its own colour and its font's colour, each row
// height pixels high (change it later with SetItemHeight).
void UseOwnerDrawnRows(TListBox& list, int height);

class TXPCheckListBox : public TXPFramed<TCheckListBox> {
 public:
  explicit TXPCheckListBox(QWidget* parent = nullptr) : TXPFramed<TCheckListBox>(parent, "TXPCheckListBox") {}
};

class TXPTreeView : public TXPFramed<TTreeView> {
 public:
  explicit TXPTreeView(QWidget* parent = nullptr) : TXPFramed<TTreeView>(parent, "TXPTreeView") {}
};

// Accepts digits, backspace, one point, and a minus into an empty box; the test looks at the
// whole text, not at the caret or the selection.
class TXPPriceEdit : public TXPFramed<TEdit> {
 public:
  explicit TXPPriceEdit(QWidget* parent = nullptr) : TXPFramed<TEdit>(parent, "TXPPriceEdit") {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // The character rule itself.
  static bool Accepts(char32_t c, const std::string& text);
};

// A container with a borderless edit child that takes only the characters of a date: ',', '-',
// '.', '/' and '\' become '-', digits and backspace pass, anything else is dropped silently.
class TXPDateTimePicker : public TWinControl {
 public:
  explicit TXPDateTimePicker(QWidget* parent = nullptr);
  ~TXPDateTimePicker() override;

  // The date as typed (the edit's text).
  std::string Text() const;
  void SetText(std::string_view text);
  TEdit* Edit() const { return FEdit.get(); }

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // The edit child's window procedure.
  static plat::LRESULT EditProcNew(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  // The character mapping itself: 0 drops the character.
  static char32_t MapDateChar(char32_t c);

 private:
  struct EditProc : plat::WindowProc {
    plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
      return EditProcNew(hwnd, msg, wParam, lParam);
    }
  };
  void DestroyEdit();

  std::unique_ptr<TEdit> FEdit;
  plat::GdiHandle<plat::HFONT> FFont;
  EditProc FEditProc;
  // The edit windows' previous procedures, one per edit: here every edit has its own.
  static std::map<plat::HWND, plat::WindowProc*> s_pEditProcOld;
};

}  // namespace zenterm
