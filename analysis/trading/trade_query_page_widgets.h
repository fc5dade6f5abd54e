// The query page's widgets (tabs, date fields, statement kind, 查询, 打印, the result text and the
// password page) over the query page's model; the rules are those of trade_query_page.h.
// GUI thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>

#include <string>

#include "analysis/trading/trade_query_page.h"

class QVBoxLayout;

namespace zenterm {

class QueryPageWidgetsHost : public PasswordPageHost {
 public:
  // "yyyymmdd" of the session's trading day.
  virtual std::string TradeDate() const = 0;
  virtual bool HasCfmmc() const = 0;
  // 监控中心结算单: the library's result (0 asked; the answer comes as an event).
  virtual int QueryCfmmc() = 0;
  // 查询 with the page's dates (the answer comes as an event).
  virtual void RunQuery(int tab, const QueryPageModel& page) = 0;
  // 打印 of the result text.
  virtual void PrintResult(const std::string& text) = 0;
  // The bound library's entry points (the password change goes to it).
  virtual const TradeAdapterTable& Table() const = 0;
};

class QueryPageWidgets {
 public:
  QueryPageWidgets(QWidget* parent, QueryPageWidgetsHost& host);
  ~QueryPageWidgets();

  QueryPageModel model;
  PasswordFields password;
  int tab = kQueryFunds;

  QWidget* page;
  QTabBar* Tabs;              // the tabs of XPTabControl2
  QWidget* Panel17;           // queries
  QLabel *Label6, *Label16, *Label22;
  QLineEdit *XPEdit3, *XPEdit11;
  QRadioButton *XPRadioButton6, *XPRadioButton7;   // 日结单, 月结单
  QPushButton *XPButton27, *XPButtonPrint;          // 查询, 打印
  QPushButton* XPButtonCFMMC;                       // 监控中心结算单
  QPlainTextEdit* XPMemo3;
  QWidget* Panel15;           // password change
  QComboBox* XPComboBox2;
  QLineEdit *XPEdit8, *XPEdit9, *XPEdit10;
  QPushButton* XPButton25;    // 修改

  // A tab chosen: its dates and fields.
  void ChooseTab(int index);
  // 修改: the fields read, checked and sent; the page shows what is left of them.
  int ChangePassword();
  // The controls show the model.
  void Render();

 private:
  // The query tabs' dates, buttons and result; the password change page; the handlers.
  void BuildQueries(QVBoxLayout* column);
  void BuildPasswordPage(QVBoxLayout* column);
  void Connect();

  QueryPageWidgetsHost& host_;
  bool showing_ = false;
};

}  // namespace zenterm
