// The on-screen keyboard that password boxes drop down under themselves. Keys, pictures, colours
// and font come from an XML layout file (GBK text), so the look changes without a rebuild. The
// keys of a region may be put in a new random order at each creation, so that the places clicked
// do not give the password away. Keys type into an edit of the program only: the bound edit, or
// without one the program's edit that had the focus when the mouse came over the keyboard.
// GUI thread.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/share/input_hooks.h"
#include "orderclient/share/picture_button.h"
#include "platform/gdi.h"

namespace corvord {

struct TBtnImgState {
  TPicture picture;   // none when the element named no readable file
  bool png = false;
  int LeftBorder = 0, TopBorder = 0, RightBorder = 0, BottomBorder = 0;
};

struct TBtnImg {
  int ImgId = 0;
  TBtnImgState normal, down, over, disabled;
};

struct TKey {
  int KeyCode = 0;    // virtual-key code; 0 ends the region
  QString KeyName;    // caption; empty: the character the key types
  bool AutoCheck = false;
};

struct TKeyRegion {
  int Left = 0, Top = 0;
  std::uint8_t ImgId = 0;
  std::uint8_t ColCount = 0;
  int BtnWidth = 0, BtnHeight = 0, ColSpace = 0, RowSpace = 0;
  std::uint8_t SortType = 0;   // 0 file order, 1 random, 2 ascending KeyCode, 3 descending
  std::vector<TKey> keys;
};

struct KeyboardLayout {
  int Border = 0;
  plat::COLORREF BackColor = 0;
  QString FontName;
  plat::COLORREF FontColor = 0;
  int FontSize = 0;
  bool FontBold = false;
  std::uint8_t FontCharset = 0;
  std::vector<TBtnImg> imgs;
  std::vector<TKeyRegion> regions;
};

// Reads a layout from the file's bytes (GBK). Relative picture names are taken from baseDir (the
// program folder when empty). nullopt, with the reason in *error, when the XML is malformed.
std::optional<KeyboardLayout> ParseKeyboardLayout(std::string_view gbkXml, const std::string& baseDir,
                                                  std::string* error);
// A missing file gives an empty layout; an unreadable or malformed one nullopt and the reason.
std::optional<KeyboardLayout> LoadKeyboardLayout(const std::string& file, const std::string& baseDir,
                                                 std::string* error);

// Puts a region's keys in the order its SortType asks; random orders come from the system's
// random source.
void OrderRegionKeys(TKeyRegion& region);

// Where each key that gets a button goes, and the keyboard's size. A region ends at its first
// key of code 0; a key without a usable picture set leaves a gap.
struct KeyPlace {
  const TKeyRegion* region = nullptr;
  const TKey* key = nullptr;
  const TBtnImg* img = nullptr;
  QRect rect;
};
std::vector<KeyPlace> PlaceKeys(const KeyboardLayout& layout, QSize* keyboardSize);

// The character a key types under the Shift and Caps Lock state given (US layout); empty for keys
// that type none.
QString KeyCharacter(int vk, bool shift, bool caps);

// The text after a key's caption replaced the selection; the caret goes one character after the
// old selection start.
struct TypedText {
  QString text;
  int caret = 0;
};
TypedText InsertKeyText(const QString& text, int selStart, int selLen, const QString& caption);

// The layout file Config.ini names ([Exterior] KeyRgnFile, "Data\KeyLayout.xml" by default), as a
// path of this system; relative names are taken from the current folder.
std::string KeyLayoutFileName(std::string_view configIni);

class TLayout : public QWidget {
 public:
  TLayout(QWidget* owner, const std::string& layoutFile, const std::string& baseDir = {});
  ~TLayout() override;

  QLineEdit* EditBox() const { return editBox_; }
  void SetEditBox(QLineEdit* edit);

  // Why the layout could not be read; empty when it was (or when there was no file).
  const std::string& LoadError() const { return loadError_; }
  const std::vector<TBMPButton*>& Keys() const { return keys_; }
  bool ShiftDown() const { return shiftDown_; }
  bool CapsOn() const { return capsOn_; }

  void KeyClick(TBMPButton& key);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void BuildKeys(const KeyboardLayout& layout);
  void RefreshKeys(const TBMPButton* excluded);
  QLineEdit* Target() const;
  void ActivateTarget();
  plat::LRESULT OnKeyHook(plat::UINT message, const HookRecord& record);
  plat::LRESULT OnMouseHook(plat::UINT message, const HookRecord& record);

  std::string loadError_;
  QColor backColor_;
  std::vector<TBMPButton*> keys_;
  plat::UINT lastHookMessage_ = 0;
  int lastHookKey_ = 0;
  QPointer<QLineEdit> editBox_;
  QPointer<QLineEdit> targetEdit_;
  TBMPButton* lastClicked_ = nullptr;
  bool capsOn_ = false;
  bool shiftDown_ = false;
  std::unique_ptr<TKeyHook> keyHook_;
  std::unique_ptr<TMouseHook> mouseHook_;
};

}  // namespace corvord
