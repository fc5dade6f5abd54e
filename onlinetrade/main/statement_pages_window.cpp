// The main window's side of the statement and upgrade pages: what they reach of the other pages.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"
#include "onlinetrade/main/pages/statement_controller.h"

namespace deltrex {

class TfrmMain::Families::StatementLinks : public StatementHost {
 public:
  explicit StatementLinks(TfrmMain& w) : w_(w) {}
  bool QueryThrottle() override { return w_.Queries().Pages().QueryThrottle(); }
  std::string FileVersion() override { return w_.hosts_->FileVersion(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::BuildStatements(TfrmMain& w) {
  statements_ = std::make_unique<StatementController>(w, Keep(std::make_shared<Families::StatementLinks>(w)));
  statements_->Build();
}

}  // namespace deltrex
