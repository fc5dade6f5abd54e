// The bank transfer page's widgets by their form names, made inside the trading panel's place
// for the page (XPTabControl3). They mirror the BankTab model: Render copies the model into them,
// their edits and clicks go back through the tab's handlers. Private to the trading panel's
// sources. GUI thread only.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <string>

#include "analysis/trading/trade_bank_tab.h"

namespace zenterm {

class BankTabWidgets {
 public:
  // place: the page's widget; fallback: Label18's text when the library has no bank functions.
  BankTabWidgets(QWidget* place, BankTab& tab, BankPage& page);
  ~BankTabWidgets();
  BankTabWidgets(const BankTabWidgets&) = delete;
  BankTabWidgets& operator=(const BankTabWidgets&) = delete;

  void Render();
  // The page's tabs and the transfer panel laid out for the page's size.
  void Resize();
  std::function<std::string()> fallbackText;

  QWidget* place;
  QTabBar* XPTabControl3;
  QWidget* PanelBank1;
  QLabel* Label18;
  QWidget* PanelBank;
  QComboBox* XPComboBoxBank;
  QLabel* LabelBankNotice;
  QLineEdit* XPEditBank1;
  QLineEdit* XPEditBank2;
  QLineEdit* XPPriceEditBank2;
  QLabel* PanelBank2;
  QLabel* PanelBank3;
  QPushButton* XPButtonBank1;
  QPushButton* XPButtonBank2;
  QPushButton* XPButtonBank3;
  QPushButton* XPButtonBank4;
  QPushButton* XPButtonBankQuery;
  QPlainTextEdit* XPMemoBank;
  QLabel* LabelBank[6];

 private:
  BankTab& tab_;
  BankPage& page_;
  bool rendering_ = false;
  // Lays the page out again whenever its place is resized.
  QPointer<QObject> resizeFilter_;
};

}  // namespace zenterm
