// The market data core's notices shown as the program shows every error: a message box on top.
#pragma once

#include "analysis/core/core_notices.h"

namespace zenterm {

class CoreNoticeBoxes : public ICoreNotices {
 public:
  void ShowError(plat::HWND owner, std::string_view text, std::string_view caption) override;
  void ShowWarning(plat::HWND owner, std::string_view text, std::string_view caption) override;
};

}  // namespace zenterm
