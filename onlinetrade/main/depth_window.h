// What the main window does with the depth window: where it opens, which contract it follows
// (the active ticket's code, looked up in the quote lists), and its texts from a quote row or
// from a quote record. Plain code over the model; the window itself is TfrmPriceList.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "onlinetrade/entrust/depth_form.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

struct DepthRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
struct DepthPlacement {
  int MainLeft = 0;         // the main window's left edge afterwards
  int Left = 0, Top = 0;    // the depth window's place
};
// Right of the main window next to its order area; the main window moves left when both do not fit.
DepthPlacement PlaceDepthWindow(int screenWidth, const DepthRect& main, int depthWidth, int tradePanelTop);

// The code of the ticket on the active page (GBK, as typed); empty on other pages.
std::string ActiveEntrustCode(SessionModel& m);

// The window's texts from a quote row; `averageCaption`: "均价" (the first four quote pages), else "前结算".
DepthLabels DepthFromRow(std::string_view row, bool averageCaption);
// The texts from a quote record's fields as they come; the code line stays as it was.
DepthLabels DepthFromRecord(const std::vector<std::string>& fields, const DepthLabels& shown);

// The first row of the lists (in the given order) whose code is exactly `code`.
std::optional<std::string> FindQuoteRow(const std::vector<const StringList*>& lists, std::string_view code);

}  // namespace deltrex
