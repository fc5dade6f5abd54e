/*
 * Takes a dragged instrument text and passes it to a view by message. Drop checks the text, stores
 * it in the shared DropTexts table and posts its number with the drop point; the view then redeems
 * the number once through Take.
 */
#include "analysis/shell/instrument_drop.h"

#include "platform/messages.h"

namespace zenterm {

namespace {

constexpr std::size_t kKeptTexts = 64;

}  // namespace

std::optional<std::string> AcceptDropText(std::string_view cfText) {
  const std::size_t end = cfText.find('\0');
  if (end != std::string_view::npos) cfText = cfText.substr(0, end);
  // The length counts after the cut at the first zero, and a text of 64 characters is refused, not
  // shortened.
  if (cfText.size() > kMaxDropText || cfText.find(',') == std::string_view::npos) return std::nullopt;
  return std::string(cfText);
}

std::uint32_t DropTexts::Store(std::string text) {
  // A view that closed before taking its text leaves it behind; the oldest go first.
  while (texts_.size() >= kKeptTexts) texts_.erase(texts_.begin());
  // The counter wraps to 0 after 4294967295, and 0 is never handed out.
  if (next_ == 0) next_ = 1;
  const std::uint32_t number = next_++;
  texts_[number] = std::move(text);
  return number;
}

std::optional<std::string> DropTexts::Take(std::uint32_t number) {
  auto it = texts_.find(number);
  if (it == texts_.end()) return std::nullopt;
  std::string text = std::move(it->second);
  texts_.erase(it);
  return text;
}

plat::DWORD InstrumentDropTarget::DragEnter(const plat::DragData& data, plat::DWORD, plat::POINT, plat::DWORD) {
  // Looks only for the presence of text; its form is checked at the drop. DragOver gets no data
  // and repeats this answer.
  effect_ = data.Get(plat::CF_TEXT) ? plat::DROPEFFECT_COPY : plat::DROPEFFECT_NONE;
  return effect_;
}

plat::DWORD InstrumentDropTarget::DragOver(plat::DWORD, plat::POINT, plat::DWORD) { return effect_; }

plat::DWORD InstrumentDropTarget::Drop(const plat::DragData& data, plat::DWORD, plat::POINT screen, plat::DWORD) {
  effect_ = plat::DROPEFFECT_NONE;
  const std::string* raw = data.Get(plat::CF_TEXT);
  if (!raw) return plat::DROPEFFECT_NONE;
  std::optional<std::string> text = AcceptDropText(*raw);
  if (!text) return plat::DROPEFFECT_NONE;
  const std::uint32_t number = texts_.Store(std::move(*text));
  // Masking x keeps a negative coordinate out of the upper half: x = -5 and y = 300 give
  // 0x012CFFFB.
  const auto point = (static_cast<std::uint32_t>(screen.y) << 16) | (static_cast<std::uint32_t>(screen.x) & 0xFFFF);
  plat::PostMessage(view_, WM_DROP_CODES, number, static_cast<plat::LPARAM>(point));
  return plat::DROPEFFECT_NONE;
}

}  // namespace zenterm
