/*
 * Passes errors and warnings to the given listener, or to standard error without one, so the core
 * can report even when no window exists.
 */
#include "analysis/core/core_notices.h"

#include <cstdio>

namespace zenterm {
namespace {

void ToErrorOutput(std::string_view text, std::string_view caption) {
  // A view need not end in a zero, so each is printed by its length.
  std::fprintf(stderr, "zenterm: %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

void TellUser(ICoreNotices* notices, plat::HWND owner, std::string_view text, std::string_view caption) {
  if (notices) {
    notices->ShowError(owner, text, caption);
    return;
  }
  ToErrorOutput(text, caption);
}

void WarnUser(ICoreNotices* notices, plat::HWND owner, std::string_view text, std::string_view caption) {
  if (notices) {
    notices->ShowWarning(owner, text, caption);
    return;
  }
  ToErrorOutput(text, caption);
}

}  // namespace zenterm
