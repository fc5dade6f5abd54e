// The quote boards in the main window: the futures and combination boards over the data module's
// quote feed, fed by the feed's writes while their market tab shows, filling the two tickets on a
// click; the contract price window on the board's focused contract; and the quick-order keys over
// the boards and the order ticket. Main thread only.
#pragma once

#include <memory>

#include "orderclient/shell/main_form.h"
#include "orderclient/windows/board_host.h"

namespace corvord {

class MainWindowKit;
class ShellWiring;
class TDM;
class TMarketPrice_Form;
class TCmbMarketPrice_Form;
class TCodePrice_Form;
class TQuickOrders;

// Reads the boards' options of Config.ini.
BoardOptions ReadBoardOptions(const std::string& configIni);

class MainBoards {
 public:
  MainBoards(TDM& dm, ShellWiring& wiring, MainWindowKit& kit);
  ~MainBoards();
  MainBoards(const MainBoards&) = delete;
  MainBoards& operator=(const MainBoards&) = delete;

  // Adds the boards' makers, the depth panel, the focused quotes and the contract price window
  // to the window's parts.
  void AddTo(MainWindowParts& parts);
  // Connects the window (the feed starts writing into the boards, the quick-order keys are
  // installed); nullptr closes the boards and disconnects before the window goes.
  void Attach(TfrmMain* main);

  TMarketPrice_Form* FuturesBoard() const;
  TCmbMarketPrice_Form* CmbBoard() const;
  BoardEngine& Engine();
  TQuickOrders* QuickOrders() const;
  // After the options dialog's OK: the quick-order keys and the boards' fill choices from
  // configIni, the volume multiples and the switch codes as they stand now.
  void ReloadOptions(const std::string& configIni);
  // "上交所深度行情" once opened (nullptr before).
  TCodePrice_Form* PriceWindow() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace corvord
