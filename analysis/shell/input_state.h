// InputState: the keyboard state the shell's frame, its views and their dialogs share, one per
// shell (ShellContext::input). GUI thread only.
#pragma once

#include <cstdint>

namespace zenterm {

struct InputState {
  // Set while a modal dialog of the shell or the keyboard wizard has the keyboard; pane
  // activation clears it.
  std::uint8_t modal = 0;
  // Set while the user pages through instruments (PageUp/PageDown held): a view that shows a new
  // instrument then leaves the real-time subscription to the key's release.
  std::uint8_t paging = 0;
};

}  // namespace zenterm
