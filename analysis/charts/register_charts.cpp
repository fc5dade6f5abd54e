#include "analysis/charts/register_charts.h"

#include "analysis/charts/trend_form.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

void RegisterChartViews() {
  RegisterViewFactory(kViewTrend, CreateTrendView);
}

}  // namespace zenterm
