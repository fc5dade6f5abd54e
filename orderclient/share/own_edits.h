// The order terminal's own edits: an edit whose paste, cut, undo and context menu can be switched
// off; the price and volume edit that keeps its decimal point after a fixed number of integer
// digits; the password edit that gives its text to nobody but the program; the edit box with a
// drop-down panel (the on-screen keyboard hangs there); the combo whose list may be wider than the
// box; the spin edit stepped by the wheel. GUI thread only.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QSpinBox>
#include <QString>

#include <functional>

namespace corvord {

// ---- The typing rules of TsEdit, apart from any widget --------------------------------------

// The text and selection the rules work on; positions count characters from 0.
struct EditState {
  QString text;
  int caret = 0;   // selection start
  int sel = 0;     // selection length
};

// Virtual-key codes of the digit keys the rules treat as digits (top row and keypad).
bool IsDigitKey(int vk);

// Key-down step for vk: may move the caret, insert or move the point, or cut the last decimal.
// False when the key is to be dropped whole (the field is full).
[[nodiscard]] bool TsEditKeyDown(EditState& s, int vk, int intLength, int maxLength);

// Whether the typed character may go into the text the key-down step left.
bool TsEditAcceptsChar(const EditState& s, QChar ch, int intLength, int maxLength);

// ---- Controls -------------------------------------------------------------------------------

class TsCustomEdit : public QLineEdit {
 public:
  explicit TsCustomEdit(QWidget* parent = nullptr);

  bool NoPasteCut = false;
  bool NoPopupMenu = false;
  bool NoUndo = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // True when the key was one of the switched-off editing commands and was dropped.
  bool DropsEditCommand(QKeyEvent* e) const;
};

class TsEdit : public TsCustomEdit {
 public:
  explicit TsEdit(QWidget* parent = nullptr);

  int IntLength() const { return intLength_; }
  // The typing rules take the new length; the text already there stays as it is, so a price is
  // never moved to another point or cut behind the trader's back.
  void SetIntLength(int value);
  // The length typing and pasting are held to (0 or less: none). Qt's own limit stays off: it
  // would cut a text set or pasted into the field to another number without a word.
  void setMaxLength(int value) { maxLength_ = value; }
  int maxLength() const { return maxLength_; }
  // A contract's format: the length and the integer length, the text left as it is.
  void SetFormat(int maxLength, int intLength);
  // Pastes the clipboard whole, or nothing (and OnRefused) when it would not fit.
  void PasteWhole(QClipboard::Mode mode = QClipboard::Clipboard);
  // True while the field holds the text it had when a typed character was refused for the
  // length: what was typed did not fit whole, so the text is not the number the trader meant.
  // Any change of the text ends it.
  bool TypedPastLength() const { return typedPastLength_; }

  // A key or a paste the field could not take: the field is full. Without it the refusal is
  // only a beep.
  std::function<void()> OnRefused;

  std::function<void(int delta)> OnMouseWheel;
  std::function<void()> OnMouseWheelDown;
  std::function<void()> OnMouseWheelUp;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  bool Fits(const QString& inserted) const;
  void Refuse();
  void RefuseForLength();
  int intLength_ = 0;
  bool typedPastLength_ = false;
  QString refusedText_;
  int maxLength_ = 32767;
};

// Masked with a bullet; copy, cut, drag, the context menu, input-method and accessibility reads
// of the text are all refused. The program reads the text with text().
class TpswEdit : public TsCustomEdit {
 public:
  explicit TpswEdit(QWidget* parent = nullptr);

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

enum class TBtnType { btDownList, btBrower, btGlyph };
enum class TBoxAlign { Left, Right, Center };
enum class TSizeType { stDefalt, stAuto, stNone };

// Where the drop-down panel goes, in screen coordinates: under the box, widened or aligned by
// the settings, kept inside the work area, above the box when it would pass the bottom.
QRect PlaceDownPanel(const QRect& box, QSize panel, QSize downBox, TBoxAlign align, TSizeType sizeType,
                     const QRect& workArea);

class TEditBox;

// The popup that holds the edit box's down box (the on-screen keyboard for passwords).
class TDownPan : public QFrame {
 public:
  explicit TDownPan(TEditBox& box);
  ~TDownPan() override;

  QWidget* DownBox() const { return downBox_; }
  // Refuses an edit box; frees the previous down box.
  void SetDownBox(QWidget* box);
  void DropDown();
  void CloseUp();

  TBoxAlign BoxAlign = TBoxAlign::Left;
  TSizeType BoxSizeType = TSizeType::stDefalt;
  std::function<void(TDownPan&)> OnDropDown;
  std::function<void(TDownPan&)> OnCloseUp;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  TEditBox& box_;
  QPointer<QWidget> downBox_;
  bool open_ = false;
};

class TEditBox : public TpswEdit {
 public:
  explicit TEditBox(QWidget* parent = nullptr);
  ~TEditBox() override;

  TBtnType BtnStyle() const { return btnStyle_; }
  void SetBtnStyle(TBtnType style);
  bool BtnDrawBorder = true;
  bool BtnDrawGlyph = true;
  bool BtnTransparent = true;
  // 1 to 4 frames side by side: up, disabled, down, exclusive.
  void SetBtnGlyph(const QImage& glyph);
  int GlyphFrames() const { return frames_; }
  std::function<void(QPainter&, QRect, int state)> OnBtnDraw;

  TDownPan& Panel() { return *panel_; }
  QWidget* DownBox() const { return panel_->DownBox(); }
  void SetDownBox(QWidget* box) { panel_->SetDownBox(box); }

  enum ButtonState { bsUp, bsDisabled, bsDown };
  ButtonState BtnState() const { return state_; }
  QRect ButtonRect() const;
  // The panel closed: the button comes up again.
  void BoxClosedUp();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  int ButtonBorderWidth() const;
  int GlyphWidth() const;
  void UpdateEditRect();
  void PaintButton(QPainter& p);

  TDownPan* panel_;
  TBtnType btnStyle_ = TBtnType::btDownList;
  QImage glyph_;
  int frames_ = 1;
  ButtonState state_ = bsUp;
};

enum class TListAlign { alNone, alLeft, alRight };

class TsComboBox : public QComboBox {
 public:
  explicit TsComboBox(QWidget* parent = nullptr);

  int ListWidth = 0;
  int ListLeft = 0;
  TListAlign ListAlign = TListAlign::alNone;
  bool ListAutoSize = false;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);

  void showPopup() override;

 private:
  bool readOnly_ = false;
};

class TsSpinEdit : public QSpinBox {
 public:
  explicit TsSpinEdit(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
};

}  // namespace corvord
