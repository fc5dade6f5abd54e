// The order pages' button rows: each button runs its step on the model and then brings the
// window's widgets up to it.
#pragma once

#include <functional>

class QHBoxLayout;
class QObject;
class QPushButton;
class QWidget;

namespace deltrex {

class PageFrame;
class TCustomNewList;

class StepButtonRow {
 public:
  // The buttons are children of `parent`, their clicks connected for the life of `context`.
  StepButtonRow(PageFrame& frame, QObject* context, QWidget* parent, QHBoxLayout* row)
      : frame_(frame), context_(context), parent_(parent), row_(row) {}
  QPushButton* Add(const char* name, const char* caption, std::function<void()> step);

 private:
  PageFrame& frame_;
  QObject* context_;
  QWidget* parent_;
  QHBoxLayout* row_;
};

// Lays the page out as a row of buttons over its list; the row, for the buttons.
QHBoxLayout* ButtonRowOverList(QWidget* page, TCustomNewList* list);

}  // namespace deltrex
