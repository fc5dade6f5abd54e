// Answers 5506 to 5510, 5998 and 9001 to 9004: the exchange clocks, the margin-monitoring
// parameters, the general order dialog's code check and orders, the combination codes, the
// system information and the upgrade download. GUI thread only.
//
// Upgrade files land in "DownLoad" of the program folder under the back end's relative names
// (at most two folder levels; names with "..", a root, a drive or control bytes are refused
// before anything is written). The upgrade program starts only when every file checks against
// its detached Ed25519 signature ("name.sig") under the configured public key.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {

// The general order dialog's fields an order answer may send the focus to.
enum class GeneralFormFocus { None, Exchange, Amount, Price };

// The general order dialog's part these answers write.
struct GeneralFormAnswerState {
  bool CodeCheckPassed = true;
  std::string CodeCheckText, StatxHint;   // UTF-8
  std::array<std::string, 12> ArbitCodeFields;
  std::string CombineContractId;   // GBK
  bool CanConfirm = true;   // the confirm button takes a click
  bool AmountCanFocus = true, PriceCanFocus = true, ExchtypeCanFocus = true;
  int AmountTabOrder = 0, PriceTabOrder = 1;
  GeneralFormFocus Focused = GeneralFormFocus::None;
};

class SystemPages {
 public:
  virtual ~SystemPages() = default;
  virtual int Today() = 0;
  // The open general order dialog, or null.
  virtual GeneralFormAnswerState* GeneralOrderForm() = 0;
  virtual void QueryEntrust() = 0;
  virtual void QueryTodayEntrust() = 0;
  virtual void QueryHold() = 0;
  virtual bool HoldTabShown() = 0;   // the lower page control shows the holdings
  virtual void ScrollEntrustListToTop() = 0;
  virtual void ShowSettingsPage() = 0;
  // Starts the upgrade program of the program folder (no shell); false with the reason.
  virtual bool StartUpgradeProgram(const std::string& programDir, std::string& error) = 0;
  virtual void CloseMainWindow() = 0;
};

// The '\'-separated parts of a back-end file name (GBK).
std::vector<std::string> DownloadNameParts(std::string_view name);
// True for a relative name of at most two '\'-separated folder levels without "..", ".",
// empty parts, '/', ':' or control bytes.
bool SafeDownloadName(std::string_view name);
// The 32-byte key of "[Upgrade] PublicKey" (64 hexadecimal digits) of the settings file; nothing
// when it is missing or malformed.
std::optional<std::string> LoadUpgradePublicKey(std::string_view iniFile);
// Inflates every "*.Zzip" (exactly that case) in the folder and two levels of sub-folders beside
// itself; an output past maxBytes or a broken stream throws.
int UnpackDownloads(const std::string& dir, std::size_t maxBytes);

inline constexpr std::size_t kMaxUnpackedFile = 512u << 20;

class SystemAnswers {
 public:
  // publicKey: the raw Ed25519 key the upgrade files must check against; empty: download only.
  SystemAnswers(AnswerContext context, SystemPages& pages, std::string publicKey = {})
      : c_(context), pages_(pages), publicKey_(std::move(publicKey)) {}
  void Register(AnswerReception& reception);
  void Handle(TFunctionNumber function);

 private:
  void ExchangeTimes(const StringList& rows);
  void CodeCheck(const StringList& rows);
  void CombineOrder(const StringList& rows);
  void CombineCodes(const StringList& rows);
  void FileList(const StringList& rows);
  void RequestNextFile();
  void FileArrived();
  void FinishDownload();
  std::string DownloadDir() const;

  AnswerContext c_;
  SystemPages& pages_;
  std::string publicKey_;
};

}  // namespace deltrex
