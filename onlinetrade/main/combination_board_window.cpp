// The main window's side of the general order form and the combination quote board: what the
// controller reaches of the window, the quote board, the depth picks and the query pages.
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

class TfrmMain::Families::CombinationLinks : public CombinationHost {
 public:
  explicit CombinationLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  MainTimerState& TimerState() override { return w_.TimerState(); }
  bool TimerRunning() override { return w_.TimerRunning(); }
  const std::string& LayoutStore() override { return w_.layoutStore_; }
  void AddList(FrameList id, TCustomNewList* list) override { w_.lists_[id] = list; }
  QPushButton* NewCombineEntrustButton() override { return w_.btnNewCombineEntrust; }
  QTabWidget* ConfigPages() override { return w_.PageControlConfig; }
  QWidget* CurrentQuotePage() override { return w_.PageControlPrice->currentWidget(); }
  QuoteIntake& PriceIntake() override { return w_.QuoteBoard().PriceIntake(); }
  double TimeOfDay() override { return w_.hosts_->TimeOfDay(); }
  int PickMouseX() override { return w_.Depth().Picks().MouseX; }
  PageNavigator& Navigator() override { return w_.NavigationPages().Navigator(); }
  void StartRecvTimer() override { w_.Queries().Pages().StartRecvTimer(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectGeneralFormAndCombinations(TfrmMain& w) {
  combinations_ = std::make_unique<CombinationController>(w, Keep(std::make_shared<Families::CombinationLinks>(w)));
  combinations_->Build();
}

}  // namespace deltrex
