#include "analysis/charts/register_charts.h"

#include "analysis/charts/tech_form_paint.h"
#include "analysis/charts/trend_form.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

void RegisterChartViews() {
  RegisterViewFactory(kViewTrend, CreateTrendView);
  RegisterViewFactory(kViewKLine, CreateKLineView);
}

}  // namespace zenterm
