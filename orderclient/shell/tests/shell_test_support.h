// What the shell's tests share: a user of their own for the platform's protection, and a
// message-box recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/shell/server_list.h"
#include "platform/protect.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace corvord::testing {

inline ServerRecord Server(std::uint8_t kind, std::string name, std::string address = "10.0.0.1", int port = 7000) {
  ServerRecord r;
  r.kind = kind;
  r.name = std::move(name);
  r.address = std::move(address);
  r.port = port;
  return r;
}

class OwnUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_ = v;
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    plat::testhooks::ForgetProtectKey();
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    plat::testhooks::ForgetProtectKey();
  }
  plat::testing::TempDir home_;
  plat::testing::TempDir dir;
  // The program's own message box answers here; a box of the platform would be recorded below.
  MsgBoxAnswers boxes;
  plat::testing::MessageBoxRecorder platformBoxes;
  std::optional<std::string> saved_;
};

}  // namespace corvord::testing
