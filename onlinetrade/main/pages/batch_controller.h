// The batch ticket and the pre-entered orders page: their widgets copied from the model, the
// batch timer, the field checks in the input-field registry, the order answers handed on after
// the window's own handling, and the question before a running batch's page is left.
#pragma once

#include <QTimer>

#include <memory>
#include <vector>
#include <string_view>

#include "onlinetrade/entrust/batch_orders.h"
#include "onlinetrade/entrust/pre_entered.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QObject;
class QTabWidget;
class QWidget;

namespace deltrex {

class AgentTicket;
class AnswerReception;
class BatchPagesView;
class PageFrame;

// What the batch pages need of the window and of the other pages.
class BatchHost {
 public:
  virtual AnswerReception& Reception() = 0;
  // The batch detail is asked as the agent ticket asks its own.
  virtual AgentTicket& AgentTicketPage() = 0;
  virtual void ExpandQuickCode(QLineEdit* edit, std::string_view name) = 0;
  // The main pages and the order pages, whose change a running batch may refuse.
  virtual QTabWidget* MainPages() = 0;
  virtual QTabWidget* EntrustPages() = 0;

 protected:
  ~BatchHost() = default;
};

class BatchController {
 public:
  BatchController(PageFrame& frame, BatchHost& host);
  ~BatchController();
  BatchController(const BatchController&) = delete;
  BatchController& operator=(const BatchController&) = delete;

  BatchTicket& BatchPage() { return *batchTicket_; }
  PreEnteredOrders& PreEnteredPage() { return *preEntered_; }
  void QueryBatchEntrust();
  // An order answer names a pre-entered order; the page knows its own by sequence number.
  void SetPreEntrustStatus(int number, char status);
  void LoadPreEntrustList();

  // A quote record's fields on the pre-entered ticket (its best prices and limits) and on the
  // batch ticket (its limits), each only while its page is in front with that contract.
  void ApplyPreEnteredQuote(const std::vector<std::string>& fields);
  void ApplyBatchQuote(const std::vector<std::string>& fields);

  // After the agent pages: the order and agent answers are handed on to these pages.
  void Connect();
  void Sync();
  // The pre-entered page's hint panel beside its fields or the one under them; null before made.
  QWidget* PreEnteredHint(bool beside) const { return beside ? preEnteredSideHint_ : preEnteredUnderHint_; }
  // The pre-entered ticket's input of a field; null before the page is made.
  QWidget* PreEnteredField(const TicketField& field) const;

 private:
  QWidget* preEnteredSideHint_ = nullptr;
  QWidget* preEnteredUnderHint_ = nullptr;
  // Sent, void and resend, as the page shows them.
  QCheckBox* preEnteredFilters_[3] = {nullptr, nullptr, nullptr};
  void ConnectAnswers();
  void GuardPageChanges();
  void BuildBatchTicket();
  void PlaceBatchList(QWidget* page, QWidget* ticket);
  void ConnectBatchList();
  void BuildPreEnteredPage();
  void BuildPreEnteredHints(QWidget* page, QGridLayout* g);
  void BuildPreEnteredButtons(QGridLayout* g);
  void KeepPreEnteredFilters(QWidget* page);
  void KeepPreEnteredPageOption();
  void FollowFinishedPreEnteredRun();
  void ConnectPreEnteredList();
  void BatchCancelSelected();
  void BatchDetail();
  void TakePreSelection();
  bool ShowPreEntrustModify(PreEntrustModifyDialog& dialog);

  PageFrame& frame_;
  BatchHost& host_;
  std::unique_ptr<BatchTicket> batchTicket_;
  std::unique_ptr<PreEnteredOrders> preEntered_;
  QTimer TmrBatch;
  // The context of the pages' connections and the owner of their views: gone before the
  // members they use.
  std::unique_ptr<QObject> signals_;
  BatchPagesView* batchView_ = nullptr;
  BatchPagesView* preView_ = nullptr;
  bool vetoing_ = false;   // a refused page change is being undone
};

}  // namespace deltrex
