// The quote list's constructor for view kind 8193, registered by the program and the end-to-end
// tests while the column tables it uses live.
#pragma once

namespace zenterm {

class ColumnTableSet;
class ShellContext;

void RegisterReportView(ShellContext& shell, ColumnTableSet& tables);
void UnregisterReportView(ShellContext& shell);

}  // namespace zenterm
