/*
 * Creates the three shared fonts from the settings and draws one or two texts in a grid cell. Each
 * draw measures its text in the font selected in the device context, works out where it starts,
 * and falls back to stars when it does not fit. The caller therefore selects the font and, for a
 * single text, the colour beforehand.
 */
#include "analysis/shell/cell_text.h"

#include "analysis/core/user_settings.h"
#include "platform/gdi_handles.h"
#include "platform/text.h"

namespace zenterm {

namespace {

plat::SIZE Extent(plat::HDC dc, std::string_view text) {
  plat::SIZE size;
  plat::GetTextExtentPoint32(dc, text, size);
  return size;
}

// Where a block of the given size starts in the cell, or false when it does not fit.
bool Place(const plat::RECT& cell, plat::SIZE size, int horizontal, int vertical, plat::POINT& at) {
  const int width = cell.right - cell.left;
  const int height = cell.bottom - cell.top;
  // The 6 is a margin of 3 pixels on both sides: a text 40 wide needs a cell of 46, and centred in
  // a cell of 50 it starts 5 from the left.
  if (width < size.cx + 6 || height < size.cy + 6) return false;
  at.x = horizontal == 0 ? cell.left + (width - size.cx) / 2 : horizontal == 2 ? cell.right - 3 - size.cx : cell.left + 3;
  at.y = vertical == 0 ? cell.top + (height - size.cy) / 2 : vertical == 2 ? cell.bottom - 3 - size.cy : cell.top + 3;
  return true;
}

void Stars(plat::HDC dc, const plat::RECT& cell) { plat::TextOut(dc, cell.left + 2, cell.top + 2, "***"); }

}  // namespace

void ViewFonts::Recreate(const UtilSettings& settings) {
  for (int i = 0; i < 3; ++i) {
    const FontSetting& f = settings.fonts[2 + i];
    // The reset frees the former font, so a handle taken from At earlier is dead after this.
    fonts_[static_cast<std::size_t>(i)].reset(plat::CreateFont(
        f.height, 0, 0, 0, f.bold == 1 ? plat::FW_BOLD : plat::FW_NORMAL, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0,
        plat::DEFAULT_QUALITY, plat::FF_SWISS, plat::FieldToUtf8(f.face, sizeof f.face)));
  }
}

plat::HFONT ViewFonts::At(int i) const { return i >= 0 && i < 3 ? fonts_[static_cast<std::size_t>(i)].get() : nullptr; }

void DrawCellText(plat::HDC dc, const plat::RECT& cell, std::string_view text, int horizontal, int vertical) {
  plat::POINT at;
  if (!Place(cell, Extent(dc, text), horizontal, vertical, at)) {
    Stars(dc, cell);
    return;
  }
  plat::TextOut(dc, at.x, at.y, text);
}

void DrawCellTextPair(const UtilSettings& settings, plat::HDC dc, const plat::RECT& cell, plat::COLORREF colour1,
                      plat::COLORREF colour2, std::string_view text1, std::string_view text2, int horizontal,
                      int vertical) {
  constexpr std::string_view kSeparator = " / ";
  const plat::SIZE first = Extent(dc, text1);
  const plat::SIZE separator = Extent(dc, kSeparator);
  const plat::SIZE second = Extent(dc, text2);
  plat::POINT at;
  // The pair is placed as one block, with the height of the first text standing for all three
  // parts.
  if (!Place(cell, plat::SIZE{first.cx + separator.cx + second.cx, first.cy}, horizontal, vertical, at)) {
    Stars(dc, cell);
    return;
  }
  const plat::COLORREF old = plat::GetTextColor(dc);
  plat::SetTextColor(dc, colour1);
  plat::TextOut(dc, at.x, at.y, text1);
  plat::SetTextColor(dc, settings.colors[ColorIndex(colour::kGridText)]);
  plat::TextOut(dc, at.x + first.cx, at.y, kSeparator);
  plat::SetTextColor(dc, colour2);
  plat::TextOut(dc, at.x + first.cx + separator.cx, at.y, text2);
  // Puts the caller's colour back, so later drawing in this context is unaffected.
  plat::SetTextColor(dc, old);
}

}  // namespace zenterm
