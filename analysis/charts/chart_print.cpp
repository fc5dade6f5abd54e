#include "analysis/charts/chart_print.h"

namespace zenterm {

PrintLayout ComputePrintLayout(int, int, int, int) { return {}; }
std::vector<bool> MonochromePicture(const std::vector<plat::COLORREF>&, int, int, const std::vector<plat::COLORREF>&,
                                    bool) {
  return {};
}
bool PrintWindowPicture(plat::HWND, const std::vector<plat::COLORREF>&) { return false; }

}  // namespace zenterm
