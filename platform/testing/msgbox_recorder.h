// For tests of code that shows message boxes: answers them and records each one.
#pragma once

#include <deque>
#include <vector>

#include "platform/msgbox.h"

namespace plat::testing {

// Answers message boxes while it lives and records every box shown.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Queued answers are used in order; then the box's default button.
  void Answer(int button) { answers_.push_back(button); }
  const std::vector<MessageBoxRequest>& shown() const { return shown_; }
  std::size_t count() const { return shown_.size(); }
  const MessageBoxRequest& last() const { return shown_.back(); }

 private:
  std::vector<MessageBoxRequest> shown_;
  std::deque<int> answers_;
  MessageBoxResponder previous_;
};

}  // namespace plat::testing
