#include "analysis/core/core_notices.h"

#include <cstdio>

namespace zenterm {

void TellUser(ICoreNotices* notices, plat::HWND owner, std::string_view text, std::string_view caption) {
  if (notices) {
    notices->ShowError(owner, text, caption);
    return;
  }
  std::fprintf(stderr, "zenterm: %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace zenterm
