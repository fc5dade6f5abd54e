// A K-line view test with its own user folder (the line files, SETTING.INI), the chart switches
// restored afterwards and every message box recorded and answered with `answer`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/core/user_settings.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {

class KLineUserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = Settings().userFolder;
    savedChart_ = KLineChartSettings();
    Settings().userFolder = tmp.path();
    ASSERT_NE(builder.library, nullptr);
    previousBoxes_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder(previousBoxes_);
    plat::SetModalFormResponder(nullptr);
    Settings().userFolder = savedFolder_;
    KLineChartSettings() = savedChart_;
  }

  plat::testing::TempDir tmp;
  KLineViewBuilder builder;
  std::vector<std::string> boxes;
  int answer = plat::IDYES;

 private:
  std::string savedFolder_;
  ChartSettings savedChart_;
  plat::MessageBoxResponder previousBoxes_;
};

}  // namespace zenterm::testing
