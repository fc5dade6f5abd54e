// TQuoteOptionDlg ("参数设置"): the display parameters of the trend and K-line charts and of the
// quote window. The options command fills it from the saved defaults; the view property
// commands fill it from one view, hide what does not apply and read the controls back. OK
// writes the defaults (defui.ini [UI], SETTING.INI [Parameter]) for the controls that are
// visible and tells the main frame with WM_SETTINGS_CHANGED. GUI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

class QGroupBox;
class QLabel;

namespace zenterm {

struct UtilSettings;
class MarketRegistry;

class TXPButton;
class TXPCheckBox;
class TXPCheckListBox;
class TXPComboBox;
class TXPEdit;
class TXPListBox;

// What the indicator library says of a name.
enum class IndicatorKind { Main, MainOverlay, Sub };
// An indicator's kind by its name, nullopt when there is none of that name.
using IndicatorLookup = std::function<std::optional<IndicatorKind>(std::string_view name)>;

// Chart period codes stored as DefCycle, by the index of the period box; any other index 8.
std::uint32_t PeriodCodeOfIndex(int index);
int PeriodIndexOfCode(std::uint32_t code);

// Property bits of defui.ini [UI].
enum : std::uint32_t {
  kPropDetailsBottomUp = 0x1,
  kPropInfoLeft = 0x4,
  kPropNotPrevCloseCentred = 0x8,
  kPropNoAxis = 0x20,
  kPropAxisRight = 0x40,
  kPropWheelPage = 0x80,
  kPropWheelNextStock = 0x100,
  kPropNoEnterCycle = 0x200,
  kPropNoTickAverage = 0x400,
};
int WheelItemOfProperty(std::uint32_t property);

class TQuoteOptionDlg : public QDialog {
 public:
  // lookup: the indicator library's names, or null while there is no library (the names are then
  // taken as they are).
  // mainFrame: told when a chart setting changes and handed to the colour program.
  // settings: whose defui.ini and SETTING.INI the defaults are kept in (borrowed).
  // markets: where the shown instrument's market is looked up (borrowed).
  TQuoteOptionDlg(QWidget* owner, IndicatorLookup lookup, plat::HWND mainFrame, const UtilSettings& settings,
                  const MarketRegistry& markets);

  // The instrument whose properties are shown (market 255: none); items 11 and 12 read
  // "金额" and "量比" for stock-like markets.
  void SetStock(const STKPTR& stock);
  const STKPTR& Stock() const { return stock_; }
  // Detail items in display order, (number, ticked).
  void SetDetailItems(const std::vector<std::pair<int, bool>>& items);
  std::vector<std::pair<int, bool>> DetailItems() const;
  // Fills every control from the saved defaults.
  void LoadDefaults();

  // A view's properties: one page instead of the page list, OK and Cancel at the page's right.
  void ShowOnePage(QWidget* page);

  void XPListBox1Click();
  void XPButton1Click();   // OK
  void XPButton3Click();   // up
  void XPButton4Click();   // down
  void XPButton5Click();   // restore the initial values
  void XPButton6Click();   // colours and fonts

  TXPListBox* XPListBox1;
  QWidget* Panel1;
  QWidget* Panel2;
  TXPCheckBox* XPCheckBox2;     // "显示信息窗口"
  TXPCheckBox* XPCheckBox3;     // "将信息窗口置于左侧"
  TXPCheckBox* XPCheckBox7;     // "成交明细由下至上显示"
  TXPCheckBox* XPCheckBox10;    // Enter cycles quote list, trend, K-line
  TXPCheckListBox* XPCheckListBox1;
  TXPButton* XPButton3;
  TXPButton* XPButton4;
  QGroupBox* GroupBox2;       // "走势图"
  TXPCheckBox* XPCheckBox5;     // "分时图以昨收为中线"
  TXPCheckBox* XPCheckBox11;    // "闪电图中显示均线"
  QGroupBox* GroupBox1;       // "K 线图"
  TXPCheckBox* XPCheckBox1;     // "分钟线只显示当日数据"
  TXPCheckBox* XPCheckBox6;     // "不显示坐标"
  TXPCheckBox* XPCheckBox4;     // "坐标置于右侧"
  TXPCheckBox* XPCheckBox8;     // "空心 K 线"
  TXPCheckBox* XPCheckBox9;     // "曲线平滑"
  TXPEdit* XPEdit1;         // main-chart indicators
  TXPEdit* XPEdit2;         // sub-chart indicators
  TXPComboBox* XPComboBox1;     // default period
  TXPComboBox* XPComboBox3;     // bar width
  TXPComboBox* XPComboBox2;     // mouse wheel
  TXPCheckBox* XPCheckBox100;   // "将以上设置保存为默认参数"
  TXPButton* XPButton1;
  TXPButton* XPButton2;
  TXPButton* XPButton5;
  TXPButton* XPButton6;
  // Labels follow their fields: hidden and disabled with them.
  QLabel* Label1;   // "依次显示被勾选的数据项:", heads XPCheckListBox1
  QLabel* Label2;   // "主图指标:"
  QLabel* Label3;   // "副图指标:"
  QLabel* Label4;   // "默认周期:"
  QLabel* Label5;   // "滚动鼠标滚轮时:"
  QLabel* Label6;   // "K 线宽窄:"
  QLabel* Label7;   // "势、K线间循环", XPCheckBox10's text running on

 private:
  void BuildForm();
  struct DetailRow {
    int number;
    bool ticked;
    bool selected;
  };
  std::vector<DetailRow> DetailRows() const;
  void SetDetailRows(const std::vector<DetailRow>& rows);
  std::string DetailText(int number) const;
  // Checks the indicator texts; false after showing the message of the first fault.
  bool CheckMainGraph();
  bool CheckSubGraph();
  void Refuse(const std::string& text);
  void MoveSelected(int direction);

  IndicatorLookup lookup_;
  plat::HWND mainFrame_;
  STKPTR stock_;
  const UtilSettings& settings_;
  const MarketRegistry& markets_;
};

}  // namespace zenterm
