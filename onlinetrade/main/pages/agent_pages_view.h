// The widgets of the agent ticket page and of the agent settings page, copied from the model by
// Sync and handing their events to the ticket and the groups page.
#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/main/pages/frame_lists.h"
#include "onlinetrade/protocol/session_model.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace deltrex {

class AgentHost;
class PageFrame;
class TCustomNewList;

class AgentPagesView : public QObject {
 public:
  AgentPagesView(PageFrame& frame, AgentHost& host, AgentTicket& ticket, AgentGroups& groups, QWidget* ticketPage,
                 QWidget* configPage);

  bool eventFilter(QObject* watched, QEvent* e) override;
  // The settings page's lists by name.
  std::vector<std::pair<FrameList, TCustomNewList*>> SettingsLists() const;
  // The ticket's price edit, whose own selection the quote clicks ask about.
  QLineEdit* PriceEdit() const { return price_; }
  // The agent order list, a table of the page rather than one of the window's lists.
  QWidget* OrderTable() const;
  void Sync();

 private:
  // The order fields of the hint panel.
  struct HintFields {
    QLineEdit *code, *amount, *price;
    QComboBox *bs, *hd;
  };
  static void Items(QComboBox* box, const StringList& items, int index);
  static void Rows(QTableWidget* list, const StringList& rows, int columns);
  static bool Rows(TCustomNewList& list, const StringList& rows);
  TCustomNewList* BandedList(QWidget* parent, FrameList id);
  static QTableWidget* Table(QWidget* parent, const char* name, std::initializer_list<const char*> headers);
  QPushButton* Button(QWidget* parent, QLayout* into, const char* name, const char* caption, std::function<void()> run);
  static QVBoxLayout* Column(QWidget* page);
  std::vector<int> Selection(QTableWidget* list);

  void BuildTicket(QWidget* page);
  void BuildCheckGroup(QWidget* page, QBoxLayout* row);
  HintFields BuildHintFields(QGridLayout* grid);
  QLineEdit* HintEdit(QGridLayout* grid, const char* name, ControlState& state, const char* caption, int row);
  QComboBox* HintCombo(QGridLayout* grid, const char* name, const ControlState& state, const char* caption, int row);
  int BuildHintLabels(QGridLayout* grid, int row);
  void BuildHintButtons(QGridLayout* grid, int row);
  void ConnectHintFields(QWidget* page, const HintFields& f);
  void BuildOrderList(QWidget* page, QBoxLayout* row);
  void BuildOrderListButtons(QVBoxLayout* list);
  void RegisterFields(QWidget* code, QWidget* bs, QWidget* hd, QWidget* amount, QWidget* price);
  void PassMarks();
  void BuildConfig(QWidget* page);

  PageFrame& frame_;
  AgentHost& host_;
  AgentTicket& t_;
  AgentGroups& g_;
  SessionModel& m_;
  AgentModel& a_;
  bool syncing_ = false;
  QGroupBox* checkBox_ = nullptr;
  QComboBox *checkClient_ = nullptr, *groupBox_ = nullptr, *clientBox_ = nullptr;
  QPushButton *checkButton_ = nullptr, *maxDetail_ = nullptr, *saveOrder_ = nullptr, *modiGroup_ = nullptr;
  QWidget *hint_ = nullptr, *listPanel_ = nullptr;
  QLabel *type_ = nullptr, *unit_ = nullptr;
  QTableWidget *checked_ = nullptr, *orders_ = nullptr;
  TCustomNewList *groups_ = nullptr, *members_ = nullptr, *clients_ = nullptr;
  QCheckBox *hedge_ = nullptr, *detail_ = nullptr;
  QLineEdit* price_ = nullptr;
  std::vector<std::pair<QLineEdit*, ControlState*>> edits_;
  // The ticket's checked fields with the controls the marks name them by.
  std::vector<std::pair<ModelField, QWidget*>> checkedFields_;
  std::vector<std::pair<QLabel*, const ControlState*>> labels_;
};

}  // namespace deltrex
