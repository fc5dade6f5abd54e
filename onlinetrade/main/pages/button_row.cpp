/*
 * Puts a page's command buttons in a row above its list and ties every button to a step on the
 * model, followed by a sync of the widgets.
 */
#include "onlinetrade/main/pages/button_row.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {

QPushButton* StepButtonRow::Add(const char* name, const char* caption, std::function<void()> step) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent_);
  b->setObjectName(name);
  row_->addWidget(b);
  // The closure keeps the frame's address and its own copy of the step, not the StepButtonRow, so
  // that object may be a local of the building method.
  QObject::connect(b, &QPushButton::clicked, context_, [frame = &frame_, step = std::move(step)] {
    step();
    frame->SyncFromModel();
  });
  return b;
}

QHBoxLayout* ButtonRowOverList(QWidget* page, TCustomNewList* list) {
  delete page->layout();   // the plain column the list was put in when it was made
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  layout->addWidget(list, 1);
  return row;
}

}  // namespace deltrex
