/*
 * Connects the quote board controller to the main window: each call the controller makes through
 * QuoteBoardHost is passed on to the window's timer state, tickets, batch orders, depth window or
 * combination pages. The adapter keeps no state of its own, so its answers are the window's
 * current ones.
 */
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

#include <QCheckBox>

namespace deltrex {

// The quote board's side of the window: the quote panel, the main timer, and the tickets, the
// depth window and the combination board it feeds.
class TfrmMain::Families::QuoteBoardLinks : public QuoteBoardHost {
 public:
  // Holds the window by reference, so the window must outlive this object.
  explicit QuoteBoardLinks(TfrmMain& w) : w_(w) {}
  QTabWidget* QuotePageControl() override { return w_.PageControlPrice; }
  MainTimerState& TimerState() override { return w_.TimerState(); }
  bool TimerRunning() override { return w_.TimerRunning(); }
  bool BoardShown() override { return w_.ShowQuoteBoard; }
  double TimeOfDay() override { return w_.hosts_->TimeOfDay(); }
  QuoteHintTicket* NormalTicketQuotes() override { return w_.NormalTicketQuotes; }
  bool CombinePriceChecked() override { return w_.CheckBoxCombinePrice->isChecked(); }
  void ApplyPreEnteredQuote(const std::vector<std::string>& fields) override {
    // While there is no batch controller the record is dropped; nothing is kept for later.
    if (w_.f_->batches_) w_.f_->batches_->ApplyPreEnteredQuote(fields);
  }
  void ApplyBatchQuote(const std::vector<std::string>& fields) override {
    if (w_.f_->batches_) w_.f_->batches_->ApplyBatchQuote(fields);
  }
  void FillDepthFromRecord(const std::vector<std::string>& fields) override { w_.Depth().FillDepthFromRecord(fields); }
  bool CombinationListShown() override { return w_.CombinationPages().CombinationListShown(); }
  std::vector<std::string> VisibleCombinationCodes() override { return w_.CombinationPages().VisibleCombinationCodes(); }
  void AgeCombinationFlashes(double timeOfDay) override { w_.CombinationPages().AgeCombinationFlashes(timeOfDay); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::CreateQuoteBoard(TfrmMain& w) {
  // The controller gets the adapter through Keep and is stored in the member before Build runs.
  quoteBoard_ = std::make_unique<QuoteBoardController>(w, Keep(std::make_shared<Families::QuoteBoardLinks>(w)));
  quoteBoard_->Build();
}

}  // namespace deltrex
