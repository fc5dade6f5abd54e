// The contract price window "合约价位查询": every buy and sell price level of one Shanghai contract
// with its volume and the two totals, by the engine's price-level query, repeated at an interval
// when asked. A query left without its final package is given up after a time-out, so one lost
// answer does not refuse every later query. Main thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orderclient/windows/board_host.h"
#include "platform/tree_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace corvord {

// One price level as the engine delivers it.
struct PriceLevel {
  double price = 0;
  std::int32_t volume = 0;
};

// The engine's price-level query as the window drives it.
class PriceLevelEngine {
 public:
  virtual ~PriceLevelEngine() = default;
  // The login has the price-level query right.
  virtual bool HasPriceLevelRight() = 0;
  virtual std::string CurrentPriceCode() = 0;
  virtual void SetCurrentPriceCode(const std::string& code) = 0;
  // The window's ShowLevels becomes the engine's callback; an empty function clears it.
  virtual void SetLevelsDisplay(std::function<void(const std::vector<PriceLevel>& buy,
                                                   const std::vector<PriceLevel>& sell)> display) = 0;
  // Starts the query of the current code; false while the previous one is still open.
  virtual bool RefreshLevels() = 0;
  // Gives up the open query: what arrived so far is shown and the next query may go out.
  virtual void GiveUpLevels() = 0;
  // Milliseconds since system start.
  virtual std::uint32_t TickCount() = 0;
  // The futures of exchange '3'.
  virtual std::vector<std::string> ShanghaiFutures() = 0;
};

class TDeepsPrice;

// The engine's price-level cache behind the window; the right, the clock and the contract list
// come from the data module.
class DeepsPriceLevels : public PriceLevelEngine {
 public:
  DeepsPriceLevels(TDeepsPrice& depth, std::function<bool()> right, std::function<std::uint32_t()> clock,
                   std::function<std::vector<std::string>()> shanghaiFutures);
  bool HasPriceLevelRight() override { return right_ ? right_() : false; }
  std::string CurrentPriceCode() override;
  void SetCurrentPriceCode(const std::string& code) override;
  void SetLevelsDisplay(std::function<void(const std::vector<PriceLevel>&, const std::vector<PriceLevel>&)> d) override;
  bool RefreshLevels() override;
  void GiveUpLevels() override;
  std::uint32_t TickCount() override { return clock_ ? clock_() : 0; }
  std::vector<std::string> ShanghaiFutures() override { return futures_ ? futures_() : std::vector<std::string>(); }

 private:
  TDeepsPrice& depth_;
  std::function<bool()> right_;
  std::function<std::uint32_t()> clock_;
  std::function<std::vector<std::string>()> futures_;
};

class TCodePrice_Form : public QWidget {
 public:
  // An open query older than this is given up when the next one is asked.
  static constexpr std::uint32_t kGiveUpMs = 10000;

  TCodePrice_Form(PriceLevelEngine& engine, BoardHost& host, const std::string& focusedBoardCode,
                  QWidget* parent = nullptr);
  ~TCodePrice_Form() override;

  void Query();
  void btnQurtyClick() { Query(); }
  void timSleepRefTimer() { Query(); }
  void SelectContract(const std::string& code);
  void ShowResponse(const std::string& text);
  void ShowLevels(const std::vector<PriceLevel>& buy, const std::vector<PriceLevel>& sell);
  void ckAutoRefClick();
  void sedRefSleepChange();
  void LoadSettings();
  void SaveSettings();
  void FormClose();

  // The combo box: offered codes, the text.
  std::vector<std::string> ECodeItems;
  std::string ECode;
  std::string lbHint, lbRsp;
  bool ckAutoRef = false;
  int sedRefSleep = 10;
  int sedMin = 1;
  plat::TreeList* dxCodePrice;
  QTimer* timSleepRef;
  // What the user sees of the fields above.
  QComboBox* cbCode;
  QPushButton* btnQurty;
  QLabel *lbHintText, *lbRspText;
  QCheckBox* ckAutoRefBox;
  QSpinBox* sedRefSleepBox;
  // The widgets into the fields, and the fields onto the widgets.
  void Pull();
  void Push();

 protected:
  // The close box stores the settings and stops the queries as the owner's close does.
  void closeEvent(QCloseEvent* event) override;

 private:
  PriceLevelEngine& engine_;
  BoardHost& host_;
  std::uint32_t lastQuery_ = 0;
  bool hasLast_ = false;
  std::map<std::string, std::uint32_t> sentAt_;   // when each contract's open query went out
};

}  // namespace corvord
