/*
 * Installs a message box responder that records each request, then answers from the queue or with
 * the default button, until destruction restores the previous responder.
 */
#include "platform/testing/msgbox_recorder.h"

namespace plat::testing {

MessageBoxRecorder::MessageBoxRecorder() {
  previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& r) {
    shown_.push_back(r);
    if (!answers_.empty()) {
      int a = answers_.front();
      answers_.pop_front();
      return a;
    }
    return DefaultButtonOf(r.flags);
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxResponder(previous_); }

}  // namespace plat::testing
