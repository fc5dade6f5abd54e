/*
 * Makes fonts as owning handles; the theme version turns one stored settings entry into the
 * arguments of the general one.
 */
#include "analysis/shell/shell_fonts.h"

#include "analysis/core/user_settings.h"
#include "platform/text.h"

namespace zenterm {

plat::GdiHandle<plat::HFONT> CreateSwissFont(int height, bool bold, std::string_view face) {
  return plat::GdiHandle(plat::CreateFont(height, 0, 0, 0, bold ? plat::FW_BOLD : plat::FW_NORMAL, 0, 0, 0,
                                          plat::DEFAULT_CHARSET, 0, 0, plat::DEFAULT_QUALITY, plat::FF_SWISS, face));
}

plat::GdiHandle<plat::HFONT> CreateThemeFont(const UtilSettings& settings, int number) {
  // Theme numbers start at 1 and the array at 0, so FONT16 is fonts[15].
  const FontSetting& f = settings.fonts[number - 1];
  // Only a stored 1 means bold; other values give normal weight.
  return CreateSwissFont(f.height, f.bold == 1, plat::FieldToUtf8(f.face, sizeof f.face));
}

}  // namespace zenterm
