#include "analysis/shell/shell_globals.h"

namespace zenterm {

std::uint8_t ModalInputActive = 0;
std::uint8_t InstrumentPagingFlag = 0;

}  // namespace zenterm
