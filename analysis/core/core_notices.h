// What the market data core cannot settle itself and the user must hear about (a store that
// cannot be made, market information missing or not downloaded, the updater missing). The
// program shows each notice in a message box; tests record them.
#pragma once

#include <string_view>

#include "platform/wintypes.h"

namespace zenterm {

class ICoreNotices {
 public:
  virtual ~ICoreNotices() = default;
  // An error the user must acknowledge; owner is the window it belongs to (0: none).
  virtual void ShowError(plat::HWND owner, std::string_view text, std::string_view caption) = 0;
  // A warning the user should read; without a warning of its own, shown as an error.
  virtual void ShowWarning(plat::HWND owner, std::string_view text, std::string_view caption) = 0;
};

// Hands the notice to notices, or writes it to the error output when nobody listens.
void TellUser(ICoreNotices* notices, plat::HWND owner, std::string_view text, std::string_view caption);
// The same for a warning.
void WarnUser(ICoreNotices* notices, plat::HWND owner, std::string_view text, std::string_view caption);

}  // namespace zenterm
