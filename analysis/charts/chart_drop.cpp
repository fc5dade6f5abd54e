/*
 * Turns every drop away: entering and dropping answer DROPEFFECT_NONE, no text is accepted, and
 * the store of dropped texts gives 0 and holds nothing. DragOver alone answers with the target's
 * effect_ member.
 */
#include "analysis/charts/chart_drop.h"

namespace zenterm {

plat::DWORD CDrawViewDropTarget::DragEnter(const plat::DragData&, plat::DWORD, plat::POINT, plat::DWORD) {
  return plat::DROPEFFECT_NONE;
}
plat::DWORD CDrawViewDropTarget::DragOver(plat::DWORD, plat::POINT, plat::DWORD) { return effect_; }
plat::DWORD CDrawViewDropTarget::Drop(const plat::DragData&, plat::DWORD, plat::POINT, plat::DWORD) {
  return plat::DROPEFFECT_NONE;
}
std::optional<std::string> AcceptDropText(std::string_view) { return std::nullopt; }
std::uint32_t StoreDroppedText(std::string) { return 0; }
std::optional<std::string> TakeDroppedText(std::uint32_t) { return std::nullopt; }
std::size_t PendingDropTexts() { return 0; }

}  // namespace zenterm
