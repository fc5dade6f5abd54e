// The main window's side of the batch ticket and of the pre-entered orders page: what the pages
// reach of the window and of the agent ticket, and the pages made after the agent pages.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

class TfrmMain::Families::BatchLinks : public BatchHost {
 public:
  explicit BatchLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  AgentTicket& AgentTicketPage() override { return w_.Agents().AgentTicketPage(); }
  void ExpandQuickCode(QWidget* changed, QLineEdit* code) override { w_.SettingsPages().ExpandQuickCode(changed, code); }
  QTabWidget* MainPages() override { return w_.PageControlHalvix; }
  QTabWidget* EntrustPages() override { return w_.PageControlEntrust; }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectBatchPages(TfrmMain& w) {
  batches_ = std::make_unique<BatchController>(w, Keep(std::make_shared<Families::BatchLinks>(w)));
  batches_->Connect();
}

}  // namespace deltrex
