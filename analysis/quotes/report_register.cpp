#include "analysis/quotes/report_register.h"

#include "analysis/quotes/report.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

void RegisterReportView(ColumnTableSet& tables) {
  RegisterViewFactory(kViewReport, [&tables](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                             EArray<VIEW_ATTR_12>* history, SplitNode* node) {
    return CreateReportView(page, attr, data, history, node, tables);
  });
}

void UnregisterReportView() { RegisterViewFactory(kViewReport, nullptr); }

}  // namespace zenterm
