#include "analysis/shell/instrument_drop.h"

#include <map>

#include "platform/messages.h"

namespace zenterm {

namespace {

constexpr std::size_t kKeptTexts = 64;

struct DropTable {
  std::map<std::uint32_t, std::string> texts;
  std::uint32_t next = 1;
};

DropTable& Table() {
  static DropTable table;
  return table;
}

}  // namespace

std::optional<std::string> AcceptDropText(std::string_view cfText) {
  const std::size_t end = cfText.find('\0');
  if (end != std::string_view::npos) cfText = cfText.substr(0, end);
  if (cfText.size() > kMaxDropText || cfText.find(',') == std::string_view::npos) return std::nullopt;
  return std::string(cfText);
}

std::uint32_t StoreDroppedText(std::string text) {
  DropTable& t = Table();
  // A view that closed before taking its text leaves it behind; the oldest go first.
  while (t.texts.size() >= kKeptTexts) t.texts.erase(t.texts.begin());
  if (t.next == 0) t.next = 1;
  const std::uint32_t number = t.next++;
  t.texts[number] = std::move(text);
  return number;
}

std::optional<std::string> TakeDroppedText(std::uint32_t number) {
  DropTable& t = Table();
  auto it = t.texts.find(number);
  if (it == t.texts.end()) return std::nullopt;
  std::string text = std::move(it->second);
  t.texts.erase(it);
  return text;
}

std::size_t PendingDropTexts() { return Table().texts.size(); }

plat::DWORD InstrumentDropTarget::DragEnter(const plat::DragData& data, plat::DWORD, plat::POINT, plat::DWORD) {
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
  const std::uint32_t number = StoreDroppedText(std::move(*text));
  const auto point = (static_cast<std::uint32_t>(screen.y) << 16) | (static_cast<std::uint32_t>(screen.x) & 0xFFFF);
  plat::PostMessage(view_, WM_DROP_CODES, number, static_cast<plat::LPARAM>(point));
  return plat::DROPEFFECT_NONE;
}

}  // namespace zenterm
