/*
 * Binds the trend and K-line view kinds to their create functions in the shell context's view
 * table.
 */
#include "analysis/charts/register_charts.h"

#include "analysis/charts/tech_form_paint.h"
#include "analysis/charts/trend_form.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

void RegisterChartViews(ShellContext& shell) {
  shell.views.Register(kViewTrend, CreateTrendView);
  shell.views.Register(kViewKLine, CreateKLineView);
}

}  // namespace zenterm
