#include "analysis/shell/shell_globals.h"

#include "analysis/shell/page_frame.h"

namespace zenterm {

std::uint8_t ModalInputActive = 0;
std::uint8_t InstrumentPagingFlag = 0;

namespace {
TBlockGroup* g_blockTable = nullptr;
PageFrame* g_pageFrame = nullptr;
}  // namespace

TBlockGroup* BlockTable() { return g_blockTable; }
void SetBlockTable(TBlockGroup* table) { g_blockTable = table; }

PageFrame* GetPageFrame() { return g_pageFrame; }
void SetPageFrame(PageFrame* frame) { g_pageFrame = frame; }

}  // namespace zenterm
