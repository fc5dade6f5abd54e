// The views' drop target for instruments (the chart views, the quote list): takes a dragged
// instrument text ("market folder,code") and hands it to its view with WM_DROP_CODES. The text
// waits in the shell's hand-over table under the number the message carries, never in a file.
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dragdrop.h"

namespace zenterm {

// Posted by the drop target to its view: WPARAM the number of the dropped text, LPARAM the screen
// point ((y << 16) | x).
inline constexpr plat::UINT WM_DROP_CODES = 2552;

// Longest instrument text a drop takes.
inline constexpr std::size_t kMaxDropText = 63;

// Dropped texts waiting for their views, by number.
class DropTexts {
 public:
  // Stores a text for a view and returns its number (never 0). The table keeps the latest 64.
  std::uint32_t Store(std::string text);
  // Takes the text of a number out of the table; nothing for an unknown or taken number.
  std::optional<std::string> Take(std::uint32_t number);
  // Texts waiting (tests).
  std::size_t Pending() const { return texts_.size(); }

 private:
  std::map<std::uint32_t, std::string> texts_;
  std::uint32_t next_ = 1;
};

class InstrumentDropTarget : public plat::DropTarget {
 public:
  InstrumentDropTarget(plat::HWND view, DropTexts& texts) : view_(view), texts_(texts) {}

  // Copy when the data offer text, else refused.
  plat::DWORD DragEnter(const plat::DragData& data, plat::DWORD keys, plat::POINT screen,
                        plat::DWORD allowed) override;
  plat::DWORD DragOver(plat::DWORD keys, plat::POINT screen, plat::DWORD allowed) override;
  void DragLeave() override {}
  // Takes the text and posts WM_DROP_CODES; always answers no effect, the text acting through the
  // message.
  plat::DWORD Drop(const plat::DragData& data, plat::DWORD keys, plat::POINT screen, plat::DWORD allowed) override;

  plat::HWND View() const { return view_; }

 private:
  plat::HWND view_;
  DropTexts& texts_;
  plat::DWORD effect_ = plat::DROPEFFECT_NONE;
};

// The text of a CF_TEXT drop as the view takes it: at most 63 characters up to the first zero and
// holding a comma; nothing otherwise.
std::optional<std::string> AcceptDropText(std::string_view cfText);

}  // namespace zenterm
