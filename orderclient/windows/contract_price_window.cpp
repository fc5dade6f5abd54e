/*
 * Asks for the price levels of one contract and shows buy and sell volumes side by side, on demand
 * or by timer. DeepsPriceLevels adapts the depth engine to the plain level lists the window uses.
 * In the window, Pull copies the widgets into plain fields, the logic works on those fields, and
 * Push writes them back. Query only sends the request; the levels come through the display
 * callback to ShowLevels, which updates the grid and totals itself.
 */
#include "orderclient/windows/contract_price_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "orderclient/engine/deeps_price.h"
#include "orderclient/share/trading_records.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// Drops trailing zeros and keeps six significant digits: 4520.50 becomes "4520.5" and 4520 stays
// "4520".
std::string PlainPrice(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Copies price and volume out of the engine's records, so the window keeps no pointers to them.
// The pointers in the list must not be null.
std::vector<PriceLevel> Levels(const PriceLevels& in) {
  std::vector<PriceLevel> out;
  out.reserve(in.size());
  for (const TCommodityPrice* p : in) out.push_back({p->Price, p->Volume});
  return out;
}

}  // namespace

// The depth object is held by reference and must outlive this adapter.
DeepsPriceLevels::DeepsPriceLevels(TDeepsPrice& depth, std::function<bool()> right,
                                   std::function<std::uint32_t()> clock,
                                   std::function<std::vector<std::string>()> shanghaiFutures)
    : depth_(depth), right_(std::move(right)), clock_(std::move(clock)), futures_(std::move(shanghaiFutures)) {}

std::string DeepsPriceLevels::CurrentPriceCode() { return depth_.CurrentCode(); }
void DeepsPriceLevels::SetCurrentPriceCode(const std::string& code) { depth_.SetCurrentCode(code); }

void DeepsPriceLevels::SetLevelsDisplay(
    std::function<void(const std::vector<PriceLevel>&, const std::vector<PriceLevel>&)> d) {
  // An empty function has to reach the depth object as an empty one. Wrapped in the lambda below
  // it would count as set, and calling it would throw.
  if (!d) {
    depth_.SetDisplay({});
    return;
  }
  depth_.SetDisplay([d = std::move(d)](const PriceLevels& buy, const PriceLevels& sell) { d(Levels(buy), Levels(sell)); });
}

bool DeepsPriceLevels::RefreshLevels() { return depth_.Refresh(); }

// Showing what arrived builds the contract's levels, which closes its open answer.
void DeepsPriceLevels::GiveUpLevels() { depth_.Show(); }

TCodePrice_Form::TCodePrice_Form(PriceLevelEngine& engine, BoardHost& host, const std::string& focusedBoardCode,
                                 QWidget* parent)
    : QWidget(parent), engine_(engine), host_(host) {
  setWindowTitle(QString::fromUtf8("合约价位查询"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  dxCodePrice = new plat::TreeList(this);
  dxCodePrice->AddColumn("dxBidPrice", "买价", 0, 65);
  dxCodePrice->AddColumn("dxBidVol", "买量", 0, 65);
  dxCodePrice->AddColumn("dxAskPrice", "卖价", 0, 65);
  dxCodePrice->AddColumn("dxAskVol", "卖量", 0, 65);
  dxCodePrice->SetColumnAlign(0, plat::CellAlign::Center);
  for (int c = 1; c < 4; ++c) dxCodePrice->SetColumnAlign(c, plat::CellAlign::Right);
  dxCodePrice->SetLook(plat::GridLook::Flat);
  cbCode = new QComboBox(this);
  cbCode->setMinimumSize(75, 21);
  cbCode->setEditable(true);
  btnQurty = new QPushButton(QString::fromUtf8("查询(&F)"), this);
  lbHintText = new QLabel(this);
  lbRspText = new QLabel(this);
  ckAutoRefBox = new QCheckBox(QString::fromUtf8("间隔         秒自动刷新"), this);
  sedRefSleepBox = new QSpinBox(this);
  sedRefSleepBox->setRange(1, 6000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QString::fromUtf8("合约:"), this));
  top->addWidget(cbCode, 1);
  top->addWidget(btnQurty);
  layout->addLayout(top);
  layout->addWidget(dxCodePrice, 1);
  auto* refresh = new QHBoxLayout;
  refresh->addWidget(ckAutoRefBox);
  refresh->addWidget(sedRefSleepBox);
  layout->addLayout(refresh);
  layout->addWidget(lbHintText);
  layout->addWidget(lbRspText);
  // Push follows the query because Query can leave its answer in lbRsp alone, for instance when
  // the interval was too short.
  QObject::connect(btnQurty, &QPushButton::clicked, this, [this] {
    Pull();
    btnQurtyClick();
    Push();
  });
  QObject::connect(ckAutoRefBox, &QCheckBox::toggled, this, [this] {
    Pull();
    ckAutoRefClick();
  });
  QObject::connect(sedRefSleepBox, &QSpinBox::valueChanged, this, [this] {
    Pull();
    sedRefSleepChange();
  });
  timSleepRef = new QTimer(this);
  timSleepRef->setInterval(10000);
  QObject::connect(timSleepRef, &QTimer::timeout, this, [this] {
    Pull();
    timSleepRefTimer();
    Push();
  });
  // Needs the timer and the grid columns to exist, as it sets the interval and loads the grid
  // layout.
  LoadSettings();
  // With the price level right the shortest interval is 3 seconds, otherwise 1. A saved value of 1
  // is therefore raised to 3 when the right is held.
  sedMin = engine_.HasPriceLevelRight() ? 3 : 1;
  sedRefSleep = std::max(sedRefSleep, sedMin);
  if (ckAutoRef) timSleepRef->start();
  else timSleepRef->stop();
  ECodeItems = engine_.ShanghaiFutures();
  std::sort(ECodeItems.begin(), ECodeItems.end());
  // The code focused on the quote board is taken over only if it is one of the listed futures;
  // otherwise the window starts without a contract.
  if (!focusedBoardCode.empty())
    ECode = std::find(ECodeItems.begin(), ECodeItems.end(), focusedBoardCode) != ECodeItems.end() ? focusedBoardCode
                                                                                                  : std::string();
  {
    const QSignalBlocker block(cbCode);
    for (const std::string& c : ECodeItems) cbCode->addItem(QString::fromStdString(c));
  }
  Push();
}

void TCodePrice_Form::Pull() {
  // Typed codes are taken upper case, but the engine and the server know a listed contract only
  // by the code its exchange registered (Shanghai's are lower case): a code that names a listed
  // one, chosen or typed in any case, is sent as listed.
  const QString typed = cbCode->currentText().trimmed();
  ECode = typed.toUpper().toStdString();
  // With "cu2405" listed, typing "CU2405" yields "cu2405". An unlisted "abc1" stays in upper case
  // as "ABC1".
  for (const std::string& c : ECodeItems)
    if (QString::fromStdString(c).compare(typed, Qt::CaseInsensitive) == 0) ECode = c;
  ckAutoRef = ckAutoRefBox->isChecked();
  sedRefSleep = sedRefSleepBox->value();
}

void TCodePrice_Form::Push() {
  // Without the blockers a handler would call Pull halfway through. With sedRefSleep 5, sedMin 3
  // and the box still at 1, raising the minimum would change the box to 3, Pull would copy that 3
  // into sedRefSleep, and the 5 would be lost.
  const QSignalBlocker b1(cbCode), b2(ckAutoRefBox), b3(sedRefSleepBox);
  cbCode->setCurrentIndex(cbCode->findText(QString::fromStdString(ECode)));
  ckAutoRefBox->setChecked(ckAutoRef);
  sedRefSleepBox->setMinimum(sedMin);
  sedRefSleepBox->setValue(sedRefSleep);
  lbHintText->setText(QString::fromUtf8(lbHint.c_str()));
  lbRspText->setText(QString::fromUtf8(lbRsp.c_str()));
}

TCodePrice_Form::~TCodePrice_Form() = default;

void TCodePrice_Form::Query() {
  lbRsp.clear();
  const std::string code = TrimText(ECode);
  const std::uint32_t now = engine_.TickCount();
  // The wait applies only with the price level right and only to a repeat of the current contract.
  // With 5 seconds set, a repeat after 4200 ms is refused and one after 5000 ms goes through;
  // another contract can be asked for at once.
  if (engine_.HasPriceLevelRight() && code == engine_.CurrentPriceCode() && hasLast_ &&
      static_cast<std::int64_t>(sedRefSleep) * 1000 > static_cast<std::int64_t>(now - lastQuery_)) {
    lbRsp = "间隔时间太短";
    return;
  }
  // The time is noted before the outcome is known, so a query the engine turns down also starts
  // the waiting time.
  lastQuery_ = now;
  hasLast_ = true;
  ShowResponse({});
  // Set before the request so that the answer finds its receiver. It is set again on every query,
  // since closing the window removes it.
  engine_.SetLevelsDisplay([this](const std::vector<PriceLevel>& b, const std::vector<PriceLevel>& s) { ShowLevels(b, s); });
  if (code.empty()) return;   // nothing to ask for
  // RefreshLevels takes no code, so the current contract must be set first.
  engine_.SetCurrentPriceCode(code);
  if (engine_.RefreshLevels()) {
    sentAt_[code] = now;
    return;
  }
  // An answer that never got its last package would refuse every query of the contract from
  // now on: it is given up once it is older than the time-out.
  const auto sent = sentAt_.find(code);
  // Only a contract with a noted send time can be given up, and the request is then tried once
  // more. In the remaining cases the user is told to wait for the previous answer.
  if (sent != sentAt_.end() && now - sent->second >= kGiveUpMs) {
    engine_.GiveUpLevels();
    if (engine_.RefreshLevels()) {
      sent->second = now;
      return;
    }
  }
  lbRsp = "上次未结束,稍等！";
}

void TCodePrice_Form::ShowResponse(const std::string& text) {
  lbRsp = text;
  lbRspText->setText(QString::fromUtf8(text.c_str()));
}

void TCodePrice_Form::SelectContract(const std::string& code) {
  if (code == ECode) return;
  // A code that is not listed becomes empty. Query then clears the old response text and returns
  // without asking for anything.
  ECode = std::find(ECodeItems.begin(), ECodeItems.end(), code) != ECodeItems.end() ? code : std::string();
  Query();
  Push();
}

void TCodePrice_Form::ShowLevels(const std::vector<PriceLevel>& buy, const std::vector<PriceLevel>& sell) {
  lbHint.clear();
  auto& m = dxCodePrice->Model();
  m.BeginUpdate();
  m.Clear();
  // The longer side sets the number of rows: 5 buy and 3 sell levels give 5 rows, the last two
  // with empty sell cells.
  const std::size_t rows = std::max(buy.size(), sell.size());
  long long buyTotal = 0, sellTotal = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    std::vector<std::string> cells(4);
    if (i < buy.size()) {
      cells[0] = PlainPrice(buy[i].price);
      cells[1] = std::to_string(buy[i].volume);
      buyTotal += buy[i].volume;
    }
    if (i < sell.size()) {
      cells[2] = PlainPrice(sell[i].price);
      cells[3] = std::to_string(sell[i].volume);
      sellTotal += sell[i].volume;
    }
    m.AddRow(std::move(cells));
  }
  m.EndUpdate();
  char b[96];
  // Each label takes 10 bytes in UTF-8 and each number at most 20, which with the two blanks makes
  // 62 bytes, within the buffer.
  std::snprintf(b, sizeof b, "买总量:%lld  卖总量:%lld", buyTotal, sellTotal);
  lbHint = b;
  lbHintText->setText(QString::fromUtf8(b));
}

void TCodePrice_Form::ckAutoRefClick() {
  // The timer never runs faster than every 3 seconds, even if the box allows less: 1 gives 3000
  // ms, 5 gives 5000 ms.
  timSleepRef->setInterval(std::max(sedRefSleep, 3) * 1000);
  if (ckAutoRef) timSleepRef->start();
  else timSleepRef->stop();
}

void TCodePrice_Form::sedRefSleepChange() {
  // The running state is kept, so changing the interval does not switch the automatic refresh on.
  // A running timer starts counting afresh with the new interval.
  const bool was = timSleepRef->isActive();
  timSleepRef->stop();
  timSleepRef->setInterval(std::max(sedRefSleep, 3) * 1000);
  if (was) timSleepRef->start();
}

void TCodePrice_Form::LoadSettings() {
  const std::string config = host_.ConfigFile();
  if (config.empty()) return;
  const int w = plat::IniGetInt(config, "CodePrice", "width", 276);
  const int h = plat::IniGetInt(config, "CodePrice", "height", 340);
  resize(w, h);
  // By default at the screen's right edge, below the main window's bar.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // With a screen 1920 wide and the default width 276, the window starts at 1920 - 276 - 2 = 1642.
  move(plat::IniGetInt(config, "CodePrice", "left", screenWidth - w - 2), plat::IniGetInt(config, "CodePrice", "top", 26));
  if (!host_.StyleFolder().empty()) dxCodePrice->LoadLayout(host_.StyleFolder() + "CodePrice.Ini", "TreeList");
  // A missing entry gives 5; stored values are forced into the range of the box, so 0 becomes 1
  // and 9000 becomes 6000.
  sedRefSleep = std::clamp(plat::IniGetInt(config, "CodePrice", "RefSleep", 5), 1, 6000);
  ckAutoRef = plat::IniGetInt(config, "CodePrice", "AutoRef", 0) != 0;
  // Started before sedRefSleepChange, which restarts only a timer that is already active and so
  // applies the loaded interval.
  if (ckAutoRef) timSleepRef->start();
  sedRefSleepChange();
}

void TCodePrice_Form::SaveSettings() {
  const std::string config = host_.ConfigFile();
  if (config.empty()) return;
  plat::IniWriteInt(config, "CodePrice", "width", width());
  plat::IniWriteInt(config, "CodePrice", "height", height());
  plat::IniWriteInt(config, "CodePrice", "left", x());
  plat::IniWriteInt(config, "CodePrice", "top", y());
  plat::IniWriteInt(config, "CodePrice", "RefSleep", sedRefSleep);
  plat::IniWriteInt(config, "CodePrice", "AutoRef", ckAutoRef ? 1 : 0);
  if (!host_.StyleFolder().empty()) dxCodePrice->SaveLayout(host_.StyleFolder() + "CodePrice.Ini", "TreeList");
}

void TCodePrice_Form::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TCodePrice_Form::FormClose() {
  SaveSettings();
  // The callback captures this window, so it is removed on closing; a late answer would otherwise
  // still call ShowLevels.
  engine_.SetLevelsDisplay({});
  timSleepRef->stop();
  host_.BoardClosed(this);
}

}  // namespace corvord
