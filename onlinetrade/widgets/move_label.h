// Deltrex's marquee label: a transparent label whose text runs to the left by one character each
// timer tick; without a text of its own it shows the program's key help.
#pragma once

#include <QLabel>
#include <QTimer>

#include <string>
#include <string_view>

namespace deltrex {

class TMoveLabel : public QLabel {
 public:
  explicit TMoveLabel(QWidget* parent = nullptr);

  // The text as GBK bytes; a rotation moves whole double-byte characters.
  void SetCaption(std::string_view gbk);
  const std::string& Caption() const { return caption_; }

  int Interval = 500;   // milliseconds, taken at StartScroll
  void StartScroll();
  void StopScroll();
  bool Scrolling() const { return timer_.isActive(); }

  // One step of the ticker (the timer's handler).
  void Tick();

 private:
  std::string caption_;
  QTimer timer_;
};

}  // namespace deltrex
