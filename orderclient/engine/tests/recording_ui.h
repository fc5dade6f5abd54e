// For tests where no window exists: an EngineUi that records what the engine would show and
// answers its questions from a queue, then with OK as the question box's default button does.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "orderclient/engine/engine_ui.h"

namespace corvord::testing {

class RecordingUi : public EngineUi {
 public:
  enum class Kind { Info, Warning, Error, Question };
  struct Shown {
    Kind kind;
    std::string text;
  };

  // Queued answers of the questions: true is OK.
  void Answer(bool ok) { answers_.push_back(ok); }
  const std::vector<Shown>& shown() const { return shown_; }
  std::size_t count() const { return shown_.size(); }
  const Shown& last() const { return shown_.back(); }

  std::string title;
  int beeps = 0;
  // What WindowPicture hands back, and the windows it was asked for.
  std::string picture;
  std::vector<plat::HWND> pictured;

  void SetTitle(const std::string& t) override { title = t; }
  void Inform(const std::string& text) override { shown_.push_back({Kind::Info, text}); }
  void Warn(const std::string& text) override { shown_.push_back({Kind::Warning, text}); }
  void ShowError(const std::string& text) override { shown_.push_back({Kind::Error, text}); }
  bool AskOk(const std::string& text) override {
    shown_.push_back({Kind::Question, text});
    if (answers_.empty()) return true;
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
  }
  void Beep() override { ++beeps; }
  std::string WindowPicture(plat::HWND window) override {
    pictured.push_back(window);
    return picture;
  }

 private:
  std::vector<Shown> shown_;
  std::deque<bool> answers_;
};

}  // namespace corvord::testing
