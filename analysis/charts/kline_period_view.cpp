// The K-line view's period and the hot-key captions of its menu.
#include "analysis/charts/tech_form.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

KLinePeriod TTechForm::Period() const {
  // 任意分 and 任意天 keep their count in the record's word at 336.
  return {attributes.cycle, attributes.topRow > 0 ? static_cast<std::uint32_t>(attributes.topRow) : 1};
}

void TTechForm::UpdateHotkeyCaptions() {
  const UtilSettings& settings = Shell().App().Settings();
  for (const KLineHotkeyCaption& c : KLineHotkeyCaptions())
    menus_.SetCaption(c.item, FormatKLineCaption(c.format, HotkeyCaptionOf(settings, c.command)));
  TechFormBase::UpdateHotkeyCaptions();
}

}  // namespace zenterm
