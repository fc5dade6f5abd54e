/*
 * Holds one unowned pointer, null until set, that callers must check before use.
 */
#include "analysis/core/pane_services.h"

namespace zenterm {
namespace {

IPaneServices* installed = nullptr;

}  // namespace

IPaneServices* PaneServices() { return installed; }
void SetPaneServices(IPaneServices* services) { installed = services; }

}  // namespace zenterm
