// The widgets of a list window's own panels, drawn from and writing into the window's state: the
// filter bar at the top (start and end account, "统计(T)", "刷新(R)", "查询(F)"), and at the bottom
// the footer line, the filter text with its clear button, and the reload gauge. GUI thread only.
#pragma once

#include <QFrame>
#include <QWidget>

#include "orderclient/windows/list_window.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace corvord {

class TfamQueryBarView : public QWidget {
 public:
  TfamQueryBarView(TfamQueryBar& bar, QWidget* parent);
  ~TfamQueryBarView() override;

  QLabel* lbQuery;
  QLineEdit* edQuery;
  QLabel* Label2;
  QLineEdit* edQuery2;
  QToolButton* btnStat;
  QToolButton* sbtnRef;
  QToolButton* btnQuery;

  // Shows the bar's visibility, buttons, texts and the focus it asks for.
  void Sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Which(QObject* edit) const;
  TfamQueryBar& bar_;
};

// Bottom panel with the clear button and the label of the active filter.
class TFilterTextPanel : public QFrame {
 public:
  TFilterTextPanel(TFatherForm& form, QWidget* parent);
  QToolButton* btnClear;
  QLabel* lbFilter;
  void Sync();

 private:
  TFatherForm& form_;
};

// Bottom panel with the window's footer line.
class TFooterPanel : public QFrame {
 public:
  TFooterPanel(TFatherForm& form, QWidget* parent);
  QLabel* lbFooter;
  void Sync();

 private:
  TFatherForm& form_;
};

// The widgets of one window, made as children of parent and kept in step through the window's
// OnPartChanged until they go.
struct ListPanels {
  TfamQueryBarView* bar = nullptr;
  TFooterPanel* footer = nullptr;
  TFilterTextPanel* filterText = nullptr;
  QProgressBar* gauge = nullptr;
};
ListPanels MakeListPanels(TFatherForm& form, QWidget* parent);
// Unhooks the widgets from the window and deletes them, before the window goes.
void DeleteListPanels(TFatherForm& form, ListPanels& panels);

}  // namespace corvord
