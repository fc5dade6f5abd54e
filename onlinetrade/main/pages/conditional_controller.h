// The conditional order pages: the stop-loss/take-profit page with its parameter panel and the
// dialog "止损止盈委托", the settings page of the stop-loss defaults, and the keys, selection and
// cell colours of the four conditional lists. The logic is the entrust library's; the widgets
// follow the model.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/entrust/stop_defaults.h"
#include "onlinetrade/entrust/stop_orders.h"
#include "onlinetrade/main/pages/focus_targets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace deltrex {

enum class FocusMenuItem;

class AnswerReception;
class ConditionalAnswers;
class PageFrame;
enum class FramePage;
class TCustomNewList;

// What the conditional pages need of the window beyond the frame.
class ConditionalHost {
 public:
  // The conditional answers are registered here.
  virtual AnswerReception& Reception() = 0;
  // The main pages and the settings pages: the defaults are read when their page comes forward.
  virtual QTabWidget* MainPages() = 0;
  virtual QTabWidget* ConfigPages() = 0;
  virtual bool PageShown(FramePage page) = 0;
  virtual void ExpandQuickCode(QWidget* changed, QLineEdit* code) = 0;

 protected:
  ~ConditionalHost() = default;
};

class ConditionalController {
 public:
  ConditionalController(PageFrame& frame, ConditionalHost& host);
  ~ConditionalController();

  ConditionalLists& Lists() { return *lists_; }
  StopDefaults& StopEntrustDefaults() { return *stopDefaults_; }
  StopOrders& StopEntrustOrders() { return *stopOrders_; }
  // After the lists exist: the answers are taken over, the lists, the stop-loss page and the
  // defaults page connected.
  void Build();
  // The conditional lists, the defaults editors, the parameter panel and an open stop-loss
  // dialog again from the model.
  void Sync();
  // The refresh command on a shown conditional list queries it; false when none is shown.
  bool RefreshShownList();
  // The order lists' cancel and detail items on a shown conditional list; false when they are
  // not for one.
  bool OrderListItem(FocusMenuItem item);

 private:
  class AnswerPages;
  void ConnectList(ConditionalKind kind, TCustomNewList* list);
  void ConnectSettingsPages();
  void BuildStopEntrustPage();
  void BuildStopParameters(QWidget* page);
  void BuildStopDefaultsPage();
  QWidget* BuildStopDefaultsEditors(QWidget* page);
  void AddStopDefaultsButtons(QWidget* panel);
  void ConnectStopDefaultsEditors(TCustomNewList* list);
  void SyncStopDefaultsEditors();
  bool ShowStopEntrustDialog(StopEntrustDialog& dialog);

  PageFrame& frame_;
  ConditionalHost& host_;
  std::unique_ptr<AnswerPages> answerPages_;
  std::unique_ptr<ConditionalLists> lists_;
  std::unique_ptr<StopDefaults> stopDefaults_;
  std::unique_ptr<StopOrders> stopOrders_;
  std::unique_ptr<ConditionalAnswers> answers_;
  std::vector<std::pair<QLabel*, const ControlState*>> stopParameters_;
  QLineEdit* EdtStopEntrustCodeConfig = nullptr;
  QComboBox* CboStopEntrustDefaultConfig = nullptr;
  FocusTargets stopDefaultsFocus_;   // the code and the "启用默认" list of the editors
  QSpinBox *SpinEdtStopEntrustAmountConfig = nullptr, *SpinEdtStopLossCountConfig = nullptr,
           *SpinEdtStopProfitCountConfig = nullptr;
  QPushButton *btnStopEntrustConfigAdd = nullptr, *btnStopEntrustConfigModi = nullptr;
  std::function<void()> stopDialogRefresh_;   // set while the stop-loss dialog is shown
  bool syncing_ = false;
  // The context of the pages' connections: last, so that it goes before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
