#include "analysis/charts/register_charts.h"

#include "analysis/shell/view_factory.h"

namespace zenterm {

void RegisterChartViews() {
}

}  // namespace zenterm
