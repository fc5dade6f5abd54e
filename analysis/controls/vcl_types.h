// The class-library vocabulary the controls are written in: colour values, the framework's
// notification messages, mouse and key events as closures with the sender first, and the font
// object a control owns.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

using TObject = QObject;

// Colour values: red in the low byte; a high byte of 0x80 names a system colour.
using TColor = plat::COLORREF;
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clScrollBar = 0x80000000, clBackground = 0x80000001, clWindow = 0x80000005,
                        clWindowText = 0x80000008, clHighlight = 0x8000000D, clHighlightText = 0x8000000E,
                        clBtnFace = 0x8000000F, clBtnShadow = 0x80000010, clGrayText = 0x80000011,
                        clBtnText = 0x80000012, clBtnHighlight = 0x80000014;

// The framework's notifications to a control (component messages and reflected notices).
enum : plat::UINT {
  CM_ENABLEDCHANGED = 0xB00C,
  CM_FONTCHANGED = 0xB009,
  CM_COLORCHANGED = 0xB008,
  CM_TEXTCHANGED = 0xB012,
  CM_TABSTOPCHANGED = 0xB028,
  CM_CHANGED = 0xB037,
  CN_DRAWITEM = 0xBC2B,   // WM_DRAWITEM reflected to the control it is about
  CN_COMMAND = 0xBD11,    // WM_COMMAND reflected
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
enum : TShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, plat::WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
// Owner painting: the device context and the rectangle to fill.
using TDrawEvent = std::function<void(TObject* Sender, plat::HDC hDC, plat::RECT& pRect)>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TFontStyles = unsigned;
enum : TFontStyles { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font description with the one font handle made from it (remade after a change).
class TFont {
 public:
  TFont() = default;
  TFont(std::string_view name, int size, TColor color, TFontStyles style = 0);
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  void Assign(const TFont& other);

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);
  // Height in pixels: negative for the character height (the usual form), as in a LOGFONT.
  int Height() const { return height_; }
  void SetHeight(int height);
  // Size in points on a 96-dpi screen.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  plat::BYTE Charset() const { return charset_; }
  void SetCharset(plat::BYTE charset);

  // The font's handle, owned by the font object.
  plat::HFONT Handle() const;
  // A new font of the caller's: height, weight 700 or 400, the style flags, the default charset
  // and a Swiss family with the face name.
  plat::GdiHandle<plat::HFONT> CreateSwissFont() const;

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_ = "宋体";
  int height_ = -12;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  plat::BYTE charset_ = plat::DEFAULT_CHARSET;
  mutable plat::GdiHandle<plat::HFONT> handle_;
};

}  // namespace zenterm
