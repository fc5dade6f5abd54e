// Records the core's notices in place of the program's message boxes.
#pragma once

#include <string>
#include <vector>

#include "analysis/core/core_notices.h"

namespace zenterm {

// Stands in for the notice interface and appends each error or warning to one list. Warnings go
// through the error path, so the two can't be told apart afterwards. last() needs at least one
// recorded notice.
class NoticeRecorder : public ICoreNotices {
 public:
  struct Notice {
    plat::HWND owner;
    std::string text;
    std::string caption;
  };
  void ShowError(plat::HWND owner, std::string_view text, std::string_view caption) override {
    shown.push_back({owner, std::string(text), std::string(caption)});
  }
  std::size_t count() const { return shown.size(); }
  const Notice& last() const { return shown.back(); }

  std::vector<Notice> shown;
 public:
  void ShowWarning(plat::HWND owner, std::string_view text, std::string_view caption) override { ShowError(owner, text, caption); }
};

}  // namespace zenterm
