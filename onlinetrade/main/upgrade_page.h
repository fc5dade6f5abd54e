// The online upgrade page ("在线升级"): the program's own version beside the one the back end
// offers, the version query (9001) and the start of the download (9002). The answers
// (answers_system) fetch the files, check their signatures and start the upgrade program; this
// side asks and locks the pages while a download is under way. No widgets. GUI thread only.
#pragma once

#include <array>
#include <string>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

// The page's fixed help text, line by line.
inline constexpr std::array<const char*, 5> kUpgradeHelpLines = {
    "  为了不影响交易的正常通讯，请", "在盘后下载更新最新的版本！", "  下载后系统自动更新并重新运",
    "行！如果下载不成功，请直接到网", "站下载。"};

class UpgradePage {
 public:
  // localVersion: the program's file version, fixed for the program's life.
  UpgradePage(AnswerContext context, std::string localVersion);

  const std::string& LocalVersion() const { return localVersion_; }
  // The offered version (9001 answers replace it).
  const std::string& OfferedVersion() const { return c_.model.system.offeredVersion.Text; }
  // -1, 0, 1 as the offered version is older, the same or newer (numeric parts compared).
  int CompareOffered() const;

  bool btnQueryVerClick();
  // Locks the main page control and asks for the file list; the answers unlock it.
  bool btnDownloadClick();

 private:
  AnswerContext c_;
  const std::string localVersion_;
};

// Versions "a.b.c.d" compared part by part as numbers (missing parts count as 0).
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace deltrex
