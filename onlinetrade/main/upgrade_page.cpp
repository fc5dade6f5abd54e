/*
 * Compares dotted version numbers and sends the upgrade page's two requests. The offered version
 * lives in the shared model, seeded at construction, so CompareOffered reads whatever stands there
 * at the time of the call.
 */
#include "onlinetrade/main/upgrade_page.h"

#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

int CompareVersions(std::string_view a, std::string_view b) {
  auto next = [](std::string_view& v) {
    long long n = 0;
    std::size_t i = 0;
    // Characters other than digits are skipped, and digits stop counting once n reaches
    // 1000000000, so a long part cannot overflow.
    for (; i < v.size() && v[i] != '.'; ++i)
      if (v[i] >= '0' && v[i] <= '9' && n < 1000000000) n = n * 10 + (v[i] - '0');
    v.remove_prefix(i < v.size() ? i + 1 : i);
    return n;
  };
  // A side that has run out yields 0, so 1.2 equals 1.2.0, while 1.10 beats 1.9 because 10 > 9.
  while (!a.empty() || !b.empty()) {
    const long long x = next(a), y = next(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

UpgradePage::UpgradePage(AnswerContext context, std::string localVersion)
    : c_(context), localVersion_(std::move(localVersion)) {
  c_.model.system.offeredVersion.Text = c_.op.ServerClientVersion;
}

int UpgradePage::CompareOffered() const { return CompareVersions(TrimText(OfferedVersion()), localVersion_); }

bool UpgradePage::btnQueryVerClick() { return SendFollowUp(c_, 9001, RequestPrefix(c_.op)); }

bool UpgradePage::btnDownloadClick() {
  c_.model.pagesEnabled = false;
  if (SendFollowUp(c_, 9002, RequestPrefix(c_.op))) return true;
  // Nothing went out: no answer would ever unlock the pages.
  c_.model.pagesEnabled = true;
  return false;
}

}  // namespace deltrex
