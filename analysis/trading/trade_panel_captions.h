// The owner-drawn captions of the order panels' and the quick-deal strip's buttons, the chevron of
// the order panel's collapse button and the colours of the simple panel's open/close choice. Each
// drawing routine paints into the caption rectangle the XP button hands its OnDrawCaption event,
// on a transparent background, and leaves the device context as it found it. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "analysis/controls/vcl_types.h"
#include "platform/gdi.h"

namespace zenterm {

inline constexpr TColor kOrderRed = plat::RGB(255, 0, 0);
inline constexpr TColor kOrderGreen = plat::RGB(0, 128, 0);
inline constexpr TColor kOrderBlue = plat::RGB(0, 0, 255);
// The main panel's button area while the focus is inside it.
inline constexpr TColor kButtonAreaFocused = plat::RGB(252, 222, 139);
// The simple panel's line under the price on 买入/卖出.
inline constexpr TColor kPriceRule = plat::RGB(172, 168, 153);

// The open/close buttons: with keyboard ordering their key number first, underlined, then the
// three characters of the caption in colour.
void DrawOrderKeyCaption(plat::HDC dc, const plat::RECT& r, int key, std::string_view caption, TColor colour,
                         bool keyboardOp);
// 全部撤单 and 查可开: with keyboard ordering the hint's key (the hint less its first character)
// underlined at the left, and the caption centred in the rest.
void DrawHintKeyCaption(plat::HDC dc, const plat::RECT& r, std::string_view hint, std::string_view caption,
                        TColor colour, bool keyboardOp);
// 买入/卖出: the price of the hint (less its '^') above a rule, the caption below it.
void DrawPriceCaption(plat::HDC dc, const plat::RECT& r, std::string_view hint, std::string_view caption,
                      TColor colour);
// The strip's buttons by their tag: the first character in one colour, the other two in another.
struct StripCaption {
  const char* caption;
  TColor first;
  TColor rest;
};
const StripCaption& StripCaptionOf(int tag);
void DrawStripCaption(plat::HDC dc, const plat::RECT& r, int tag);
// The collapse button's chevron: left while the order panel shows, right while it is collapsed.
void DrawCollapseChevron(plat::HDC dc, const plat::RECT& r, bool collapsed);

// The simple panel's colour and the text colour of each item of its open/close choice.
TColor SimplePanelColour(int offsetChoice);
TColor OffsetChoiceColour(int offsetChoice);

}  // namespace zenterm
