// The trend pane on a small market store (the fixture's Monday 2012-03-05), offscreen, and stored
// trend days for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/charts/trend_form.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm::testing {

constexpr plat::COLORREF kBackground = 0x000000;
constexpr plat::COLORREF kStrip = 0x00C0FFEE & 0xFFFFFF;

class TrendFormTest : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    for (int i = 0; i < 64; ++i) Context().Settings().colors[i] = 0x202020 + static_cast<unsigned>(i);
    Context().Settings().colors[0] = kBackground;
    Context().Settings().colors[32] = kStrip;   // COLOR33
    for (auto& f : Context().Settings().fonts) f.height = -12;
    plat::SetTickCountSource([this] { return now; });
  }
  void TearDown() override {
    view.reset();
    Context().Agents().FreeAll();
    plat::SetTickCountSource(nullptr);
    DataRootFixture::TearDown();
  }

  // A trend pane of SHFE cu0601 (a futures contract), 600 x 400, initialised.
  TRendForm& Open(std::uint32_t viewFlags = 0, STKPTR stock = STKPTR(1, 0, 0), TMultiViewMain* page = nullptr) {
    VIEW_ATTR_12 attr;
    InitViewAttr(shell, kViewTrend, &attr);
    attr.stock.Set(stock);
    attr.viewFlags = viewFlags;
    view = std::make_unique<TRendForm>(page ? PaneOwner(page) : PaneOwner(shell), &attr, &paneData, &paneHistory, nullptr);
    view->setGeometry(0, 0, 600, 400);
    view->InitView();
    return *view;
  }
  plat::COLORREF Pixel(int x, int y) { return plat::GetPixel(view->BackBuffer(), x, y) & 0xFFFFFF; }
  void Agent(plat::WPARAM w, int series) {
    plat::SendMessage(view->Handle(), WM_AGENT_DATA, w, static_cast<plat::LPARAM>(series));
  }

  std::uint32_t now = 100000;
  // The shell of the views made outside a page.
  ShellContext shell{Context()};
  // The pane position's records, which a page would own.
  MVCDATA_12 paneData{shell.App().Settings()};
  EArray<VIEW_ATTR_12> paneHistory{20};
  std::unique_ptr<TRendForm> view;
};

// Stored trend days of cu0601: one block per date, each the day's minutes at price 1000 + day.
class TrendHistoryTest : public TrendFormTest {
 protected:
  void WriteTrendDays(const std::vector<PackedTime>& dates) {
    const int perDay = DayMinutes(TrendAttrOf(Markets(), STKPTR(1, 0, 0)).groupRecord) + 1;
    std::string bytes(4, '\0');
    const std::uint32_t header = static_cast<std::uint32_t>(perDay);
    std::memcpy(bytes.data(), &header, 4);
    for (PackedTime d : dates) {
      bytes.append(reinterpret_cast<const char*>(&d), 4);
      for (int k = 0; k < perDay; ++k) {
        const TrendRecord r{1000 + PackedDay(d), 5, 100};
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
      }
    }
    const std::string path = DataFile("SHFE", "trend/cu0601.trn");
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
  }
  int TrendRequests() const {
    return static_cast<int>(std::count_if(infoLog.calls.begin(), infoLog.calls.end(),
                                          [](const std::string& c) { return c.rfind("trend ", 0) == 0; }));
  }
};

}  // namespace zenterm::testing
