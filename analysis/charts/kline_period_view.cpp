// The hot-key captions of the K-line view's menu.
#include "analysis/charts/tech_form.h"
#include "analysis/shell/hotkey_captions.h"

namespace zenterm {

void TTechForm::UpdateHotkeyCaptions() {
  for (const KLineHotkeyCaption& c : KLineHotkeyCaptions())
    menus_.SetCaption(c.item, FormatKLineCaption(c.format, HotkeyCaptionOf(c.command)));
  TechFormBase::UpdateHotkeyCaptions();
}

}  // namespace zenterm
