/*
 * Each getter and setter works on a field of whatever context CurrentShell() returns, so nothing
 * is stored here and the pointers are passed on as they are.
 */
#include "analysis/shell/shell_globals.h"

#include "analysis/shell/main_frame.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

TBlockGroup* BlockTable() { return CurrentShell().blockTable; }
void SetBlockTable(TBlockGroup* table) { CurrentShell().blockTable = table; }

PageFrame* GetPageFrame() { return CurrentShell().pageFrame; }
void SetPageFrame(PageFrame* frame) { CurrentShell().pageFrame = frame; }

}  // namespace zenterm
