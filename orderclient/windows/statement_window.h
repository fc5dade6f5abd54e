// The settlement statement window "结算单查询": the statement of the chosen day as plain text,
// queried again every time the window becomes active, and saved as a text file. Not a list
// window; it is freed when closed. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_host.h"

namespace corvord {

// What the statement window asks of the engine.
class StatementPort {
 public:
  virtual ~StatementPort() = default;
  // The statement query of the day ("YYYY-MM-DD"); true when it went out.
  virtual bool QuerySettlement(const std::string& date) = 0;
  // The account the statements are queried for.
  virtual std::string QueryAccount() = 0;
  // The trading date of the login reply ("YYYY-MM-DD").
  virtual std::string TradingDate() = 0;
  // Today ("YYYY-MM-DD"), the latest day the date picker offers.
  virtual std::string Today() = 0;
};

class TDM;

// The data module as the statement window sees it.
class DataModuleStatementPort final : public StatementPort {
 public:
  explicit DataModuleStatementPort(TDM& dm) : dm_(dm) {}
  bool QuerySettlement(const std::string& date) override;
  std::string QueryAccount() override;
  std::string TradingDate() override;
  std::string Today() override;

 private:
  TDM& dm_;
};

class TBalanceFind_Form {
 public:
  static constexpr const char* kQuerying = "正在查询，请稍等...";

  TBalanceFind_Form(ListEngine& engine, StatementPort& port);

  const std::string& Caption() const { return caption_; }
  std::string eDate;      // the date picker's day, "YYYY-MM-DD"
  std::string MaxDate;    // today
  std::string moBalanceView;
  int CaretPos = 0;
  // The main window frees the window and clears its reference.
  std::function<void()> OnClosed;

  void FormActivate() { btnQueryClick(); }
  void btnQueryClick();
  // The engine's notification after the last piece of a statement.
  void ShowStatement(const TBalance& statement);
  // Through the save dialog; false when cancelled or not written.
  bool btnSaveClick();
  void FormClose();

 private:
  ListEngine& engine_;
  StatementPort& port_;
  std::string caption_ = "结算单查询";
};

}  // namespace corvord
