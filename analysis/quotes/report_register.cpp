/*
 * Puts the quote list's factory into the shell's views under kViewReport and takes it out again by
 * registering null.
 */
#include "analysis/quotes/report_register.h"

#include "analysis/quotes/report.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

void RegisterReportView(ShellContext& shell, ColumnTableSet& tables) {
  // tables is captured by reference and must outlive the registration.
  shell.views.Register(kViewReport, [&tables](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                              EArray<VIEW_ATTR_12>* history, SplitNode* node) {
    return CreateReportView(page, attr, data, history, node, tables);
  });
}

void UnregisterReportView(ShellContext& shell) { shell.views.Register(kViewReport, nullptr); }

}  // namespace zenterm
