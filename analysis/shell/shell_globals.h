// Process-wide state of the shell that the page model, the views and the main frame share.
// GUI thread only.
#pragma once

#include <cstdint>

namespace zenterm {

class TBlockGroup;

// The block table the main frame owns; null until it exists. Code with the frame at hand asks
// its context (ShellContext) instead.
TBlockGroup* BlockTable();
void SetBlockTable(TBlockGroup* table);

}  // namespace zenterm
