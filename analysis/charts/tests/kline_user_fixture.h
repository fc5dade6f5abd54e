// A K-line view test in its own application context with its own user folder (the line files,
// SETTING.INI), the chart switches restored afterwards and every message box recorded and
// answered with `answer`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"

namespace zenterm::testing {

class KLineUserFixture : public ::testing::Test {
 private:
  // Made first and gone last: the views the tests make live in it.
  ScopedContext<AppContext> context_;
  ScopedContext<ShellContext> shellScope_{context_.Get()};

 protected:
  void SetUp() override {
    savedChart_ = shell.charts.kline;
    context().Settings().userFolder = tmp.path();
    ASSERT_NE(builder.library, nullptr);
    previousBoxes_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder(previousBoxes_);
    plat::SetModalFormResponder(nullptr);
    shell.charts.kline = savedChart_;
  }

  AppContext& context() { return context_.Get(); }

  plat::testing::TempDir tmp;
  // The shell the tests' pages belong to.
  ShellContext& shell = shellScope_.Get();
  KLineViewBuilder builder{shell};
  std::vector<std::string> boxes;
  int answer = plat::IDYES;

 private:
  ChartSettings savedChart_;
  plat::MessageBoxResponder previousBoxes_;
};

}  // namespace zenterm::testing
