/*
 * Implements a font described by name, height, colour, style and charset, which makes its GDI
 * handle on first use. Each real change drops that handle before telling the listener, so a
 * listener asking for it gets the new font.
 */
#include "analysis/controls/vcl_types.h"

namespace zenterm {

using namespace plat;

// Nine points give -(864 + 36) / 72 = -12 pixels, truncated towards zero.
TFont::TFont(std::string_view name, int size, TColor color, TFontStyles style)
    : name_(name), height_(-(size * 96 + 36) / 72), color_(color), style_(style) {}

// OnChange is not copied, so each font keeps its own listener.
void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}

void TFont::SetName(std::string_view name) {
  if (name_ == name) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed();
}

int TFont::Size() const {
  int h = height_ < 0 ? -height_ : height_;
  // Reverses the conversion: 12 pixels give (864 + 48) / 96 = 9 points.
  return (h * 72 + 48) / 96;
}

void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }

void TFont::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TFont::SetCharset(BYTE charset) {
  if (charset_ == charset) return;
  charset_ = charset;
  Changed();
}

void TFont::Changed() {
  // The colour is no part of the handle, but a changed font is remade as a whole.
  handle_.reset();
  if (OnChange) OnChange();
}

HFONT TFont::Handle() const {
  if (!handle_) {
    LOGFONT lf;
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
    lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfFaceName = name_;
    handle_.reset(CreateFontIndirect(lf));
  }
  // The font keeps ownership, and the handle is only good until the next change.
  return handle_.get();
}

// The caller owns this new font, which uses DEFAULT_CHARSET instead of charset_.
GdiHandle<HFONT> TFont::CreateSwissFont() const {
  return GdiHandle(CreateFont(height_, 0, 0, 0, (style_ & fsBold) ? FW_BOLD : FW_NORMAL, (style_ & fsItalic) ? 1 : 0,
                              (style_ & fsUnderline) ? 1 : 0, (style_ & fsStrikeOut) ? 1 : 0, DEFAULT_CHARSET, 0, 0,
                              DEFAULT_QUALITY, FF_SWISS, name_));
}

}  // namespace zenterm
