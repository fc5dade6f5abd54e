#include "analysis/charts/register_charts.h"

#include "analysis/charts/tech_form_paint.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

void RegisterChartViews() {
  RegisterViewFactory(kViewKLine, CreateKLineView);
}

}  // namespace zenterm
