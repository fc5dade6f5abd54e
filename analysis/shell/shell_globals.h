// Process-wide state of the shell that the page model, the views and the main frame share.
// GUI thread only.
#pragma once

#include <cstdint>

namespace zenterm {

// Set while a modal dialog of the shell or the keyboard wizard has the keyboard; pane
// activation clears it.
extern std::uint8_t ModalInputActive;

// Set while the user pages through instruments (PageUp/PageDown held): a view that shows a new
// instrument then leaves the real-time subscription to the key's release. The chart views and
// the quote list share it.
extern std::uint8_t InstrumentPagingFlag;

}  // namespace zenterm
