// Per-contract defaults of the stop-loss/take-profit dialog kept by the back end (5435 save,
// 5436 delete, 5437 query): the settings page's editors and buttons over the SessionModel, and
// the lookup the dialog's code check makes. Rows "code|active|hands|loss count|profit count|"
// (GBK). GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

// The values an active default fills into the dialog.
struct StopDefault {
  std::string Hands, LossCount, ProfitCount;
};
// The active default of a code (compared trimmed and upper-cased); none when absent or inactive.
std::optional<StopDefault> ActiveStopDefault(const ListRows& defaults, std::string_view codeGbk);

std::string StopDefaultQueryBody(const TROperator& op);

class StopDefaults {
 public:
  explicit StopDefaults(AnswerContext& context);

  ListRows& List() { return c_.model.stopCodeRows; }
  // The code editor takes input only while adding.
  bool CodeEnabled() const {
    return c_.model.stopDefaults.editable && c_.model.dialogs.stopDefaultsCode.Enabled;
  }

  void btnStopEntrustConfigAddClick();
  void btnStopEntrustConfigModiClick();
  void btnStopEntrustConfigDeleClick();
  void ShowStopDefaults();
  bool Query();
  // The query once per login, the first time the settings page shows.
  void SettingsPageShown();

 private:
  bool Send(TFunctionNumber fn, std::string body);
  void SetMode(bool editing, bool codeOpen);
  void ResetEditors();

  AnswerContext& c_;
  bool queried_ = false;
};

}  // namespace deltrex
