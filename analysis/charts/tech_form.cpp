#include "analysis/charts/tech_form.h"

namespace zenterm {

ChartSettings& KLineChartSettings() {
  static ChartSettings settings;
  return settings;
}

}  // namespace zenterm
