// DrawViewMenu: the context menu of a chart view. It owns the items, their hot-key captions, the
// state shown before the menu opens, the user-block submenu and the commands that need only the
// view's instrument and window; everything else goes back to the view through DrawViewMenuHost.
// GUI thread only.
#pragma once

#include <memory>

#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

class QAction;
class QMenu;
class QWidget;

namespace zenterm {

class InstrumentPicker;
class ShellContext;

class DrawViewMenuHost {
 public:
  virtual ~DrawViewMenuHost() = default;
  // The menu's parent and the owner of its dialogs.
  virtual QWidget* MenuParent() = 0;
  virtual plat::HWND ViewHandle() const = 0;
  virtual STKPTR MenuStock() const = 0;
  virtual InstrumentPicker* MenuPicker() const = 0;
  // The view's page frame and block table.
  virtual ShellContext& MenuShell() const = 0;
  // Asks the page for another form: 0 report, 1 tick, 2 minutes, 3 K-line, 5 news.
  virtual void ShowPaneForm(int form) = 0;
  virtual void RunViewKey(int key) = 0;
  virtual void ShowInstrument(const STKPTR& stock) = 0;
  virtual void AddToBlock(int block) = 0;
  virtual bool IsLinked() const = 0;
  virtual void ToggleLinked() = 0;
  virtual bool InfoWindowChecked() const = 0;
  virtual void ToggleInfoWindow() = 0;
  virtual void ExtractBigOrders() = 0;
  virtual void ToggleBrokerQueue() = 0;
  virtual void PrintChart() = 0;
};

struct DrawViewMenuItems {
  QAction* back = nullptr;
  QAction* reportForm = nullptr;
  QAction* tickForm = nullptr;
  QAction* minuteForm = nullptr;
  QAction* klineForm = nullptr;
  QAction* newsForm = nullptr;
  QAction* detailForm = nullptr;
  QAction* barForm = nullptr;
  QAction* changeInstrument = nullptr;
  QMenu* addToBlock = nullptr;
  QAction* addAlarm = nullptr;
  QAction* analysis = nullptr;
  QMenu* combinations = nullptr;
  QAction* panes[4] = {};   // one to four panes
  QAction* infoWindow = nullptr;
  QAction* bigOrders = nullptr;
  QAction* brokerQueue = nullptr;
  QAction* link = nullptr;
  QAction* print = nullptr;
  QAction* properties = nullptr;
};

class DrawViewMenu {
 public:
  explicit DrawViewMenu(DrawViewMenuHost& host);
  ~DrawViewMenu();

  QMenu* Menu() const { return menu_.get(); }
  const DrawViewMenuItems& Items() const { return items_; }
  // Checks, visibility and the block submenu as they stand before the menu opens.
  void Prepare();
  void Popup(int x, int y);
  void UpdateHotkeyCaptions();
  void ShowLinked(bool linked);
  void ShowInfoWindow(bool checked);
  void ShowBrokerQueue(bool shown);

  // 后退: an Esc to the focused child of the view, else to the view.
  void GoBack();
  // 变更商品: the picker's choice becomes the view's instrument.
  void ChangeInstrument();
  // 加入预警: the price alarm dialog for the view's instrument.
  void AddAlarm();

 private:
  void Build();
  void RebuildBlockMenu();

  DrawViewMenuHost& host_;
  std::unique_ptr<QMenu> menu_;
  DrawViewMenuItems items_;
};

}  // namespace zenterm
