// Layout helpers the page controllers share.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

class QWidget;

namespace deltrex {

// For a builder that lays out a page itself: drops the plain column the page's lists were put in
// when they were made; the lists stay on the page for the builder to place.
void ClearPageLayout(QWidget* page);
// A panel filling the page inside a scroll area: the page lays out its fields on the panel, and
// a page shorter than they need scrolls instead of squeezing them.
QWidget* ScrolledPanel(QWidget* page, const char* name);
// The stylesheet of a text colour of the model.
const char* StatusColor(TextColor c);

}  // namespace deltrex
