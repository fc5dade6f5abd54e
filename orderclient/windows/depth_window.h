// The depth window "5档行情" docked in the quote board: the five asks over the five bids of the
// board's focused contract, a volume bar in each volume cell, a red line between asks and bids
// and a strip above the levels comparing the ten volumes. And the depth-quote login "上期所深度行
// 情登录" that connects the engine's depth link. Main thread only.
#pragma once

#include <QWidget>

class QAction;
class QMenu;

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orderclient/windows/board_host.h"
#include "platform/tree_list.h"

namespace corvord {

class TMarketPrice_Form;

// The ten rows top to bottom: 卖⑤ .. 卖①, 买① .. 买⑤.
inline constexpr int kDepthRows = 10;
// Level (1-5) and side ('3' ask, '1' bid) of a row.
int DepthRowLevel(int row);
bool DepthRowIsAsk(int row);
// The row's volume of the record.
std::int32_t DepthRowVolume(const RecSingleQuote& rec, int row);

struct DepthScales {
  double strip = 0;    // pixels per lot in the strip
  double column = 0;   // pixels per lot in the volume column
};
DepthScales CalcDepthScales(const RecSingleQuote& rec, int clientWidth, int volColumnWidth);

// One coloured segment of the strip.
struct StripSegment {
  int left = 0;
  int width = 0;
  plat::COLORREF color = 0;
};
// Asks of levels 5..1 in the fall colour, then bids of levels 1..5 in the rise colour, each one
// pixel after the previous one's end (the first at 0).
std::vector<StripSegment> VolumeStrip(const RecSingleQuote& rec, double scale, const BoardOptions& o);
// Per channel (grid x blend + colour x (255 - blend)) / 255.
plat::COLORREF BlendBar(plat::COLORREF grid, plat::COLORREF color, int blend);

class TfrmDeepMarket : public QWidget {
 public:
  // configFile: Config.ini ([DeepMarket] Width, Blead); layoutFile: the grid layout (DeepMarket.Ini).
  TfrmDeepMarket(BoardEngine& engine, TMarketPrice_Form& board, const BoardOptions& options, std::string configFile,
                 std::string layoutFile, QWidget* parent = nullptr);
  ~TfrmDeepMarket() override;

  void SetOptions(const BoardOptions& o) { options_ = o; }
  void ShowQuote(const RecSingleQuote& rec);
  const RecSingleQuote& Quote() const { return quote_; }
  const std::string& CodeLabel() const { return codeLabel_; }
  void CalcScales();
  const DepthScales& Scales() const { return scales_; }
  void FitColumns();
  // The first visible row of a grid showing `fit` rows.
  static int FirstVisibleRow(int fit);
  // The bar of a row's volume cell, aligned to the cell's right edge.
  int BarWidth(int row) const;
  std::vector<StripSegment> Strip() const;
  void DblClickRow(int row);
  void ApplyGridStyle();
  int Blead() const { return blead_; }

  plat::TreeList* dxTLDeep;
  QMenu* DeepPopup;
  QAction* nShowHead;   // "显示列头"
  int colName = 0, colPrice = 0, colVol = 0;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void DrawCell(plat::TreeListCellDraw& cell);

  BoardEngine& engine_;
  TMarketPrice_Form& board_;
  BoardOptions options_;
  std::string configFile_;
  std::string layoutFile_;
  RecSingleQuote quote_;
  std::string codeLabel_;
  DepthScales scales_;
  int blead_ = 160;
};

// The engine's depth link as the login dialog drives it.
class DepthLoginEngine {
 public:
  virtual ~DepthLoginEngine() = default;
  // Creates the depth link without proxy and connects it; the engine logs in with the account.
  virtual void ConnectDepth(const std::string& address, int port, const std::string& account,
                            const std::string& password) = 0;
  virtual void Beep() = 0;
};

// The longest depth-login account and password that go out.
inline constexpr std::size_t kDepthAccountMaxLength = 16;
inline constexpr qsizetype kDepthPasswordMaxLength = 20;

class TfrmDeepQuoteLogin {
 public:
  static constexpr int kLoginTimeoutMs = 20000;
  // savePassword: [系统设置] isSave. startTimer starts (ms > 0) or stops (0) the 20 s time-out,
  // which calls timOutTimer.
  TfrmDeepQuoteLogin(DepthLoginEngine& engine, BoardHost& host, std::string configFile, bool savePassword,
                     std::function<void(int ms)> startTimer);
  ~TfrmDeepQuoteLogin();

  std::string edUser, edPsw, edIP, edPort;
  bool ckSaveUser = true;
  bool btnLoginEnabled = true;
  std::string status;
  // Set when the dialog closes: 1 OK, 2 Cancel, 0 still open.
  int modalResult = 0;
  // The field the last warning focused ("edUser", "edPsw", "edIP", "edPort").
  std::string focused;

  void btnLoginClick();
  void btnCancelClick() { modalResult = 2; }
  void LoginDone(const std::string& code);
  void timOutTimer();
  // Writes the fields back (FormDestroy).
  void Save();

 private:
  DepthLoginEngine& engine_;
  BoardHost& host_;
  std::string configFile_;
  bool savePassword_;
  std::function<void(int)> startTimer_;
  bool saved_ = false;
};

}  // namespace corvord
