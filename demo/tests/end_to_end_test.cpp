// zenterm as the run script starts it, in this process and offscreen: the demo's program folder,
// the simulated quote servers over the demo market on a Wednesday at 10:00 in the markets, and
// the program's own start. It loads the system indicators, logs in, opens the start page (a quote
// list beside a K-line chart of copper), the index quotes reach the frame and a minute series, the
// chart's last bar follows the contract's live price, the main window is photographed, and the
// close leaves the live quotes in the market's quote file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/charts/tech_form.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/view_attr.h"
#include "demo/demo_deployment.h"
#include "demo/demo_skin.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"
#include "sim/demo_market.h"
#include "sim/quote_server.h"

namespace zenterm {
namespace {

TEST_F(EndToEnd, LogsInTakesLiveQuotesIntoFrameAndSeriesAndClosesWithTheQuotesSaved) {
  // Boxes are answered as a user leaving the program would; any other box is a failure.
  std::vector<std::string> boxes;
  plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) -> int {
    if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
    if (r.text.rfind("对默认页面所作的修改不会被保存", 0) == 0) return plat::IDNO;
    boxes.push_back(r.caption + ": " + r.text);
    return plat::DefaultButtonOf(r.flags);
  });

  // The login dialog comes filled in from the deployment; the user only connects.
  std::string dialogUser, dialogServer;
  bool dialogPassword = false;
  plat::ModalFormResponder previousForm = plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* dialog = dynamic_cast<TClientRight*>(&form);
    if (!dialog) return plat::mrCancel;
    dialogUser = dialog->UserNameEdit->Text();
    dialogPassword = !dialog->PasswordEdit->Text().empty();
    dialogServer = dialog->ServerListBox->Item(dialog->ServerListBox->ItemIndex());
    dialog->ConnectButton->Perform(plat::BM_CLICK, 0, 0);
    plat::testing::PumpUntil([&] { return !form.isVisible(); }, 60000);
    return plat::mrCancel;
  });

  SeriesWatcher watcher;
  enum class Step { Connecting, Watching, Closing } step = Step::Connecting;
  std::string failure;
  int index = -1, series = -1;
  float volumeAtLogin = 0, volumeAtClose = 0;
  bool seriesFollowsQuote = false, loggedInAsDemo = false, chartFollowsQuote = false;
  std::vector<std::string> chartPanes;
  // The placement kinds of K, MA, VOL and MACD, as the views ask the library for them.
  std::vector<int> kinds;
  QPixmap shot;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;

  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TMFrame* frame = RunningShell().frame;
    if (step != Step::Closing && std::chrono::steady_clock::now() > deadline) {
      failure = step == Step::Connecting ? "never connected" : "no live quotes in the frame, the series and the chart";
      step = Step::Closing;
      if (frame) plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      return;
    }
    if (!frame) return;
    const MarketRegistry& markets = frame->Context().App().Markets();
    if (step == Step::Connecting) {
      if (QuoteLinkState() != 3 || !frame->Page() || !markets.GetMarket(0)) return;
      index = markets.GetMarket(0)->FindCodeIndex("000001");
      if (index < 0) {
        failure = "000001 is not in market 0";
        return;
      }
      // A chart of the index would subscribe its minute series and ask for a new subscription.
      series = frame->Context().App().Agents().Attach(STKPTR(0, 0, static_cast<std::uint16_t>(index)), kSeriesMinutes,
                                                      0, watcher.Handle(), kSubscriberWindow);
      plat::PostMessage(frame->Handle(), WM_SUBSCRIBE, 0, 0);
      volumeAtLogin = markets.GetMarket(0)->quotes[index].volume;
      for (const char* name : {"K", "MA", "VOL", "MACD"}) kinds.push_back(frame->Context().indexKinds.Find(name));
      step = Step::Watching;
      return;
    }
    if (step != Step::Watching) return;
    const RealQuote& quote = markets.GetMarket(0)->quotes[index];
    if (watcher.liveNotices < 3 || quote.volume <= volumeAtLogin || frame->indexSlots[0].last == 0 ||
        frame->indexSlots[1].last == 0) {
      return;
    }
    // The start page's K-line chart: its last bar closes at the contract's live price.
    TTechForm* chart = nullptr;
    for (int i = 0; i < frame->Page()->panes.GetCount(); ++i) {
      if (auto* view = dynamic_cast<TTechForm*>(frame->Page()->panes.GetAt(i))) chart = view;
    }
    if (!chart || !chart->State().nameEntry || chart->Data().barCount == 0) return;
    const TMarketData* futures = markets.GetMarket(chart->State().nameEntry->market);
    const RealQuote& live = futures->quotes[chart->attributes.stock.index];
    if (live.last == 0 || chart->Data().bars[chart->Data().barCount - 1].close != live.last) return;
    chartFollowsQuote = true;
    for (const CZkIndex* pane : {chart->Panes().primary[0].get(), chart->Panes().primary[1].get(), chart->Panes().primary[2].get()}) {
      for (const CZkIndex* index = pane; index; index = index->Next.get()) chartPanes.push_back(index->Name);
    }
    for (const auto& s : server_->Realtime().Sessions()) loggedInAsDemo |= s.logged_in && s.user == "demo";
    const void* items = nullptr;
    int count = 0;
    frame->Context().App().Agents().GetItems(series, items, count);
    seriesFollowsQuote =
        count > 0 && static_cast<const MinuteRecord*>(items)[count - 1].price == quote.last && quote.last != 0;
    EXPECT_EQ(frame->indexSlots[0].index, index);
    EXPECT_EQ(frame->indexSlots[0].last, quote.last) << "the status bar's index follows the quote";
    volumeAtClose = quote.volume;
    shot = frame->Widget()->grab();
    step = Step::Closing;
    plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
  });
  RunZentermDriven(driver);
  plat::SetMessageBoxResponder(std::move(previous));
  plat::SetModalFormResponder(std::move(previousForm));

  ASSERT_EQ(failure, "");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(dialogServer, "模拟行情");
  EXPECT_EQ(dialogUser, "demo");
  EXPECT_TRUE(dialogPassword) << "the saved password, unprotected";
  EXPECT_EQ(step, Step::Closing);
  EXPECT_TRUE(loggedInAsDemo) << "the deployment's account, its password unprotected by the client";
  EXPECT_TRUE(seriesFollowsQuote) << "the minute series ends at the live price";
  EXPECT_TRUE(chartFollowsQuote) << "the K-line chart's last bar closes at the live price";
  EXPECT_EQ(chartPanes, (std::vector<std::string>{"K", "MA", "VOL", "MACD"})) << "the start page's indicators";
  EXPECT_EQ(RunningShell().frame, nullptr) << "the loop ended with the frame gone";
  EXPECT_EQ(kinds, (std::vector<int>{2, 1, 0, 0})) << "main chart, overlay, two sub charts from the system library";
  EXPECT_FALSE(RunningShell().indexKinds.Registered()) << "the library is gone with the program";

  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromUtf8(ZEN_SCREENSHOT_DIR "/end_to_end_main_window.png")));
  EXPECT_GE(shot.width(), 640);
  EXPECT_GE(shot.height(), 480);
  const QImage image = shot.toImage();
  // The page lies left of the quote row, which the deployment shows on the right; the start page's
  // quote list (an empty pane until quote lists are built) takes its left part.
  EXPECT_EQ(image.pixelColor(image.width() / 8, image.height() / 2).rgb() & 0xFFFFFF, 0u)
      << "the page in the deployment's theme background (black)";
  // The menu bar from the deployment's skin: its left piece, and the close button's white cross
  // (drawn over the middle of the button) at the right end.
  EXPECT_EQ(image.pixelColor(2, 12), QColor(74, 116, 184));
  const int close = image.width() - kDemoSkinButton - 2, top = (kDemoSkinHeight - kDemoSkinButton) / 2;
  EXPECT_EQ(image.pixelColor(close + kDemoSkinButton / 2, top + kDemoSkinButton / 2), QColor(Qt::white));

  // The close wrote the market's quote file with the live quote, not the one loaded at the login.
  const std::optional<std::string> file = plat::ReadFileBytes(root_ + "data/SH/real.sh");
  ASSERT_TRUE(file);
  ASSERT_GE(file->size(), (static_cast<std::size_t>(index) + 1) * sizeof(RealQuote));
  RealQuote saved{};
  std::memcpy(&saved, file->data() + index * sizeof(RealQuote), sizeof saved);
  EXPECT_GE(saved.volume, volumeAtClose);
  EXPECT_GT(saved.volume, volumeAtLogin);
  EXPECT_NE(saved.last, 0u);
}

}  // namespace
}  // namespace zenterm
