// The general order form "通用委托" with its answers and the picks into it, the combination quote
// board lst_Arbit with its records and flashes, and the settings page "组合行情设置" that chooses
// the board's codes.
#pragma once

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "onlinetrade/entrust/general_form_view.h"
#include "onlinetrade/main/combination_board.h"
#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/main/quote_codes.h"

class QComboBox;
class QObject;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace deltrex {

class AnswerReception;
class PageFrame;
class PageNavigator;
class QuoteIntake;
class TCustomNewList;
struct MainTimerState;

// What the pages need of the window, the quote board, the depth picks and the query pages.
class CombinationHost {
 public:
  virtual AnswerReception& Reception() = 0;
  virtual MainTimerState& TimerState() = 0;
  virtual bool TimerRunning() = 0;
  // The file the lists' layouts are kept in, and the window's register of lists by name.
  virtual const std::string& LayoutStore() = 0;
  virtual void AddList(FrameList id, TCustomNewList* list) = 0;
  // The window's "通用委托" button, its settings pages and the quote board's shown page.
  virtual QPushButton* NewCombineEntrustButton() = 0;
  virtual QTabWidget* ConfigPages() = 0;
  virtual QWidget* CurrentQuotePage() = 0;
  virtual QuoteIntake& PriceIntake() = 0;
  virtual double TimeOfDay() = 0;
  // Where the mouse last was over a quote list.
  virtual int PickMouseX() = 0;
  virtual PageNavigator& Navigator() = 0;
  // The order list asked for again.
  virtual void StartRecvTimer() = 0;

 protected:
  ~CombinationHost() = default;
};

class CombinationController {
 public:
  CombinationController(PageFrame& frame, CombinationHost& host);
  ~CombinationController();
  // After the lists exist: the board, the codes page, the form's button and answers.
  void Build();

  // "通用委托": opens the general order form unless one is open.
  void btnNewCombineEntrustClick();
  TfrmnewCombineEntrust* GeneralFormWindow() const { return frmNewCombineEntrust_; }
  CombinationBoard& Combinations() { return *combinationBoard_; }
  // The exchange choice of "组合行情设置": false when refused as too fast.
  bool CboCombineFutuExchTypeChange();
  // The move buttons of the combination codes (selected rows of the two lists).
  void MoveCombinationCodes(std::string (QuoteCodeLists::*move)());
  void MoveCombinationCodesUpDown(bool up);
  // "保存[&O]": false (message shown) when the file cannot be written.
  bool btnPriceSaveCombineClick();
  // A click on a row of lst_Arbit; the price and amount follow after a 100 ms wait.
  void PickCombination(const std::string& row);
  bool CombinationPickWaiting() const { return pickRest_.has_value(); }
  void tmrCombinationPickTimer();
  // The main timer's: a combination record, the flashes aged, the codes to subscribe.
  void ApplyArbiPriceRecord(const std::string& record);
  bool CombinationListShown() const;
  void AgeCombinationFlashes(double timeOfDay);
  std::vector<std::string> VisibleCombinationCodes();

 private:
  void BuildBoardList();
  void BuildCodePage();
  TCustomNewList* AddCodeList(QWidget* page, FrameList id);
  void AddCodeButtons(QWidget* page, QVBoxLayout* buttons);
  TfrmnewCombineEntrust* OpenGeneralForm(bool clearAfterOrder);
  void ShowCombinationRows();
  void ShowAvailableCombinationCodes();

  PageFrame& frame_;
  CombinationHost& host_;
  QPointer<TfrmnewCombineEntrust> frmNewCombineEntrust_;
  std::unique_ptr<CombinationBoard> combinationBoard_;
  QuoteCodeLists combinationCodes_;
  QComboBox* CboCombineFutuExchType = nullptr;
  QPushButton* btnPriceSaveCombine = nullptr;
  QTimer pickTimer_;
  std::optional<CombinationPickRest> pickRest_;
  // The context of the pages' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
