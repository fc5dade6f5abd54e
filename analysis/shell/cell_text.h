// The three fonts the content views of a shell share and the drawing of texts in grid cells.
#pragma once

#include <array>
#include <string_view>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

struct UtilSettings;

// The fonts a shell's content views share (its ShellContext holds them). GUI thread.
class ViewFonts {
 public:
  // Deletes and creates again the fonts from FONT03, FONT04 and FONT05 of the font set.
  void Recreate(const UtilSettings& settings);
  // Font 0, 1 or 2 (FONT03-FONT05); null before the first Recreate or when its creation failed.
  plat::HFONT At(int i) const;

 private:
  std::array<plat::GdiHandle<plat::HFONT>, 3> fonts_;
};

// One text in a cell. horizontal: 0 centred, 2 right-aligned 3 pixels in, else left 3 pixels in;
// vertical likewise (2 bottom). A cell smaller than the text + 6 shows "***" at its corner.
void DrawCellText(plat::HDC dc, const plat::RECT& cell, std::string_view text, int horizontal, int vertical);
// text1 " / " text2 in one cell: text1 in colour1, the separator in COLOR47, text2 in colour2.
void DrawCellTextPair(const UtilSettings& settings, plat::HDC dc, const plat::RECT& cell, plat::COLORREF colour1,
                      plat::COLORREF colour2, std::string_view text1, std::string_view text2, int horizontal,
                      int vertical);

}  // namespace zenterm
