// The normal ticket's figures and side around an order, in the shown main window over the
// simulated back end: the horizontal style's hint panel takes the contract's figures from the
// code and price checks and an order's answer empties it, and the stored options decide what an
// order's answer leaves in the ticket. The settings page's boxes of the order options, and what
// an emptied code clears.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <variant>
#include <vector>

#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class TicketHintWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The window of a client whose settings file holds `ini`, shown at a usual size.
  TfrmMain& Shown(const std::string& ini) {
    dir.Write("10001/HalvixNormal.ini", ini);
    op.ExchangeAccount[1] = "DL0001";   // the client's trading code on Dalian, as the login gives it
    TfrmMain& w = Open();
    w.resize(1000, 800);
    w.show();
    QApplication::processEvents();
    return w;
  }
  QString Label(const char* name) {
    auto* l = window->findChild<QLabel*>(name);
    return l ? l->text() : QString("<none>");
  }
  // A Dalian contract with a price, typed into the ticket and checked as leaving the box does.
  const sim::deltrex::Contract& TypeCode(NormalTicketView& view) {
    const sim::deltrex::Contract* dalian = nullptr;
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) dalian = &c;
    EXPECT_NE(dalian, nullptr);
    view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(dalian->code));
    EXPECT_TRUE(window->InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
    Pump();
    return *dalian;
  }
  // Side, open and two hands, then the price check, as the fields are filled.
  void FillOrder(NormalTicketView& view) {
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
    view.EdtNormalEntrustAmount->setText("2");
    emit view.EdtNormalEntrustAmount->textEdited("2");
    window->AsSessionHost().CheckNormalEntrustPrice();
    Pump();
  }
  // The order button, and the back end's answers up to the order's own (the code check it sends
  // again is left unanswered).
  void Order(NormalTicketView& view) {
    bool placed = false;
    auto sync = window->Model().OnStatus;
    window->Model().OnStatus = [&](const TRDisplay& d) {
      placed = placed || d.Text.find("委托发送成功") != std::string::npos;
      sync(d);
    };
    view.BtnNormalEntrust->click();
    int fn = 0;
    while ((fn = AnswerNext()) != 0 && fn != 5202) {
    }
    window->Model().OnStatus = sync;
    EXPECT_EQ(fn, 5202);
    EXPECT_TRUE(placed) << window->StatusText();
    window->SyncFromModel();
  }
  // Field n of the simulated back end's answer to a code check of `code`.
  std::string CheckedField(const std::string& code, int n) {
    sim::deltrex::Answer a = Serve(5200, "0||10001|123456|" + code + "|");
    EXPECT_EQ(a.error, '0') << a.message;
    return plat::GbkToUtf8(TrimText(GetField(plat::Utf8ToGbk(a.body), n)));
  }

  // An option box of the settings page clicked as the user clicks it, its page in front.
  QCheckBox* ClickOption(const char* name) {
    QCheckBox* b = window->findChild<QCheckBox*>(name);
    EXPECT_NE(b, nullptr) << name;
    if (!b) return nullptr;
    EXPECT_TRUE(testing::BringToFront(b));
    QApplication::processEvents();
    EXPECT_TRUE(b->isVisible()) << name;
    b->click();
    QApplication::processEvents();
    return b;
  }
  // The window with the option ticked on the settings page, the ticket in front again.
  NormalTicketView& Ticked(const std::string& ini, const char* box) {
    Shown(ini);
    ClickOption(box);
    EXPECT_TRUE(testing::BringToFront(window->Page(FramePage::NormalTicket)));
    return window->NormalTicketPage().TicketView();
  }
  std::string Ini(const char* section, const char* key) {
    return plat::IniGetString(dir / "10001/HalvixNormal.ini", section, key, "<none>");
  }
  void Close() {
    window->FormClose();
    window.reset();
  }

  plat::testing::MessageBoxRecorder boxes;
  testing::UnhurriedClock clock;   // no page switch is refused as too fast
};

TEST_F(TicketHintWindow, TheHorizontalHintPanelShowsTheContractsFiguresUntilAnOrderIsAnswered) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the last order's data is kept" : "an order empties the ticket");
    TfrmMain& w = Shown(std::string("[FormSize]\r\nEntrustStyle=1\r\n[configs]\r\nbNotClearLastOrderData=") +
                        (keep ? "1" : "0") + "\r\n");
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    auto* across = view.findChild<QWidget*>("pnlHintV");
    ASSERT_NE(across, nullptr);
    EXPECT_TRUE(across->isVisible());
    EXPECT_EQ(across->mapTo(w.Page(FramePage::NormalTicket), QPoint(0, 0)), QPoint(0, 31));
    EXPECT_FALSE(view.findChild<QWidget*>("pnlHintH")->isVisible());

    const sim::deltrex::Contract& c = TypeCode(view);
    EXPECT_EQ(Label("StatAccount"), "DL0001");
    EXPECT_FALSE(Label("StatEnableBala").isEmpty());
    EXPECT_EQ(Label("StatEnableBala"), Label("lblEnableBala"));
    EXPECT_EQ(Label("StatLastPrice").toStdString(), CheckedField(c.code, 8));
    EXPECT_EQ(Label("StatUpDownLimited").toStdString(), CheckedField(c.code, 25) + "~" + CheckedField(c.code, 24));
    FillOrder(view);
    EXPECT_FALSE(Label("StatMaxAmount").isEmpty());
    EXPECT_EQ(Label("StatMaxAmount"), Label("lblMaxAmount"));

    const QString account = Label("StatAccount"), funds = Label("StatEnableBala"), last = Label("StatLastPrice"),
                  limits = Label("StatUpDownLimited"), max = Label("StatMaxAmount");
    Order(view);
    EXPECT_EQ(Label("StatAccount"), keep ? account : "");
    EXPECT_EQ(Label("StatEnableBala"), keep ? funds : "");
    EXPECT_EQ(Label("StatLastPrice"), keep ? last : "");
    EXPECT_EQ(Label("StatUpDownLimited"), keep ? limits : "");
    EXPECT_EQ(Label("StatMaxAmount"), keep ? max : "");
    EXPECT_EQ(Label("lblAccount").isEmpty(), !keep);
    EXPECT_EQ(view.EdtNormalEntrustAmount->text().isEmpty(), !keep);
    // The code checked again fills the panel anew; kept hands have their price checked again.
    Pump();
    EXPECT_EQ(Label("StatAccount"), "DL0001");
    EXPECT_EQ(Label("StatUpDownLimited"), limits);
    EXPECT_EQ(Label("StatMaxAmount").isEmpty(), !keep);

    // The vertical style has no room for it.
    for (QRadioButton* b : w.findChildren<QRadioButton*>())
      if (b->text() == QString::fromUtf8("纵向排列")) b->setChecked(true);
    QApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    EXPECT_TRUE(view.findChild<QWidget*>("pnlHintH")->isVisible());
    window->FormClose();
    window.reset();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TicketHintWindow, AnOrdersAnswerClearsTheSideOnlyWhenNeitherOptionKeepsIt) {
  struct Case {
    const char* ini;
    int side;   // the side's item after the answer
  } cases[] = {
      {"", 0},   // the options as shipped: the side is shown by default
      {"[configs]\r\nshowDefaultBS=0\r\n", -1},
      {"[configs]\r\nshowDefaultBS=0\r\nbNotClearLastOrderData=1\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    TfrmMain& w = Shown(c.ini);
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    TypeCode(view);
    FillOrder(view);
    Order(view);
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), c.side);
    // The code check sent again after the order leaves the side as the answer did.
    Pump();
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), c.side);
    window->FormClose();
    window.reset();
  }
}

TEST_F(TicketHintWindow, ComingBackToTheOrderPageClearsTheSideUnlessItIsShownByDefault) {
  for (auto [ini, side] : {std::pair{"", 1}, std::pair{"[configs]\r\nshowDefaultBS=0\r\n", -1}}) {
    SCOPED_TRACE(ini);
    TfrmMain& w = Shown(ini);
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    view.ComboBoxNormalEntrustBs->setCurrentIndex(1);
    auto* pages = qobject_cast<QTabWidget*>(w.Page(FramePage::Tickets)->parentWidget()->parentWidget());
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(w.Page(FramePage::OrderQuery));
    Pump();
    pages->setCurrentWidget(w.Page(FramePage::Tickets));
    Pump();
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), side);
    window->FormClose();
    window.reset();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TicketHintWindow, EveryOrderOptionHasItsBoxWhichTakesEffectAtOnceAndIsStored) {
  dir.Write("Deltrex.ini", plat::Utf8ToGbk("[Param]\r\n显示上海大连输入0转换涨跌停价格=1\r\n"));
  struct Case {
    const char* box;
    const char* caption;
    const char* section;
    const char* key;
    bool shipped;   // the value of a first login
    bool atOnce;    // written by the click; the others when the window closes
    std::function<bool(TfrmMain&)> effect;
  } cases[] = {
      {"chkShowDefauBuySal", "下单默认显示买卖方向", "configs", "showDefaultBS", true, true,
       [](TfrmMain& w) { return w.NormalTicketPage().Ticket().Options.ShowDefaultBSOn && w.Model().DefaultSideOption; }},
      {"chkShdlshijia", "上海大连输入0转换涨跌停价格", "configs", "bShdlshijia", false, true,
       [](TfrmMain& w) { return w.NormalTicketPage().Ticket().Options.ShdlShijiaOn; }},
      {"chkAutoorderToHold", "下单时切换到持仓页面", "configs", "bAutoOrderToHold", false, true,
       [](TfrmMain& w) { return w.NormalTicketPage().Ticket().Options.AutoOrderToHoldOn; }},
      {"chkNotClearlastOrderData", "下单不清空上次委托数据", "configs", "bNotClearLastOrderData", false, true,
       [](TfrmMain& w) { return w.NormalTicketPage().Ticket().Options.NotClearLastOrderDataOn && w.Model().KeepLastOrderData; }},
      {"chkOpenAutoFitDropParmeter", "开仓成交后自动填平仓单", "configs", "bOpenAutoFitDropParmeter", false, true,
       [](TfrmMain& w) {
         return w.ReturnsOfBackEnd().PrefillCloseOption && w.OrderLists().OrderListOfTicket().Returns.PrefillCloseOption;
       }},
      {"CheckBoxSHowHedge", "显示套期保值委托", "Quick", "ShowHedge", true, false,
       [](TfrmMain& w) { return !w.NormalTicketPage().TicketView().chkEntrustHedge->isHidden(); }},
      {"ChkBoxDoubleClickWithdrw", "双击委托撤单提示", "Quick", "DoubleClickWithdrw", true, false,
       [](TfrmMain& w) { return w.OrderLists().OrderListOfTicket().List.DoubleClickConfirm; }},
      {"CheckBoxWithdrwEntrust", "撤单后自动填单", "Quick", "WithdrwEntrust", false, false,
       [](TfrmMain& w) { return w.OrderLists().OrderListOfTicket().List.FillTicketAfterCancel; }},
      {"CheckBoxAllBatchChangePage", "批量委托完成前允许换页面", "Quick", "AllBatchChangePage", false, false,
       [](TfrmMain& w) { return w.Batches().BatchPage().AllowPageChange; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    TfrmMain& w = Shown("");
    auto* box = w.findChild<QCheckBox*>(c.box);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(w.Page(FramePage::GeneralSettings)->isAncestorOf(box));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(box->isChecked(), c.shipped);
    EXPECT_EQ(c.effect(w), c.shipped);
    ClickOption(c.box);
    EXPECT_EQ(c.effect(w), !c.shipped);
    EXPECT_EQ(Ini(c.section, c.key), c.atOnce ? (c.shipped ? "0" : "1") : "<none>");
    Close();
    EXPECT_EQ(Ini(c.section, c.key), c.shipped ? "0" : "1");
    // The next start reads it.
    TfrmMain& again = Open();
    EXPECT_EQ(again.findChild<QCheckBox*>(c.box)->isChecked(), !c.shipped);
    EXPECT_EQ(c.effect(again), !c.shipped);
    Close();
  }
  // Without the program's leave the limit-price box is not offered, and the next box takes its
  // place on the page.
  auto place = [this](const char* name) {
    auto* grid = qobject_cast<QGridLayout*>(window->findChild<QWidget*>("pnlGeneralOptions")->layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    const int index = grid ? grid->indexOf(window->findChild<QCheckBox*>(name)) : -1;
    if (index >= 0) grid->getItemPosition(index, &row, &column, &rows, &columns);
    return std::pair{row, column};
  };
  Shown("");
  const auto offered = place("chkShdlshijia");
  EXPECT_NE(offered.first, -1);
  Close();
  dir.Write("Deltrex.ini", "");
  Shown("");
  EXPECT_TRUE(window->findChild<QCheckBox*>("chkShdlshijia")->isHidden());
  EXPECT_EQ(place("chkAutoorderToHold"), offered);
  EXPECT_EQ(boxes.count(), 0u);
}

// The further page's boxes store their key when clicked and take effect in the same click: the
// pages that follow them see the new value at once, not only after the next start.
TEST_F(TicketHintWindow, EveryFurtherOptionTakesEffectWithItsClick) {
  struct Case {
    const char* box;
    const char* key;
    std::function<bool(TfrmMain&)> effect;
  } cases[] = {
      {"chkCombainOrderNotClearLastData", "bCombineOrderNotClearLastOrderData",
       [](TfrmMain& w) { return w.Agents().AgentTicketPage().KeepLastOrder; }},
      {"chkbatchOrderNotClearLastData", "bbatchOrderNotClearLastOrderData",
       [](TfrmMain& w) { return w.Batches().BatchPage().KeepLastOrder; }},
      {"CheckDouClickPickPrice", "bCheckDoubleClickPickPrice",
       [](TfrmMain& w) { return w.Settings().bCheckDoubleClickPickPrice; }},
      {"chkpnlHintexchange", "bchkpnlHintexchange",
       [](TfrmMain& w) { return w.findChild<QWidget*>("pnlHintH")->isHidden(); }},
      {"chkTray", "bshowTray", [](TfrmMain& w) { return w.Settings().bshowTray; }},
      {"chkEntrustHint", "bEntrustHint", [](TfrmMain& w) { return w.NormalTicketPage().Ticket().Options.EntrustHintOn; }},
      {"chkPreEntrstPageTransEntrustPage", "bPreEntrustPageTransEntrstPage",
       [](TfrmMain& w) { return w.Model().KeepPreEntrustPage; }},
      {"chkPickOrderToNewEntrust", "bPickOrderToNewEntrust",
       [](TfrmMain& w) { return w.Settings().bPickOrderToNewEntrust; }},
      {"chkCommNotClearlastOrderData", "bNotClearCommEntrustData",
       [](TfrmMain& w) { return w.Settings().bNotClearCommEntrustData; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    TfrmMain& w = Shown("");
    ASSERT_FALSE(c.effect(w));
    ClickOption(c.box);
    EXPECT_EQ(Ini("configs", c.key), "1");
    EXPECT_TRUE(c.effect(w));
    ClickOption(c.box);
    EXPECT_EQ(Ini("configs", c.key), "0");
    EXPECT_FALSE(c.effect(w));
    Close();
    // A value stored before the start holds from the start.
    TfrmMain& stored = Shown(std::string("[configs]\r\n") + c.key + "=1\r\n");
    EXPECT_TRUE(c.effect(stored));
    Close();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

// 一般设置 is split into its four sub-pages, each holding its own controls, and the lock time and
// the sound gap read as sentences with their edit inside.
TEST_F(TicketHintWindow, TheGeneralSettingsSubPagesHoldTheirControlsUnderTheirCaptions) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = Shown("");
  auto* general = w.findChild<QTabWidget*>("PageControlGeneral");
  ASSERT_NE(general, nullptr);
  EXPECT_TRUE(w.Page(FramePage::GeneralSettings)->isAncestorOf(general));
  const struct SubPage {
    FramePage page;
    const char* caption;
    std::vector<const char*> controls;
  } pages[] = {
      {FramePage::QuickCodes, "快捷合约 ", {"edtQuickCode0", "edtQuickCode9", "btnQucikCodeSave"}},
      {FramePage::QuickFamilies, "快捷品种", {"edtQuickCodeType0", "edtQuickCodeType9", "btnQucikCodeTypeSave"}},
      {FramePage::CommonOptions, "常用设置",
       {"chkShowDefauBuySal", "chkShdlshijia", "chkAutoorderToHold", "chkNotClearlastOrderData",
        "chkOpenAutoFitDropParmeter", "CheckBoxSHowHedge", "ChkBoxDoubleClickWithdrw", "CheckBoxWithdrwEntrust",
        "CheckBoxAllBatchChangePage", "CheckBoxShowDropOpen", "CheckBoxShowDropTodayDrop", "CheckBoxQiuckCode",
        "CheckBoxQiuckCodeType"}},
      {FramePage::ExtraOptions, "附加设置",
       {"chkCombainOrderNotClearLastData", "chkbatchOrderNotClearLastData", "CheckDouClickPickPrice",
        "chkpnlHintexchange", "chkTray", "chkEntrustHint", "chkPreEntrstPageTransEntrustPage",
        "chkPickOrderToNewEntrust", "chkCommNotClearlastOrderData", "chkshownewCombinBtn", "CheckBoxCombinePrice",
        "chkLockScreen", "edtLockTime", "ud1", "btnSaveLockScreen", "btnLockScreen", "edtSoundTime",
        "btnSaveSoundTime", "ChkAlphaBlend", "TrackBar", "chkEntrustPriceChange", "chkFlashPrice",
        "chkPriceListCount", "chkTransSHDLPrice", "chkExternalOrders"}},
  };
  ASSERT_EQ(general->count(), 4);
  for (int i = 0; i < 4; ++i) {
    const SubPage& p = pages[i];
    SCOPED_TRACE(PageObjectName(p.page));
    EXPECT_EQ(general->widget(i), w.Page(p.page));
    EXPECT_EQ(general->tabText(i), QString::fromUtf8(p.caption));
    for (const char* name : p.controls) {
      auto* c = w.findChild<QWidget*>(name);
      ASSERT_NE(c, nullptr) << name;
      for (const SubPage& other : pages)
        EXPECT_EQ(w.Page(other.page)->isAncestorOf(c), &other == &p) << name << " on " << PageObjectName(other.page);
    }
  }

  // Shown as the user opens the page: each part of a line stands just right of the one before.
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::ExtraOptions)));
  QApplication::processEvents();
  auto line = [&](QWidget* edit, std::vector<std::variant<const char*, QWidget*>> parts) {
    QWidget* row = edit->parentWidget();
    QWidget* previous = nullptr;
    for (const auto& part : parts) {
      QWidget* now = std::holds_alternative<QWidget*>(part) ? std::get<QWidget*>(part) : nullptr;
      if (!now)
        for (auto* l : row->findChildren<QLabel*>())
          if (l->text() == QString::fromUtf8(std::get<const char*>(part))) now = l;
      ASSERT_NE(now, nullptr) << (now ? "" : std::get<const char*>(part));
      EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString();
      if (previous) {
        const int gap = now->geometry().left() - previous->geometry().right();
        EXPECT_GT(gap, 0) << now->objectName().toStdString();
        EXPECT_LT(gap, 16) << now->objectName().toStdString();
        EXPECT_TRUE(now->geometry().top() <= previous->geometry().bottom() &&
                    previous->geometry().top() <= now->geometry().bottom());
      }
      previous = now;
    }
  };
  auto* minutes = w.findChild<QLineEdit*>("edtLockTime");
  line(minutes, {"系统等待", minutes, w.findChild<QWidget*>("ud1"), "分钟后自动锁屏"});
  auto* gap = w.findChild<QLineEdit*>("edtSoundTime");
  line(gap, {"连续两次声音之间的播放时间间隔需大于", gap, "秒", w.findChild<QWidget*>("btnSaveSoundTime")});
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TicketHintWindow, TheTicketsOptionBoxesChangeWhatTheTicketDoes) {
  dir.Write("Deltrex.ini", plat::Utf8ToGbk("[Param]\r\n显示上海大连输入0转换涨跌停价格=1\r\n"));
  {
    SCOPED_TRACE("下单默认显示买卖方向 ticked: the side stays after an order");
    NormalTicketView& view = Ticked("[configs]\r\nshowDefaultBS=0\r\n", "chkShowDefauBuySal");
    TypeCode(view);
    FillOrder(view);
    Order(view);
    Pump();
    EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentIndex(), 0);
    EXPECT_TRUE(view.EdtNormalEntrustAmount->text().isEmpty());
    Close();
  }
  {
    SCOPED_TRACE("下单不清空上次委托数据 ticked: the hands stay after an order");
    NormalTicketView& view = Ticked("", "chkNotClearlastOrderData");
    TypeCode(view);
    FillOrder(view);
    Order(view);
    EXPECT_EQ(view.EdtNormalEntrustAmount->text(), "2");
    Close();
  }
  {
    SCOPED_TRACE("下单时切换到持仓页面 ticked: Enter in the code box shows the holdings");
    NormalTicketView& view = Ticked("", "chkAutoorderToHold");
    TfrmMain& w = *window;
    EXPECT_FALSE(w.Page(FramePage::TicketHoldings)->isVisible());
    TypeCode(view);
    emit view.ComboBoxNormalEntrustCode->lineEdit()->returnPressed();
    Pump();
    w.SyncFromModel();
    QApplication::processEvents();
    EXPECT_TRUE(w.Page(FramePage::TicketHoldings)->isVisible());
    Close();
  }
  {
    SCOPED_TRACE("上海大连输入0转换涨跌停价格 ticked: a Dalian market buy goes at the limit-up price");
    NormalTicketView& view = Ticked("", "chkShdlshijia");
    const sim::deltrex::Contract& c = TypeCode(view);
    FillOrder(view);
    view.EdtNormalEntrustPrice->setText("0");
    emit view.EdtNormalEntrustPrice->textEdited("0");
    Order(view);
    std::string body;
    for (const std::string& p : link.sent)
      if (testing::FakeLink::FunctionOf(p) == 5202) body = plat::GbkToUtf8(testing::FakeLink::BodyOf(p));
    EXPECT_EQ(GetField(body, 9), CheckedField(c.code, 24));
    Close();
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TicketHintWindow, AnEmptiedCodeClearsWhatACodeChangeClears) {
  for (bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "Esc" : "the cancel button");
    for (bool horizontal : {false, true}) {
      const std::size_t seen = boxes.count();
      TfrmMain& w = Shown(horizontal ? "[FormSize]\r\nEntrustStyle=1\r\n" : "");
      NormalTicketView& view = w.NormalTicketPage().TicketView();
      TypeCode(view);
      FillOrder(view);
      const char* figures[] = {"lblDownLimited", "lblUpLimited", "lblNormalBuyPrice", "lblNormalSalePrice",
                               "lblLastPrice", "lblMaxAmount", "StatLastPrice", "StatUpDownLimited",
                               "StatMaxAmount"};
      for (const char* f : figures) EXPECT_FALSE(Label(f).isEmpty()) << f;
      if (byEsc) {
        auto* esc = w.findChild<QAction*>("mnuNormalEntrust");
        ASSERT_NE(esc, nullptr);
        esc->trigger();
      } else {
        view.BrnNormalEntrustCancel->click();
      }
      QApplication::processEvents();
      EXPECT_TRUE(view.ComboBoxNormalEntrustCode->currentText().isEmpty());
      EXPECT_TRUE(view.EdtNormalEntrustPrice->text().isEmpty());
      for (const char* f : figures) EXPECT_EQ(Label(f), "") << f;
      EXPECT_EQ(boxes.count(), seen);   // no complaint about the code just emptied
      EXPECT_FALSE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
      ASSERT_EQ(boxes.count(), seen + 1);   // until the ticket moves on without one
      EXPECT_EQ(boxes.last().text, "合约代码输入非法不能为空！");
      Close();
    }
  }
}

}  // namespace
}  // namespace deltrex
